// The stand-in's settings pages: the company settings kept as sent, the firm's own record and the
// support requests with their contact channels, each within the signed-in business.
#include "support/runner/test_main.h"
#include "support/stand_in_test.h"

#include <store/database.h>

#include <QRegularExpression>

using nlohmann::ordered_json;

namespace business_settings {

// Truth values are mixed on purpose for the comparison: true, 1 and "1" must come back in the form
// they were stored. The text is compared whole, so key order counts too. "tpl_reminder" holds
// 9999, which is not among the salon's template codes, and is returned all the same.
const char* const salonSettings =
    R"({"sms_customer_welcome":true,"sms_customer_appointment_created":1,)"
    R"("sms_customer_appointment_cancelled":0,"sms_customer_appointment_updated":"1",)"
    R"("sms_staff_appointment_created":false,"wa_owner_appointment_created":true,)"
    R"("admin_can_book":1,"auto_sms":true,"calendar_on_homepage":true,"allow_same_time_booking":false,)"
    R"("birthday_discount_percent":10,"whatsapp_integration":"TNV","payment_currency":"TL",)"
    R"("online_auto_approve":false,"online_want_to_use":true,"online_appointments_active":1,)"
    R"("online_booking_limit":0,"reminder_days":1,"reminder_hours":3,"debt_reminder_days":7,)"
    R"("tpl_welcome":"4","tpl_reminder":"9999","currency_payment_enabled":true,)"
    R"("sms_sender_title":"DEMOSALON","currencies":{)"
    R"("USD":{"name":"Amerikan Doları","symbol":"$","enabled":true,"rate":32.45},)"
    R"("EUR":{"name":"Euro","symbol":"€","enabled":1,"rate":35.1,"source":"manuel"},)"
    R"("GBP":{"name":"İngiliz Sterlini","enabled":false,"rate":41}}})";

// The clinic's record before a test changes it, compared as whole text. Unset texts are "", while
// logo, working_hours and whatsapp_credit are null. The refusal tests use it to show that nothing
// was saved.
const char* const clinicFirm =
    R"({"id":2,"name":"Kuzey Klinik","email":"","phone":"","business_field":"","tax_office":"","tax_number":"",)"
    R"("address":"","description":"","facebook_url":"","instagram_url":"","twitter_url":"","export_text":"",)"
    R"("logo":null,"city":"Ankara","district":"","neighborhood":"","working_hours":null,"sms_credit":40,)"
    R"("whatsapp_credit":null,"whatsapp_connected":0})";

// Addresses live out here: the moc reads "//" inside a literal in a macro's arguments as a comment.
const char* const clinicChannels =
    R"([{"code":"web","title":"Yardım Merkezi","subtitle":"Sık sorulan sorular",)"
    R"("url":"https://yardim.tenvalo.local/ara?konu=randevu&dil=tr"},)"
    R"({"code":"email","title":"E-posta","subtitle":"Bize yazın","url":"mailto:destek@tenvalo.local"},)"
    R"({"code":"files","title":"Kılavuzlar","subtitle":"Kullanım kılavuzları",)"
    R"("url":"ftp://dosya.tenvalo.local/kilavuz.pdf"}])";
const char* const spacedLogo = " https://kuzey.local/logo.png ";
// The expected result after two saves: name and city come from the first one, and the logo from
// spacedLogo with its outer spaces removed.
const char* const savedLogo = R"({"name":"Kuzey Diş Kliniği","city":"İzmir","logo":"https://kuzey.local/logo.png"})";

}  // namespace business_settings

// The inherited send() acts for the salon, whose data the tests then read back with demo_.
// Requests for the clinic go through server_ with clinic_ named. Changes are checked from both
// sides, so that a save in one business is seen to leave the other as it was.
class BusinessSettingsTest : public QObject, public StandInTest {
  Q_OBJECT

 private slots:
  // Runs before each test and each data row. The exact texts above hold for the starting data, so
  // a save made by one test must not reach the next.
  void init() { startServer(); }
  void cleanup() { stopServer(); }

