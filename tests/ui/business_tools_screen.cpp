/*
 * Drives the page that closes time ranges in the calendar against a scripted server, with the
 * clock fixed. A test scripts its replies, opens the page, works its widgets and then checks both
 * what is shown and which requests were logged. Loading takes two steps, first the blocks and then
 * the staff, and a successful add or removal loads the blocks again, so the number of loads tells
 * whether an action went through. The session and the page are shared members, renewed around
 * every test; the page must be gone before the session it uses. The last test runs on a demo
 * session instead and compares with the rows it found there.
 */
#include "views/calendar/business_tools_screen.h"

#include "core/async.h"
#include "core/clock.h"
#include "support/runner/test_main.h"
#include "support/sessions.h"
#include "support/ui/list_pages.h"
#include "support/ui/shot.h"
#include "support/ui/widgets.h"
#include "tenvalo_app.h"
#include "ui/page_stack.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimeEdit>
#include <QToolButton>

using namespace testenv;

namespace {

// Today for every test. The date picker's limits follow from it: the day before, 2026-12-15, up to
// 2028-12-15, which is 730 days later and one short of two calendar years because 2028 is a leap
// year.
const QDateTime kToolsNow(QDate(2026, 12, 16), QTime(14, 0));

// The second member is inactive and takes no appointments, and must still be offered in the
// drop-down, as a block can be set for anyone on the staff.
const QByteArray kToolsStaff = R"({"success":true,"staff":[{"id":1,"full_name":"Ayşe Kaya","is_active":1},)"
                          R"({"id":2,"full_name":"Pasif Personel","is_active":0,"can_take_appointments":0}]})";
// Three forms of the owner: a member with a name, an explicit null, and no staff fields at all.
// The last two must both read "Tüm işletme". Removal tests address rows by position, so row 0 is
// id 5 and row 1 is id 6.
const QByteArray kBlocks = R"({"success":true,"blocks":[
  {"id":5,"staff_id":1,"starts_at":"2027-01-04 09:00:00","ends_at":"2027-01-04 13:00:00","reason":"İzin","staff_name":"Ayşe Kaya"},
  {"id":6,"staff_id":null,"starts_at":"2027-01-01 00:00:00","ends_at":"2027-01-02 00:00:00","reason":"Yılbaşı","staff_name":null},
  {"id":7,"starts_at":"2027-02-01 10:00:00","ends_at":"2027-02-01 11:00:00","reason":"Bakım"}
]})";

// Clicks the dialog's OK button.
void accept(QDialog* dialog) { dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click(); }

}  // namespace

// Qt Test calls init and cleanup around each test and each data row, so a reply scripted in one
// never reaches the next. The helpers above the slots work on screen_, which a test sets through
// open, openAsIs or by hand.
class BusinessToolsScreenTest : public QObject {
  Q_OBJECT

  std::unique_ptr<FakeSession> session_;
  // Built on the session's auth, so it has to be destroyed first; cleanup does that explicitly and
  // the member order would do the same.
  std::unique_ptr<BusinessToolsScreen> screen_;

  // Scripts both GET replies itself, so a test that wants one of them to fail has to use openAsIs.
  // Replies to POST or DELETE may be scripted before it. Tests read the staff drop-down straight
  // after this returns, so the members must be in by the time blocksReply has a value.
  void open(const QByteArray& blocks = kBlocks) {
    session_->server.onJson("GET", "/api/calendar-blocks", blocks);
    session_->server.onJson("GET", "/api/staff", kToolsStaff);
    openAsIs();
    QTRY_VERIFY(screen_->state().blocksReply().has_value());
  }
  // Neither scripts a reply nor waits: the caller does both.
  void openAsIs() {
    screen_ = std::make_unique<BusinessToolsScreen>(PageContext{PanelPage::home, *session_->auth});
    showAt(screen_.get());
  }
  // One string per block: its texts joined by " | ", ending with the label of its action. While an
  // action runs the labels may rest, so tests compare rows when the page is idle.
  QStringList rows() const {
    QStringList out;
    for (int i = 0; i < screen_->list()->recordModel()->rowCount(); ++i)
      out << screen_->list()->rowTexts(i).join(QStringLiteral(" | "));
    return out;
  }
  // Finds a dialog of the page by its object name. The callers check the result before using it,
  // as the dialog may not have appeared.
  QDialog* shown(const char* name) { return shownDialog<QDialog>(screen_.get(), QLatin1String(name)); }

