#pragma once
// JSON in tests: a literal read into a value, and a value written compactly to compare as text.
#include "core/json.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

inline Json parsed(const char* text) { return *json::parse(QByteArray(text)); }
inline QString dumped(const Json& value) { return QString::fromUtf8(json::dump(value)); }
inline QByteArray bodyOf(const Json& value) { return QByteArray::fromStdString(value.dump()); }
// One member of every entry of a list, read as the app reads text, joined with "|".
inline QString joinedTexts(const Json& list, const char* key) {
  QStringList out;
  for (const Json& entry : list) out << json::text(entry, key);
  return out.join(QLatin1Char('|'));
}
