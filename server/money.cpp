#include "money.h"

#include <QRegularExpression>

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

  static const QRegularExpression amount(QStringLiteral("^(-?)(\\d+)(?:[.,](\\d{1,2}))?$"));
  const auto match = amount.match(fromUtf8(value.get<std::string>()).trimmed());
  if (!match.hasMatch()) return AmountError::unreadable;
  const QString digits = match.captured(2);
  qsizetype leading = 0;
  while (leading < digits.size() - 1 && digits[leading] == QLatin1Char('0')) ++leading;
  if (digits.size() - leading > 12) return AmountError::beyondLimit;  // well past the limit, and safe to add up
  const qint64 kurus = digits.toLongLong() * 100 + match.captured(3).leftJustified(2, QLatin1Char('0')).toLongLong();
  return limited(match.captured(1).isEmpty() ? kurus : -kurus);
}

}  // namespace tenvalo::server
