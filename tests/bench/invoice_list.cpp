// The cash desk with 5,000 invoices in its period from the stand-in: from Enter in the search field
// to the rows drawn, beside the floor of the same request fetched and parsed by the client alone.
// Prints the medians and their ratio (the target is at most 1.3).
#include "support/await.h"
#include "support/sales_fixture.h"
#include "support/sessions.h"
#include "tenvalo_app.h"
#include "views/sales/invoices_screen.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kInvoices = 5000;
constexpr int kRuns = 7;

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  TenvaloApp::prepareApplication();
  testenv::DemoSession session;
  const QDate today = QDate::currentDate();
  testenv::addSalonInvoices(session.server, kInvoices, today.addDays(-14), today);
  const InvoicesScreenState period(today);

  std::vector<double> floor;
  size_t count = 0;
  for (int run = 0; run < kRuns; ++run) {
    QElapsedTimer timer;
    timer.start();
    const Json reply = testenv::await(session.auth->client().get(QStringLiteral("/invoices"), period.query()));
    floor.push_back(double(timer.nsecsElapsed()) / 1e6);
    count = reply["invoices"].size();
  }

  InvoicesScreen screen(PageContext{PanelPage::cashSale, *session.auth, [] {}});
  screen.resize(1280, 720);
  screen.show();
  (void)QTest::qWaitForWindowExposed(&screen);
  (void)QTest::qWaitFor([&] { return !screen.state().loading(); }, 30000);
  std::vector<double> page;
  for (int run = 0; run < kRuns; ++run) {
    QElapsedTimer timer;
    timer.start();
    QTest::keyClick(screen.searchField(), Qt::Key_Return);
    (void)QTest::qWaitFor([&] { return !screen.state().loading(); }, 30000);
    screen.table()->viewport()->repaint();
    page.push_back(double(timer.nsecsElapsed()) / 1e6);
  }
  const double f = median(floor);
  const double p = median(page);
  std::printf("invoice_list: %zu invoices; fetch and parse %.1f ms, Enter to rows drawn %.1f ms (%d rows), "
              "ratio %.2f (target <= 1.30)\n",
              count, f, p, screen.model()->rowCount(), p / f);
  return 0;
}
