// The day calendar's decisions that need no widget: which staff are kept and shown, what the
// staff button reads, which appointments the search lets through, what a day load asks for.
#pragma once

#include "core/calendar/day_appointments.h"
#include "core/json.h"
#include "core/query.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>
#include <set>
#include <vector>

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
