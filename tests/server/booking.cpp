// Booking an appointment: the body the new-appointment dialog sends, its checks, the guard
// against closed and taken time, a new customer and a package sale, all or nothing.
#include "support/runner/test_main.h"
#include "support/stand_in_test.h"

#include <store/database.h>

using nlohmann::ordered_json;
using namespace tenvalo::server;

namespace {

// A Tuesday far from the seeded week. Service 1 (Kadın Saç Kesimi) takes 45 minutes and costs 350.
ordered_json booking(const ordered_json& patch = ordered_json::object()) {
  // The base body is valid as it stands, so a test patches in just the member it is about and a
  // refusal can be traced to that member. Service 1 with no duration_minutes gives 10:00 to 10:45
  // at a price of 350. A change to these values shifts the expected texts in many rows below.
  ordered_json body = {{"service_id", 1},     {"staff_id", 1},     {"starts_at", "2030-03-12 10:00:00"},
                       {"notes", nullptr},    {"source", "panel"}, {"billing_type", "single"},
                       {"status", "pending"}, {"customer_id", 1}};
  // The merge is shallow: a patched member replaces the whole value, nested objects included, and
  // a new member such as package_id is added at the end.
  for (const auto& [key, value] : patch.items()) {
    // "<drop>" removes the member from the body. Null could not serve for this, because null is
    // itself a value under test: {"service_id":null} must reach the server as null, while
    // {"service_id":"<drop>"} sends no service_id. The marker works for top-level members and is
    // not looked for inside new_customer.
    if (value.is_string() && value == "<drop>")
      body.erase(key);
    else
      body[key] = value;
  }
  return body;
}

// Data rows keep their patch as JSON text, since a QByteArray column is simple to declare and
// print. The text must be zero-terminated and well formed: a typing mistake in a row throws here,
// before a request is sent.
ordered_json patchOf(const char* json) { return ordered_json::parse(json); }

// What a refused booking must not have changed.
struct Counts {
  // Both countsOf and the Counts{...} expectations below fill these by position, so a new or
  // reordered member has to be carried through to those places. The defaulted comparison picks up
  // added members by itself.
  qint64 appointments, customers, customerPackages;
  bool operator==(const Counts&) const = default;
};

// Take the snapshot after a test has inserted its own rows and before it sends the request.
// Otherwise the test's own insert would show up as a change made by the booking.
Counts countsOf(Database& db) {
  return {rowCount(db, "appointments"), rowCount(db, "customers"), rowCount(db, "customer_packages")};
}

}  // namespace

// Qt Test calls the private slots by name: a slot ending in _data supplies the rows for the slot
// with the same name without that ending. demo_ signs requests in as the salon (business 1) and
// clinic_ as the clinic (business 2), and several tests use one account to check what the other
// must not see or book.
class BookingTest : public QObject, public StandInTest {
  Q_OBJECT

 private slots:
  // Runs before each test function and again before each data row. The tests depend on that fresh
  // start, because most of them book the same member on 2030-03-12 and a leftover appointment from
  // the row before would refuse them.
  void init() { startServer(); }
  // Qt Test runs this even after a failed check, so an early return from a test does not leave its
  // server running into the next one.
  void cleanup() { stopServer(); }

