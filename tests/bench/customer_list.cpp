// The customer list with 10,000 customers from the stand-in, a child process so that the server's
// work is not counted as this process's. Each figure beside its floor, measured in turns in the same
// run: the same request fetched and parsed into a tree in a process of its own (bench::Floor). From Enter in the search field to the rows drawn, for the whole list and for a
// search of 400 right after it; and resident memory before the list, with it shown and after the
// page is left.
#include "kit/bench_kit.h"
#include "core/json_fast.h"
#include "core/release.h"
#include "support/await.h"
#include "support/stand_in_server.h"
#include "support/test_env.h"
#include "tenvalo_app.h"
#include "views/customers/customers_screen.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kCustomers = 10000;
// Every 25th customer has an e-mail at this domain: a search for it finds 400.
const QString kSearch = QStringLiteral("kurum");

bool addCustomers(const QString& file) {
  static const char* first[] = {"Ayşe", "Mehmet", "Zeynep", "Ali", "Elif", "Can", "İrem", "Oğuz", "Şule", "Ümit"};
  static const char* last[] = {"Kaya", "Yılmaz", "Demir", "Şahin", "Çelik", "Öztürk", "Aydın", "Arslan", "Doğan", "Koç"};
  bool ok = false;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench-customers"));
    db.setDatabaseName(file);
    ok = db.open() && db.transaction();
    QSqlQuery insert(db);
    insert.prepare(QStringLiteral(
        "INSERT INTO customers (firm_id, full_name, phone, email, identity_no, balance_kurus)"
        " VALUES (1, :name, :phone, :email, :identity, :balance)"));
    for (int i = 0; i < kCustomers && ok; ++i) {
      insert.bindValue(QStringLiteral(":name"), QStringLiteral("%1 %2 %3").arg(first[i % 10], last[(i / 10) % 10]).arg(i));
      insert.bindValue(QStringLiteral(":phone"), QStringLiteral("+90 532 %1").arg(i, 7, 10, QLatin1Char('0')));
      insert.bindValue(QStringLiteral(":email"),
                       QStringLiteral("musteri%1@%2.com").arg(i).arg(i % 25 ? QStringLiteral("ornek") : kSearch));
      insert.bindValue(QStringLiteral(":identity"), QString::number(10000000000LL + i));
      insert.bindValue(QStringLiteral(":balance"), (i % 7) * 1250);
      ok = insert.exec();
    }
    if (!ok) std::fprintf(stderr, "customer_list: fixtures failed: %s\n", qPrintable(insert.lastError().text()));
    ok = ok && db.commit();
    db.close();
  }
  QSqlDatabase::removeDatabase(QStringLiteral("bench-customers"));
  return ok;
}

// Enter in the search field with `text` in it, until the rows are drawn.
double enter(CustomersScreen& screen, const QString& text) {
  screen.searchField()->setText(text);
  bench::FrameWatch frame(screen.table()->viewport(), [&] { return !screen.state().loading(); });
  QElapsedTimer timer;
  timer.start();
  QTest::keyClick(screen.searchField(), Qt::Key_Return);  // the load has begun when the key returns
  frame.reset();
  // Woken by each event: QTest::qWaitFor sleeps 10 ms between its checks, and would time its sleeps.
  (void)bench::spinUntil([&] { return frame.drawn(); }, 30000);
  return double(timer.nsecsElapsed()) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  TenvaloApp::prepareApplication();
  bench::SeededServer served("customer_list");
  if (!served.ready()) return 1;
  AuthService* const auth = &served.auth();

  const Query active = {{QStringLiteral("status"), QStringLiteral("active")}};
  Query search = active;
  search.emplace_back(QStringLiteral("q"), kSearch);
  // "Before": the page shown with the demo's few customers and left, as a user who has seen it.
  {
    CustomersScreen screen(PageContext{PanelPage::customers, *auth, [] {}});
    screen.resize(1280, 720);
    screen.show();
    (void)QTest::qWaitForWindowExposed(&screen);
    (void)QTest::qWaitFor([&] { return !screen.state().loading(); }, 30000);
    screen.table()->viewport()->repaint();
  }
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // The fixture's own SQLite, which the app never loads, is in memory before the first figure.
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench-warm"));
    db.setDatabaseName(QStringLiteral(":memory:"));
    (void)db.open();
  }
  QSqlDatabase::removeDatabase(QStringLiteral("bench-warm"));
  const double rssBefore = bench::residentMegabytes();
  if (!addCustomers(served.file())) return 1;

  // Floors and page runs take turns, so that a busy machine weighs on both alike.
  bench::Floor floor("customer_list", auth->client(),
                     {{QStringLiteral("/customers"), active}, {QStringLiteral("/customers"), search}});
  std::vector<double> floors, searchFloors, page, searched;
  size_t count = 0, found = 0;
  double rssShown = 0;
  {
    CustomersScreen screen(PageContext{PanelPage::customers, *auth, [] {}});
    screen.resize(1280, 720);
    screen.show();
    (void)QTest::qWaitForWindowExposed(&screen);
    (void)QTest::qWaitFor([&] { return !screen.state().loading(); }, 30000);
    for (int run = 0, runs = bench::runs(); run < runs; ++run) {
      floors.push_back(floor.fetch(0, &count));
      page.push_back(enter(screen, QString()));
      searchFloors.push_back(floor.fetch(1, &found));
      searched.push_back(enter(screen, kSearch));
      if (screen.model()->rowCount() != int(found)) std::fprintf(stderr, "customer_list: the search shows another list\n");
    }
    enter(screen, QString());
    rssShown = bench::residentMegabytes();
  }
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  json::fast::releaseReaders();  // as the shell does when a page goes
  release::waitForFreed();
  const double rssAfter = bench::residentMegabytes();

  std::printf("customer_list: %zu customers, a search of %zu right after them (target: ratios <= 1.0)\n", count, found);
  bench::printAgainstFloor("customer_list", "all, Enter to rows drawn", bench::median(page), bench::median(floors),
                           floor.parse(0));
  bench::printAgainstFloor("customer_list", "the search, Enter to rows drawn", bench::median(searched),
                           bench::median(searchFloors), floor.parse(1));
  std::printf("customer_list: resident memory %.1f MB before the list, %.1f MB with it shown, %.1f MB after leaving "
              "it (target <= 60 MB and within 8 MB of before)\n",
              rssBefore, rssShown, rssAfter);
  testenv::settle();
  return 0;
}
