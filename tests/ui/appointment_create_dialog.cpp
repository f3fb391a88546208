#include "views/calendar/appointment_create_dialog.h"

#include "core/async.h"
#include "core/clock.h"
#include "support/await.h"
#include "support/fake_http_server.h"
#include "support/runner/test_main.h"
#include "support/stand_in_server.h"

#include <seed/seed.h>
#include "support/test_env.h"
#include "support/ui/shot.h"
#include "support/ui/snack_bars.h"
#include "support/ui/widgets.h"
#include "tenvalo_app.h"
#include "ui/buttons.h"
#include "ui/form_kit.h"
#include "ui/list_chooser.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>
#include <QUrlQuery>

#include <algorithm>
#include <memory>

namespace {

// The weekday matters: the first staff member works on days 1 to 5 only, so this date is a working
// day and the 12th, a Saturday, is not.
const QDate kMonday(2030, 1, 7);
// One hour before the working day starts, so no working slot of that Monday lies in the past.
const QDateTime kNow(kMonday, QTime(8, 0));

// Only the first member has work_days. All three have the same hours, so differences between them
// in the tests come from the days, the services and the bookings.
const QByteArray kStaff = R"([
  {"id":1,"full_name":"Ayşe Kaya","work_days":[1,2,3,4,5],"work_start":"09:00:00","work_end":"18:00:00"},
  {"id":2,"full_name":"Mehmet Demir","work_start":"09:00:00","work_end":"18:00:00"},
  {"id":3,"full_name":"Zeynep Ak","work_start":"09:00:00","work_end":"18:00:00"}
])";
// A single booking of member 1 from 10:00 to 11:00. It is handed to the dialog like the day
// already loaded by the calendar, not fetched from the server.
const QByteArray kDayAppointments = R"([
  {"id":50,"staff_id":1,"status":"pending","starts_at":"2030-01-07 10:00:00","ends_at":"2030-01-07 11:00:00"}
])";
// Member 1 gives only the first service, member 3 only the second, and member 2 both, so a change
// of service visibly changes the staff list. The price of 149.9 is not whole, which makes rounding
// show.
const QByteArray kServices = R"({"success":true,"services":[
  {"id":10,"name":"Saç Kesimi","category_name":"Kuaför","duration_minutes":30,"price":149.9,"vat_rate":20,"staff_ids":[1,2]},
  {"id":11,"name":"Manikür","duration_minutes":45,"price":100,"vat_rate":20,"staff_ids":[2,3]}
]})";
// One package for each service, so a list that was not filtered by service would have two rows
// instead of one.
const QByteArray kPackages = R"({"success":true,"packages":[
  {"id":7,"name":"10 Seans Saç","session_count":10,"price":1500,"service_id":10,"services":[{"service_id":10}]},
  {"id":8,"name":"Manikür Paketi","session_count":5,"price":400,"service_id":11,"services":[{"service_id":11}]}
]})";

// QUrlQuery does not turn "+" into a blank, so that is done first. It has to happen before
// decoding: a real plus sign arrives as %2B and would be lost if it were decoded earlier.
QString queryValue(const LoggedRequest& request, const char* key) {
  QString query = QString::fromUtf8(request.query());
  query.replace(QLatin1Char('+'), QLatin1Char(' '));
  return QUrlQuery(query).queryItemValue(QLatin1String(key), QUrl::FullyDecoded);
}

QString bodyText(const LoggedRequest& request) { return QString::fromUtf8(request.body); }

// Types text key by key as a user would; QTest's own typing only takes Latin-1 letters.
void sendText(QWidget* widget, const QString& text) {
  // sendEvent() delivers at once, so the widget has the whole text when the loop ends. Each letter
  // is a change of its own, which is what the search pause has to cope with.
  for (const QChar ch : text) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
    QApplication::sendEvent(widget, &release);
  }
}

// Opens the dialog as the calendar does and records what it resolves to.
QCoro::Task<void> showAndRecord(AuthService* auth, QWidget* host, bool* created, bool* done) {
  // Opens with no bookings handed in, for member 1 at noon. The two flags are written only after
  // the dialog has closed, so the caller must keep them alive until then.
  QCoro::Task<bool> showing = showAppointmentCreateDialog(*auth, host, *json::parse(kStaff), DayList::none(), 1,
                                                          QDateTime(kMonday, QTime(12, 0)));
  *created = co_await std::move(showing);
  *done = true;
}

}  // namespace

