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
  std::optional<QString> failureText;
  // The rows a failure keeps behind it; unset: the load's own rule.
  std::optional<QString> keptBehind;
  int answered = 0;
  QList<bool> endedLoading;  // the loading flag each time the step told the end
  std::weak_ptr<const Json> lent;
  QList<long> othersHoldingTheOld;  // besides the table, when it was handed a new list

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
        .lend =
            [this](std::shared_ptr<const Json> rows) {
              if (const std::shared_ptr<const Json> old = lent.lock()) othersHoldingTheOld << old.use_count() - 2;
              lent = rows;
              model->setRecords(std::move(rows));
            }};
    if (!prefix.isEmpty()) step.unexpected = [p = prefix](const QString& description) { return p + description; };
    step.failureText = failureText;
    if (keptBehind)
      step.onFailure = [kept = *keptBehind](const Json& last) {
        return !last.empty() && json::text(last[0], "name") == kept ? OnFailure::keepRecords : OnFailure::emptyRecords;
      };
    step.answered = [this] { ++answered; };
    step.ended = [this] { endedLoading << load.loading(); };
    startDetached(runListLoad(std::move(step)));
  }
  QString name(int row) const { return model->shown(row, 0); }
};

// A page whose load is two calls sent together: the names of the first reply, then the second's.
struct PairedPage {
  QPointer<QWidget> page = new QWidget;
  ListLoad<QStringList> load;
  ResultStack* result = new ResultStack(new QLabel, ListPageTexts::emptyResult, ResultStack::EmptyLook::closableBanner, page);
  PendingFetch first;
  PendingFetch second;

  ~PairedPage() { delete page.data(); }

  void start() {
    startDetached(runListLoad<QStringList, std::pair<Json, Json>>(
        {.page = page,
         .load = load,
         .result = result,
         .fetch = [this](QObject*) { return bothOf(fetchAnswer(&first), fetchAnswer(&second)); },
         .read = [](std::pair<Json, Json> replies) -> std::optional<QStringList> {
           const std::optional<Json> a = readRecordList(replies.first, "rows");
           const std::optional<Json> b = readRecordList(replies.second, "rows");
           if (!a || !b) return std::nullopt;
           QStringList names;
           for (const Json* rows : {&*a, &*b})
             for (const Json& row : *rows) names << json::text(row, "name");
           return names;
         }}));
  }
};

}  // namespace

class ListLoadStepTest : public QObject {
  Q_OBJECT
 private slots:
  // The table still reads the rows it was lent when its reset begins: the new rows are a new list,
  // handed over by the reset itself.
  // When the table is handed a new list it holds the old one alone, so that it can free a long
  // list off the UI thread; a second holder left the freeing to whoever dropped it last.
  void theTableHoldsTheOldListAloneWhenHandedTheNew_data() {
    QTest::addColumn<bool>("refused");
    QTest::newRow("a newer list") << false;
    QTest::newRow("a failure that empties the list") << true;
  }
  void theTableHoldsTheOldListAloneWhenHandedTheNew() {
    QFETCH(bool, refused);
    LoadingPage p;
    p.keptBehind = QStringLiteral("Kimse");
    p.start();
    p.fetches[0]->end(PendingFetch::End::reply, stepRows({"Eski", "İkinci"}));
    QTRY_COMPARE(p.model->rowCount(), 2);
    p.start();
    if (refused)
      p.fetches[1]->end(PendingFetch::End::refusal);
    else
      p.fetches[1]->end(PendingFetch::End::reply, stepRows({"Yeni"}));
    QTRY_COMPARE(p.model->rowCount(), refused ? 0 : 1);
    QCOMPARE(p.othersHoldingTheOld, QList<long>{0L});
  }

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

  // The step tells every fetch's end, superseded or not, and only the newest load's outcome, once
  // the load has taken it.
  void answeredForEveryFetchEndedForTheNewest_data() {
    QTest::addColumn<bool>("olderFirst");
    QTest::newRow("older answers first") << true;
    QTest::newRow("older answers last") << false;
  }
  void answeredForEveryFetchEndedForTheNewest() {
    QFETCH(bool, olderFirst);
    LoadingPage p;
    p.start();
    p.start();
    p.fetches[olderFirst ? 0 : 1]->end(PendingFetch::End::reply, stepRows({olderFirst ? "Eski" : "Yeni"}));
    QTRY_COMPARE(p.answered, 1);
    QCOMPARE(p.endedLoading, olderFirst ? QList<bool>{} : QList<bool>{false});
    p.fetches[olderFirst ? 1 : 0]->end(PendingFetch::End::refusal);
    QTRY_COMPARE(p.answered, 2);
    QTRY_COMPARE(runningDetached(), 0);
    QCOMPARE(p.endedLoading, QList<bool>{false});
    QCOMPARE(p.result->state(), olderFirst ? ResultState::error : ResultState::content);
  }

