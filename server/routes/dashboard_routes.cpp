#include "http/router.h"
#include "routes/routes.h"
#include "server.h"
#include "store/dates.h"
#include "store/money.h"
#include "store/records.h"

#include <QDateTime>

namespace tenvalo::server {

namespace {

// The next appointments the home page lists; further ones are in the calendar.
constexpr int upcomingLimit = 100;

// What the home page reads of an appointment.
const QString rowSelect = QStringLiteral(
    "SELECT a.id, a.starts_at, a.ends_at, a.status, a.price_kurus,"
    " c.full_name AS customer_name, c.phone AS customer_phone, s.name AS service_name, st.full_name AS staff_name"
    " FROM appointments a"
    " LEFT JOIN customers c ON c.id = a.customer_id"
    " LEFT JOIN services s ON s.id = a.service_id"
    " LEFT JOIN staff st ON st.id = a.staff_id"
    " WHERE a.firm_id = :firm_id");

ordered_json rows(const FirmScope& scope, const QString& condition, const Params& params) {
  Rows found = scope.query(rowSelect + condition, params);
  return writtenRows(found);
}

qint64 number(const FirmScope& scope, const QString& sql, const Params& params) {
  const auto row = scope.first(sql, params);
  return row ? row->value(0).toLongLong() : 0;
}

// The day's figures and lists of the signed-in business, in the server's local time:
// - takings: the prices of today's completed appointments;
// - appointments: today's that are not cancelled;
// - customers: those created today;
// - upcoming: from now on, not cancelled, the nearest first;
// - today: all of today's, cancelled ones too.
Reply dashboard(Request& req) {
  const FirmScope scope = req.scope();
  const QDateTime now = QDateTime::fromSecsSinceEpoch(req.server().now());
  const Params today = {{":from", QDateTime(now.date(), QTime(0, 0)).toString(dateTimeFormat)},
                        {":until", QDateTime(now.date().addDays(1), QTime(0, 0)).toString(dateTimeFormat)}};

  const qint64 takings =
      number(scope,
             QStringLiteral("SELECT COALESCE(SUM(price_kurus), 0) FROM appointments WHERE firm_id = :firm_id"
                            " AND status = 'completed' AND starts_at >= :from AND starts_at < :until"),
             today);
  const qint64 appointments =
      number(scope,
             QStringLiteral("SELECT COUNT(*) FROM appointments WHERE firm_id = :firm_id"
                            " AND status <> 'cancelled' AND starts_at >= :from AND starts_at < :until"),
             today);
  const qint64 customers = number(scope,
                                  QStringLiteral("SELECT COUNT(*) FROM customers WHERE firm_id = :firm_id"
                                                 " AND created_at >= :from AND created_at < :until"),
                                  today);

  ordered_json upcoming = rows(scope,
                               QStringLiteral(" AND a.starts_at >= :now AND a.status <> 'cancelled'"
                                              " ORDER BY a.starts_at, a.id LIMIT :limit"),
                               {{":now", now.toString(dateTimeFormat)}, {":limit", upcomingLimit}});
  ordered_json todays =
      rows(scope, QStringLiteral(" AND a.starts_at >= :from AND a.starts_at < :until ORDER BY a.starts_at, a.id"), today);

  return ok({{"stats",
              {{"today_revenue", moneyJson(takings)}, {"today_appointments", appointments}, {"customers", customers}}},
             {"upcoming_appointments", std::move(upcoming)},
             {"today_appointments", std::move(todays)}});
}

}  // namespace

void registerDashboardRoutes(Router& router) { router.get(QStringLiteral("/api/dashboard"), dashboard); }

}  // namespace tenvalo::server