  // ---- company settings

  void settingsComeBackAsStoredWithTheActiveTemplates() {
    const StandInReply salon = server_->get("/company-settings", demo_);
    QCOMPARE(salon.status, 200);
    QCOMPARE(salon.dumped("settings"), QString(business_settings::salonSettings));
    // Template codes are texts, not numbers, and each business gets its own list. Code 7 appears
    // in neither of the two.
    QCOMPARE(salon.dumped("templates"),
             QString(R"([{"code":"1","title":"Kampanya Duyurusu"},{"code":"2","title":"Yeni Sezon"},)"
                     R"({"code":"3","title":"Randevu Onayı"},{"code":"4","title":"Hoş Geldiniz"},)"
                     R"({"code":"5","title":"Randevu Hatırlatma"},{"code":"6","title":"Bakiye Hatırlatma"}])"));

    const StandInReply clinic = server_->get("/company-settings", clinic_);
    // A business without saved settings answers with an empty object and not with null, so the
    // page can read keys from it directly.
    QCOMPARE(clinic.dumped("settings"), QString("{}"));
    QCOMPARE(clinic.dumped("templates"), QString(R"([{"code":"8","title":"Kontrol Hatırlatma"}])"));
  }

  // Whatever the page sends comes back unchanged: keys the server does not know, the currencies'
  // order, decimals, texts where numbers were, nested objects.
  void aSaveKeepsEveryKeyAndOrder() {
    // The keys are out of alphabetical order at both levels, with zz_new_key first, a_last last
    // and TRY before AUD, so a server that sorts keys would be caught. The nested list and the
    // null show that unknown values are carried through as well.
    const char* sent =
        R"({"zz_new_key":"değer","auto_sms":false,"birthday_discount_percent":15,"tpl_welcome":"",)"
        R"("currencies":{"TRY":{"name":"Türk Lirası","symbol":"₺","enabled":true,"rate":1},)"
        R"("AUD":{"enabled":false,"rate":21.875,"extra":{"a":[1,"2",null]}},"CHF":{"rate":34.75}},"a_last":null})";
    // The text is parsed into ordered_json, which keeps the key order on the way out. The plain
    // json type would sort the keys before they were sent, and the comparison below would fail.
    const StandInReply saved =
        send("PUT", "/company-settings", {{"settings", ordered_json::parse(sent)}});
    QCOMPARE(saved.status, 200);
    QCOMPARE(saved.text("message"), QString("Ayarlar kaydedildi"));
    // Equality with the sent text also shows that a save replaces the settings as a whole. Keys
    // that were stored before and not sent, such as admin_can_book, are gone afterwards, so a
    // caller has to send everything it wants to keep.
    QCOMPARE(server_->get("/company-settings", demo_).dumped("settings"), QString(sent));
    // The other business keeps its own.
    QCOMPARE(server_->get("/company-settings", clinic_).dumped("settings"), QString("{}"));
  }

  void settingsThatAreNoObjectAreRefused_data() {
    QTest::addColumn<QString>("body");
    QTest::newRow("missing") << "{}";
    QTest::newRow("null") << R"({"settings":null})";
    QTest::newRow("list") << R"({"settings":[{"auto_sms":true}]})";
    // A text that happens to contain a valid object is still a text and is refused; it is not
    // parsed a second time.
    QTest::newRow("text") << "{\"settings\":\"{}\"}";
    QTest::newRow("number") << R"({"settings":1})";
  }
  void settingsThatAreNoObjectAreRefused() {
    QFETCH(QString, body);
    const StandInReply refused = send("PUT", "/company-settings", ordered_json::parse(body.toStdString()));
    verifyRefused(refused, 422, QString("Ayarlar bir nesne olarak gönderilmeli."));
    // The stored settings are read again after the refusal, because a bad value must not clear or
    // overwrite them.
    QCOMPARE(server_->get("/company-settings", demo_).dumped("settings"), QString(business_settings::salonSettings));
  }

  // ---- the firm's record

