/*
 * Drives the appointment detail dialog with real widgets against a fake HTTP server and checks
 * what it shows, what it sends and what it resolves to. The dialog is opened over a host window by
 * a detached coroutine, so its answer reaches result_ only after it closes: true when the
 * appointment was changed, false when it was not. Tests find widgets by object name, act on them
 * and compare labels with the log of write requests. The detail reply has to be stubbed before
 * opening, because the load belongs to the opening. The host window is destroyed before the
 * session, whose AuthService the dialog uses.
 */
#include "views/calendar/appointment_confirm_dialog.h"

#include "core/async.h"
#include "support/runner/test_main.h"
#include "support/sessions.h"
#include "support/ui/list_pages.h"
#include "support/ui/shot.h"
#include "support/ui/widgets.h"
#include "support/ui/snack_bars.h"
#include "tenvalo_app.h"
#include "ui/form_kit.h"
#include "views/calendar/appointments_screen.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

using namespace testenv;

namespace {

// Id 1 is the member named by detailReply, id 2 is the one to switch to, and any other id stands
// for a member the dialog was not given. The calendar test serves the same list as its staff
// reply.
const QByteArray kDetailStaff = R"([{"id":1,"full_name":"Ayşe Kaya"},{"id":2,"full_name":"Mehmet Demir"}])";

// The extra members are spliced in just before the closing braces, so they must be empty or start
// with a comma. A key that is already present then appears twice: with ,"staff_id":9 the
// appointment holds staff_id 1 and later 9, and the tests count on the later one being read.
QByteArray detailReply(const QByteArray& members) {
  return R"({"success":true,"appointment":{"id":42,"service_id":7,"staff_id":1,"starts_at":"2030-01-07 10:30:00",)"
         R"("price":150.75,"service_vat_rate":20,"notes":"kısa","source":"online","service_name":"Saç Kesimi",)"
         R"("category_name":"Kuaför","customer_name":"Zeynep Ak","customer_phone":"0532 111 22 33",)"
         R"("customer_gender":"female")" +
         members + "}}";
}

// The coroutine stays suspended until the dialog closes, and only then fills the result. What the
// pointers refer to therefore has to outlive the dialog; the test object and its session do.
QCoro::Task<void> openAndRecord(AuthService* auth, QWidget* host, std::optional<bool>* result) {
  // The listed id is text here while the detail has the number 42. Both have to lead to the
  // request path /api/appointments/42.
  Json listed = *json::parse(R"({"id":"42"})");
  QCoro::Task<bool> showing = showAppointmentConfirmDialog(*auth, host, std::move(listed), *json::parse(kDetailStaff));
  *result = co_await std::move(showing);
}

}  // namespace

// One instance runs all the slots one after another, so whatever a test leaves in these members is
// visible to the next one unless init() or cleanup() resets it.
class AppointmentConfirmDialogTest : public QObject {
  Q_OBJECT

  std::unique_ptr<FakeSession> session_;
  // Parent of the dialog and therefore its owner. dialog_ is only a borrowed pointer, looked up
  // again by each opening.
  std::unique_ptr<QWidget> window_;
  // Empty while the dialog is open. An empty value is different from false, which means closed
  // without a change.
  std::optional<bool> result_;
  AppointmentConfirmDialog* dialog_ = nullptr;

  // Returns a value, so QVERIFY, which leaves a function with a bare return, cannot be used here.
  // A missing or renamed widget ends the whole run instead of giving a null pointer to the caller.
  template <typename W>
  W* child(const char* name) {
    auto* w = dialog_->findChild<W*>(QLatin1String(name));
    if (!w) qFatal("no child %s", name);
    return w;
  }
  QString text(const char* label) { return child<QLabel>(label)->text(); }
  QPushButton* button(const char* name) { return child<QPushButton>(name); }

