// The cash desk with 5,000 invoices in its period from the stand-in, a child process so that the
// server's work (writing the reply out on the thread that reads it) is not counted as this
// process's: from Enter in the search field to the rows drawn, beside its floor: the same request
// fetched and parsed into a tree in a process of its own (bench::Floor), taken in turns with the
// page's runs. Prints the medians and their ratio (the target is at most 1.0).
#include "kit/bench_kit.h"
#include "support/await.h"
#include "support/sales_fixture.h"
#include "tenvalo_app.h"
#include "views/sales/invoices_screen.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>

#include <cstdio>
#include <vector>

namespace {

constexpr int kInvoices = 5000;

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  TenvaloApp::prepareApplication();
  const QDate today = QDate::currentDate();
  // Added through a stand-in of this process over the seeded file, which it leaves before the
  // served one opens it.
  bench::SeededServer served("invoice_list", [today](const QString& file) {
    StandInServer filling({.testMode = false, .seedDemo = false, .databasePath = file});
    testenv::addSalonInvoices(filling, kInvoices, today.addDays(-14), today);
    return true;
  });
  if (!served.ready()) return 1;
  AuthService& auth = served.auth();
  const InvoicesScreenState period(today);

  InvoicesScreen screen(PageContext{PanelPage::cashSale, auth, [] {}});
  screen.resize(1280, 720);
  screen.show();
  (void)QTest::qWaitForWindowExposed(&screen);
  (void)QTest::qWaitFor([&] { return !screen.state().loading(); }, 30000);
  bench::Floor floor("invoice_list", auth.client(), {{QStringLiteral("/invoices"), period.query()}});
  std::vector<double> floors;
  std::vector<double> page;
  size_t count = 0;
  bench::FrameWatch frame(screen.table()->viewport(), [&] { return !screen.state().loading(); });
  for (int run = 0; run < bench::runs(); ++run) {
    floors.push_back(floor.fetch(0, &count));
    QElapsedTimer timer;
    timer.start();
    QTest::keyClick(screen.searchField(), Qt::Key_Return);  // the load has begun when the key returns
    frame.reset();
    if (!bench::spinUntil([&] { return frame.drawn(); }, 60000)) return 1;
    page.push_back(double(timer.nsecsElapsed()) / 1e6);
  }
  std::printf("invoice_list: %zu invoices, %d rows shown (target: ratio <= 1.0)\n", count, screen.model()->rowCount());
  bench::printAgainstFloor("invoice_list", "Enter to rows drawn", bench::median(page), bench::median(floors),
                           floor.parse(0));
  return 0;
}
