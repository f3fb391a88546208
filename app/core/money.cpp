/*
 * Turns lira doubles and whole kuruş into display text, and doubles and typed text into amounts.
 * Everything that rounds goes through one routine working on decimal digits, so formatting and the
 * conversion to kuruş round alike. The sign is taken off before that routine and put back after
 * it.
 */
#include "core/money.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace {

// The digits of a decimal text without sign ("1234.5"), rounded to `decimals` places with halves
// up, as whole and fraction digits. Working on the text rounds 1.005 as written, not as stored.
struct Digits {
  QString whole;
  QString fraction;  // exactly `decimals` digits
};

// Expects unsigned text with at most one point. Only the first dropped digit decides: "1.005" at
// two decimals keeps "00", sees the 5, and raises "100" to "101", which splits into "1" and "01".
Digits rounded(QStringView text, int decimals) {
  const qsizetype point = text.indexOf(QLatin1Char('.'));
  Digits d;
  d.whole = (point < 0 ? text : text.left(point)).toString();
  const QStringView frac = point < 0 ? QStringView() : text.mid(point + 1);
  const bool up = frac.size() > decimals && frac.at(decimals) >= QLatin1Char('5');
  d.fraction = frac.left(decimals).toString().leftJustified(decimals, QLatin1Char('0'));
  if (up) {
    QString digits = d.whole + d.fraction;
    qsizetype i = digits.size() - 1;
    while (i >= 0 && digits.at(i) == QLatin1Char('9')) digits[i--] = QLatin1Char('0');
    // All digits were nines and are now zeros, so the number grows by a place: "9.995" goes from
    // "999" to "1000" and splits into "10" and "00".
    if (i < 0)
      digits.prepend(QLatin1Char('1'));
    else
      digits[i] = QChar(digits.at(i).unicode() + 1);
    d.whole = digits.left(digits.size() - decimals);
    d.fraction = digits.right(decimals);
  }
  return d;
}

Digits rounded(double magnitude, int decimals) {
  // The 'f' format keeps exponents out of the text, which the digit routine could not read.
  return rounded(QString::number(magnitude, 'f', QLocale::FloatingPointShortest), decimals);
}

bool allZero(const QString& digits) {
  for (const QChar c : digits)
    if (c != QLatin1Char('0')) return false;
  return true;
}

QString formatted(bool negative, const Digits& d) {
  // Tested after rounding, so -0.001 at two decimals shows as "₺0,00" without a minus.
  const bool zero = allZero(d.whole) && allZero(d.fraction);
  QString out;
  out.reserve(d.whole.size() + d.whole.size() / 3 + d.fraction.size() + 3);
  out += (negative && !zero) ? QStringLiteral("-₺") : QStringLiteral("₺");
  for (qsizetype i = 0; i < d.whole.size(); ++i) {
    // A dot goes in where the digits still to come are a multiple of three: "1234567" gets one at
    // i = 1 and at i = 4.
    if (i > 0 && (d.whole.size() - i) % 3 == 0) out += QLatin1Char('.');
    out += d.whole.at(i);
  }
  if (!d.fraction.isEmpty()) out += QLatin1Char(',') + d.fraction;
  return out;
}

// `amount` rounded as written to `decimals` places, in units of that last place.
qint64 scaled(double amount, int decimals) {
  if (!std::isfinite(amount)) return 0;
  const Digits d = rounded(std::fabs(amount), decimals);
  bool ok = false;
  // Whole and fraction digits joined are the count of units: "1" and "01" read as 101. Failure
  // here means overflow, which ends at the limit on the amount's side.
  const qint64 units = (d.whole + d.fraction).toLongLong(&ok);
  if (!ok) return amount < 0 ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
  return amount < 0 ? -units : units;
}

}  // namespace

Kurus kurusOf(double lira) { return Kurus(scaled(lira, 2)); }

// The product is already in kuruş, hence zero decimals: 10 percent of 1005 is 100.5 and becomes
// 101, and -1005 gives -101.
Kurus percentOf(Kurus amount, double rate) { return Kurus(scaled(double(amount.value) * rate / 100, 0)); }

QString LiraFormat::operator()(double amount) const {
  if (!std::isfinite(amount)) amount = 0;
  return formatted(amount < 0, rounded(std::fabs(amount), decimals_));
}

QString LiraFormat::operator()(Kurus amount) const {
  // The magnitude as unsigned, which also holds the lowest qint64.
  const quint64 magnitude = amount.value < 0 ? 0 - quint64(amount.value) : quint64(amount.value);
  const quint64 cents = magnitude % 100;
  // The text is built from integers, so large amounts lose no digits to a double. Both cent digits
  // are written even when zero: 5 kuruş is "0.05", not "0.5".
  QString text = QString::number(magnitude / 100);
  text += QLatin1Char('.');
  text += QLatin1Char(char('0' + cents / 10));
  text += QLatin1Char(char('0' + cents % 10));
  return formatted(amount.value < 0, rounded(text, decimals_));
}

TypedAmount readTypedAmount(const QString& typed) {
  QString t = typed.trimmed();
  if (t.isEmpty()) return {};
  static const QRegularExpression displayForm(QStringLiteral("^-?\\d{1,3}(\\.\\d{3})+,\\d+$"));
  // Dots are dropped only when the whole text has the display form with a comma. "1.250" does not
  // match, so its dot stays a decimal point and it reads as 1.25.
  if (displayForm.match(t).hasMatch()) t.remove(QLatin1Char('.'));
  t.replace(QLatin1Char(','), QLatin1Char('.'));
  bool ok = false;
  const double v = t.toDouble(&ok);
  if (!ok || !std::isfinite(v)) return {TypedAmount::Invalid, 0};
  return {TypedAmount::Ok, v};
}

QString invalidNumberText(const QString& field, const QString& tab) {
  if (field.isEmpty()) return kInvalidNumberText;
  const QString where = tab.isEmpty() ? QString() : QStringLiteral(" (") + tab + QStringLiteral(" sekmesinde)");
  return field + where + QStringLiteral(": ") + kInvalidNumberText;
}

TypedWhole readTypedWhole(const QString& typed) {
  const QString t = typed.trimmed();
  if (t.isEmpty()) return {};
  bool ok = false;
  // A number beyond the range of qint64 fails here too and becomes Invalid.
  const qint64 v = t.toLongLong(&ok);
  if (!ok) return {TypedAmount::Invalid, 0};
  return {TypedAmount::Ok, v};
}
