// liraFormat over an export's worth of amounts: 10,000 rows of four money columns, from lira read
// off a reply and from kuruş. Prints the median time a call.
#include "kit/bench_kit.h"
#include "core/money.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kCalls = 40000;
constexpr int kRuns = 7;

template <typename Amount>
double nanosecondsPerCall(const std::vector<Amount>& amounts, qsizetype* written) {
  std::vector<double> runs;
  for (int run = 0; run < kRuns; ++run) {
    QElapsedTimer timer;
    timer.start();
    for (const Amount& amount : amounts) *written += lira(amount).size();
    runs.push_back(double(timer.nsecsElapsed()) / double(amounts.size()));
  }
  return bench::median(runs);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  std::vector<double> lira;
  std::vector<Kurus> kurus;
  for (int i = 0; i < kCalls; ++i) {
    // Signs, zeros, thousands and millions in the mix an export sees.
    const qint64 k = (i % 5 == 0 ? -1 : 1) * qint64(i) * 7919 % 250000000;
    kurus.push_back(Kurus(k));
    lira.push_back(double(k) / 100);
  }
  qsizetype written = 0;
  const double fromLira = nanosecondsPerCall(lira, &written);
  const double fromKurus = nanosecondsPerCall(kurus, &written);
  std::printf("lira_format: %d calls; %.0f ns a call from lira, %.0f ns from kuruş (%lld characters)\n", kCalls,
              fromLira, fromKurus, static_cast<long long>(written));
  return 0;
}
