#pragma once

namespace tenvalo::server {

class Router;

// One function per area, each in its own <area>_routes.cpp, all called from registerRoutes.
// A new area: declare its register function here and call it below; its handlers take a
// Request& (req.body(), req.id(), req.queryValue(), req.scope() for the signed-in business) and
// return ok(payload, message) or throw ApiError. Every route needs a session, which the router
// checks before the handler runs, unless it is registered with openRoute. Handlers run on the
// request threads: keep state in the database (req.db() is the thread's connection), not in
// globals. Its tables are a new step in schema.cpp, its demo rows go into seed.cpp.
void registerAuthRoutes(Router& router);
void registerPasswordResetRoutes(Router& router);
void registerCatalogRoutes(Router& router);      // staff, services, packages
void registerCustomerRoutes(Router& router);     // customers and their packages
void registerAppointmentRoutes(Router& router);  // the calendar's appointments and booking
void registerCalendarRoutes(Router& router);     // calendar blocks and notes
void registerAccountRoutes(Router& router);      // the user's own password and profile
void registerDashboardRoutes(Router& router);    // the home page's figures and lists
void registerOnboardingRoutes(Router& router);   // the first set-up's steps and its finish
void registerStockRoutes(Router& router);        // brands, product categories, warehouses, suppliers
void registerTestRoutes(Router& router);         // only in test mode

void registerRoutes(Router& router, bool testMode);

}  // namespace tenvalo::server
