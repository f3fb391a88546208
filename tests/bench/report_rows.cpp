// The customer list report with 5,000 customers registered today, from the stand-in, a child
// process so that the server's work is not counted as this process's: from a press of "Rapor
// Oluştur" to the frame that draws the rows, beside its floor: the same request fetched and parsed
// into a tree in a process of its own (bench::Floor), taken in turns with the page's runs. Prints
// the medians and their ratio (the target is at most 1.0).
#include "kit/bench_kit.h"
#include "core/reports/report_pages.h"
#include "support/await.h"
#include "support/stand_in_server.h"
#include "tenvalo_app.h"
#include "views/reports/customer_report_screen.h"

#include <store/database.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>
#include <QTest>

#include <cstdio>
#include <vector>

namespace {

constexpr int kCustomers = 5000;

void addCustomers(tenvalo::server::Database& db) {
  db.transaction([&] {
    for (int i = 0; i < kCustomers; ++i)
      db.insert("INSERT INTO customers (firm_id, full_name, phone, email) VALUES (1, :name, :phone, :email)",
                {{":name", QStringLiteral("Rapor Müşterisi %1").arg(i)},
                 {":phone", QStringLiteral("+90 532 %1").arg(i, 7, 10, QLatin1Char('0'))},
                 {":email", QStringLiteral("rapor%1@ornek.com").arg(i)}});
  });
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  TenvaloApp::prepareApplication();
  // Added through a stand-in of this process over the seeded file, which it leaves before the
  // served one opens it.
  bench::SeededServer served("report_rows", [](const QString& file) {
    StandInServer filling({.testMode = false, .seedDemo = false, .databasePath = file});
    addCustomers(filling.server().db());
    return true;
  });
  if (!served.ready()) return 1;
  AuthService& auth = served.auth();

  CustomerReportScreen screen(PageContext{PanelPage::reportCustomer, auth, [] {}});
  screen.resize(1280, 720);
  screen.show();
  (void)QTest::qWaitForWindowExposed(&screen);
  QTest::mouseClick(screen.tabs()->tab(1), Qt::LeftButton);  // "Liste Raporu"
  const Query query = CustomerReport::query(screen.dates()->from(), screen.dates()->to(), 1);

  bench::Floor floor("report_rows", auth.client(), {{ReportPaths::customers, query}});
  std::vector<double> floors;
  std::vector<double> page;
  size_t count = 0;
  TableReport* report = screen.report();
  bench::FrameWatch frame(report->table()->viewport(), [&] { return !report->run().loading(); });
  for (int run = 0; run < bench::runs(); ++run) {
    floors.push_back(floor.fetch(0, &count));
    QElapsedTimer timer;
    timer.start();
    QTest::mouseClick(report->runButton(), Qt::LeftButton);  // the run has begun when the click returns
    frame.reset();
    if (!bench::spinUntil([&] { return frame.drawn(); }, 60000)) return 1;
    page.push_back(double(timer.nsecsElapsed()) / 1e6);
  }
  std::printf("report_rows: %zu rows, %d shown (target: ratio <= 1.0)\n", count, report->model()->rowCount());
  bench::printAgainstFloor("report_rows", "run to rows drawn", bench::median(page), bench::median(floors),
                           floor.parse(0));
  return 0;
}
