/*
 * Drives the firm settings page against a fake HTTP server and checks both what its widgets show
 * and which requests it sends. A test registers the server's replies, opens the page, acts on it
 * through keys and clicks, and then reads the widgets or the server's request log. The replies
 * have to be registered before the page opens, because opening waits for the load to end. Tests
 * that count requests after an action clear the log first or count only the PUTs. The page is held
 * in one member shared by the tests and destroyed after each of them.
 */
#include "views/settings/firm_info_screen.h"

#include "support/json_text.h"
#include "support/runner/test_main.h"
#include "support/sessions.h"
#include "support/ui/list_pages.h"
#include "support/ui/shot.h"
#include "support/ui/widgets.h"
#include "support/ui/snack_bars.h"
#include "ui/buttons.h"
#include "ui/result_stack.h"
#include "ui/toggle_switch.h"
#include "ui/url_image.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>

using namespace testenv;

namespace {

// Day 2 closed by the number 1, day 3 not an object, an eighth key the page does not show.
const QByteArray kFirm = R"({"success":true,"firm":{"id":4,"name":"Ece Kuaför","email":"ece@ornek.com",
  "phone":"5321112233","city":"İzmir","address":"Kordon 1","logo":null,"sms_credit":5,"tax_number":1234567890,
  "working_hours":{"1":{"open":"10:00","close":"18:00","closed":0},"2":{"closed":1},"3":"bozuk","8":{"open":"x"}}}})";

// Filters by method alone, so a PUT to a wrong path is counted too and makes the size checks fail.
// The order of the log is kept.
QList<LoggedRequest> firmPuts(const FakeHttpServer& server) {
  QList<LoggedRequest> puts;
  for (const LoggedRequest& r : server.requests())
    if (r.method == "PUT") puts << r;
  return puts;
}

// Empties the box by keyboard, select all and then Backspace, so the page sees the same edits a
// user would make and nothing of the loaded text is left in front of the new one.
void replaceBoxText(QPlainTextEdit* box, const QString& text) {
  box->setFocus();
  box->selectAll();
  QTest::keyClick(box, Qt::Key_Backspace);
  typeInto(box, text);
}

}  // namespace

class FirmInfoScreenTest : public QObject {
  Q_OBJECT

  std::unique_ptr<FirmInfoScreen> screen_;

  // Returns once the first load has ended, whether it succeeded or not;
  // firmThatIsNoObjectCannotBeRead relies on that to look at the error state.
  void open(AuthService& auth) {
    screen_ = std::make_unique<FirmInfoScreen>(PageContext{PanelPage::account, auth, [] {}});
    showAt(screen_.get());
    QTRY_VERIFY(!screen_->isLoading());
  }
  // The cast gives null for a field that is not a single-line edit. The address is a
  // QPlainTextEdit, so the tests cast that one themselves.
  QLineEdit* line(const char* key) const { return qobject_cast<QLineEdit*>(screen_->field(key)); }
  void waitIdle() { QTRY_VERIFY(!screen_->isSaving()); }

 private slots:
  void initTestCase() { TenvaloApp::prepareApplication(); }
  // Runs after each test function, a failed one included, so no page is carried over into the next
  // test.
  void cleanup() {
    screen_.reset();
    settle();
  }

  void loadShowsTheRecordAndTheWeek() {
    FakeSession session;
    session.server.onJson("GET", "/api/firms", kFirm);
    open(*session.auth);
    QStringList tabs;
    for (int i = 0; i < screen_->tabs()->count(); ++i) tabs << screen_->tabs()->tabText(i);
    QCOMPARE(tabs, (QStringList{"Firma Bilgileri", "Çalışma Saatleri", "Adres Bilgileri"}));
    QCOMPARE(line("name")->text(), QString("Ece Kuaför"));
    QCOMPARE(line("tax_number")->text(), QString("1234567890"));
    QCOMPARE(line("phone")->text(), QString("5321112233"));
    QVERIFY(screen_->saveButton()->isEnabled());
    // No logo: no preview.
    QVERIFY(!screen_->logoPreview()->isVisible());
    shot(screen_.get(), "firm_info");
    screen_->tabs()->setCurrentIndex(1);
    struct Day {
      const char* key;
      const char* status;
      const char* open;
      const char* close;
    };
    // Day 1 comes through as sent. Day 2 is closed and has no times, so it shows the defaults
    // 09:00 and 19:00. Day 3 is a string and falls back to an open default day. Day 7 is missing
    // from the reply and defaults to closed.
    for (const Day& d : {Day{"1", "Açık", "10:00", "18:00"}, Day{"2", "Kapalı", "09:00", "19:00"},
                         Day{"3", "Açık", "09:00", "19:00"}, Day{"7", "Kapalı", "09:00", "19:00"}}) {
      QCOMPARE(screen_->dayStatus(d.key)->text(), QString(d.status));
      const bool open = QString(d.status) == "Açık";
      QCOMPARE(screen_->daySwitch(d.key)->isChecked(), open);
      // A closed day hides its time fields but they still hold text, which is why the texts are
      // compared for closed days too.
      QCOMPARE(screen_->openField(d.key)->isVisible(), open);
      QCOMPARE(screen_->openField(d.key)->text(), QString(d.open));
      QCOMPARE(screen_->closeField(d.key)->text(), QString(d.close));
    }
    shot(screen_.get(), "firm_info_hours");
  }