  // Opens the dialog over a window of the app's size, after its load.
  void open(const QByteArray& members = {}, QSize window = {1280, 720}) {
    // Only the default success reply with the extra members is set up here. A test that needs a
    // failing or slow load stubs it itself and calls openAsIs().
    session_->server.onJson("GET", "/api/appointments/42", detailReply(members));
    openAsIs(window);
    QTRY_VERIFY(!dialog_->isLoading());
  }
  // Returns as soon as the dialog is visible, possibly with its load still running.
  // closingWhileLoadingGivesFalse depends on that.
  void openAsIs(QSize window = {1280, 720}) {
    window_ = std::make_unique<QWidget>();
    showAt(window_.get(), window);
    startDetached(openAndRecord(session_->auth.get(), window_.get(), &result_));
    // The macro evaluates its condition again until it holds, so the assignment inside it stores
    // the dialog from the attempt that found it.
    QTRY_VERIFY((dialog_ = window_->findChild<AppointmentConfirmDialog*>()) && dialog_->isVisible());
  }
  QList<LoggedRequest> writes() const { return writesTo(session_->server); }

 private slots:
  void initTestCase() { TenvaloApp::prepareApplication(); }
  void init() {
    // A new session gives an empty request log, which the tests that count requests rely on.
    // result_ is emptied because a value from the test before would satisfy has_value() at once.
    session_ = std::make_unique<FakeSession>();
    result_.reset();
  }
  // The order matters: the window takes the dialog with it while the AuthService still exists, and
  // the session goes last because the dialog holds a reference into it.
  void cleanup() {
    window_.reset();
    settle();
    session_.reset();
  }

  void showsTheDetail() {
    open();
    QCOMPARE(text("customerName"), QString("Zeynep Ak"));
    QCOMPARE(text("customerPhone"), QString("0532 111 22 33"));
    QCOMPARE(text("customerGender"), QString("Kadın"));
    QCOMPARE(text("appointmentDay"), QString("07.01.2030"));
    QCOMPARE(text("onlineBooking"), QString("Evet"));
    QCOMPARE(text("serviceLabel"), QString("Kuaför > Saç Kesimi"));
    QCOMPARE(text("timeText"), QString("10:30"));
    QCOMPARE(child<QPlainTextEdit>("notes")->toPlainText(), QString("kısa"));
    // Rounded in the input, exact in the totals.
    QCOMPARE(child<QLineEdit>("priceInput")->text(), QString("151"));
    QCOMPARE(child<QLineEdit>("vatInput")->text(), QString("20"));
    QCOMPARE(child<QLineEdit>("quantityInput")->text(), QString("1"));
    // The totals start from the stored 150.75: 20 % of it is 30.15 and the sum is 180.90. Starting
    // from the rounded 151 would give 30.20 and 181.20, so these three values show which price is
    // used.
    QCOMPARE(text("unitPrice"), QString("₺150,75"));
    QCOMPARE(text("vatAmount"), QString("₺30,15"));
    QCOMPARE(text("grandTotal"), QString("₺180,90"));
    QCOMPARE(child<ElidingComboBox>("staffCombo")->currentText(), QString("Ayşe Kaya"));
    QVERIFY(dialog_->cellsInOneRow());
    // The limits are 960 px in width and 92 % of the window's height. 720 * 0.92 is 662.4, and the
    // added 1 leaves room for rounding.
    QVERIFY(dialog_->width() <= 960 && dialog_->height() <= 720 * 0.92 + 1);
    shot(dialog_, "appointment_confirm_dialog");
    // The dialog asked for nothing but the appointment.
    QCOMPARE(session_->server.requests().size(), 1);
  }

  void narrowWindowPutsTwoCellsToALine() {
    open({}, {700, 720});
    QVERIFY(!dialog_->cellsInOneRow());
    // The label's parent is the cell around it. The cells' rectangles are compared with each
    // other, not those of the labels, whose positions are relative to their own cell.
    const QRect name = child<QLabel>("customerName")->parentWidget()->geometry();
    const QRect phone = child<QLabel>("customerPhone")->parentWidget()->geometry();
    const QRect gender = child<QLabel>("customerGender")->parentWidget()->geometry();
    QCOMPARE(phone.top(), name.top());
    // QRect::bottom() is the last pixel row inside the rectangle. A cell from 0 with a height of
    // 40 has bottom 39, so the third cell must start at 51 or lower.
    QVERIFY(gender.top() >= name.bottom() + 12);
    shot(dialog_, "appointment_confirm_dialog_narrow");
  }

