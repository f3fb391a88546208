// What the benchmarks share: their medians, the number of runs, and a wait that wakes on each
// event instead of sleeping between checks.
#pragma once

#include "support/await.h"
#include "support/stand_in_server.h"
#include "support/test_env.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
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

// The demo salon in a stand-in child process over a database file of its own, holding the rows a
// benchmark adds before the server starts on it, and the demo user signed in. A step that fails
// says so on stderr and leaves it not ready.
class DemoStandIn {
 public:
  DemoStandIn(const char* name, const std::function<bool(const QString& file)>& addRows) {
    const QString file = dir_.filePath(QStringLiteral("bench.sqlite"));
    {
      StandInProcess seeding({QStringLiteral("--db"), file, QStringLiteral("--seed"), QStringLiteral("demo")});
      if (!seeding.start()) {
        std::fprintf(stderr, "%s: the server did not start: %s\n", name, qPrintable(seeding.standardError()));
        return;
      }
    }
    if (!addRows(file)) return;
    server_ = std::make_unique<StandInProcess>(QStringList{QStringLiteral("--db"), file});
    if (!server_->start()) {
      std::fprintf(stderr, "%s: the server did not start again\n", name);
      return;
    }
    auth_ = sandbox_.auth(server_->baseUrl(), 60000);
    if (!testenv::await(auth_->login(QStringLiteral("demo"), QStringLiteral("demo12345")))) {
      std::fprintf(stderr, "%s: cannot sign in\n", name);
      auth_.reset();
    }
  }
  bool ready() const { return bool(auth_); }
  AuthService& auth() { return *auth_; }
  StandInProcess& server() { return *server_; }

 private:
  QTemporaryDir dir_;
  std::unique_ptr<StandInProcess> server_;
  testenv::Sandbox sandbox_;
  std::unique_ptr<AuthService> auth_;
};

}  // namespace bench
