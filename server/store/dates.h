#pragma once

#include <QDateTime>
#include <QString>

namespace tenvalo::server {

// Appointments, calendar blocks and sales fall from 2000-01-01 to 2099-12-31. Within these years
// the stored form "yyyy-MM-dd HH:mm:ss" orders as the times do. Birth dates have their own range.
bool onCalendar(const QDate& day);
// "<what> 2000-01-01 ile 2099-12-31 arasında olmalı."
QString offCalendarMessage(const QString& what);

// A local wall-clock time as the client writes it ("yyyy-MM-dd HH:mm:ss", a "T" or no seconds also
// taken); invalid when it does not read. Kept as UTC only so that adding minutes is plain
// wall-clock arithmetic, untouched by daylight saving.
QDateTime wallClock(const QString& text);

inline const QString dateFormat = QStringLiteral("yyyy-MM-dd");
inline const QString dateTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

}  // namespace tenvalo::server
