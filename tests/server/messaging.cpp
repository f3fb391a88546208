// Message templates and bulk messages of the stand-in server: the template list and its checks,
// who a bulk message reaches on each channel, and the text each recipient's outbox row holds.
#include "support/runner/test_main.h"
#include "support/stand_in_test.h"

#include <routes/messaging_rules.h>
#include <store/database.h>
#include <store/money.h>

using nlohmann::ordered_json;
using namespace tenvalo::server;

namespace {

// Fixture for one row of the customers table. The tests fill it by position, as in {"Smssiz",
// "0533", "a@b", 1, 0}, where the last two values are active and sms. Moving or inserting a field
// therefore changes the meaning of those lists without a compile error, so new fields belong at
// the end. A fixture that gives only a name is active, opted in to all three channels and has a
// usable phone and e-mail.
struct CustomerRow {
  const char* name;
  const char* phone = "0532 111 22 33";
  const char* email = "musteri@ornek.com";
  int active = 1;
  int sms = 1;
  int whatsapp = 1;
  int mail = 1;
  // Kept in kuruş, so 125000 stands for 1.250,00 lira. A negative balance is valid and is shown
  // with its sign.
  qint64 balanceKurus = 0;
  // 1 is the salon that demo_ signs in to, 2 the clinic of clinic_. A fixture of firm 2 plays the
  // stranger in the salon's tests.
  qint64 firm = 1;
};

// Writes the row straight to the database, past the checks of the HTTP routes, so a test can store
// contacts such as a blank phone or an e-mail without "@". The result is the new customer's id,
// which the tests put in customer_ids.
qint64 addCustomer(Database& db, const CustomerRow& row) {
  return db.insert(
      "INSERT INTO customers (firm_id, full_name, phone, email, is_active, notify_sms, notify_whatsapp, notify_email,"
      " balance_kurus) VALUES (:firm, :name, :phone, :email, :active, :sms, :whatsapp, :mail, :balance)",
      {{":firm", row.firm},
       {":name", QString::fromUtf8(row.name)},
       {":phone", QString::fromUtf8(row.phone)},
       {":email", QString::fromUtf8(row.email)},
       {":active", row.active},
       {":sms", row.sms},
       {":whatsapp", row.whatsapp},
       {":mail", row.mail},
       {":balance", row.balanceKurus}});
}

// The outbox rows of the salon, one line each: customer id, channel, recipient, title, body, status.
QString outbox(Database& db) {
  // Ordering by id gives the rows in the order they were written, so a test can compare the whole
  // text and so pin the order of the recipients too.
  QStringList lines;
  Rows rows = db.exec(
      "SELECT customer_id, channel, recipient, title, body, status FROM message_outbox"
      " WHERE firm_id = 1 ORDER BY id");
  while (rows.next()) {
    QStringList fields;
    // The bound has to match the six columns of the SELECT. An empty column stays visible as
    // nothing between two bars.
    for (int i = 0; i < 6; ++i) fields << rows.value(i).toString();
    lines << fields.join(" | ");
  }
  return lines.join('\n');
}

// Sends all four keys with values of the right type. Bodies with a missing key, a null or a wrong
// type cannot be built here, which is why the refusal tests write their JSON by hand.
ordered_json templateBody(const char* type, const char* title, const char* body, int active = 1) {
  return {{"message_type", type}, {"title", title}, {"body", body}, {"is_active", active}};
}

}  // namespace

// Qt Test runs init() and cleanup() around each test function and each row of its data, so every
// row gets its own server start. Several tests read the whole outbox or the whole template list
// and depend on finding only what they wrote themselves.
class MessagingTest : public QObject, public StandInTest {
  Q_OBJECT

 private slots:
  // The server has to be up before its database can be reached. The templates are then emptied so
  // that the list tests can compare complete lists, down to "[]" after a delete.
  void init() {
    startServer();
    server_->server().db().exec("DELETE FROM message_templates");
  }
  // Qt Test calls this after a failed check as well, so a failing row does not leave its server
  // running for the next one.
  void cleanup() { stopServer(); }

