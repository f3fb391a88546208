#include "core/calendar/calendar_api.h"

namespace CalendarApi {

QCoro::Task<DayAppointments> dayAppointments(ApiClient& client, const QObject* owner, Query query) {
  DayList::Reader reader;
  co_await client.get(owner, QStringLiteral("/appointments"), query, "appointments", reader);
  co_return reader.day();
}

}  // namespace CalendarApi
