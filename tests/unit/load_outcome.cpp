// One load path for every page: a call's outcome as the page shows it, and overlapping loads of
// which only the newest may change the page.
#include "core/list_load.h"
#include "core/outcome.h"

#include "support/await.h"
#include "support/runner/test_main.h"

#include <QTimer>

#include <QCoro/QCoroTimer>

#include <stdexcept>

namespace {

enum class Ending { value, refusal, otherFailure };

// Ends after a real suspension, as a server call does.
QCoro::Task<int> callEnding(Ending ending) {
  QTimer timer;
  timer.setSingleShot(true);
  timer.start(1);
  co_await timer;
  if (ending == Ending::refusal) throw ApiException(QStringLiteral("Müşteri bulunamadı"), 404);
  if (ending == Ending::otherFailure) throw std::runtime_error("unexpected end of input");
  co_return 42;
}

QCoro::Task<void> voidCallEnding(Ending ending) { co_await callEnding(ending); }

// A call that ends after `ms` with `value`, counting itself into `ended` as it ends either way.
QCoro::Task<int> callEndingAfter(Ending ending, int ms, int value, int* ended) {
  QTimer timer;
  timer.setSingleShot(true);
  timer.start(ms);
  co_await timer;
  ++*ended;
  if (ending == Ending::refusal) throw ApiException(QStringLiteral("Müşteri bulunamadı"), 404);
  if (ending == Ending::otherFailure) throw std::runtime_error("unexpected end of input");
  co_return value;
}

struct NotAStdException {};
QCoro::Task<int> callThrowingNoStdException() {
  co_await callEnding(Ending::value);
  throw NotAStdException{};
}

}  // namespace

Q_DECLARE_METATYPE(Ending)
Q_DECLARE_METATYPE(OnFailure)
Q_DECLARE_METATYPE(ResultState)
Q_DECLARE_METATYPE(OnReload)

class LoadOutcomeTest : public QObject {
  Q_OBJECT
 private slots:
  void outcomeOfATypedCall_data() {
    QTest::addColumn<Ending>("ending");
    QTest::addColumn<int>("value");       // -1: none
    QTest::addColumn<QString>("failure");  // empty: none
    QTest::addColumn<QString>("unexpected");
    QTest::newRow("value") << Ending::value << 42 << "" << "";
    QTest::newRow("server refusal") << Ending::refusal << -1 << "Müşteri bulunamadı" << "";
    QTest::newRow("other failure") << Ending::otherFailure << -1 << "Sunucu yanıtı okunamadı"
                                   << "unexpected end of input";
  }
  void outcomeOfATypedCall() {
    QFETCH(Ending, ending);
    QFETCH(int, value);
    QFETCH(QString, failure);
    QFETCH(QString, unexpected);
    const Outcome<int> outcome = testenv::await(outcomeOf(callEnding(ending)));
    QCOMPARE(bool(outcome), failure.isEmpty());
    QCOMPARE(outcome.value.value_or(-1), value);
    QCOMPARE(outcome.failure.value_or(QString()), failure);
    QCOMPARE(outcome.unexpected.value_or(QString()), unexpected);

    const Outcome<void> done = testenv::await(outcomeOf(voidCallEnding(ending)));
    QCOMPARE(bool(done), failure.isEmpty());
    QCOMPARE(done.failure.value_or(QString()), failure);
  }

  // What is no std::exception (a view gone during a guarded await) is not turned into a text.
  void somethingElsePassesUnchanged() {
    bool passed = false;
    try {
      testenv::await(outcomeOf(callThrowingNoStdException()));
    } catch (const NotAStdException&) {
      passed = true;
    }
    QVERIFY(passed);
  }

