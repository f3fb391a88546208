/*
 * Checks days against the supported calendar range and turns a client's date and time text into a
 * QDateTime without any time zone conversion.
 */
#include "store/dates.h"

namespace tenvalo::server {

bool onCalendar(const QDate& day) { return day >= QDate(2000, 1, 1) && day <= QDate(2099, 12, 31); }

QString offCalendarMessage(const QString& what) {
  return QStringLiteral("%1 2000-01-01 ile 2099-12-31 arasında olmalı.").arg(what);
}

QDateTime wallClock(const QString& text) {
  const QString trimmed = text.trimmed();
  qsizetype separator = -1;  // the one blank or "T" between date and time
  for (qsizetype i = 0; i < trimmed.size(); ++i) {
    if (trimmed[i] != QLatin1Char(' ') && trimmed[i] != QLatin1Char('T')) continue;
    // A second separator refuses the text, so two blanks between date and time do not pass.
    if (separator >= 0) return {};
    separator = i;
  }
  if (separator < 0) return {};
  const QDate day = QDate::fromString(trimmed.first(separator), dateFormat);
  const QString clock = trimmed.sliced(separator + 1);
  QTime time = QTime::fromString(clock, QStringLiteral("HH:mm:ss"));
  // Seconds are tried first; "09:30" fails that format and reads here as 09:30:00.
  if (!time.isValid()) time = QTime::fromString(clock, QStringLiteral("HH:mm"));
  if (!day.isValid() || !time.isValid()) return {};
  return QDateTime(day, time, Qt::UTC);
}

}  // namespace tenvalo::server
