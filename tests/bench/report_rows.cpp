// The customer list report with 5,000 customers registered today, from the stand-in: from a press
// of "Rapor Oluştur" to the rows drawn, beside the floor of the same request fetched and parsed by
// the client alone. Prints the medians and their ratio (the target is at most 1.3).
#include "core/reports/report_pages.h"
#include "support/await.h"
#include "support/median.h"
#include "support/sessions.h"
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
constexpr int kRuns = 7;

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
  testenv::DemoSession session;
  addCustomers(session.server.server().db());

  CustomerReportScreen screen(PageContext{PanelPage::reportCustomer, *session.auth, [] {}});
  screen.resize(1280, 720);
  screen.show();
  (void)QTest::qWaitForWindowExposed(&screen);
  QTest::mouseClick(screen.tabs()->tab(1), Qt::LeftButton);  // "Liste Raporu"
  const Query query = CustomerReport::query(screen.dates()->from(), screen.dates()->to(), 1);

  std::vector<double> floor;
  size_t count = 0;
  for (int run = 0; run < kRuns; ++run) {
    QElapsedTimer timer;
    timer.start();
    const std::optional<Json> reply = testenv::await(session.auth->client().get(ReportPaths::customers, query));
    floor.push_back(double(timer.nsecsElapsed()) / 1e6);
    count = reply ? (*reply)["rows"].size() : 0;
  }

  std::vector<double> page;
  TableReport* report = screen.report();
  for (int run = 0; run < kRuns; ++run) {
    QElapsedTimer timer;
    timer.start();
    QTest::mouseClick(report->runButton(), Qt::LeftButton);
    (void)QTest::qWaitFor([&] { return !report->run().loading(); }, 30000);
    report->table()->viewport()->repaint();
    page.push_back(double(timer.nsecsElapsed()) / 1e6);
  }
  const double f = testenv::median(floor);
  const double p = testenv::median(page);
  std::printf("report_rows: %zu rows; fetch and parse %.1f ms, run to rows drawn %.1f ms (%d rows), "
              "ratio %.2f (target <= 1.30)\n",
              count, f, p, report->model()->rowCount(), p / f);
  return 0;
}