 private slots:
  void initTestCase() { TenvaloApp::prepareApplication(); }
  // The clock is fixed before the session and the page exist, so whatever they read from it is
  // already the test's time.
  void init() {
    Clock::setNowForTests(kToolsNow);
    session_ = std::make_unique<FakeSession>();
  }
  // Page, settle, session: leftovers of the page are worked off while the session still lives.
  // Passing nullopt lifts the fixed time, so it does not outlast the test.
  void cleanup() {
    screen_.reset();
    settle();
    session_.reset();
    Clock::setNowForTests(std::nullopt);
  }

  void listsBlocksWithTheirTexts() {
    open();
    QCOMPARE(rows(), (QStringList{"İzin · Ayşe Kaya | 2027-01-04 09:00:00 → 2027-01-04 13:00:00 | Kaldır",
                                  "Yılbaşı · Tüm işletme | 2027-01-01 00:00:00 → 2027-01-02 00:00:00 | Kaldır",
                                  "Bakım · Tüm işletme | 2027-02-01 10:00:00 → 2027-02-01 11:00:00 | Kaldır"}));
    QCOMPARE(screen_->findChild<QLabel*>("blocksNote")->text(),
             QString("Blokajlar hem online hem panel randevularını engeller. Mevcut randevular otomatik iptal edilmez."));
    QVERIFY(!screen_->retryButton()->isVisible());
    QVERIFY(!screen_->errorLabel()->isVisible());
    // Every member GET /staff gives, also the inactive one, after "Tüm işletme".
    QStringList entries;
    for (int i = 0; i < screen_->staffCombo()->count(); ++i) entries << screen_->staffCombo()->itemText(i);
    QCOMPARE(entries, (QStringList{"Tüm işletme", "Ayşe Kaya", "Pasif Personel"}));
    QCOMPARE(screen_->staffCombo()->currentText(), QString("Tüm işletme"));
    shot(screen_.get(), "business_tools_screen");
  }

  // A reply without the "blocks" key is treated like an empty list, not as an error: open still
  // sees a reply and the page stays usable.
  void noBlocksShowNoRows_data() {
    QTest::addColumn<QByteArray>("reply");
    QTest::newRow("empty list") << QByteArray(R"({"success":true,"blocks":[]})");
    QTest::newRow("no list") << QByteArray(R"({"success":true})");
  }
  void noBlocksShowNoRows() {
    QFETCH(QByteArray, reply);
    open(reply);
    QCOMPARE(rows(), QStringList());
    QVERIFY(screen_->closeButton()->isVisible());
  }

  void pickersWriteTheChosenMoment() {
    open();
    // One click leads through two dialogs, first the date and then the time, and the field is
    // written only after the second is accepted.
    QTest::mouseClick(screen_->startsField(), Qt::LeftButton);
    QDialog* datePicker = shown("datePicker");
    QVERIFY(datePicker);
    auto* calendar = datePicker->findChild<QCalendarWidget*>();
    // With an empty field the calendar starts at today and the clock at 09:00, whatever the time
    // of day; here it is 14:00.
    QCOMPARE(calendar->selectedDate(), kToolsNow.date());
    QCOMPARE(calendar->minimumDate(), QDate(2026, 12, 15));
    QCOMPARE(calendar->maximumDate(), QDate(2028, 12, 15));
    calendar->setSelectedDate(QDate(2027, 3, 3));
    accept(datePicker);
    QDialog* timePicker = shown("timePicker");
    QVERIFY(timePicker);
    auto* clock = timePicker->findChild<QTimeEdit*>();
    QCOMPARE(clock->time(), QTime(9, 0));
    // A minute below ten, to check the padding: 3 March and 9:05 become "2027-03-03 09:05:00",
    // with the seconds set to zero.
    clock->setTime(QTime(9, 5));
    accept(timePicker);
    QTRY_COMPARE(screen_->startsField()->text(), QString("2027-03-03 09:05:00"));

    // Dismissing either picker keeps the text; Enter in the field opens the picker too.
    screen_->endsField()->setFocus();
    QTest::keyClick(screen_->endsField(), Qt::Key_Return);
    datePicker = shown("datePicker");
    QVERIFY(datePicker);
    accept(datePicker);
    timePicker = shown("timePicker");
    QVERIFY(timePicker);
    // The date was accepted already, but without a time nothing may be written, so the field has
    // to stay empty rather than hold half a moment.
    timePicker->reject();
    // Either outcome counts as closed, the dialog deleted or merely hidden, so the test does not
    // depend on when it is destroyed.
    QTRY_VERIFY(!screen_->findChild<QDialog*>("timePicker") || !screen_->findChild<QDialog*>("timePicker")->isVisible());
    QCOMPARE(screen_->endsField()->text(), QString());
  }