  // Two overlapping loads: whichever answers first, only the newer one is shown, and the page is
  // loading until the newer one has answered.
  void aSupersededReplyIsDropped_data() {
    QTest::addColumn<bool>("olderFirst");
    QTest::addColumn<bool>("olderFails");
    QTest::newRow("older answers first") << true << false;
    QTest::newRow("older answers last") << false << false;
    QTest::newRow("older fails first") << true << true;
    QTest::newRow("older fails last") << false << true;
  }
  void aSupersededReplyIsDropped() {
    QFETCH(bool, olderFirst);
    QFETCH(bool, olderFails);
    ListLoad<QStringList> load;
    QVERIFY(load.loading());  // a page opens loading
    const int older = load.begin();
    const int newer = load.begin();
    const auto answerOlder = [&] {
      QVERIFY(olderFails ? !load.fail(older, "Eski hata") : !load.finish(older, {"Eski"}));
    };
    if (olderFirst) {
      answerOlder();
      QVERIFY(load.loading());
      QVERIFY(load.records().isEmpty());
      QVERIFY(!load.error());
    }
    QVERIFY(load.finish(newer, {"Yeni"}));
    if (!olderFirst) answerOlder();
    QVERIFY(!load.loading());
    QVERIFY(!load.error());
    QCOMPARE(load.records(), QStringList{"Yeni"});
  }

  // A failure shows its text; a list page keeps the last records hidden behind it, the customer
  // list empties them. The next load clears the error.
  void aFailureAndTheNextLoad_data() {
    QTest::addColumn<OnFailure>("onFailure");
    QTest::addColumn<QStringList>("afterFailure");
    QTest::newRow("kept") << OnFailure::keepRecords << QStringList{"A"};
    QTest::newRow("emptied") << OnFailure::emptyRecords << QStringList{};
  }
  void aFailureAndTheNextLoad() {
    QFETCH(OnFailure, onFailure);
    QFETCH(QStringList, afterFailure);
    ListLoad<QStringList> load({}, onFailure);
    QVERIFY(load.finish(load.begin(), {"A"}));
    QVERIFY(load.fail(load.begin(), "Liste alınamadı"));
    QCOMPARE(load.error().value_or(QString()), QString("Liste alınamadı"));
    QVERIFY(!load.loading());
    QCOMPARE(load.records(), afterFailure);
    const int next = load.begin();
    QVERIFY(load.loading());
    QVERIFY(!load.error());
    QVERIFY(load.finish(next, {"B"}));
    QCOMPARE(load.records(), QStringList{"B"});
  }

  // Two calls awaited as one: both values, or the first failure in their order, given only once
  // the other call has ended too.
  void twoCallsAsOne_data() {
    QTest::addColumn<Ending>("first");
    QTest::addColumn<Ending>("second");
    QTest::addColumn<int>("firstMs");
    QTest::addColumn<int>("secondMs");
    QTest::addColumn<QString>("failure");  // empty: both values
    QTest::newRow("both answer") << Ending::value << Ending::value << 20 << 1 << "";
    QTest::newRow("first refused at once") << Ending::refusal << Ending::value << 1 << 30 << "Müşteri bulunamadı";
    QTest::newRow("second refused") << Ending::value << Ending::refusal << 20 << 1 << "Müşteri bulunamadı";
    QTest::newRow("both fail: the first's") << Ending::otherFailure << Ending::refusal << 20 << 1
                                            << "Sunucu yanıtı okunamadı";
  }
  void twoCallsAsOne() {
    QFETCH(Ending, first);
    QFETCH(Ending, second);
    QFETCH(int, firstMs);
    QFETCH(int, secondMs);
    QFETCH(QString, failure);
    int ended = 0;
    const Outcome<std::pair<int, int>> both = testenv::await(
        outcomeOf(bothOf(callEndingAfter(first, firstMs, 42, &ended), callEndingAfter(second, secondMs, 7, &ended))));
    QCOMPARE(ended, 2);
    QCOMPARE(both.failure.value_or(QString()), failure);
    if (failure.isEmpty()) QCOMPARE(*both, std::make_pair(42, 7));
  }

