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

struct NotAStdException {};
QCoro::Task<int> callThrowingNoStdException() {
  co_await callEnding(Ending::value);
  throw NotAStdException{};
}

}  // namespace

Q_DECLARE_METATYPE(Ending)
Q_DECLARE_METATYPE(OnFailure)
Q_DECLARE_METATYPE(ResultState)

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
