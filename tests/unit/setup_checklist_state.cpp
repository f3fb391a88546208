/*
 * Checks how the setup card's state turns a reply into step marks, a completed flag and leave to
 * finish, and what it keeps when loads overlap or fail. A load takes a number from load().begin(),
 * its reply goes through SetupChecklistState::read, and load().finish accepts the result only for
 * the newest number. take() runs the last two steps and returns whether the reply was accepted;
 * loaded() does a whole load for cases that need just one reply. The error text is one shared slot
 * for a failed load and a refused finish, and the next accepted reply empties it.
 */
#include "core/shell/setup_checklist_state.h"

#include "support/runner/test_main.h"

namespace {

Json onboarding(const char* text) { return Json::parse(text); }

// The newest load answered with the reply.
bool take(SetupChecklistState& state, int load, const char* text) {
  // What read returns is dereferenced without a test, so a text passed here must be one that read
  // accepts. Odd checks are fine, as the data rows show.
  return state.load().finish(load, *SetupChecklistState::read(onboarding(text)));
}

SetupChecklistState loaded(const char* text) {
  SetupChecklistState state;
  // The result can be ignored: this is the state's only load, so its number is the newest.
  take(state, state.load().begin(), text);
  return state;
}

}  // namespace

class SetupChecklistStateTest : public QObject {
  Q_OBJECT
 private slots:
  void stepsInOrder() {
    QStringList texts;
    QList<PanelPage> pages;
    // Texts and pages are gathered in one pass and compared as whole lists, so a missing, extra or
    // moved step fails, and so does a step that leads to another page.
    for (const SetupStep& step : setupSteps()) {
      texts << step.text;
      pages << step.page;
    }
    QCOMPARE(texts, (QStringList{"1. Hizmetler ve fiyatlar", "2. Personel ve çalışma saatleri",
                                 "3. İşletme adresi ve iletişim"}));
    QCOMPARE(pages, (QList<PanelPage>{PanelPage::services, PanelPage::staff, PanelPage::account}));
  }

  void checks_data() {
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QList<bool>>("done");
    QTest::addColumn<bool>("canComplete");
    QTest::newRow("all true") << QByteArray(R"({"checks":{"services":true,"staff":true,"contact":true}})")
                              << QList<bool>{true, true, true} << true;
    QTest::newRow("one false") << QByteArray(R"({"checks":{"services":true,"staff":false,"contact":true}})")
                               << QList<bool>{true, false, true} << false;
    // Only the JSON value true ticks a step. The number 1 and the text "true" leave it open, and
    // one open step is enough to block the finish.
    QTest::newRow("1 instead of true") << QByteArray(R"({"checks":{"services":1,"staff":true,"contact":true}})")
                                       << QList<bool>{false, true, true} << false;
    QTest::newRow("the text true") << QByteArray(R"({"checks":{"services":"true","staff":true,"contact":true}})")
                                   << QList<bool>{false, true, true} << false;
    // All three steps are ticked here, yet the finish stays blocked: canComplete wants exactly
    // three members in checks, and the fourth breaks that even though it is true.
    QTest::newRow("four members, all true")
        << QByteArray(R"({"checks":{"services":true,"staff":true,"contact":true,"payments":true}})")
        << QList<bool>{true, true, true} << false;
    // The two answers are worked out separately. A step is looked up by its key, so none is
    // ticked, while canComplete goes by the number of members and their values.
    QTest::newRow("three other keys, all true")
        << QByteArray(R"({"checks":{"a":true,"b":true,"c":true}})") << QList<bool>{false, false, false} << true;
    QTest::newRow("two members") << QByteArray(R"({"checks":{"services":true,"staff":true}})")
                                 << QList<bool>{true, true, false} << false;
    // Checks that are missing, null or a list read as nothing done; the load itself is still
    // accepted.
    QTest::newRow("no checks") << QByteArray(R"({"success":true})") << QList<bool>{false, false, false} << false;
    QTest::newRow("null checks") << QByteArray(R"({"checks":null})") << QList<bool>{false, false, false} << false;
    QTest::newRow("checks a list") << QByteArray(R"({"checks":[true,true,true]})")
                                   << QList<bool>{false, false, false} << false;
  }
  void checks() {
    QFETCH(QByteArray, reply);
    QFETCH(QList<bool>, done);
    QFETCH(bool, canComplete);
    const SetupChecklistState state = loaded(reply.constData());
    QList<bool> shown;
    // The keys come from setupSteps(), so the bools in the done column stand for services, staff
    // and contact in that order.
    for (const SetupStep& step : setupSteps()) shown << state.stepDone(step.key);
    QCOMPARE(shown, done);
    QCOMPARE(state.canComplete(), canComplete);
  }

