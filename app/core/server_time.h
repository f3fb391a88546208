// Dates and times as the server writes them: local, "yyyy-MM-dd HH:mm:ss".
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

#include <optional>

// Lenient ISO 8601 read of a local date-time: a blank or "T" between date and time, seconds and
// fractions optional. A "Z" or an offset is ignored: the date and time read as written, never
// converted. Absent when it does not read.
std::optional<QDateTime> parseServerDateTime(const QString& text);

// A server date-time text as its wall clock: the date and the second of the day, read straight
// from the text (what parseServerDateTime reads, without building a QDateTime, which would consult
// the local time zone). "Z" or an offset is ignored, never converted.
struct WallClock {
  QDate date;
  int second = 0;  // of the day, 0..86399
  int minute() const { return second / 60; }
  // Seconds from a fixed origin, for comparing moments of different days.
  qint64 serial() const { return date.toJulianDay() * 86400 + second; }
  QString clockText() const;  // "HH:mm"
};
std::optional<WallClock> readWallClock(QStringView text);

// "HH:mm:ss" or "HH:mm" (surrounding blanks allowed); absent otherwise.
std::optional<QTime> parseServerTime(const QString& text);

QString serverDate(QDate day);                // "yyyy-MM-dd"
QString serverDateTime(const QDateTime& at);  // "yyyy-MM-dd HH:mm:ss"

// Turkish weekday name, Monday ("Pazartesi") to Sunday ("Pazar"); the toolkit's locale names are
// not used so the label never depends on the installed translations.
QString turkishWeekdayName(QDate day);

// How the app shows a moment's time ("HH:mm") and a date ("dd.MM.yyyy").
QString clockTime(const QDateTime& at);
QString displayDate(QDate day);

// "dd.MM.yyyy" and the weekday name, e.g. "01.01.2024 Pazartesi".
QString dayLabel(QDate day);
