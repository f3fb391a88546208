// The day calendar's decisions that need no widget: which staff are kept and shown, what the
// staff button reads, which appointments the search lets through, what a day load asks for, and the
// page's state between its loads.
#pragma once

#include "core/calendar/day_appointments.h"
#include "core/json.h"
#include "core/list_load.h"
#include "core/query.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>
#include <set>
#include <utility>
#include <vector>

// The day calendar's own notices.
namespace AppointmentsTexts {
inline const QString noStaff = QStringLiteral("Randevu alabilen personel bulunamadı");
inline const QString blocksLater = QStringLiteral("Saat kapama yakında eklenecek");
inline const QString settingsLater = QStringLiteral("Takvim ayarları yakında eklenecek");
}  // namespace AppointmentsTexts

namespace CalendarState {

// Active (true or 1) and taking appointments (true, 1, missing or null); a text "1" does not count.
bool takesAppointments(const Json& member);
// The kept members of a GET /staff reply, in the reply's order.
Json keptStaff(const Json& reply);

// Members whose id is in the filter, in order; all members when none is.
Json visibleStaff(const Json& staff, const std::set<qint64>& filter);
std::vector<std::optional<qint64>> columnIds(const Json& visible);
// Every integer id of the list.
std::set<qint64> allIds(const Json& staff);
// What "Uygula" leaves: the chosen ids, or every id when nothing was chosen.
std::set<qint64> appliedFilter(const std::set<qint64>& chosen, const Json& staff);

// "Personel", the one member's name, or the first name and " +" and the number of the others.
QString staffLabel(const Json& visible);
// The label as the staff button shows it (language-independent upper case).
QString staffButtonText(const Json& visible);

// The positions of the appointments whose customer, service, staff and notes, joined with blanks,
// contain the trimmed search text; both sides lower-cased without the Turkish mapping. The phone is
// not searched. None (every appointment) when the search is blank.
std::optional<std::vector<int>> matchingAppointments(const std::vector<DayAppointment>& appointments,
                                                     const QString& search);

// The query of a day's appointments: from = to = the day.
Query dayQuery(QDate day);

// Where "Yeni Randevu" starts: the day at 10:00.
QDateTime defaultCreateStart(QDate day);

// The days the date picker offers around a moment.
inline constexpr int kPickerReachDays = 365;

}  // namespace CalendarState

// What the day calendar shows in its body.
enum class DayView { progress, grid, message };

// A day's list with the day it belongs to.
struct ListedDay {
  QDate day;
  DayAppointments appointments = DayList::none();
};

class AppointmentsScreenState {
 public:
  explicit AppointmentsScreenState(QDateTime now) : selectedDay(now.date()), now(std::move(now)) {}

  QDate selectedDay;  // the arrows, "Bugün" and the picker change it; its list loads after
  QDateTime now;      // the current-time line, moved each minute
  double zoom = 1.0;

  const Json& staff() const { return staff_; }
  const std::set<qint64>& staffFilter() const { return filter_; }
  Json visibleStaff() const { return CalendarState::visibleStaff(staff_, filter_); }
  // What the staff filter's "Uygula" leaves.
  void applyStaffFilter(const std::set<qint64>& chosen) { filter_ = CalendarState::appliedFilter(chosen, staff_); }

  // The list on screen, of the day it belongs to (never another day's under this day's label).
  const DayAppointments& appointments() const { return day_.records().appointments; }
  bool loading() const { return day_.loading(); }
  const std::optional<QString>& error() const { return day_.error(); }
  // The first load fetches staff and the day; until it has succeeded once, every load is a first one.
  bool needsFirstLoad() const { return !staffLoaded_; }

  struct DayLoad {
    int number;
    QDate day;
  };
  // The day's loads: one at a time is the newest.
  ListLoad<ListedDay>& load() { return day_; }
  // A load of the selected day; it makes every earlier one superseded.
  DayLoad beginLoad() { return {day_.begin(), selectedDay}; }
  // The newest first load's replies, the staff's and the day's: the day's list, with the members who
  // take appointments taken; every member is shown unless a filter was chosen.
  ListedDay readFirst(QDate day, std::pair<Json, DayAppointments> staffAndDay);
  // A failed day keeps its own list behind the message, never another day's.
  static OnFailure onFailure(const ListedDay& last, QDate failed) {
    return last.day == failed ? OnFailure::keepRecords : OnFailure::emptyRecords;
  }
  // The same for a load by its number. False, and nothing changes, for a superseded load.
  bool finishFirst(const DayLoad& load, const Json& staffReply, DayAppointments appointments);
  bool finishDay(const DayLoad& load, DayAppointments appointments);
  bool fail(const DayLoad& load, QString message);

  // The progress until there is staff to show, then the grid; without staff the failure or
  // "Randevu alabilen personel bulunamadı".
  DayView view() const;
  QString message() const;

 private:
  Json staff_ = Json::array();
  std::set<qint64> filter_;
  bool staffLoaded_ = false;
  ListLoad<ListedDay> day_;
};
