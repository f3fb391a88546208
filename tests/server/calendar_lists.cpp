// The lists the appointment book reads: staff, appointments, services, packages, customers and
// customer packages, each scoped to the signed-in business.
#include "support/runner/test_main.h"
#include "support/stand_in_test.h"

#include <store/database.h>

#include <QUrlQuery>

using nlohmann::ordered_json;
using namespace tenvalo::server;

namespace {

// Day far from the seeded week, so fixtures there meet no demo appointment.
const QString fixtureDay = QStringLiteral("2030-03-12");

// Goes straight into the table, so times are stored exactly as given and may even be equal. The
// row belongs to firm 1, the business the "demo" sign-in reads, and to customer 1. The fixed 1000
// kuruş is why the expected JSON below says "price":10. Returns the new row's id.
qint64 addAppointment(Database& db, qint64 staffId, qint64 serviceId, const QString& starts, const QString& ends,
                      const QString& status = QStringLiteral("pending")) {
  return db.insert(
      "INSERT INTO appointments (firm_id, customer_id, staff_id, service_id, starts_at, ends_at, status, price_kurus)"
      " VALUES (1, 1, :staff, :service, :starts, :ends, :status, 1000)",
      {{":staff", staffId}, {":service", serviceId}, {":starts", starts}, {":ends", ends}, {":status", status}});
}

// Takes the firm as a parameter, unlike addAppointment, so a test can plant a matching customer in
// another business and prove that it stays hidden.
qint64 addCustomer(Database& db, qint64 firmId, const QString& name, const QString& phone) {
  return db.insert("INSERT INTO customers (firm_id, full_name, phone) VALUES (:firm, :name, :phone)",
                   {{":firm", firmId}, {":name", name}, {":phone", phone}});
}

}  // namespace

// Read-only tests share server_ with its seeded data and sign in with demo_ (the salon) or
// clinic_. A test that inserts rows builds its own StandInServer instead, because others pin exact
// seeded content such as twelve customers or staff ids 1 to 4. Keep to that split when adding
// tests, or results will depend on the order they run in.
class CalendarListsTest : public QObject, public StandInTest {
  Q_OBJECT

 private slots:
  // Qt Test calls this once before the first test, so all tests and data rows that use server_ see
  // the same database.
  void initTestCase() { startServer(); }
  void cleanupTestCase() { stopServer(); }

