#include "core/calendar/day_appointments.h"

#include <iterator>
#include <string_view>

namespace DayList {

namespace {

// The members read, found in one pass over the record: looking each one up scans the keys again,
// and a day of thousands pays that a dozen times a row.
enum Field { idField, staffField, startsField, endsField, statusField, customerField, serviceField, staffNameField,
             notesField, phoneField, priceField, serviceColorField, staffColorField, fieldCount };
constexpr std::string_view kFieldNames[fieldCount] = {
    "id", "staff_id", "starts_at", "ends_at", "status", "customer_name", "service_name", "staff_name", "notes",
    "customer_phone", "price", CalendarGrid::kColorKeys[0], CalendarGrid::kColorKeys[1]};
static_assert(std::size(CalendarGrid::kColorKeys) == 2 && fieldCount == Reader::kFields);

int fieldOf(std::string_view member) {
  for (int f = 0; f < fieldCount; ++f)
    if (member == kFieldNames[f]) return f;
  return -1;
}

QString sentText(const Json& value, quint8 flag, quint8& sent) {
  if (value.is_null()) return {};
  sent |= flag;
  return json::text(value);
}

// The record from its members' values, null for those not sent.
DayAppointment fromFields(const Json* const (&found)[fieldCount]) {
  static const Json absent;
  const auto at = [&found](Field f) -> const Json& { return found[f] ? *found[f] : absent; };
  DayAppointment a;
  a.id = json::integer(at(idField));
  a.staffId = json::integer(at(staffField));
  a.starts = readWallClock(json::text(at(startsField)));
  a.ends = readWallClock(json::text(at(endsField)));
  a.status = json::text(at(statusField));
  a.look = CalendarGrid::appointmentStatusColor(a.status, at(serviceColorField), at(staffColorField));
  a.customer = sentText(at(customerField), DayAppointment::customerSent, a.sent);
  a.service = sentText(at(serviceField), DayAppointment::serviceSent, a.sent);
  a.staffName = sentText(at(staffNameField), DayAppointment::staffSent, a.sent);
  a.notes = sentText(at(notesField), DayAppointment::notesSent, a.sent);
  a.phone = json::text(at(phoneField));
  if (!at(priceField).is_null()) a.price = json::text(at(priceField));
  return a;
}

}  // namespace

DayAppointment read(const Json& appointment) {
  const Json* found[fieldCount] = {};
  if (appointment.is_object())
    for (auto it = appointment.begin(); it != appointment.end(); ++it)
      if (const int f = fieldOf(it.key()); f >= 0 && !found[f]) found[f] = &it.value();
  return fromFields(found);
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

void Reader::restart() { day_ = std::make_shared<std::vector<DayAppointment>>(); }

void Reader::add(Json&& entry) {
  // Entries that are no objects come here; an object one is read member by member.
  if (entry.is_object()) day_->push_back(read(entry));
}

int Reader::slot(std::string_view member) const { return fieldOf(member); }

void Reader::take(int slot, Json&& value) {
  fields_[slot] = std::move(value);
  sent_ |= 1u << slot;
}

void Reader::take(int slot, const std::string& text) {
  // The value of the last entry's member keeps its room: a day of thousands allocates no text here.
  Json& field = fields_[slot];
  if (field.is_string())
    field.get_ref<std::string&>().assign(text);
  else
    field = text;
  sent_ |= 1u << slot;
}

void Reader::entryEnds() {
  const Json* found[fieldCount] = {};
  for (int f = 0; f < fieldCount; ++f)
    if (sent_ & (1u << f)) found[f] = &fields_[size_t(f)];
  day_->push_back(fromFields(found));
  sent_ = 0;
}

const DayAppointments& none() {
  static const DayAppointments empty = std::make_shared<const std::vector<DayAppointment>>();
  return empty;
}

}  // namespace DayList
