/*
 * Decides from the last set-up reply which steps are done and whether the finish may be sent,
 * taking nothing but the JSON value true as a yes.
 */
#include "core/shell/setup_checklist_state.h"

namespace {

bool literalTrue(const Json& v) { return v.is_boolean() && v.get<bool>(); }

}  // namespace

const QList<SetupStep>& setupSteps() {
  static const QList<SetupStep> steps{
      {"services", QStringLiteral("1. Hizmetler ve fiyatlar"), PanelPage::services},
      {"staff", QStringLiteral("2. Personel ve çalışma saatleri"), PanelPage::staff},
      {"contact", QStringLiteral("3. İşletme adresi ve iletişim"), PanelPage::account},
  };
  return steps;
}

// Gives a shared null before any reply, so stepDone and canComplete need no test for a missing
// one.
const Json& SetupChecklistState::checks() const {
  static const Json none;
  return onboarding() ? json::member(*onboarding(), "checks") : none;
}

bool SetupChecklistState::completed() const {
  return onboarding() && literalTrue(json::member(*onboarding(), "completed"));
}

bool SetupChecklistState::stepDone(const char* key) const { return literalTrue(json::member(checks(), key)); }

bool SetupChecklistState::canComplete() const {
  if (busy_) return false;
  const Json& c = checks();
  // The members that are there count, not the three step keys.
  if (!c.is_object() || c.size() != 3) return false;
  // The size test above has to come first: an empty object would pass this loop.
  for (const auto& [key, value] : c.items())
    if (!literalTrue(value)) return false;
  return true;
}
