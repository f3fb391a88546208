// Start-up of the launcher: process start to first frame and resident memory, median of five runs.
#include "support/test_env.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QString launcher = QCoreApplication::applicationDirPath() + "/../engine/tenvalo";
  std::vector<double> ms, rss;
  for (int run = 0; run < 5; ++run) {
    QTemporaryDir home;
    QProcess p;
    p.setProcessEnvironment(testenv::launcherEnvironment(home.path()));
    p.start(launcher);
    p.waitForFinished(30000);
    const auto m = QRegularExpression("first-frame-ms ([0-9.]+) rss-mb ([0-9.]+)")
                       .match(QString::fromUtf8(p.readAllStandardOutput()));
    if (!m.hasMatch()) {
      std::fprintf(stderr, "startup: run %d printed no first frame\n", run);
      return 1;
    }
    ms.push_back(m.captured(1).toDouble());
    rss.push_back(m.captured(2).toDouble());
  }
  std::sort(ms.begin(), ms.end());
  std::sort(rss.begin(), rss.end());
  std::printf("startup: first frame %.1f ms (median of 5), resident memory %.1f MB\n", ms[2], rss[2]);
  return 0;
}
