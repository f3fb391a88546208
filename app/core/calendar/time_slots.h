// Free start times of one staff member on one day, and whether a span collides with a booking.
#pragma once

#include "core/json.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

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

// True when an appointment of staffId that takes time overlaps [start, start + minutes).
// Touching spans do not overlap; cancelled and no-show appointments take no time.
bool slotBusy(const Json& appointments, std::optional<qint64> staffId, const QDateTime& start, int minutes);

// "HH:mm - Boş" or "HH:mm - Dolu" for a member in force; always "Boş" without one.
QString slotLabel(const Json& appointments, std::optional<qint64> staffId, const QDateTime& slot, int minutes);

// The slot with chosen's hour and minute, else the first slot; absent when there is none.
std::optional<QDateTime> startInForce(const QList<QDateTime>& freeSlots, const QDateTime& chosen);

}  // namespace TimeSlots
