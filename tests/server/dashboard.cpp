// The home page's figures and lists, and the first set-up's steps and finish, each for the
// signed-in business only.
#include "support/runner/test_main.h"
#include "support/stand_in_test.h"

#include <store/database.h>

#include <QDateTime>

using nlohmann::ordered_json;
using namespace tenvalo::server;

namespace {

// Used both for the times written to the database and for those expected in replies, so the two
// can be compared as text. With the year first and every part padded, text order is also time
// order.
const QString format = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// Gives a local time as text on the day dayOffset days from now: -1 is yesterday, and ("09:00", 1)
// is nine o'clock tomorrow.
QString todayAt(const char* time, int dayOffset = 0) {
  return QDateTime(QDate::currentDate().addDays(dayOffset), QTime::fromString(QString::fromLatin1(time), "HH:mm"))
      .toString(format);
}

}  // namespace

// Checks the home page and the set-up steps by changing rows directly in the database and then
// asking the server. The figures depend on the time of day, so init moves the server's clock to
// noon before anybody signs in, and the appointments are placed around that hour. Requests from a
// second business show that figures, lists and the finished mark are kept apart.
class DashboardTest : public QObject, public StandInTest {
  Q_OBJECT

 private slots:
  void init() {
    startServer(SignIn::none);
    // The server's clock stands at noon today, so "from now on" splits the day in a known place.
    const qint64 noon = QDateTime(QDate::currentDate(), QTime(12, 0)).toSecsSinceEpoch();
    // shiftClock takes a difference in seconds, not a time: at 09:00 it is 10800, at 15:00 it is
    // -10800. Signing in waits until after this, so the sessions start on the shifted clock.
    server_->server().shiftClock(noon - server_->server().now());
    signIn();
  }
  void cleanup() { stopServer(); }

  void figuresAndListsOfToday() {
    Database& db = server_->server().db();
    db.exec("DELETE FROM appointments");
    // Moves the existing customers of both businesses to yesterday, so that only those added
    // further down count as new today. Run after that insert, it would bring the figure to 0.
    db.exec("UPDATE customers SET created_at = :before", {{":before", todayAt("10:00", -1)}});
    // The start is also stored as the end, and staff and service are 1 throughout, because the
    // figures depend only on business, day, status and price.
    const auto add = [&](qint64 firm, qint64 customer, const QString& starts, const char* status, qint64 kurus) {
      db.exec(
          "INSERT INTO appointments (firm_id, customer_id, staff_id, service_id, starts_at, ends_at, status,"
          " price_kurus) VALUES (:firm, :customer, 1, 1, :starts, :starts, :status, :price)",
          {{":firm", firm}, {":customer", customer}, {":starts", starts}, {":status", status}, {":price", kurus}});
    };
    add(1, 1, todayAt("09:00"), "completed", 10000);
    add(1, 2, todayAt("10:00"), "completed", 5025);
    add(1, 3, todayAt("11:00"), "cancelled", 7000);
    add(1, 4, todayAt("13:00"), "pending", 3000);
    // Later than noon but cancelled, so it must be missing from the upcoming list and still appear
    // in today's.
    add(1, 5, todayAt("14:00"), "cancelled", 3000);
    add(1, 6, todayAt("09:00", 1), "confirmed", 3000);
    add(1, 7, todayAt("15:00", -1), "completed", 90000);
    add(2, 13, todayAt("11:30"), "completed", 50000);
    db.exec("INSERT INTO customers (firm_id, full_name) VALUES (1, 'Yeni Bir'), (1, 'Yeni İki'), (2, 'Başka')");

    const StandInReply reply = server_->get("/dashboard", demo_);
    QCOMPARE(reply.status, 200);
    // Revenue is the completed visits of today, 10000 + 5025 kurus = 150.25; yesterday's 90000
    // stays out. Five appointments fall on today and two are cancelled, which leaves 3.
    QCOMPARE(reply.dumped("stats"), QString(R"({"today_revenue":150.25,"today_appointments":3,"customers":2})"));
    const ordered_json upcoming = reply.member("upcoming_appointments");
    // From noon on, in order of time: the pending one at 13:00 and tomorrow's at 09:00, so this
    // list reaches past today.
    QCOMPARE(column(upcoming, "customer_name"), QString("Hülya Aydın|Gizem Şimşek"));
    QCOMPARE(column(upcoming, "starts_at"), todayAt("13:00") + "|" + todayAt("09:00", 1));
    const ordered_json today = reply.member("today_appointments");
    // Today's list keeps past and cancelled appointments, so it has five entries where the figure
    // above says 3.
    QCOMPARE(column(today, "status"), QString("completed|completed|cancelled|pending|cancelled"));
    QCOMPARE(jsonText(picked(today[0], {"customer_name", "customer_phone", "service_name", "staff_name"})),
             QString(R"({"customer_name":"Ayşe Kaya","customer_phone":"0532 111 22 33",)"
                     R"("service_name":"Kadın Saç Kesimi","staff_name":"Zeynep Arslan"})"));

    // The clinic sees its own day only.
    const StandInReply clinic = server_->get("/dashboard", clinic_);
    QCOMPARE(clinic.dumped("stats"), QString(R"({"today_revenue":500,"today_appointments":1,"customers":1})"));
    QCOMPARE(column(clinic.member("today_appointments"), "customer_name"), QString("Hasan Kurt"));
    // The clinic's single appointment is at 11:30, before the server's noon, so nothing is left to
    // come.
    QVERIFY(clinic.member("upcoming_appointments").empty());
  }

