/*
 * Drives the appointments page against a scripted HTTP server and checks what it requests, what it
 * draws and where it scrolls. Calendar ties sandbox, server, auth service and page together; its
 * handlers look up failures and delays by day when a request arrives, so a test can let the first
 * load pass and script what follows. The usual path is to fix the clock, build a Calendar, press a
 * button, settle until loading ends, then compare requests, lists and blocks. The clock must be
 * set before the Calendar is built, because the first load is for today.
 */
#include "views/calendar/appointments_screen.h"

#include "core/calendar/calendar_grid.h"
#include "core/clock.h"
#include "support/await.h"
#include "support/fake_http_server.h"
#include "support/runner/test_main.h"
#include "support/stand_in_server.h"
#include "support/test_env.h"
#include "support/ui/shot.h"
#include "support/ui/snack_bars.h"
#include "tenvalo_app.h"
#include "views/calendar/calendar_grid.h"
#include "views/calendar/staff_filter_dialog.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QUrlQuery>

#include <functional>
#include <memory>

namespace {

const QDate kToday(2024, 3, 12);  // a Tuesday
// 10:00 lies 120 minutes below the top of the grid, which stands for 08:00; the line positions and
// scroll offsets expected further down are counted from there.
const QDateTime kDayPageNow(kToday, QTime(10, 0));

// Both flags are the number 1, a form the page keeps; keptStaffAndLabel goes through the forms it
// drops.
Json staffMember(qint64 id, const char* name) {
  return {{"id", id}, {"full_name", name}, {"is_active", 1}, {"can_take_appointments", 1}};
}

Json threeStaff() {
  return Json::array({staffMember(1, "Elif Kaya"), staffMember(2, "Can Demir"), staffMember(3, "Deniz Ak")});
}

QByteArray okWith(const char* key, const Json& list) {
  return QByteArray::fromStdString(Json({{"success", true}, {key, list}}).dump());
}

// Two appointments of the day, their ids telling the day apart (day of month × 10 + 1, + 2).
Json dayList(QDate day) {
  // The times carry the requested date, so one script serves whichever day the page asks for.
  const auto at = [&](const char* time) { return json::str(day.toString("yyyy-MM-dd ") + time); };
  // 12 March gives 121 and 122, 13 March 131 and 132. The month plays no part, so 1 May and 1 June
  // share the ids 11 and 12: ids tell days apart within one month.
  const qint64 base = day.day() * 10;
  return Json::array({{{"id", base + 1},
                       {"staff_id", 1},
                       {"starts_at", at("09:00:00")},
                       {"ends_at", at("09:45:00")},
                       {"status", "pending"},
                       {"customer_name", "Ayşe Yılmaz"},
                       {"customer_phone", "05321112233"},
                       {"service_name", "Saç Kesimi"},
                       {"staff_name", "Elif Kaya"}},
                      {{"id", base + 2},
                       {"staff_id", 2},
                       {"starts_at", at("11:00:00")},
                       {"ends_at", at("12:00:00")},
                       {"status", "confirmed"},
                       {"customer_name", "Mert Can"},
                       {"service_name", "Sakal"},
                       {"staff_name", "Can Demir"},
                       {"service_color", "#0EA5E9"}}});
}

// Reads the from parameter alone, since the page asks for a single day and sends the same date in
// to. A request without it yields an invalid date, which matches no expected day.
QDate dayOf(const LoggedRequest& request) {
  return QDate::fromString(QUrlQuery(QString::fromUtf8(request.query())).queryItemValue("from"), "yyyy-MM-dd");
}

// An entry without an id becomes -1 rather than being skipped, so a list comparison still shows
// that it was there.
QList<qint64> idsOf(const Json& list) {
  QList<qint64> ids;
  for (const Json& a : list) ids << json::integerOr(a, "id", -1);
  return ids;
}
QList<qint64> idsOf(const DayAppointments& list) {
  QList<qint64> ids;
  for (const DayAppointment& a : *list) ids << a.id.value_or(-1);
  return ids;
}

// A calendar against a scripted server: staff as given, each day its own two appointments.
struct Calendar {
  // The order of these members matters. They are destroyed in reverse, so the page goes before the
  // auth service it was built on, and that service before the server and the sandbox.
  testenv::Sandbox sandbox;
  FakeHttpServer server;
  std::unique_ptr<AuthService> auth;
  std::unique_ptr<AppointmentsScreen> screen;
  // Both maps are read as a request comes in. An entry added after the constructor has returned
  // leaves the first load alone and shapes the next request for that day.
  QMap<QDate, int> delays;    // ms before a day's reply
  QMap<QDate, int> failures;  // status of a refused day
  // To hit the first staff request this must be true before start(), which is what startNow =
  // false is for.
  bool staffFails = false;

