// The stand-in's integrations: the offered providers per category merged with what the business
// stored, saved by category and code, and stored secrets that never come back.
#include "support/runner/test_main.h"
#include "support/stand_in_test.h"

#include <store/database.h>

using nlohmann::ordered_json;

namespace integrations {

// The seeded secrets of the salon: its WhatsApp token and its accounting key and password.
const QByteArray seededSecrets[] = {"wa-token-7f3a91c2", "muh-key-55e0b7", "muh-pass-19dd2a"};

// The secrets test loops over these to read each list in turn, so a category added to the server
// but not here would go unsearched. The five names match the rows of
// eachCategoryListsItsProviders_data.
const char* const categories[] = {"messaging", "sms", "payment", "accounting", "invoice"};

}  // namespace integrations

// Saves go through PUT /integrations and are judged in two ways: by the card the list then gives,
// and, where a reply hides the value, by the row in the database. demo_ is the salon's token and
// clinic_ the clinic's, so a test can show that what one business stores stays out of the other's
// list.
class IntegrationsTest : public QObject, public StandInTest {
  Q_OBJECT

 private slots:
  // Qt Test calls this before each test function and before each data row. The tests rely on that:
  // badSavesAreRefused expects the same two stored rows each time, whatever another test has
  // saved.
  void init() { startServer(); }
  void cleanup() { stopServer(); }

  // The expected codes are joined with "|" in the order of the list, so a change of order fails as
  // well as a missing provider. Other tests pick cards by position from this order: whatsapp is
  // at(0), telegram at(1), bip at(2).
  void eachCategoryListsItsProviders_data() {
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("salon");
    QTest::addColumn<QString>("clinic");
    QTest::newRow("messaging") << "messaging" << "whatsapp|telegram|bip" << "whatsapp|telegram|bip";
    QTest::newRow("sms") << "sms" << "netileti|smsvadisi" << "netileti|smsvadisi";
    QTest::newRow("payment") << "payment" << "paytr|pavo" << "paytr|pavo";
    // The one row where the businesses differ: this integration is stored by the salon itself
    // rather than offered to both.
    QTest::newRow("accounting") << "accounting" << "muhasebe_pro" << "";
    QTest::newRow("invoice") << "invoice" << "ticari1|edefter" << "ticari1|edefter";
  }
  void eachCategoryListsItsProviders() {
    QFETCH(QString, category);
    QFETCH(QString, salon);
    QFETCH(QString, clinic);
    QCOMPARE(column(server_->get("/integrations?category=" + category, demo_), "integrations", "code"), salon);
    QCOMPARE(column(server_->get("/integrations?category=" + category, clinic_), "integrations", "code"), clinic);
  }

  // The flags the page reads strictly are JSON booleans; a provider never saved is passive.
  void aCardCarriesItsStateFieldsAndConfig() {
    const ordered_json list = server_->get("/integrations?category=messaging", demo_).member("integrations");
    // The whole card is compared as text, so the order of the keys and the type of each value
    // count too: is_enabled is the number 1, while coming_soon and apply_mode are booleans. The
    // config keeps the key of a secret field, so the page can still show that field.
    QCOMPARE(jsonText(list.at(0)),
             QString(R"({"code":"whatsapp","name":"WhatsApp Business","status":"active","status_label":"Aktif",)"
                     R"("is_enabled":1,"coming_soon":false,"apply_mode":false,"fields":[)"
                     R"({"key":"phone_number_id","label":"Telefon Numarası Kimliği","secret":false},)"
                     R"({"key":"access_token","label":"Erişim Anahtarı","secret":true}],)"
                     R"("config":{"phone_number_id":"1029384756","access_token":""}})"));
    // Only the members that set this card apart are picked. Telegram is marked as coming soon,
    // which is also why a save for it is refused in badSavesAreRefused.
    QCOMPARE(jsonText(picked(list.at(1), {"code", "status", "status_label", "is_enabled", "coming_soon", "apply_mode"})),
             QString(R"({"code":"telegram","status":"passive","status_label":"Pasif","is_enabled":0,)"
                     R"("coming_soon":true,"apply_mode":false})"));
    QCOMPARE(jsonText(picked(list.at(2), {"code", "coming_soon", "apply_mode"})),
             QString(R"({"code":"bip","coming_soon":false,"apply_mode":true})"));

    // The business's own accounting integration, with the four fields a new one has.
    const ordered_json own = server_->get("/integrations?category=accounting", demo_).member("integrations").at(0);
    // Which fields are secret decides what the config below gives back: api_key and password are,
    // api_url and username are not.
    QCOMPARE(jsonText(own["fields"]),
             QString(R"([{"key":"api_url","label":"API URL","secret":false},{"key":"api_key","label":"API Key","secret":true},)"
                     R"({"key":"username","label":"Kullanıcı","secret":false},{"key":"password","label":"Şifre","secret":true}])"));
    QCOMPARE(jsonText(picked(own, {"name", "status", "is_enabled"})),
             QString(R"({"name":"Muhasebe Pro","status":"passive","is_enabled":0})"));
    // jsonText of a string keeps its JSON quotes, hence the quotes inside the raw literals. The
    // secret and the plain field are checked side by side, so that blanking the whole config would
    // not pass.
    QCOMPARE(jsonText(own["config"]["api_key"]), QString(R"("")"));
    QCOMPARE(jsonText(own["config"]["username"]), QString(R"("salon")"));
  }

