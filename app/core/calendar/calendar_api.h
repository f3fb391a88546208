// The calendar's server calls that core reads straight into its own records.
#pragma once

#include "core/calendar/day_appointments.h"
#include "core/query.h"
#include "services/api_client.h"

#include <QCoro/QCoroTask>

#include <utility>

namespace CalendarApi {

// The appointments of GET /appointments with `query`, read while the reply is parsed; the read
// ends with `owner`.
QCoro::Task<DayAppointments> dayAppointments(ApiClient& client, const QObject* owner, Query query);

// The business tools page's load: GET /calendar-blocks, then GET /staff once the blocks have come;
// both end with `owner`.
QCoro::Task<std::pair<Json, Json>> blocksThenStaff(ApiClient& client, const QObject* owner);

}  // namespace CalendarApi