  // The error while a load runs again: cleared as it begins, or kept until its outcome, whether a
  // load or a write of the page failed; the outcome clears it or puts its own.
  void theErrorWhileReloading_data() {
    QTest::addColumn<OnReload>("onReload");
    QTest::addColumn<bool>("writeFailed");  // false: the last load failed
    QTest::addColumn<bool>("reloadFails");
    QTest::addColumn<QString>("during");  // empty: none
    QTest::addColumn<QString>("after");
    QTest::newRow("cleared, then a good load") << OnReload::clearError << false << false << "" << "";
    QTest::newRow("cleared, then a failure") << OnReload::clearError << false << true << "" << "Yeni hata";
    QTest::newRow("kept, then a good load") << OnReload::keepError << false << false << "Liste alınamadı" << "";
    QTest::newRow("kept, then a failure") << OnReload::keepError << false << true << "Liste alınamadı" << "Yeni hata";
    QTest::newRow("a write's, kept") << OnReload::keepError << true << false << "Kaydedilemedi" << "";
    QTest::newRow("a write's, cleared") << OnReload::clearError << true << true << "" << "Yeni hata";
  }
  void theErrorWhileReloading() {
    QFETCH(OnReload, onReload);
    QFETCH(bool, writeFailed);
    QFETCH(bool, reloadFails);
    QFETCH(QString, during);
    QFETCH(QString, after);
    ListLoad<QStringList> load({}, OnFailure::keepRecords, LoadStart::loading, onReload);
    if (writeFailed) {
      QVERIFY(load.finish(load.begin(), {"A"}));
      load.showFailure("Kaydedilemedi");
    } else {
      QVERIFY(load.fail(load.begin(), "Liste alınamadı"));
    }
    const int superseded = load.begin();
    const int reload = load.begin();
    QVERIFY(load.loading());
    QCOMPARE(load.error().value_or(QString()), during);
    QVERIFY(!load.fail(superseded, "Eski"));
    QCOMPARE(load.error().value_or(QString()), during);
    QVERIFY(reloadFails ? load.fail(reload, "Yeni hata") : load.finish(reload, {"B"}));
    QVERIFY(!load.loading());
    QCOMPARE(load.error().value_or(QString()), after);
  }

  // A failure told how to treat the records keeps or empties them whatever the load's own rule.
  void aFailureToldWhatToDoWithTheRecords_data() {
    QTest::addColumn<OnFailure>("own");
    QTest::addColumn<OnFailure>("told");
    QTest::addColumn<QStringList>("afterFailure");
    QTest::newRow("kept by rule, emptied") << OnFailure::keepRecords << OnFailure::emptyRecords << QStringList{};
    QTest::newRow("emptied by rule, kept") << OnFailure::emptyRecords << OnFailure::keepRecords << QStringList{"A"};
  }
  void aFailureToldWhatToDoWithTheRecords() {
    QFETCH(OnFailure, own);
    QFETCH(OnFailure, told);
    QFETCH(QStringList, afterFailure);
    ListLoad<QStringList> load({}, own);
    QVERIFY(load.finish(load.begin(), {"A"}));
    const int older = load.begin();
    QVERIFY(load.fail(load.begin(), "Gün alınamadı", told));
    QVERIFY(!load.fail(older, "Eski", OnFailure::emptyRecords));
    QCOMPARE(load.records(), afterFailure);
    QCOMPARE(load.error().value_or(QString()), QString("Gün alınamadı"));
  }

  // What shows where the records go: each flag outranks the ones after it.
  void resultStatesInTheirOrder_data() {
    QTest::addColumn<bool>("loading");
    QTest::addColumn<bool>("failed");
    QTest::addColumn<bool>("records");
    QTest::addColumn<bool>("emptyClosed");
    QTest::addColumn<ResultState>("shown");
    QTest::newRow("loading over all") << true << true << true << true << ResultState::progress;
    QTest::newRow("failure over records") << false << true << true << false << ResultState::error;
    QTest::newRow("records, empty closed") << false << false << true << true << ResultState::content;
    QTest::newRow("empty") << false << false << false << false << ResultState::empty;
    QTest::newRow("empty closed") << false << false << false << true << ResultState::nothing;
  }
  void resultStatesInTheirOrder() {
    QFETCH(bool, loading);
    QFETCH(bool, failed);
    QFETCH(bool, records);
    QFETCH(bool, emptyClosed);
    QFETCH(ResultState, shown);
    QCOMPARE(resultState(loading, failed, records, emptyClosed), shown);
  }

