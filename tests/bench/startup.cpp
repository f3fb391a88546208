// Start-up of the launcher against a bare Qt Widgets window (tests/bench/bare_window), started the
// same way in the same run, taking turns: process start to first frame and resident memory, medians.
#include "support/test_env.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

struct Sample {
  double ms = 0;
  double rss = 0;
};

std::optional<Sample> launch(const QString& program) {
  QTemporaryDir home;
  QProcess p;
  p.setProcessEnvironment(testenv::launcherEnvironment(home.path()));
  p.start(program);
  p.waitForFinished(30000);
  const auto m = QRegularExpression("first-frame-ms ([0-9.]+) rss-mb ([0-9.]+)")
                     .match(QString::fromUtf8(p.readAllStandardOutput()));
  if (!m.hasMatch()) return std::nullopt;
  return Sample{m.captured(1).toDouble(), m.captured(2).toDouble()};
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QString dir = QCoreApplication::applicationDirPath();
  const QString launcher = dir + "/../engine/tenvalo";
  const QString bare = dir + "/bare_window";
  const int runs =
      qEnvironmentVariableIntValue("TENVALO_BENCH_RUNS") > 0 ? qEnvironmentVariableIntValue("TENVALO_BENCH_RUNS") : 9;
  std::vector<double> appMs, appRss, bareMs, bareRss;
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
    bareMs.push_back(reference->ms);
    bareRss.push_back(reference->rss);
    appMs.push_back(measured->ms);
    appRss.push_back(measured->rss);
  }
  const double app_ = median(appMs), ref = median(bareMs);
  std::printf("startup: first frame %.1f ms, bare window %.1f ms, ratio %.2f (medians of %d, taking turns)\n", app_,
              ref, app_ / ref, runs);
  std::printf("startup: resident memory %.1f MB, bare window %.1f MB\n", median(appRss), median(bareRss));
  return 0;
}
