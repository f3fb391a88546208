// What the benchmarks share: their medians, the number of runs, and a wait that wakes on each
// event instead of sleeping between checks.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace bench {

inline double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

// TENVALO_BENCH_RUNS, or the given number.
inline int runs(int fallback = 7) {
  const int asked = qEnvironmentVariableIntValue("TENVALO_BENCH_RUNS");
  return asked > 0 ? asked : fallback;
}

// Spins the event loop until `done`, waking on each event: a poll that sleeps between checks (as
// QTest::qWaitFor does, 10 ms a time) would measure its own sleeps on a short step.
template <typename Done>
bool spinUntil(Done done, int timeoutMs) {
  QElapsedTimer t;
  t.start();
  QTimer wake;  // so a wait with nothing to process still sees its deadline
  wake.start(50);
  while (!done()) {
    if (t.elapsed() > timeoutMs) return false;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  return true;
}

}  // namespace bench
