// The customer list's decisions: the query of each filter, how rows read their customers, which
// result shows, a superseded load dropped, and the new-customer form opened once.
#include "core/customers/customer_list.h"

#include "support/query_text.h"
#include "support/runner/test_main.h"

class CustomerListTest : public QObject {
  Q_OBJECT
 private slots:
  void queryOfTheFilters_data() {
    QTest::addColumn<QString>("status");  // "-" keeps the start
    QTest::addColumn<QString>("search");
    QTest::addColumn<bool>("withBalance");
    QTest::addColumn<QString>("query");
    QTest::newRow("start") << "-" << "" << false << "status=active";
    QTest::newRow("all") << "all" << "" << false << "status=all";
    // An empty status does not mean all: it falls back to active, the same as at the start.
    QTest::newRow("empty choice") << "" << "" << false << "status=active";
    QTest::newRow("blank search") << "passive" << "   " << false << "status=passive";
    // Blanks around the search go and the one inside stays; in the blank row above nothing is
    // left, so q is not sent.
    QTest::newRow("trimmed search") << "active" << "  İrem A " << false << "status=active&q=İrem A";
    QTest::newRow("with balance") << "all" << "" << true << "status=all&with_balance=1";
    QTest::newRow("everything") << "passive" << "532" << true << "status=passive&q=532&with_balance=1";
  }
  void queryOfTheFilters() {
    QFETCH(QString, status);
    QFETCH(QString, search);
    QFETCH(bool, withBalance);
    QFETCH(QString, query);
    CustomersScreenState state;
    if (status != "-") state.setStatus(status);
    state.setSearch(search);
    state.setWithBalance(withBalance);
    QCOMPARE(queryText(state.query()), query);
  }

  void rowsReadTheirCustomer_data() {
    QTest::addColumn<QByteArray>("customer");
    QTest::addColumn<QString>("balance");
    QTest::addColumn<bool>("active");
    QTest::addColumn<QString>("id");
    QTest::newRow("number") << QByteArray(R"({"id":3,"balance":250,"is_active":true})") << "₺250,00" << true << "3";
    QTest::newRow("text") << QByteArray(R"({"id":"4","balance":"250","is_active":1})") << "₺250,00" << true << "4";
    // The comma makes this no number, so the balance shows as zero instead of being cut to 12.
    QTest::newRow("text with a comma") << QByteArray(R"({"id":5,"balance":"12,5","is_active":"1"})") << "₺0,00"
                                       << true << "5";
    QTest::newRow("negative") << QByteArray(R"({"id":6,"balance":-75,"is_active":0})") << "-₺75,00" << false << "6";
    // The amount 1234.5 gets a dot for the thousands and a comma with two decimals. The text
    // "true" is not active; true, 1 and "1" are.
    QTest::newRow("thousands") << QByteArray(R"({"id":7,"balance":1234.5,"is_active":"true"})") << "₺1.234,50"
                               << false << "7";
    QTest::newRow("nothing") << QByteArray(R"({"id":"x"})") << "₺0,00" << false << "-";
  }
  void rowsReadTheirCustomer() {
    QFETCH(QByteArray, customer);
    QFETCH(QString, balance);
    QFETCH(bool, active);
    QFETCH(QString, id);
    const CustomerRow row = CustomerRecord::row(*json::parse(customer));
    QCOMPARE(row.balanceText, balance);
    QCOMPARE(row.active, active);
    // The row's id is optional: the text "4" reads as 4, while "x" gives none and shows as - in
    // the table.
    QCOMPARE(row.id ? QString::number(*row.id) : QStringLiteral("-"), id);
  }

  void resultsAndCount() {
    CustomersScreenState state;
    // Before the first load the page already shows progress, so it does not flash as empty.
    QCOMPARE(state.result(), ResultState::progress);
    QCOMPARE(state.countText(), QString());
    const int first = state.beginLoad();
    QVERIFY(state.finish(first, *json::parse(R"({"customers":[{"id":1},{"id":2}]})")));
    QCOMPARE(state.result(), ResultState::content);
    QCOMPARE(state.countText(), QStringLiteral("(2)"));
    const int second = state.beginLoad();
    // The count is blank while a load runs, even after an earlier one that gave (2).
    QCOMPARE(state.countText(), QString());
    QVERIFY(state.fail(second, "Bağlantı yok"));
    QCOMPARE(state.result(), ResultState::error);
    // A failed load counts as zero, so the earlier (2) does not come back.
    QCOMPARE(state.countText(), QStringLiteral("(0)"));
    const int third = state.beginLoad();
    // A customers value that is no list is read as an empty list, not as a failure, and the
    // earlier error is gone.
    QVERIFY(state.finish(third, *json::parse(R"({"customers":"yok"})")));
    QCOMPARE(state.result(), ResultState::empty);
    QVERIFY(!state.error());
    // Entries that are no objects are left out.
    const int fourth = state.beginLoad();
    QVERIFY(state.finish(fourth, *json::parse(R"({"customers":[1,{"id":4},"x"]})")));
    QCOMPARE(state.countText(), QStringLiteral("(1)"));
  }

  // Only the newest load changes the page; the loading flag follows it.
  void supersededLoadsAreDropped() {
    CustomersScreenState state;
    const int older = state.beginLoad();
    const int newer = state.beginLoad();
    QVERIFY(state.finish(newer, *json::parse(R"({"customers":[{"id":9}]})")));
    // The number from beginLoad tells the loads apart. The older reply arrives late and is
    // refused, else two old customers would replace customer 9.
    QVERIFY(!state.finish(older, *json::parse(R"({"customers":[{"id":1},{"id":2}]})")));
    QVERIFY(!state.fail(older, "eski"));
    QCOMPARE(state.records()->size(), size_t(1));
    QCOMPARE(*json::id(state.records()->record(0)), 9);
    QVERIFY(!state.error());
    const int pending = state.beginLoad();
    // The late reply must not end the newer load that still runs, so loading stays on until
    // pending is finished or failed.
    QVERIFY(!state.finish(older, Json::object()));
    QVERIFY(state.loading());
    QVERIFY(state.fail(pending, "yeni"));
  }

  void newFormOpensOnce() {
    CustomersScreenState listPage;
    QVERIFY(!listPage.takeOpenNew(false));
    QVERIFY(!listPage.takeOpenNew(false));
    CustomersScreenState newEntry;
    QVERIFY(newEntry.takeOpenNew(true));
    // The true is used up by the first call, so asking again does not open a second form.
    QVERIFY(!newEntry.takeOpenNew(true));
  }
};

TENVALO_TEST_GUILESS_MAIN(CustomerListTest)
#include "customer_list.moc"
