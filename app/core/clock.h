// The current moment, replaceable in tests so time-dependent views can be checked exactly.
#pragma once

#include <QDateTime>

#include <optional>

namespace Clock {

// Local current time, or the fixed moment set for tests.
QDateTime now();

// A fixed moment that now() returns until it is cleared with std::nullopt.
void setNowForTests(std::optional<QDateTime> fixed);

}  // namespace Clock
