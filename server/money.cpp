#include "money.h"

#include <QRegularExpression>

namespace tenvalo::server {

ordered_json moneyJson(qint64 kurus) {
  if (kurus % 100 == 0) return kurus / 100;
  // Division is correctly rounded, so the shortest form of the double is the two-decimal text.
  return static_cast<double>(kurus) / 100.0;
}

std::optional<qint64> kurusFromJson(const ordered_json& value) {
  QString text;
  if (value.is_number())  // the shortest text of a number is what the sender wrote
    text = fromUtf8(value.dump());
  else if (value.is_string())
    text = fromUtf8(value.get<std::string>()).trimmed();
  else
    return std::nullopt;

  static const QRegularExpression amount(QStringLiteral("^(-?)(\\d{1,15})(?:[.,](\\d{1,2}))?$"));
  const auto match = amount.match(text);
  if (!match.hasMatch()) return std::nullopt;
  const qint64 lira = match.captured(2).toLongLong();
  const QString decimals = match.captured(3).leftJustified(2, QLatin1Char('0'));
  const qint64 kurus = lira * 100 + decimals.toLongLong();
  return match.captured(1).isEmpty() ? kurus : -kurus;
}

}  // namespace tenvalo::server