  // A page whose every failure reads the same shows that text, whatever ended the load.
  void oneTextForEveryFailure_data() {
    QTest::addColumn<int>("ending");  // PendingFetch::End, or -1 for a reply whose list does not read
    QTest::newRow("refusal") << int(PendingFetch::End::refusal);
    QTest::newRow("breakdown") << int(PendingFetch::End::breakdown);
    QTest::newRow("list unreadable") << -1;
  }
  void oneTextForEveryFailure() {
    QFETCH(int, ending);
    LoadingPage p;
    p.failureText = QStringLiteral("Liste yüklenemedi.");
    p.prefix = QStringLiteral("Kullanılmaz: ");
    p.start();
    if (ending < 0)
      p.fetches[0]->end(PendingFetch::End::reply, Json{{"rows", 5}});
    else
      p.fetches[0]->end(PendingFetch::End(ending));
    QTRY_COMPARE(p.result->state(), ResultState::error);
    QCOMPARE(p.result->errorLabel()->text(), QString("Liste yüklenemedi."));
  }

  // A failure keeps the last rows or empties them by what they are.
  void aFailureKeepsTheRowsByWhatTheyAre_data() {
    QTest::addColumn<QString>("last");
    QTest::addColumn<int>("rowsAfter");
    QTest::newRow("its own rows") << "Pazartesi" << 1;
    QTest::newRow("other rows") << "Salı" << 0;
  }
  void aFailureKeepsTheRowsByWhatTheyAre() {
    QFETCH(QString, last);
    QFETCH(int, rowsAfter);
    LoadingPage p;
    p.keptBehind = QStringLiteral("Pazartesi");
    p.start();
    p.fetches[0]->end(PendingFetch::End::reply, stepRows({last}));
    QTRY_COMPARE(p.model->rowCount(), 1);
    p.start();
    p.fetches[1]->end(PendingFetch::End::refusal);
    QTRY_COMPARE(p.result->state(), ResultState::error);
    QCOMPARE(p.model->rowCount(), rowsAfter);
    QCOMPARE(int(p.load.records().size()), rowsAfter);
  }

  // Two calls sent together load as one: progress until both have ended, then their records, or the
  // failure of the first in their order that failed.
  void twoRepliesLoadAsOne_data() {
    QTest::addColumn<bool>("secondEndsFirst");
    QTest::addColumn<int>("firstEnding");   // PendingFetch::End
    QTest::addColumn<int>("secondEnding");
    QTest::addColumn<QString>("shown");  // the names, or the failure's text
    const int reply = int(PendingFetch::End::reply);
    const int refusal = int(PendingFetch::End::refusal);
    const int breakdown = int(PendingFetch::End::breakdown);
    QTest::newRow("both answer") << false << reply << reply << "A,B";
    QTest::newRow("both answer, second first") << true << reply << reply << "A,B";
    QTest::newRow("first refused") << false << refusal << reply << "Müşteri bulunamadı";
    QTest::newRow("second refused, ending first") << true << reply << refusal << "Müşteri bulunamadı";
    QTest::newRow("both fail: the first's") << true << breakdown << refusal << "Sunucu yanıtı okunamadı";
  }
  void twoRepliesLoadAsOne() {
    QFETCH(bool, secondEndsFirst);
    QFETCH(int, firstEnding);
    QFETCH(int, secondEnding);
    QFETCH(QString, shown);
    PairedPage p;
    p.start();
    PendingFetch* early = secondEndsFirst ? &p.second : &p.first;
    PendingFetch* late = secondEndsFirst ? &p.first : &p.second;
    const auto endOne = [&](PendingFetch* fetch) {
      const bool isFirst = fetch == &p.first;
      fetch->end(PendingFetch::End(isFirst ? firstEnding : secondEnding), stepRows({isFirst ? "A" : "B"}));
    };
    endOne(early);
    QCoreApplication::processEvents();
    QCOMPARE(p.result->state(), ResultState::progress);
    QVERIFY(p.load.loading());
    endOne(late);
    QTRY_VERIFY(!p.load.loading());
    if (p.load.error())
      QCOMPARE(*p.load.error(), shown);
    else
      QCOMPARE(p.load.records().join(','), shown);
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
