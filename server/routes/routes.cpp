/*
 * Hooks the areas' route functions into one router and lays out the database schema as an ordered
 * list of numbered steps. registerRoutes hands the same router to each area in turn, and
 * migrations() collects the areas' table functions under the version that brings them in. The two
 * halves share no state, so an area with tables has to be named in both.
 */
#include "routes/routes.h"

#include "http/idempotency.h"
#include "http/router.h"
#include "store/schema.h"

namespace tenvalo::server {

namespace {

Reply health(Request&) { return ok({{"status", "ok"}}); }

}  // namespace

void registerRoutes(Router& router, bool testMode) {
  // Registered as an open route, so it answers without a session.
  router.get(QStringLiteral("/api/health"), health, openRoute);
  registerAuthRoutes(router);
  registerPasswordResetRoutes(router);
  registerCatalogRoutes(router);
  registerStaffRoutes(router);
  registerCustomerRoutes(router);
  registerAppointmentRoutes(router);
  registerCalendarRoutes(router);
  registerAccountRoutes(router);
  registerDashboardRoutes(router);
  registerOnboardingRoutes(router);
  registerStockRoutes(router);
  registerCustomerGroupRoutes(router);
  registerSurveyRoutes(router);
  registerMessagingRoutes(router);
  registerSettingsRoutes(router);
  registerSupportRoutes(router);
  registerSalesRoutes(router);
  registerReportRoutes(router);
  registerOnlineBookingRoutes(router);
  registerIntegrationRoutes(router);
  // Without the flag these paths are not registered at all, rather than registered and refused.
  if (testMode) registerTestRoutes(router);
}

// A database file records only the versions it has applied: a new area's tables are a new step at
// the end, and an applied step is never edited, reordered or split.
const std::vector<Migration>& migrations() {
  // Built on the first call and kept for the life of the program, so the returned reference stays
  // valid.
  static const std::vector<Migration> steps = schemaSteps({
      {1, {authTables, passwordResetTables}},
      {2, {catalogTables, staffTables, packageTables, customerTables, appointmentTables, calendarBlockTables}},
      {3, {onboardingColumns}},
      {4, {stockTables}},
      {5, {noteTables}},
      {6, {customerGroupTables, surveyTables, messagingTables}},
      {7, {catalogueSectorColumn, productTables}},
      {8, {firmColumns, companySettingsTables, supportTables}},
      {9, {salesTables}},
      {10, {onlineBookingTables, integrationTables}},
      {11, {idempotencyTables}},
  });
  return steps;
}

}  // namespace tenvalo::server
