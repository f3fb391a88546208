/*
 * Coroutines that fetch the calendar's lists through the shared client and hand them back as
 * core's own records.
 */
#include "core/calendar/calendar_api.h"

namespace CalendarApi {

QCoro::Task<DayAppointments> dayAppointments(ApiClient& client, const QObject* owner, Query query) {
  // Lives in the coroutine's frame, so it outlasts the wait while the reply is parsed into it.
  DayList::Reader reader;
  co_await client.get(owner, QStringLiteral("/appointments"), query, "appointments", reader);
  co_return reader.day();
}

QCoro::Task<std::pair<Json, Json>> blocksThenStaff(ApiClient& client, const QObject* owner) {
  Json blocks = co_await client.get(owner, QStringLiteral("/calendar-blocks"));
  Json staff = co_await client.get(owner, QStringLiteral("/staff"));
  co_return std::make_pair(std::move(blocks), std::move(staff));
}

}  // namespace CalendarApi
