// What the benchmarks share: medians, the process's resident memory, a stand-in in a child
// process, seeded into a file that a benchmark may fill further before the server reads it, and
// the list benchmarks' floor in a process of its own (list_floor).
#pragma once

#include "services/auth_service.h"
#include "support/await.h"
#include "support/stand_in_server.h"
#include "support/test_env.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <utility>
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

// Whether a widget was painted once `ready` held: a step ends with the frame that shows its result.
// A repaint forced after the step would paint again what that frame may already have drawn.
class FrameWatch : public QObject {
 public:
  FrameWatch(QWidget* widget, std::function<bool()> ready) : ready_(std::move(ready)) { widget->installEventFilter(this); }
  void reset() { drawn_ = false; }
  bool drawn() const { return drawn_; }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint && ready_()) drawn_ = true;
    return false;
  }

 private:
  std::function<bool()> ready_;
  bool drawn_ = false;
};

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

// The floor of a list: the page's own requests sent by the app's client in another process
// (list_floor, beside the benchmark), so that neither this process's heap nor the page's list
// weighs on it; the reply parsed into a tree there, and by a fast reader as a second reference.
class Floor {
 public:
  struct Parse {
    double treeMs = 0;
    double fastMs = 0;
    double megabytes = 0;
  };

  Floor(const char* name, const ApiClient& client, const std::vector<std::pair<QString, Query>>& requests)
      : name_(name) {
    QStringList args{client.baseUrl(), client.token().value_or(QString())};
    const QByteArray base = client.baseUrl().toUtf8();
    for (const auto& [path, query] : requests)
      args << QString::fromUtf8(client.uri(path, query).toEncoded().mid(base.size()));
    process_.start(QCoreApplication::applicationDirPath() + QStringLiteral("/list_floor"), args);
    if (!process_.waitForStarted(30000)) std::fprintf(stderr, "%s: the floor process did not start\n", name_);
  }
  ~Floor() {
    process_.closeWriteChannel();
    if (!process_.waitForFinished(10000)) process_.kill();
  }

  // Request `index` fetched and parsed once, in ms; `rows`: the entries of the reply's longest list.
  double fetch(int index, size_t* rows = nullptr) {
    const QList<QByteArray> words = ask("fetch", index);
    if (rows) *rows = size_t(words.value(3).toULongLong());
    return words.value(1).toDouble();
  }
  Parse parse(int index) {
    const QList<QByteArray> words = ask("parse", index);
    return {words.value(1).toDouble(), words.value(3).toDouble(), words.value(5).toDouble() / (1024.0 * 1024.0)};
  }

 private:
  // Waits with the event loop running: the stand-in may be in this process.
  QList<QByteArray> ask(const char* command, int index) {
    process_.write(QByteArray(command) + ' ' + QByteArray::number(index) + '\n');
    if (!spinUntil([&] { return process_.canReadLine() || process_.state() == QProcess::NotRunning; }, 120000) ||
        !process_.canReadLine()) {
      std::fprintf(stderr, "%s: the floor process did not answer\n", name_);
      return {};
    }
    const QByteArray line = process_.readLine().trimmed();
    if (line.startsWith("error")) std::fprintf(stderr, "%s: floor: %s\n", name_, line.constData());
    return line.split(' ');
  }

  const char* name_;
  QProcess process_;
};

// One line: a page's figure beside its floor and the parse references.
inline void printAgainstFloor(const char* name, const char* what, double pageMs, double floorMs,
                              const Floor::Parse& parse) {
  std::printf("%s: %s %.1f ms; floor (fetch and parse into a tree, own process) %.1f ms, ratio %.2f; "
              "parse alone %.1f ms as a tree, %.1f ms by simdjson (%.2f MB)\n",
              name, what, pageMs, floorMs, pageMs / floorMs, parse.treeMs, parse.fastMs, parse.megabytes);
}

}  // namespace bench
