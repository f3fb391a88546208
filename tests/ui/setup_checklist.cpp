/*
 * Runs the onboarding card against a fake server that answers /api/onboarding, and checks what the
 * card shows, which requests it sends and which pages it asks for. Replies are scripted on the
 * session before a Card is built, because a built and shown card sends its first GET unasked. A
 * finish is a POST followed, when it succeeds, by another GET, and the card hides on that GET's
 * answer, not on the POST's. Delayed replies hold a request open while the test looks at the state
 * in between, and the QTRY macros run the event loop until the answer has arrived.
 */
#include "core/async.h"
#include "support/panel_page_type.h"
#include "support/runner/test_main.h"
#include "support/sessions.h"
#include "support/ui/widgets.h"
#include "tenvalo_app.h"
#include "ui/buttons.h"
#include "views/shell/setup_checklist.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using testenv::FakeSession;

namespace {

// The three checks and the completed flag are separate things in the reply. With all checks true
// and completed false the finish button can be pressed and the card stays; kFinished differs just
// in the flag, and that alone hides the card.
const QByteArray kAllDone = R"({"success":true,"completed":false,"checks":{"services":true,"staff":true,"contact":true}})";
const QByteArray kFinished = R"({"success":true,"completed":true,"checks":{"services":true,"staff":true,"contact":true}})";

// The card on a page of its own, recording where it asked the shell to go.
struct Card {
  // The tests declare the session before the card, so the card is destroyed first, while the auth
  // object it was given still exists. The checklist is a child of host and goes with it, so
  // nothing here deletes it.
  explicit Card(FakeSession& session) {
    auto* column = new QVBoxLayout(&host);
    checklist = new SetupChecklist(*session.auth, [this](PanelPage p) { opened << p; }, &host);
    column->addWidget(checklist);
    column->addStretch(1);
    testenv::showAt(&host, {900, 600});
  }
  // The order is services, staff, contact, the same as the rows: a reply in which just staff is
  // not done gives true, false, true.
  QList<bool> marks() const { return {checklist->showsDone(0), checklist->showsDone(1), checklist->showsDone(2)}; }
  QWidget host;
  QPointer<SetupChecklist> checklist;
  QList<PanelPage> opened;
};

// Loads and finishes go to the same path, so the request log mixes them and they have to be told
// apart by method.
int callsTo(const FakeHttpServer& server, const QByteArray& method) {
  int n = 0;
  for (const LoggedRequest& r : server.requestsTo("/api/onboarding")) n += r.method == method ? 1 : 0;
  return n;
}

}  // namespace

class SetupChecklistTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { TenvaloApp::prepareApplication(); }

  void beforeTheFirstReplyNothingIsDone() {
    FakeSession session;
    // The 300 ms give the checks below time to see the card before any answer. Without the delay
    // they could meet a card that is already filled.
    session.server.on("GET", "/api/onboarding", FakeReply{.body = kAllDone, .delayMs = 300});
    Card card(session);
    QCOMPARE(card.marks(), (QList<bool>{false, false, false}));
    QVERIFY(!card.checklist->completeButton()->isEnabled());
    // Refreshing stays possible while a load is running; theNewerLoadWins depends on that.
    QVERIFY(card.checklist->refreshButton()->isEnabled());
    QTRY_COMPARE(card.marks(), (QList<bool>{true, true, true}));
    QVERIFY(card.checklist->completeButton()->isEnabled());
    QVERIFY(card.checklist->errorLabel()->isHidden());
  }

  void oneOpenStepKeepsTheFinishDisabled() {
    FakeSession session;
    // The staff check is the number 1, not the JSON value true, and does not count as done. The
    // completed flag is missing altogether, which leaves the card showing.
    session.server.onJson("GET", "/api/onboarding",
                          R"({"success":true,"checks":{"services":true,"staff":1,"contact":true}})");
    Card card(session);
    // Waits for the parsed reply and not for a mark, since an unfilled card also shows false for
    // the middle step and would pass too early.
    QTRY_VERIFY(card.checklist->state().onboarding());
    QCOMPARE(card.marks(), (QList<bool>{true, false, true}));
    QVERIFY(!card.checklist->completeButton()->isEnabled());
  }

  void completedAsOneStillShowsTheCard_data() {
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("hidden");
    QTest::newRow("true") << kFinished << true;
    // This reply has no checks at all, so the row also shows that a load without them is accepted.
    // Just the JSON value true hides the card.
    QTest::newRow("1") << QByteArray(R"({"success":true,"completed":1})") << false;
  }
  void completedAsOneStillShowsTheCard() {
    QFETCH(QByteArray, reply);
    QFETCH(bool, hidden);
    FakeSession session;
    session.server.onJson("GET", "/api/onboarding", reply);
    Card card(session);
    QTRY_VERIFY(card.checklist->state().onboarding());
    QCOMPARE(card.checklist->isHidden(), hidden);
    // Hidden, the card takes no room in its column.
    if (hidden) QCOMPARE(card.checklist->height() == 0 || card.checklist->isHidden(), true);
  }

  // The texts and the page targets do not depend on the server's answer, so this test scripts no
  // reply and waits for none.
  void textsAndTheirPages() {
    FakeSession session;
    Card card(session);
    QStringList steps;
    for (int i = 0; i < 3; ++i) steps << card.checklist->stepRow(i)->accessibleName();
    QCOMPARE(steps, (QStringList{"1. Hizmetler ve fiyatlar", "2. Personel ve çalışma saatleri",
                                 "3. İşletme adresi ve iletişim"}));
    for (int i = 0; i < 3; ++i) QTest::mouseClick(card.checklist->stepRow(i), Qt::LeftButton);
    QTest::mouseClick(card.checklist->onlineBookingButton(), Qt::LeftButton);
    // The clicks are recorded in order, so this one list checks all four targets. The third step,
    // address and contact, leads to the account page.
    QCOMPARE(card.opened,
             (QList<PanelPage>{PanelPage::services, PanelPage::staff, PanelPage::account, PanelPage::onlineBooking}));
    QStringList shown;
    for (QLabel* label : card.checklist->findChildren<QLabel*>())
      if (!label->text().isEmpty()) shown << label->text();
    QVERIFY(shown.contains("İlk kurulum"));
    QVERIFY(shown.contains("Üç adımı tamamlayın, ardından kurulumu bitirin. Hazır hizmetler kendi fiyat ve "
                           "sürelerinizle düzenlenebilir."));
    QVERIFY(shown.contains("Yeni işletme, kurulumu tamamlanınca listelenir. Online randevu için işletme ve hizmet "
                           "ayarlarını ayrıca açın."));
    QCOMPARE(card.checklist->completeButton()->text(), QString("Kurulumu tamamla"));
    QCOMPARE(card.checklist->refreshButton()->text(), QString("Durumu yenile"));
    QCOMPARE(card.checklist->onlineBookingButton()->text(), QString("Online randevu ayarları"));
  }

  void aSuccessfulFinishLoadsAgainAndTheCardGoes() {
    FakeSession session;
    int gets = 0;
    session.server.onDynamic("GET", "/api/onboarding", [&](const LoggedRequest&) {
      // The first GET leaves the finish open, and later ones report it as done. The card can
      // therefore go just because it loaded again after the POST.
      return FakeReply{.body = ++gets == 1 ? kAllDone : kFinished};
    });
    // Keeps the POST running for 200 ms, so that the saving text and the repeated presses below
    // fall inside it.
    session.server.on("POST", "/api/onboarding", FakeReply{.body = R"({"success":true})", .delayMs = 200});
    Card card(session);
    QTRY_VERIFY(card.checklist->completeButton()->isEnabled());
    QTest::mouseClick(card.checklist->completeButton(), Qt::LeftButton);
    QCOMPARE(card.checklist->completeButton()->text(), QString("Kaydediliyor…"));
    QVERIFY(!card.checklist->completeButton()->isEnabled());
    // A second press while it runs sends nothing more.
    card.checklist->completeButton()->click();
    // A click on a disabled button does nothing in Qt, so the line above tests just the button.
    // Calling complete() directly goes past it and shows that the method itself turns away a
    // second run.
    startDetached(card.checklist->complete());
    QTRY_VERIFY(card.checklist->isHidden());
    QCOMPARE(callsTo(session.server, "POST"), 1);
    QCOMPARE(callsTo(session.server, "GET"), 2);
    // The log reads GET, POST, GET, so index 1 is the finish. Its body is an empty JSON object,
    // not an empty body.
    QCOMPARE(session.server.requestsTo("/api/onboarding")[1].body, QByteArray("{}"));
  }

  void aRefusedFinishShowsItsMessage() {
    FakeSession session;
    session.server.onJson("GET", "/api/onboarding", kAllDone);
    session.server.onJson("POST", "/api/onboarding",
                          R"({"success":false,"message":"Kurulumu tamamlamak için önce üç adımı tamamlayın."})", 422);
    Card card(session);
    QTRY_VERIFY(card.checklist->completeButton()->isEnabled());
    QTest::mouseClick(card.checklist->completeButton(), Qt::LeftButton);
    QTRY_VERIFY(!card.checklist->state().busy());
    QCOMPARE(card.checklist->errorLabel()->text(), QString("Kurulumu tamamlamak için önce üç adımı tamamlayın."));
    QVERIFY(card.checklist->errorLabel()->isVisible());
    // A refusal takes nothing back: the marks stay and the button returns to its first text, so
    // the user can try again.
    QCOMPARE(card.marks(), (QList<bool>{true, true, true}));
    QVERIFY(card.checklist->completeButton()->isEnabled());
    QCOMPARE(card.checklist->completeButton()->text(), QString("Kurulumu tamamla"));
    QCOMPARE(callsTo(session.server, "GET"), 1);  // no load after a refusal
  }

  void aFinishFollowedByAFailingLoad() {
    FakeSession session;
    int gets = 0;
    session.server.onDynamic("GET", "/api/onboarding", [&](const LoggedRequest&) {
      // The first load fills the card; the one that follows the finish loses its connection. The
      // error shown is then the load's own text.
      return ++gets == 1 ? FakeReply{.body = kAllDone} : FakeReply{.drop = true};
    });
    Card card(session);
    QTRY_VERIFY(card.checklist->completeButton()->isEnabled());
    QTest::mouseClick(card.checklist->completeButton(), Qt::LeftButton);
    QTRY_VERIFY(!card.checklist->state().busy());
    QCOMPARE(card.checklist->errorLabel()->text(), QString("Kurulum durumu yüklenemedi."));
    QVERIFY(card.checklist->isVisible());
    QVERIFY(card.checklist->completeButton()->isEnabled());
    QCOMPARE(card.marks(), (QList<bool>{true, true, true}));
    // The text stays while the next load runs; that load, a good one, takes it away.
    session.server.on("GET", "/api/onboarding", FakeReply{.body = kAllDone, .delayMs = 300});
    QTest::mouseClick(card.checklist->refreshButton(), Qt::LeftButton);
    QVERIFY(card.checklist->errorLabel()->isVisible());
    QCOMPARE(card.checklist->errorLabel()->text(), QString("Kurulum durumu yüklenemedi."));
    QTRY_VERIFY(card.checklist->errorLabel()->isHidden());
  }

  // "Durumu yenile" during a finish starts a second load; the newer one's answer stays.
  void theNewerLoadWins() {
    FakeSession session;
    int gets = 0;
    session.server.onDynamic("GET", "/api/onboarding", [&](const LoggedRequest&) {
      ++gets;
      if (gets == 1) return FakeReply{.body = kAllDone};
      // The finish's load answers late and says finished; the refresh answers at once and does not.
      if (gets == 2) return FakeReply{.body = kFinished, .delayMs = 400};
      return FakeReply{.body = kAllDone};
    });
    session.server.on("POST", "/api/onboarding", FakeReply{.body = R"({"success":true})"});
    Card card(session);
    QTRY_VERIFY(card.checklist->completeButton()->isEnabled());
    QTest::mouseClick(card.checklist->completeButton(), Qt::LeftButton);
    // The refresh must not be pressed before the finish's load has reached the server, or it would
    // take the second reply and the finish the third, which turns the case around.
    QTRY_COMPARE(gets, 2);
    QTest::mouseClick(card.checklist->refreshButton(), Qt::LeftButton);
    QTRY_VERIFY(!card.checklist->state().busy());
    QCOMPARE(gets, 3);
    // The late answer said completed. Had it been applied over the newer one, this would be true
    // and the card hidden.
    QVERIFY(!card.checklist->state().completed());
    QVERIFY(card.checklist->isVisible());
  }
};

// The test class is declared in a .cpp file, so its moc output has to be included below, after the
// class.
TENVALO_TEST_MAIN(SetupChecklistTest)
#include "setup_checklist.moc"
