// One load of a page's list from its start to what shows: when the table is handed its rows,
// replies of superseded loads, failures, and a page that goes away while its fetch runs.
#include "core/async.h"
#include "core/list_load.h"
#include "core/list_page.h"
#include "services/api_exception.h"
#include "support/runner/test_main.h"
#include "ui/json_table.h"
#include "ui/list_load_step.h"
#include "ui/result_stack.h"

#include <QLabel>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroSignal>

#include <memory>
#include <stdexcept>
#include <vector>

namespace {

// A fetch that answers when the test says so.
class PendingFetch : public QObject {
  Q_OBJECT
 public:
  enum class End { reply, refusal, breakdown };
  void end(End how, Json reply = Json::object()) {
    how_ = how;
    reply_ = std::move(reply);
    emit ended();
  }
  End how() const { return how_; }
  const Json& reply() const { return reply_; }

 signals:
  void ended();

 private:
  End how_ = End::reply;
  Json reply_;
};

QCoro::Task<Json> fetchAnswer(PendingFetch* fetch) {
  co_await qCoro(fetch, &PendingFetch::ended);
  if (fetch->how() == PendingFetch::End::refusal) throw ApiException(QStringLiteral("Müşteri bulunamadı"), 404);
  if (fetch->how() == PendingFetch::End::breakdown) throw std::runtime_error("beklenmeyen son");
  co_return fetch->reply();
}

Json stepRows(const QStringList& names) {
  Json rows = Json::array();
  for (const QString& name : names) rows.push_back({{"name", json::str(name)}});
  return Json{{"rows", rows}};
}

// A page with a table over its load, and the fetches its loads started, in order.
struct LoadingPage {
  QPointer<QWidget> page = new QWidget;
  ListLoad<Json> load{Json::array()};
  JsonTableModel* model =
      new JsonTableModel({Column{.header = "Ad", .shown = [](const Json& r) { return json::text(r, "name"); }}}, page);
  ResultStack* result = new ResultStack(new QLabel, ListPageTexts::emptyResult, ResultStack::EmptyLook::closableBanner, page);
  std::vector<std::unique_ptr<PendingFetch>> fetches;
  QList<const QObject*> owners;
  QString prefix;  // put before a failure's own description when set

  ~LoadingPage() { delete page.data(); }

  void start() {
    ListLoadStep<Json> step{
        .page = page,
        .load = load,
        .result = result,
        .fetch =
            [this](QObject* owner) {
              owners.append(owner);
              fetches.push_back(std::make_unique<PendingFetch>());
              return fetchAnswer(fetches.back().get());
            },
        .read = [](Json reply) { return readRecordList(reply, "rows"); },
        .lend = [this](std::shared_ptr<const Json> rows) { model->setRecords(std::move(rows)); }};
    if (!prefix.isEmpty()) step.unexpected = [p = prefix](const QString& description) { return p + description; };
    startDetached(runListLoad(std::move(step)));
  }
  QString name(int row) const { return model->shown(row, 0); }
};

}  // namespace

class ListLoadStepTest : public QObject {
  Q_OBJECT
 private slots:
  // The table still reads the rows it was lent when its reset begins: the new rows are a new list,
  // handed over by the reset itself.
  void theTableReadsItsOldRowsUntilItsResetBegins() {
    LoadingPage p;
    p.start();
    p.fetches[0]->end(PendingFetch::End::reply, stepRows({"Eski"}));
    QTRY_COMPARE(p.model->rowCount(), 1);
    QStringList seenAtReset;
    connect(p.model, &QAbstractItemModel::modelAboutToBeReset, this, [&] {
      for (int row = 0; row < p.model->rowCount(); ++row) seenAtReset << p.name(row);
    });
    p.start();
    p.fetches[1]->end(PendingFetch::End::reply, stepRows({"Yeni", "İkinci"}));
    QTRY_COMPARE(p.model->rowCount(), 2);
    QCOMPARE(seenAtReset, QStringList{"Eski"});
    QCOMPARE(p.name(0), QString("Yeni"));
    QCOMPARE(p.result->state(), ResultState::content);
  }

