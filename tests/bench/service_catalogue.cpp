// The service catalogue with 60 main categories (two sub categories each) and 440 services from the
// stand-in (a child process): the page opened until its tree is drawn, and the reload after a save
// of one service's price until it is drawn again. Each as wall time and as the UI thread's own CPU
// time (the server and the network threads excluded); the target is at most 300 ms.
#include "kit/bench_kit.h"
#include "core/async.h"
#include "tenvalo_app.h"
#include "views/catalogue/services_screen.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollArea>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Fills a database file with a large catalogue, then in each run opens a fresh page on it, changes
// one price in the file and has the same page load again. The price is written through a
// connection of its own, outside the page. Both timings end with a forced repaint and go into two
// sets of samples, whose medians are printed at the end. The runs share one server and one file,
// so a price saved in one run is still there in the next.
constexpr int kMains = 60;
constexpr int kSubs = 2;
constexpr int kPerSub = 3;  // 360 services in sub categories
constexpr int kDirect = 80;  // and 80 directly under main categories

bool addCatalogue(const QString& file) {
  bool ok = false;
  {
    // The inner block ends before removeDatabase: Qt wants the handle and the queries on it gone
    // by then, or it warns that the connection is still in use.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench-catalogue"));
    db.setDatabaseName(file);
    // One transaction spares SQLite a commit per insert, and closing without a commit rolls a
    // failed catalogue back.
    ok = db.open() && db.transaction();
    QSqlQuery category(db);
    category.prepare(QStringLiteral("INSERT INTO service_categories (firm_id, parent_id, name, sort_order)"
                                    " VALUES (1, :parent, :name, :order)"));
    QSqlQuery service(db);
    service.prepare(QStringLiteral("INSERT INTO services (firm_id, category_id, name, duration_minutes, price_kurus)"
                                   " VALUES (1, :category, :name, :minutes, :price)"));
    QSqlQuery staff(db);
    // Links the service to the firm's whole staff in one statement.
    staff.prepare(QStringLiteral("INSERT INTO staff_services (staff_id, service_id)"
                                 " SELECT id, :service FROM staff WHERE firm_id = 1"));
    int made = 0;
    const auto addService = [&](const QVariant& categoryId) {
      service.bindValue(QStringLiteral(":category"), categoryId);
      service.bindValue(QStringLiteral(":name"), QStringLiteral("Hizmet %1").arg(++made));
      // The name above has already raised made, so service 1 takes 30 minutes; the cycle of eight
      // runs from 15 to 120.
      service.bindValue(QStringLiteral(":minutes"), 15 + (made % 8) * 15);
      // Service 1 costs 5731; service 440 wraps round: 321640 % 200000 + 5000 = 126640.
      service.bindValue(QStringLiteral(":price"), 5000 + (made * 731) % 200000);
      if (!service.exec()) return false;
      staff.bindValue(QStringLiteral(":service"), service.lastInsertId());
      return staff.exec();
    };
    // Gives the new row's id, or an invalid QVariant when the insert failed, which ends the loops
    // below.
    const auto addCategory = [&](const QVariant& parent, const QString& name, int order) {
      category.bindValue(QStringLiteral(":parent"), parent);
      category.bindValue(QStringLiteral(":name"), name);
      category.bindValue(QStringLiteral(":order"), order);
      return category.exec() ? category.lastInsertId() : QVariant();
    };
    for (int m = 0; m < kMains && ok; ++m) {
      const QVariant main = addCategory(QVariant(), QStringLiteral("Ana Kategori %1").arg(m + 1), m);
      ok = main.isValid();
      for (int s = 0; s < kSubs && ok; ++s) {
        const QVariant sub = addCategory(main, QStringLiteral("Alt Kategori %1.%2").arg(m + 1).arg(s + 1), s);
        ok = sub.isValid();
        for (int k = 0; k < kPerSub && ok; ++k) ok = addService(sub);
      }
      // 80 % 60 = 20, so the first 20 main categories get two services and the other 40 get one:
      // 40 + 40 = 80. This sum works out only while kDirect is from kMains to just under twice
      // that.
      for (int k = 0; k < (m < kDirect % kMains ? 2 : 1) && ok; ++k) ok = addService(main);
    }
    if (!ok) std::fprintf(stderr, "service_catalogue: fixtures failed: %s\n", qPrintable(db.lastError().text()));
    ok = ok && db.commit();
    db.close();
  }
  QSqlDatabase::removeDatabase(QStringLiteral("bench-catalogue"));
  return ok;
}

// A save as the editor's: one service's price changes on the server.
bool changePrice(const QString& file, int run) {
  bool ok = false;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench-save"));
    db.setDatabaseName(file);
    QSqlQuery update(db);
    // Run 0 writes 10000 and run 1 writes 10100, so each save differs from the one before.
    ok = db.open() && update.exec(QStringLiteral("UPDATE services SET price_kurus = %1 WHERE id ="
                                                 " (SELECT MAX(id) FROM services WHERE firm_id = 1)")
                                      .arg(10000 + run * 100));
    db.close();
  }
  QSqlDatabase::removeDatabase(QStringLiteral("bench-save"));
  return ok;
}

struct Figure {
  std::vector<double> wall, cpu;
  // cpuStart has to be read on the same thread that calls this, as the difference is that thread's
  // own time.
  void add(const QElapsedTimer& timer, double cpuStart) {
    wall.push_back(double(timer.nsecsElapsed()) / 1e6);
    cpu.push_back(bench::threadCpuMs() - cpuStart);
  }
  void print(const char* what) const {
    std::printf("service_catalogue: %s: %.1f ms, of it %.1f ms on the UI thread (target <= 300)\n", what,
                bench::median(wall), bench::median(cpu));
  }
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  TenvaloApp::prepareApplication();
  bench::SeededServer served("service_catalogue", addCatalogue);
  if (!served.ready()) return 1;
  const int runs = bench::runs();

  Figure load, reload;
  for (int run = 0; run < runs; ++run) {
    QElapsedTimer timer;
    timer.start();
    const double cpu = bench::threadCpuMs();
    auto screen = std::make_unique<ServicesScreen>(PageContext{PanelPage::services, served.auth(), [] {}});
    screen->resize(1280, 720);
    screen->show();
    if (!bench::spinUntil([&] { return !screen->state().loading(); }, 60000)) return 1;
    // repaint() draws at once instead of queueing an update, so the drawing falls inside the
    // measured time.
    screen->repaint();
    load.add(timer, cpu);

    // Done before the timer restarts, so the write itself is not counted.
    if (!changePrice(served.file(), run)) return 1;
    timer.start();
    const double saved = bench::threadCpuMs();
    // The wait below counts on the screen being back in its loading state once this returns;
    // otherwise it could end before the reload.
    startDetached(screen->bootstrap());
    if (!bench::spinUntil([&] { return !screen->state().loading(); }, 60000)) return 1;
    screen->repaint();
    reload.add(timer, saved);
    screen.reset();
    // No exec() runs here, so deferred deletions are carried out by hand and the old page's
    // objects do not burden the next run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  load.print("opened to the tree drawn");
  reload.print("a save's reload to the tree drawn");
  return 0;
}