  // Trimmed texts, a blank logo as null, the week with its kept extra day, then the session's
  // refresh and the notice.
  void saveSendsTheWholeRecord() {
    FakeSession session;
    session.server.onJson("GET", "/api/firms", kFirm);
    open(*session.auth);
    // The blanks around the name are there on purpose: the request must carry it trimmed, while
    // the field must still show them at the end.
    typeInto(line("name"), "  Ece Güzellik  ");
    typeInto(line("logo"), "   ");
    QTest::keyClick(line("logo"), Qt::Key_Return);
    QVERIFY(!screen_->logoPreview()->isVisible());
    screen_->tabs()->setCurrentIndex(2);
    typeInto(screen_->addressTabField("city"), "Ankara");
    // The address tab's field and the first tab's edit one value.
    QCOMPARE(line("city")->text(), QString("Ankara"));
    // The trailing blank has to reach the other tab's box unchanged and be dropped only in the
    // request body.
    replaceBoxText(qobject_cast<QPlainTextEdit*>(screen_->addressTabField("address")), "Atatürk Cd. 5 ");
    QCOMPARE(qobject_cast<QPlainTextEdit*>(screen_->field("address"))->toPlainText(), QString("Atatürk Cd. 5 "));
    screen_->tabs()->setCurrentIndex(1);
    typeInto(screen_->openField("1"), "09:30");
    typeInto(screen_->closeField("1"), "20:00");
    // Off and on again brings the times back; day 3 ends closed.
    screen_->daySwitch("1")->click();
    QVERIFY(!screen_->openField("1")->isVisible());
    screen_->daySwitch("1")->click();
    QCOMPARE(screen_->openField("1")->text(), QString("09:30"));
    screen_->daySwitch("3")->click();
    QCOMPARE(screen_->dayStatus("3")->text(), QString("Kapalı"));

    // Drops the requests of the load, so what the log holds from here on belongs to the save.
    session.server.clearLog();
    screen_->saveButton()->click();
    // The PUT is in the log before the page has dealt with its reply, so the test waits for the
    // request first and then for the page to finish.
    QTRY_COMPARE(firmPuts(session.server).size(), 1);
    waitIdle();
    const LoggedRequest put = firmPuts(session.server).first();
    QCOMPARE(put.path(), QByteArray("/api/firms/4"));
    // Both sides are parsed and dumped again, so layout does not matter, only content. The tax
    // number arrives as a number and goes back as a string, and fields the reply lacked go as
    // empty strings. Days 4 to 6 were not in the reply and go as open defaults, day 7 as closed.
    // Day 8 keeps its "x" and gets the missing closing time 19:00 and closed false.
    QCOMPARE(dumped(*json::parse(put.body)), dumped(parsed(R"({"name":"Ece Güzellik","email":"ece@ornek.com",
      "phone":"5321112233","business_field":"","city":"Ankara","district":"","neighborhood":"","tax_office":"",
      "tax_number":"1234567890","address":"Atatürk Cd. 5","description":"","facebook_url":"","instagram_url":"",
      "twitter_url":"","export_text":"","logo":null,"working_hours":{
      "1":{"open":"09:30","close":"20:00","closed":false},"2":{"open":"09:00","close":"19:00","closed":true},
      "3":{"open":"09:00","close":"19:00","closed":true},"4":{"open":"09:00","close":"19:00","closed":false},
      "5":{"open":"09:00","close":"19:00","closed":false},"6":{"open":"09:00","close":"19:00","closed":false},
      "7":{"open":"09:00","close":"19:00","closed":true},"8":{"open":"x","close":"19:00","closed":false}}})")));
    // The session reads the firm again after the save.
    QCOMPARE(session.server.requests().last().path(), QByteArray("/api/auth/me"));
    QCOMPARE(testenv::lastSnackBar(screen_.get()), QString("Firma bilgileri kaydedildi"));
    // The fields keep what was typed, blanks included.
    QCOMPARE(line("name")->text(), QString("  Ece Güzellik  "));
  }

  void refusedSaveKeepsTheFieldsAndTheSession() {
    FakeSession session;
    session.server.onJson("GET", "/api/firms", kFirm);
    session.server.onJson("PUT", "/api/firms/4", R"({"success":false,"message":"Firma adı gerekli"})", 422);
    open(*session.auth);
    typeInto(line("name"), "");
    session.server.clearLog();
    screen_->saveButton()->click();
    QTRY_COMPARE(testenv::lastSnackBar(screen_.get()), QString("Firma adı gerekli"));
    waitIdle();
    // The one request is the PUT itself: a refused save must not make the session read the firm
    // again.
    QCOMPARE(session.server.requests().size(), 1);
    QCOMPARE(line("name")->text(), QString());
    QVERIFY(screen_->saveButton()->isEnabled());
  }

  void slowSaveIsSentOnce() {
    FakeSession session;
    session.server.onJson("GET", "/api/firms", kFirm);
    // The delay keeps the save under way long enough to see the busy button and to start a second
    // save meanwhile.
    session.server.on("PUT", "/api/firms/4", FakeReply{.delayMs = 600});
    open(*session.auth);
    // Enter in a field sends nothing.
    for (const char* key : {"name", "email", "phone", "city", "logo"}) QTest::keyClick(line(key), Qt::Key_Return);
    QCOMPARE(firmPuts(session.server).size(), 0);
    screen_->saveButton()->click();
    QTRY_VERIFY(screen_->saveButton()->isBusy());
    QVERIFY(!screen_->saveButton()->isEnabled());
    // Calls save() directly, since the disabled button would swallow a click. This proves that the
    // page itself turns down a second save while one is running.
    startDetached(screen_->save());
    waitIdle();
    QCOMPARE(firmPuts(session.server).size(), 1);
  }

  void withoutAFirmSaveDoesNothing() {
    FakeSession session;
    // A successful reply without a firm is no error: the page opens with empty fields and the
    // default week, but there is no id to save to.
    session.server.onJson("GET", "/api/firms", R"({"success":true})");
    open(*session.auth);
    QCOMPARE(line("name")->text(), QString());
    QCOMPARE(screen_->dayStatus("7")->text(), QString("Kapalı"));
    screen_->saveButton()->click();
    // Gives a PUT sent by mistake the time to reach the log; counting right after the click could
    // pass too early.
    testenv::requestsAnswered();
    QCOMPARE(firmPuts(session.server).size(), 0);
    QVERIFY(!screen_->isSaving());
  }

  void firmThatIsNoObjectCannotBeRead() {
    FakeSession session;
    // Here the firm key is present but holds a string, which counts as an unreadable reply, unlike
    // the missing key in withoutAFirmSaveDoesNothing.
    session.server.onJson("GET", "/api/firms", R"({"success":true,"firm":"Ece"})");
    open(*session.auth);
    QCOMPARE(screen_->content()->state(), ResultState::error);
    QCOMPARE(screen_->content()->errorLabel()->text(), QString("Sunucu yanıtı okunamadı"));
    screen_->saveButton()->click();
    testenv::requestsAnswered();
    QCOMPARE(firmPuts(session.server).size(), 0);
  }

  // A paste is cut at 3000 characters, further typing is refused, and the label counts.
  void exportTextStopsAt3000() {
    FakeSession session;
    session.server.onJson("GET", "/api/firms", kFirm);
    open(*session.auth);
    QCOMPARE(screen_->exportLabel()->text(), QString("Dışa Aktarım Metni (0/3000)"));
    QPlainTextEdit* box = screen_->exportBox();
    box->setFocus();
    // Five characters over the limit: of 3005 only 3000 may stay.
    box->insertPlainText(QString(3005, QLatin1Char('a')));
    QCOMPARE(box->toPlainText().size(), 3000);
    QCOMPARE(screen_->exportLabel()->text(), QString("Dışa Aktarım Metni (3000/3000)"));
    // A letter other than the filler shows that the key was refused, and not that it pushed out an
    // older character and left the size at 3000.
    QTest::keyClick(box, 'b');
    QCOMPARE(box->toPlainText().size(), 3000);
    QVERIFY(!box->toPlainText().contains('b'));
    QCOMPARE(screen_->state().text("export_text").size(), 3000);
  }
};

// The moc output is included below because a Q_OBJECT class defined in a source file needs its
// meta-object code compiled in the same file.
TENVALO_TEST_MAIN(FirmInfoScreenTest)
#include "firm_info_screen.moc"
