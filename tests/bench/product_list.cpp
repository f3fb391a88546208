// The products page with 10,000 products from the stand-in (a child process): from Enter in the
// search field to the rows drawn, beside its floor: the same request fetched and parsed into a tree
// in a process of its own (bench::Floor), taken in turns with the page's runs. Medians and their
// ratio (the target is at most 1.0). Then resident memory with the first list shown, after the
// reloads of the runs, and after the page is left.
#include "kit/bench_kit.h"
#include "core/json_fast.h"
#include "core/release.h"
#include "support/await.h"
#include "support/stand_in_server.h"
#include "support/test_env.h"
#include "tenvalo_app.h"
#include "views/stock/products_screen.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>
#include <cstdio>
#include <vector>

namespace {

constexpr int kProducts = 10000;

bool addProducts(const QString& file) {
  QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench-products"));
  db.setDatabaseName(file);
  if (!db.open()) return false;
  bool ok = db.transaction();
  {
    static const char* kinds[] = {"Şampuan", "Saç Kremi", "Yüz Kremi", "Oje", "Tonik", "Maske", "Serum", "Losyon"};
    QSqlQuery insert(db);
    insert.prepare(QStringLiteral(
        "INSERT INTO products (firm_id, name, barcode, sku, sale_price_kurus, purchase_price_kurus, vat_rate,"
        " sale_vat_included, purchase_vat_included, stock_milli, min_stock_milli)"
        " VALUES (1, :name, :barcode, :sku, :sale, :purchase, :vat, :sale_in, :purchase_in, :stock, 5000)"));
    for (int i = 0; i < kProducts && ok; ++i) {
      insert.bindValue(QStringLiteral(":name"), QStringLiteral("%1 %2").arg(QString::fromUtf8(kinds[i % 8])).arg(i, 5, 10, QLatin1Char('0')));
      insert.bindValue(QStringLiteral(":barcode"), QStringLiteral("869%1").arg(i, 10, 10, QLatin1Char('0')));
      insert.bindValue(QStringLiteral(":sku"), QStringLiteral("SKU-%1").arg(i));
      insert.bindValue(QStringLiteral(":sale"), 1000 + (i * 37) % 90000);
      insert.bindValue(QStringLiteral(":purchase"), 500 + (i * 23) % 45000);
      insert.bindValue(QStringLiteral(":vat"), (i % 4 == 0) ? 10 : 20);
      insert.bindValue(QStringLiteral(":sale_in"), i % 2);
      insert.bindValue(QStringLiteral(":purchase_in"), (i / 2) % 2);
      insert.bindValue(QStringLiteral(":stock"), (i % 50) * 1000);
      ok = insert.exec();
    }
    if (!ok) std::fprintf(stderr, "product_list: fixtures failed: %s\n", qPrintable(insert.lastError().text()));
  }
  ok = ok && db.commit();
  db.close();
  db = QSqlDatabase();
  QSqlDatabase::removeDatabase(QStringLiteral("bench-products"));
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  TenvaloApp::prepareApplication();
  bench::SeededServer served("product_list", addProducts);
  if (!served.ready()) return 1;
  AuthService* const auth = &served.auth();
  const int runs = bench::runs();
  const Query active = {{QStringLiteral("active"), QStringLiteral("1")}};

  const double rssBefore = bench::residentMegabytes();
  auto page = std::make_unique<ProductsScreen>(PageContext{PanelPage::products, *auth, [] {}});
  page->resize(1280, 720);
  page->show();
  (void)QTest::qWaitForWindowExposed(page.get());
  if (!bench::spinUntil([&] { return !page->state().loading(); }, 60000)) return 1;
  page->table()->viewport()->repaint();
  const double rssFirst = bench::residentMegabytes();

  bench::Floor floor("product_list", auth->client(), {{QStringLiteral("/products"), active}});
  // Taken in turns with the page's runs, so both see the same state of the machine.
  std::vector<double> floors;
  std::vector<double> shown;
  size_t count = 0;
  bench::FrameWatch frame(page->table()->viewport(), [&] { return !page->state().loading(); });
  for (int run = 0; run < runs; ++run) {
    floors.push_back(floor.fetch(0, &count));
    QElapsedTimer timer;
    timer.start();
    QTest::keyClick(page->searchField(), Qt::Key_Return);  // the load has begun when the key returns
    frame.reset();
    if (!bench::spinUntil([&] { return frame.drawn(); }, 60000)) return 1;
    shown.push_back(double(timer.nsecsElapsed()) / 1e6);
  }
  const int rows = page->model()->rowCount();
  release::waitForFreed();
  const double rssReloaded = bench::residentMegabytes();
  page.reset();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  json::fast::releaseReaders();  // as the shell does when a page goes
  release::giveBackSoon();
  release::waitForFreed();
  const double rssLeft = bench::residentMegabytes();

  std::printf("product_list: %zu products, %d rows shown (target: ratio <= 1.0)\n", count, rows);
  bench::printAgainstFloor("product_list", "Enter to rows drawn", bench::median(shown), bench::median(floors),
                           floor.parse(0));
  std::printf("product_list: resident memory %.1f MB before the page, %.1f MB with the first list, %.1f MB after %d "
              "reloads, %.1f MB after leaving (target: the reloads within 8 MB of the first list)\n",
              rssBefore, rssFirst, rssReloaded, runs, rssLeft);
  return 0;
}