  // The calendar icon at the end of each field opens the picker as a tap on its text does.
  void calendarIconOpensThePicker_data() {
    QTest::addColumn<bool>("starts");
    QTest::newRow("Başlangıç") << true;
    QTest::newRow("Bitiş") << false;
  }
  void calendarIconOpensThePicker() {
    QFETCH(bool, starts);
    open();
    QLineEdit* field = starts ? screen_->startsField() : screen_->endsField();
    auto* icon = field->findChild<QToolButton*>();
    QVERIFY(icon && icon->isVisible());
    // Guards the lookup as well: it shows that the button found in the field really sits at its
    // end.
    QVERIFY(icon->geometry().right() > field->width() / 2);  // the trailing icon, not the text
    QTest::mouseClick(icon, Qt::LeftButton);
    QDialog* datePicker = shown("datePicker");
    QVERIFY(datePicker);
    accept(datePicker);
    QDialog* timePicker = shown("timePicker");
    QVERIFY(timePicker);
    accept(timePicker);
    // Both dialogs are accepted unchanged, so the result is made of their defaults: today's date
    // and 09:00.
    QTRY_COMPARE(field->text(), QString("2026-12-16 09:00:00"));
  }

  // Nothing is checked here: the empty form goes as the server expects it and its refusal shows.
  void emptyFormIsSentAndTheRefusalShown() {
    session_->server.onJson("POST", "/api/calendar-blocks",
                            R"({"success":false,"message":"Başlangıç zamanı seçin."})", 422);
    open();
    // Enter in the reason must not submit the form; only the button does, which the empty list of
    // writes confirms.
    QTest::keyClick(screen_->reasonField(), Qt::Key_Return);
    QVERIFY(writesTo(session_->server).isEmpty());
    // closeButton is "Aralığı kapat", which closes a time range by sending the form. Leaving the
    // page is the job of backButton.
    QTest::mouseClick(screen_->closeButton(), Qt::LeftButton);
    QTRY_VERIFY(screen_->errorLabel()->isVisible());
    QCOMPARE(screen_->errorLabel()->text(), QString("Başlangıç zamanı seçin."));
    const QList<LoggedRequest> sent = writesTo(session_->server);
    QCOMPARE(sent.size(), 1);
    // Empty fields go as empty strings and "Tüm işletme" as a null staff_id; no key is left out.
    QCOMPARE(sent[0].body, QByteArray(R"({"staff_id":null,"starts_at":"","ends_at":"","reason":""})"));
    // A refused action reloads nothing.
    QCOMPARE(loadsOf(session_->server, "/api/calendar-blocks").size(), 1);
    // Waited for separately, since the error may show a moment before the page stops being busy.
    QTRY_VERIFY(screen_->closeButton()->isEnabled());
    shot(screen_.get(), "business_tools_screen_refused");
  }

  void addingSendsTheFormAndKeepsIt() {
    open();
    // Index 1 is the first member, after "Tüm işletme" at 0. setCurrentIndex alone does not emit
    // activated, so the choice of a user is imitated by emitting it.
    screen_->staffCombo()->setCurrentIndex(1);
    emit screen_->staffCombo()->activated(1);
    // The text is set directly, without the pickers, in the same format they write.
    screen_->startsField()->setText(QStringLiteral("2027-03-03 09:00:00"));
    screen_->endsField()->setText(QStringLiteral("2027-03-03 12:00:00"));
    typeInto(screen_->reasonField(), QStringLiteral("Yıllık izin"));
    // Counts characters, not bytes: "Yıllık izin" is 6 + 1 + 4 = 11, although its dotless letters
    // take two bytes each in UTF-8.
    QCOMPARE(screen_->counterLabel()->text(), QString("11/200"));
    QTest::mouseClick(screen_->closeButton(), Qt::LeftButton);
    // The first load came from opening the page; the second shows that the add succeeded and the
    // list was fetched again.
    QTRY_COMPARE(loadsOf(session_->server, "/api/calendar-blocks").size(), 2);
    QTRY_VERIFY(!screen_->state().busy);
    QCOMPARE(writesTo(session_->server)[0].body,
             QByteArray(R"({"staff_id":1,"starts_at":"2027-03-03 09:00:00","ends_at":"2027-03-03 12:00:00",)"
                        R"("reason":"Yıllık izin"})"));
    QCOMPARE(screen_->staffCombo()->currentText(), QString("Ayşe Kaya"));
    QCOMPARE(screen_->reasonField()->text(), QString("Yıllık izin"));
  }

