// The customer records of the stand-in server: the filtered list, one customer, creating and
// changing one within the signed-in business.
#include "support/runner/test_main.h"
#include "support/stand_in_test.h"

#include <store/database.h>

#include <QSet>
#include <QUrlQuery>

using nlohmann::ordered_json;
using tenvalo::server::Database;

namespace {

// Writes a customer of business 1 straight into the database and returns the new row's id. This
// skips the checks of the endpoint, so a fixture may have the empty phone that a POST is refused
// for, and a balance, which no request body can set. The amount is in kurus: 25050 is shown as
// 250.5 in the replies. Columns not named here, such as the notify flags, keep what the table
// gives them, and listRowsCarryFlagsAndBalance relies on that.
qint64 addCustomer(Database& db, const char* name, const char* phone, int active, qint64 balanceKurus,
                   const char* email = "", const char* identity = "") {
  return db.insert(
      "INSERT INTO customers (firm_id, full_name, phone, is_active, balance_kurus, email, identity_no)"
      " VALUES (1, :name, :phone, :active, :balance, :email, :identity)",
      {{":name", QString::fromUtf8(name)},
       {":phone", QString::fromUtf8(phone)},
       {":active", active},
       {":balance", balanceKurus},
       {":email", QString::fromUtf8(email)},
       {":identity", QString::fromUtf8(identity)}});
}

// The body the customer form sends, in its order.
ordered_json formBody(const char* name, const char* phone) {
  // The braces become a JSON object because each entry is a pair that starts with a text, and
  // ordered_json keeps the keys in this order. notify_whatsapp and notify_special_days are set to
  // the opposite of their defaults (true and false), so a server that ignored them would be
  // noticed.
  return {{"full_name", name},
          {"phone", phone},
          {"identity_no", "12345678901"},
          {"customer_code", "K-7"},
          {"email", "irem@example.com"},
          {"gender", "female"},
          {"city", "İzmir"},
          {"district", "Konak"},
          {"tax_office", "Konak VD"},
          {"tax_number", "9876543210"},
          {"address", "Alsancak"},
          {"notes", "Not"},
          {"private_notes", "Özel"},
          {"notify_sms", true},
          {"notify_whatsapp", false},
          {"notify_email", true},
          {"notify_special_days", true},
          {"is_active", true},
          {"form_schema", ordered_json::array({{{"is_heading", true}, {"title", "Saç"}, {"required", false}}})}};
}

}  // namespace

// Checks the customer endpoints against five known customers that init writes before each test
// function and each data row. The list tests recognise those customers by their place in
// fixtures_, while the create, update and refusal tests post their own bodies and read the result
// back. Requests run in the demo_ session, except where a second business must be kept out.
class CustomersTest : public QObject, public StandInTest {
  Q_OBJECT

 private slots:
  void init() {
    startServer();
    Database& db = server_->server().db();
    // Qt Test uses one object for all tests and rows, so ids from the run before would still be in
    // the list and shift every index.
    fixtures_.clear();
    // The order fixes the numbers behind the names in listIsFiltered_data: İrem is #0 and Ömer is
    // #4. The two customers called Can Er differ in phone, balance and identity number and are
    // there for the tie on equal names, where the lower id, #2, comes first.
    fixtures_ << addCustomer(db, "İrem Aksoy", "+90 532 111 22 33", 1, 0, "irem@ornek.com")
              << addCustomer(db, "Zeki Oral", "05321112233", 0, 25050) << addCustomer(db, "Can Er", "", 1, -7500)
              << addCustomer(db, "Can Er", "+49 151 2345678", 1, 0, "", "11122233344")
              << addCustomer(db, "Ömer Işık", "0216 000 00 00", 0, 0, "OMER@ORNEK.COM");
  }
  void cleanup() { stopServer(); }

