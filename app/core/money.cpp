#include "core/money.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace {

// Rounds the decimal digits of a shortest-form text, so 1.005 rounds as written, not as stored.
QString roundedDigits(double magnitude, int decimals, QString* fraction) {
  QString s = QString::number(magnitude, 'f', QLocale::FloatingPointShortest);
  QString whole = s.section('.', 0, 0);
  QString frac = s.contains('.') ? s.section('.', 1) : QString();
  const bool up = frac.size() > decimals && frac.at(decimals) >= QLatin1Char('5');
  frac = frac.left(decimals).leftJustified(decimals, QLatin1Char('0'));
  if (up) {
    QString digits = whole + frac;
    int i = digits.size() - 1;
    while (i >= 0 && digits.at(i) == QLatin1Char('9')) digits[i--] = QLatin1Char('0');
    if (i < 0)
      digits.prepend(QLatin1Char('1'));
    else
      digits[i] = QChar(digits.at(i).unicode() + 1);
    whole = digits.left(digits.size() - decimals);
    frac = digits.right(decimals);
  }
  *fraction = frac;
  return whole;
}

}  // namespace

QString LiraFormat::operator()(double amount) const {
  if (!std::isfinite(amount)) amount = 0;
  QString frac;
  const QString whole = roundedDigits(std::fabs(amount), decimals_, &frac);
  QString grouped;
  for (int i = 0; i < whole.size(); ++i) {
    if (i > 0 && (whole.size() - i) % 3 == 0) grouped += QLatin1Char('.');
    grouped += whole.at(i);
  }
  const bool zero = !whole.contains(QRegularExpression("[1-9]")) && !frac.contains(QRegularExpression("[1-9]"));
  QString out = (amount < 0 && !zero) ? QStringLiteral("-₺") : QStringLiteral("₺");
  out += grouped;
  if (decimals_ > 0) out += QLatin1Char(',') + frac;
  return out;
}

TypedAmount readTypedAmount(const QString& typed) {
  QString t = typed.trimmed();
  if (t.isEmpty()) return {};
  static const QRegularExpression displayForm(QStringLiteral("^-?\\d{1,3}(\\.\\d{3})+,\\d+$"));
  if (displayForm.match(t).hasMatch()) t.remove(QLatin1Char('.'));
  t.replace(QLatin1Char(','), QLatin1Char('.'));
  bool ok = false;
  const double v = t.toDouble(&ok);
  if (!ok || !std::isfinite(v)) return {TypedAmount::Invalid, 0};
  return {TypedAmount::Ok, v};
}
