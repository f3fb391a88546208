#include "core/server_time.h"

#include <array>

std::optional<QDateTime> parseServerDateTime(const QString& text) {
  QString t = text.trimmed();
  if (t.size() > 10 && t.at(10) == QLatin1Char(' ')) t[10] = QLatin1Char('T');
  const QDateTime parsed = QDateTime::fromString(t, Qt::ISODateWithMs);
  if (!parsed.isValid()) return std::nullopt;
  // "Z" or an offset does not move the time: the text's own wall clock is the local time.
  if (parsed.timeSpec() != Qt::LocalTime) return QDateTime(parsed.date(), parsed.time());
  return parsed;
}

namespace {

// The digits at text[at, at + count) as a number; -1 when any is not a digit.
int digitsAt(QStringView text, qsizetype at, int count) {
  if (at + count > text.size()) return -1;
  int value = 0;
  for (int i = 0; i < count; ++i) {
    const QChar c = text[at + i];
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return -1;
    value = value * 10 + (c.unicode() - '0');
  }
  return value;
}

// "Z", "+HH", "+HH:mm" or "+HHmm" (or "-"), and nothing after it.
bool isZoneSuffix(QStringView rest) {
  if (rest == QLatin1String("Z")) return true;
  if (rest.isEmpty() || (rest[0] != QLatin1Char('+') && rest[0] != QLatin1Char('-'))) return false;
  if (digitsAt(rest, 1, 2) < 0) return false;
  if (rest.size() == 3) return true;
  if (rest.size() == 6 && rest[3] == QLatin1Char(':')) return digitsAt(rest, 4, 2) >= 0;
  return rest.size() == 5 && digitsAt(rest, 3, 2) >= 0;
}

}  // namespace

std::optional<WallClock> readWallClock(QStringView text) {
  const QStringView t = text.trimmed();
  // yyyy-MM-dd, then a blank or "T" and HH:mm, optional :ss, optional fraction, optional zone.
  if (t.size() < 10 || t[4] != QLatin1Char('-') || t[7] != QLatin1Char('-')) return std::nullopt;
  const QDate date(digitsAt(t, 0, 4), digitsAt(t, 5, 2), digitsAt(t, 8, 2));
  if (!date.isValid()) return std::nullopt;
  if (t.size() == 10) return WallClock{date, 0};
  if ((t[10] != QLatin1Char(' ') && t[10] != QLatin1Char('T')) || t.size() < 13) return std::nullopt;
  const int hour = digitsAt(t, 11, 2);
  // The hour alone stands for its full hour, as the date-time reader takes it.
  if (t.size() == 13) return hour >= 0 && hour < 24 ? std::optional(WallClock{date, hour * 3600}) : std::nullopt;
  if (t.size() < 16 || t[13] != QLatin1Char(':')) return std::nullopt;
  const int minute = digitsAt(t, 14, 2);
  int second = 0;
  qsizetype at = 16;
  if (at < t.size() && t[at] == QLatin1Char(':')) {
    second = digitsAt(t, at + 1, 2);
    at += 3;
    if (at < t.size() && (t[at] == QLatin1Char('.') || t[at] == QLatin1Char(','))) {
      const qsizetype fractionStart = ++at;
      while (at < t.size() && t[at].isDigit()) ++at;
      if (at == fractionStart) return std::nullopt;
    }
  }
  if (hour < 0 || minute < 0 || second < 0 || minute > 59 || second > 59) return std::nullopt;
  if (at < t.size() && !isZoneSuffix(t.sliced(at))) return std::nullopt;
  // 24:00 is the midnight that ends the day.
  if (hour == 24 && minute == 0 && second == 0) return WallClock{date.addDays(1), 0};
  if (hour > 23) return std::nullopt;
  return WallClock{date, hour * 3600 + minute * 60 + second};
}

QString WallClock::clockText() const {
  const int m = minute();
  const QChar digits[] = {QLatin1Char('0' + m / 600), QLatin1Char('0' + m / 60 % 10), QLatin1Char(':'),
                          QLatin1Char('0' + m % 60 / 10), QLatin1Char('0' + m % 10)};
  return QString(digits, 5);
}

std::optional<QTime> parseServerTime(const QString& text) {
  const QString t = text.trimmed();
  for (const char* format : {"HH:mm:ss", "HH:mm"}) {
    const QTime time = QTime::fromString(t, QLatin1String(format));
    if (time.isValid()) return time;
  }
  return std::nullopt;
}

QString serverDate(QDate day) { return day.toString(QStringLiteral("yyyy-MM-dd")); }

QString serverDateTime(const QDateTime& at) { return at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

QString turkishWeekdayName(QDate day) {
  static const std::array<QString, 7> names = {
      QStringLiteral("Pazartesi"), QStringLiteral("Salı"),      QStringLiteral("Çarşamba"), QStringLiteral("Perşembe"),
      QStringLiteral("Cuma"),      QStringLiteral("Cumartesi"), QStringLiteral("Pazar")};
  const int weekday = day.dayOfWeek();  // 1 = Monday; 0 for an invalid date
  if (weekday < 1 || weekday > 7) return {};
  return names[static_cast<size_t>(weekday - 1)];
}

QString clockTime(const QDateTime& at) { return at.toString(QStringLiteral("HH:mm")); }

QString displayDate(QDate day) { return day.toString(QStringLiteral("dd.MM.yyyy")); }

QString dayLabel(QDate day) { return displayDate(day) + QLatin1Char(' ') + turkishWeekdayName(day); }
