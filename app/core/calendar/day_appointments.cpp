#include "core/calendar/day_appointments.h"

namespace DayList {

namespace {

QString sentText(const Json& appointment, const char* key, quint8 flag, quint8& sent) {
  if (!json::isPresent(appointment, key)) return {};
  sent |= flag;
  return json::text(appointment, key);
}

}  // namespace

DayAppointment read(const Json& appointment) {
  DayAppointment a;
  a.id = json::id(appointment);
  a.staffId = json::integer(appointment, "staff_id");
  a.starts = readWallClock(json::text(appointment, "starts_at"));
  a.ends = readWallClock(json::text(appointment, "ends_at"));
  a.status = json::text(appointment, "status");
  a.look = CalendarGrid::appointmentStatusColor(a.status, appointment);
  a.customer = sentText(appointment, "customer_name", DayAppointment::customerSent, a.sent);
  a.service = sentText(appointment, "service_name", DayAppointment::serviceSent, a.sent);
  a.staffName = sentText(appointment, "staff_name", DayAppointment::staffSent, a.sent);
  a.notes = sentText(appointment, "notes", DayAppointment::notesSent, a.sent);
  a.phone = json::text(appointment, "customer_phone");
  if (json::isPresent(appointment, "price")) a.price = json::text(appointment, "price");
  return a;
}

DayAppointments fromList(const Json& list) {
  auto day = std::make_shared<std::vector<DayAppointment>>();
  if (list.is_array()) {
    day->reserve(list.size());
    for (const Json& appointment : list)
      if (appointment.is_object()) day->push_back(read(appointment));
  }
  return day;
}

const DayAppointments& none() {
  static const DayAppointments empty = std::make_shared<const std::vector<DayAppointment>>();
  return empty;
}

}  // namespace DayList
