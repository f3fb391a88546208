#include "core/calendar/day_appointments.h"

#include <string_view>

namespace DayList {

namespace {

// The members read, found in one pass over the record: looking each one up scans the keys again,
// and a day of thousands pays that a dozen times a row.
enum Field { idField, staffField, startsField, endsField, statusField, customerField, serviceField, staffNameField,
             notesField, phoneField, priceField, fieldCount };
constexpr std::string_view kFieldNames[fieldCount] = {
    "id", "staff_id", "starts_at", "ends_at", "status", "customer_name", "service_name", "staff_name", "notes",
    "customer_phone", "price"};

QString sentText(const Json& value, quint8 flag, quint8& sent) {
  if (value.is_null()) return {};
  sent |= flag;
  return json::text(value);
}

}  // namespace

DayAppointment read(const Json& appointment) {
  static const Json absent;
  const Json* found[fieldCount] = {};
  if (appointment.is_object())
    for (auto it = appointment.begin(); it != appointment.end(); ++it) {
      const std::string& key = it.key();
      for (int f = 0; f < fieldCount; ++f)
        if (!found[f] && key == kFieldNames[f]) {
          found[f] = &it.value();
          break;
        }
    }
  const auto at = [&found](Field f) -> const Json& { return found[f] ? *found[f] : absent; };
  DayAppointment a;
  a.id = json::integer(at(idField));
  a.staffId = json::integer(at(staffField));
  a.starts = readWallClock(json::text(at(startsField)));
  a.ends = readWallClock(json::text(at(endsField)));
  a.status = json::text(at(statusField));
  a.look = CalendarGrid::appointmentStatusColor(a.status, appointment);
  a.customer = sentText(at(customerField), DayAppointment::customerSent, a.sent);
  a.service = sentText(at(serviceField), DayAppointment::serviceSent, a.sent);
  a.staffName = sentText(at(staffNameField), DayAppointment::staffSent, a.sent);
  a.notes = sentText(at(notesField), DayAppointment::notesSent, a.sent);
  a.phone = json::text(at(phoneField));
  if (!at(priceField).is_null()) a.price = json::text(at(priceField));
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

bool Reader::keeps(std::string_view member) const {
  for (const std::string_view name : kFieldNames)
    if (member == name) return true;
  for (const std::string_view name : CalendarGrid::kColorKeys)
    if (member == name) return true;
  return false;
}

void Reader::restart() { day_ = std::make_shared<std::vector<DayAppointment>>(); }

void Reader::add(Json&& entry) {
  if (entry.is_object()) day_->push_back(read(entry));
}

const DayAppointments& none() {
  static const DayAppointments empty = std::make_shared<const std::vector<DayAppointment>>();
  return empty;
}

}  // namespace DayList
