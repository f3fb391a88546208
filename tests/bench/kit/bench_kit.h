// What the benchmarks share: medians, the process's resident memory, and a stand-in in a child
// process, seeded into a file that a benchmark may fill further before the server reads it.
#pragma once

#include "services/auth_service.h"
#include "support/await.h"
#include "support/stand_in_server.h"
#include "support/test_env.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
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

// CPU time of the calling thread: what a step costs the UI thread, whatever other threads and
// processes do meanwhile.
inline double threadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

inline double residentMegabytes() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
  return 0;
}

// The demo seed in a file of its own, served by a child process and signed in as the demo user.
class SeededServer {
 public:
  // `name` prefixes the messages; `fill` may add rows to the file before the server opens it.
  explicit SeededServer(const char* name, const std::function<bool(const QString& file)>& fill = {}) : name_(name) {
    file_ = dir_.filePath(QStringLiteral("bench.sqlite"));
    {
      StandInProcess seeding({QStringLiteral("--db"), file_, QStringLiteral("--seed"), QStringLiteral("demo")});
      if (!seeding.start()) {
        std::fprintf(stderr, "%s: the server did not start: %s\n", name_, qPrintable(seeding.standardError()));
        return;
      }
    }
    if (fill && !fill(file_)) return;
    server_ = std::make_unique<StandInProcess>(QStringList{QStringLiteral("--db"), file_});
    if (!server_->start()) {
      std::fprintf(stderr, "%s: the server did not start again\n", name_);
      return;
    }
    auth_ = sandbox_.auth(server_->baseUrl(), 60000);
    if (!testenv::await(auth_->login(QStringLiteral("demo"), QStringLiteral("demo12345")))) {
      std::fprintf(stderr, "%s: cannot sign in\n", name_);
      auth_.reset();
    }
  }

  bool ready() const { return auth_ != nullptr; }
  AuthService& auth() { return *auth_; }
  // The database file, which the server reads on each request.
  const QString& file() const { return file_; }

 private:
  const char* name_;
  QTemporaryDir dir_;
  QString file_;
  std::unique_ptr<StandInProcess> server_;
  testenv::Sandbox sandbox_;
  std::unique_ptr<AuthService> auth_;
};

}  // namespace bench