  // Checked on the raw bytes of every reply: a secret that was saved never comes back, and a save
  // that sends it empty (as the page does with a field it shows hidden) keeps it.
  void secretsNeverComeBackAndAnEmptyOneIsKept() {
    // Unlike each seeded secret, so finding it in a reply can only mean that this save leaked.
    const QByteArray fresh = "yeni-gizli-anahtar-e41c";
    // A braced list made up only of pairs that start with a string becomes a JSON object, which is
    // how the nested config turns into an object and not a list of lists.
    const ordered_json first = {{"category", "sms"},  {"provider_code", "netileti"}, {"provider_name", "Netİleti SMS"},
                                {"is_enabled", 1},     {"status", "active"},
                                {"config", {{"username", "salon"}, {"password", fresh.toStdString()}, {"sender", "DEMO"}}}};
    const StandInReply saved = send("PUT", "/integrations", first);
    QCOMPARE(saved.status, 200);
    QCOMPARE(saved.text("message"), QString("Entegrasyon kaydedildi"));

    // The spaces are deliberate: " salon2 " must be stored trimmed as "salon2", and a password of
    // two spaces must count as empty and leave the first one in place.
    const ordered_json blank = {{"category", "sms"}, {"provider_code", "netileti"}, {"provider_name", "Netİleti SMS"},
                                {"is_enabled", 1},    {"status", "active"},
                                {"config", {{"username", " salon2 "}, {"password", "  "}, {"sender", "DEMO"}}}};
    const StandInReply again = send("PUT", "/integrations", blank);
    QCOMPARE(again.status, 200);

    // The replies to the two saves are searched as well, since a save that echoed its config would
    // leak just as a list would. With the five lists that makes seven bodies.
    std::vector<QByteArray> bodies = {saved.body, again.body};
    for (const char* category : integrations::categories)
      bodies.push_back(server_->get(QStringLiteral("/integrations?category=") + category, demo_).body);
    for (const QByteArray& body : bodies) {
      QVERIFY(!body.contains(fresh));
      // Seven bodies against four secrets, the fresh one and the three seeded, make 28 searches.
      // They run on the bytes of the body, so a secret in an unexpected member is found too.
      for (const QByteArray& secret : integrations::seededSecrets) QVERIFY(!body.contains(secret));
    }
    // netileti comes first in the sms list, so at(0) is the card just saved.
    const ordered_json card = server_->get("/integrations?category=sms", demo_).member("integrations").at(0);
    QCOMPARE(jsonText(card["config"]), QString(R"({"username":"salon2","password":"","sender":"DEMO"})"));

    // Kept as saved first, though sent empty the second time.
    const QString stored = server_->server()
                               .db()
                               .first(QStringLiteral("SELECT config FROM integrations WHERE provider_code = 'netileti'"))
                               ->value(0)
                               .toString();
    // The reply can't tell a kept password from a lost one, as both look blank there, so the
    // stored text is read directly. It must hold the username of the second save and the password
    // of the first.
    QCOMPARE(stored, QString(R"({"username":"salon2","password":"%1","sender":"DEMO"})").arg(QString(fresh)));
  }

  // The accounting integration the business adds itself: inserted once, then updated by its code,
  // its stored secrets kept when the form sends them empty.
  void anOwnIntegrationIsInsertedThenUpdated() {
    // Saved for the clinic, under a code that no category offers, so the card listed later can
    // only come from this save.
    const ordered_json body = {{"category", "accounting"}, {"provider_code", "yeni_entegrasyon"},
                               {"provider_name", "Yeni Entegrasyon"}, {"is_enabled", 0}, {"status", "passive"},
                               {"config", {{"api_url", "https://api.example.com"}, {"api_key", "k-1"},
                                           {"username", "u"}, {"password", "p-1"}}}};
    QCOMPARE(server_->send("PUT", "/integrations", body, clinic_).status, 200);
    // Category and provider_code stay the same, and that pair is what makes the second PUT an
    // update instead of another insert.
    ordered_json update = body;
    update["is_enabled"] = 1;
    update["status"] = "active";
    // Both secrets are sent empty, as the form does after a reload; the two plain fields are sent
    // again.
    update["config"] = {{"api_url", "https://api.example.com"}, {"api_key", ""}, {"username", "u"}, {"password", ""}};
    QCOMPARE(server_->send("PUT", "/integrations", update, clinic_).status, 200);

    const StandInReply list = server_->get("/integrations?category=accounting", clinic_);
    // A second row from the update would show here as the same code twice, joined with "|".
    QCOMPARE(column(list, "integrations", "code"), QString("yeni_entegrasyon"));
    QCOMPARE(jsonText(picked(list.member("integrations").at(0), {"name", "status", "status_label", "is_enabled"})),
             QString(R"({"name":"Yeni Entegrasyon","status":"active","status_label":"Aktif","is_enabled":1})"));
    // The aggregate gives one row to read, and value(1) is its config. "k-1" and "p-1" come from
    // the first save, though the second sent neither. Firm 2 is the clinic, whose token made both
    // saves.
    QCOMPARE(server_->server()
                 .db()
                 .first(QStringLiteral("SELECT COUNT(*), MIN(config) FROM integrations WHERE firm_id = 2"))
                 ->value(1)
                 .toString(),
             QString("{\"api_url\":\"https://api.example.com\",\"api_key\":\"k-1\",\"username\":\"u\","
                     "\"password\":\"p-1\"}"));
    // The salon's own stays its own.
    QCOMPARE(column(server_->get("/integrations?category=accounting", demo_), "integrations", "code"),
             QString("muhasebe_pro"));
  }

