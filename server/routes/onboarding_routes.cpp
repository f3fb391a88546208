#include "http/router.h"
#include "routes/routes.h"
#include "store/schema.h"

namespace tenvalo::server {

namespace {

// The three steps of a business's first set-up, as the server counts them.
struct OnboardingChecks {
  bool services = false;  // an active service with a price
  bool staff = false;     // an active staff member with working days and hours
  bool contact = false;   // the business's address and phone
  bool all() const { return services && staff && contact; }
};

OnboardingChecks onboardingChecks(const FirmScope& scope) {
  OnboardingChecks checks;
  checks.services =
      scope.first(QStringLiteral("SELECT 1 FROM services WHERE firm_id = :firm_id AND is_active = 1 AND price_kurus > 0"))
          .has_value();
  // Hours as "HH:mm:ss" texts compare as the times do.
  checks.staff = scope
                     .first(QStringLiteral("SELECT 1 FROM staff WHERE firm_id = :firm_id AND is_active = 1"
                                           " AND TRIM(work_days) <> '' AND work_start < work_end"))
                     .has_value();
  checks.contact = scope
                       .first(QStringLiteral("SELECT 1 FROM firms WHERE id = :firm_id"
                                             " AND TRIM(address) <> '' AND TRIM(phone) <> ''"))
                       .has_value();
  return checks;
}

bool completed(const FirmScope& scope) {
  return scope
      .first(QStringLiteral("SELECT 1 FROM firms WHERE id = :firm_id AND onboarding_completed_at IS NOT NULL"))
      .has_value();
}

ordered_json checksJson(const OnboardingChecks& checks) {
  return {{"services", checks.services}, {"staff", checks.staff}, {"contact", checks.contact}};
}

Reply onboardingState(Request& req) {
  const FirmScope scope = req.scope();
  return ok({{"completed", completed(scope)}, {"checks", checksJson(onboardingChecks(scope))}});
}

// Finishing is refused until all three steps hold; finishing again changes nothing.
Reply completeOnboarding(Request& req) {
  const FirmScope scope = req.scope();
  OnboardingChecks checks;
  req.db().transaction([&] {
    checks = onboardingChecks(scope);
    if (!checks.all())
      throw ApiError(status::invalid, QStringLiteral("Kurulumu tamamlamak için önce üç adımı tamamlayın."));
    scope.query(QStringLiteral("UPDATE firms SET onboarding_completed_at = COALESCE(onboarding_completed_at,"
                               " strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime')) WHERE id = :firm_id"));
  });
  return ok({{"completed", true}, {"checks", checksJson(checks)}}, QStringLiteral("Kurulum tamamlandı"));
}

}  // namespace

void registerOnboardingRoutes(Router& router) {
  router.get(QStringLiteral("/api/onboarding"), onboardingState);
  router.post(QStringLiteral("/api/onboarding"), completeOnboarding);
}

QStringList onboardingColumns() {
  return {
      // When the business marked its first set-up as finished; null until then.
      QStringLiteral("ALTER TABLE firms ADD COLUMN onboarding_completed_at TEXT"),
  };
}

}  // namespace tenvalo::server
