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
  return QDateTime(day, QTime(0, 0)).addSecs(qint64(hour) * 3600 + qint64(minute) * 60);
}

namespace {

QString textOr(const Json& staff, const char* key, const QString& fallback) {
  return json::isPresent(staff, key) ? json::text(staff, key) : fallback;
}

bool worksOn(const Json& staff, QDate day) {
  const Json& days = json::member(staff, "work_days");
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
  const bool hasBreak = !breakStartText.isEmpty() && !breakEndText.isEmpty();
  const QDateTime breakStart = hasBreak ? parseTime(breakStartText, day) : QDateTime();
  const QDateTime breakEnd = hasBreak ? parseTime(breakEndText, day) : QDateTime();
  const bool today = day == now.date();
  // Whatever the hours say, one day of steps at most.
  constexpr int kStepsPerDay = 24 * 60 / kStepMinutes;
  for (int step = 0; step < kStepsPerDay; ++step) {
    const QDateTime t = start.addSecs(qint64(step) * kStepMinutes * 60);
    if (!(t < end)) break;
    const bool inBreak = hasBreak && t < breakEnd && t.addSecs(kStepMinutes * 60) > breakStart;
    const bool past = today && t < now;
    if (!inBreak && !past) freeSlots.append(t);
  }
  return freeSlots;
}

bool slotBusy(const Json& appointments, std::optional<qint64> staffId, const QDateTime& start, int minutes) {
  if (!staffId || !appointments.is_array()) return false;
  const QDateTime end = start.addSecs(qint64(minutes) * 60);
  for (const auto& appointment : appointments) {
    if (json::integer(appointment, "staff_id") != staffId) continue;
    const QString status = json::text(appointment, "status");
    if (status == QLatin1String("cancelled") || status == QLatin1String("no_show")) continue;
    const auto startsAt = parseServerDateTime(json::text(appointment, "starts_at"));
    const auto endsAt = parseServerDateTime(json::text(appointment, "ends_at"));
    if (!startsAt || !endsAt) continue;
    // Strict overlap: an appointment that only touches the slot's edge leaves it free.
    const bool startsBeforeSlotEnds = *startsAt < end;
    const bool endsAfterSlotStarts = *endsAt > start;
    if (startsBeforeSlotEnds && endsAfterSlotStarts) return true;
  }
  return false;
}

QString slotLabel(const Json& appointments, std::optional<qint64> staffId, const QDateTime& slot, int minutes) {
  const bool busy = slotBusy(appointments, staffId, slot, minutes);
  return clockTime(slot) + QStringLiteral(" - ") + (busy ? QStringLiteral("Dolu") : QStringLiteral("Boş"));
}

std::optional<QDateTime> startInForce(const QList<QDateTime>& freeSlots, const QDateTime& chosen) {
  for (const auto& slot : freeSlots)
    if (slot.time().hour() == chosen.time().hour() && slot.time().minute() == chosen.time().minute()) return slot;
  if (freeSlots.isEmpty()) return std::nullopt;
  return freeSlots.first();
}

}  // namespace TimeSlots