  void anApplicationIsPending() {
    const ordered_json body = {{"category", "payment"}, {"provider_code", "pavo"}, {"provider_name", "Pavo"},
                               {"is_enabled", 1},        {"status", "pending"},
                               {"config", {{"tax_number", "1234567890"}, {"contact_email", "a@b.local"}}}};
    QCOMPARE(send("PUT", "/integrations", body).status, 200);
    // pavo is second in "paytr|pavo", hence at(1). Being enabled and being pending are separate:
    // is_enabled stays 1 while the status waits.
    const ordered_json card = server_->get("/integrations?category=payment", demo_).member("integrations").at(1);
    QCOMPARE(jsonText(picked(card, {"code", "status", "status_label", "is_enabled"})),
             QString(R"({"code":"pavo","status":"pending","status_label":"Başvuru Bekleniyor","is_enabled":1})"));
  }

  // The bodies are JSON text, so that a row can leave a key out or give it the wrong type.
  void badSavesAreRefused_data() {
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("message");
    // Two spaces must be treated like the missing code of the next row: the code is trimmed before
    // it is checked.
    QTest::newRow("empty code") << R"({"category":"sms","provider_code":"  ","is_enabled":1,"status":"active"})"
                                << "Entegrasyon kodu gerekli";
    QTest::newRow("no code") << R"({"category":"sms","is_enabled":1,"status":"active"})" << "Entegrasyon kodu gerekli";
    QTest::newRow("unknown category") << R"({"category":"crm","provider_code":"x","status":"active"})"
                                      << "Entegrasyon kategorisi geçersiz.";
    QTest::newRow("no category") << R"({"provider_code":"x","status":"active"})" << "Entegrasyon kategorisi geçersiz.";
    QTest::newRow("unknown status") << R"({"category":"sms","provider_code":"netileti","status":"on"})"
                                    << "Entegrasyon durumu geçersiz.";
    // A config that is an object with a value of the wrong type and a config that isn't an object
    // at all get different messages, so each has its own row.
    QTest::newRow("config value a number")
        << R"({"category":"sms","provider_code":"netileti","status":"active","config":{"sender":5}})"
        << "Ayarların değerleri metin olmalı.";
    QTest::newRow("config a list") << R"({"category":"sms","provider_code":"netileti","status":"active","config":[]})"
                                   << "Ayarlar geçersiz.";
    // Nothing in this body is malformed; it is refused only because of the provider it names.
    QTest::newRow("coming soon") << R"({"category":"messaging","provider_code":"telegram","is_enabled":1,"status":"active"})"
                                 << "Bu entegrasyon yakında eklenecek";
  }
  void badSavesAreRefused() {
    QFETCH(QString, body);
    QFETCH(QString, message);
    // parse() throws on malformed text, so each row must be valid JSON even where its content is
    // wrong.
    const StandInReply refused = send("PUT", "/integrations", ordered_json::parse(body.toStdString()));
    verifyRefused(refused, 422, message);
    // The count covers both businesses and stays at the two seeded rows, so a refusal that had
    // already written something fails here.
    QCOMPARE(server_->server().db().first(QStringLiteral("SELECT COUNT(*) FROM integrations"))->value(0).toInt(), 2);
  }

  // A missing, an empty and an unknown category are refused alike, with the message a save gets
  // for the same mistake.
  void aListNeedsAKnownCategory() {
    for (const char* query : {"", "?category=", "?category=crm"}) {
      const StandInReply refused = server_->get(QStringLiteral("/integrations") + query, demo_);
      QCOMPARE(refused.status, 422);
      QCOMPARE(refused.text("message"), QString("Entegrasyon kategorisi geçersiz."));
    }
  }
};

// The class with Q_OBJECT is defined in this .cpp, so its moc output has to be included after it;
// without that the slots could not be found and the program would not link.
TENVALO_TEST_GUILESS_MAIN(IntegrationsTest)
#include "integrations.moc"