  void reasonStopsAt200() {
    open();
    // Five characters too many: the field drops them and the counter stops with it at 200/200.
    typeInto(screen_->reasonField(), QString(205, QLatin1Char('a')));
    QCOMPARE(screen_->reasonField()->text().size(), 200);
    QCOMPARE(screen_->counterLabel()->text(), QString("200/200"));
  }

  // "Kaldır" asks nothing; while it runs the drop-down, the pickers, "Aralığı kapat" and every
  // "Kaldır" rest, the reason stays editable.
  void removalRunsAtOnceWithTheBusyRules() {
    // The delay keeps the page busy for 400 ms, long enough to check every control before the
    // answer comes.
    session_->server.on("DELETE", "/api/calendar-blocks/6", FakeReply{.delayMs = 400});
    open();
    QVERIFY(clickRowAction(screen_->list(), 1, RowAction::remove));
    QTRY_VERIFY(screen_->state().busy);
    QVERIFY(!screen_->findChild<QDialog*>("confirmDialog"));
    QVERIFY(!screen_->staffCombo()->isEnabled());
    QVERIFY(!screen_->startsField()->isEnabled());
    QVERIFY(!screen_->endsField()->isEnabled());
    QVERIFY(!screen_->closeButton()->isEnabled());
    QVERIFY(screen_->reasonField()->isEnabled());
    // Row 0 is checked while row 1 is being removed: an empty rectangle means there is no action
    // to click, so no second removal can start from another row.
    QVERIFY(screen_->list()->actionRect(0, RowAction::remove).isEmpty());
    shot(screen_.get(), "business_tools_screen_busy");
    QTRY_VERIFY(!screen_->state().busy);
    const QList<LoggedRequest> sent = writesTo(session_->server);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent[0].method + " " + sent[0].path(), QByteArray("DELETE /api/calendar-blocks/6"));
    QCOMPARE(loadsOf(session_->server, "/api/calendar-blocks").size(), 2);
    QVERIFY(screen_->closeButton()->isEnabled());
  }

  // After a 404 the row has to stay, as the page takes no block off the list before the server has
  // confirmed the removal.
  void failedRemovalKeepsTheRow() {
    session_->server.onJson("DELETE", "/api/calendar-blocks/5", R"({"success":false,"message":"Blokaj bulunamadı."})",
                            404);
    open();
    QVERIFY(clickRowAction(screen_->list(), 0, RowAction::remove));
    QTRY_COMPARE(screen_->errorLabel()->text(), QString("Blokaj bulunamadı."));
    QTRY_VERIFY(!screen_->state().busy);
    QCOMPARE(rows().size(), 3);
  }

  // /staff is asked only after /calendar-blocks answered; a failure leaves the retry with the error.
  void loadsInTurnAndRetries_data() {
    QTest::addColumn<QByteArray>("failing");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("staffCalls");
    // The last column is the number of /staff requests expected: 0 when the blocks already failed,
    // 1 when the staff load is the one that fails.
    QTest::newRow("blocks refused") << QByteArray("/api/calendar-blocks") << "Yetki yok" << 0;
    QTest::newRow("staff refused") << QByteArray("/api/staff") << "Yetki yok" << 1;
    QTest::newRow("blocks unreadable") << QByteArray("/api/calendar-blocks") << "Sunucu yanıtı okunamadı" << 0;
  }
  void loadsInTurnAndRetries() {
    QFETCH(QByteArray, failing);
    QFETCH(QString, shown);
    QFETCH(int, staffCalls);
    // Both paths get a good reply first, then the failing one is scripted again; the later script
    // replaces the earlier for the same path.
    session_->server.onJson("GET", "/api/calendar-blocks", kBlocks);
    session_->server.onJson("GET", "/api/staff", kToolsStaff);
    // The expected text also selects the kind of failure: "Yetki yok" is a 403 with a message from
    // the server, the other row is a body that is not JSON, for which the page uses its own text.
    if (shown == "Yetki yok")
      session_->server.onJson("GET", failing, R"({"success":false,"message":"Yetki yok"})", 403);
    else
      session_->server.on("GET", failing, FakeReply{.body = "<html>"});
    openAsIs();
    QTRY_VERIFY(screen_->errorLabel()->isVisible());
    QCOMPARE(screen_->errorLabel()->text(), shown);
    QCOMPARE(loadsOf(session_->server, "/api/staff").size(), staffCalls);
    QVERIFY(screen_->retryButton()->isVisible());
    // This holds for the staff failure too: the blocks had been answered by then, yet none are
    // listed until both loads succeed.
    QCOMPARE(rows(), QStringList());
    shot(screen_.get(), "business_tools_screen_failed_" + QString::number(staffCalls));

    // The error stays up while the page loads again, until the reload has answered.
    session_->server.on("GET", failing,
                        FakeReply{.body = failing.endsWith("staff") ? kToolsStaff : kBlocks, .delayMs = 300});
    QTest::mouseClick(screen_->retryButton(), Qt::LeftButton);
    QVERIFY(screen_->errorLabel()->isVisible());
    QCOMPARE(screen_->errorLabel()->text(), shown);
    QTRY_VERIFY(!screen_->errorLabel()->isVisible());
    QVERIFY(!screen_->retryButton()->isVisible());
    QCOMPARE(rows().size(), 3);
  }

  void backClosesThePushedPage() {
    session_->server.onJson("GET", "/api/calendar-blocks", kBlocks);
    QWidget host;
    showAt(&host);
    auto* page = new BusinessToolsScreen(PageContext{PanelPage::home, *session_->auth});
    PageStack::push(&host, page);
    // Becomes null when the page is destroyed, so the last check proves that going back deletes
    // the page and does not just hide it.
    QPointer<QWidget> pushed = page;
    QTRY_VERIFY(page->state().blocksReply().has_value());
    QTest::mouseClick(page->backButton(), Qt::LeftButton);
    QTRY_VERIFY(!pushed);
  }

  // Built like every page from its context, in the mode "calendar"; a back the context gives runs
  // in place of closing the page.
  void contextBackRunsInsteadOfClosing() {
    session_->server.onJson("GET", "/api/calendar-blocks", kBlocks);
    session_->server.onJson("GET", "/api/staff", kToolsStaff);
    // Counts the calls of the back function given in the context. It must run once, and the page
    // must stay visible because closing is then up to that function.
    int backs = 0;
    screen_ = std::make_unique<BusinessToolsScreen>(
        PageContext{.page = PanelPage::home, .auth = *session_->auth, .back = [&backs] { ++backs; }});
    showAt(screen_.get());
    QCOMPARE(screen_->mode(), QStringLiteral("calendar"));
    QTRY_VERIFY(screen_->state().blocksReply().has_value());
    QTest::mouseClick(screen_->backButton(), Qt::LeftButton);
    QCOMPARE(backs, 1);
    QVERIFY(screen_->isVisible());
  }

  // Against the stand-in: a block for one member is listed with the member's name.
  void blockAgainstTheStandIn() {
    DemoSession demo;
    screen_ = std::make_unique<BusinessToolsScreen>(PageContext{PanelPage::home, *demo.auth});
    showAt(screen_.get());
    QTRY_VERIFY(screen_->state().blocksReply().has_value());
    // The demo data has blocks of its own, so the test remembers them and compares with this list
    // instead of fixed texts. The added block starts late enough to be listed last.
    const QStringList before = rows();
    screen_->staffCombo()->setCurrentIndex(1);
    emit screen_->staffCombo()->activated(1);
    const QString member = screen_->staffCombo()->currentText();
    screen_->startsField()->setText(QStringLiteral("2027-03-03 09:00:00"));
    screen_->endsField()->setText(QStringLiteral("2027-03-03 12:00:00"));
    typeInto(screen_->reasonField(), QStringLiteral("İzin"));
    QTest::mouseClick(screen_->closeButton(), Qt::LeftButton);
    // Listed by start, after the demo salon's own closed time.
    QTRY_COMPARE(rows(),
                 before + QStringList{"İzin · " + member + " | 2027-03-03 09:00:00 → 2027-03-03 12:00:00 | Kaldır"});
    // The new block was appended, so its row index equals the old number of rows. Removing it must
    // bring back exactly the earlier list.
    QVERIFY(clickRowAction(screen_->list(), int(before.size()), RowAction::remove));
    QTRY_COMPARE(rows(), before);
    QTRY_VERIFY(!screen_->state().busy);
    // demo is a local and dies at the end of this test, before cleanup runs, so the page built on
    // it has to be destroyed here.
    screen_.reset();
    settle();
  }
};

TENVALO_TEST_MAIN(BusinessToolsScreenTest)
#include "business_tools_screen.moc"