  // The handlers capture this, so a Calendar has to stay at the address where it was built. With
  // startNow the constructor ends with the first load settled, and tests can count requests from a
  // known state: one for staff, one for the day.
  explicit Calendar(Json staff = threeStaff(), QSize size = QSize(1280, 720), bool startNow = true) {
    server.onDynamic("GET", "/api/staff", [this, staff](const LoggedRequest&) {
      if (staffFails) return FakeReply{500, R"({"success":false,"message":"Personel alınamadı"})"};
      return FakeReply{200, okWith("staff", staff)};
    });
    server.onDynamic("GET", "/api/appointments", [this](const LoggedRequest& r) {
      const QDate day = dayOf(r);
      FakeReply reply{200, okWith("appointments", dayList(day))};
      if (failures.contains(day))
        reply = FakeReply{failures[day], R"({"success":false,"message":"Randevular alınamadı"})"};
      // The delay is put on whichever reply was chosen, so a refused day can be late as well.
      reply.delayMs = delays.value(day, 0);
      return reply;
    });
    auth = sandbox.auth(server.baseUrl());
    if (startNow) start(size);
  }
  // Exposure is awaited before the load, so tests that count paints or read scroll offsets start
  // from a page that is really on screen.
  void start(QSize size = QSize(1280, 720)) {
    screen = std::make_unique<AppointmentsScreen>(PageContext{PanelPage::appointments, *auth});
    screen->resize(size);
    screen->show();
    QVERIFY(QTest::qWaitForWindowExposed(screen.get()));
    settle();
  }
  // Spins the event loop until the page is no longer loading. It returns at once if no load has
  // begun, so it belongs after an action that starts one directly.
  void settle() { QTRY_VERIFY(!screen->loading()); }
  int dayRequests() const { return server.requestsTo("/api/appointments").size(); }
  int staffRequests() const { return server.requestsTo("/api/staff").size(); }
  CalendarGridBody* body() const { return screen->grid()->body(); }
};

// Stands in for the new-appointment dialog: records what it was handed, answers as told.
struct CreateCall {
  Json staff;
  DayAppointments appointments;
  std::optional<qint64> staffId;
  QDateTime startsAt;
  // A call overwrites the whole record, so the recorders pass the old count plus one along with
  // the new values.
  int calls = 0;
};
// A QCoro task starts running when it is called, so this one is already finished when the page
// awaits it and adds no delay of its own.
QCoro::Task<bool> answerCreate(bool result) { co_return result; }

// Waits for the dialog to be both created and visible, since it may exist before it is shown. On a
// timeout the result is null even if a hidden dialog was found, so callers check it before use.
StaffFilterDialog* openFilter(AppointmentsScreen& screen) {
  screen.staffButton()->click();
  StaffFilterDialog* dialog = nullptr;
  if (!testenv::waitFor([&] { return (dialog = screen.findChild<StaffFilterDialog*>()) && dialog->isVisible(); }))
    return nullptr;
  return dialog;
}

// Tells of each event of one type as it reaches an object, before the object handles it.
class EventWatch : public QObject {
 public:
  // The callback runs while the watched object is still in its old state. Whatever the callback
  // refers to must outlive the watch.
  EventWatch(QObject* watched, QEvent::Type type, std::function<void()> seen) : type_(type), seen_(std::move(seen)) {
    watched->installEventFilter(this);
  }
  // Returning false lets the event go on to its object. With true a watched widget would never get
  // its paint event and would stay undrawn.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == type_) seen_();
    return false;
  }

 private:
  QEvent::Type type_;
  std::function<void()> seen_;
};

// Returns straight after the click: the click may close the dialog, and the loop must not go on
// over its buttons.
void pressDialogButton(QDialog* dialog, const QString& text) {
  for (QPushButton* b : dialog->findChildren<QPushButton*>())
    if (b->text() == text) return b->click();
  QFAIL(qPrintable("no button " + text));
}

}  // namespace