  void firmRecordIsTheSameEverywhere() {
    const StandInReply firms = server_->get("/firms", clinic_);
    QCOMPARE(firms.status, 200);
    QCOMPARE(firms.dumped("firm"), QString(business_settings::clinicFirm));
    // Sign-in data and the firm page show the same record, so both are held to one expected text.
    // A member added to just one of them breaks this test.
    QCOMPARE(server_->get("/auth/me", clinic_).dumped("firm"), QString(business_settings::clinicFirm));
    const ordered_json salon = server_->get("/firms", demo_).member("firm");
    // The salon's hours contain a numeric "closed":1 and a "holiday" key that is not a weekday.
    // Both are returned as stored, without being turned into a fixed form.
    QCOMPARE(jsonText(salon["working_hours"]["7"]), QString(R"({"open":"09:00","close":"19:00","closed":1})"));
    QCOMPARE(jsonText(salon["working_hours"]["holiday"]), QString(R"({"note":"Bayramlarda kapalı"})"));
  }

  // The page's whole body: texts trimmed, credits and the connection left alone even when sent,
  // hours with keys of their own kept; sign-in and /auth/me read the new record.
  void aSaveChangesTheSentKeysOnly() {
    const ordered_json hours = ordered_json::parse(
        R"({"1":{"open":"08:30","close":"18:00","closed":false},"7":{"open":"","close":"","closed":true},"x":{"y":1}})");
    // Three members here must have no effect: sms_credit, whatsapp_connected and id. The path
    // decides which firm is saved. A logo of blanks becomes null, whereas an empty tax_number
    // stays an empty text.
    const ordered_json body = {{"name", "  Kuzey Diş Kliniği "}, {"email", "info@kuzey.local"},
                               {"phone", "312 000 00 00"},      {"city", "İzmir"},
                               {"tax_number", ""},              {"export_text", "Satır 1, Satır 2"},
                               {"logo", "   "},                 {"working_hours", hours},
                               {"sms_credit", 99999},           {"whatsapp_connected", 1},
                               {"id", 1}};
    const StandInReply saved = server_->send("PUT", "/firms/2", body, clinic_);
    QCOMPARE(saved.status, 200);
    QCOMPARE(saved.text("message"), QString("Firma bilgileri kaydedildi"));

    // Members that were not sent, such as address, keep their values, and sms_credit is still 40
    // and not 99999. The hours are joined in from the object that was sent, so their key order and
    // the extra "x" key are compared exactly.
    const QString expected =
        R"({"id":2,"name":"Kuzey Diş Kliniği","email":"info@kuzey.local","phone":"312 000 00 00",)"
        R"("business_field":"","tax_office":"","tax_number":"","address":"","description":"","facebook_url":"",)"
        R"("instagram_url":"","twitter_url":"","export_text":"Satır 1, Satır 2","logo":null,"city":"İzmir",)"
        R"("district":"","neighborhood":"","working_hours":)" +
        QString::fromStdString(hours.dump()) + R"(,"sms_credit":40,"whatsapp_credit":null,"whatsapp_connected":0})";
    QCOMPARE(saved.dumped("firm"), expected);
    QCOMPARE(server_->get("/auth/me", clinic_).dumped("firm"), expected);
    // A new sign-in must also give the saved record, which rules out a copy kept from before the
    // save.
    QCOMPARE(login("kuzey", "demo12345").dumped("firm"), expected);

    // A second save of one key leaves the rest as they are; a logo is kept as text.
    const ordered_json logo = {{"logo", business_settings::spacedLogo}};
    // Sends the logo alone. The name and city saved before must survive it, so unlike the company
    // settings this save merges into the record.
    QCOMPARE(server_->send("PUT", "/firms/2", logo, clinic_).status, 200);
    const ordered_json after = server_->get("/firms", clinic_).member("firm");
    QCOMPARE(jsonText(picked(after, {"name", "city", "logo"})),
             QString(business_settings::savedLogo));
    // The salon is untouched.
    QCOMPARE(jsonText(server_->get("/firms", demo_).member("firm")["name"]), QString(R"("Demo Güzellik Salonu")"));
  }