  // ---- the rules

  void namesSplitIntoGivenNamesAndSurname_data() {
    // The last word is the surname and everything before it the given names: "Ayşe Nur Yılmaz"
    // gives "Ayşe Nur" and "Yılmaz".
    QTest::addColumn<QString>("fullName");
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("last");
    QTest::newRow("two words") << "Ayşe Yılmaz"
                               << "Ayşe"
                               << "Yılmaz";
    QTest::newRow("three words") << "Ayşe Nur Yılmaz"
                                 << "Ayşe Nur"
                                 << "Yılmaz";
    // A single word counts as a given name, and the surname is then empty, not a repeat of the
    // word.
    QTest::newRow("one word") << "Cem"
                              << "Cem"
                              << "";
    // Tabs count as blanks, and blanks at the ends or next to the split reach neither part.
    QTest::newRow("blanks around and between") << "  Can \t Er "
                                               << "Can"
                                               << "Er";
    QTest::newRow("empty") << ""
                           << ""
                           << "";
  }
  void namesSplitIntoGivenNamesAndSurname() {
    QFETCH(QString, fullName);
    QFETCH(QString, given);
    QFETCH(QString, last);
    QCOMPARE(givenNames(fullName), given);
    QCOMPARE(surname(fullName), last);
  }

  void moneyShowsAsTheAppShowsIt_data() {
    // The values below are wrapped in qint64 because Qt Test checks the type of each value against
    // its column, and a plain literal would be an int.
    QTest::addColumn<qint64>("kurus");
    QTest::addColumn<QString>("shown");
    QTest::newRow("thousands") << qint64(125000) << "₺1.250,00";
    QTest::newRow("zero") << qint64(0) << "₺0,00";
    QTest::newRow("negative") << qint64(-7500) << "-₺75,00";
    // 100000005 kuruş is 1.000.000 lira and 5 kuruş: the thousands are grouped twice and the kuruş
    // are padded to two digits.
    QTest::newRow("million and kuruş") << qint64(100000005) << "₺1.000.000,05";
    // The whole lira part of -5 kuruş is 0, which carries no sign, so the minus has to come from
    // the full amount.
    QTest::newRow("below a lira") << qint64(-5) << "-₺0,05";
  }
  void moneyShowsAsTheAppShowsIt() {
    QFETCH(qint64, kurus);
    QFETCH(QString, shown);
    QCOMPARE(liraDisplay(kurus), shown);
  }

