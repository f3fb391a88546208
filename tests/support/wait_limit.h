// How long a test waits for what it checks: one limit for the whole suite, long enough for a machine
// whose load stands at three times its cores. A wait ends as soon as its condition holds, so only a
// failing check costs the whole limit; a test never waits for a fixed time instead.
#pragma once

#include <QTest>

#include <utility>

namespace testenv {

inline constexpr int waitLimitMs = 30000;

// Spins the event loop until done() holds or the limit has passed; whether it held.
template <typename Done>
bool waitFor(Done done) {
  return QTest::qWaitFor(std::move(done), waitLimitMs);
}

}  // namespace testenv

// Qt's QTRY_* wait 5 s unless told: here they wait the suite's limit. Every test includes this through
// support/runner/test_main.h, after <QTest>, so a plain QTRY_VERIFY carries the limit.
#undef QTRY_VERIFY
#undef QTRY_VERIFY2
#undef QTRY_COMPARE
#undef QTRY_COMPARE_EQ
#undef QTRY_COMPARE_NE
#undef QTRY_COMPARE_LT
#undef QTRY_COMPARE_LE
#undef QTRY_COMPARE_GT
#undef QTRY_COMPARE_GE
#define QTRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT(expr, testenv::waitLimitMs)
#define QTRY_VERIFY2(expr, messageExpression) QTRY_VERIFY2_WITH_TIMEOUT(expr, messageExpression, testenv::waitLimitMs)
#define QTRY_COMPARE(expr, expected) QTRY_COMPARE_WITH_TIMEOUT(expr, expected, testenv::waitLimitMs)
#define QTRY_COMPARE_EQ(left, right) QTRY_COMPARE_EQ_WITH_TIMEOUT(left, right, testenv::waitLimitMs)
#define QTRY_COMPARE_NE(left, right) QTRY_COMPARE_NE_WITH_TIMEOUT(left, right, testenv::waitLimitMs)
#define QTRY_COMPARE_LT(left, right) QTRY_COMPARE_LT_WITH_TIMEOUT(left, right, testenv::waitLimitMs)
#define QTRY_COMPARE_LE(left, right) QTRY_COMPARE_LE_WITH_TIMEOUT(left, right, testenv::waitLimitMs)
#define QTRY_COMPARE_GT(left, right) QTRY_COMPARE_GT_WITH_TIMEOUT(left, right, testenv::waitLimitMs)
#define QTRY_COMPARE_GE(left, right) QTRY_COMPARE_GE_WITH_TIMEOUT(left, right, testenv::waitLimitMs)

// A failed wait reports at once: Qt would wait twice the limit again only to say whether a longer one
// would have done, three times the limit for one failing check.
#undef QTRY_TIMEOUT_DEBUG_IMPL
#define QTRY_TIMEOUT_DEBUG_IMPL(expr, timeoutValue, step)
