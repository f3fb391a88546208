/*
 * Checks days against a fixed range, words the message for those outside it, and parses
 * date-and-time text.
 */
#include "dates.h"

#include <QRegularExpression>

namespace tenvalo::server {

bool onCalendar(const QDate& day) { return day >= QDate(2000, 1, 1) && day <= QDate(2099, 12, 31); }

QString offCalendarMessage(const QString& what) {
  return QStringLiteral("%1 2000-01-01 ile 2099-12-31 arasında olmalı.").arg(what);
}

// Seconds are optional: "09:30" fails the first format and passes the second. Two spaces between
// date and time make three parts, giving an invalid result. UTC has no daylight-saving gaps.
QDateTime wallClock(const QString& text) {
  static const QRegularExpression separator(QStringLiteral("[ T]"));
  const QStringList parts = text.trimmed().split(separator);
  if (parts.size() != 2) return {};
  const QDate day = QDate::fromString(parts[0], dateFormat);
  QTime time = QTime::fromString(parts[1], QStringLiteral("HH:mm:ss"));
  if (!time.isValid()) time = QTime::fromString(parts[1], QStringLiteral("HH:mm"));
  if (!day.isValid() || !time.isValid()) return {};
  return QDateTime(day, time, Qt::UTC);
}

}  // namespace tenvalo::server
