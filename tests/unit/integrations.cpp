// Integrations: the cards, the dialog's fields and the exact body of a save, stale replies dropped.
#include "core/settings/integrations.h"

#include "support/json_text.h"
#include "support/runner/test_main.h"

// The tests follow an integration from the server's record to what is shown and what is saved.
// IntegrationCard derives the card's texts and flags from a record, and IntegrationDialogState
// turns a record and its category into editable fields and a save body. IntegrationsScreenState
// holds the chosen category and its load: begin hands out a number, and finish or fail must bring
// it back, so an answer with an outdated number is refused. Bodies are compared as text, so key
// order and the difference between 1 and true matter.
class IntegrationsTest : public QObject {
  Q_OBJECT
 private slots:
  void card_data() {
    QTest::addColumn<QString>("integration");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("badge");
    QTest::addColumn<bool>("green");
    QTest::addColumn<bool>("ribbon");
    QTest::addColumn<QString>("button");
    QTest::newRow("active") << R"({"code": "whatsapp", "name": "WhatsApp", "status": "active", "status_label": "Aktif"})"
                            << "WhatsApp" << "Aktif" << true << false << "AYARLA";
    // Without a name the code serves as title. The badge's colour and its text are decided
    // separately: is_enabled 1 makes it green, while the missing label still gives "Pasif".
    QTest::newRow("enabled 1, no label") << R"({"code": "bip", "status": "passive", "is_enabled": 1})"
                                         << "bip" << "Pasif" << true << false << "AYARLA";
    // The flags differ in the type they accept: is_enabled turns the badge green as the number 1
    // and not as true, whereas apply_mode and coming_soon work as true and not as 1.
    QTest::newRow("enabled true is not green") << R"({"code": "x", "status": "pending", "is_enabled": true})"
                                               << "x" << "Pasif" << false << false << "AYARLA";
    QTest::newRow("apply, passive") << R"({"name": "PayTR", "apply_mode": true, "status": "passive"})"
                                    << "PayTR" << "Pasif" << false << false << "BAŞVURU YAP";
    // The button offers an application only while the status is passive; once it is pending, the
    // same record gets the ordinary settings button.
    QTest::newRow("apply, pending") << R"({"name": "PayTR", "apply_mode": true, "status": "pending"})"
                                    << "PayTR" << "Pasif" << false << false << "AYARLA";
    QTest::newRow("apply as 1 is off") << R"({"name": "P", "apply_mode": 1, "status": "passive"})"
                                       << "P" << "Pasif" << false << false << "AYARLA";
    QTest::newRow("coming soon") << R"({"name": "Pavo", "coming_soon": true})"
                                 << "Pavo" << "Pasif" << false << true << "AYARLA";
    QTest::newRow("coming soon as 1 is off") << R"({"name": "Pavo", "coming_soon": 1})"
                                             << "Pavo" << "Pasif" << false << false << "AYARLA";
  }
  void card() {
    QFETCH(QString, integration);
    QFETCH(QString, title);
    QFETCH(QString, badge);
    QFETCH(bool, green);
    QFETCH(bool, ribbon);
    QFETCH(QString, button);
    const auto c = IntegrationCard::of(parsed(integration.toUtf8().constData()));
    QCOMPARE(c.title, title);
    QCOMPARE(c.badge, badge);
    QCOMPARE(c.badgeActive, green);
    QCOMPARE(c.comingSoon, ribbon);
    QCOMPARE(c.buttonText, button);
  }

  void columns() {
    // Each limit is tested on both sides: three columns from 1200, two from 800 to 1199, one below
    // that.
    QCOMPARE(integrationColumns(1200), 3);
    QCOMPARE(integrationColumns(1199), 2);
    QCOMPARE(integrationColumns(800), 2);
    QCOMPARE(integrationColumns(799), 1);
    QCOMPARE(integrationCategories().size(), 5);
    // The first category is also the one the screen starts with, as the first query in
    // staleReplyDropped shows.
    QCOMPARE(integrationCategories().first().code, QString("messaging"));
  }

