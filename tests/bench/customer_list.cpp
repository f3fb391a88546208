// The customer list with 10,000 customers from the stand-in: from Enter in the search field to the
// rows drawn, beside the floor of the same request fetched and parsed by the client alone.
// Prints the medians and their ratio (the target is at most 1.3).
#include "support/await.h"
#include "support/sessions.h"
#include "tenvalo_app.h"
#include "views/customers/customers_screen.h"

#include <store/database.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kCustomers = 10000;
constexpr int kRuns = 7;

void addCustomers(tenvalo::server::Database& db) {
  static const char* first[] = {"Ayşe", "Mehmet", "Zeynep", "Ali", "Elif", "Can", "İrem", "Oğuz", "Şule", "Ümit"};
  static const char* last[] = {"Kaya", "Yılmaz", "Demir", "Şahin", "Çelik", "Öztürk", "Aydın", "Arslan", "Doğan", "Koç"};
  db.transaction([&] {
    for (int i = 0; i < kCustomers; ++i)
      db.insert(
          "INSERT INTO customers (firm_id, full_name, phone, email, identity_no, balance_kurus)"
          " VALUES (1, :name, :phone, :email, :identity, :balance)",
          {{":name", QStringLiteral("%1 %2 %3").arg(first[i % 10], last[(i / 10) % 10]).arg(i)},
           {":phone", QStringLiteral("+90 532 %1").arg(i, 7, 10, QLatin1Char('0'))},
           {":email", QStringLiteral("musteri%1@ornek.com").arg(i)},
           {":identity", QStringLiteral("%1").arg(10000000000LL + i)},
           {":balance", (i % 7) * 1250}});
  });
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  TenvaloApp::prepareApplication();
  testenv::DemoSession session;
  addCustomers(session.server.server().db());
  const Query active = {{QStringLiteral("status"), QStringLiteral("active")}};

  std::vector<double> floor;
  size_t count = 0;
  for (int run = 0; run < kRuns; ++run) {
    QElapsedTimer timer;
    timer.start();
    const std::optional<Json> reply = testenv::await(session.auth->client().get(QStringLiteral("/customers"), active));
    floor.push_back(double(timer.nsecsElapsed()) / 1e6);
    count = reply ? (*reply)["customers"].size() : 0;
  }

  CustomersScreen screen(PageContext{PanelPage::customers, *session.auth, [] {}});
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
  std::printf("customer_list: %zu customers; fetch and parse %.1f ms, Enter to rows drawn %.1f ms (%d rows), "
              "ratio %.2f (target <= 1.30)\n",
              count, f, p, screen.model()->rowCount(), p / f);
  return 0;
}
