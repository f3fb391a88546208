/*
 * Builds the route table: a health check that needs no session, then the routes of each area
 * through its own register function, and the test routes only when testMode is set.
 */
#include "routes.h"

#include "router.h"

namespace tenvalo::server {

namespace {

Reply health(Request&) { return ok({{"status", "ok"}}); }

}  // namespace

void registerRoutes(Router& router, bool testMode) {
  router.get(QStringLiteral("/api/health"), health, openRoute);
  registerAuthRoutes(router);
  registerPasswordResetRoutes(router);
  registerCatalogRoutes(router);
  registerCustomerRoutes(router);
  registerAppointmentRoutes(router);
  registerCalendarRoutes(router);
  registerAccountRoutes(router);
  registerDashboardRoutes(router);
  registerOnboardingRoutes(router);
  registerStockRoutes(router);
  if (testMode) registerTestRoutes(router);
}

}  // namespace tenvalo::server
