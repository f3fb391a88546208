// The list pages' pure state: how a row reads its record, and which result follows which load.
#include "core/list_page.h"

#include "support/runner/test_main.h"

namespace {

Json record(const char* text) { return *json::parse(QByteArray(text)); }
Json named(const char* name) { return Json::array({{{"id", 1}, {"name", name}}}); }

}  // namespace

class ListPageTest : public QObject {
  Q_OBJECT
 private slots:
  // Active only for the number 1 or true; the text "1" shows as passive.
  void stateOfARecord_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("shown");
    QTest::newRow("one") << QByteArray(R"({"is_active":1})") << "Aktif";
    QTest::newRow("true") << QByteArray(R"({"is_active":true})") << "Aktif";
    QTest::newRow("text one") << QByteArray(R"({"is_active":"1"})") << "Pasif";
    QTest::newRow("zero") << QByteArray(R"({"is_active":0})") << "Pasif";
    QTest::newRow("false") << QByteArray(R"({"is_active":false})") << "Pasif";
    QTest::newRow("missing") << QByteArray(R"({})") << "Pasif";
  }
  void stateOfARecord() {
    QFETCH(QByteArray, json);
    QFETCH(QString, shown);
    QCOMPARE(ListRecord::stateText(record(json)), shown);
  }

  // A deletion sends the id parsed as a whole number, or nothing; an update writes the id's text
  // form into the path as one segment.
  void idsOfARecord_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<qint64>("deleteId");  // -1: nothing is deleted
    QTest::addColumn<QString>("updatePath");
    QTest::newRow("integer") << QByteArray(R"({"id":42})") << qint64(42) << "/brands/42";
    QTest::newRow("text of digits") << QByteArray(R"({"id":"42"})") << qint64(42) << "/brands/42";
    QTest::newRow("whole float") << QByteArray(R"({"id":42.0})") << qint64(42) << "/brands/42";
    QTest::newRow("text") << QByteArray(R"({"id":"abc"})") << qint64(-1) << "/brands/abc";
    QTest::newRow("fraction") << QByteArray(R"({"id":4.5})") << qint64(-1) << "/brands/4.5";
    QTest::newRow("missing") << QByteArray(R"({})") << qint64(-1) << "/brands/";
    QTest::newRow("a path in the id") << QByteArray(R"({"id":"1/../x?y"})") << qint64(-1) << "/brands/1%2F..%2Fx%3Fy";
  }
  void idsOfARecord() {
    QFETCH(QByteArray, json);
    QFETCH(qint64, deleteId);
    QFETCH(QString, updatePath);
    QCOMPARE(ListRecord::deleteId(record(json)).value_or(-1), deleteId);
    QCOMPARE(ListRecord::updatePath("/brands", record(json)), updatePath);
  }

  void resultsInTheirOrder() {
    ListPageState state;
    QCOMPARE(state.result(), ResultState::progress);  // a page opens loading
    QCOMPARE(state.filter(), QStringLiteral("1"));

    int load = state.beginLoad();
    QVERIFY(state.finish(load, named("A")));
    QCOMPARE(state.result(), ResultState::content);

    load = state.beginLoad();
    QCOMPARE(state.result(), ResultState::progress);  // the rows hide while a reload runs
    QVERIFY(state.fail(load, "Liste alınamadı"));
    QCOMPARE(state.result(), ResultState::error);
    QCOMPARE(state.records().size(), size_t(1));  // kept, hidden

    load = state.beginLoad();
    QVERIFY(!state.error());
    QVERIFY(state.finish(load, Json::array()));
    QCOMPARE(state.result(), ResultState::empty);
    state.closeBanner();
    QCOMPARE(state.result(), ResultState::nothing);
    load = state.beginLoad();
    QVERIFY(state.finish(load, Json::array()));
    QCOMPARE(state.result(), ResultState::empty);  // each successful load opens the banner again
  }

  // Of two overlapping loads only the newer one changes the page, whichever answers first.
  void supersededLoadsChangeNothing() {
    ListPageState state;
    const int older = state.beginLoad();
    const int newer = state.beginLoad();
    QVERIFY(!state.finish(older, named("Eski")));
    QVERIFY(state.loading());
    QVERIFY(state.records().empty());
    QVERIFY(state.finish(newer, named("Yeni")));
    QVERIFY(!state.loading());
    QVERIFY(!state.fail(older, "Geç gelen hata"));
    QCOMPARE(state.result(), ResultState::content);
    QCOMPARE(json::text(state.records()[0], "name"), QStringLiteral("Yeni"));
  }

  // The page-side save: a refused form begins nothing; a new record goes to the list with a key, a
  // stored one to its own path without; the flag holds a second form off until the save ends.
  void pageSideSave() {
    ListPageState state;
    QCOMPARE(state.beginSave("/brands", std::nullopt, std::nullopt), std::nullopt);
    QVERIFY(!state.saving());
    const Json body{{"name", "Loreal"}};
    QCOMPARE(state.beginSave("/brands", std::nullopt, body), std::optional<Json>(body));
    QVERIFY(state.saving());
    QCOMPARE(state.save.savePath(), QStringLiteral("/brands"));
    QCOMPARE(state.save.requestKey().size(), 32);
    QCOMPARE(state.beginSave("/brands", record(R"({"id":3})"), body), std::nullopt);
    state.save.endSave();
    QVERIFY(!state.saving());
    QCOMPARE(state.beginSave("/brands", record(R"({"id":"x/1"})"), body), std::optional<Json>(body));
    QCOMPARE(state.save.savePath(), QStringLiteral("/brands/x%2F1"));
    QVERIFY(state.save.isEdit());
    QVERIFY(state.save.requestKey().isEmpty());
  }

  void filterQueries() {
    QCOMPARE(activeQuery("1"), (Query{{"active", "1"}}));
    QCOMPARE(activeQuery("0"), (Query{{"active", "0"}}));
    QVERIFY(activeQuery("").empty());
    ListPageState state;
    state.setFilter(std::nullopt);  // a choice without a value
    QCOMPARE(state.filter(), QStringLiteral("1"));
    state.setFilter(QString());
    QCOMPARE(state.query(), std::optional<Query>(Query{}));
  }
};

TENVALO_TEST_APPLESS_MAIN(ListPageTest)
#include "list_page.moc"