  void registeredCustomerIsBookedAndListed() {
    const StandInReply reply = server_->post("/appointments", booking(), demo_);
    QCOMPARE(reply.status, 200);
    QCOMPARE(reply.text("message"), QString("Randevu oluşturuldu"));
    const ordered_json created = reply.member("appointment");
    // The comparison is between JSON texts, so member order and number form count too: 350 must
    // come back as 350 and not as 350.0. The end is derived from the service, 10:00 plus 45
    // minutes, and the names and the color are joined in from the referenced records.
    QCOMPARE(
        jsonText(picked(created,
                        {"customer_id", "staff_id", "service_id", "starts_at", "ends_at", "status", "price", "notes",
                         "source", "billing_type", "customer_name", "service_name", "service_color", "staff_name"})),
        QString(
            R"({"customer_id":1,"staff_id":1,"service_id":1,"starts_at":"2030-03-12 10:00:00","ends_at":"2030-03-12 10:45:00",)"
            R"("status":"pending","price":350,"notes":null,"source":"panel","billing_type":"single","customer_name":"Ayşe Kaya",)"
            R"("service_name":"Kadın Saç Kesimi","service_color":"#EC4899","staff_name":"Zeynep Arslan"})"));

    // With from and to on the same date the whole of that day is listed. Comparing the complete
    // entry with the complete reply, not just the picked members, holds both endpoints to one
    // shape.
    const ordered_json day = server_->get("/appointments?from=2030-03-12&to=2030-03-12", demo_).member("appointments");
    QCOMPARE(day.size(), size_t(1));
    QCOMPARE(jsonText(day[0]), jsonText(created));
  }

  void timesPriceAndNotesFollowTheBody_data() {
    QTest::addColumn<QByteArray>("patch");
    QTest::addColumn<QString>("expected");
    QTest::newRow("service's duration and price")
        << QByteArray("{}")
        << R"({"starts_at":"2030-03-12 10:00:00","ends_at":"2030-03-12 10:45:00","price":350,"notes":null})";
    // The duration in the body replaces the service's 45 minutes: 10:00 plus 90 gives 11:30. The
    // price stays 350, as it does not follow the duration.
    QTest::newRow("changed duration sets the end")
        << QByteArray(R"({"duration_minutes":90})")
        << R"({"starts_at":"2030-03-12 10:00:00","ends_at":"2030-03-12 11:30:00","price":350,"notes":null})";
    QTest::newRow("price from the body")
        << QByteArray(R"({"price":150.5})")
        << R"({"starts_at":"2030-03-12 10:00:00","ends_at":"2030-03-12 10:45:00","price":150.5,"notes":null})";
    // Zero is a price of its own and must not be taken for a missing one, which would bring back
    // the service's 350.
    QTest::newRow("free of charge")
        << QByteArray(R"({"price":0})")
        << R"({"starts_at":"2030-03-12 10:00:00","ends_at":"2030-03-12 10:45:00","price":0,"notes":null})";
    // The accepted input forms are wider than the stored one. "2030-03-12T09:15" is rewritten with
    // a space and seconds, and the end is worked out from it: 09:15 plus 45 minutes is 10:00.
    QTest::newRow("start with T and no seconds")
        << QByteArray(R"({"starts_at":"2030-03-12T09:15"})")
        << R"({"starts_at":"2030-03-12 09:15:00","ends_at":"2030-03-12 10:00:00","price":350,"notes":null})";
    // The date has to roll over with the time: 23:30 plus 60 minutes is 00:30 on the 13th, not
    // 24:30 on the 12th.
    QTest::newRow("past midnight")
        << QByteArray(R"({"starts_at":"2030-03-12 23:30:00","duration_minutes":60})")
        << R"({"starts_at":"2030-03-12 23:30:00","ends_at":"2030-03-13 00:30:00","price":350,"notes":null})";
    // 31 March 2030 is the spring-forward day in most of Europe; wall-clock times stay as written.
    QTest::newRow("across a clock change")
        << QByteArray(R"({"starts_at":"2030-03-31 01:30:00","duration_minutes":120})")
        << R"({"starts_at":"2030-03-31 01:30:00","ends_at":"2030-03-31 03:30:00","price":350,"notes":null})";
    QTest::newRow("note trimmed")
        << QByteArray(R"({"notes":"  Uzun saç  "})")
        << R"({"starts_at":"2030-03-12 10:00:00","ends_at":"2030-03-12 10:45:00","price":350,"notes":"Uzun saç"})";
    // A note that is empty after trimming becomes null, so blank and absent notes look the same to
    // a reader of the reply.
    QTest::newRow("blank note")
        << QByteArray(R"({"notes":"   "})")
        << R"({"starts_at":"2030-03-12 10:00:00","ends_at":"2030-03-12 10:45:00","price":350,"notes":null})";
    // The earliest start that is accepted. Its counterpart among the refusals begins half an hour
    // earlier, at 1999-12-31 23:30.
    QTest::newRow("first minute of 2000")
        << QByteArray(R"({"starts_at":"2000-01-01 00:00:00"})")
        << R"({"starts_at":"2000-01-01 00:00:00","ends_at":"2000-01-01 00:45:00","price":350,"notes":null})";
    // The year limit applies to the start alone. This booking starts within 2099 and may end at
    // 00:30 in 2100, while a start at 2100-01-01 00:00 is refused below.
    QTest::newRow("last evening of 2099, ending in 2100")
        << QByteArray(R"({"starts_at":"2099-12-31 23:30:00","duration_minutes":60})")
        << R"({"starts_at":"2099-12-31 23:30:00","ends_at":"2100-01-01 00:30:00","price":350,"notes":null})";
  }

  // Amounts are written from their kuruş: the reply text is exact, with at most two decimals.
  void moneyIsWrittenExactlyInReplies_data() {
    // "price" is a raw JSON fragment, so rows that send text carry their own quotes. "written" is
    // the number as it must appear in the reply, and "stored" is the same amount in kuruş: 150.5
    // is 15050.
    QTest::addColumn<QByteArray>("price");
    QTest::addColumn<QByteArray>("written");
    QTest::addColumn<qint64>("stored");
    QTest::newRow("kuruş only") << QByteArray("0.29") << QByteArray("0.29") << qint64(29);
    // 10 kuruş is written as 0.1, with the trailing zero dropped, not as 0.10.
    QTest::newRow("one decimal") << QByteArray("0.1") << QByteArray("0.1") << qint64(10);
    QTest::newRow("text with comma") << QByteArray(R"("150,50")") << QByteArray("150.5") << qint64(15050);
    // The remainder of 123456705 divided by 100 is 5 and must be written as "05". Without the
    // padding zero the reply would read 1234567.5, which is 45 kuruş too much.
    QTest::newRow("zero kuruş after the comma") << QByteArray("1234567.05") << QByteArray("1234567.05")
                                                << qint64(123456705);
    // 9999999999 kuruş does not fit in 32 bits, so the amount has to stay 64-bit from the parser
    // to the column.
    QTest::newRow("just under the limit") << QByteArray("99999999.99") << QByteArray("99999999.99")
                                          << qint64(9999999999);
    // The limit itself is accepted; one kuruş more, 100000000.01, is among the refused bookings.
    QTest::newRow("the limit, as text") << QByteArray(R"("100000000")") << QByteArray("100000000")
                                        << qint64(10000000000);
  }

  void moneyIsWrittenExactlyInReplies() {
    QFETCH(QByteArray, price);
    QFETCH(QByteArray, written);
    QFETCH(qint64, stored);
    // The trailing comma pins the end of the number: "price":0.1, does not match a reply that says
    // 0.10 or 0.15. It also means that price must not be the last member of the appointment
    // object.
    const QByteArray member = "\"price\":" + written + ",";

    // The raw body is searched further down, not the parsed reply, because parsing turns the
    // number into a double and would hide how it was written.
    const StandInReply created = server_->post("/appointments", booking(patchOf(("{\"price\":" + price + "}").constData())), demo_);
    const StandInReply day = server_->get("/appointments?from=2030-03-12&to=2030-03-12", demo_);

    QVERIFY2(created.body.contains(member), created.body.constData());
    QVERIFY2(day.body.contains(member), day.body.constData());
    // first() is dereferenced without a check. That holds because the checks above return from the
    // test when they fail, so a row with this price has been written by now. The highest id is the
    // booking just made.
    QCOMPARE(server_->server().db().first("SELECT price_kurus FROM appointments ORDER BY id DESC LIMIT 1")->value(0)
                 .toLongLong(),
             stored);
  }

  // Both lie in the last night of 2099, one running into the other: the second is refused and the
  // first is on that day's list.
  void timesAreComparedAsTimesUpToTheLastYear() {
    // 23:30 plus 60 minutes ends at 00:30 on 2100-01-01. The next booking runs from 23:50 to
    // 00:35, so the two overlap across the turn of the year and both ends lie past the last
    // allowed start.
    const StandInReply first =
        server_->post("/appointments", booking({{"starts_at", "2099-12-31 23:30:00"}, {"duration_minutes", 60}}), demo_);
    QCOMPARE(first.status, 200);

    const StandInReply second = server_->post("/appointments", booking({{"starts_at", "2099-12-31 23:50:00"}}), demo_);

    QCOMPARE(second.status, 422);
    QCOMPARE(second.text("message"), QString("Seçilen saat dolu, başka bir saat seçin."));
    // The second booking was refused, so one entry remains, and its id shows that it is the first
    // one. Its end in 2100 must not push it off the list for the day on which it starts.
    const ordered_json day = server_->get("/appointments?from=2099-12-31&to=2099-12-31", demo_).member("appointments");
    QCOMPARE(day.size(), size_t(1));
    QCOMPARE(jsonText(day[0]["id"]), jsonText(first.member("appointment")["id"]));
  }

  void timesPriceAndNotesFollowTheBody() {
    QFETCH(QByteArray, patch);
    QFETCH(QString, expected);
    const StandInReply reply = server_->post("/appointments", booking(patchOf(patch)), demo_);
    // The reply body is given as the failure message, so a failing row shows the server's refusal
    // text and not just a status mismatch.
    QVERIFY2(reply.status == 200, reply.body.constData());
    QCOMPARE(jsonText(picked(reply.member("appointment"), {"starts_at", "ends_at", "price", "notes"})), expected);
  }

  void newCustomerIsCreatedAsAFullCustomer_data() {
    QTest::addColumn<QByteArray>("newCustomer");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("phone");
    // Spaces around the name and the phone are trimmed, while the spaces inside the phone number
    // are kept as typed.
    QTest::newRow("with phone") << QByteArray(R"({"full_name":"  Nazlı Tekin ","phone":" 0555 123 45 67 "})")
                                << "Nazlı Tekin"
                                << "0555 123 45 67";
    QTest::newRow("the dialog's placeholder phone")
        << QByteArray(R"({"full_name":"Nazlı Tekin","phone":"05000000000"})") << "Nazlı Tekin"
        << "05000000000";
    // A missing phone and a null phone both end up as an empty text in the customer record, not as
    // null.
    QTest::newRow("without phone") << QByteArray(R"({"full_name":"Nazlı Tekin"})") << "Nazlı Tekin"
                                   << "";
    QTest::newRow("null phone") << QByteArray(R"({"full_name":"Nazlı Tekin","phone":null})") << "Nazlı Tekin"
                                << "";
  }

  void newCustomerIsCreatedAsAFullCustomer() {
    QFETCH(QByteArray, newCustomer);
    QFETCH(QString, name);
    QFETCH(QString, phone);
    // customer_id has to be dropped here: the base body names customer 1, and a registered
    // customer together with a new one is refused.
    const ordered_json body =
        booking({{"customer_id", "<drop>"}, {"new_customer", ordered_json::parse(newCustomer.toStdString())}});
    const StandInReply reply = server_->post("/appointments", body, demo_);
    QVERIFY2(reply.status == 200, reply.body.constData());
    const ordered_json created = reply.member("appointment");
    QCOMPARE(created["customer_name"].get<std::string>(), name.toStdString());

    // The search uses a lower-case "nazlı" and must find "Nazlı". A single hit relies on the
    // starting data having no other customer that matches. Its id ties the customer on the list to
    // the one in the booking reply.
    const ordered_json found = server_->get("/customers?q=nazlı", demo_).member("customers");
    QCOMPARE(found.size(), size_t(1));
    QCOMPARE(jsonText(found[0]["id"]), jsonText(created["customer_id"]));
    // These are the defaults given to a customer made through a booking, who sends a name and
    // perhaps a phone. The notification settings start on, except the one for special days.
    QCOMPARE(
        jsonText(picked(found[0], {"full_name", "phone", "gender", "is_active", "notify_sms", "notify_whatsapp",
                                   "notify_email", "notify_special_days", "balance"})),
        QString(
            R"({"full_name":"%1","phone":"%2","gender":"unspecified","is_active":true,"notify_sms":true,"notify_whatsapp":true,)"
            R"("notify_email":true,"notify_special_days":false,"balance":0})")
            .arg(name, phone));
    // The clinic does not get the salon's new customer.
    QVERIFY(server_->get("/customers?q=nazlı", clinic_).member("customers").empty());
  }

  void invalidBookingsAreRefusedWithoutChanges_data() {
    QTest::addColumn<QByteArray>("patch");
    QTest::addColumn<QString>("message");
    // A missing and a null member get the same request to choose one. A value of the wrong kind,
    // such as the word in "service as word", is answered as invalid instead.
    QTest::newRow("no service") << QByteArray(R"({"service_id":"<drop>"})") << "Hizmet seçin";
    QTest::newRow("null service") << QByteArray(R"({"service_id":null})") << "Hizmet seçin";
    QTest::newRow("service as word") << QByteArray(R"({"service_id":"bir"})") << "Hizmet geçersiz.";
    QTest::newRow("no staff") << QByteArray(R"({"staff_id":"<drop>"})") << "Personel seçin";
    QTest::newRow("no start") << QByteArray(R"({"starts_at":"<drop>"})") << "Randevu saati seçin";
    QTest::newRow("blank start") << QByteArray(R"({"starts_at":"  "})") << "Randevu saati seçin";
    QTest::newRow("start in display form") << QByteArray(R"({"starts_at":"12.03.2030 10:00"})")
                                           << "Randevu saati geçersiz, yyyy-MM-dd HH:mm:ss biçiminde olmalı.";
    QTest::newRow("start without time") << QByteArray(R"({"starts_at":"2030-03-12"})")
                                        << "Randevu saati geçersiz, yyyy-MM-dd HH:mm:ss biçiminde olmalı.";
    QTest::newRow("no customer") << QByteArray(R"({"customer_id":"<drop>"})")
                                 << "Müşteri seçin veya yeni müşteri ekleyin";
    QTest::newRow("new customer without name")
        << QByteArray(R"({"customer_id":"<drop>","new_customer":{"full_name":"  ","phone":"0555"}})")
        << "Yeni müşteri adı gerekli";
    QTest::newRow("new customer not an object")
        << QByteArray(R"({"customer_id":"<drop>","new_customer":"Nazlı"})") << "Yeni müşteri geçersiz.";
    // The base body already carries customer_id 1, so adding new_customer is enough to send both
    // kinds.
    QTest::newRow("both kinds of customer") << QByteArray(R"({"new_customer":{"full_name":"Nazlı"}})")
                                            << "Kayıtlı müşteri ile yeni müşteri birlikte gönderilemez.";
    QTest::newRow("unknown service") << QByteArray(R"({"service_id":999})") << "Hizmet bulunamadı.";
    // An id that belongs to the other business gets the same answer as id 999, so the reply does
    // not tell that the record exists elsewhere.
    QTest::newRow("service of another business") << QByteArray(R"({"service_id":10})") << "Hizmet bulunamadı.";
    QTest::newRow("staff of another business") << QByteArray(R"({"staff_id":5})") << "Personel bulunamadı.";
    QTest::newRow("customer of another business") << QByteArray(R"({"customer_id":13})") << "Müşteri bulunamadı.";
    QTest::newRow("staff who takes no appointments")
        << QByteArray(R"({"staff_id":4})") << "Bu personel randevu almıyor.";
    // 0 and 1441 are the nearest values outside the range of 1 to 1440. Zero must be refused and
    // not read as "use the service's duration".
    QTest::newRow("zero minutes") << QByteArray(R"({"duration_minutes":0})")
                                  << "Randevu süresi 1 ile 1440 dakika arasında olmalı.";
    QTest::newRow("more than a day") << QByteArray(R"({"duration_minutes":1441})")
                                     << "Randevu süresi 1 ile 1440 dakika arasında olmalı.";
    QTest::newRow("negative price") << QByteArray(R"({"price":-5})") << "Fiyat negatif olamaz.";
    QTest::newRow("price with three decimals") << QByteArray(R"({"price":12.345})") << "Fiyat geçersiz.";
    QTest::newRow("price one kuruş past the limit")
        << QByteArray(R"({"price":100000000.01})") << "Fiyat en fazla 100.000.000 ₺ olabilir.";
    QTest::newRow("price far past the limit, as text")
        << QByteArray(R"({"price":"999999999999999.99"})") << "Fiyat en fazla 100.000.000 ₺ olabilir.";
    // The size of the amount is checked before its sign: -5 is answered as negative, but
    // -100000001 is answered with the limit.
    QTest::newRow("price past the limit the other way")
        << QByteArray(R"({"price":-100000001})") << "Fiyat en fazla 100.000.000 ₺ olabilir.";
    QTest::newRow("start before 2000") << QByteArray(R"({"starts_at":"1999-12-31 23:30:00"})")
                                       << "Randevu saati 2000-01-01 ile 2099-12-31 arasında olmalı.";
    // The first minute after the allowed range. An end at this time is fine, as "last evening of
    // 2099" shows; a start is not.
    QTest::newRow("start in 2100") << QByteArray(R"({"starts_at":"2100-01-01 00:00:00"})")
                                   << "Randevu saati 2000-01-01 ile 2099-12-31 arasında olmalı.";
    QTest::newRow("start in year 9999") << QByteArray(R"({"starts_at":"9999-12-31 23:30:00"})")
                                        << "Randevu saati 2000-01-01 ile 2099-12-31 arasında olmalı.";
    QTest::newRow("status the desk cannot set")
        << QByteArray(R"({"status":"completed"})") << "Randevu durumu geçersiz.";
    QTest::newRow("unknown source") << QByteArray(R"({"source":"telefon"})") << "Randevu kaynağı geçersiz.";
    QTest::newRow("unknown billing") << QByteArray(R"({"billing_type":"credit"})") << "Ödeme türü geçersiz.";
    QTest::newRow("package sale without package")
        << QByteArray(R"({"billing_type":"sell_package"})") << "Satılacak paketi seçin";
    // The service stays at 1 from the base body, and package 2 has items that do not include it. A
    // package without items behaves differently, see packageWithoutItemsSellsWithAnyService.
    QTest::newRow("package of other services")
        << QByteArray(R"({"billing_type":"sell_package","package_id":2})") << "Bu paket seçilen hizmeti kapsamıyor.";
    QTest::newRow("passive package") << QByteArray(R"({"service_id":4,"billing_type":"sell_package","package_id":3})")
                                     << "Paket bulunamadı.";
  }

  void invalidBookingsAreRefusedWithoutChanges() {
    QFETCH(QByteArray, patch);
    QFETCH(QString, message);
    Database& db = server_->server().db();
    // The status and message alone would not show a row written before the refusal, so the tables
    // are counted around the request.
    const Counts before = countsOf(db);
    const StandInReply reply = server_->post("/appointments", booking(patchOf(patch)), demo_);
    verifyRefused(reply, 422, message);
    QVERIFY(countsOf(db) == before);
  }

  void bookingsOfAnotherBusinessIdsAreRefusedForTheClinicToo() {
    // The clinic's owner names the salon's service, staff and customer.
    const StandInReply reply = server_->post(
        "/appointments", booking({{"service_id", 1}, {"staff_id", 1}, {"customer_id", 1}}), clinic_);
    // All three ids are the salon's, and the answer names the service, so the service is looked up
    // before the member and the customer.
    QCOMPARE(reply.status, 422);
    QCOMPARE(reply.text("message"), QString("Hizmet bulunamadı."));
  }

  void calendarBlocksCloseTheirTime_data() {
    QTest::addColumn<int>("blockFirm");
    QTest::addColumn<int>("blockStaff");  // 0: the whole business
    QTest::addColumn<QString>("start");   // 45 minutes, staff 1
    QTest::addColumn<bool>("refused");
    // The block runs from 12:00 to 14:00.
    QTest::newRow("business block, inside") << 1 << 0 << "2030-03-12 12:30:00" << true;
    // 11:30 plus 45 minutes is 12:15, a quarter of an hour into the block.
    QTest::newRow("business block, running into it") << 1 << 0 << "2030-03-12 11:30:00" << true;
    QTest::newRow("business block, running out of it") << 1 << 0 << "2030-03-12 13:45:00" << true;
    // 11:15 plus 45 minutes is exactly 12:00. Times are half-open, so a booking may end at the
    // minute a block starts, and the next row may start at the minute it ends.
    QTest::newRow("ends as the block starts") << 1 << 0 << "2030-03-12 11:15:00" << false;
    QTest::newRow("starts as the block ends") << 1 << 0 << "2030-03-12 14:00:00" << false;
    QTest::newRow("the member's own block") << 1 << 1 << "2030-03-12 12:30:00" << true;
    QTest::newRow("another member's block") << 1 << 2 << "2030-03-12 12:30:00" << false;
    QTest::newRow("another business's block") << 2 << 0 << "2030-03-12 12:30:00" << false;
  }

  void calendarBlocksCloseTheirTime() {
    QFETCH(int, blockFirm);
    QFETCH(int, blockStaff);
    QFETCH(QString, start);
    QFETCH(bool, refused);
    Database& db = server_->server().db();
    // The block is written straight into the table. A staff value of 0 becomes an empty QVariant,
    // stored as NULL, and a NULL member closes the time for the whole business.
    db.exec(
        "INSERT INTO calendar_blocks (firm_id, staff_id, starts_at, ends_at, reason)"
        " VALUES (:firm, :staff, '2030-03-12 12:00:00', '2030-03-12 14:00:00', 'Eğitim')",
        {{":firm", blockFirm}, {":staff", blockStaff == 0 ? QVariant() : QVariant(blockStaff)}});
    const StandInReply reply = server_->post("/appointments", booking({{"starts_at", start.toStdString()}}), demo_);
    QCOMPARE(reply.refused(), refused);
    if (refused) {
      QCOMPARE(reply.status, 422);
      // Closed time has its own message, different from the one for time taken by another
      // appointment, so this also shows which of the two guards refused.
      QCOMPARE(reply.text("message"), QString("Seçilen saat takvimde kapalı, başka bir saat seçin."));
    }
  }

  void liveAppointmentsOfTheSameMemberTakeTheirTime_data() {
    QTest::addColumn<QString>("existingStatus");
    QTest::addColumn<int>("staff");
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("minutes");
    QTest::addColumn<bool>("refused");
    // The existing appointment: staff 1, 10:00 to 11:00.
    QTest::newRow("pending, same start") << "pending" << 1 << "2030-03-12 10:00:00" << 45 << true;
    QTest::newRow("confirmed, overlapping its end") << "confirmed" << 1 << "2030-03-12 10:30:00" << 45 << true;
    QTest::newRow("arrived") << "arrived" << 1 << "2030-03-12 10:15:00" << 15 << true;
    // A completed appointment still holds its time: 09:30 plus 45 minutes is 10:15, which reaches
    // into 10:00 to 11:00. Cancelled and no-show appointments give it up.
    QTest::newRow("completed") << "completed" << 1 << "2030-03-12 09:30:00" << 45 << true;
    // 09:00 to 12:00 surrounds the existing hour, so neither end of the new booking lies inside
    // it. An overlap test that looked just at those two ends would let it through.
    QTest::newRow("enclosing it") << "pending" << 1 << "2030-03-12 09:00:00" << 180 << true;
    QTest::newRow("cancelled frees the time") << "cancelled" << 1 << "2030-03-12 10:00:00" << 45 << false;
    QTest::newRow("no-show frees the time") << "no_show" << 1 << "2030-03-12 10:00:00" << 45 << false;
    QTest::newRow("another member") << "pending" << 2 << "2030-03-12 10:00:00" << 45 << false;
    QTest::newRow("right after it") << "pending" << 1 << "2030-03-12 11:00:00" << 45 << false;
    QTest::newRow("ending as it starts") << "pending" << 1 << "2030-03-12 09:15:00" << 45 << false;
    // Same start as the row before, but 90 minutes run to 10:45 where 45 stopped at 10:00. The
    // guard has to use the duration sent and not the service's own.
    QTest::newRow("a longer duration reaches it") << "pending" << 1 << "2030-03-12 09:15:00" << 90 << true;
  }

  void liveAppointmentsOfTheSameMemberTakeTheirTime() {
    QFETCH(QString, existingStatus);
    QFETCH(int, staff);
    QFETCH(QString, start);
    QFETCH(int, minutes);
    QFETCH(bool, refused);
    // Inserted directly because a booking request cannot set statuses such as completed. The
    // customer and service differ from those in the request, so the member is what the two
    // appointments have in common.
    server_->server().db().exec(
        "INSERT INTO appointments (firm_id, customer_id, staff_id, service_id, starts_at, ends_at, status)"
        " VALUES (1, 2, 1, 3, '2030-03-12 10:00:00', '2030-03-12 11:00:00', :status)",
        {{":status", existingStatus}});
    const StandInReply reply = server_->post(
        "/appointments",
        booking({{"staff_id", staff}, {"starts_at", start.toStdString()}, {"duration_minutes", minutes}}), demo_);
    QCOMPARE(reply.refused(), refused);
    if (refused) QCOMPARE(reply.text("message"), QString("Seçilen saat dolu, başka bir saat seçin."));
  }

  void overlapsOfAnotherBusinessDoNotCount() {
    // The clinic's doctor is booked at 10:00; the salon's member is not.
    server_->server().db().exec(
        "INSERT INTO appointments (firm_id, customer_id, staff_id, service_id, starts_at, ends_at)"
        " VALUES (2, 13, 5, 10, '2030-03-12 10:00:00', '2030-03-12 11:00:00')");
    // The request covers 10:00 to 10:45, inside the clinic's appointment, and still goes through
    // because the business and the member are different.
    QCOMPARE(server_->post("/appointments", booking(), demo_).status, 200);
  }

  // The new customer and the package sale are written before the guard runs: the refusal must
  // take them back.
  void refusedBookingLeavesNothingBehind_data() {
    QTest::addColumn<QString>("conflict");
    QTest::newRow("calendar block") << "block";
    QTest::newRow("live appointment") << "appointment";
  }

  void refusedBookingLeavesNothingBehind() {
    QFETCH(QString, conflict);
    Database& db = server_->server().db();
    // The block covers the full day for the whole business. The other case takes 10:30 to 11:30 of
    // member 2, so the request at 10:00 collides with it as long as service 5 lasts more than 30
    // minutes.
    if (conflict == "block")
      db.exec(
          "INSERT INTO calendar_blocks (firm_id, staff_id, starts_at, ends_at) VALUES (1, NULL, '2030-03-12 00:00:00', "
          "'2030-03-13 00:00:00')");
    else
      db.exec(
          "INSERT INTO appointments (firm_id, customer_id, staff_id, service_id, starts_at, ends_at)"
          " VALUES (1, 1, 2, 5, '2030-03-12 10:30:00', '2030-03-12 11:30:00')");
    // Counted after the conflicting row went in, so what is compared is the effect of the request
    // alone.
    const Counts before = countsOf(db);
    const ordered_json body = booking({{"service_id", 5},
                                       {"staff_id", 2},
                                       {"customer_id", "<drop>"},
                                       {"new_customer", {{"full_name", "Nazlı Tekin"}, {"phone", "05000000000"}}},
                                       {"billing_type", "sell_package"},
                                       {"package_id", 1}});
    const StandInReply reply = server_->post("/appointments", body, demo_);
    QVERIFY(reply.refused());
    QVERIFY(countsOf(db) == before);
    QVERIFY(!db.first("SELECT 1 FROM customers WHERE full_name = 'Nazlı Tekin'"));

    // The same booking at a free time goes through whole.
    if (conflict == "appointment") {
      // Run for the appointment case alone, since the block closes 15:00 as well. It shows that
      // the refusal above came from the time and not from another part of this body.
      const ordered_json later = booking({{"service_id", 5},
                                          {"staff_id", 2},
                                          {"starts_at", "2030-03-12 15:00:00"},
                                          {"customer_id", "<drop>"},
                                          {"new_customer", {{"full_name", "Nazlı Tekin"}}},
                                          {"billing_type", "sell_package"},
                                          {"package_id", 1}});
      QCOMPARE(server_->post("/appointments", later, demo_).status, 200);
      const Counts after = countsOf(db);
      // The extra parentheses are needed: the preprocessor does not treat braces as grouping, so
      // the commas in Counts{...} would otherwise split the macro's argument.
      QVERIFY((after == Counts{before.appointments + 1, before.customers + 1, before.customerPackages + 1}));
    }
  }

  // Twenty clients book the same member at the same minute at once: one gets the time, the others
  // are told it is taken and leave nothing behind.
  void simultaneousBookingsOfOneSlotLetOneThrough_data() {
    QTest::addColumn<bool>("newCustomer");  // with a new customer and a package sale, written before the guard
    QTest::newRow("registered customer") << false;
    QTest::newRow("new customer buying a package") << true;
  }

  void simultaneousBookingsOfOneSlotLetOneThrough() {
    QFETCH(bool, newCustomer);
    Database& db = server_->server().db();
    const Counts before = countsOf(db);
    const ordered_json body =
        newCustomer ? booking({{"service_id", 5},
                               {"staff_id", 2},
                               {"customer_id", "<drop>"},
                               {"new_customer", {{"full_name", "Nazlı Tekin"}}},
                               {"billing_type", "sell_package"},
                               {"package_id", 1}})
                    : booking();
    // The bytes are built once and shared, so the clients differ in nothing but their connection.
    // A raw request needs the full path with /api, which the post() calls in the other tests leave
    // out.
    const QByteArray request =
        StandInServer::rawRequest("POST", "/api/appointments", QByteArray::fromStdString(body.dump()), demo_);
    std::vector<std::unique_ptr<RawConnection>> clients;
    // The connections are opened first and the requests sent in a loop of their own, before a
    // reply is read. Sending and waiting in one loop would handle the clients one after another
    // and never test the race.
    for (int i = 0; i < 20; ++i) clients.push_back(std::make_unique<RawConnection>(server_->port()));
    for (auto& client : clients) client->send(request);

    int booked = 0;
    QStringList refusals;
    for (auto& client : clients) {
      const StandInReply reply = client->nextReply();
      // Checked before the status, so that a dropped connection fails the test here and is not
      // counted as a refusal with an empty message.
      QVERIFY(reply.answered);
      if (reply.status == 200)
        ++booked;
      else
        refusals << reply.text("message");
    }

    QCOMPARE(booked, 1);
    // Comparing the whole list checks the number and the reason together: 19 refusals, each
    // because the time is taken. A client turned away for a busy database or another error would
    // fail here. Which client wins is left open.
    QCOMPARE(refusals, QStringList(19, QStringLiteral("Seçilen saat dolu, başka bir saat seçin.")));
    const int added = newCustomer ? 1 : 0;
    QVERIFY((countsOf(db) ==
             Counts{before.appointments + 1, before.customers + added, before.customerPackages + added}));
  }

  void packageSaleTakesTheFirstSession_data() {
    QTest::addColumn<int>("sessions");
    QTest::addColumn<QString>("expected");
    QTest::newRow("ten sessions")
        << 10 << R"({"customer_id":1,"sessions_total":10,"remaining":9,"status":"active","price":6500})";
    // The booked appointment uses a session at the moment of sale: 10 leaves 9, and 1 leaves 0,
    // which turns the package from active to completed straight away.
    QTest::newRow("one session is used up at once")
        << 1 << R"({"customer_id":1,"sessions_total":1,"remaining":0,"status":"completed","price":6500})";
  }

  void packageSaleTakesTheFirstSession() {
    QFETCH(int, sessions);
    QFETCH(QString, expected);
    Database& db = server_->server().db();
    // Changed before the sale, because sessions_total of the sold package is taken from the
    // package at that moment.
    db.exec("UPDATE packages SET session_count = :n WHERE id = 1", {{":n", sessions}});
    const StandInReply reply = server_->post(
        "/appointments",
        booking({{"service_id", 5}, {"staff_id", 2}, {"billing_type", "sell_package"}, {"package_id", 1}}), demo_);
    QVERIFY2(reply.status == 200, reply.body.constData());
    const ordered_json created = reply.member("appointment");
    QCOMPARE(created["billing_type"].get<std::string>(), std::string("sell_package"));

    const ordered_json sold = server_->get("/customer-packages?customer_id=1", demo_).member("customer_packages");
    QCOMPARE(sold.size(), size_t(1));
    // The appointment points to the package sold with it, which ties the used session to this
    // booking.
    QCOMPARE(jsonText(sold[0]["id"]), jsonText(created["customer_package_id"]));
    QCOMPARE(jsonText(picked(sold[0], {"customer_id", "sessions_total", "remaining", "status", "price"})),
             QString(expected));
    // Validity counts from the appointment's date and not from the day the test runs: 19 days to
    // the end of March, 153 for April to August and 8 in September make 180.
    QCOMPARE(sold[0]["expires_at"].get<std::string>(), std::string("2030-09-08"));  // 180 days of validity
  }

  void packageWithoutItemsSellsWithAnyService() {
    Database& db = server_->server().db();
    // No item rows are added for this package, which means it covers whatever service is booked,
    // here service 1. insert() gives the new id that the request and the later query use.
    const qint64 free =
        db.insert("INSERT INTO packages (firm_id, name, price_kurus, session_count) VALUES (1, 'Serbest', 50000, 4)");
    const StandInReply reply =
        server_->post("/appointments", booking({{"billing_type", "sell_package"}, {"package_id", free}}), demo_);
    QVERIFY2(reply.status == 200, reply.body.constData());
    // Four sessions less the one taken by this booking. The row can be read without a check for
    // null because the status was verified just above.
    QCOMPARE(
        db.first("SELECT remaining FROM customer_packages WHERE package_id = :p", {{":p", free}})->value(0).toInt(), 3);
  }
};

TENVALO_TEST_GUILESS_MAIN(BookingTest)
#include "booking.moc"
