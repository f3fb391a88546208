// Free start times of one staff member on one day, and whether a span collides with a booking.
#pragma once

#include "core/calendar/day_appointments.h"
#include "core/json.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace TimeSlots {

// Every slot is this long for the break test and this far from the next one.
inline constexpr int kStepMinutes = 30;

// "HH:mm[:ss]" on day; an unreadable hour is 9, an unreadable or missing minute 0. Hours past 23
// roll over into the next day as a calendar does.
QDateTime parseTime(const QString& text, QDate day);

// The member's offered starts on day, ascending: working days and hours, without the break, and
// on today's date without the starts already past. A null member has none. At most one day of
// starts (48) follows work_start, however far work_end lies.
QList<QDateTime> timeSlotsForStaff(const Json& staff, QDate day, const QDateTime& now);

// The time the appointments of a day take, by staff member: [start, end) in WallClock serial
// seconds, in list order. Cancelled and no-show appointments and unreadable times take none.
using BusySpans = std::unordered_map<qint64, std::vector<std::pair<qint64, qint64>>>;
BusySpans busySpans(const std::vector<DayAppointment>& appointments);

// True when a span of staffId overlaps [start, start + minutes); touching spans do not overlap.
bool slotBusy(const BusySpans& busy, std::optional<qint64> staffId, const QDateTime& start, int minutes);

// "HH:mm - Boş" or "HH:mm - Dolu" for a member in force; always "Boş" without one.
QString slotLabel(const BusySpans& busy, std::optional<qint64> staffId, const QDateTime& slot, int minutes);

// The slot with chosen's hour and minute, else the first slot; absent when there is none.
std::optional<QDateTime> startInForce(const QList<QDateTime>& freeSlots, const QDateTime& chosen);

}  // namespace TimeSlots