  // Status (a missing one is all), with_balance and the search narrow the list; it is ordered by
  // name (in the order of the characters), then id, and the new-appointment dialog's query without a status still finds passive
  // customers.
  void listIsFiltered_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("found");  // fixture names with their index
    // Order by character code, not by the Turkish alphabet: C and Z are plain ASCII, Ö is U+00D6
    // and İ is U+0130, so Zeki comes before Ömer and İrem is last.
    QTest::newRow("nothing") << "" << "Can Er#2|Can Er#3|Zeki Oral#1|Ömer Işık#4|İrem Aksoy#0";
    QTest::newRow("all") << "status=all" << "Can Er#2|Can Er#3|Zeki Oral#1|Ömer Işık#4|İrem Aksoy#0";
    QTest::newRow("active") << "status=active" << "Can Er#2|Can Er#3|İrem Aksoy#0";
    QTest::newRow("passive") << "status=passive" << "Zeki Oral#1|Ömer Işık#4";
    // Any balance other than zero counts, whatever its sign: 25050 for Zeki and -7500 for the
    // first Can Er.
    QTest::newRow("with balance") << "status=all&with_balance=1" << "Can Er#2|Zeki Oral#1";
    // A 0 switches the filter off and does not ask for customers without a balance, so Can Er #2
    // with his -7500 is still listed.
    QTest::newRow("balance off") << "status=active&with_balance=0" << "Can Er#2|Can Er#3|İrem Aksoy#0";
    QTest::newRow("dotted capital by plain i") << "q=irem" << "İrem Aksoy#0";
    QTest::newRow("plus is a space") << "q=irem+aks" << "İrem Aksoy#0";
    QTest::newRow("trimmed") << "q=%20%20Zeki%20" << "Zeki Oral#1";
    // Phones are compared by their digits. "+90 532 111 22 33" becomes 905321112233 and Zeki's
    // number is 05321112233; both contain 5321112233.
    QTest::newRow("national digits") << "q=5321112233" << "Zeki Oral#1|İrem Aksoy#0";
    QTest::newRow("with trunk zero") << "q=0532%20111%2022%2033" << "Zeki Oral#1|İrem Aksoy#0";
    // The plus is sent as %2B because a bare one would be read as a space. Zeki's stored
    // 05321112233 does not contain 905321112233, so he is found only if the country code is set
    // aside.
    QTest::newRow("with country code") << "q=%2B905321112233" << "Zeki Oral#1|İrem Aksoy#0";
    // The digits 151234 run across the blank in "+49 151 2345678", which a search in the phone as
    // written would miss.
    QTest::newRow("foreign number") << "q=151234" << "Can Er#3";
    QTest::newRow("e-mail folded") << "q=omer@ornek" << "Ömer Işık#4";
    // No fixture phone contains 1112223, so the match has to come from the identity number
    // 11122233344.
    QTest::newRow("identity number") << "q=1112223" << "Can Er#3";
    // Both conditions must hold: 532 alone also fits İrem, but she is active.
    QTest::newRow("search within status") << "status=passive&q=532" << "Zeki Oral#1";
  }
  void listIsFiltered() {
    QFETCH(QString, query);
    QFETCH(QString, found);
    const StandInReply reply = server_->get("/customers" + (query.isEmpty() ? QString() : "?" + query), demo_);
    QCOMPARE(reply.status, 200);
    QStringList names;
    for (const ordered_json& customer : reply.member("customers")) {
      // indexOf gives -1 for a customer that init did not add. Such rows are skipped, so other
      // customers of the business cannot disturb the result, while the order of the reply is kept.
      const qsizetype index = fixtures_.indexOf(customer["id"].get<qint64>());
      if (index >= 0) names << QString::fromStdString(customer["full_name"].get<std::string>()) + "#" + QString::number(index);
    }
    QCOMPARE(names.join('|'), found);
  }

  void listRowsCarryFlagsAndBalance() {
    const ordered_json list = server_->get("/customers?status=passive&q=zeki", demo_).member("customers");
    // Unlike listIsFiltered, nothing is skipped here: the search must find one customer in the
    // whole business.
    QCOMPARE(list.size(), size_t(1));
    // The balance goes out in lira, 25050 / 100 = 250.5, as a number and so without a closing
    // zero. The flags must be true and false, not the 1 and 0 that the row was written with.
    QCOMPARE(jsonText(picked(list[0], {"full_name", "phone", "notify_sms", "notify_special_days", "is_active", "balance"})),
             QString(R"({"full_name":"Zeki Oral","phone":"05321112233","notify_sms":true,)"
                     R"("notify_special_days":false,"is_active":false,"balance":250.5})"));
    QVERIFY(list[0].contains("created_at"));
  }

  void unknownStatusIsRefused() {
    // Neither all, active nor passive. An unknown word is refused and not treated like a missing
    // status, which would list everyone.
    const StandInReply reply = server_->get("/customers?status=evet", demo_);
    verifyRefused(reply, 422);
  }

  // Every key the form sends is stored and given back; flags as booleans; the schema as sent, a
  // list or a text; the balance never follows a body.
  void createThenUpdateKeepsEveryKey() {
    ordered_json body = formBody("  İrem Yıldız ", "+905321112233");
    // Sent to be ignored: the new customer must still show 0. The update below tries again with 5.
    body["balance"] = 999;
    const StandInReply created = server_->post("/customers", body, demo_);
    QCOMPARE(created.status, 200);
    const qint64 id = created.member("id").get<qint64>();
    // Reads the customer again with a request of its own, so the comparison covers what was stored
    // and not just what the POST echoed.
    const StandInReply shown = server_->get("/customers/" + QString::number(id), demo_);
    const ordered_json customer = shown.member("customer");
    QCOMPARE(jsonText(picked(customer, {"full_name", "phone", "identity_no", "customer_code", "email", "gender", "city",
                                        "district", "tax_office", "tax_number", "address", "notes", "private_notes",
                                        "notify_sms", "notify_whatsapp", "notify_email", "notify_special_days",
                                        "is_active", "form_schema", "balance"})),
             QString(R"({"full_name":"İrem Yıldız","phone":"+905321112233","identity_no":"12345678901",)"
                     R"("customer_code":"K-7","email":"irem@example.com","gender":"female","city":"İzmir",)"
                     R"("district":"Konak","tax_office":"Konak VD","tax_number":"9876543210","address":"Alsancak",)"
                     R"("notes":"Not","private_notes":"Özel","notify_sms":true,"notify_whatsapp":false,)"
                     R"("notify_email":true,"notify_special_days":true,"is_active":true,)"
                     R"("form_schema":[{"is_heading":true,"title":"Saç","required":false}],"balance":0})"));
    // Only its presence is checked, since the value depends on the moment of the test.
    QVERIFY(customer.contains("created_at"));

    ordered_json edit = formBody("İrem Yıldız", "+905321112233");
    // City and district can be null and are given back as null. The texts email and notes turn
    // into "" when sent as null, as the next test shows.
    edit["city"] = nullptr;
    edit["district"] = nullptr;
    edit["is_active"] = false;
    // The schema is sent as a text this time and must come back as that same text, with its quotes
    // and is_heading still 1. A server that parsed it would return a list instead.
    edit["form_schema"] = R"([{"title":"Eski","is_heading":1}])";
    edit["balance"] = 5;
    const StandInReply updated = send("PUT", "/customers/" + QString::number(id), edit);
    QCOMPARE(updated.status, 200);
    const ordered_json after = server_->get("/customers/" + QString::number(id), demo_).member("customer");
    QCOMPARE(jsonText(picked(after, {"city", "district", "is_active", "form_schema", "balance"})),
             QString("{\"city\":null,\"district\":null,\"is_active\":false,"
                     "\"form_schema\":\"[{\\\"title\\\":\\\"Eski\\\",\\\"is_heading\\\":1}]\",\"balance\":0}"));
  }

  // The sale dialogs send the name and phone only: the other members take their defaults. A text
  // sent as null on a change is cleared, and what the body leaves out stays.
  void nameAndPhoneAloneMakeACustomerAndNullClearsAText() {
    const StandInReply created =
        server_->post("/customers", {{"full_name", "Satış Müşterisi"}, {"phone", "0532 700 00 03"}}, demo_);
    QCOMPARE(created.status, 200);
    // Covers the defaults member by member: texts are empty, city and district are null, gender is
    // "unspecified", the three message channels are on, special days are off and the schema is an
    // empty list. The phone keeps its blanks as typed.
    QCOMPARE(jsonText(picked(created.member("customer"), {"full_name",
                                                          "phone",
                                                          "identity_no",
                                                          "customer_code",
                                                          "email",
                                                          "gender",
                                                          "city",
                                                          "district",
                                                          "tax_office",
                                                          "tax_number",
                                                          "address",
                                                          "notes",
                                                          "private_notes",
                                                          "notify_sms",
                                                          "notify_whatsapp",
                                                          "notify_email",
                                                          "notify_special_days",
                                                          "is_active",
                                                          "form_schema",
                                                          "balance"})),
             QString(R"({"full_name":"Satış Müşterisi","phone":"0532 700 00 03","identity_no":"","customer_code":"",)"
                     R"("email":"","gender":"unspecified","city":null,"district":null,"tax_office":"",)"
                     R"("tax_number":"","address":"","notes":"","private_notes":"","notify_sms":true,)"
                     R"("notify_whatsapp":true,"notify_email":true,"notify_special_days":false,"is_active":true,)"
                     R"("form_schema":[],"balance":0})"));

    // Starts from a full form body, so there is an e-mail and a note to clear, and an identity
    // number and a private note that must survive.
    const qint64 id =
        server_->post("/customers", formBody("İrem Yıldız", "+905321112233"), demo_).member("id").get<qint64>();
    const ordered_json edit = {
        {"full_name", "İrem Yıldız"}, {"phone", "+905321112233"}, {"email", nullptr}, {"notes", nullptr}};
    // The edit has four members. The two nulls become "", and identity_no and private_notes, which
    // it leaves out, keep the values of the form body.
    const StandInReply updated = send("PUT", "/customers/" + QString::number(id), edit);
    QCOMPARE(updated.status, 200);
    QCOMPARE(jsonText(picked(updated.member("customer"), {"email", "notes", "identity_no", "private_notes"})),
             QString(R"({"email":"","notes":"","identity_no":"12345678901","private_notes":"Özel"})"));
  }

  void refusals_data() {
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    QTest::newRow("blank name") << QByteArray("POST") << "/customers"
                                << QByteArray(R"({"full_name":"  ","phone":"+905321112233"})") << 422
                                << "Ad ve soyad gerekli";
    QTest::newRow("empty phone") << QByteArray("POST") << "/customers"
                                 << QByteArray(R"({"full_name":"Ece","phone":""})") << 422
                                 << "Telefon numarası gerekli";
    // The body would be accepted for an existing customer, so the unknown id alone explains the
    // 404.
    QTest::newRow("unknown on update") << QByteArray("PUT") << "/customers/99999"
                                       << QByteArray(R"({"full_name":"Ece","phone":"+905321112233"})") << 404
                                       << "Müşteri bulunamadı";
    QTest::newRow("unknown on read") << QByteArray("GET") << "/customers/99999" << QByteArray() << 404
                                     << "Müşteri bulunamadı";
    // Name and phone are filled in, which leaves the schema as the reason: a number is neither a
    // list nor a text.
    QTest::newRow("schema of a number") << QByteArray("POST") << "/customers"
                                        << QByteArray(R"({"full_name":"Ece","phone":"1","form_schema":5})") << 422
                                        << "Müşteri formu bir liste olmalı.";
  }
  void refusals() {
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(QString, message);
    // Counts the customers of all businesses. A COUNT without GROUP BY yields exactly one row even
    // for an empty table, so the result can be used without a check.
    const qint64 before = server_->server().db().first("SELECT COUNT(*) FROM customers")->value(0).toLongLong();
    const StandInReply reply = call(method, path, body);
    verifyRefused(reply, status, message);
    // The count must be unchanged, so a refused POST has not left a half-made customer behind.
    QCOMPARE(server_->server().db().first("SELECT COUNT(*) FROM customers")->value(0).toLongLong(), before);
  }

  // Another business's customer is not there for this session, to read or to change.
  void anotherBusinessCustomerIsUnknown() {
    const QString other = QString::number(fixtures_[0]);
    const QString clinic = server_->tokenFor("kuzey");
    QCOMPARE(server_->get("/customers/" + other, clinic).status, 404);
    // Goes through exchange because send takes no session, and this request has to carry the other
    // business's token.
    const StandInReply put = StandInServer::exchange("PUT", server_->url("/customers/" + other),
                                                     QByteArray::fromStdString(formBody("X", "1").dump()), clinic);
    QCOMPARE(put.status, 404);
    // Read by the owner: the name is still the one from init, so the refused PUT changed nothing.
    // The answer to the other business is 404 both times, the same as for an id that does not
    // exist.
    QCOMPARE(server_->get("/customers/" + other, demo_).member("customer")["full_name"].get<std::string>(),
             std::string("İrem Aksoy"));
  }

 private:
  // Ids of the customers added by init, in the order of adding. The index is the number after "#"
  // in the expected lists, so a new fixture belongs at the end.
  QList<qint64> fixtures_;
};

TENVALO_TEST_GUILESS_MAIN(CustomersTest)
#include "customers.moc"
