#include "routes.h"

namespace tenvalo::server {

void registerRoutes(Router& router, bool testMode) {
  registerAuthRoutes(router);
  registerPasswordResetRoutes(router);
  registerCatalogRoutes(router);
  registerCustomerRoutes(router);
  registerAppointmentRoutes(router);
  if (testMode) registerTestRoutes(router);
}

}  // namespace tenvalo::server