  void anEmptyDayHasZeroFiguresAndEmptyLists() {
    // Appointments go first because their customer_id points at the customers deleted next.
    server_->server().db().exec("DELETE FROM appointments WHERE firm_id = 2");
    server_->server().db().exec("DELETE FROM customers WHERE firm_id = 2");
    const StandInReply reply = server_->get("/dashboard", clinic_);
    // An SQL SUM over no rows is NULL, and the page must still get the number 0.
    QCOMPARE(reply.dumped("stats"), QString(R"({"today_revenue":0,"today_appointments":0,"customers":0})"));
    QCOMPARE(reply.dumped("upcoming_appointments"), QString("[]"));
    QCOMPARE(reply.dumped("today_appointments"), QString("[]"));
  }

  void aSessionIsNeeded_data() {
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");
    QTest::newRow("dashboard") << "GET"
                               << "/dashboard";
    QTest::newRow("onboarding") << "GET"
                                << "/onboarding";
    QTest::newRow("finish") << "POST"
                            << "/onboarding";
  }
  void aSessionIsNeeded() {
    QFETCH(QString, method);
    QFETCH(QString, path);
    const StandInReply reply = StandInServer::exchange(method.toLatin1(), server_->url(path), "{}", "yanlis-anahtar");
    verifyRefused(reply, 401);
  }

  void onboardingChecksTheThreeSteps_data() {
    QTest::addColumn<QString>("change");  // SQL run on the salon (firm 1) first
    QTest::addColumn<QString>("checks");
    QTest::newRow("seeded salon: no address") << ""
                                              << R"({"services":true,"staff":true,"contact":false})";
    QTest::newRow("address and phone")
        << "UPDATE firms SET address = 'Bağdat Cd. 1', phone = '0216 000 00 00' WHERE id = 1"
        << R"({"services":true,"staff":true,"contact":true})";
    // An address of blanks counts as missing, and a phone alone does not complete the contact
    // step.
    QTest::newRow("phone only") << "UPDATE firms SET address = '  ', phone = '0216' WHERE id = 1"
                                << R"({"services":true,"staff":true,"contact":false})";
    QTest::newRow("no priced service") << "UPDATE services SET price_kurus = 0 WHERE firm_id = 1"
                                       << R"({"services":false,"staff":true,"contact":false})";
    QTest::newRow("priced services passive") << "UPDATE services SET is_active = 0 WHERE firm_id = 1"
                                             << R"({"services":false,"staff":true,"contact":false})";
    QTest::newRow("staff passive") << "UPDATE staff SET is_active = 0 WHERE firm_id = 1"
                                   << R"({"services":true,"staff":false,"contact":false})";
    // Hours that end before they start count as no working hours at all.
    QTest::newRow("staff without hours")
        << "UPDATE staff SET work_start = '18:00:00', work_end = '09:00:00' WHERE firm_id = 1"
        << R"({"services":true,"staff":false,"contact":false})";
    QTest::newRow("staff without days") << "UPDATE staff SET work_days = '' WHERE firm_id = 1"
                                        << R"({"services":true,"staff":false,"contact":false})";
  }
  void onboardingChecksTheThreeSteps() {
    QFETCH(QString, change);
    QFETCH(QString, checks);
    // The first row has no SQL and checks the salon as it was seeded.
    if (!change.isEmpty()) server_->server().db().exec(change);
    const StandInReply reply = server_->get("/onboarding", demo_);
    QCOMPARE(reply.status, 200);
    // Stays false even in the row where all three checks are true: only the POST to /onboarding
    // finishes the set-up.
    QCOMPARE(reply.dumped("completed"), QString("false"));
    QCOMPARE(reply.dumped("checks"), checks);
  }

  void finishingIsRefusedUntilAllStepsHold() {
    // The seeded salon has services and staff but no address, so one open step is enough for the
    // refusal.
    const StandInReply refused = server_->post("/onboarding", ordered_json::object(), demo_);
    QCOMPARE(refused.status, 422);
    QCOMPARE(refused.text("message"), QString("Kurulumu tamamlamak için önce üç adımı tamamlayın."));
    QCOMPARE(server_->get("/onboarding", demo_).dumped("completed"), QString("false"));

    server_->server().db().exec("UPDATE firms SET address = 'Bağdat Cd. 1', phone = '0216 000 00 00' WHERE id = 1");
    const StandInReply done = server_->post("/onboarding", ordered_json::object(), demo_);
    QCOMPARE(done.status, 200);
    QCOMPARE(done.dumped("success"), QString("true"));
    QCOMPARE(server_->get("/onboarding", demo_).dumped("completed"), QString("true"));
    // Again: still finished. The clinic has not finished.
    QCOMPARE(server_->post("/onboarding", ordered_json::object(), demo_).status, 200);
    // The finished mark belongs to one business, so the salon's POST must not finish the clinic's
    // set-up.
    QCOMPARE(server_->get("/onboarding", clinic_).dumped("completed"), QString("false"));
  }
};

TENVALO_TEST_MAIN(DashboardTest)
#include "dashboard.moc"
