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
