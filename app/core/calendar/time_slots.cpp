/*
 * Turns a staff member's working hours into half-hour start times and tells which of them collide
 * with appointments. The two halves stay apart: timeSlotsForStaff reads only the staff record and
 * the clock, so a booked start remains in its list. busySpans collects the day's appointments
 * once, and slotBusy and slotLabel test each start against that result. startInForce then settles
 * which start of the list counts as chosen. Nothing is kept between calls.
 */
#include "core/calendar/time_slots.h"

#include "core/server_time.h"

#include <QStringList>

namespace TimeSlots {

QDateTime parseTime(const QString& text, QDate day) {
  const QStringList pieces = text.split(QLatin1Char(':'));
  bool ok = false;
  int hour = pieces.value(0).trimmed().toInt(&ok);
  if (!ok) hour = 9;
  // toInt gives 0 for an unreadable minute, which is the fallback.
  const int minute = pieces.size() > 1 ? pieces.at(1).trimmed().toInt() : 0;
  // Adding seconds to midnight accepts hours that QTime would reject: "24:00" becomes the next
  // day's 00:00, so a shift can end at midnight. Pieces after the minute are ignored.
  return QDateTime(day, QTime(0, 0)).addSecs(qint64(hour) * 3600 + qint64(minute) * 60);
}

namespace {

QString textOr(const Json& staff, const char* key, const QString& fallback) {
  return json::isPresent(staff, key) ? json::text(staff, key) : fallback;
}

bool worksOn(const Json& staff, QDate day) {
  const Json& days = json::member(staff, "work_days");
  // No list, or an empty one, means every day is worked. Otherwise entries are Qt weekdays, 1 for
  // Monday to 7 for Sunday.
  if (!days.is_array() || days.empty()) return true;
  for (const auto& entry : days)
    if (json::integer(entry) == day.dayOfWeek()) return true;
  return false;
}

}  // namespace

QList<QDateTime> timeSlotsForStaff(const Json& staff, QDate day, const QDateTime& now) {
  QList<QDateTime> freeSlots;
  if (!staff.is_object() || !worksOn(staff, day)) return freeSlots;
  const QDateTime start = parseTime(textOr(staff, "work_start", QStringLiteral("09:00:00")), day);
  const QDateTime end = parseTime(textOr(staff, "work_end", QStringLiteral("18:00:00")), day);
  const QString breakStartText = json::text(staff, "break_start");
  const QString breakEndText = json::text(staff, "break_end");
  // A break counts only with both ends given; one alone is ignored.
  const bool hasBreak = !breakStartText.isEmpty() && !breakEndText.isEmpty();
  const QDateTime breakStart = hasBreak ? parseTime(breakStartText, day) : QDateTime();
  const QDateTime breakEnd = hasBreak ? parseTime(breakEndText, day) : QDateTime();
  const bool today = day == now.date();
  // Whatever the hours say, one day of steps at most.
  constexpr int kStepsPerDay = 24 * 60 / kStepMinutes;
  for (int step = 0; step < kStepsPerDay; ++step) {
    const QDateTime t = start.addSecs(qint64(step) * kStepMinutes * 60);
    // Only the start must lie before the end: 09:00 to 18:00 gives 18 starts, the last at 17:30.
    if (!(t < end)) break;
    // A slot that touches any part of the break is dropped. With a break from 12:15 to 13:00,
    // 11:30 stays, 12:00 and 12:30 go, and 13:00 is offered again.
    const bool inBreak = hasBreak && t < breakEnd && t.addSecs(kStepMinutes * 60) > breakStart;
    const bool past = today && t < now;
    if (!inBreak && !past) freeSlots.append(t);
  }
  return freeSlots;
}

BusySpans busySpans(const std::vector<DayAppointment>& appointments) {
  BusySpans busy;
  for (const DayAppointment& a : appointments) {
    if (!a.staffId || !a.starts || !a.ends) continue;
    if (a.status == QLatin1String("cancelled") || a.status == QLatin1String("no_show")) continue;
    // The first span creates the member's entry, so a member without one has no key, which
    // slotBusy reads as free.
    busy[*a.staffId].emplace_back(a.starts->serial(), a.ends->serial());
  }
  return busy;
}

bool slotBusy(const BusySpans& busy, std::optional<qint64> staffId, const QDateTime& start, int minutes) {
  if (!staffId) return false;
  const auto spans = busy.find(*staffId);
  if (spans == busy.end()) return false;
  // The slot's own wall clock, as the spans are read: no zone is consulted.
  const qint64 from = start.date().toJulianDay() * 86400 + start.time().msecsSinceStartOfDay() / 1000;
  // These are compared as plain numbers, so serial() has to count seconds from the same day zero.
  // A 30-minute slot at 10:00 runs from 36000 to 37800 within its day.
  const qint64 to = from + qint64(minutes) * 60;
  // Strict overlap: an appointment that only touches the slot's edge leaves it free.
  for (const auto& [starts, ends] : spans->second)
    if (starts < to && ends > from) return true;
  return false;
}

QString slotLabel(const BusySpans& busy, std::optional<qint64> staffId, const QDateTime& slot, int minutes) {
  const bool isBusy = slotBusy(busy, staffId, slot, minutes);
  return clockTime(slot) + QStringLiteral(" - ") + (isBusy ? QStringLiteral("Dolu") : QStringLiteral("Boş"));
}

std::optional<QDateTime> startInForce(const QList<QDateTime>& freeSlots, const QDateTime& chosen) {
  // The date is not compared, so a choice of 10:00 carries over to the 10:00 slot of another day.
  for (const auto& slot : freeSlots)
    if (slot.time().hour() == chosen.time().hour() && slot.time().minute() == chosen.time().minute()) return slot;
  if (freeSlots.isEmpty()) return std::nullopt;
  return freeSlots.first();
}

}  // namespace TimeSlots