  // Qt Test runs this first, then calls the slot of the same name without _data once per row.
  // clinicSees is the clinic's complete column joined with '|', not a sample from it; an empty
  // string means the clinic's list has no entries.
  void everyListIsScopedToTheSignedInBusiness_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("clinicSees");
    // The seeded appointments sit around the current date, so this path has to be built at run
    // time; a fixed day would find none of them.
    const QString today = QDate::currentDate().toString("yyyy-MM-dd");
    QTest::newRow("staff") << "/staff"
                           << "staff"
                           << "full_name"
                           << "Ahmet Yıldız";
    QTest::newRow("customers") << "/customers"
                               << "customers"
                               << "full_name"
                               << "Hasan Kurt";
    QTest::newRow("customer search") << "/customers?q=a"
                                     << "customers"
                                     << "full_name"
                                     << "Hasan Kurt";
    // The same day at both ends is a valid one-day range, since both bounds are inclusive.
    QTest::newRow("appointments") << withQuery("/appointments", {{"from", today}, {"to", today}}) << "appointments"
                                  << "customer_name"
                                  << "Hasan Kurt";
    QTest::newRow("services") << "/services"
                              << "services"
                              << "name"
                              << "Muayene";
    QTest::newRow("packages") << "/packages"
                              << "packages"
                              << "name"
                              << "";
    QTest::newRow("customer packages") << "/customer-packages"
                                       << "customer_packages"
                                       << "customer_name"
                                       << "";
  }

  void everyListIsScopedToTheSignedInBusiness() {
    QFETCH(QString, path);
    QFETCH(QString, list);
    QFETCH(QString, key);
    QFETCH(QString, clinicSees);
    const QByteArray listName = list.toUtf8();
    const QByteArray keyName = key.toUtf8();

    const StandInReply clinic = server_->get(path, clinic_);
    QCOMPARE(clinic.status, 200);
    // Comparing the whole column catches leaks as well as gaps: one salon row too many would turn
    // "Hasan Kurt" into a longer joined string and fail.
    QCOMPARE(column(clinic, listName, keyName), clinicSees);

    const StandInReply salon = server_->get(path, demo_);
    QCOMPARE(salon.status, 200);
    // Without this, an empty salon reply would pass the next check, as an empty list cannot
    // contain the clinic's name.
    QVERIFY(!salon.member(listName.constData()).empty());
    // Splitting at '|' compares whole names rather than parts of them. Rows where the clinic has
    // nothing offer no name to look for, so they rely on the two checks above.
    if (!clinicSees.isEmpty()) QVERIFY(!column(salon, listName, keyName).split('|').contains(clinicSees));
  }

  void listsRefuseCallsWithoutASession_data() {
    QTest::addColumn<QString>("path");
    QTest::newRow("staff") << "/staff";
    // The range is valid on purpose, so a refusal here can come from the missing session and not
    // from the 422 range checks.
    QTest::newRow("appointments") << "/appointments?from=2030-03-12&to=2030-03-12";
    QTest::newRow("services") << "/services";
    QTest::newRow("packages") << "/packages";
    QTest::newRow("customers") << "/customers";
    QTest::newRow("customer packages") << "/customer-packages";
  }

  void listsRefuseCallsWithoutASession() {
    QFETCH(QString, path);
    const StandInReply reply = server_->get(path);
    verifyRefused(reply, 401);
  }

  void staffListsEveryMemberWithHoursAndServices() {
    const StandInReply reply = server_->get("/staff", demo_);
    const ordered_json staff = reply.member("staff");
    // Pins the length and order before the list is indexed. A failed QCOMPARE leaves the test, so
    // staff[3] is never reached on a shorter list, where indexing a const JSON array would be
    // undefined behaviour.
    QCOMPARE(column(reply, "staff", "id"), QString("1|2|3|4"));
    // The result is compared as text, so the key order here must match the order in the expected
    // literals. Fields outside this list can be added to the reply without breaking the test.
    const auto shape = [](const ordered_json& member) {
      return jsonText(
          picked(member, {"id", "full_name", "role", "role_label", "color", "is_active", "can_take_appointments",
                          "work_days", "work_start", "work_end", "break_start", "break_end", "service_ids"}));
    };
    QCOMPARE(
        shape(staff[0]),
        QString(
            R"({"id":1,"full_name":"Zeynep Arslan","role":"manager","role_label":"Yönetici","color":"#E91E63","is_active":1,)"
            R"("can_take_appointments":1,"work_days":[1,2,3,4,5,6],"work_start":"09:00:00","work_end":"19:00:00",)"
            R"("break_start":"12:30:00","break_end":"13:30:00","service_ids":[1,3,4,6,9]})"));
    // Covers a gap in the working week (no day 3) and a member without a break, where both break
    // fields are present as null rather than left out.
    QCOMPARE(
        shape(staff[1]),
        QString(
            R"({"id":2,"full_name":"Elif Şahin","role":"staff","role_label":"Personel","color":"#42A5F5","is_active":1,)"
            R"("can_take_appointments":1,"work_days":[1,2,4,5,6],"work_start":"10:00:00","work_end":"19:00:00",)"
            R"("break_start":null,"break_end":null,"service_ids":[1,3,4,5,8]})"));
    // A member who takes no appointments is still listed, and having no services gives an empty
    // array, not null.
    QCOMPARE(
        shape(staff[3]),
        QString(
            R"({"id":4,"full_name":"Selin Koç","role":"staff","role_label":"Personel","color":"#FFA726","is_active":1,)"
            R"("can_take_appointments":0,"work_days":[1,2,3,4,5,6],"work_start":"09:00:00","work_end":"18:00:00",)"
            R"("break_start":null,"break_end":null,"service_ids":[]})"));
  }

  // Both directions of the staff-service link must tell the same story.
  void staffAndServicesShowTheSameLinks() {
    // Walks all pairs of service and member and asks both replies whether the two are linked.
    // Pairs that are not linked are compared too, so a link shown from one side alone fails
    // whichever side it is.
    const ordered_json staff = server_->get("/staff", demo_).member("staff");
    const ordered_json services = server_->get("/services", demo_).member("services");
    QVERIFY(!services.empty());
    int links = 0;
    for (const auto& service : services) {
      for (const auto& member : staff) {
        // Compares JSON values directly, so the ids must be of comparable JSON types in both
        // replies; an id sent as a string would not match a number.
        const auto has = [](const ordered_json& list, const ordered_json& id) {
          return std::find(list.begin(), list.end(), id) != list.end();
        };
        const bool fromService = has(service["staff_ids"], member["id"]);
        QCOMPARE(has(member["service_ids"], service["id"]), fromService);
        links += fromService ? 1 : 0;
      }
    }
    // If both replies had only empty link arrays, each pair would agree on "not linked" and the
    // loop would pass without testing anything.
    QVERIFY(links > 0);
  }

  // index is the zero-based position in the unfiltered list, so index 2 is the service with id 3.
  // The rows pin how a price looks as text: 1250.5 keeps its decimal, while a whole price is plain
  // 150.
  void servicesCarryCategoryPriceAndStaff_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("shape");
    QTest::newRow("sub category, decimals in price")
        << 2
        << R"({"id":3,"category_id":3,"category_name":"Boya","name":"Saç Boyama","duration_minutes":120,"price":1250.5,"color":"#8B5CF6","staff_ids":[1,2],"is_active":1})";
    QTest::newRow("no colour")
        << 3
        << R"({"id":4,"category_id":1,"category_name":"Saç","name":"Fön","duration_minutes":30,"price":150,"color":null,"staff_ids":[1,2,3],"is_active":1})";
    QTest::newRow("linked to no staff")
        << 6
        << R"({"id":7,"category_id":5,"category_name":"Tırnak","name":"Pedikür","duration_minutes":50,"price":300,"color":"#EF4444","staff_ids":[],"is_active":1})";
    // A service without a category must stay in the list with both category fields null; a join
    // that required a category would drop it.
    QTest::newRow("without category")
        << 7
        << R"({"id":8,"category_id":null,"category_name":null,"name":"Kaş Tasarımı","duration_minutes":20,"price":120,"color":"#14B8A6","staff_ids":[2,3],"is_active":1})";
  }

  void servicesCarryCategoryPriceAndStaff() {
    QFETCH(int, index);
    QFETCH(QString, shape);
    const ordered_json services = server_->get("/services", demo_).member("services");
    QCOMPARE(jsonText(picked(services[index], {"id", "category_id", "category_name", "name", "duration_minutes",
                                               "price", "color", "staff_ids", "is_active"})),
             shape);
    // Checked for type alone and kept out of the shape, so the test does not depend on a
    // particular rate.
    QVERIFY(services[index]["vat_rate"].is_number());
  }

  // The filter has three states: active=1, active=0 and absent. For packages the unfiltered list
  // is the two active names followed by the passive one, which shows that leaving the parameter
  // out does not mean active=1.
  void activeFilterNarrowsServicesAndPackages_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("names");
    QTest::newRow("active packages") << "/packages?active=1"
                                     << "packages"
                                     << "10 Seans Cilt Bakımı|Manikür + Pedikür Paketi";
    QTest::newRow("all packages") << "/packages"
                                  << "packages"
                                  << "10 Seans Cilt Bakımı|Manikür + Pedikür Paketi|Fön Kartı";
    QTest::newRow("passive packages") << "/packages?active=0"
                                      << "packages"
                                      << "Fön Kartı";
    QTest::newRow("active services leave the passive one out")
        << "/services?active=1"
        << "services"
        << "Kadın Saç Kesimi|Erkek Saç Kesimi|Saç Boyama|Fön|Cilt Bakımı|Manikür|Pedikür|Kaş Tasarımı";
  }

  void activeFilterNarrowsServicesAndPackages() {
    QFETCH(QString, path);
    QFETCH(QString, list);
    QFETCH(QString, names);
    const QByteArray listName = list.toUtf8();
    QCOMPARE(column(server_->get(path, demo_), listName, "name"), names);
  }

  // Index 1 is the second active package. Its single service_id is the first entry of service_ids,
  // 6 out of [6,7], while services repeats both items with their names and their own session
  // counts.
  void packagesListTheirServices() {
    const ordered_json packages = server_->get("/packages?active=1", demo_).member("packages");
    QCOMPARE(
        jsonText(picked(packages[1], {"id", "name", "price", "session_count", "is_active", "service_id", "service_ids",
                                      "services"})),
        QString(
            R"({"id":2,"name":"Manikür + Pedikür Paketi","price":2200,"session_count":5,"is_active":1,"service_id":6,)"
            R"("service_ids":[6,7],"services":[{"service_id":6,"service_name":"Manikür","category_name":"Tırnak","session_count":5},)"
            R"({"service_id":7,"service_name":"Pedikür","category_name":"Tırnak","session_count":5}]})"));
  }

  void packageWithoutItemsHasAnEmptyServicesList() {
    // A private server, because the extra package would change the list that the active filter
    // test compares in full.
    StandInServer own;
    own.server().db().exec(
        "INSERT INTO packages (firm_id, name, price_kurus, session_count) VALUES (1, 'Serbest Paket', 1000, 3)");
    const ordered_json packages = own.get("/packages", own.tokenFor("demo")).member("packages");
    // Relies on the new package being listed last, after the seeded ones.
    const ordered_json free = packages.back();
    QCOMPARE(jsonText(picked(free, {"name", "service_id", "service_ids", "services"})),
             QString(R"({"name":"Serbest Paket","service_id":null,"service_ids":[],"services":[]})"));
  }

  // Four starts sit on either side of two midnights. For the range 12 to 12, 00:00:00 and 23:59:59
  // on the 12th are in, while 23:59:59 on the 11th and 00:00:00 on the 13th are out. An end bound
  // compared as a bare date would lose the late evening.
  void appointmentsCoverInclusiveDays_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("starts");
    QTest::newRow("one day") << "2030-03-12"
                             << "2030-03-12"
                             << "2030-03-12 00:00:00|2030-03-12 23:59:59";
    QTest::newRow("two days") << "2030-03-11"
                              << "2030-03-12"
                              << "2030-03-11 23:59:59|2030-03-12 00:00:00|2030-03-12 23:59:59";
    QTest::newRow("next day alone") << "2030-03-13"
                                    << "2030-03-13"
                                    << "2030-03-13 00:00:00";
    // A day without appointments is a normal 200 reply with an empty list, not an error.
    QTest::newRow("empty day") << "2030-03-20"
                               << "2030-03-20"
                               << "";
  }

  void appointmentsCoverInclusiveDays() {
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, starts);
    StandInServer own;
    Database& db = own.server().db();
    // Inserted out of time order, so the expected columns also show that the reply is sorted and
    // does not just follow insertion.
    for (const char* start :
         {"2030-03-12 23:59:59", "2030-03-13 00:00:00", "2030-03-11 23:59:59", "2030-03-12 00:00:00"})
      addAppointment(db, 1, 1, start, start);
    const StandInReply reply = own.get(withQuery("/appointments", {{"from", from}, {"to", to}}), own.tokenFor("demo"));
    QCOMPARE(reply.status, 200);
    QCOMPARE(column(reply, "appointments", "starts_at"), starts);
  }

  // The latest appointment is inserted first and the earliest last, so sorting by id alone would
  // fail. The 09:00 tie has staff 2 inserted before staff 1, so breaking ties by staff id would
  // swap the two and fail as well.
  void appointmentsAreOrderedByStartThenId() {
    StandInServer own;
    Database& db = own.server().db();
    const qint64 late = addAppointment(db, 1, 1, "2030-03-12 15:00:00", "2030-03-12 15:45:00");
    const qint64 tieFirst = addAppointment(db, 2, 1, "2030-03-12 09:00:00", "2030-03-12 09:45:00");
    const qint64 tieSecond = addAppointment(db, 1, 1, "2030-03-12 09:00:00", "2030-03-12 09:45:00");
    const qint64 early = addAppointment(db, 3, 2, "2030-03-12 08:30:00", "2030-03-12 09:00:00");
    const StandInReply reply =
        own.get(withQuery("/appointments", {{"from", fixtureDay}, {"to", fixtureDay}}), own.tokenFor("demo"));
    QCOMPARE(column(reply, "appointments", "id"), QStringList({QString::number(early), QString::number(tieFirst),
                                                               QString::number(tieSecond), QString::number(late)})
                                                      .join('|'));
  }

  // Each expected shape pairs the ids stored on the appointment with names and colours looked up
  // from customer, service and staff. The service and staff colours are separate fields, and notes
  // is null because the fixture never sets it.
  void appointmentsCarryJoinedNamesAndColours_data() {
    QTest::addColumn<qint64>("staffId");
    QTest::addColumn<qint64>("serviceId");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("shape");
    // The qint64 casts are needed: Qt Test checks a value's type against its column, and a plain
    // int would not match a qint64 column.
    QTest::newRow("service with colour")
        << qint64(1) << qint64(3) << "confirmed"
        << R"({"staff_id":1,"service_id":3,"customer_id":1,"starts_at":"2030-03-12 10:00:00","ends_at":"2030-03-12 11:00:00","status":"confirmed","price":10,"notes":null,"customer_name":"Ayşe Kaya","customer_phone":"0532 111 22 33","service_name":"Saç Boyama","service_color":"#8B5CF6","staff_name":"Zeynep Arslan","staff_color":"#E91E63"})";
    QTest::newRow("service without colour")
        << qint64(3) << qint64(4) << "no_show"
        << R"({"staff_id":3,"service_id":4,"customer_id":1,"starts_at":"2030-03-12 10:00:00","ends_at":"2030-03-12 11:00:00","status":"no_show","price":10,"notes":null,"customer_name":"Ayşe Kaya","customer_phone":"0532 111 22 33","service_name":"Fön","service_color":null,"staff_name":"Burak Demir","staff_color":"#66BB6A"})";
    // The list applies no status filter of its own, so a caller that wants cancelled appointments
    // hidden has to leave them out itself.
    QTest::newRow("cancelled is listed too")
        << qint64(2) << qint64(5) << "cancelled"
        << R"({"staff_id":2,"service_id":5,"customer_id":1,"starts_at":"2030-03-12 10:00:00","ends_at":"2030-03-12 11:00:00","status":"cancelled","price":10,"notes":null,"customer_name":"Ayşe Kaya","customer_phone":"0532 111 22 33","service_name":"Cilt Bakımı","service_color":"#10B981","staff_name":"Elif Şahin","staff_color":"#42A5F5"})";
  }

  void appointmentsCarryJoinedNamesAndColours() {
    QFETCH(qint64, staffId);
    QFETCH(qint64, serviceId);
    QFETCH(QString, status);
    QFETCH(QString, shape);
    StandInServer own;
    const qint64 id =
        addAppointment(own.server().db(), staffId, serviceId, "2030-03-12 10:00:00", "2030-03-12 11:00:00", status);
    const ordered_json list =
        own.get(withQuery("/appointments", {{"from", fixtureDay}, {"to", fixtureDay}}), own.tokenFor("demo"))
            .member("appointments");
    // Proves that the fixture day holds just the inserted row before list[0] is read; the id check
    // then ties that entry to the insert.
    QCOMPARE(list.size(), size_t(1));
    QCOMPARE(list[0]["id"].get<qint64>(), id);
    QCOMPARE(jsonText(picked(list[0], {"staff_id", "service_id", "customer_id", "starts_at", "ends_at", "status",
                                       "price", "notes", "customer_name", "customer_phone", "service_name",
                                       "service_color", "staff_name", "staff_color"})),
             shape);
  }

  void seededWeekHoldsEveryStatus() {
    // Read once so both bounds come from the same date. Three days either way, with both ends
    // included, makes a seven-day window.
    const QDate today = QDate::currentDate();
    const StandInReply reply =
        server_->get(withQuery("/appointments", {{"from", today.addDays(-3).toString("yyyy-MM-dd")},
                                                 {"to", today.addDays(3).toString("yyyy-MM-dd")}}),
                     demo_);
    QStringList statuses = column(reply, "appointments", "status").split('|');
    // Reduces the column to its distinct values and sorts them, so the expected list must be kept
    // in alphabetical order.
    statuses.removeDuplicates();
    statuses.sort();
    QCOMPARE(statuses, QStringList({"arrived", "cancelled", "completed", "confirmed", "no_show", "pending"}));
  }

  // The rows also fix the order of the checks: when both bounds are missing or out of range, the
  // message is about the start. Where the end is at fault, the start is valid, so the end's own
  // message can appear.
  void appointmentRangeIsValidated_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("message");
    QTest::newRow("no range") << "/appointments"
                              << "Başlangıç tarihi gerekli (yyyy-MM-dd).";
    QTest::newRow("no end") << "/appointments?from=2030-03-12"
                            << "Bitiş tarihi gerekli (yyyy-MM-dd).";
    // An empty value counts as missing and gets the "required" message, not the "invalid format"
    // one.
    QTest::newRow("empty start") << "/appointments?from=&to=2030-03-12"
                                 << "Başlangıç tarihi gerekli (yyyy-MM-dd).";
    QTest::newRow("Turkish date form") << "/appointments?from=12.03.2030&to=2030-03-12"
                                       << "Başlangıç tarihi geçersiz, yyyy-MM-dd biçiminde olmalı.";
    QTest::newRow("no such day") << "/appointments?from=2030-03-12&to=2030-02-30"
                                 << "Bitiş tarihi geçersiz, yyyy-MM-dd biçiminde olmalı.";
    // %20 decodes to a space, so the server sees a full date and time and must refuse it rather
    // than cut it down to the day.
    QTest::newRow("date and time") << "/appointments?from=2030-03-12%2010:00:00&to=2030-03-12"
                                   << "Başlangıç tarihi geçersiz, yyyy-MM-dd biçiminde olmalı.";
    QTest::newRow("backwards") << "/appointments?from=2030-03-13&to=2030-03-12"
                               << "Başlangıç tarihi bitiş tarihinden sonra olamaz.";
    // One day over the limit when both ends count: 2030 has 365 days, and 1 and 2 January 2031
    // make 367. Counting only the difference would give 366 and let it through.
    QTest::newRow("too long") << "/appointments?from=2030-01-01&to=2031-01-02"
                              << "Tarih aralığı en fazla 366 gün olabilir.";
    QTest::newRow("before 2000") << "/appointments?from=1999-12-31&to=2000-01-01"
                                 << "Başlangıç tarihi 2000-01-01 ile 2099-12-31 arasında olmalı.";
    // The start is the last allowed day, so the refusal comes from the end bound alone.
    QTest::newRow("after 2099") << "/appointments?from=2099-12-31&to=2100-01-01"
                                << "Bitiş tarihi 2000-01-01 ile 2099-12-31 arasında olmalı.";
    QTest::newRow("year 9999") << "/appointments?from=9999-12-31&to=9999-12-31"
                               << "Başlangıç tarihi 2000-01-01 ile 2099-12-31 arasında olmalı.";
  }

  void appointmentRangeIsValidated() {
    QFETCH(QString, path);
    QFETCH(QString, message);
    const StandInReply reply = server_->get(path, demo_);
    verifyRefused(reply, 422, message);
  }

  void customerSearchFoldsCaseAndMatchesPhones_data() {
    QTest::addColumn<QString>("q");
    QTest::addColumn<QString>("found");
    QTest::newRow("lower case finds upper case Turkish letters") << "şükran"
                                                                 << "ŞÜKRAN Çağlar";
    QTest::newRow("upper case finds lower case") << "ÇAĞLAR"
                                                 << "ŞÜKRAN Çağlar";
    QTest::newRow("blanks around the text are ignored") << "  çağlar "
                                                        << "ŞÜKRAN Çağlar";
    QTest::newRow("capital I folds to dotted i") << "işil"
                                                 << "IŞIL Tuna";
    QTest::newRow("dotted i finds both capital I names") << "iş"
                                                         << "IŞIL Tuna|Işıl Bora";
    QTest::newRow("dotless ı does not find capital I") << "ış"
                                                       << "";
    QTest::newRow("dotless ı inside a word") << "şıl"
                                             << "Işıl Bora";
    QTest::newRow("plain i finds dotted capital İ") << "ilkay"
                                                    << "İLKAY Ünal";
    QTest::newRow("dotted capital İ finds itself") << "İLK"
                                                   << "İLKAY Ünal";
    QTest::newRow("phone as stored") << "0555 010"
                                     << "ŞÜKRAN Çağlar";
    QTest::newRow("phone digits without blanks") << "05550102030"
                                                 << "ŞÜKRAN Çağlar";
    // Blanks are dropped on both sides before matching: the search becomes 04050, which lies
    // inside 05550405060, the stored "0555 040 50 60".
    QTest::newRow("phone part with other spacing") << "0405 0"
                                                   << "IŞIL Tuna";
    QTest::newRow("no match") << "zzz"
                              << "";
  }

  void customerSearchFoldsCaseAndMatchesPhones() {
    QFETCH(QString, q);
    QFETCH(QString, found);
    StandInServer own;
    Database& db = own.server().db();
    // Seeded customers may match a search too, so the fixture ids are kept and other rows are left
    // out of the comparison.
    QSet<qint64> fixtures;
    fixtures << addCustomer(db, 1, "ŞÜKRAN Çağlar", "0555 010 20 30")
             << addCustomer(db, 1, "IŞIL Tuna", "0555 040 50 60") << addCustomer(db, 1, "Işıl Bora", "0555 070 80 90")
             << addCustomer(db, 1, "İLKAY Ünal", "0555 090 10 10");
    addCustomer(db, 2, "Şükran Çağlar Işıl", "0555 010 20 30");  // another business: never listed

    const StandInReply reply = own.get(withQuery("/customers", {{"q", q}}), own.tokenFor("demo"));
    QCOMPARE(reply.status, 200);
    QStringList names;
    for (const auto& customer : reply.member("customers")) {
      // The other business's customer is not in fixtures, so the filter below would silently skip
      // it. This explicit check is what makes a leak fail the test.
      QCOMPARE(customer["full_name"].get<std::string>() == "Şükran Çağlar Işıl", false);
      if (fixtures.contains(customer["id"].get<qint64>()))
        names << QString::fromStdString(customer["full_name"].get<std::string>());
    }
    QCOMPARE(names.join('|'), found);
  }

  // An empty q behaves like no search at all. The count holds because no test adds customers to
  // the shared server. Note that is_active is a JSON boolean here, while staff, services and
  // packages send 1.
  void customersWithoutSearchListTheWholeBusiness() {
    const StandInReply reply = server_->get("/customers?q=", demo_);
    QCOMPARE(reply.member("customers").size(), size_t(12));
    QCOMPARE(jsonText(picked(reply.member("customers")[0], {"id", "full_name", "phone", "is_active", "balance"})),
             QString(R"({"id":1,"full_name":"Ayşe Kaya","phone":"0532 111 22 33","is_active":true,"balance":0})"));
  }

  void customerPackagesAreFiltered_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("ids");
    // Fixture: 1 Emine's facial package (seed, active), 2 Emine's finished nail package,
    // 3 Ayşe's nail package (active), 4 Ayşe's package without items (active).
    QTest::newRow("everything") << ""
                                << "1|2|3|4";
    QTest::newRow("one customer") << "customer_id=3"
                                  << "1|2";
    QTest::newRow("one customer, active") << "customer_id=3&status=active"
                                          << "1";
    QTest::newRow("active for a service") << "customer_id=3&status=active&service_id=5"
                                          << "1";
    // Package 2 holds services 6 and 7, so matching its first service alone would miss row 3. Row
    // 4 also appears because it has no items, and row 2 is left out because it is completed.
    QTest::newRow("service of the second item") << "status=active&service_id=7"
                                                << "3|4";
    // Customer 3's packages do hold items, none of them service 2, so nothing matches. The next
    // row asks for the same service and gets the package without items.
    QTest::newRow("service no package holds") << "customer_id=3&service_id=2"
                                              << "";
    QTest::newRow("itemless package fits any service") << "customer_id=1&service_id=2"
                                                       << "4";
    QTest::newRow("finished ones") << "status=completed"
                                   << "2";
  }

  void customerPackagesAreFiltered() {
    QFETCH(QString, query);
    QFETCH(QString, ids);
    StandInServer own;
    Database& db = own.server().db();
    // The expected ids depend on this order: the seed holds row 1, these two become 2 and 3, and
    // the itemless one inserted last becomes 4.
    db.exec(
        "INSERT INTO customer_packages (firm_id, customer_id, package_id, sessions_total, remaining, status)"
        " VALUES (1, 3, 2, 5, 0, 'completed'), (1, 1, 2, 5, 4, 'active')");
    const qint64 free = db.insert("INSERT INTO packages (firm_id, name, session_count) VALUES (1, 'Serbest', 3)");
    // Leaves status out, so the row depends on the column default, which has to be active for it
    // to show up under status=active.
    db.exec(
        "INSERT INTO customer_packages (firm_id, customer_id, package_id, sessions_total, remaining) VALUES (1, 1, :p, "
        "3, 3)",
        {{":p", free}});
    const StandInReply reply = own.get("/customer-packages?" + query, own.tokenFor("demo"));
    QCOMPARE(reply.status, 200);
    QCOMPARE(column(reply, "customer_packages", "id"), ids);
  }

  // Three of ten sessions are used, leaving 7. With a single item, service_id and the one entry in
  // service_ids are the same service, 5.
  void customerPackageCarriesRemainingSessions() {
    const ordered_json list =
        server_->get("/customer-packages?customer_id=3&status=active", demo_).member("customer_packages");
    QCOMPARE(list.size(), size_t(1));
    QCOMPARE(jsonText(picked(list[0], {"id", "customer_id", "package_id", "package_name", "service_id", "service_ids",
                                       "sessions_total", "remaining", "status"})),
             QString(R"({"id":1,"customer_id":3,"package_id":1,"package_name":"10 Seans Cilt Bakımı","service_id":5,)"
                     R"("service_ids":[5],"sessions_total":10,"remaining":7,"status":"active"})"));
  }

  // A malformed id must be refused with a message naming the field, not ignored, since dropping
  // the filter would return more packages than the caller asked for.
  void customerPackageIdsAreValidated_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("message");
    QTest::newRow("customer as text") << "customer_id=abc"
                                      << "Müşteri geçersiz.";
    QTest::newRow("negative service") << "service_id=-4"
                                      << "Hizmet geçersiz.";
  }

  void customerPackageIdsAreValidated() {
    QFETCH(QString, query);
    QFETCH(QString, message);
    const StandInReply reply = server_->get("/customer-packages?" + query, demo_);
    QCOMPARE(reply.status, 422);
    QCOMPARE(reply.text("message"), message);
  }
};

// The moc include has to come after the class: a Q_OBJECT class defined in a source file needs its
// generated code compiled here, where the full definition is visible.
TENVALO_TEST_GUILESS_MAIN(CalendarListsTest)
#include "calendar_lists.moc"