// Qt Test runs the private slots one by one and feeds a test from the slot of the same name ending
// in _data. The tests build their own page and server, so no request count or filter carries over
// from one to the next.
class AppointmentsScreenTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    TenvaloApp::prepareApplication();
    // Local time with a daylight-saving change, so a day step by 24 hours would show.
    qputenv("TZ", "Europe/Berlin");
    // Makes the C library read the changed TZ; a zone it had already loaded would otherwise stay
    // in force.
    tzset();
  }
  // Runs before each test and each data row. A test that needs another time sets it again before
  // it builds its page.
  void init() { Clock::setNowForTests(kDayPageNow); }
  // Runs after a failed test too, so a fixed time cannot leak into the next one.
  void cleanup() { Clock::setNowForTests(std::nullopt); }

  // The rows pin down which flag values count as yes and how the button names the staff that
  // remain.
  void keptStaffAndLabel_data() {
    QTest::addColumn<QByteArray>("staff");
    QTest::addColumn<QList<qint64>>("columns");
    QTest::addColumn<QString>("button");
    QTest::newRow("three members")
        << QByteArray(
               R"([{"id":1,"full_name":"ilkay Su","is_active":1},{"id":2,"full_name":"B","is_active":true,"can_take_appointments":null},{"id":3,"full_name":"C","is_active":1,"can_take_appointments":true}])")
        << QList<qint64>{1, 2, 3} << "ILKAY SU +2";
    // The text "1" is not accepted for either flag, and 0 is a no, so just member 2 is left and
    // the label has no "+".
    QTest::newRow("flags drop members")
        << QByteArray(
               R"([{"id":1,"full_name":"A","is_active":"1"},{"id":2,"full_name":"Bora","is_active":1,"can_take_appointments":1},{"id":3,"full_name":"C","is_active":1,"can_take_appointments":0},{"id":4,"full_name":"D","is_active":1,"can_take_appointments":"1"}])")
        << QList<qint64>{2} << "BORA";
    QTest::newRow("nobody takes appointments")
        << QByteArray(
               R"([{"id":1,"full_name":"A","is_active":0},{"id":2,"full_name":"B","is_active":1,"can_take_appointments":false}])")
        << QList<qint64>{} << "PERSONEL";
    // An empty list ends the same way as a list where nobody qualifies: the general label and a
    // message in place of the grid.
    QTest::newRow("empty list") << QByteArray("[]") << QList<qint64>{} << "PERSONEL";
  }
  void keptStaffAndLabel() {
    QFETCH(QByteArray, staff);
    QFETCH(QList<qint64>, columns);
    QFETCH(QString, button);
    Calendar c(Json::parse(staff.toStdString()));
    QCOMPARE(idsOf(c.screen->staff()), columns);
    QCOMPARE(c.screen->staffButton()->text(), button);
    if (columns.isEmpty()) {
      QCOMPARE(c.screen->body()->currentWidget(), c.screen->messageLabel());
      QCOMPARE(c.screen->messageLabel()->text(), QString("Randevu alabilen personel bulunamadı"));
    } else {
      QCOMPARE(c.screen->body()->currentWidget(), c.screen->grid());
      QCOMPARE(c.screen->grid()->header()->names().size(), columns.size());
    }
  }

  void firstLoadAsksForTodayAndBothLists() {
    Calendar c;
    QCOMPARE(c.staffRequests(), 1);
    // value(0) yields a default request when the list is empty, so a page that asked for nothing
    // fails the comparison instead of reading past the end.
    QCOMPARE(c.server.requestsTo("/api/appointments").value(0).query(), QByteArray("from=2024-03-12&to=2024-03-12"));
    QCOMPARE(c.screen->dayButton()->text(), QString("12.03.2024 Salı"));
    QCOMPARE(c.screen->staffFilter(), (std::set<qint64>{1, 2, 3}));
    QCOMPARE(c.body()->blocks().size(), size_t(2));
  }

  void nextDayLoadsThatDayOnly() {
    Calendar c;
    c.screen->nextButton()->click();
    // Checked before settle(): the label follows the click and does not wait for the reply.
    QCOMPARE(c.screen->dayButton()->text(), QString("13.03.2024 Çarşamba"));
    c.settle();
    QCOMPARE(c.dayRequests(), 2);
    QCOMPARE(c.server.requestsTo("/api/appointments").last().query(), QByteArray("from=2024-03-13&to=2024-03-13"));
    // The staff list was fetched by the first load and is reused; a day change costs one request.
    QCOMPARE(c.staffRequests(), 1);
    QCOMPARE(idsOf(c.screen->appointments()), (QList<qint64>{131, 132}));
  }

  void dayStepsAreCalendarDaysAcrossClockChanges_data() {
    QTest::addColumn<QDate>("from");
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("label");
    // In Berlin this day has 25 hours. Midnight plus 24 hours would be 23:00 on the same 27
    // October, and the label would not move.
    QTest::newRow("into the 25-hour day and out") << QDate(2024, 10, 27) << 1 << "28.10.2024 Pazartesi";
    QTest::newRow("back over the 25-hour day") << QDate(2024, 10, 28) << -1 << "27.10.2024 Pazar";
    QTest::newRow("over the 23-hour day") << QDate(2024, 3, 31) << 1 << "01.04.2024 Pazartesi";
  }
  void dayStepsAreCalendarDaysAcrossClockChanges() {
    QFETCH(QDate, from);
    QFETCH(int, step);
    QFETCH(QString, label);
    // Must come before the Calendar, which opens on the clock's day; the step is then taken from
    // that day.
    Clock::setNowForTests(QDateTime(from, QTime(12, 0)));
    Calendar c;
    (step > 0 ? c.screen->nextButton() : c.screen->previousButton())->click();
    QCOMPARE(c.screen->dayButton()->text(), label);
    c.settle();
    QCOMPARE(dayOf(c.server.requestsTo("/api/appointments").last()), from.addDays(step));
  }

  void todayAndPickerChangeTheDay() {
    Calendar c;
    c.screen->shiftDay(-3);
    c.settle();
    c.screen->todayButton()->click();
    c.settle();
    QCOMPARE(c.screen->selectedDay(), kToday);

    c.screen->dayButton()->click();
    QDialog* picker = nullptr;
    QTRY_VERIFY((picker = c.screen->findChild<QDialog*>("datePicker")) && picker->isVisible());
    auto* calendar = picker->findChild<QCalendarWidget*>();
    // The range is counted in days, not years. With 29 February 2024 in between, 365 days back
    // from 12 March 2024 is 13 March 2023, while 365 days ahead is 12 March 2025.
    QCOMPARE(calendar->minimumDate(), kToday.addDays(-365));
    QCOMPARE(calendar->maximumDate(), kToday.addDays(365));
    QCOMPARE(calendar->selectedDate(), kToday);
    calendar->setSelectedDate(QDate(2024, 5, 1));
    picker->accept();
    // The page takes the picked day over after the dialog has closed, so this is polled rather
    // than compared once.
    QTRY_COMPARE(c.screen->selectedDay(), QDate(2024, 5, 1));
    c.settle();
    QCOMPARE(dayOf(c.server.requestsTo("/api/appointments").last()), QDate(2024, 5, 1));

    // Counted after the last load has settled, so a request caused by the cancelled picker would
    // show up as a difference.
    const int before = c.dayRequests();
    c.screen->dayButton()->click();
    QTRY_VERIFY((picker = c.screen->findChild<QDialog*>("datePicker")) && picker->isVisible());
    picker->findChild<QCalendarWidget*>()->setSelectedDate(QDate(2024, 6, 1));
    picker->reject();
    QTRY_VERIFY(!c.screen->findChild<QDialog*>("datePicker"));  // the flow has ended
    QVERIFY(!c.screen->loading());
    QCOMPARE(c.screen->selectedDay(), QDate(2024, 5, 1));
    QCOMPARE(c.dayRequests(), before);
  }

  void searchNarrowsBlocksOnly_data() {
    QTest::addColumn<QString>("search");
    QTest::addColumn<int>("blocks");
    // The search ignores case and may span the customer's and the service's name: "Ayşe Yılmaz"
    // and "Saç Kesimi" belong to the same appointment.
    QTest::newRow("across customer and service") << "yılmaz SAÇ" << 1;
    QTest::newRow("capital I is not Turkish dotless ı") << "YILMAZ" << 0;
    QTest::newRow("staff name") << "can demir" << 1;
    // The first customer's number does begin with 0532, so a hit here would mean that the phone
    // had become part of the searched text.
    QTest::newRow("phone is not searched") << "0532" << 0;
    QTest::newRow("nothing matches") << "manikür" << 0;
    QTest::newRow("cleared") << "" << 2;
  }
  void searchNarrowsBlocksOnly() {
    QFETCH(QString, search);
    QFETCH(int, blocks);
    Calendar c;
    c.screen->searchField()->setText(search);
    // Compared without waiting: the blocks are narrowed within setText, from the list already
    // held. The lines below show that columns, requests and the list itself stay as they were.
    QCOMPARE(int(c.body()->blocks().size()), blocks);
    QCOMPARE(c.screen->grid()->header()->names().size(), 3);
    QCOMPARE(c.screen->body()->currentWidget(), c.screen->grid());
    QCOMPARE(c.dayRequests(), 1);
    QCOMPARE(c.screen->appointments()->size(), size_t(2));
  }

  void searchFilterAndZoomStayAcrossDays() {
    Calendar c;
    c.screen->searchField()->setText("ayşe");
    c.screen->zoomInButton()->click();
    c.screen->nextButton()->click();
    c.settle();
    QCOMPARE(c.screen->searchField()->text(), QString("ayşe"));
    // Both days have one appointment of Ayşe's, so a single block shows that the search was
    // applied to the newly loaded list too.
    QCOMPARE(c.body()->blocks().size(), size_t(1));
    QVERIFY(qAbs(c.screen->zoom() - 1.15) < 1e-9);
  }

  void filterDialogWorksOnACopy() {
    Calendar c;
    StaffFilterDialog* dialog = openFilter(*c.screen);
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), QString("Personel Filtrele"));
    QCOMPARE(dialog->boxes().size(), 3);
    for (QCheckBox* box : dialog->boxes()) QVERIFY(box->isChecked());
    // Clearing the first and third box leaves staff member 2, the one remaining id once "Uygula"
    // is pressed below.
    dialog->boxes()[0]->click();
    dialog->boxes()[2]->click();
    QCOMPARE(c.screen->staffFilter(), (std::set<qint64>{1, 2, 3}));  // nothing changes before "Uygula"
    pressDialogButton(dialog, "İptal");
    QTRY_VERIFY(!c.screen->findChild<StaffFilterDialog*>());  // the flow has ended
    QCOMPARE(c.screen->staffFilter(), (std::set<qint64>{1, 2, 3}));
    QCOMPARE(c.screen->staffButton()->text(), QString("ELIF KAYA +2"));

    dialog = openFilter(*c.screen);
    QVERIFY(dialog);
    for (QCheckBox* box : dialog->boxes()) QVERIFY(box->isChecked());  // the old filter, not the cancelled ticks
    dialog->boxes()[0]->click();
    dialog->boxes()[2]->click();
    pressDialogButton(dialog, "Uygula");
    QTRY_COMPARE(c.screen->staffFilter(), (std::set<qint64>{2}));
    QCOMPARE(c.screen->staffButton()->text(), QString("CAN DEMIR"));
    QCOMPARE(c.screen->grid()->header()->names(), QStringList{"CAN DEMIR"});
    // Of the day's two appointments just 122 belongs to staff member 2. The filter works on the
    // list already loaded, so the request count stays at 1.
    QCOMPARE(c.body()->blocks().size(), size_t(1));
    QCOMPARE(c.dayRequests(), 1);
  }

  // An empty choice is turned into the full set of ids, not kept as an empty filter, so the grid
  // is never left without columns and the next dialog opens with its boxes ticked.
  void applyingNoTickShowsEveryone() {
    Calendar c;
    StaffFilterDialog* dialog = openFilter(*c.screen);
    QVERIFY(dialog);
    for (QCheckBox* box : dialog->boxes()) box->click();
    pressDialogButton(dialog, "Uygula");
    QTRY_VERIFY(!c.screen->findChild<StaffFilterDialog*>() || !c.screen->findChild<StaffFilterDialog*>()->isVisible());
    QCOMPARE(c.screen->staffFilter(), (std::set<qint64>{1, 2, 3}));
    QCOMPARE(c.screen->grid()->header()->names().size(), 3);
    // The closed dialog may linger as a child of the page. Unless it is gone, the search in
    // openFilter could come upon it instead of the new one.
    QTRY_VERIFY(!c.screen->findChild<StaffFilterDialog*>());
    dialog = openFilter(*c.screen);
    QVERIFY(dialog);
    for (QCheckBox* box : dialog->boxes()) QVERIFY(box->isChecked());
    pressDialogButton(dialog, "İptal");
  }

  // The filter closes without a result on a tap outside it, like "İptal".
  void tapOutsideTheFilterChangesNothing() {
    Calendar c;
    StaffFilterDialog* dialog = openFilter(*c.screen);
    QVERIFY(dialog);
    QVERIFY(!dialog->isModal());
    dialog->boxes()[0]->click();
    // The click goes to the window rather than to a chosen widget, so it reaches whatever lies at
    // that point, as a real tap would.
    QTest::mouseClick(c.screen->windowHandle(), Qt::LeftButton, {}, QPoint(10, 10));
    QTRY_VERIFY(!c.screen->findChild<StaffFilterDialog*>());
    QCOMPARE(c.screen->staffFilter(), (std::set<qint64>{1, 2, 3}));
    QCOMPARE(c.screen->grid()->header()->names().size(), 3);
    QVERIFY(!c.screen->findChild<QWidget*>("dismissCover"));
  }

  // The page goes while its day loads: the load ends at the guard and touches nothing of it.
  void closedWhileItsDayLoadsEndsQuietly() {
    Calendar c;
    // Set after the first load, so just the load started below is slow. Its 400 ms leave time to
    // destroy the page while the reply is still pending.
    c.delays[kToday] = 400;
    testenv::Ended ended = testenv::Ended::notYet;
    testenv::recordEnd(c.screen->loadDay(), &ended);
    QVERIFY(c.screen->loading());
    QVERIFY(c.server.waitForRequests(3));  // staff, the first day, this load
    c.screen.reset();
    QTRY_VERIFY(ended != testenv::Ended::notYet);
    QVERIFY(ended == testenv::Ended::viewGone);
  }

  // The dialog's answer is the sole signal for a reload: true fetches the day again, false leaves
  // the list as it is.
  void dialogResultDecidesTheReload_data() {
    QTest::addColumn<bool>("result");
    QTest::addColumn<int>("reloads");
    QTest::newRow("created") << true << 1;
    QTest::newRow("closed without a change") << false << 0;
  }
  void dialogResultDecidesTheReload() {
    QFETCH(bool, result);
    QFETCH(int, reloads);
    Calendar c;
    // Shared between the test and the callback the page holds, so the record stays valid for as
    // long as either of them needs it.
    auto call = std::make_shared<CreateCall>();
    c.screen->setCreateDialog(
        [call, result](Json staff, DayAppointments list, std::optional<qint64> staffId, QDateTime at) {
          *call = {staff, list, staffId, at, call->calls + 1};
          return answerCreate(result);
        });
    c.screen->newButton()->click();
    QTRY_COMPARE(call->calls, 1);
    // The reload, when there is one, starts at once.
    QCOMPARE(c.screen->loading(), reloads > 0);
    c.settle();
    QCOMPARE(c.dayRequests(), 1 + reloads);
  }

  void createIsHandedTheWholeListsAndTheStart() {
    Calendar c;
    auto call = std::make_shared<CreateCall>();
    c.screen->setCreateDialog([call](Json staff, DayAppointments list, std::optional<qint64> staffId, QDateTime at) {
      *call = {staff, list, staffId, at, call->calls + 1};
      return answerCreate(false);
    });
    c.screen->searchField()->setText("ayşe");
    c.screen->shiftDay(-2);  // a past day
    c.settle();
    c.screen->newButton()->click();
    QTRY_COMPARE(call->calls, 1);
    // The button offers the shown day with the clock's time of day: 10 March at 10:00, although
    // today is the 12th.
    QCOMPARE(call->startsAt, QDateTime(kToday.addDays(-2), QTime(10, 0)));
    // The button stands for no column, so no staff member is preselected; the click on a cell
    // further down does pass one.
    QVERIFY(!call->staffId);
    QCOMPARE(call->staff.size(), size_t(3));
    QCOMPARE(idsOf(call->appointments), (QList<qint64>{101, 102}));  // not narrowed by the search

    // A free cell: second column, the row of 13:30.
    const double row = c.screen->grid()->scale().rowHeight();
    // Puts the grid at a known place first, since the page may have been scrolled by an earlier
    // load.
    c.screen->grid()->scrollArea()->verticalScrollBar()->setValue(0);
    // x = 342 is past the 72 pixels left of the columns and one column of 240, so it falls in the
    // second. y is the middle of row 11, and with half-hour rows from 08:00 that is 08:00 + 11 ×
    // 30 min = 13:30.
    QTest::mouseClick(c.body(), Qt::LeftButton, {}, QPoint(72 + 240 + 30, int(row * 11 + row / 2)));
    QTRY_COMPARE(call->calls, 2);
    QCOMPARE(call->staffId, std::optional<qint64>(2));
    QCOMPARE(call->startsAt, QDateTime(kToday.addDays(-2), QTime(13, 30)));

    // A block opens no new-appointment dialog.
    const QRectF block = c.body()->blocks().front().rect;
    QTest::mouseClick(c.body(), Qt::LeftButton, {}, block.center().toPoint());
    QCOMPARE(call->calls, 2);
  }

  void failedFirstLoadIsRunAgain_data() {
    // The number also serves as the day offset expected at the end: 0 stays on today, 1 lands on
    // tomorrow.
    QTest::addColumn<int>("how");  // 0: "Yenile", 1: next day
    QTest::newRow("refresh") << 0;
    QTest::newRow("day change") << 1;
  }
  void failedFirstLoadIsRunAgain() {
    QFETCH(int, how);
    // The page is not started here, because the staff failure has to be in place before its first
    // request.
    Calendar c(threeStaff(), QSize(1280, 720), false);
    c.staffFails = true;
    c.start();
    QCOMPARE(c.screen->body()->currentWidget(), c.screen->messageLabel());
    QCOMPARE(c.screen->messageLabel()->text(), QString("Personel alınamadı"));
    c.staffFails = false;
    (how == 0 ? c.screen->refreshButton() : c.screen->nextButton())->click();
    c.settle();
    // One failed request and one repeated. While there is no staff list, either button fetches it
    // again along with the day.
    QCOMPARE(c.staffRequests(), 2);
    QCOMPARE(c.screen->body()->currentWidget(), c.screen->grid());
    QCOMPARE(c.screen->staff().size(), size_t(3));
    QCOMPARE(dayOf(c.server.requestsTo("/api/appointments").last()), kToday.addDays(how));
    QCOMPARE(c.body()->blocks().size(), size_t(2));
    // From now on only the day is fetched.
    c.screen->refreshButton()->click();
    c.settle();
    QCOMPARE(c.staffRequests(), 2);
  }

  void failedDayLoad_data() {
    QTest::addColumn<int>("step");
    QTest::addColumn<QList<qint64>>("shown");
    // A failed refresh leaves the last good list in view, since it still belongs to the day shown.
    QTest::newRow("same day keeps its list") << 0 << QList<qint64>{121, 122};
    // The old blocks must go here, or the appointments of the 12th would stand under the label of
    // the 13th.
    QTest::newRow("another day empties the grid") << 1 << QList<qint64>{};
  }
  void failedDayLoad() {
    QFETCH(int, step);
    QFETCH(QList<qint64>, shown);
    Calendar c;
    c.failures[kToday.addDays(step)] = 500;
    if (step == 0)
      c.screen->refreshButton()->click();
    else
      c.screen->nextButton()->click();
    c.settle();
    QCOMPARE(testenv::lastSnackBar(c.screen.get()), QString("Randevular alınamadı"));
    QCOMPARE(idsOf(c.screen->appointments()), shown);
    QCOMPARE(int(c.body()->blocks().size()), shown.size());
    // A failed day is reported in the snack bar and the grid stays, unlike a failed staff load,
    // which puts its message in the grid's place.
    QCOMPARE(c.screen->body()->currentWidget(), c.screen->grid());
  }

  // Two quick clicks leave two loads under way. The rows swap the order of their replies, and the
  // 14th, asked for last, has to win in both.
  void newestDayLoadWins_data() {
    QTest::addColumn<int>("firstDelay");
    QTest::addColumn<int>("secondDelay");
    QTest::newRow("older reply arrives last") << 500 << 0;
    QTest::newRow("older reply arrives first") << 0 << 500;
  }
  void newestDayLoadWins() {
    QFETCH(int, firstDelay);
    QFETCH(int, secondDelay);
    Calendar c;
    // Made after the first load has finished, so it counts just the two replies that follow.
    QSignalSpy answered(c.screen.get(), &AppointmentsScreen::loadAnswered);
    c.delays[kToday.addDays(1)] = firstDelay;
    c.delays[kToday.addDays(2)] = secondDelay;
    c.screen->nextButton()->click();
    c.screen->nextButton()->click();
    // Until the newest reply is in, the page is loading and shows no other day's list.
    if (secondDelay > 0) {
      // Here the 13th answers at once and the 14th after 500 ms, so there is a moment with one
      // reply in. The page must still be loading then and must not take over the ids 131 and 132.
      QTRY_COMPARE(answered.size(), 1);
      QCOMPARE(answered.first().first().toDate(), kToday.addDays(1));
      QVERIFY(c.screen->loading());
      QVERIFY(!idsOf(c.screen->appointments()).contains(131));
    }
    QTRY_COMPARE(answered.size(), 2);  // both replies are in, the older one dropped
    QCOMPARE(idsOf(c.screen->appointments()), (QList<qint64>{141, 142}));
    QVERIFY(!c.screen->loading());
  }

  // Nine rows: three ways to load a day, each with a prompt reply, with a frame already due, and
  // with a late reply and a frame due.
  void aDayChangePaintsItsTilesOnce_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("delayMs");    // before the new day's reply
    QTest::addColumn<bool>("frameDue");  // a frame already asked for when the day arrives (a spinner's turn)
    for (const QString change : {"next", "today", "refresh"}) {
      QTest::newRow(qPrintable(change)) << change << 0 << false;
      QTest::newRow(qPrintable(change + ", a frame due")) << change << 0 << true;
      QTest::newRow(qPrintable(change + ", a late reply")) << change << 300 << true;
    }
  }
  void aDayChangePaintsItsTilesOnce() {
    QFETCH(QString, change);
    QFETCH(int, delayMs);
    QFETCH(bool, frameDue);
    // Now is far enough down the day that its place and the top of the day share no tiles.
    Clock::setNowForTests(QDateTime(kToday, QTime(15, 0)));
    Calendar c;
    QCoreApplication::sendPostedEvents();  // what the first load left for after its frame
    QScrollBar* bar = c.screen->grid()->scrollArea()->verticalScrollBar();
    // Steps away first, so that pressing the today button is a real change of day.
    if (change == "today") {
      c.screen->previousButton()->click();
      c.settle();
    }
    // Starts from the top, which differs from the place of 15:00, so a frame painted before the
    // jump would show up with offset 0.
    bar->setValue(0);
    QCoreApplication::sendPostedEvents();
    const QDate day = change == "next" ? kToday.addDays(1) : kToday;
    c.delays[day] = delayMs;

    // Each frame of the body from the click on: the tiles made before it and where it was scrolled.
    struct Frame {
      quint64 madeBefore;
      int offset;
    };
    QList<Frame> frames;
    // The watch sees a paint before it happens, so madeBefore does not include that frame's own
    // tiles; they appear in the next frame's count. Being declared after frames, the watch also
    // goes before the list it writes to.
    EventWatch watch(c.body(), QEvent::Paint, [&] { frames << Frame{c.body()->tilesMade(), bar->value()}; });
    // Asks for a repaint as the reply comes in, as a turning spinner might. Such a frame must not
    // make tiles for a place the page is about to leave.
    const auto due = QObject::connect(c.screen.get(), &AppointmentsScreen::loadAnswered, c.screen.get(), [&] {
      if (frameDue) c.screen->update();
    });
    QAbstractButton* button = change == "next"    ? static_cast<QAbstractButton*>(c.screen->nextButton())
                              : change == "today" ? static_cast<QAbstractButton*>(c.screen->todayButton())
                                                  : c.screen->refreshButton();
    button->click();
    c.settle();
    // The day's frame, then anything that frame left for later.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents();
    QObject::disconnect(due);
    QCOMPARE(idsOf(c.screen->appointments()), (QList<qint64>{day.day() * 10 + 1, day.day() * 10 + 2}));

    // Today opens at its time, any other day where it was; no frame shows another place first.
    const int shownAt = day == kToday ? int(420 * 1.6 - 120) : 0;
    QCOMPARE(bar->value(), shownAt);
    QVERIFY(!frames.isEmpty());
    int framesMakingTiles = 0;
    for (qsizetype i = 0; i < frames.size(); ++i) {
      // The tiles of frame i are the difference to the count before frame i + 1; the last frame is
      // measured against the count as it stands now.
      const quint64 madeAfter = i + 1 < frames.size() ? frames[i + 1].madeBefore : c.body()->tilesMade();
      if (madeAfter == frames[i].madeBefore) continue;
      ++framesMakingTiles;
      QCOMPARE(frames[i].offset, shownAt);
    }
    // Frames that made no tiles are allowed in any number. A second frame that made some would
    // mean that the day was drawn twice.
    QCOMPARE(framesMakingTiles, 1);
  }

  void tickMovesOnlyTheLine() {
    Calendar c;
    const double perMinute = c.screen->grid()->scale().perMinute();
    // If no line is drawn the value is -1 and the comparison fails. At 1.6 pixels a minute the top
    // is 120 × 1.6 - 4 = 188.
    QCOMPARE(c.body()->nowLineTop().value_or(-1), 120 * perMinute - 4);
    const int offset = c.screen->grid()->scrollArea()->verticalScrollBar()->value();
    Clock::setNowForTests(QDateTime(kToday, QTime(10, 31)));
    // Called directly, so the test need not wait a minute for the timer. 10:31 is 151 minutes
    // down, and the line moves by 31 × 1.6 = 49.6 pixels.
    c.screen->tick();
    QCOMPARE(c.body()->nowLineTop().value_or(-1), 151 * perMinute - 4);
    QCOMPARE(c.screen->grid()->scrollArea()->verticalScrollBar()->value(), offset);
    QVERIFY(!c.screen->loading());  // no load started
    QCOMPARE(c.dayRequests(), 1);
    QCOMPARE(c.screen->minuteTimer()->interval(), 60000);
    QVERIFY(c.screen->minuteTimer()->isActive());
  }

  void loadScrollsToNowOnlyOnToday_data() {
    QTest::addColumn<QTime>("time");
    QTest::addColumn<int>("offset");  // -1: the largest offset
    // 360 minutes after 08:00 at 1.6 pixels each is 576, less 120 gives 456. The other two rows
    // lie outside the grid's hours and stop at either end of the scroll range.
    QTest::newRow("14:00") << QTime(14, 0) << int(360 * 1.6 - 120);
    QTest::newRow("07:59 stays") << QTime(7, 59) << 0;
    QTest::newRow("20:01 goes to the end") << QTime(20, 1) << -1;
  }
  void loadScrollsToNowOnlyOnToday() {
    QFETCH(QTime, time);
    QFETCH(int, offset);
    Clock::setNowForTests(QDateTime(kToday, time));
    Calendar c;
    QScrollBar* bar = c.screen->grid()->scrollArea()->verticalScrollBar();
    QTRY_COMPARE(bar->value(), offset < 0 ? bar->maximum() : offset);
    // Without a scroll range the 07:59 and 20:01 rows would both pass at 0 and prove nothing.
    QVERIFY(bar->maximum() > 0);
    // 5 is neither the top nor the place of any time tested, so finding it again shows that
    // loading another day left the scroll position alone.
    bar->setValue(5);
    c.screen->nextButton()->click();
    c.settle();
    QCoreApplication::sendPostedEvents();  // the step after the load's frame
    QCOMPARE(bar->value(), 5);
  }

  // In a panel this tall the grid is stretched beyond 1.6 pixels a minute to fill the height. That
  // fitted scale is a floor: zooming out cannot go below it.
  void tallPanelFitsAndZoomOutChangesNothing() {
    Calendar c(threeStaff(), QSize(1280, 1600));
    const double fitted = c.screen->grid()->scale().perMinute();
    QVERIFY(fitted > 1.6);
    const int height = c.body()->height();
    c.screen->zoomOutButton()->click();
    QVERIFY(qAbs(c.screen->grid()->scale().perMinute() - fitted) < 1e-9);
    QCOMPARE(c.body()->height(), height);
    for (int i = 0; i < 7; ++i) c.screen->zoomInButton()->click();
    // Seven presses run into the upper limit of 1.8. The scale is then 1.6 × 1.8 = 2.88, taken
    // from the base value and not from the fitted one.
    QCOMPARE(c.screen->zoom(), 1.8);
    QVERIFY(qAbs(c.screen->grid()->scale().perMinute() - 1.6 * 1.8) < 1e-9);
    QVERIFY(c.body()->height() > height);
  }

  void laterFeaturesSayYakinda_data() {
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("text");
    QTest::newRow("Saat Kapama") << 0 << "Saat kapama yakında eklenecek";
    QTest::newRow("Ayarlar") << 1 << "Takvim ayarları yakında eklenecek";
  }
  // The two buttons have no screen behind them yet; a press just shows the row's text in a snack
  // bar.
  void laterFeaturesSayYakinda() {
    QFETCH(int, button);
    QFETCH(QString, text);
    Calendar c;
    (button == 0 ? c.screen->blocksButton() : c.screen->settingsButton())->click();
    QCOMPARE(testenv::lastSnackBar(c.screen.get()), text);
  }

  void toolbarTexts() {
    Calendar c;
    QCOMPARE(c.screen->previousButton()->toolTip(), QString("Önceki gün"));
    QCOMPARE(c.screen->nextButton()->toolTip(), QString("Sonraki gün"));
    QCOMPARE(c.screen->zoomOutButton()->toolTip(), QString("Uzaklaştır"));
    QCOMPARE(c.screen->zoomInButton()->toolTip(), QString("Yakınlaştır"));
    QCOMPARE(c.screen->refreshButton()->toolTip(), QString("Yenile"));
    QCOMPARE(c.screen->searchField()->placeholderText(), QString("Müşteri veya Hizmet Arayın..."));
    QCOMPARE(c.screen->searchField()->size(), QSize(280, 38));
    QStringList labels;
    for (QLabel* l : c.screen->toolbar()->findChildren<QLabel*>()) labels << l->text();
    // The two labels name the states pending and confirmed, which are also the states in the
    // scripted day.
    QVERIFY(labels.contains("Onay bekliyor") && labels.contains("Onaylı"));
  }

  // Tinted buttons carry a bold 12-pixel label, the same unit as the grid: quieter than the day label.
  void tintedButtonsUseTheTypeScale() {
    Calendar c;
    const int day = c.screen->dayButton()->font().pixelSize();
    QCOMPARE(day, 16);
    for (QPushButton* tinted : {c.screen->todayButton(), c.screen->blocksButton(), c.screen->settingsButton(),
                                c.screen->staffButton(), c.screen->newButton()}) {
      QCOMPARE(tinted->font().pixelSize(), 12);
      QVERIFY(tinted->font().bold());
    }
  }

  // A busy day of the stand-in server, for a look by eye.
  void busyDayScreenshots() {
    // The demo week is around the real date; the clock is fixed within the day so the line shows.
    Clock::setNowForTests(QDateTime(QDate::currentDate(), QTime(11, 15)));
    StandInServer standIn;
    testenv::Sandbox sandbox;
    auto auth = sandbox.auth(standIn.baseUrl(), 10000);
    QVERIFY(testenv::await(auth->login("demo", "demo12345")));
    for (const QSize size : {QSize(1280, 720), QSize(760, 720)}) {
      // Built anew for each width, so the narrow picture shows a fresh layout and not the remains
      // of a resize.
      AppointmentsScreen screen(PageContext{PanelPage::appointments, *auth});
      screen.resize(size);
      screen.show();
      QVERIFY(QTest::qWaitForWindowExposed(&screen));
      QTRY_VERIFY(!screen.loading());
      // These two checks keep a picture of an empty calendar from passing as a busy day.
      QVERIFY(!screen.staff().empty());
      QVERIFY(!screen.appointments()->empty());
      testenv::shot(&screen, QString("appointments_%1x%2").arg(size.width()).arg(size.height()));
    }
  }
};

// The test class is defined in this .cpp, so its moc output has to be included here, after the
// class.
TENVALO_TEST_MAIN(AppointmentsScreenTest)
#include "appointments_screen.moc"