  void tagsAreReplacedOnce_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("rendered");
    // The texts are rendered with the values given in the test function: {Ad} and {Soyad} are the
    // two parts of the full name, {Konum} is the address, and {Bakiye} is the balance as
    // liraDisplay shows it, 125000 becoming ₺1.250,00.
    QTest::newRow("first vocabulary") << "{Ad} {Soyad}, {İşletme Adı} {Bakiye} [{Konum}]"
                                      << "Ayşe Nur Yılmaz, Demo Salon ₺1.250,00 [Moda Cad. 5]";
    QTest::newRow("second vocabulary") << "{customer_name} / {firm_name}"
                                       << "Ayşe Nur Yılmaz / Demo Salon";
    // Tags are case sensitive, so {ad} stays as typed. So do an unknown tag, a brace on its own
    // and a tag that is never closed; none of them is an error or removed.
    QTest::newRow("repeated, unknown and lone braces") << "{Ad}{Ad} {ad} {Yok} { {Ad"
                                                       << "Ayşe NurAyşe Nur {ad} {Yok} { {Ad";
  }
  void tagsAreReplacedOnce() {
    QFETCH(QString, text);
    QFETCH(QString, rendered);
    QCOMPARE(renderTags(text, {"Ayşe Nur Yılmaz", "Demo Salon", "Moda Cad. 5", 125000}), rendered);
  }

  // A value holding a tag is not read again.
  void valuesAreNotRenderedAgain() {
    // The name splits into the given name "{Soyad}" and the surname "Kaya". Replacing one tag
    // after another over the whole text could turn the inserted {Soyad} into "Kaya", and the {Ad}
    // in the firm's name into "{Soyad}". The expected text holds only if the input is walked once.
    QCOMPARE(renderTags("{Ad}|{İşletme Adı}", {"{Soyad} Kaya", "{Ad} Ltd", "", 0}), QString("{Soyad}|{Ad} Ltd"));
  }

  // ---- templates

  // "active" absent or empty lists every template, 1 and 0 narrow it; the label comes from the type.
  void templateListFollowsTheFilter_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("titles");
    QTest::newRow("absent") << ""
                            << "Kampanya|Borç|Hoş";
    QTest::newRow("empty") << "?active="
                           << "Kampanya|Borç|Hoş";
    QTest::newRow("active") << "?active=1"
                            << "Kampanya|Hoş";
    QTest::newRow("passive") << "?active=0"
                             << "Borç";
  }
  void templateListFollowsTheFilter() {
    QFETCH(QString, query);
    QFETCH(QString, titles);
    // The blanks around title and text are there to be trimmed: the list below has to show
    // "Kampanya" and "Merhaba {Ad}". The tag itself is stored unrendered.
    QCOMPARE(server_->post("/sms-templates", templateBody("bulk_sms", " Kampanya ", " Merhaba {Ad} "), demo_).status,
             200);
    QCOMPARE(server_->post("/sms-templates", templateBody("debt", "Borç", "{Bakiye}", 0), demo_).status, 200);
    QCOMPARE(server_->post("/sms-templates", templateBody("welcome", "Hoş", "Hoş geldiniz"), demo_).status, 200);
    // A template of the clinic, which must not show up in any of the salon's lists, whatever the
    // filter.
    QCOMPARE(server_->post("/sms-templates", templateBody("other", "Kuzey", "Kuzey"), clinic_).status, 200);

    const StandInReply list = server_->get("/sms-templates" + query, demo_);
    QCOMPARE(list.status, 200);
    // Compares the titles with their order, which is also the order in which the templates were
    // created.
    QCOMPARE(column(list, "templates", "title"), titles);
    ordered_json first = list.member("templates")[0];
    // The id depends on the database, so it is dropped before the rest is compared as text. That
    // comparison also pins the set of keys and their order, since ordered_json keeps the order it
    // was given.
    first.erase("id");
    QCOMPARE(
        jsonText(first),
        QString(
            titles.startsWith("Borç")
                ? R"({"message_type":"debt","message_type_label":"Borç Hatırlatma","title":"Borç","body":"{Bakiye}","is_active":0})"
                : R"({"message_type":"bulk_sms","message_type_label":"Toplu Sms","title":"Kampanya","body":"Merhaba {Ad}","is_active":1})"));
  }

  void everyTypeHasItsLabel() {
    const std::pair<const char*, const char*> types[] = {
        {"bulk_sms", "Toplu Sms"}, {"bulk_whatsapp", "Toplu WhatsApp"}, {"appointment", "Randevu"},
        {"welcome", "Hoş Geldin"}, {"reminder", "Hatırlatma"},          {"debt", "Borç Hatırlatma"},
        {"other", "Diğer"}};
    for (const auto& [type, label] : types) {
      const StandInReply created = server_->post("/sms-templates", templateBody(type, "T", "B"), demo_);
      // Both sides go through jsonText, so the label is compared in its quoted JSON form.
      QCOMPARE(jsonText(created.member("template")["message_type_label"]), jsonText(label));
    }
  }

  void badTemplatesAreRefused_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("message");
    // A missing key, a null and a blank text count as not given and get the "needed" message of
    // their field. A value of the wrong kind gets the "invalid" message instead.
    QTest::newRow("no type") << QByteArray(R"({"title":"T","body":"B","is_active":1})") << "İleti tipi seçin";
    QTest::newRow("unknown type") << QByteArray(R"({"message_type":"fax","title":"T","body":"B"})")
                                  << "İleti tipi geçersiz.";
    QTest::newRow("blank title") << QByteArray(R"({"message_type":"other","title":" ","body":"B"})")
                                 << "İleti şablon başlığı gerekli";
    QTest::newRow("null body") << QByteArray(R"({"message_type":"other","title":"T","body":null})")
                               << "Şablon detayı gerekli";
    QTest::newRow("body a list") << QByteArray(R"({"message_type":"other","title":"T","body":["B"]})")
                                 << "Mesaj metni geçersiz.";
    // In a JSON body the state has to be a number. The text "1" is refused here, although the list
    // filter takes it from a query, where every value is text.
    QTest::newRow("state a text") << QByteArray(R"({"message_type":"other","title":"T","body":"B","is_active":"1"})")
                                  << "Durum geçersiz.";
  }
  void badTemplatesAreRefused() {
    QFETCH(QByteArray, body);
    QFETCH(QString, message);
    // One valid template exists beforehand, so the update below has a real target and its refusal
    // can only come from the body.
    const QString one =
        "/sms-templates/" +
        jsonText(server_->post("/sms-templates", templateBody("other", "Var", "Var"), demo_).member("id"));
    // Each bad body is sent as a creation and as an update, which holds both routes to the same
    // checks and the same messages.
    for (const auto& [method, path] : {std::pair<QByteArray, QString>{"POST", "/sms-templates"}, {"PUT", one}}) {
      // The body goes out as raw bytes, exactly as written in the data row.
      const StandInReply reply = call(method, path, body);
      verifyRefused(reply, 422, message);
    }
    // One check for both routes: a creation that slipped through would add a title, and an update
    // that slipped through would replace "Var".
    QCOMPARE(column(server_->get("/sms-templates", demo_), "templates", "title"), QString("Var"));
  }

  void templateIsUpdatedAndDeleted() {
    const qint64 id =
        server_->post("/sms-templates", templateBody("other", "Eski", "Eski"), demo_).member("id").get<qint64>();
    const QString one = "/sms-templates/" + QString::number(id);
    // The reply already holds the stored form: title and text trimmed, and the label following the
    // new type.
    QCOMPARE(
        send("PUT", one, templateBody("reminder", " Yeni ", " Yarın {Ad} ", 0)).dumped("template"),
        QString(
            R"({"id":)" + QString::number(id) +
            R"(,"message_type":"reminder","message_type_label":"Hatırlatma","title":"Yeni","body":"Yarın {Ad}","is_active":0})"));
    // Another business gets the same 404 as for an id that does not exist. The salon's own delete
    // succeeding afterwards shows that this attempt removed nothing.
    const StandInReply foreign = server_->send("DELETE", one, ordered_json::object(), clinic_);
    QCOMPARE(foreign.status, 404);
    QCOMPARE(foreign.text("message"), QString("İleti şablonu bulunamadı"));
    QCOMPARE(send("DELETE", one).status, 200);
    QCOMPARE(send("DELETE", one).status, 404);
    // The body is valid, so the 404 is about the deleted template and not about a failed check.
    QCOMPARE(send("PUT", one, templateBody("other", "T", "B")).status, 404);
    QCOMPARE(server_->get("/sms-templates", demo_).dumped("templates"), QString("[]"));
  }

  // ---- bulk messages

  // Each channel skips the unknown, the passive, those it cannot reach and those who opted out of it.
  void recipientsAreClassifiedPerChannel_data() {
    QTest::addColumn<QString>("channel");
    QTest::addColumn<QString>("reached");  // fixture names, in the order sent
    QTest::addColumn<QString>("counts");
    // Nine different ids are sent: eight fixtures and one that belongs to nobody. By SMS, three
    // are reached. The six skipped are Smssiz, Telefonsuz, Pasif, Hiçbiri, the other business's
    // customer and the unknown id.
    QTest::newRow("sms") << "sms"
                         << "Tam|Postasız|Whatsappsız"
                         << R"({"queued":3,"skipped":6})";
    // Postasız is reached because the e-mail plays no part here. The reply counts "sent" and
    // "failed" where SMS counts "queued".
    QTest::newRow("whatsapp") << "whatsapp"
                              << "Tam|Postasız|Smssiz"
                              << R"({"sent":3,"failed":0,"skipped":6})";
    // Telefonsuz is reached, as the phone plays no part here. Postasız is skipped because
    // "ornek.com" has no "@", which leaves five skipped with the passive, the opted out, the
    // foreign and the unknown.
    QTest::newRow("email") << "email"
                           << "Tam|Smssiz|Whatsappsız|Telefonsuz"
                           << R"({"sent":4,"failed":0,"skipped":5})";
  }
  void recipientsAreClassifiedPerChannel() {
    QFETCH(QString, channel);
    QFETCH(QString, reached);
    QFETCH(QString, counts);
    Database& db = server_->server().db();
    // Maps the new ids back to fixture names, so that the outbox can be compared with the readable
    // list of the data row.
    QHash<qint64, QString> names;
    ordered_json ids = ordered_json::array();
    // Each fixture differs from the fully reachable "Tam" in what its name says, so a customer
    // skipped wrongly points at the rule that failed. The last one has every channel open and
    // differs only in its firm, 2.
    for (const CustomerRow& row :
         {CustomerRow{"Tam"}, CustomerRow{"Postasız", "0532", "ornek.com"}, CustomerRow{"Smssiz", "0533", "a@b", 1, 0},
          CustomerRow{"Whatsappsız", "0534", "c@d", 1, 1, 0}, CustomerRow{"Telefonsuz", "  ", "e@f"},
          CustomerRow{"Pasif", "0535", "g@h", 0}, CustomerRow{"Hiçbiri", "0536", "i@j", 1, 0, 0, 0},
          CustomerRow{"Başka işletme", "0537", "k@l", 1, 1, 1, 1, 0, 2}}) {
      const qint64 id = addCustomer(db, row);
      names.insert(id, QString::fromUtf8(row.name));
      ids.push_back(id);
    }
    ids.push_back(999999);  // nobody
    ids.push_back(ids[0]);  // sent twice, counted once

    const StandInReply reply = server_->post("/bulk-messages",
                                             {{"template_id", nullptr},
                                              {"title", "Duyuru"},
                                              {"body", "Merhaba"},
                                              {"channel", channel.toStdString()},
                                              {"customer_ids", ids}},
                                             demo_);
    QCOMPARE(reply.status, 200);
    // Once the general keys are taken out, only the counters remain. They are compared whole, so a
    // counter missing or added for a channel fails as well.
    ordered_json shown = reply.json;
    shown.erase("success");
    shown.erase("message");
    QCOMPARE(jsonText(shown), counts);
    QStringList found;
    // The query has no firm condition on purpose of the check: a row written for the other
    // business's customer would appear in the result.
    Rows rows = db.exec("SELECT customer_id, channel FROM message_outbox ORDER BY id");
    while (rows.next()) {
      found << names.value(rows.value(0).toLongLong());
      QCOMPARE(rows.value(1).toString(), channel);
    }
    QCOMPARE(found.join('|'), reached);
  }

  // Both vocabularies, per recipient, from the title and body sent; the stored template's text is
  // not used. The recipient is the trimmed contact of the channel.
  void outboxHoldsTheRenderedText() {
    Database& db = server_->server().db();
    // Gives {Konum} a known value for the salon.
    db.exec("UPDATE firms SET address = 'Moda Cad. 5' WHERE id = 1");
    const qint64 ayse = addCustomer(db, {"Ayşe Nur Yılmaz", " 0532 111 22 33 ", "ayse@ornek.com", 1, 1, 1, 1, 125000});
    // One word for a name, no e-mail and a negative balance: the row shows an empty surname and a
    // signed amount, and that a missing e-mail does not stop an SMS.
    const qint64 cem = addCustomer(db, {"Cem", "0533 000 00 00", "", 1, 1, 1, 1, -7500});
    // Its text differs from the one sent below, so any trace of "Saklı" in the outbox would mean
    // that the stored template was used.
    const qint64 stored = server_->post("/sms-templates", templateBody("bulk_sms", "Saklı", "Saklı metin {Ad}"), demo_)
                              .member("id")
                              .get<qint64>();

    const StandInReply reply = server_->post("/bulk-messages",
                                             {{"template_id", stored},
                                              {"title", " Sayın {Soyad} "},
                                              {"body",
                                               " {Ad}|{Soyad}|{İşletme Adı}|{Bakiye}|{Konum}|"
                                               "{customer_name}|{firm_name} "},
                                              {"channel", "sms"},
                                              {"customer_ids", {ayse, cem}}},
                                             demo_);
    QCOMPARE(reply.status, 200);
    // The blanks sent around title and body are gone, yet Cem's title keeps the one after "Sayın".
    // The text is trimmed first and rendered second: "Sayın {Soyad}" with an empty surname leaves
    // "Sayın " as it is.
    QCOMPARE(outbox(db), QString::number(ayse) +
                             " | sms | 0532 111 22 33 | Sayın Yılmaz | Ayşe Nur|Yılmaz|Demo Güzellik Salonu|₺1.250,00|"
                             "Moda Cad. 5|Ayşe Nur Yılmaz|Demo Güzellik Salonu | queued\n" +
                             QString::number(cem) +
                             " | sms | 0533 000 00 00 | Sayın  | Cem||Demo Güzellik Salonu|-₺75,00|Moda Cad. 5|Cem|"
                             "Demo Güzellik Salonu | queued");
  }

  // A customer booked from the calendar without notification keys takes the new-customer flags
  // and is reached on every channel.
  void bookedCustomerIsReached() {
    // Only a name and a phone are given. The booking itself creates the customer, whose id is then
    // read from the appointment in the reply.
    const StandInReply booked =
        server_->post("/appointments",
                      {{"service_id", 1},
                       {"staff_id", 1},
                       {"starts_at", "2030-03-12 10:00:00"},
                       {"new_customer", {{"full_name", "Yeni Gelen"}, {"phone", "0555 000 00 00"}}}},
                      demo_);
    QCOMPARE(booked.status, 200);
    const qint64 id = booked.member("appointment")["customer_id"].get<qint64>();
    // These are the two channels that need a phone, the only contact this customer has.
    for (const char* channel : {"sms", "whatsapp"}) {
      // template_id is left out altogether, which is accepted just like the null that other tests
      // send.
      const StandInReply reply = server_->post(
          "/bulk-messages", {{"title", "T"}, {"body", "B"}, {"channel", channel}, {"customer_ids", {id}}}, demo_);
      QCOMPARE(reply.dumped("skipped"), QString("0"));
    }
  }

  void badSendsAreRefused_data() {
    QTest::addColumn<QByteArray>("patch");
    QTest::addColumn<QString>("message");
    // Each patch changes one key of a body that is otherwise complete, so the message belongs to
    // that key alone.
    QTest::newRow("no channel") << QByteArray(R"({"channel":null})") << "İleti kanalı seçin";
    QTest::newRow("unknown channel") << QByteArray(R"({"channel":"fax"})")
                                     << "İleti kanalı geçersiz.";
    QTest::newRow("blank title") << QByteArray(R"({"title":"  "})") << "İleti başlığı gerekli";
    QTest::newRow("no body") << QByteArray(R"({"body":null})") << "İleti açıklaması gerekli";
    QTest::newRow("empty list") << QByteArray(R"({"customer_ids":[]})") << "En az bir müşteri seçin";
    QTest::newRow("no list") << QByteArray(R"({"customer_ids":null})") << "En az bir müşteri seçin";
    QTest::newRow("list an object") << QByteArray(R"({"customer_ids":{"1":1}})")
                                    << "Müşteri listesi tam sayılardan oluşan bir liste olmalı.";
    // One wrong entry refuses the whole list; the valid id next to it is not sent to.
    QTest::newRow("an id a text") << QByteArray(R"({"customer_ids":[1,"2"]})")
                                  << "Müşteri listesi tam sayılardan oluşan bir liste olmalı.";
    QTest::newRow("an id a fraction") << QByteArray(R"({"customer_ids":[1.5]})")
                                      << "Müşteri listesi tam sayılardan oluşan bir liste olmalı.";
    QTest::newRow("unknown template") << QByteArray(R"({"template_id":999999})") << "İleti şablonu bulunamadı";
    QTest::newRow("template a list") << QByteArray(R"({"template_id":[1]})") << "Şablon geçersiz.";
  }
  void badSendsAreRefused() {
    QFETCH(QByteArray, patch);
    QFETCH(QString, message);
    ordered_json body = {
        {"template_id", nullptr}, {"title", "T"}, {"body", "B"}, {"channel", "sms"}, {"customer_ids", {1}}};
    const ordered_json changes = ordered_json::parse(patch.constData());
    // The keys are copied one by one because a JSON merge patch would delete a key whose value is
    // null, while these rows need the null to reach the server.
    for (const auto& [key, value] : changes.items()) body[key] = value;
    const StandInReply reply = server_->post("/bulk-messages", body, demo_);
    verifyRefused(reply, 422, message);
    // COUNT(*) yields a row even for an empty table, so reading the result directly works. Zero
    // means that the refusal came before anything was written.
    QCOMPARE(server_->server().db().first("SELECT COUNT(*) FROM message_outbox")->value(0).toInt(), 0);
  }

  // WhatsApp needs the business's connection (the clinic has none); its own templates only.
  void whatsappNeedsTheConnection() {
    Database& db = server_->server().db();
    const qint64 theirs = addCustomer(db, {"Kuzey Müşterisi", "0532", "a@b", 1, 1, 1, 1, 0, 2});
    // The template id is passed as JSON so that one helper can send both null and a number. The
    // customer is the same in each call, which leaves token, channel and template as the only
    // differences.
    const auto sendAs = [&](const QString& token, const char* channel, const ordered_json& templateId) {
      return server_->post("/bulk-messages",
                           {{"template_id", templateId},
                            {"title", "T"},
                            {"body", "B"},
                            {"channel", channel},
                            {"customer_ids", {theirs}}},
                           token);
    };
    const StandInReply refused = sendAs(clinic_, "whatsapp", nullptr);
    QCOMPARE(refused.status, 422);
    QCOMPARE(refused.text("message"),
             QString("WhatsApp hesabınız bağlı değil. Göndermek için önce WhatsApp bağlantısını kurun."));
    // The same customer and text pass by SMS, so the refusal above was about the WhatsApp
    // connection and not about the recipient.
    QCOMPARE(sendAs(clinic_, "sms", nullptr).dumped("queued"), QString("1"));

    const qint64 salonTemplate =
        server_->post("/sms-templates", templateBody("other", "T", "B"), demo_).member("id").get<qint64>();
    // A template of the salon gives the clinic the same answer as an id that does not exist.
    QCOMPARE(sendAs(clinic_, "sms", salonTemplate).text("message"), QString("İleti şablonu bulunamadı"));
  }
};

TENVALO_TEST_GUILESS_MAIN(MessagingTest)
#include "messaging.moc"
