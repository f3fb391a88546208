// The "active" filter of every list that takes it: one reading and one refusal for all of them.
#include "support/runner/test_main.h"
#include "support/stand_in_test.h"

class ListFiltersTest : public QObject, public StandInTest {
  Q_OBJECT

 private slots:
  void initTestCase() { startServer(); }
  void cleanupTestCase() { stopServer(); }

  void everyListReadsActiveAlike_data() {
    QTest::addColumn<QString>("path");
    for (const char* path : {"/services", "/services/categories", "/staff", "/products", "/packages", "/brands",
                             "/product-categories", "/warehouses", "/suppliers", "/surveys", "/sms-templates"})
      QTest::newRow(path) << QString(path);
  }
  // 1, 0 and the empty value are taken (the empty one lists every record); anything else is refused
  // with the same Turkish text, which names no key.
  void everyListReadsActiveAlike() {
    QFETCH(QString, path);
    for (const char* taken : {"1", "0", ""}) {
      const StandInReply reply = server_->get(withQuery(path, {{"active", taken}}), demo_);
      QVERIFY2(reply.status == 200, qPrintable(QStringLiteral("active=%1: %2").arg(taken, reply.body)));
    }
    for (const char* refused : {"2", "evet", "true"})
      verifyRefused(server_->get(withQuery(path, {{"active", refused}}), demo_), 422,
                    "Durum filtresi 1, 0 ya da boş olmalı.");
  }
};

TENVALO_TEST_GUILESS_MAIN(ListFiltersTest)
#include "list_filters.moc"