  void badFirmSavesAreRefused_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    // The clinic is signed in and firm 1 is the salon. The answer is the same 404 as for id 99, so
    // it does not tell whether the firm exists.
    QTest::newRow("another business") << "/firms/1" << R"({"name":"Ele Geçirildi"})" << 404 << "Firma bulunamadı.";
    QTest::newRow("unknown id") << "/firms/99" << R"({"name":"Yok"})" << 404 << "Firma bulunamadı.";
    // The valid city travels with the blank name on purpose: the record is compared afterwards, so
    // a save that stored the city before refusing the name would be noticed. The row with hours as
    // a list does the same.
    QTest::newRow("blank name") << "/firms/2" << R"({"name":"  ","city":"İzmir"})" << 422 << "Firma adı gerekli";
    // An explicit null is refused, while leaving the name out keeps the old one, as the save of
    // the logo alone shows.
    QTest::newRow("null name") << "/firms/2" << R"({"name":null})" << 422 << "Firma adı gerekli";
    QTest::newRow("hours as a list") << "/firms/2" << R"({"city":"İzmir","working_hours":[]})" << 422
                                     << "Çalışma saatleri bir nesne olarak gönderilmeli.";
    // 3001 characters, one more than allowed; exactly 3000 are accepted in
    // anExportTextOfThreeThousandIsKept.
    QTest::newRow("export text too long")
        << "/firms/2" << QString(R"({"export_text":"%1"})").arg(QString(3001, 'a')) << 422
        << "Dışa aktarım metni en fazla 3000 karakter olabilir.";
    QTest::newRow("city as a number") << "/firms/2" << R"({"city":6})" << 422 << "İl geçersiz.";
  }
  void badFirmSavesAreRefused() {
    QFETCH(QString, path);
    QFETCH(QString, body);
    QFETCH(int, status);
    QFETCH(QString, message);
    const StandInReply refused = server_->send("PUT", path, ordered_json::parse(body.toStdString()), clinic_);
    verifyRefused(refused, status, message);
    // Nothing changed, in either business.
    QCOMPARE(server_->get("/firms", clinic_).dumped("firm"), QString(business_settings::clinicFirm));
    // The row aimed at firm 1 sends nothing but a name, so comparing the salon's name is enough to
    // show that it was not changed.
    QCOMPARE(jsonText(server_->get("/firms", demo_).member("firm")["name"]), QString(R"("Demo Güzellik Salonu")"));
  }

  void anExportTextOfThreeThousandIsKept() {
    // In UTF-8 this letter takes two bytes, so the text is 6000 bytes long and would be refused if
    // bytes were counted.
    const QString text(3000, QChar(0x015F));  // "ş": characters, not bytes, are counted
    const ordered_json body = {{"export_text", text.toStdString()}};
    QCOMPARE(server_->send("PUT", "/firms/2", body, clinic_).status, 200);
    QCOMPARE(QString::fromStdString(server_->get("/firms", clinic_).member("firm")["export_text"].get<std::string>()),
             text);
  }

  // ---- support

  void supportListsChannelsAndTicketsNewestFirst() {
    const StandInReply salon = server_->get("/support", demo_);
    QCOMPARE(salon.status, 200);
    QCOMPARE(salon.dumped("channels"), QString("[]"));
    // column() joins one member of the listed tickets with "|", which checks the order and the
    // number of tickets in a single comparison.
    QCOMPARE(column(salon, "tickets", "subject"), QString("SMS gönderimi|Yazıcı bağlantısı"));
    QCOMPARE(column(salon, "tickets", "status"), QString("open|closed"));
    QCOMPARE(column(salon, "tickets", "status_label"), QString("Açık|Kapalı"));
    QCOMPARE(salon.text("email"), QString("destek@tenvalo.local"));
    // Local wall-clock time, without a zone.
    const QRegularExpression local("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}$");
    // The times depend on when the data was made, so their form is checked and not their value.
    // They contain no "|", so splitting the joined text gives them back one by one.
    for (const QString& at : column(salon, "tickets", "created_at").split('|')) QVERIFY2(local.match(at).hasMatch(), qPrintable(at));

    const StandInReply clinic = server_->get("/support", clinic_);
    QCOMPARE(clinic.dumped("channels"),
             QString(business_settings::clinicChannels));
    QCOMPARE(column(clinic, "tickets", "subject"), QString("Fatura adresi"));
  }

  void aNewTicketComesFirstAndCanBeClosed() {
    const StandInReply made =
        server_->post("/support", {{"subject", "  Rapor hatası "}, {"message", " Rapor açılmıyor. "}}, demo_);
    QCOMPARE(made.status, 200);
    QCOMPARE(made.text("message"), QString("Destek talebi oluşturuldu"));
    // The id is kept as JSON text. For a number that is the bare digits, which fit both the
    // expected object below and the path of the PUT request.
    const QString id = jsonText(made.member("id"));
    const ordered_json first = server_->get("/support", demo_).member("tickets").at(0);
    QCOMPARE(jsonText(picked(first, {"id", "subject", "message", "status", "status_label"})),
             QString(R"({"id":%1,"subject":"Rapor hatası","message":"Rapor açılmıyor.","status":"open",)"
                     R"("status_label":"Açık"})")
                 .arg(id));

    QCOMPARE(send("PUT", "/support/" + id, {{"status", "closed"}}).status, 200);
    // The new ticket is first and now closed, and the two older ones keep their statuses. Closing
    // changes neither the order nor the other tickets.
    QCOMPARE(column(server_->get("/support", demo_), "tickets", "status"), QString("closed|open|closed"));
  }

  void badTicketsAreRefused_data() {
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    // A subject of blanks counts as missing, since texts are trimmed before the check. Subject and
    // message share one answer, so the next row expects the same words.
    QTest::newRow("no subject") << "POST" << "/support" << R"({"subject":" ","message":"Var"})" << 422
                                << "Konu ve mesaj gerekli";
    QTest::newRow("no message") << "POST" << "/support" << R"({"subject":"Var"})" << 422 << "Konu ve mesaj gerekli";
    // Closing is the one change allowed on a ticket. "open" is refused, and so is a body without a
    // status, which is not taken to mean "close".
    QTest::newRow("reopened") << "PUT" << "/support/1" << R"({"status":"open"})" << 422
                              << "Talep yalnızca kapatılabilir.";
    QTest::newRow("no status") << "PUT" << "/support/2" << "{}" << 422 << "Talep yalnızca kapatılabilir.";
    // Ticket 3 is the clinic's, while the request is signed in as the salon. It gets the same 404
    // as an unknown ticket.
    QTest::newRow("another business's") << "PUT" << "/support/3" << R"({"status":"closed"})" << 404
                                        << "Destek talebi bulunamadı.";
    QTest::newRow("unknown") << "PUT" << "/support/99" << R"({"status":"closed"})" << 404
                             << "Destek talebi bulunamadı.";
  }
  void badTicketsAreRefused() {
    QFETCH(QString, method);
    QFETCH(QString, path);
    QFETCH(QString, body);
    QFETCH(int, status);
    QFETCH(QString, message);
    const StandInReply refused =
        send(method.toLatin1(), path, ordered_json::parse(body.toStdString()));
    verifyRefused(refused, status, message);
    // Read again after each refusal. For the POST rows this shows that no ticket was added, and
    // for the PUT rows that neither business had a status changed.
    QCOMPARE(column(server_->get("/support", demo_), "tickets", "status"), QString("open|closed"));
    QCOMPARE(column(server_->get("/support", clinic_), "tickets", "status"), QString("answered"));
  }
};

// The class is declared in this .cpp and uses Q_OBJECT, so moc's output has to be included here,
// after the full class definition, or the program would not link.
TENVALO_TEST_GUILESS_MAIN(BusinessSettingsTest)
#include "business_settings.moc"