  void completedOnlyWhenLiterallyTrue_data() {
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("completed");
    QTest::newRow("true") << QByteArray(R"({"completed":true})") << true;
    QTest::newRow("1") << QByteArray(R"({"completed":1})") << false;
    QTest::newRow("text true") << QByteArray(R"({"completed":"true"})") << false;
    QTest::newRow("false") << QByteArray(R"({"completed":false})") << false;
    QTest::newRow("absent") << QByteArray("{}") << false;
  }
  void completedOnlyWhenLiterallyTrue() {
    QFETCH(QByteArray, reply);
    QFETCH(bool, completed);
    QCOMPARE(loaded(reply.constData()).completed(), completed);
  }

  void beforeTheFirstReplyNothingIsDone() {
    SetupChecklistState state;
    // The state must answer before any reply has arrived, since a card can be drawn while the
    // first load runs.
    QVERIFY(!state.completed());
    QVERIFY(!state.stepDone("services"));
    QVERIFY(!state.canComplete());
  }

  void busyDisablesTheFinish() {
    SetupChecklistState state = loaded(R"({"checks":{"services":true,"staff":true,"contact":true}})");
    // Being busy only masks the answer. The checks stay stored, so lowering the flag allows the
    // finish again without a new load.
    state.setBusy(true);
    QVERIFY(!state.canComplete());
    state.setBusy(false);
    QVERIFY(state.canComplete());
  }

  // Two loads at once: the newer one's answer is shown, whichever arrives last.
  void theNewestLoadWins() {
    SetupChecklistState state;
    const int older = state.load().begin();
    const int newer = state.load().begin();
    QVERIFY(take(state, newer, R"({"checks":{"services":true}})"));
    // The older reply is refused whole, not merged: staff stays open below although this reply
    // ticks it.
    QVERIFY(!take(state, older, R"({"checks":{"staff":true}})"));
    QVERIFY(state.stepDone("services"));
    QVERIFY(!state.stepDone("staff"));
    // The older load may not report its failure either, or an error would appear over steps that
    // loaded well.
    QVERIFY(!state.load().fail(older, SetupTexts::loadFailed));
    QVERIFY(!state.error());
  }

  // A failed load keeps the steps; its text, or the finish's, stays while the card loads again and
  // a good load takes it away.
  void aFailedLoadKeepsTheStepsAndAGoodOneClearsTheText_data() {
    QTest::addColumn<bool>("finishRefused");  // false: the load failed
    QTest::addColumn<QString>("shown");
    QTest::newRow("a failed load") << false << "Kurulum durumu yüklenemedi.";
    QTest::newRow("a refused finish") << true << "Üç adımı tamamlayın.";
  }
  void aFailedLoadKeepsTheStepsAndAGoodOneClearsTheText() {
    QFETCH(bool, finishRefused);
    QFETCH(QString, shown);
    SetupChecklistState state = loaded(R"({"checks":{"services":true}})");
    // Both ways end in the same error slot. The failing load takes a fresh number, because fail
    // accepts only the newest one.
    if (finishRefused)
      state.setError(QStringLiteral("Üç adımı tamamlayın."));
    else
      QVERIFY(state.load().fail(state.load().begin(), SetupTexts::loadFailed));
    QCOMPARE(*state.error(), shown);
    QVERIFY(state.stepDone("services"));
    // Starting a load leaves the text in place; only the accepted reply below removes it. Clearing
    // it here would make the message flicker on each retry.
    const int again = state.load().begin();
    QCOMPARE(state.error().value_or(QString()), shown);
    // Empty checks still make a good load: the text goes although no step is done.
    QVERIFY(take(state, again, R"({"checks":{}})"));
    QVERIFY(!state.error());
  }
};

TENVALO_TEST_MAIN(SetupChecklistStateTest)
#include "setup_checklist_state.moc"