// Each test gets its own sandbox, server and sign-in. auth_ holds the address of server_, and
// dialog_ holds a reference to auth_, so they are built in this order and taken down in reverse.
class AppointmentCreateDialogTest : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::Sandbox> sandbox_;
  std::unique_ptr<FakeHttpServer> server_;
  std::unique_ptr<AuthService> auth_;
  // Set only by openInWindow(). The dialogs made by the other helpers have no parent.
  std::unique_ptr<QWidget> window_;
  std::unique_ptr<AppointmentCreateDialog> dialog_;

  // Looks in dialog_, so a dialog must have been opened before. A wrong name ends the run, because
  // a function with a return value cannot use QVERIFY.
  template <typename W>
  W* child(const char* name) {
    auto* w = dialog_->findChild<W*>(QLatin1String(name));
    if (!w) qFatal("no child %s", name);
    return w;
  }

  // A dialog as the calendar opens it on Monday, after its start-up load.
  void open(std::optional<qint64> staffId = 1, QTime at = QTime(12, 0), int width = 920) {
    // The bookings of the day are passed in, so this opening asks the server for services and
    // packages but not for appointments. Tests that count requests build on that.
    dialog_ = std::make_unique<AppointmentCreateDialog>(*auth_, *json::parse(kStaff),
                                                        DayList::fromList(*json::parse(kDayAppointments)), staffId,
                                                        QDateTime(kMonday, at));
    dialog_->show();
    // Any limit on the size is lifted after showing. Otherwise the requested width, and the height
    // of 1000 used later for tall screenshots, might not take effect.
    dialog_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    dialog_->resize(width, 760);
    QVERIFY(testenv::waitFor([&] { return !dialog_->isLoading(); }));
  }

  // The dialog as it opens over the app's window of 1280 × 720.
  void openInWindow() {
    window_ = std::make_unique<QWidget>();
    window_->resize(1280, 720);
    window_->show();
    // Given the window as parent and left at the size it chooses itself, unlike in open(), so that
    // the tests of the default layout see the real limits.
    dialog_ = std::make_unique<AppointmentCreateDialog>(*auth_, *json::parse(kStaff),
                                                        DayList::fromList(*json::parse(kDayAppointments)), 1,
                                                        QDateTime(kMonday, QTime(12, 0)), window_.get());
    dialog_->show();
    QVERIFY(testenv::waitFor([&] { return !dialog_->isLoading(); }));
  }

  // The whole error line lies within the visible part of the scrolling body.
  bool errorLineInView() {
    auto* body = child<QScrollArea>("body");
    auto* line = child<QLabel>("errorLabel");
    // A hidden label still has a position and a size, so the rectangle alone could claim that it
    // is in view.
    if (!line->isVisible()) return false;
    return body->viewport()->rect().contains(QRect(line->mapTo(body->viewport(), QPoint(0, 0)), line->size()));
  }

  // The selection makes the first typed letter replace the old value. An empty text would
  // therefore leave the old value in place, since no key is sent.
  void retype(const char* input, const QString& text) {
    auto* edit = child<QLineEdit>(input);
    edit->selectAll();
    sendText(edit, text);
  }

  // Item views take their mouse events in the viewport, and visualItemRect() is in its
  // coordinates. The list needs at least one row, which callers check first.
  static void clickFirstRow(QListWidget* list) {
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
  }

  // Opens the package choice and waits for its list.
  QListWidget* openPackageChoice() {
    // Started detached because the call waits until the user has chosen; awaiting it here would
    // never reach the click. Returns null when no choice appears in time, so callers verify the
    // pointer, which is good only while the choice is open.
    startDetached(dialog_->openPackageMode());
    QDialog* choice = nullptr;
    if (!testenv::waitFor([&] {
          return (choice = dialog_->findChild<QDialog*>(QStringLiteral("packageChoice"))) && choice->isVisible();
        }))
      return nullptr;
    return choice->findChild<QListWidget*>();
  }

  // A row of a list as shown: its title, and its subtitle under it.
  static QStringList rowTexts(QListWidget* list, int row) {
    return {list->item(row)->text(), list->item(row)->data(ListRows::SubtitleRole).toString()};
  }

  // Adds to what the field already holds. Typing "ay" and then "ş" gives a search for "ayş", and
  // some tests use this to replace a running search.
  void typeSearch(const QString& text) { sendText(child<QLineEdit>("customerSearch"), text); }
  // Waits out the pause and the reply.
  void settleSearch() {
    // The pause comes first and the reply second. When the text is too short to search, both are
    // already over and this returns at once.
    QTRY_VERIFY(!dialog_->searchTimer()->isActive());
    QTRY_VERIFY(!dialog_->isSearching());
  }
  // Waits until the search for q has its answer, taken or dropped.
  static void waitForAnswerTo(const QSignalSpy& answered, const QString& q) {
    // A dropped answer changes nothing on the screen, so the signal is the only sign that it has
    // been dealt with. Its first argument is the text that was searched for.
    QTRY_VERIFY(std::any_of(answered.begin(), answered.end(),
                            [&](const QList<QVariant>& args) { return args.value(0).toString() == q; }));
  }

  // The canned reply for texts starting with "ayş" has customer 5 in its first row. Besides
  // choosing, this checks that the click on the row reached the state.
  void chooseRegisteredCustomer() {
    typeSearch(QStringLiteral("ayşe"));
    settleSearch();
    auto* list = child<QListWidget>("customerResults");
    QVERIFY(list->count() > 0);
    clickFirstRow(list);
    QCOMPARE(dialog_->state().customerId, std::optional<qint64>(5));
  }

  void chooseRegisteredCustomerNamed(const QString& typed) {
    typeSearch(typed);
    settleSearch();
    auto* list = child<QListWidget>("customerResults");
    QVERIFY2(list->count() > 0, qPrintable(typed));
    clickFirstRow(list);
    QVERIFY(dialog_->state().customerId);
  }

  // The same path also serves the list of a day, so the GET requests are filtered out. What
  // remains is the number of tries to book.
  QList<LoggedRequest> postsOnly() const {
    QList<LoggedRequest> out;
    for (const auto& r : server_->requestsTo("/api/appointments"))
      if (r.method == "POST") out << r;
    return out;
  }

  // A dialog against the real stand-in server, signed in as the demo salon, on Monday at `at`.
  void openAgainst(StandInServer& standIn, const QString& staffName, QTime at) {
    auth_ = sandbox_->auth(standIn.baseUrl());
    const tenvalo::server::DemoCredentials demo;
    QVERIFY(testenv::await(auth_->login(demo.username, demo.password)));
    const QString token = *auth_->token();
    const Json staff = standIn.get(QStringLiteral("/staff"), token).member("staff");
    std::optional<qint64> staffId;
    // The database assigns the ids, so the member is looked up by name.
    for (const auto& member : staff)
      if (json::text(member, "full_name") == staffName) staffId = json::integer(member, "id");
    QVERIFY(staffId);
    // Fetches the bookings of that Monday and hands them in, as the calendar would.
    const Json day =
        standIn.get(QStringLiteral("/appointments?from=2030-01-07&to=2030-01-07"), token).member("appointments");
    dialog_ = std::make_unique<AppointmentCreateDialog>(*auth_, staff, DayList::fromList(day), staffId,
                                                        QDateTime(kMonday, at));
    dialog_->show();
    QVERIFY(testenv::waitFor([&] { return !dialog_->isLoading(); }));
    QVERIFY2(!dialog_->error(), qPrintable(dialog_->error().value_or(QString())));
  }

  void chooseService(const QString& label) {
    auto* combo = child<QComboBox>("serviceCombo");
    const int index = combo->findText(label);
    QVERIFY2(index >= 0, qPrintable(label));
    combo->setCurrentIndex(index);
    // setCurrentIndex() alone does not emit activated(), and the dialog takes a new service only
    // from a choice by the user.
    emit combo->activated(index);
  }

  // Gives -1 when the query has no row, a value no count can have. A query that gives nothing can
  // then not pass for an expected 0.
  static qint64 count(StandInServer& standIn, const QString& sql, const tenvalo::server::Params& params = {}) {
    auto row = standIn.server().db().first(sql, params);
    return row ? row->value(0).toLongLong() : -1;
  }

  void clickSave() { QTest::mouseClick(child<BusyButton>("saveButton"), Qt::LeftButton); }

 private slots:
  void initTestCase() {
    TenvaloApp::prepareApplication();
    // The setting is static and holds for the whole process, so it is made once here and taken
    // back in cleanupTestCase().
    Clock::setNowForTests(kNow);
  }
  void cleanupTestCase() { Clock::setNowForTests(std::nullopt); }

  void init() {
    sandbox_ = std::make_unique<testenv::Sandbox>();
    server_ = std::make_unique<FakeHttpServer>();
    server_->onJson("GET", "/api/services", kServices);
    server_->onJson("GET", "/api/packages", kPackages);
    // The answer depends on the text, ignoring case: "ayş…" finds two customers, "ali" finds one,
    // and everything else finds nobody, which is what the tests for new customers type.
    server_->onDynamic("GET", "/api/customers", [](const LoggedRequest& r) {
      const QString q = queryValue(r, "q").toLower();
      FakeReply reply;
      if (q.startsWith(QStringLiteral("ayş")))
        reply.body = R"({"success":true,"customers":[{"id":5,"full_name":"Ayşe Yılmaz","phone":"05321112233"},
                         {"id":6,"full_name":"Ayşegül Tan","phone":"05334445566"}]})";
      else if (q == QStringLiteral("ali"))
        reply.body = R"({"success":true,"customers":[{"id":9,"full_name":"ALI","phone":"05001112233"}]})";
      else
        reply.body = R"({"success":true,"customers":[]})";
      return reply;
    });
    server_->onJson("GET", "/api/customer-packages", R"({"success":true,"customer_packages":[]})");
    server_->onJson("GET", "/api/appointments", R"({"success":true,"appointments":[]})");
    server_->onJson("POST", "/api/appointments", R"({"success":true,"message":"Randevu oluşturuldu"})");
    // The address is known only once the server exists, so the sign-in comes last. A stub can
    // still be replaced in a test, as long as the request it answers has not been sent.
    auth_ = sandbox_->auth(server_->baseUrl());
  }
  void cleanup() {
    // The dialog goes before the window. After openInWindow() the window is its parent and would
    // delete it as a child, and dialog_ would then delete it a second time. The sign-in outlives
    // the dialog because the dialog refers to it.
    dialog_.reset();
    window_.reset();
    auth_.reset();
    server_.reset();
    sandbox_.reset();
  }

  // ------------------------------------------------------------------------------------- search

  void oneLetterSendsNothing() {
    // A search needs at least two letters. The stopped timer shows right away that nothing will
    // follow, so the test need not wait out the pause.
    open();
    typeSearch(QStringLiteral("a"));
    QVERIFY(!dialog_->isSearching());
    QVERIFY(!dialog_->searchTimer()->isActive());  // no search on its way
    QCOMPARE(server_->requestsTo("/api/customers").size(), 0);
  }

  void typingSendsOneTrimmedSearchAfterThePause() {
    open();
    QElapsedTimer sinceTyping;
    // Started before the first key, so the measured time covers the typing as well as the pause
    // and cannot be shorter than the pause alone.
    sinceTyping.start();
    typeSearch(QStringLiteral(" ayş "));
    QVERIFY(dialog_->isSearching());
    QVERIFY(child<QWidget>("searchSpinner")->isVisible());
    // 280 ms after the last change, once.
    QCOMPARE(dialog_->searchTimer()->interval(), 280);
    QVERIFY(dialog_->searchTimer()->isSingleShot());
    QVERIFY(dialog_->searchTimer()->isActive());
    // Five key presses have started the pause, but no request may leave before it ends. Afterwards
    // exactly one does, without the outer blanks.
    QCOMPARE(server_->requestsTo("/api/customers").size(), 0);
    QTRY_COMPARE(server_->requestsTo("/api/customers").size(), 1);
    QVERIFY(sinceTyping.elapsed() >= 280);
    settleSearch();
    const auto sent = server_->requestsTo("/api/customers");
    QCOMPARE(sent.size(), 1);
    QCOMPARE(queryValue(sent.first(), "q"), QStringLiteral("ayş"));
    QCOMPARE(child<QListWidget>("customerResults")->count(), 2);
    QVERIFY(!child<QWidget>("searchSpinner")->isVisible());
  }

  void goingBackToOneLetterEmptiesTheList() {
    open();
    typeSearch(QStringLiteral("ayş"));
    settleSearch();
    QVERIFY(child<QListWidget>("customerResults")->isVisible());
    // Two steps back from "ayş" leave one letter, which is below the minimum. The list and the
    // offer have to go at once, with no request and no wait.
    QTest::keyClick(child<QLineEdit>("customerSearch"), Qt::Key_Backspace);
    QTest::keyClick(child<QLineEdit>("customerSearch"), Qt::Key_Backspace);
    QVERIFY(dialog_->results().empty());
    QVERIFY(!child<QListWidget>("customerResults")->isVisible());
    QVERIFY(!child<QWidget>("newCustomerOffer")->isVisible());
  }

  void offerRow_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("offered");
    QTest::newRow("no result has the name: results and offer") << "ayş" << true;
    QTest::newRow("same name apart from case: no offer") << "ali" << false;
  }
  void offerRow() {
    QFETCH(QString, typed);
    QFETCH(bool, offered);
    open();
    typeSearch(typed);
    settleSearch();
    QVERIFY(child<QListWidget>("customerResults")->isVisible());
    QCOMPARE(child<QWidget>("newCustomerOffer")->isVisible(), offered);
    if (offered)
      QCOMPARE(child<QLabel>("newCustomerOfferText")->text(), QStringLiteral("“ayş” — Yeni müşteri oluştur"));
  }

  // The typed text becomes the name of the new customer. The phone field appears only in this
  // case, as a registered customer already has a number.
  void offerStartsANewCustomer() {
    open();
    typeSearch(QStringLiteral("ayş"));
    settleSearch();
    QTest::mouseClick(child<QWidget>("newCustomerOffer"), Qt::LeftButton);
    QVERIFY(dialog_->state().newCustomer);
    QCOMPARE(child<QLabel>("customerName")->text(), QStringLiteral("ayş"));
    QCOMPARE(child<QLabel>("customerKind")->text(), QStringLiteral("Yeni müşteri olarak kaydedilecek"));
    QVERIFY(child<QLineEdit>("phoneField")->isVisible());
  }

  // An empty answer makes the switch by itself, without a click on an offer. The card with the
  // name then takes the place of the search field.
  void nobodyFoundSwitchesToANewCustomer() {
    open();
    typeSearch(QStringLiteral("Can Öz"));
    settleSearch();
    QVERIFY(dialog_->state().newCustomer);
    QCOMPARE(child<QLabel>("customerName")->text(), QStringLiteral("Can Öz"));
    QVERIFY(child<QWidget>("customerCard")->isVisible());
    QVERIFY(!child<QLineEdit>("customerSearch")->isVisible());
  }

  // Choosing a row writes the full name into the search field, which is a change of text like
  // typing. This must not start another search, so the count of requests stays at one.
  void pickingACustomerSendsNoNewSearch() {
    open();
    chooseRegisteredCustomer();
    QCOMPARE(child<QLineEdit>("customerSearch")->text(), QStringLiteral("Ayşe Yılmaz"));
    QCOMPARE(child<QLabel>("customerKind")->text(), QStringLiteral("Kayıtlı müşteri"));
    QVERIFY(!child<QLineEdit>("phoneField")->isVisible());
    QVERIFY(!dialog_->searchTimer()->isActive());
    QCOMPARE(server_->requestsTo("/api/customers").size(), 1);
    // Its packages are asked for with the chosen service.
    QVERIFY(server_->waitForRequests(4));
    // The four requests are the services, the packages, the search and this one. It carries
    // service 10 because the first service is selected from the start.
    const auto packages = server_->requestsTo("/api/customer-packages");
    QCOMPARE(packages.size(), 1);
    QCOMPARE(queryValue(packages.first(), "customer_id"), QStringLiteral("5"));
    QCOMPARE(queryValue(packages.first(), "status"), QStringLiteral("active"));
    QCOMPARE(queryValue(packages.first(), "service_id"), QStringLiteral("10"));
  }

  // Both the id and the text have to be cleared. A name left in the field would look like a search
  // that was never sent.
  void closingTheCardReturnsToAnEmptySearch() {
    open();
    chooseRegisteredCustomer();
    QTest::mouseClick(child<QToolButton>("clearCustomer"), Qt::LeftButton);
    QVERIFY(!dialog_->state().customerId);
    QVERIFY(child<QLineEdit>("customerSearch")->isVisible());
    QCOMPARE(child<QLineEdit>("customerSearch")->text(), QString());
  }

  void lateEmptyReplyLeavesTheChosenCustomer() {
    // The first search answers late and empty; by then a customer has been chosen from a later one.
    server_->onDynamic("GET", "/api/customers", [](const LoggedRequest& r) {
      FakeReply reply;
      if (queryValue(r, "q") == QStringLiteral("ay")) {
        // The wait of 900 ms is much longer than the pause of 280 ms and a quick reply, so the
        // later search is answered and clicked while this one is still open.
        reply.delayMs = 900;
        reply.body = R"({"success":true,"customers":[]})";
      } else {
        reply.body = R"({"success":true,"customers":[{"id":5,"full_name":"Ayşe Yılmaz","phone":"0532"}]})";
      }
      return reply;
    });
    open();
    QSignalSpy answered(dialog_.get(), &AppointmentCreateDialog::searchAnswered);
    typeSearch(QStringLiteral("ay"));
    // Makes sure that the first search has really been sent. If the next letter came during the
    // pause, the first text would never be searched and there would be no late answer to test.
    QVERIFY(server_->waitForRequests(3, 2000));  // services, packages, the first search
    typeSearch(QStringLiteral("ş"));
    QVERIFY(testenv::waitFor([&] { return child<QListWidget>("customerResults")->count() == 1; }));
    auto* list = child<QListWidget>("customerResults");
    clickFirstRow(list);
    QCOMPARE(dialog_->state().customerId, std::optional<qint64>(5));
    // The checks mean something only after the old answer has arrived. An empty answer that still
    // counted would switch to a new customer, as in nobodyFoundSwitchesToANewCustomer.
    waitForAnswerTo(answered, QStringLiteral("ay"));
    QCOMPARE(dialog_->state().customerId, std::optional<qint64>(5));
    QVERIFY(!dialog_->state().newCustomer);
    QCOMPARE(child<QLabel>("customerKind")->text(), QStringLiteral("Kayıtlı müşteri"));
  }

  void lateReplyForAnOlderTextDoesNotReplaceTheList() {
    server_->onDynamic("GET", "/api/customers", [](const LoggedRequest& r) {
      FakeReply reply;
      if (queryValue(r, "q") == QStringLiteral("me")) {
        // Here the old answer is late but not empty. It has two rows while the newer one has a
        // single row, so the number of rows tells which of them is shown.
        reply.delayMs = 700;
        reply.body = R"({"success":true,"customers":[{"id":1,"full_name":"Melek"},{"id":2,"full_name":"Mert"}]})";
      } else {
        reply.body = R"({"success":true,"customers":[{"id":3,"full_name":"Mehmet"}]})";
      }
      return reply;
    });
    open();
    QSignalSpy answered(dialog_.get(), &AppointmentCreateDialog::searchAnswered);
    typeSearch(QStringLiteral("me"));
    QVERIFY(server_->waitForRequests(3, 2000));
    typeSearch(QStringLiteral("h"));
    QVERIFY(testenv::waitFor([&] { return child<QListWidget>("customerResults")->count() == 1; }));
    waitForAnswerTo(answered, QStringLiteral("me"));
    // The list belongs to the text now in the field. The two rows for "me" came after the one for
    // "meh" and must have been dropped.
    QCOMPARE(child<QListWidget>("customerResults")->count(), 1);
    QCOMPARE(json::text(dialog_->results().front(), "full_name"), QStringLiteral("Mehmet"));
  }

  void failedSearchShowsItsMessageAndKeepsTheList() {
    open();
    typeSearch(QStringLiteral("ayş"));
    settleSearch();
    // Replaces the stub only after the first search has been answered. The next letter makes it
    // "ayşe", and that search fails while the two rows of the first one stay usable.
    server_->onJson("GET", "/api/customers", R"({"success":false,"message":"Arama yapılamadı"})", 500);
    typeSearch(QStringLiteral("e"));
    settleSearch();
    QCOMPARE(child<QLabel>("errorLabel")->text(), QStringLiteral("Arama yapılamadı"));
    QCOMPARE(child<QListWidget>("customerResults")->count(), 2);
  }

  // -------------------------------------------------------------------------- staff, slots, line

  void staffComboShowsTheFirstMemberWhoGivesTheService() {
    open(3);  // Zeynep does not give the first service
    // Member 3 was asked for, but only 1 and 2 give the selected service. The first of those in
    // the list is taken, so the box does not show a member who cannot do it.
    QCOMPARE(child<QComboBox>("staffCombo")->currentText(), QStringLiteral("Ayşe Kaya"));
    QCOMPARE(child<QComboBox>("staffCombo")->count(), 2);
    // The service line has its own, narrower staff box, which shows the first name only.
    QCOMPARE(child<QComboBox>("lineStaff")->currentText(), QStringLiteral("Ayşe"));
    auto* service = child<QComboBox>("serviceCombo");
    service->setCurrentIndex(1);
    emit service->activated(1);
    // The second service is given by 2 and 3. The choice goes to the first who gives it, not back
    // to the member the dialog was opened with.
    QCOMPARE(child<QComboBox>("staffCombo")->currentText(), QStringLiteral("Mehmet Demir"));
  }

  void slotLabelsOfTheHandedInDay() {
    open(1, QTime(8, 0));
    auto* time = child<QComboBox>("timeCombo");
    QCOMPARE(time->currentText(), QStringLiteral("09:00 - Boş"));  // the calendar's 08:00 is before work
    // Searched by the beginning because the rest of the label, free or busy, is what the test
    // wants to know. The booking runs from 10:00 to 11:00, so 10:00 is busy, while 11:00 is free
    // again: the end does not belong to the booking.
    QCOMPARE(time->itemText(time->findText(QStringLiteral("10:00"), Qt::MatchStartsWith)),
             QStringLiteral("10:00 - Dolu"));
    QCOMPARE(time->itemText(time->findText(QStringLiteral("11:00"), Qt::MatchStartsWith)),
             QStringLiteral("11:00 - Boş"));
    // The time box in the service line shows the same slot as the one in the form.
    QCOMPARE(child<QComboBox>("lineTime")->currentText(), QStringLiteral("09:00 - Boş"));
  }

  void anotherDayLoadsItsOwnBookings() {
    // The handed-in bookings cover Monday only. This one is for the day after, and at noon, so the
    // kept hour has to change from free to busy once the day is loaded.
    server_->onJson("GET", "/api/appointments", R"({"success":true,"appointments":[
      {"id":60,"staff_id":1,"status":"confirmed","starts_at":"2030-01-08 12:00:00","ends_at":"2030-01-08 12:30:00"}]})");
    open(1, QTime(12, 0));
    dialog_->pickDate(kMonday.addDays(1));
    QVERIFY(testenv::waitFor([&] { return !server_->requestsTo("/api/appointments").isEmpty(); }));
    const auto sent = server_->requestsTo("/api/appointments").first();
    // One day is asked for as a range with the same first and last date.
    QCOMPARE(queryValue(sent, "from"), QStringLiteral("2030-01-08"));
    QCOMPARE(queryValue(sent, "to"), QStringLiteral("2030-01-08"));
    auto* time = child<QComboBox>("timeCombo");
    // The request is in the log before its reply has been used, so the label is waited for
    // separately.
    QVERIFY(testenv::waitFor([&] { return time->currentText() == QStringLiteral("12:00 - Dolu"); }));
    QCOMPARE(child<QPushButton>("dateField")->text(), QStringLiteral("08.01.2030"));
  }

  void savingOnAnotherDayChecksThatDaysBookings() {
    server_->onJson("GET", "/api/appointments", R"({"success":true,"appointments":[
      {"id":60,"staff_id":1,"status":"pending","starts_at":"2030-01-08 12:00:00","ends_at":"2030-01-08 13:00:00"}]})",
                    200);
    open(1, QTime(12, 0));
    chooseRegisteredCustomer();
    dialog_->pickDate(kMonday.addDays(1));
    // Saves right after the change of date, with no wait for the bookings of the new day. Noon is
    // free on Monday and busy on Tuesday, so a save that still used the old day would send the
    // request.
    testenv::await(dialog_->save());
    QCOMPARE(dialog_->error(), std::optional<QString>(QStringLiteral("Seçilen saat dolu, başka bir saat seçin")));
    QCOMPARE(postsOnly().size(), 0);
  }

  // A day off has no slots at all, not a list of busy ones. The time box is empty and disabled,
  // and save() gives a message of its own for it.
  void dayOffRefusesWithNoFreeSlot() {
    open(1, QTime(12, 0));
    chooseRegisteredCustomer();
    dialog_->pickDate(QDate(2030, 1, 12));  // Ayşe does not work on Saturdays
    QVERIFY(!child<QComboBox>("timeCombo")->isEnabled());
    QCOMPARE(child<QComboBox>("timeCombo")->count(), 0);
    testenv::await(dialog_->save());
    QCOMPARE(child<QLabel>("errorLabel")->text(), QStringLiteral("Seçilen gün için uygun saat yok"));
    QCOMPARE(postsOnly().size(), 0);
  }

  void datePickerOffersYesterdayToHalfAYearAndKeepsTheHour() {
    open(2, QTime(14, 30));
    QTest::mouseClick(child<QPushButton>("dateField"), Qt::LeftButton);
    QCalendarWidget* calendar = nullptr;
    QVERIFY(
        testenv::waitFor([&] { return (calendar = dialog_->findChild<QCalendarWidget*>()) && calendar->isVisible(); }));
    // The range is counted from the fixed clock: one day back and 180 days ahead.
    QCOMPARE(calendar->minimumDate(), kMonday.addDays(-1));
    QCOMPARE(calendar->maximumDate(), kMonday.addDays(180));
    QCOMPARE(calendar->selectedDate(), kMonday);
    // This changes the calendar widget only. The dialog takes the date when OK is pressed, which
    // the test of the dismissed picker checks from the other side.
    calendar->setSelectedDate(QDate(2030, 3, 1));
    auto* buttons = calendar->parentWidget()->findChild<QDialogButtonBox*>();
    QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
    QTRY_COMPARE(child<QPushButton>("dateField")->text(), QStringLiteral("01.03.2030"));
    // Only the date is replaced; the 14:30 the dialog was opened with stays.
    QCOMPARE(dialog_->state().starts, QDateTime(QDate(2030, 3, 1), QTime(14, 30)));
    // The first five characters are the time. Whether the slot is free is left out, as it is not
    // the point here.
    QCOMPARE(child<QComboBox>("timeCombo")->currentText().left(5), QStringLiteral("14:30"));
  }

  void dismissedDatePickerChangesNothing() {
    open(2, QTime(14, 30));
    QTest::mouseClick(child<QPushButton>("dateField"), Qt::LeftButton);
    QCalendarWidget* calendar = nullptr;
    QVERIFY(
        testenv::waitFor([&] { return (calendar = dialog_->findChild<QCalendarWidget*>()) && calendar->isVisible(); }));
    calendar->setSelectedDate(QDate(2030, 3, 1));
    auto* buttons = calendar->parentWidget()->findChild<QDialogButtonBox*>();
    QTest::mouseClick(buttons->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    // Waits until the picker is gone, so that a date taken while closing would already show in the
    // state.
    QTRY_VERIFY(!dialog_->findChild<QCalendarWidget*>());
    QCOMPARE(dialog_->state().appointmentDate, kMonday);
    QCOMPARE(child<QPushButton>("dateField")->text(), QStringLiteral("07.01.2030"));
  }

  void lineInputsAndTotals() {
    open();
    QCOMPARE(child<QLabel>("lineLabel")->text(), QStringLiteral("Kuaför > Saç Kesimi"));
    QCOMPARE(child<QLineEdit>("linePrice")->text(), QStringLiteral("150"));  // 149.9 shown rounded
    QCOMPARE(child<QLineEdit>("lineMinutes")->text(), QStringLiteral("30"));
    QCOMPARE(child<QLineEdit>("lineVat")->text(), QStringLiteral("20"));
    QCOMPARE(child<QLabel>("unitPrice")->text(), QStringLiteral("₺149,90"));
    // 20 % of the exact 149.90 is 29.98, which gives 179.88. The rounded 150 in the input would
    // give 30.00 and 180.00.
    QCOMPARE(child<QLabel>("vatAmount")->text(), QStringLiteral("₺29,98"));
    QCOMPARE(child<QLabel>("grandTotal")->text(), QStringLiteral("₺179,88"));
    retype("linePrice", QStringLiteral("100"));
    QCOMPARE(child<QLabel>("vatAmount")->text(), QStringLiteral("₺20,00"));
    QCOMPARE(child<QLabel>("grandTotal")->text(), QStringLiteral("₺120,00"));
    // Removing the line also drops the service. With no service to filter by, the staff box offers
    // all three members again.
    QTest::mouseClick(child<QToolButton>("lineRemove"), Qt::LeftButton);
    QVERIFY(!child<QWidget>("serviceTable")->isVisible());
    QCOMPARE(child<QLabel>("grandTotal")->text(), QStringLiteral("₺0,00"));
    QCOMPARE(child<QComboBox>("serviceCombo")->currentIndex(), -1);
    QCOMPARE(child<QComboBox>("staffCombo")->count(), 3);
  }

  // The widths are those of the dialog, but the layout decides by the row inside it, which is
  // narrower by the margins: 760 is just enough and 700 is not.
  void fieldsPlacement_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("sideBySide");
    QTest::newRow("wide") << 920 << true;
    QTest::newRow("just above the threshold") << 760 << true;
    QTest::newRow("narrow") << 700 << false;
    QTest::newRow("very narrow") << 480 << false;
  }
  void fieldsPlacement() {
    QFETCH(int, width);
    QFETCH(bool, sideBySide);
    open(1, QTime(12, 0), width);
    const auto* row = child<QWidget>("fieldsRow");
    const QWidget* customer = child<QWidget>("customerField");
    const QWidget* time = child<QComboBox>("timeCombo")->parentWidget();
    if (sideBySide) {
      QTRY_VERIFY(customer->y() == time->y() && time->x() > customer->x());
      QVERIFY(qAbs(customer->width() - time->width()) <= 1);  // equal columns, up to the rounding of the split
    } else {
      QTRY_VERIFY(time->y() > customer->y() && customer->x() == time->x());
    }
    QCOMPARE(dialog_->fieldsSideBySide(), sideBySide);
    // The columns stand side by side when the row is wider than 700 px. Comparing this with the
    // expectation also checks that the widths in the table lie on the right side of that limit.
    QCOMPARE(row->width() > 700, sideBySide);
  }

  // ------------------------------------------------------------------------------------ saving

  // A failed start-up load leaves no spinner: the fields show, with the failure under them.
  void failedStartUpShowsTheFieldsAndTheFailure_data() {
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("error");
    QTest::newRow("refused") << QByteArray(R"({"success":false,"message":"Hizmetler alınamadı"})") << 500
                             << QStringLiteral("Hizmetler alınamadı");
    QTest::newRow("unreadable") << QByteArray("<html>bakımda</html>") << 200
                                << QStringLiteral("Sunucu yanıtı okunamadı");
  }
  void failedStartUpShowsTheFieldsAndTheFailure() {
    QFETCH(QByteArray, reply);
    QFETCH(int, status);
    QFETCH(QString, error);
    // The second case has a success status with a page that is not JSON. The status alone must not
    // count as a successful load.
    server_->on("GET", "/api/services", FakeReply{status, reply, status == 200 ? "text/html" : "application/json"});
    open();
    QVERIFY(child<QScrollArea>("body")->isVisible());  // the fields, not the spinner
    QCOMPARE(child<QLabel>("errorLabel")->text(), error);
    QCOMPARE(child<QComboBox>("serviceCombo")->count(), 0);
    clickSave();
    // The save button still works after the failed load. With no service to choose, its own
    // refusal takes the place of the load error.
    QTRY_COMPARE(child<QLabel>("errorLabel")->text(), QStringLiteral("Hizmet seçin"));
  }

  void saveRefusalsShowUnderTheForm() {
    server_->onJson("GET", "/api/services", R"({"success":true,"services":[]})");
    open();
    // Neither a service nor a customer is chosen here. The service is checked first, so its
    // message is the one that shows.
    clickSave();
    QTRY_COMPARE(child<QLabel>("errorLabel")->text(), QStringLiteral("Hizmet seçin"));
    QVERIFY(child<QLabel>("errorLabel")->isVisible());
    QCOMPARE(postsOnly().size(), 0);
  }

  void registeredCustomerBody() {
    open();
    chooseRegisteredCustomer();
    sendText(child<QPlainTextEdit>("notesField"), QStringLiteral("  kısa kesim "));
    testenv::await(dialog_->save());
    QCOMPARE(dialog_->result(), int(QDialog::Accepted));
    QCOMPARE(postsOnly().size(), 1);
    // Compared as a whole, key order included. Price and duration are absent because they were not
    // edited, and the note has lost its outer blanks.
    QCOMPARE(
        bodyText(postsOnly().first()),
        QStringLiteral(
            R"({"service_id":10,"staff_id":1,"starts_at":"2030-01-07 12:00:00","notes":"kısa kesim","source":"panel","billing_type":"single","status":"pending","customer_id":5})"));
  }

  void newCustomerBodies_data() {
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QString>("sentPhone");
    // The service requires no phone from the user here: an empty field is sent as the fixed number
    // of this row. A typed one loses its outer blanks and keeps the inner ones.
    QTest::newRow("without phone") << ""
                                   << "05000000000";
    QTest::newRow("phone trimmed") << "  0555 123 45 67 "
                                   << "0555 123 45 67";
  }
  void newCustomerBodies() {
    QFETCH(QString, phone);
    QFETCH(QString, sentPhone);
    open();
    typeSearch(QStringLiteral("  Can Öz "));
    settleSearch();
    QVERIFY(dialog_->state().newCustomer);
    sendText(child<QLineEdit>("phoneField"), phone);
    testenv::await(dialog_->save());
    QCOMPARE(postsOnly().size(), 1);
    // The name comes from the search text without its blanks. An empty note is sent as null, not
    // as an empty string, and new_customer stands where a registered customer would have
    // customer_id.
    QCOMPARE(
        bodyText(postsOnly().first()),
        QStringLiteral(
            R"({"service_id":10,"staff_id":1,"starts_at":"2030-01-07 12:00:00","notes":null,"source":"panel","billing_type":"single","status":"pending","new_customer":{"full_name":"Can Öz","phone":"%1"}})")
            .arg(sentPhone));
  }

  void editedPriceAndDurationAreSent() {
    open();
    chooseRegisteredCustomer();
    // A comma is taken as the decimal sign, so the body has 150.5. Price and duration appear in it
    // only because both were edited.
    retype("linePrice", QStringLiteral("150,5"));
    retype("lineMinutes", QStringLiteral("60"));
    // An hour from noon does not touch the booking from 10:00 to 11:00, so the slot stays free
    // with the longer duration.
    QCOMPARE(child<QComboBox>("timeCombo")->currentText(), QStringLiteral("12:00 - Boş"));
    testenv::await(dialog_->save());
    QCOMPARE(
        bodyText(postsOnly().first()),
        QStringLiteral(
            R"({"service_id":10,"staff_id":1,"starts_at":"2030-01-07 12:00:00","notes":null,"source":"panel","billing_type":"single","price":150.5,"duration_minutes":60,"status":"pending","customer_id":5})"));
  }

  void longerDurationMakesTheStartBusy() {
    open(1, QTime(9, 0));
    chooseRegisteredCustomer();
    // The service takes 30 minutes, so a start at 09:00 ends at 09:30, before the booking at
    // 10:00.
    QCOMPARE(child<QComboBox>("timeCombo")->currentText(), QStringLiteral("09:00 - Boş"));
    retype("lineMinutes", QStringLiteral("90"));
    // With 90 minutes the end moves to 10:30 and overlaps the booking by half an hour. The label
    // has to follow the edit at once, without a new choice of the slot.
    QCOMPARE(child<QComboBox>("timeCombo")->currentText(), QStringLiteral("09:00 - Dolu"));
    testenv::await(dialog_->save());
    QCOMPARE(child<QLabel>("errorLabel")->text(), QStringLiteral("Seçilen saat dolu, başka bir saat seçin"));
    QCOMPARE(postsOnly().size(), 0);
  }

  void unreadableAmountIsRefused() {
    open();
    chooseRegisteredCustomer();
    retype("lineVat", QStringLiteral("yirmi"));
    // The total keeps the last readable rate of 20 %, so it still looks normal. The save must look
    // at the text of the input and name the field.
    QCOMPARE(child<QLabel>("grandTotal")->text(), QStringLiteral("₺179,88"));
    testenv::await(dialog_->save());
    QCOMPARE(child<QLabel>("errorLabel")->text(), QStringLiteral("KDV: Geçerli bir sayı girin."));
    QCOMPARE(postsOnly().size(), 0);
    // The field is pointed at: marked, in view and focused.
    QLineEdit* vat = child<QLineEdit>("lineVat");
    QCOMPARE(vat->property("hasError").toString(), QStringLiteral("true"));
    QTRY_VERIFY(vat->hasFocus());
    QTRY_VERIFY(testenv::wholeInView(vat));
  }

  void packageSale() {
    open();
    chooseRegisteredCustomer();
    auto* list = openPackageChoice();
    QVERIFY(list);
    // Two packages exist, but only one holds the selected service, so the other is left out.
    QCOMPARE(list->count(), 1);
    QCOMPARE(rowTexts(list, 0), (QStringList{"10 Seans Saç", "10 seans · 1500 ₺"}));
    clickFirstRow(list);
    // The click closes the choice first, and the coroutine behind it stores the package when it
    // resumes. Until then the state has none.
    QVERIFY(testenv::waitFor([&] { return dialog_->state().packageId.has_value(); }));
    QVERIFY(child<QLabel>("packageNotice")->isVisible());
    dialog_->resize(920, 1000);
    testenv::shot(dialog_.get(), QStringLiteral("appointment_create_package_tall"));
    testenv::await(dialog_->save());
    // A package sale differs from a single booking in billing_type and in the added package_id.
    QCOMPARE(
        bodyText(postsOnly().first()),
        QStringLiteral(
            R"({"service_id":10,"staff_id":1,"starts_at":"2030-01-07 12:00:00","notes":null,"source":"panel","billing_type":"sell_package","status":"pending","customer_id":5,"package_id":7})"));
  }

  void clickOutsideThePackageChoiceChoosesNothing() {
    open();
    chooseRegisteredCustomer();
    QVERIFY(openPackageChoice());
    auto* choice = dialog_->findChild<QDialog*>(QStringLiteral("packageChoice"));
    // Becomes null when the choice is deleted, so the wait below can treat a deleted and a hidden
    // choice alike without touching a dead object.
    QPointer<QDialog> guard(choice);
    // Sent to the window and not to a widget, so Qt itself finds what lies under the point near
    // the lower left corner, as with a real click.
    QTest::mouseClick(dialog_->windowHandle(), Qt::LeftButton, {}, QPoint(10, dialog_->height() - 10));
    QVERIFY(testenv::waitFor([&] { return guard.isNull() || !guard->isVisible(); }));
    QVERIFY(!dialog_->state().packageId);
    QVERIFY(!dialog_->findChild<QWidget*>(QStringLiteral("dismissCover")));
  }

  void noPackageForTheService() {
    // The only package belongs to service 11 while 10 is selected. Its service is written with
    // "id" where the other canned reply has "service_id".
    server_->onJson("GET", "/api/packages",
                    R"({"success":true,"packages":[{"id":8,"name":"Manikür","services":[{"id":11}]}]})");
    open();
    // Awaiting is possible here because no choice opens: the call shows its message and returns.
    testenv::await(dialog_->openPackageMode());
    QCOMPARE(testenv::lastSnackBar(dialog_.get()), QStringLiteral("Bu hizmet için tanımlı paket yok"));
    QVERIFY(!dialog_->findChild<QDialog*>(QStringLiteral("packageChoice")));
  }

  void secondClickWhileSavingDoesNothing() {
    // The reply takes half a second, which leaves time to look at the busy state and to try a
    // second save.
    server_->on("POST", "/api/appointments", FakeReply{200, R"({"success":true})", "application/json", 500});
    open();
    chooseRegisteredCustomer();
    clickSave();
    QVERIFY(testenv::waitFor([&] { return dialog_->isSaving(); }));
    QCOMPARE(child<BusyButton>("saveButton")->text(), QStringLiteral("…"));
    QVERIFY(!child<QPushButton>("packageButton")->isEnabled());
    // A direct call gets past the disabled button, so the guard in save() is what has to stop it.
    startDetached(dialog_->save());
    QVERIFY(!dialog_->findChild<QDialog*>());  // nothing else opened either
    QVERIFY(testenv::waitFor([&] { return dialog_->result() == QDialog::Accepted; }));
    // A second request would have reached the server while the first waited for its reply.
    QCOMPARE(postsOnly().size(), 1);
  }

  void serverRefusalKeepsTheInputs() {
    server_->onJson("POST", "/api/appointments", R"({"success":false,"message":"Bu saat kapalı"})", 422);
    open();
    chooseRegisteredCustomer();
    sendText(child<QPlainTextEdit>("notesField"), QStringLiteral("not"));
    testenv::await(dialog_->save());
    QCOMPARE(child<QLabel>("errorLabel")->text(), QStringLiteral("Bu saat kapalı"));
    dialog_->resize(920, 1000);
    testenv::shot(dialog_.get(), QStringLiteral("appointment_create_refused_tall"));
    // After a refusal the dialog stays open and the button works again. Customer, note and slot
    // are kept, so the user can correct one thing and save without entering the rest again.
    QVERIFY(!dialog_->isSaving());
    QVERIFY(child<BusyButton>("saveButton")->isEnabled());
    QCOMPARE(dialog_->result(), 0);
    QCOMPARE(dialog_->state().customerId, std::optional<qint64>(5));
    QCOMPARE(child<QPlainTextEdit>("notesField")->toPlainText(), QStringLiteral("not"));
    QCOMPARE(child<QComboBox>("timeCombo")->currentText(), QStringLiteral("12:00 - Boş"));
  }

  // The save clicked again after a failure repeats the first request's key only while that
  // request's outcome is unknown; after the server's answer it is a new action.
  void aRetriedSaveKeepsItsKeyWhileTheOutcomeIsUnknown_data() {
    QTest::addColumn<FakeReply>("first");
    QTest::addColumn<bool>("sameKey");
    // The server may have booked before the connection broke. With the same key it can recognise
    // the repeated request instead of booking twice.
    QTest::newRow("connection dropped") << FakeReply{.drop = true} << true;
    QTest::newRow("refused") << FakeReply{.status = 422, .body = R"({"success":false,"message":"Bu saat kapalı"})"}
                             << false;
  }
  void aRetriedSaveKeepsItsKeyWhileTheOutcomeIsUnknown() {
    QFETCH(FakeReply, first);
    QFETCH(bool, sameKey);
    server_->on("POST", "/api/appointments", first);
    open();
    chooseRegisteredCustomer();
    testenv::await(dialog_->save());
    QVERIFY(dialog_->error());
    QCOMPARE(dialog_->result(), 0);
    // The default reply counts as a success, so the second save closes the dialog.
    server_->on("POST", "/api/appointments", FakeReply{});
    testenv::await(dialog_->save());
    QCOMPARE(dialog_->result(), int(QDialog::Accepted));
    const QList<LoggedRequest> posts = postsOnly();
    QCOMPARE(posts.size(), 2);
    // The inputs were not touched, so both bodies are equal and only the key tells a repeat from a
    // new action.
    QCOMPARE(posts[1].body, posts[0].body);
    const QByteArray key = posts[0].headers.value("idempotency-key");
    QCOMPARE(key.size(), 32);
    QCOMPARE(posts[1].headers.value("idempotency-key") == key, sameKey);
  }

  void showResolvesTrueOnlyAfterACreation() {
    QWidget host;
    host.resize(1280, 720);
    host.show();
    // Starts as true, so the false at the end can only come from the dialog's answer.
    bool created = true;
    bool done = false;
    startDetached(showAndRecord(auth_.get(), &host, &created, &done));
    AppointmentCreateDialog* shown = nullptr;
    QVERIFY(
        testenv::waitFor([&] { return (shown = host.findChild<AppointmentCreateDialog*>()) && !shown->isLoading(); }));
    QVERIFY(shown->height() <= 662);  // 92 % of the window's 720
    QVERIFY(shown->width() <= 920);
    QTest::mouseClick(shown->findChild<QToolButton*>(QStringLiteral("titleClose")), Qt::LeftButton);
    QVERIFY(testenv::waitFor([&] { return done; }));
    QVERIFY(!created);
  }

  // A refusal, a missing customer or a time-out must be seen where the button was pressed: at the
  // default window size the line ends the body, below the fold, until it is scrolled into view.
  void errorLineComesIntoViewInTheDefaultWindow_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("error");
    const QString timeout = QStringLiteral(
        "Sunucu zamanında yanıt vermedi. İşlemin kaydedilip kaydedilmediğini kontrol ederek tekrar deneyin.");
    QTest::newRow("no customer") << QStringLiteral("no customer")
                                 << QStringLiteral("Müşteri seçin veya yeni müşteri ekleyin");
    QTest::newRow("server refusal") << QStringLiteral("refused") << QStringLiteral("Bu saat kapalı");
    QTest::newRow("time-out") << QStringLiteral("timed out") << timeout;
  }
  void errorLineComesIntoViewInTheDefaultWindow() {
    QFETCH(QString, how);
    QFETCH(QString, error);
    if (how == "refused")
      server_->onJson("POST", "/api/appointments", R"({"success":false,"message":"Bu saat kapalı"})", 422);
    if (how == "timed out") {
      // The reply comes after three seconds, beyond the limit of one second set just before the
      // save. The request has been sent by then, so the message asks the user to check whether it
      // was saved.
      server_->on("POST", "/api/appointments", FakeReply{200, R"({"success":true})", "application/json", 3000});
    }
    openInWindow();
    QCOMPARE(dialog_->size(), QSize(920, 662));
    if (how != "no customer") chooseRegisteredCustomer();
    // The fault shows at this size: the line's place is below what the body shows.
    auto* body = child<QScrollArea>("body");
    QTRY_VERIFY(body->verticalScrollBar()->maximum() > 0);
    // The body starts at the top. A scroll position above 0 later on is therefore the work of the
    // dialog.
    QCOMPARE(body->verticalScrollBar()->value(), 0);

    if (how == "timed out") auth_->client().setTimeoutMs(1000);  // the save alone, not the lists before it
    clickSave();
    QTRY_COMPARE(child<QLabel>("errorLabel")->text(), error);
    QTRY_VERIFY(errorLineInView());
    QVERIFY(body->verticalScrollBar()->value() > 0);
    testenv::shot(dialog_.get(), QStringLiteral("appointment_create_error_1280x720_") + QString(how).replace(' ', '_'));

    // Scrolled back up, a second refused save brings it into view again.
    if (how == "no customer") {
      // The second refusal has the same text as the first, so nothing in the label changes. The
      // scrolling must hang on the refusal and not on a change of the text.
      body->verticalScrollBar()->setValue(0);
      QVERIFY(!errorLineInView());
      clickSave();
      QTRY_VERIFY(errorLineInView());
    }
  }

  // Enter in a field must not press the first button it reaches (the date field used to open the
  // picker); no button of the dialog acts on Enter.
  void enterPressesNoButton_data() {
    QTest::addColumn<QString>("field");
    QTest::newRow("customer search") << "customerSearch";
    QTest::newRow("phone") << "phoneField";
    QTest::newRow("duration") << "lineMinutes";
    QTest::newRow("price") << "linePrice";
    QTest::newRow("VAT") << "lineVat";
    QTest::newRow("the date field itself, focused") << "dateField";
  }
  void enterPressesNoButton() {
    QFETCH(QString, field);
    open();
    // The phone field is visible for a new customer only, so this row first needs a search that
    // finds nobody.
    if (field == "phoneField") {
      typeSearch(QStringLiteral("Can Öz"));
      settleSearch();
      QVERIFY(dialog_->state().newCustomer);
    }
    auto* target = child<QWidget>(qPrintable(field));
    QVERIFY(target->isVisible());
    QTest::keyClick(target, Qt::Key_Return);
    // Return and the Enter of the number pad are different keys in Qt, so both are tried.
    QTest::keyClick(target, Qt::Key_Enter, Qt::KeypadModifier);
    QVERIFY(!dialog_->findChild<QDialog*>());  // no date picker, no package choice
    QVERIFY(dialog_->isVisible());
    QCOMPARE(dialog_->result(), 0);
    QVERIFY(!dialog_->error());  // the save button would have refused with a text
    QCOMPARE(testenv::lastSnackBar(dialog_.get()), QString());
    QCOMPARE(postsOnly().size(), 0);
  }

  void serviceComboShowsItsHintWithoutAService() {
    open();
    auto* combo = child<ElidingComboBox>("serviceCombo");
    QCOMPARE(combo->shownText(), QStringLiteral("Kuaför > Saç Kesimi"));
    QTest::mouseClick(child<QToolButton>("lineRemove"), Qt::LeftButton);
    QCOMPARE(combo->currentIndex(), -1);
    // The hint is shown while no entry is selected and is not an entry itself, as the index of -1
    // shows.
    QCOMPARE(combo->shownText(), QStringLiteral("Uygulanacak hizmeti seçiniz"));
  }

  // The "Saat" column is read for "Boş" or "Dolu": the label is never cut.
  void timeColumnShowsTheWholeSlotLabel_data() {
    QTest::addColumn<int>("width");
    QTest::newRow("widest dialog") << 920;
    QTest::newRow("stacked fields") << 600;
    QTest::newRow("narrow") << 480;
  }
  void timeColumnShowsTheWholeSlotLabel() {
    QFETCH(int, width);
    open(1, QTime(10, 0), width);  // Ayşe is booked 10:00 to 11:00
    auto* time = child<ElidingComboBox>("lineTime");
    // The slot with the longer word for busy is used, and the comparison is with the text as
    // drawn. Retried because the columns get their widths only when the layout has run.
    QTRY_COMPARE(time->shownText(), QStringLiteral("10:00 - Dolu"));
    QVERIFY(time->geometry().right() <= child<QWidget>("serviceTable")->width());
  }

  // Closed while its save runs: the save ends at the guard and touches nothing of the dialog.
  void closedWhileSavingEndsQuietly() {
    server_->on("POST", "/api/appointments", FakeReply{200, R"({"success":true})", "application/json", 400});
    open();
    chooseRegisteredCustomer();
    testenv::Ended ended = testenv::Ended::notYet;
    testenv::recordEnd(dialog_->save(), &ended);
    // save() runs up to its first wait inside the call, so the flag is already set here without
    // any event processing.
    QVERIFY(dialog_->isSaving());
    // The dialog may be destroyed only after the request has reached the server. Before that, the
    // test would cover a save that was never sent.
    QVERIFY(server_->waitForRequests(5, 2000));  // services, packages, search, packages, the save
    dialog_.reset();
    QTRY_VERIFY(ended != testenv::Ended::notYet);
    // Tells apart a coroutine stopped because its dialog was gone from one that ran to its end.
    QVERIFY(ended == testenv::Ended::viewGone);
    QCOMPARE(postsOnly().size(), 1);
  }

  // ------------------------------------------------------------------------ against the stand-in

  void closedTimeIsRefusedAndLeavesNoCustomerBehind() {
    StandInServer standIn;
    // The block has no staff member and still closes the hour for the member booked below. It is
    // inserted before the dialog opens, yet nothing in the bookings handed in tells the dialog
    // about it.
    standIn.server().db().exec(
        QStringLiteral("INSERT INTO calendar_blocks (firm_id, staff_id, starts_at, ends_at, reason)"
                       " SELECT id, NULL, '2030-01-07 12:00:00', '2030-01-07 13:00:00', 'Toplantı'"
                       " FROM firms WHERE name = 'Demo Güzellik Salonu'"));
    openAgainst(standIn, QStringLiteral("Burak Demir"), QTime(12, 0));
    chooseService(QStringLiteral("Kesim > Erkek Saç Kesimi"));
    typeSearch(QStringLiteral("Yeni Danışan"));
    settleSearch();
    QVERIFY(dialog_->state().newCustomer);
    sendText(child<QLineEdit>("phoneField"), QStringLiteral("0555 000 11 22"));
    testenv::await(dialog_->save());
    QCOMPARE(child<QLabel>("errorLabel")->text(),
             QStringLiteral("Seçilen saat takvimde kapalı, başka bir saat seçin."));
    QVERIFY(!dialog_->isSaving());
    QVERIFY(child<BusyButton>("saveButton")->isEnabled());
    QVERIFY(dialog_->state().newCustomer);
    QCOMPARE(child<QLineEdit>("phoneField")->text(), QStringLiteral("0555 000 11 22"));
    // The dialog knows bookings but not this block, so the slot still looks free and only the
    // server can refuse it.
    QCOMPARE(child<QComboBox>("timeCombo")->currentText(), QStringLiteral("12:00 - Boş"));
    // The customer and the appointment are stored together or not at all. A customer left over
    // from the refused save would be a duplicate after the next one.
    QCOMPARE(count(standIn, QStringLiteral("SELECT COUNT(*) FROM customers WHERE full_name = 'Yeni Danışan'")), 0);

    // Moved out of the closed hour, the same inputs book.
    auto* time = child<QComboBox>("timeCombo");
    // The block ends at 13:00, and that start is allowed because the end is not part of it.
    const int free = time->findText(QStringLiteral("13:00 - Boş"));
    time->setCurrentIndex(free);
    emit time->activated(free);
    testenv::await(dialog_->save());
    QCOMPARE(dialog_->result(), int(QDialog::Accepted));
    // Exactly one customer after two saves with the same inputs, and with the phone as typed.
    QCOMPARE(count(standIn,
                   QStringLiteral(
                       "SELECT COUNT(*) FROM customers WHERE full_name = 'Yeni Danışan' AND phone = '0555 000 11 22'")),
             1);
  }

  void editedDurationSetsTheEnd() {
    StandInServer standIn;
    openAgainst(standIn, QStringLiteral("Burak Demir"), QTime(15, 0));
    chooseService(QStringLiteral("Kesim > Erkek Saç Kesimi"));
    chooseRegisteredCustomerNamed(QStringLiteral("Oğuz"));
    // Starting at 15:00, 75 minutes end at 16:15. The end is worked out on the server's side from
    // the duration, since the dialog sends no end time.
    retype("lineMinutes", QStringLiteral("75"));
    testenv::await(dialog_->save());
    QCOMPARE(dialog_->result(), int(QDialog::Accepted));
    auto row = standIn.server().db().first(
        QStringLiteral("SELECT ends_at FROM appointments WHERE starts_at = '2030-01-07 15:00:00'"));
    QVERIFY(row);
    QCOMPARE(row->value(0).toString(), QStringLiteral("2030-01-07 16:15:00"));
  }

  void packageSaleCountsAsTheFirstSession() {
    StandInServer standIn;
    openAgainst(standIn, QStringLiteral("Elif Şahin"), QTime(11, 0));
    chooseService(QStringLiteral("Cilt Bakımı > Cilt Bakımı"));
    chooseRegisteredCustomerNamed(QStringLiteral("Merve"));
    auto* list = openPackageChoice();
    QVERIFY(list);
    QCOMPARE(list->count(), 1);
    QCOMPARE(rowTexts(list, 0), (QStringList{"10 Seans Cilt Bakımı", "10 seans · 6500 ₺"}));
    clickFirstRow(list);
    QVERIFY(testenv::waitFor([&] { return dialog_->state().packageId.has_value(); }));
    testenv::await(dialog_->save());
    QCOMPARE(dialog_->result(), int(QDialog::Accepted));
    // The newest package of the customer is the one just sold; older ones may exist in the demo
    // data.
    auto row = standIn.server().db().first(QStringLiteral(
        "SELECT cp.sessions_total, cp.remaining FROM customer_packages cp JOIN customers c ON c.id = cp.customer_id"
        " WHERE c.full_name = 'Merve Işık' ORDER BY cp.id DESC LIMIT 1"));
    QVERIFY(row);
    QCOMPARE(row->value(0).toLongLong(), 10);
    // The appointment booked together with the sale uses up one session at once, which leaves 9 of
    // 10.
    QCOMPARE(row->value(1).toLongLong(), 9);
  }

  // ------------------------------------------------------------------------------------ looks

  void screenshots() {
    // Makes pictures for looking at and compares nothing itself. The steps build on each other:
    // one dialog goes from search to registered customer to new customer, in wide and narrow
    // layout.
    open(1, QTime(12, 0), 920);
    typeSearch(QStringLiteral("ayş"));
    settleSearch();
    testenv::shot(dialog_.get(), QStringLiteral("appointment_create_search_wide"));
    auto* list = child<QListWidget>("customerResults");
    clickFirstRow(list);
    testenv::shot(dialog_.get(), QStringLiteral("appointment_create_registered_wide"));
    dialog_->resize(600, 760);
    testenv::shot(dialog_.get(), QStringLiteral("appointment_create_registered_narrow"));
    // The search field is hidden while a customer is chosen, so the card has to be closed before
    // the next name can be typed.
    QTest::mouseClick(child<QToolButton>("clearCustomer"), Qt::LeftButton);
    typeSearch(QStringLiteral("Can Öz"));
    settleSearch();
    testenv::shot(dialog_.get(), QStringLiteral("appointment_create_new_narrow"));
    dialog_->resize(920, 760);
    testenv::shot(dialog_.get(), QStringLiteral("appointment_create_new_wide"));
  }
};

// As the class sits in this .cpp, the generated .moc below has to be included for its slots to be
// found.
TENVALO_TEST_MAIN(AppointmentCreateDialogTest)
#include "appointment_create_dialog.moc"
