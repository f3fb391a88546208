#pragma once

#include <QStringList>

namespace tenvalo::server {

class Router;

// One function per area, each in its own routes/<area>_routes.cpp, all called from registerRoutes.
// A new area: declare its register function here and call it in routes.cpp; its handlers take a
// Request& (req.body(), req.id(), req.queryValue(), req.scope() for the signed-in business) and
// return ok(payload, message) or throw ApiError. Every route needs a session, which the router
// checks before the handler runs, unless it is registered with openRoute. Handlers run on the
// request threads: keep state in the database (req.db() is the thread's connection), not in
// globals. Its tables are a function of its own file (stockTables), declared below and named in
// a new step at the end of the schema's list in routes.cpp; its demo rows go into seed/.
void registerAuthRoutes(Router& router);
void registerPasswordResetRoutes(Router& router);
void registerCatalogRoutes(Router& router);      // service categories, services, ready-made services
void registerStaffRoutes(Router& router);        // staff and their logins
void registerCustomerRoutes(Router& router);     // customers and their packages
void registerAppointmentRoutes(Router& router);  // the calendar's appointments and booking
void registerCalendarRoutes(Router& router);     // calendar blocks and notes
void registerAccountRoutes(Router& router);      // the user's own password and profile
void registerDashboardRoutes(Router& router);    // the home page's figures and lists
void registerOnboardingRoutes(Router& router);   // the first set-up's steps and its finish
void registerStockRoutes(Router& router);        // stock lists, products and their stock, packages
void registerCustomerGroupRoutes(Router& router);  // customer groups
void registerSurveyRoutes(Router& router);         // satisfaction surveys, their questions and options
void registerMessagingRoutes(Router& router);      // message templates and bulk messages
void registerSettingsRoutes(Router& router);       // company settings and the firm's own record
void registerSupportRoutes(Router& router);        // support requests and contact channels
void registerSalesRoutes(Router& router);         // invoices, payments and refunds
void registerReportRoutes(Router& router);        // the five reports, from the sales model
void registerOnlineBookingRoutes(Router& router);  // the public booking page's settings, reviews and gallery
void registerIntegrationRoutes(Router& router);    // integrations with outside services
void registerTestRoutes(Router& router);         // only in test mode (testing/test_routes.cpp)

void registerRoutes(Router& router, bool testMode);

// The areas' pieces of the schema, each in the area's file.
QStringList authTables();           // businesses, users, sessions
QStringList passwordResetTables();
QStringList catalogTables();        // service categories and services
QStringList staffTables();          // staff and the services each gives
QStringList packageTables();        // packages and their services
QStringList customerTables();       // customers and the packages sold to them
QStringList appointmentTables();
QStringList calendarBlockTables();
QStringList onboardingColumns();    // the firm's finished set-up
QStringList stockTables();          // brands, product categories, warehouses, suppliers
QStringList noteTables();
QStringList customerGroupTables();
QStringList surveyTables();
QStringList messagingTables();  // templates, bulk messages and their outbox
QStringList catalogueSectorColumn();  // the business's sector
QStringList productTables();          // products and their stock movements
QStringList firmColumns();            // the firm's record beyond the sign-in's keys
QStringList companySettingsTables();
QStringList supportTables();          // support requests and contact channels
QStringList salesTables();            // invoices, their lines, payments and refunds
QStringList onlineBookingTables();    // booking settings, reviews, gallery
QStringList integrationTables();

}  // namespace tenvalo::server