  void aNewerGenerationSupersedesEveryEarlierOne() {
    Generation loads;
    const int first = loads.next();
    const int second = loads.next();
    QVERIFY(!loads.isNewest(first));
    QVERIFY(loads.isNewest(second));
    const int third = loads.next();
    QVERIFY(!loads.isNewest(second));
    QVERIFY(loads.isNewest(third));
  }

  // A table holds the list a load lent it: a later load hands over a new list and leaves the lent
  // one as it was, so the table reads its old rows until it is given the new ones.
  void aLentListStaysAsItWas_data() {
    QTest::addColumn<OnFailure>("onFailure");
    QTest::addColumn<bool>("failureLendsAnother");
    QTest::newRow("kept behind a failure") << OnFailure::keepRecords << false;
    QTest::newRow("emptied by a failure") << OnFailure::emptyRecords << true;
  }
  void aLentListStaysAsItWas() {
    QFETCH(OnFailure, onFailure);
    QFETCH(bool, failureLendsAnother);
    ListLoad<QStringList> load({}, onFailure);
    QVERIFY(load.finish(load.begin(), {"A", "B"}));
    const std::shared_ptr<const QStringList> lent = load.lent();
    QVERIFY(load.finish(load.begin(), {"C"}));
    QCOMPARE(*lent, (QStringList{"A", "B"}));
    QCOMPARE(*load.lent(), QStringList{"C"});
    const std::shared_ptr<const QStringList> second = load.lent();
    QVERIFY(load.fail(load.begin(), "Liste alınamadı"));
    QCOMPARE(load.lent() != second, failureLendsAnother);
    QCOMPARE(*second, QStringList{"C"});
  }

  // The empty result closed stays closed until the next load begins, whatever that load gives.
  void theClosedEmptyResultOpensWithTheNextLoad() {
    ListLoad<QStringList> load;
    QVERIFY(load.finish(load.begin(), {}));
    QCOMPARE(load.result(), ResultState::empty);
    load.closeEmpty();
    QCOMPARE(load.result(), ResultState::nothing);
    const int next = load.begin();
    QCOMPARE(load.result(), ResultState::progress);
    QVERIFY(load.finish(next, {}));
    QCOMPARE(load.result(), ResultState::empty);
  }

  // A page that waits to be asked (a report) opens neither loading nor begun; the filter lists it
  // fetches first show as loading until they answer or a run begins, whose reply brings newer lists.
  void filterListsBeforeTheFirstLoad_data() {
    QTest::addColumn<bool>("runBeforeLists");
    QTest::newRow("lists answer first") << false;
    QTest::newRow("a run begins first") << true;
  }
  void filterListsBeforeTheFirstLoad() {
    QFETCH(bool, runBeforeLists);
    ListLoad<QStringList> load({}, OnFailure::emptyRecords, LoadStart::asked);
    QVERIFY(!load.loading());
    QVERIFY(!load.begun());
    load.beginFilterLists();
    QVERIFY(load.filterListsLoading());
    if (runBeforeLists) {
      load.begin();
      QVERIFY(!load.filterListsLoading());
      QVERIFY(!load.endFilterLists());  // the lists of that reply are not taken
    } else {
      QVERIFY(load.endFilterLists());
      QVERIFY(!load.filterListsLoading());
      QVERIFY(!load.begun());
    }
  }
};

TENVALO_TEST_MAIN(LoadOutcomeTest)
#include "load_outcome.moc"