  // Two loads overlap; whichever way the older one ends and whenever, only the newest shows, and the
  // progress stays until it has answered.
  void onlyTheNewestLoadShows_data() {
    QTest::addColumn<bool>("olderFirst");
    QTest::addColumn<bool>("olderFails");
    QTest::newRow("older answers first") << true << false;
    QTest::newRow("older fails first") << true << true;
    QTest::newRow("older answers last") << false << false;
    QTest::newRow("older fails last") << false << true;
  }
  void onlyTheNewestLoadShows() {
    QFETCH(bool, olderFirst);
    QFETCH(bool, olderFails);
    LoadingPage p;
    p.start();
    p.start();
    QCOMPARE(p.fetches.size(), size_t(2));
    const auto endOlder = [&] {
      if (olderFails)
        p.fetches[0]->end(PendingFetch::End::refusal);
      else
        p.fetches[0]->end(PendingFetch::End::reply, stepRows({"Eski"}));
    };
    if (olderFirst) {
      endOlder();
      QCoreApplication::processEvents();
      QCOMPARE(p.result->state(), ResultState::progress);
      QCOMPARE(p.model->rowCount(), 0);
    }
    p.fetches[1]->end(PendingFetch::End::reply, stepRows({"Yeni"}));
    QTRY_COMPARE(p.result->state(), ResultState::content);
    if (!olderFirst) endOlder();
    QTRY_COMPARE(runningDetached(), 0);
    QCOMPARE(p.result->state(), ResultState::content);
    QCOMPARE(p.name(0), QString("Yeni"));
    QVERIFY(!p.load.error());
  }

  // A failure shows its text in place of the rows, which stay lent to the table behind it.
  void failuresShowTheirText_data() {
    QTest::addColumn<int>("ending");  // PendingFetch::End, or -1 for a reply whose list does not read
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("shown");
    QTest::newRow("refusal") << int(PendingFetch::End::refusal) << "" << "Müşteri bulunamadı";
    QTest::newRow("refusal, prefix unused") << int(PendingFetch::End::refusal) << "Liste alınamadı: "
                                            << "Müşteri bulunamadı";
    QTest::newRow("breakdown") << int(PendingFetch::End::breakdown) << "" << "Sunucu yanıtı okunamadı";
    QTest::newRow("breakdown described") << int(PendingFetch::End::breakdown) << "Liste alınamadı: "
                                         << "Liste alınamadı: beklenmeyen son";
    QTest::newRow("list unreadable") << -1 << "" << "Sunucu yanıtı okunamadı";
    QTest::newRow("list unreadable, prefixed") << -1 << "Liste alınamadı: "
                                               << "Liste alınamadı: Sunucu yanıtı okunamadı";
  }
  void failuresShowTheirText() {
    QFETCH(int, ending);
    QFETCH(QString, prefix);
    QFETCH(QString, shown);
    LoadingPage p;
    p.prefix = prefix;
    p.start();
    p.fetches[0]->end(PendingFetch::End::reply, stepRows({"Önce"}));
    QTRY_COMPARE(p.model->rowCount(), 1);
    p.start();
    if (ending < 0)
      p.fetches[1]->end(PendingFetch::End::reply, Json{{"rows", 5}});
    else
      p.fetches[1]->end(PendingFetch::End(ending));
    QTRY_COMPARE(p.result->state(), ResultState::error);
    QCOMPARE(p.result->errorLabel()->text(), shown);
    QCOMPARE(p.model->rowCount(), 1);
    QCOMPARE(p.name(0), QString("Önce"));
  }

  // The page owns its fetch; once it is gone, its load ends without touching anything.
  void aPageGoneDuringItsFetch() {
    LoadingPage p;
    p.start();
    QCOMPARE(p.owners, QList<const QObject*>{p.page.data()});
    delete p.page.data();
    p.fetches[0]->end(PendingFetch::End::reply, stepRows({"Geç"}));
    QTRY_COMPARE(runningDetached(), 0);
    QVERIFY(p.load.loading());
    QVERIFY(p.load.records().empty());
  }
};

TENVALO_TEST_MAIN(ListLoadStepTest)
#include "list_load_step.moc"
