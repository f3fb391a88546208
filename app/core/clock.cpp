/*
 * Keeps an optional fixed moment in one function-local static, which now() reads before it falls
 * back to the system clock.
 */
#include "core/clock.h"

namespace {
std::optional<QDateTime>& fixedNow() {
  static std::optional<QDateTime> value;
  return value;
}
}  // namespace

namespace Clock {

QDateTime now() { return fixedNow() ? *fixedNow() : QDateTime::currentDateTime(); }

void setNowForTests(std::optional<QDateTime> fixed) { fixedNow() = std::move(fixed); }

}  // namespace Clock
