// Start-up of the launcher against a bare Qt Widgets window (tests/bench/bare_window), started the
// same way in the same run, taking turns: first frame and resident memory, medians. The first frame
// is timed twice: from the start of the process as this program saw it (loading of the libraries
// before main included), and from the program's own static start as it reports it. The platform is
// QT_QPA_PLATFORM as given (scripts/bench runs it on X under Xvfb and offscreen).
#include "kit/bench_kit.h"
#include "support/test_env.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

struct Sample {
  double spawnMs = 0;  // from just before the process was started
  double ms = 0;       // from the program's static start
  double rss = 0;
};

std::optional<Sample> launch(const QString& program) {
  QTemporaryDir home;
  QProcess p;
  p.setProcessEnvironment(testenv::launcherEnvironment(home.path()));
  const auto started = std::chrono::steady_clock::now();
  p.start(program);
  p.waitForFinished(30000);
  const auto m = QRegularExpression("first-frame-ms ([0-9.]+) rss-mb ([0-9.]+) clock-ns ([0-9]+)")
                     .match(QString::fromUtf8(p.readAllStandardOutput()));
  if (!m.hasMatch()) return std::nullopt;
  const auto shown = std::chrono::steady_clock::time_point(std::chrono::nanoseconds(m.captured(3).toLongLong()));
  return Sample{std::chrono::duration<double, std::milli>(shown - started).count(), m.captured(1).toDouble(),
                m.captured(2).toDouble()};
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QString dir = QCoreApplication::applicationDirPath();
  const QString launcher = dir + "/../engine/tenvalo";
  const QString bare = dir + "/bare_window";
  const int runs =
      qEnvironmentVariableIntValue("TENVALO_BENCH_RUNS") > 0 ? qEnvironmentVariableIntValue("TENVALO_BENCH_RUNS") : 9;
  std::vector<double> appSpawnMs, appMs, appRss, bareSpawnMs, bareMs, bareRss;
  launch(bare);  // both binaries and Qt's libraries in the page cache before the first sample
  launch(launcher);
  for (int run = 0; run < runs; ++run) {
    const auto reference = launch(bare);
    const auto measured = launch(launcher);
    if (!reference || !measured) {
      std::fprintf(stderr, "startup: run %d printed no first frame (%s)\n", run,
                   reference ? "launcher" : "bare window");
      return 1;
    }
    bareSpawnMs.push_back(reference->spawnMs);
    bareMs.push_back(reference->ms);
    bareRss.push_back(reference->rss);
    appSpawnMs.push_back(measured->spawnMs);
    appMs.push_back(measured->ms);
    appRss.push_back(measured->rss);
  }
  const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM", QStringLiteral("offscreen"));
  const double app_ = bench::median(appSpawnMs), ref = bench::median(bareSpawnMs);
  std::printf(
      "startup (%s): process start to first frame %.1f ms, bare window %.1f ms, ratio %.2f (medians of %d, "
      "taking turns)\n",
      qPrintable(platform), app_, ref, app_ / ref, runs);
  const double appMain = bench::median(appMs), refMain = bench::median(bareMs);
  std::printf("startup (%s): static start to first frame %.1f ms, bare window %.1f ms, ratio %.2f\n",
              qPrintable(platform), appMain, refMain, appMain / refMain);
  std::printf("startup (%s): resident memory %.1f MB, bare window %.1f MB\n", qPrintable(platform), bench::median(appRss),
              bench::median(bareRss));
  return 0;
}
