/*
 * Normalises the text first, then parses it as one hexadecimal number.
 */
#include "core/argb.h"

std::optional<quint32> argbFromText(const QString& text) {
  if (text.isEmpty()) return std::nullopt;
  QString hex = text;
  hex.remove(QLatin1Char('#'));
  // #1A2B3C becomes FF1A2B3C, which is fully opaque.
  if (hex.size() == 6) hex.prepend(QStringLiteral("FF"));
  bool ok = false;
  const quint64 value = hex.toULongLong(&ok, 16);
  if (!ok) return std::nullopt;
  return quint32(value);  // the lowest 32 bits
}
