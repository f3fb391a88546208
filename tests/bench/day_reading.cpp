// Reading a day's reply into the calendar's records, against parsing the same text into a tree
// (what every reply costs at least). Replies of 100, 1,000 and 10,000 appointments in the members
// and order the stand-in sends. Medians; the tree is freed after the clock stops.
#include "kit/bench_kit.h"
#include "core/calendar/day_appointments.h"
#include "services/api_client.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <vector>

namespace {

QByteArray dayReply(int count) {
  static const char* statuses[] = {"pending", "confirmed", "arrived", "completed", "cancelled", "no_show"};
  Json list = Json::array();
  for (int i = 0; i < count; ++i) {
    // Starts run from 08:00 to 19:29 and are not in time order: i = 98 gives 480 + 686, or 19:26,
    // and i = 99 wraps to 480 + 3, or 08:03. As 7 and 690 share no factor, a start repeats only
    // after 690 appointments.
    const int minute = 8 * 60 + (i * 7) % (12 * 60 - 30);
    const auto at = [](int m) {
      return QStringLiteral("2031-03-11 %1:%2:00")
          .arg(m / 60, 2, 10, QLatin1Char('0'))
          .arg(m % 60, 2, 10, QLatin1Char('0'))
          .toStdString();
    };
    // Lengths run from 15 to 74 minutes, so the latest possible end is 20:43 and the fixed date in
    // the text holds for both times.
    list.push_back(Json{{"id", 1000 + i},
                        {"customer_id", 1},
                        {"staff_id", 1 + i % 6},
                        {"service_id", 1},
                        {"starts_at", at(minute)},
                        {"ends_at", at(minute + 15 + (i * 11) % 60)},
                        {"status", statuses[i % 6]},
                        {"price_kurus", 35050},
                        {"notes", "Kısa not"},
                        {"source", "manual"},
                        {"billing_type", "normal"},
                        {"customer_package_id", nullptr},
                        {"customer_name", "Ayşe Yılmaz"},
                        {"customer_phone", "+905321234567"},
                        {"service_name", "Saç Kesimi"},
                        {"service_color", "#3B82F6"},
                        {"staff_name", "Elif Demir"},
                        {"staff_color", "#10B981"},
                        {"created_at", "2031-03-01 09:00:00"}});
  }
  return json::dump(Json{{"success", true}, {"appointments", std::move(list)}});
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int runs = bench::runs(15);
  std::printf("day_reading: %6s %10s %10s %6s\n", "N", "tree ms", "day ms", "x");
  for (const int count : {100, 1000, 10000}) {
    const QByteArray body = dayReply(count);
    std::vector<double> tree, day;
    size_t read = 0;
    // Both readings take turns on the same bytes, so a slow spell of the machine is likelier to
    // touch both.
    for (int run = 0; run < runs; ++run) {
      QElapsedTimer t;
      t.start();
      Json kept = ApiClient::parse(200, "application/json", body);
      tree.push_back(t.nsecsElapsed() / 1e6);
      // Frees the tree between the two timings, so that neither pays for it and the second does
      // not run with it still in memory.
      kept = Json();
      t.restart();
      // Built inside the timed part, so its set-up counts towards the day's figure; its
      // destruction, at the end of the run, does not.
      DayList::Reader reader;
      ApiClient::parse(200, "application/json", body, "appointments", reader);
      day.push_back(t.nsecsElapsed() / 1e6);
      read = reader.day()->size();
    }
    // Looks at the last run's count only; a mismatch is reported on stderr, and the figures are
    // still printed.
    if (read != size_t(count)) std::fprintf(stderr, "day_reading: %zu of %d read\n", read, count);
    // The ratio is day over tree: 3 ms against 4 ms prints 0.75, and below 1 the records are read
    // faster than the tree.
    const double f = bench::median(tree), d = bench::median(day);
    std::printf("day_reading: %6d %10.2f %10.2f %6.2f\n", count, f, d, d / f);
  }
  return 0;
}