  void body_data() {
    QTest::addColumn<QString>("integration");
    QTest::addColumn<QString>("category");
    QTest::addColumn<int>("toggle");  // -1 untouched, 0 off, 1 on
    QTest::addColumn<QString>("name");  // typed name, accounting only
    QTest::addColumn<QString>("body");
    // Switching on an integration that needs an application sends "pending", not "active",
    // together with is_enabled 1. Config values are trimmed, secret ones included: " 42 " goes out
    // as "42" and " gizli " as "gizli".
    QTest::newRow("apply on") << R"({"code": "paytr", "name": "PayTR", "apply_mode": true, "status": "passive",)"
                                 R"( "fields": [{"key": "merchant_id", "label": "Mağaza"}, {"key": "merchant_key", "secret": true}],)"
                                 R"( "config": {"merchant_id": " 42 ", "merchant_key": " gizli "}})"
                              << "payment" << 1 << ""
                              << R"({"category":"payment","provider_code":"paytr","provider_name":"PayTR","is_enabled":1,)"
                                 R"("status":"pending","config":{"merchant_id":"42","merchant_key":"gizli"}})";
    // Switching off sends 0 and "passive" whatever status was stored. A record without fields
    // still sends config, as an empty object.
    QTest::newRow("apply off") << R"({"code": "paytr", "name": "PayTR", "apply_mode": true, "status": "pending", "is_enabled": 1})"
                               << "payment" << 0 << ""
                               << R"({"category":"payment","provider_code":"paytr","provider_name":"PayTR","is_enabled":0,)"
                                  R"("status":"passive","config":{}})";
    // The status is worked out from the switch and not copied: the switch starts off because of
    // is_enabled 0, so the stored "pending" goes out as "passive".
    QTest::newRow("pending, enabled 0, untouched") << R"({"code": "bip", "name": "BiP", "status": "pending", "is_enabled": 0})"
                                                   << "messaging" << -1 << ""
                                                   << R"({"category":"messaging","provider_code":"bip","provider_name":"BiP",)"
                                                      R"("is_enabled":0,"status":"passive","config":{}})";
    // A missing code is made from the name by trimming, lower-casing and putting an underscore for
    // the space: " Yerel SMS " gives "yerel_sms". The stored "active" alone starts the switch on.
    // The typed name has no effect, since this dialog does not show the name field.
    QTest::newRow("no code in another category") << R"({"name": " Yerel SMS ", "status": "active"})"
                                                 << "sms" << -1 << "ignored"
                                                 << R"({"category":"sms","provider_code":"yerel_sms","provider_name":"Yerel SMS",)"
                                                    R"("is_enabled":1,"status":"active","config":{}})";
    // The code follows the typed name. Lower-casing "İ" here gives an i followed by a combining
    // dot, two code points, so retyping the expected code with a plain i would break the
    // comparison.
    QTest::newRow("blank accounting renamed") << "" << "accounting" << 1 << "  Logo İşBaşı  "
                                              << R"({"category":"accounting","provider_code":"logo_i̇şbaşı","provider_name":"Logo İşBaşı",)"
                                                 R"("is_enabled":1,"status":"active",)"
                                                 R"("config":{"api_url":"","api_key":"","username":"","password":""}})";
    // A cleared name falls back to "Yeni Entegrasyon", but no code is made from that fallback, so
    // provider_code stays empty.
    QTest::newRow("blank accounting, name cleared") << "" << "accounting" << -1 << " "
                                                    << R"({"category":"accounting","provider_code":"","provider_name":"Yeni Entegrasyon",)"
                                                       R"("is_enabled":0,"status":"passive",)"
                                                       R"("config":{"api_url":"","api_key":"","username":"","password":""}})";
  }
  void body() {
    QFETCH(QString, integration);
    QFETCH(QString, category);
    QFETCH(int, toggle);
    QFETCH(QString, name);
    const Json record =
        integration.isEmpty() ? IntegrationDialogState::blankAccounting() : parsed(integration.toUtf8().constData());
    IntegrationDialogState dialog(record, category);
    // Left alone at -1, so those rows check the starting value the dialog took from the record.
    if (toggle >= 0) dialog.enabled = toggle == 1;
    if (dialog.showsName()) dialog.name = name;
    QTEST(dumped(dialog.body()), "body");
  }

  void dialogFields() {
    // Four entries give two fields: the second "a" is dropped in favour of the first, and "x" is
    // no object. "b" has no label and shows its key, and the number 5 in config becomes the text
    // "5".
    IntegrationDialogState dialog(parsed(R"({"name": "PayTR", "apply_mode": true, "fields": [)"
                                         R"({"key": "a", "label": "A"}, {"key": "b", "secret": true}, {"key": "a", "label": "Yine A"}, "x"],)"
                                         R"( "config": {"a": 5}})"),
                                  "payment");
    QCOMPARE(dialog.fields.size(), size_t(2));
    QCOMPARE(dialog.fields[0].label, QString("A"));
    QCOMPARE(dialog.fields[0].text, QString("5"));
    QCOMPARE(dialog.fields[1].label, QString("b"));
    QVERIFY(dialog.fields[1].secret);
    QCOMPARE(dialog.title(), QString("PayTR Başvurusu"));
    QCOMPARE(dialog.confirmText(), QString("Başvuru Yap"));
    IntegrationDialogState blank(IntegrationDialogState::blankAccounting(), "accounting");
    QCOMPARE(blank.title(), QString("Yeni Entegrasyon Ayarları"));
    QVERIFY(blank.showsName());
    QCOMPARE(blank.fields.size(), size_t(4));
    // The fields come in the order of the blank config, api_url, api_key, username, password, so 1
    // and 3 are the two to hide.
    QVERIFY(blank.fields[1].secret && blank.fields[3].secret && !blank.fields[0].secret);
  }

  // A late reply for a category no longer chosen never fills the list under the newer chip.
  void staleReplyDropped() {
    IntegrationsScreenState state;
    QCOMPARE(state.query(), (Query{{"category", "messaging"}}));
    const int messaging = state.load().begin();
    // choose returns the query for the new category but starts no load; the begin after it does,
    // and from then on the messaging number is outdated.
    QCOMPARE(state.choose("sms"), (Query{{"category", "sms"}}));
    const int sms = state.load().begin();
    // finish returns false for the outdated number and changes nothing: the newer load still runs
    // and the list stays empty.
    QVERIFY(!state.load().finish(messaging, *IntegrationsScreenState::read(parsed(R"({"integrations": [{"code": "whatsapp"}]})"))));
    QVERIFY(state.loading());
    QVERIFY(state.integrations().empty());
    // A late failure is dropped in the same way, or its message would appear under a category that
    // did not fail.
    QVERIFY(!state.load().fail(messaging, "eski"));
    QVERIFY(!state.error());
    // The entry 3 is no object and is skipped, which leaves one integration; a bad entry does not
    // fail the reply.
    QVERIFY(state.load().finish(sms, *IntegrationsScreenState::read(parsed(R"({"integrations": [{"code": "netgsm"}, 3]})"))));
    QVERIFY(!state.loading());
    QCOMPARE(state.integrations().size(), size_t(1));
  }
};

TENVALO_TEST_APPLESS_MAIN(IntegrationsTest)
#include "integrations.moc"
