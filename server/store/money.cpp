#include "store/money.h"

#include <algorithm>
#include <cmath>

namespace tenvalo::server {

namespace {

// Beyond this a double no longer holds every kuruş.
constexpr double exactRange = 1e15;

std::variant<qint64, AmountError> limited(qint64 kurus) {
  if (kurus > largestKurus || kurus < -largestKurus) return AmountError::beyondLimit;
  return kurus;
}

}  // namespace

ordered_json moneyJson(qint64 kurus) {
  if (kurus % 100 == 0) return kurus / 100;
  // Division is correctly rounded, so the double is the one nearest to the amount; dumpJson
  // recovers the kuruş from it and writes their text.
  return static_cast<double>(kurus) / 100.0;
}

std::string liraText(qint64 kurus) {
  const quint64 magnitude = kurus < 0 ? 0 - quint64(kurus) : quint64(kurus);
  std::string text = kurus < 0 ? "-" : "";
  text += std::to_string(magnitude / 100);
  const quint64 cents = magnitude % 100;
  if (cents != 0) {
    text += '.';
    text += char('0' + cents / 10);
    if (cents % 10 != 0) text += char('0' + cents % 10);
  }
  return text;
}

std::optional<qint64> exactKurus(double lira) {
  const double scaled = lira * 100.0;
  if (!std::isfinite(scaled) || std::abs(scaled) >= exactRange) return std::nullopt;
  const qint64 kurus = std::llround(scaled);
  if (static_cast<double>(kurus) / 100.0 != lira) return std::nullopt;
  return kurus;
}

std::variant<qint64, AmountError> readKurus(const ordered_json& value) {
  if (value.is_number_integer() || value.is_number_unsigned()) {
    if (value.is_number_unsigned() && value.get<quint64>() > quint64(largestKurus)) return AmountError::beyondLimit;
    const qint64 lira = value.get<qint64>();
    if (lira > largestKurus || lira < -largestKurus) return AmountError::beyondLimit;
    return limited(lira * 100);
  }
  if (value.is_number_float()) {
    const double lira = value.get<double>();
    if (!std::isfinite(lira)) return AmountError::unreadable;
    if (std::abs(lira) * 100.0 > double(largestKurus)) return AmountError::beyondLimit;
    const auto kurus = exactKurus(lira);  // three decimals or more do not come back exactly
    if (!kurus) return AmountError::unreadable;
    return limited(*kurus);
  }
  if (!value.is_string()) return AmountError::unreadable;

  // [-]digits, then "." or "," and one or two decimals
  const QString text = fromUtf8(value.get<std::string>()).trimmed();
  const bool negative = text.startsWith(QLatin1Char('-'));
  qsizetype at = negative ? 1 : 0;
  const auto digitAt = [&](qsizetype i) { return i < text.size() && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'); };
  while (at < text.size() - 1 && text[at] == QLatin1Char('0') && digitAt(at + 1)) ++at;  // leading zeros
  qint64 lira = 0;
  qsizetype digits = 0;
  for (; digitAt(at); ++at, ++digits) {
    if (digits == 12) return AmountError::beyondLimit;  // well past the limit, and safe to add up
    lira = lira * 10 + (text[at].unicode() - '0');
  }
  if (digits == 0) return AmountError::unreadable;
  qint64 kurus = lira * 100;
  if (at < text.size()) {
    if (text[at] != QLatin1Char('.') && text[at] != QLatin1Char(',')) return AmountError::unreadable;
    const qsizetype decimals = text.size() - at - 1;
    if (decimals < 1 || decimals > 2 || !digitAt(at + 1) || (decimals == 2 && !digitAt(at + 2)))
      return AmountError::unreadable;
    kurus += (text[at + 1].unicode() - '0') * 10 + (decimals == 2 ? text[at + 2].unicode() - '0' : 0);
  }
  return limited(negative ? -kurus : kurus);
}

std::variant<qint64, AmountError> roundedKurus(const ordered_json& value) {
  std::string text;
  if (value.is_number_float()) {
    if (!std::isfinite(value.get<double>())) return AmountError::unreadable;
    if (std::abs(value.get<double>()) * 100.0 > double(largestKurus) + 1) return AmountError::beyondLimit;
    text = value.dump();  // the shortest text that reads back as the number: the decimals as sent
  } else if (value.is_string()) {
    text = value.get<std::string>();
  } else {
    return readKurus(value);
  }
  // Decimal digits past the second decide the rounding of the kuruş; the rest reads as before.
  const QString trimmed = fromUtf8(text).trimmed();
  const qsizetype point = std::max(trimmed.indexOf(QLatin1Char('.')), trimmed.indexOf(QLatin1Char(',')));
  if (trimmed.contains(QLatin1Char('e'), Qt::CaseInsensitive)) {
    // Only a float dumps with an exponent: far below a kuruş, or beyond the limit (checked above).
    const double lira = value.is_number_float() ? value.get<double>() : 0;
    if (!value.is_number_float()) return AmountError::unreadable;
    return limited(std::llround(lira * 100.0));
  }
  if (point < 0 || trimmed.size() - point - 1 <= 2) return readKurus(ordered_json(trimmed.toStdString()));
  const QString rest = trimmed.mid(point + 3);
  for (const QChar c : rest) {
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return AmountError::unreadable;
  }
  const auto kept = readKurus(ordered_json(trimmed.left(point + 3).toStdString()));
  if (!std::holds_alternative<qint64>(kept)) return kept;
  const qint64 kurus = std::get<qint64>(kept);
  if (rest[0] < QLatin1Char('5')) return kurus;
  return limited(trimmed.startsWith(QLatin1Char('-')) ? kurus - 1 : kurus + 1);
}

QString liraDisplay(qint64 kurus) {
  const quint64 magnitude = kurus < 0 ? 0 - quint64(kurus) : quint64(kurus);
  QString lira = QString::number(magnitude / 100);
  for (qsizetype at = lira.size() - 3; at > 0; at -= 3) lira.insert(at, QLatin1Char('.'));
  const quint64 cents = magnitude % 100;
  return (kurus < 0 ? QStringLiteral("-₺") : QStringLiteral("₺")) + lira + QLatin1Char(',') +
         QChar(char16_t(u'0' + cents / 10)) + QChar(char16_t(u'0' + cents % 10));
}

}  // namespace tenvalo::server
