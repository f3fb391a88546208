#pragma once
// JSON in tests: a literal read into a value, and a value written compactly to compare as text.
#include "core/json.h"

#include <QByteArray>
#include <QString>

inline Json parsed(const char* text) { return *json::parse(QByteArray(text)); }
inline QString dumped(const Json& value) { return QString::fromUtf8(json::dump(value)); }
inline QByteArray bodyOf(const Json& value) { return QByteArray::fromStdString(value.dump()); }
