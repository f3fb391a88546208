#include "core/calendar/day_appointments.h"

#include <algorithm>
#include <iterator>
#include <limits>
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

// The fields by the length of their names (two at most share one): every member of a record is
// looked up, and a day of thousands paid a scan of all the names for each.
constexpr size_t kLongestName = 14;
constexpr auto kByLength = [] {
  std::array<std::array<int, 2>, kLongestName + 1> byLength{};
  for (auto& names : byLength) names = {-1, -1};
  for (int f = 0; f < fieldCount; ++f) {
    auto& names = byLength[kFieldNames[f].size()];
    names[names[0] < 0 ? 0 : 1] = f;
  }
  return byLength;
}();

int fieldOf(std::string_view member) {
  if (member.size() > kLongestName) return -1;
  for (int f : kByLength[member.size()])
    if (f >= 0 && member == kFieldNames[f]) return f;
  return -1;
}

// How a record's members become its values: the plain json:: readings for a tree, or the streamed
// reader's quicker ones, which give the same values.
struct Plain {
  static std::optional<qint64> integer(const Json& value) { return json::integer(value); }
  static std::optional<WallClock> clock(const Json& value) { return readWallClock(json::text(value)); }
  QString text(const Json& value) const { return json::text(value); }
};

template <typename Reading>
QString sentText(const Reading& reading, const Json& value, quint8 flag, quint8& sent) {
  if (value.is_null()) return {};
  sent |= flag;
  return reading.text(value);
}

// The record from its members' values, null for those not sent.
template <typename Reading>
DayAppointment fromFields(const Json* const (&found)[fieldCount], const Reading& reading) {
  static const Json absent;
  const auto at = [&found](Field f) -> const Json& { return found[f] ? *found[f] : absent; };
  DayAppointment a;
  a.id = reading.integer(at(idField));
  a.staffId = reading.integer(at(staffField));
  a.starts = reading.clock(at(startsField));
  a.ends = reading.clock(at(endsField));
  a.status = reading.text(at(statusField));
  a.look = CalendarGrid::appointmentStatusColor(a.status, at(serviceColorField), at(staffColorField));
  a.customer = sentText(reading, at(customerField), DayAppointment::customerSent, a.sent);
  a.service = sentText(reading, at(serviceField), DayAppointment::serviceSent, a.sent);
  a.staffName = sentText(reading, at(staffNameField), DayAppointment::staffSent, a.sent);
  a.notes = sentText(reading, at(notesField), DayAppointment::notesSent, a.sent);
  a.phone = reading.text(at(phoneField));
  if (!at(priceField).is_null()) a.price = json::text(at(priceField));
  return a;
}

}  // namespace

// What Plain reads, without going through text where a value needs none, and each text made once.
struct Reader::Reading {
  std::unordered_map<std::string, QString>& texts;

  static std::optional<qint64> integer(const Json& value) {
    if (value.is_number_unsigned()) {
      const auto n = value.get<quint64>();
      if (n > quint64(std::numeric_limits<qint64>::max())) return std::nullopt;
      return qint64(n);
    }
    if (value.is_number_integer()) return value.get<qint64>();
    return json::integer(value);
  }
  // A short ASCII text is read in place, not copied out.
  static std::optional<WallClock> clock(const Json& value) {
    if (value.is_string()) {
      const std::string& text = value.get_ref<const std::string&>();
      std::array<char16_t, 40> units;
      if (text.size() <= units.size() &&
          std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        std::copy(text.begin(), text.end(), units.begin());
        return readWallClock(QStringView(units.data(), qsizetype(text.size())));
      }
    }
    return Plain::clock(value);
  }
  // A day repeats its statuses, names and services: each text is made once and shared, so a day of
  // thousands makes (and later frees) a few hundred texts, not thousands.
  QString text(const Json& value) const {
    if (!value.is_string()) return json::text(value);
    const std::string& bytes = value.get_ref<const std::string&>();
    if (const auto it = texts.find(bytes); it != texts.end()) return it->second;
    if (texts.size() >= kMaxShared) texts.clear();
    return texts.emplace(bytes, QString::fromStdString(bytes)).first->second;
  }
};

DayAppointment read(const Json& appointment) {
  const Json* found[fieldCount] = {};
  if (appointment.is_object())
    for (auto it = appointment.begin(); it != appointment.end(); ++it)
      if (const int f = fieldOf(it.key()); f >= 0 && !found[f]) found[f] = &it.value();
  return fromFields(found, Plain{});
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
  day_->push_back(fromFields(found, Reading{texts_}));
  sent_ = 0;
}

const DayAppointments& none() {
  static const DayAppointments empty = std::make_shared<const std::vector<DayAppointment>>();
  return empty;
}

}  // namespace DayList