  void confirmIsOfferedOnlyWhilePending_data() {
    QTest::addColumn<QByteArray>("members");
    QTest::addColumn<bool>("offered");
    // An appointment without a status is treated as pending. Only the confirm button depends on
    // the status; updating and cancelling stay visible for every row of this table.
    QTest::newRow("no status") << QByteArray() << true;
    QTest::newRow("pending") << QByteArray(R"(,"status":"pending")") << true;
    QTest::newRow("confirmed") << QByteArray(R"(,"status":"confirmed")") << false;
    QTest::newRow("cancelled") << QByteArray(R"(,"status":"cancelled")") << false;
    QTest::newRow("no_show") << QByteArray(R"(,"status":"no_show")") << false;
  }
  void confirmIsOfferedOnlyWhilePending() {
    QFETCH(QByteArray, members);
    QFETCH(bool, offered);
    open(members);
    QCOMPARE(button("confirmButton")->isVisible(), offered);
    QVERIFY(button("updateButton")->isVisible());
    QVERIFY(button("cancelButton")->isVisible());
  }

  // Only the note changed: the stored price goes back exactly, not the rounded input.
  void onlyTheNoteChangedSendsTheExactPrice() {
    open(R"(,"status":"confirmed")");
    // The blanks around the text are trimmed before sending, as the expected body shows.
    child<QPlainTextEdit>("notes")->setPlainText(QStringLiteral("  yeni not  "));
    QTest::mouseClick(button("updateButton"), Qt::LeftButton);
    QTRY_VERIFY(result_.has_value());
    QCOMPARE(*result_, true);
    const QList<LoggedRequest> sent = writes();
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent[0].method + " " + sent[0].path(), QByteArray("PUT /api/appointments/42"));
    // The body is compared byte for byte, so the order of the keys and the form of the number
    // count too. The tax rate and the quantity are not part of it.
    QCOMPARE(sent[0].body, QByteArray(R"({"service_id":7,"staff_id":1,"starts_at":"2030-01-07 10:30:00",)"
                                      R"("notes":"yeni not","price":150.75})"));
  }

  void rateAndQuantityInputs() {
    open();
    // A comma is read as the decimal sign. 12.5 % of 150.75 is 18.84375, shown as 18.84, and the
    // total of 169.59375 is shown as 169.59.
    typeInto(child<QLineEdit>("vatInput"), "12,5");
    QCOMPARE(text("vatAmount"), QString("₺18,84"));
    QCOMPARE(text("grandTotal"), QString("₺169,59"));
    // Text that is not a number stays in the input as typed, while the amounts keep the last rate
    // that could be read.
    typeInto(child<QLineEdit>("vatInput"), "a");
    QCOMPARE(text("vatAmount"), QString("₺18,84"));
    QCOMPARE(child<QLineEdit>("vatInput")->text(), QString("a"));
    // Zero is not accepted as a quantity, so the state stays at 1. The 3 typed next is taken.
    typeInto(child<QLineEdit>("quantityInput"), "0");
    QCOMPARE(dialog_->state().quantity, 1);
    typeInto(child<QLineEdit>("quantityInput"), "3");
    QCOMPARE(dialog_->state().quantity, 3);
    // The quantity does not multiply the total: at 3 it is still the 169.59 of a single unit.
    QCOMPARE(text("grandTotal"), QString("₺169,59"));
    typeInto(child<QLineEdit>("priceInput"), "200");
    QCOMPARE(text("unitPrice"), QString("₺200,00"));
    // Enter in any field presses no button.
    for (const char* field : {"priceInput", "vatInput", "quantityInput"})
      QTest::keyClick(child<QLineEdit>(field), Qt::Key_Return);
    // In a multi-line field this key may add a line break at the edge of the note. The body sent
    // below still has the plain note, because outer whitespace is trimmed.
    QTest::keyClick(child<QPlainTextEdit>("notes"), Qt::Key_Return);
    // Queued events run first, so that a button pressed by mistake would have had its chance to
    // act before the log is checked.
    QCoreApplication::processEvents();
    QVERIFY(writes().isEmpty());
    QVERIFY(dialog_->isVisible());
    QTest::mouseClick(button("updateButton"), Qt::LeftButton);
    QTRY_COMPARE(writes().size(), 1);
    // An edited price is sent as typed, and as a floating-point number even when it is whole: 200
    // becomes 200.0. The edited rate and quantity are not sent.
    QCOMPARE(writes()[0].body, QByteArray(R"({"service_id":7,"staff_id":1,"starts_at":"2030-01-07 10:30:00",)"
                                          R"("notes":"kısa","price":200.0})"));
  }

  // The amounts fall back to the last readable price, but saving must not do the same silently. It
  // checks the text of the input, refuses before any request and marks and focuses the field.
  void unreadablePriceIsRefusedBeforeSending() {
    open();
    typeInto(child<QLineEdit>("priceInput"), "x12");
    QCOMPARE(text("unitPrice"), QString("₺150,75"));
    QTest::mouseClick(button("updateButton"), Qt::LeftButton);
    QTRY_VERIFY(child<QLabel>("errorLabel")->isVisible());
    QCOMPARE(text("errorLabel"), QString("Fiyat: Geçerli bir sayı girin."));
    QVERIFY(writes().isEmpty());
    QCOMPARE(child<QLineEdit>("priceInput")->property("hasError").toString(), QString("true"));
    QTRY_VERIFY(child<QLineEdit>("priceInput")->hasFocus());
  }

  // The combo box can only say "nobody" (-1) for a member it has no entry for. The id is kept
  // apart from the box, so an update of something else does not reassign the appointment.
  void staffOutsideTheListKeepsItsId() {
    open(R"(,"staff_id":9)");
    auto* combo = child<ElidingComboBox>("staffCombo");
    QCOMPARE(combo->currentIndex(), -1);
    QCOMPARE(combo->count(), 2);
    QTest::mouseClick(button("updateButton"), Qt::LeftButton);
    QTRY_COMPARE(writes().size(), 1);
    QVERIFY(writes()[0].body.contains(R"("staff_id":9)"));
  }

  void choosingAMemberSendsIt() {
    open();
    auto* combo = child<ElidingComboBox>("staffCombo");
    combo->setCurrentIndex(1);
    // setCurrentIndex() does not emit activated(), which Qt sends for a choice made by the user.
    // Without this emit the dialog would not hear of the choice.
    emit combo->activated(1);
    QTest::mouseClick(button("updateButton"), Qt::LeftButton);
    QTRY_COMPARE(writes().size(), 1);
    QVERIFY(writes()[0].body.contains(R"("staff_id":2)"));
  }

  // The update stays applied when the confirmation fails; the dialog shows why and stays open,
  // and closing it then still reports the change.
  void failingConfirmationLeavesTheUpdate() {
    session_->server.onJson("POST", "/api/appointments/42/confirm",
                            R"({"success":false,"message":"Onay reddedildi"})", 422);
    open();
    QTest::mouseClick(button("confirmButton"), Qt::LeftButton);
    QTRY_COMPARE(text("errorLabel"), QString("Onay reddedildi"));
    QVERIFY(child<QLabel>("errorLabel")->isVisible());
    const QList<LoggedRequest> sent = writes();
    // Two writes prove that the update went through before the confirmation was refused. That is
    // why closing the dialog afterwards still gives true.
    QCOMPARE(sent.size(), 2);
    QCOMPARE(sent[0].method + " " + sent[0].path(), QByteArray("PUT /api/appointments/42"));
    QCOMPARE(sent[1].method + " " + sent[1].path(), QByteArray("POST /api/appointments/42/confirm"));
    QVERIFY(dialog_->isVisible());
    QVERIFY(button("confirmButton")->isEnabled());
    // After the failure the button has its own text back instead of "…", so the user can press it
    // again.
    QCOMPARE(button("confirmButton")->text(), QString("Onayla"));
    shot(dialog_, "appointment_confirm_dialog_refused");
    QTest::keyClick(dialog_, Qt::Key_Escape);
    QTRY_VERIFY(result_.has_value());
    QCOMPARE(*result_, true);
  }

  void confirmRunsUpdateThenConfirm() {
    open();
    // The delay holds the update open long enough to look at the busy state. Without it the save
    // could be over before the checks run.
    session_->server.on("PUT", "/api/appointments/42", FakeReply{.delayMs = 300});
    QTest::mouseClick(button("confirmButton"), Qt::LeftButton);
    // While it runs, the three changing buttons rest and show "…"; a second press sends nothing.
    QTRY_VERIFY(dialog_->isSaving());
    QVERIFY(!button("updateButton")->isEnabled());
    QVERIFY(!button("cancelButton")->isEnabled());
    QCOMPARE(button("confirmButton")->text(), QString("…"));
    QVERIFY(child<QToolButton>("titleClose")->isEnabled());
    // Called directly because a click on a disabled button does nothing. This checks the guard
    // inside save() itself.
    startDetached(dialog_->save(true));
    QTRY_VERIFY(result_.has_value());
    QCOMPARE(*result_, true);
    // One update and one confirmation. A third or fourth write would come from the repeated save.
    QCOMPARE(writes().size(), 2);
  }

  // The rows are named after the button that is pressed in the question: the first keeps the
  // appointment, the second cancels it.
  void cancelAsksFirst_data() {
    QTest::addColumn<bool>("yes");
    QTest::newRow("Vazgeç") << false;
    QTest::newRow("İptal Et") << true;
  }
  void cancelAsksFirst() {
    QFETCH(bool, yes);
    open(R"(,"status":"confirmed")");
    QTest::mouseClick(button("cancelButton"), Qt::LeftButton);
    QDialog* question = confirmation(dialog_);
    QVERIFY(question);
    QCOMPARE(question->findChild<QPushButton*>("confirmAccept")->text(), QString("İptal Et"));
    QCOMPARE(question->findChild<QPushButton*>("confirmCancel")->text(), QString("Vazgeç"));
    answerConfirmation(dialog_, yes);
    if (yes) {
      QTRY_VERIFY(result_.has_value());
      QCOMPARE(*result_, true);
      // Cancelling sends the status change alone, with no update before it, so unsaved edits in
      // the form are not written along with it.
      QCOMPARE(writes().size(), 1);
      QCOMPARE(writes()[0].method + " " + writes()[0].path(), QByteArray("PATCH /api/appointments/42/status"));
      QCOMPARE(writes()[0].body, QByteArray(R"({"status":"cancelled"})"));
    } else {
      QVERIFY(writes().isEmpty());
      QVERIFY(dialog_->isVisible());
      QVERIFY(!result_.has_value());
    }
  }

  // A refused cancellation keeps the dialog open with the server's message, and the button becomes
  // usable again for another try.
  void failedCancellationShowsWhy() {
    session_->server.onJson("PATCH", "/api/appointments/42/status", R"({"success":false,"message":"İptal edilemez"})",
                            422);
    open();
    QTest::mouseClick(button("cancelButton"), Qt::LeftButton);
    answerConfirmation(dialog_, true);
    QTRY_COMPARE(text("errorLabel"), QString("İptal edilemez"));
    QVERIFY(button("cancelButton")->isEnabled());
  }

  // A start that does not read keeps "Güncelle" and "Onayla" from moving it to now.
  void unreadableStartCannotBeSaved() {
    // The later starts_at wins over the valid one in the standard reply. Its text is not a date,
    // so the dialog has no start to send back.
    open(R"(,"starts_at":"yarın")");
    QVERIFY(!button("updateButton")->isEnabled());
    QVERIFY(!button("confirmButton")->isEnabled());
    QVERIFY(button("cancelButton")->isEnabled());
    // Goes past the disabled buttons to show that save() refuses by itself, too.
    startDetached(dialog_->save(false));
    QCoreApplication::processEvents();
    QVERIFY(writes().isEmpty());
    // The grey buttons come with the reason in the error line.
    QVERIFY(child<QLabel>("errorLabel")->isVisible());
    QCOMPARE(text("errorLabel"),
             QString("Randevunun başlangıç zamanı okunamadı; randevu güncellenemez ve onaylanamaz."));
  }

  // A refusal of "Güncelle" in a 740 px dialog is scrolled into view above the footer.
  void refusedUpdateIsScrolledIntoView() {
    session_->server.onJson("PUT", "/api/appointments/42", R"({"success":false,"message":"Saat dolu"})", 422);
    // The window is 32 px wider than the dialog expected in it, and low enough that the body has
    // to scroll to reach the error line.
    open({}, {772, 560});
    QCOMPARE(dialog_->width(), 740);
    auto* body = child<QScrollArea>("body");
    auto* error = child<QLabel>("errorLabel");
    QTest::mouseClick(button("updateButton"), Qt::LeftButton);
    QTRY_COMPARE(text("errorLabel"), QString("Saat dolu"));
    // Maps the label into the coordinates of the viewport and asks for the whole rectangle. A
    // label that is cut at the lower edge does not count as seen.
    const auto inView = [&] {
      const QRect shown(error->mapTo(body->viewport(), QPoint(0, 0)), error->size());
      return body->viewport()->rect().contains(shown);
    };
    QTRY_VERIFY(inView());
    QVERIFY(body->verticalScrollBar()->value() > 0);  // it was below the fold
  }

  // A name too long for any box is cut rather than pushing the service table out of a narrow dialog.
  void longNameKeepsTheTableInside() {
    // Does the work of open() by hand, because it needs a staff list of its own with one very long
    // name.
    session_->server.onJson("GET", "/api/appointments/42", detailReply({}));
    window_ = std::make_unique<QWidget>();
    showAt(window_.get(), {700, 720});
    Json listed = *json::parse(R"({"id":"42"})");
    const Json staff = *json::parse(R"([{"id":1,"full_name":"Ayse Gulsum Karaosmanoglu Yildirimoglu Sahinbeyli"}])");
    // The lambda takes everything as parameters and captures nothing. Parameters are kept in the
    // coroutine's frame, while captures would live in the temporary lambda, which is gone at the
    // end of this statement although the coroutine still waits for the dialog.
    startDetached([](AuthService* auth, QWidget* host, Json listed, Json staff,
                     std::optional<bool>* result) -> QCoro::Task<void> {
      *result = co_await showAppointmentConfirmDialog(*auth, host, std::move(listed), std::move(staff));
    }(session_->auth.get(), window_.get(), std::move(listed), staff, &result_));
    QTRY_VERIFY((dialog_ = window_->findChild<AppointmentConfirmDialog*>()) && !dialog_->isLoading());
    auto* combo = child<ElidingComboBox>("staffCombo");
    auto* body = child<QScrollArea>("body");
    QTRY_VERIFY(combo->isVisible());
    // The box is measured in viewport coordinates, so its right edge can be compared directly with
    // the visible width.
    const QRect box(combo->mapTo(body->viewport(), QPoint(0, 0)), combo->size());
    QVERIFY2(box.right() <= body->viewport()->width(), qPrintable(QString::number(box.right())));
    // U+2026 is the ellipsis. Seeing it proves that the name was really too long, so the check of
    // the width above was not passed by a short text.
    QVERIFY(combo->shownText().endsWith(QChar(0x2026)));
  }

  // Each member's whole name shows in the "Personel" box in the app's window.
  void staffNamesShowWhole() {
    open();
    auto* combo = child<ElidingComboBox>("staffCombo");
    QTRY_VERIFY(combo->width() > 0);
    for (const QString& name : {QStringLiteral("Ayşe Kaya"), QStringLiteral("Mehmet Demir")}) {
      combo->setCurrentIndex(combo->findText(name));
      // shownText() is the text as cut for the box, so it equals the full name only when nothing
      // had to be cut.
      QCOMPARE(combo->shownText(), name);
    }
  }

  // The server's own message is shown when the reply has one. A body that is not JSON and one that
  // reports success without an appointment both end in the general "could not be read" text.
  void loadFailures_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("shown");
    QTest::newRow("refused") << QByteArray(R"({"success":false,"message":"Randevu bulunamadı."})")
                             << "Randevu bulunamadı.";
    QTest::newRow("not json") << QByteArray("<html>") << "Sunucu yanıtı okunamadı";
    QTest::newRow("no appointment") << QByteArray(R"({"success":true})") << "Sunucu yanıtı okunamadı";
  }
  void loadFailures() {
    QFETCH(QByteArray, body);
    QFETCH(QString, shown);
    session_->server.on("GET", "/api/appointments/42", FakeReply{.status = 404, .body = body});
    openAsIs();
    QTRY_VERIFY(!dialog_->isLoading());
    QCOMPARE(text("loadFailure"), shown);
    QVERIFY(child<QLabel>("loadFailure")->isVisible());
    // Without an appointment there is nothing to update, confirm or cancel, so the footer with the
    // buttons stays hidden. Closing then gives false.
    QVERIFY(!child<QWidget>("footer")->isVisible());
    QTest::mouseClick(child<QToolButton>("titleClose"), Qt::LeftButton);
    QTRY_VERIFY(result_.has_value());
    QCOMPARE(*result_, false);
  }

  void closingWhileLoadingGivesFalse() {
    // The delay of half a second keeps the load running while the close button is clicked. The
    // dialog must resolve without waiting for it.
    session_->server.on("GET", "/api/appointments/42", FakeReply{.body = detailReply({}), .delayMs = 500});
    openAsIs();
    QVERIFY(dialog_->isLoading());
    QTest::mouseClick(child<QToolButton>("titleClose"), Qt::LeftButton);
    QTRY_VERIFY(result_.has_value());
    QCOMPARE(*result_, false);
  }

  void comingSoonButtons() {
    open();
    const QList<std::pair<const char*, QString>> soon = {{"imageButton", "Görsel yükleme yakında"},
                                                         {"fileButton", "Dosya yükleme yakında"},
                                                         {"receiptButton", "Fiş oluşturma yakında"},
                                                         {"reminderButton", "Hatırlatma mesajı yakında"}};
    for (const auto& [name, message] : soon) {
      QTest::mouseClick(button(name), Qt::LeftButton);
      // The message is read right after the click, so a later message has to replace the one
      // before it at once.
      QCOMPARE(testenv::lastSnackBar(dialog_), message);
    }
    QVERIFY(child<QLineEdit>("itemSearch")->isReadOnly());
    QVERIFY(writes().isEmpty());
  }

  // The calendar opens the dialog for a tapped appointment and loads its day again after a change.
  void calendarReloadsAfterAChange() {
    // These three replies are what the screen and the dialog ask for: the staff, the list of the
    // day and the single appointment. The list carries only the few members needed here.
    session_->server.onJson("GET", "/api/staff", R"({"success":true,"staff":)" + kDetailStaff + "}");
    session_->server.onJson("GET", "/api/appointments",
                            R"({"success":true,"appointments":[{"id":42,"staff_id":1,"starts_at":"2030-01-07 10:30:00"}]})");
    session_->server.onJson("GET", "/api/appointments/42", detailReply({}));
    window_ = std::make_unique<QWidget>();
    // The window given as parent owns the screen, so there is no delete. It has no layout, which
    // is why the screen is resized by hand below.
    auto* screen = new AppointmentsScreen(PageContext{PanelPage::appointments, *session_->auth}, window_.get());
    showAt(window_.get());
    screen->resize(window_->size());
    QTRY_VERIFY(!screen->loading());
    // The starting count is taken after the first load has settled. The check below then asks for
    // one more load, however many the start needed.
    const int dayLoads = loadsOf(session_->server, "/api/appointments").size();
    screen->openAppointment(42);
    QTRY_VERIFY((dialog_ = window_->findChild<AppointmentConfirmDialog*>()) && !dialog_->isLoading());
    QTest::mouseClick(button("updateButton"), Qt::LeftButton);
    QTRY_COMPARE(loadsOf(session_->server, "/api/appointments").size(), dayLoads + 1);
    // Lets the second load finish, so that it does not run into the teardown of the window.
    QTRY_VERIFY(!screen->loading());
  }
};

// The test class is declared in a .cpp file, so the moc output included below is needed for its
// Q_OBJECT code to be compiled and linked.
TENVALO_TEST_MAIN(AppointmentConfirmDialogTest)
#include "appointment_confirm_dialog.moc"
