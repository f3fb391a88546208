/*
 * Turns staff and appointment replies into what the day calendar shows. The free functions narrow
 * the staff reply to the kept members, then by the filter to the visible ones, whose ids become
 * the grid's columns. The screen state holds the kept staff, the filter and the listed day;
 * beginLoad hands out the number and day that finishFirst, finishDay or fail must bring back.
 * Staff arrive through readFirst, so a finishFirst has to succeed before finishDay alone is
 * enough.
 */
#include "core/calendar/calendar_state.h"
#include "text_fold.h"

#include "core/server_time.h"

namespace CalendarState {

bool takesAppointments(const Json& member) {
  if (!json::flag(member, "is_active")) return false;
  return !json::isPresent(member, "can_take_appointments") || json::flag(member, "can_take_appointments");
}

Json keptStaff(const Json& reply) {
  Json kept = Json::array();
  for (const Json& member : json::objects(reply, "staff"))
    if (takesAppointments(member)) kept.push_back(member);
  return kept;
}

Json visibleStaff(const Json& staff, const std::set<qint64>& filter) {
  Json visible = Json::array();
  if (!staff.is_array()) return visible;
  for (const Json& member : staff) {
    const auto id = json::id(member);
    // A member without a readable id never matches, so it shows up only through the fallback
    // below: filter {7} against ids 3 and 5 matches nobody and yields both.
    if (id && filter.count(*id)) visible.push_back(member);
  }
  return visible.empty() ? staff : visible;
}

std::vector<std::optional<qint64>> columnIds(const Json& visible) {
  std::vector<std::optional<qint64>> ids;
  // A member without an id still gets an empty entry, so position i here stays column i of the
  // visible list.
  if (visible.is_array())
    for (const Json& member : visible) ids.push_back(json::id(member));
  return ids;
}

std::set<qint64> allIds(const Json& staff) {
  std::set<qint64> ids;
  for (const auto& id : columnIds(staff))
    if (id) ids.insert(*id);
  return ids;
}

std::set<qint64> appliedFilter(const std::set<qint64>& chosen, const Json& staff) {
  return chosen.empty() ? allIds(staff) : chosen;
}

QString staffLabel(const Json& visible) {
  const QString fallback = QStringLiteral("Personel");
  if (!visible.is_array() || visible.empty()) return fallback;
  const QString first = json::text(visible.front(), "full_name");
  if (visible.size() == 1) return first.isEmpty() ? fallback : first;
  // Three members, the first named Ada, give "Ada +2".
  return first + QStringLiteral(" +") + QString::number(visible.size() - 1);
}

QString staffButtonText(const Json& visible) { return staffLabel(visible).toUpper(); }

std::optional<std::vector<int>> matchingAppointments(const std::vector<DayAppointment>& appointments,
                                                     const QString& search) {
  const QString needle = textfold::folded(search.trimmed());
  // No value means no search is in force, while an empty vector means that nothing matched.
  if (needle.isEmpty()) return std::nullopt;
  std::vector<int> passed;
  QString joined;
  for (int i = 0; i < int(appointments.size()); ++i) {
    const DayAppointment& a = appointments[size_t(i)];
    joined.clear();
    bool first = true;
    const auto add = [&](DayAppointment::Sent field, const QString& text) {
      // An unsent field adds no separator, but a sent empty one does: "Ada", no service and "Can"
      // join to "ada can", so the search "a c" matches across the two fields.
      if (!(a.sent & field)) return;
      if (!first) joined += QLatin1Char(' ');
      first = false;
      joined += textfold::folded(text);
    };
    add(DayAppointment::customerSent, a.customer);
    add(DayAppointment::serviceSent, a.service);
    add(DayAppointment::staffSent, a.staffName);
    add(DayAppointment::notesSent, a.notes);
    if (joined.contains(needle)) passed.push_back(i);
  }
  return passed;
}

Query dayQuery(QDate day) {
  return {{QStringLiteral("from"), serverDate(day)}, {QStringLiteral("to"), serverDate(day)}};
}

QDateTime defaultCreateStart(QDate day) { return QDateTime(day, QTime(10, 0)); }

}  // namespace CalendarState

ListedDay AppointmentsScreenState::readFirst(QDate day, std::pair<Json, DayAppointments> staffAndDay) {
  staff_ = CalendarState::keptStaff(staffAndDay.first);
  // A filter chosen earlier survives a repeated first load; only an empty one is filled with
  // everyone.
  if (filter_.empty()) filter_ = CalendarState::allIds(staff_);
  staffLoaded_ = true;
  return {day, std::move(staffAndDay.second)};
}

bool AppointmentsScreenState::finishFirst(const DayLoad& load, const Json& staffReply, DayAppointments appointments) {
  // readFirst changes staff and filter before finish could refuse the number, so a superseded load
  // has to be turned away here.
  if (!day_.isNewest(load.number)) return false;
  return day_.finish(load.number, readFirst(load.day, {staffReply, std::move(appointments)}));
}

bool AppointmentsScreenState::finishDay(const DayLoad& load, DayAppointments appointments) {
  return day_.finish(load.number, {load.day, std::move(appointments)});
}

bool AppointmentsScreenState::fail(const DayLoad& load, QString message) {
  return day_.fail(load.number, std::move(message), onFailure(day_.records(), load.day));
}

DayView AppointmentsScreenState::view() const {
  // Staff are tested before loading, so changing the day keeps the grid up instead of flashing the
  // progress.
  if (!staff_.empty()) return DayView::grid;
  return loading() ? DayView::progress : DayView::message;
}

QString AppointmentsScreenState::message() const { return error().value_or(AppointmentsTexts::noStaff); }
