// The company parameters: the row table, the reads and writes of each kind, and the one save.
#include "core/settings/company_settings.h"

#include "support/json_text.h"
#include "support/runner/test_main.h"

#include <QSet>

namespace {

// Scans the table and returns a reference into it, so the result lives only as long as the
// container that companySettingsRows() hands out. An unknown key ends the whole run through qFatal
// instead of failing one test, so renaming a key in the table means renaming it here too.
const SettingRow& rowOf(const char* key) {
  for (const auto& row : companySettingsRows())
    if (qstrcmp(row.key, key) == 0) return row;
  qFatal("no row %s", key);
}

// Fills a fresh state through applyReply alone, without the beginLoad and finishLoad pair that
// loads() exercises. Templates default to an empty list, so a test that needs a template title or
// code must pass its own.
CompanySettingsState loaded(const char* settingsJson, const char* templatesJson = "[]") {
  CompanySettingsState state;
  const bool ok = state.applyReply(
      Json{{"settings", Json::parse(settingsJson)}, {"templates", Json::parse(templatesJson)}});
  if (!ok) qFatal("settings did not load");
  return state;
}


}  // namespace

// Each test builds its own state, so the order of the slots doesn't matter. Many checks compare
// dumped JSON as exact text, which makes key order and the difference between 1, true and "1" part
// of what is tested.
class CompanySettingsTest : public QObject {
  Q_OBJECT
 private slots:
  void rowTable() {
    const auto& rows = companySettingsRows();
    // The counts below are tied together: the six kinds (43+2+2+3+6+1) and the seven tabs
    // (6+3+9+17+11+9+2) both add up to 57. A new row therefore changes the total, the key count,
    // one kind and one tab.
    QCOMPARE(rows.size(), size_t(57));
    QMap<SettingKind, int> kinds;
    // One counter for each tab, indexed by row.tab, so a row's tab must lie from 0 to 6. An eighth
    // tab needs a longer list here as well as a new title below.
    QList<int> perTab(7, 0);
    QSet<QString> keys;
    int lastTab = 0;
    for (const auto& row : rows) {
      ++kinds[row.kind];
      ++perTab[row.tab];
      QVERIFY2(row.tab >= lastTab, row.key);  // tab by tab
      lastTab = row.tab;
      keys.insert(QString::fromLatin1(row.key));
    }
    // The set drops duplicates, so 57 distinct keys out of 57 rows means that no key is used
    // twice.
    QCOMPARE(keys.size(), 57);
    QCOMPARE(kinds[SettingKind::Switch], 43);
    QCOMPARE(kinds[SettingKind::Number], 2);
    QCOMPARE(kinds[SettingKind::TextChoice], 2);
    QCOMPARE(kinds[SettingKind::IntChoice], 3);
    QCOMPARE(kinds[SettingKind::TemplateChoice], 6);
    QCOMPARE(kinds[SettingKind::CurrencyList], 1);
    QCOMPARE(perTab, (QList<int>{6, 3, 9, 17, 11, 9, 2}));
    // A title's position is the tab number the rows carry: tab 6, where currency_payment_enabled
    // sits, is "Döviz Ayarları".
    QCOMPARE(companySettingsTabs(),
             (QStringList{"Müşteri SMS Ayarları", "Personel SMS Ayarları", "İleti Bildirim Ayarları", "Şirket Ayarları",
                          "Online Randevu Ayarları", "İleti Şablon Ayarları", "Döviz Ayarları"}));
    QCOMPARE(rows.front().label, QString("Otomatik Müşteri Hoş Geldin Mesajı Gönderilsin mi?"));
    QCOMPARE(rowOf("wa_owner_appointment_created").label,
             QString("İşletme sahibine, randevu oluşturulduğunda (onay beklerken) WhatsApp bildirimi gönderilsin mi?"));
    QCOMPARE(rowOf("birthday_discount_percent").label, QString("Müşteriler doğum günlerinde % kaç indirim kazansın?"));
    QCOMPARE(rowOf("currency_payment_enabled").tab, 6);
    QCOMPARE(rowOf("reminder_days").options.size(), 31);
    // Zero counts as a choice: 73 entries ending at 72 fit the hours 0 to 72.
    QCOMPARE(rowOf("reminder_hours").options.size(), 73);
    QCOMPARE(rowOf("reminder_hours").options.last(), (SettingChoice{"72", "72"}));
    QCOMPARE(rowOf("whatsapp_integration").options,
             (QList<SettingChoice>{{"TNV", "TNV"}, {"Sarvel", "Sarvel"}, {"Manuel", "Manuel"}}));
    QCOMPARE(rowOf("payment_currency").options, (QList<SettingChoice>{{"TL", "TL"}, {"USD", "USD"}, {"EUR", "EUR"}}));
  }

  // Only JSON true and the number 1 read as on. Other numbers, texts such as "1" or "true", null
  // and a missing key read as off.
  void switchRead_data() {
    QTest::addColumn<QString>("settings");
    QTest::addColumn<bool>("on");
    QTest::newRow("true") << R"({"auto_sms": true})" << true;
    QTest::newRow("number 1") << R"({"auto_sms": 1})" << true;
    QTest::newRow("false") << R"({"auto_sms": false})" << false;
    QTest::newRow("number 0") << R"({"auto_sms": 0})" << false;
    QTest::newRow("number 2") << R"({"auto_sms": 2})" << false;
    QTest::newRow("text 1") << R"({"auto_sms": "1"})" << false;
    QTest::newRow("text true") << R"({"auto_sms": "true"})" << false;
    QTest::newRow("null") << R"({"auto_sms": null})" << false;
    QTest::newRow("missing") << R"({})" << false;
  }
  void switchRead() {
    QFETCH(QString, settings);
    QFETCH(bool, on);
    // The temporary byte array lives until the end of the full expression, and loaded() has parsed
    // the text by then.
    QCOMPARE(loaded(settings.toUtf8().constData()).isOn("auto_sms"), on);
  }

  // What a drop-down shows, and that showing never writes the record.
  void shownChoice_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QString>("shown");
    QTest::newRow("known text") << "whatsapp_integration" << R"({"whatsapp_integration": "Sarvel"})" << "Sarvel";
    // A text outside the row's options shows as the first option, TNV, and so does a missing one.
    QTest::newRow("unknown text") << "whatsapp_integration" << R"({"whatsapp_integration": "Başka"})" << "TNV";
    QTest::newRow("missing text") << "whatsapp_integration" << R"({})" << "TNV";
    QTest::newRow("hours in range") << "reminder_hours" << R"({"reminder_hours": 5})" << "5";
    // 100 lies beyond the last choice, 72, so "0" is shown, while the text "12" in the next row
    // matches like a number.
    QTest::newRow("hours 100") << "reminder_hours" << R"({"reminder_hours": 100})" << "0";
    QTest::newRow("hours as text") << "reminder_hours" << R"({"reminder_hours": "12"})" << "12";
    QTest::newRow("days missing") << "reminder_days" << R"({})" << "0";
    QTest::newRow("known template") << "tpl_welcome" << R"({"tpl_welcome": "7"})" << "7";
    QTest::newRow("numeric template code") << "tpl_welcome" << R"({"tpl_welcome": 7})" << "7";
    // A template code absent from the loaded list shows as the empty code, which belongs to the
    // "Seçiniz" entry.
    QTest::newRow("template not listed") << "tpl_welcome" << R"({"tpl_welcome": "99"})" << "";
    QTest::newRow("template missing") << "tpl_welcome" << R"({})" << "";
  }
  void shownChoice() {
    QFETCH(QString, key);
    QFETCH(QString, settings);
    QFETCH(QString, shown);
    auto state = loaded(settings.toUtf8().constData(), R"([{"code": "7", "title": "Hoş geldin"}])");
    // Taken before shownChoice runs, so that a fallback written into the record, or a missing key
    // added by the lookup, would change the second dump.
    const QString before = dumped(state.settings());
    QCOMPARE(state.shownChoice(rowOf(key.toLatin1().constData())), shown);
    QCOMPARE(dumped(state.settings()), before);
  }

  void templateItems() {
    // Four entries come in and three survive behind the placeholder: the number 3 becomes the text
    // "3", the bare string is dropped, a missing title falls back to the code, and a missing code
    // becomes empty.
    auto state = loaded("{}", R"([{"code": 3, "title": "Hatırlatma"}, "bozuk", {"code": "4"}, {"title": "Kodsuz"}])");
    QCOMPARE(state.templateItems(), (QList<SettingChoice>{
                                        {"", "Seçiniz"}, {"3", "Hatırlatma"}, {"4", "4"}, {"", "Kodsuz"}}));
    QCOMPARE(state.items(rowOf("tpl_reminder")), state.templateItems());
  }

  // The stored column keeps JSON quotes because the row's kind decides the type: "12" for
  // reminder_days is written as the number 12, "3" for tpl_welcome stays the text "3".
  void writesOfAChoiceAndASwitch_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("stored");  // JSON text
    QTest::newRow("text") << "payment_currency" << "USD" << R"("USD")";
    QTest::newRow("integer") << "reminder_days" << "12" << "12";
    QTest::newRow("integer not whole") << "reminder_days" << "x" << "0";
    QTest::newRow("template") << "tpl_welcome" << "3" << R"("3")";
    QTest::newRow("no template") << "tpl_welcome" << "" << R"("")";
  }
  void writesOfAChoiceAndASwitch() {
    QFETCH(QString, key);
    QFETCH(QString, chosen);
    QFETCH(QString, stored);
    auto state = loaded(R"({"auto_sms": 1})");
    // Held in a variable because its pointer is used in two separate statements.
    const QByteArray k = key.toLatin1();
    state.choose(rowOf(k.constData()), chosen);
    QCOMPARE(dumped(state.settings()[k.constData()]), stored);
    // The record came with the number 1, so the dump "true" shows that setOn writes a boolean even
    // where the switch already read as on.
    state.setOn("auto_sms", true);
    QCOMPARE(dumped(state.settings()["auto_sms"]), QString("true"));
  }

  void currencyRowsInTheServersOrder() {
    // USD, EUR, AED isn't alphabetical, so a sorting container would show up here. XXX is skipped
    // because its value is no object, and the text "1" leaves EUR off, as with the plain switches.
    auto state = loaded(R"({"currencies": {)"
        R"("USD": {"name": "Dolar", "symbol": "$", "enabled": 1, "rate": 32.5},)"
        R"("EUR": {"name": "Euro", "symbol": "€", "enabled": "1"},)"
        R"("AED": {"enabled": true, "rate": "8,9"},)"
        R"("XXX": "bozuk"}})");
    const auto rows = state.currencies();
    QCOMPARE(rows.size(), size_t(3));
    QCOMPARE(rows[0].code, QString("USD"));
    QCOMPARE(rows[0].label, QString("Dolar ($)"));
    QVERIFY(rows[0].enabled);
    QCOMPARE(rows[1].label, QString("Euro (€)"));
    QVERIFY(!rows[1].enabled);
    // With neither name nor symbol, the code stands in for both.
    QCOMPARE(rows[2].label, QString("AED (AED)"));
    // A numeric rate becomes text, a missing one "0", and a rate that came as text keeps its
    // comma.
    QCOMPARE(state.rateText("USD"), QString("32.5"));
    QCOMPARE(state.rateText("EUR"), QString("0"));
    QCOMPARE(state.rateText("AED"), QString("8,9"));
    QCOMPARE(CompanySettingsState::rateRefreshNotice("USD"), QString("USD için otomatik kur yakında eklenecek"));
  }

  // The whole map goes back: unknown keys, untouched switches as they came, currencies in order.
  void saveBody() {
    auto state = loaded(R"({"zeta_unknown": {"a": [1, 2]}, "auto_sms": 1, "rooms_enabled": "1",)"
        R"("birthday_discount_percent": 5, "currencies": {)"
        R"("USD": {"name": "Dolar", "symbol": "$", "enabled": 1, "rate": 32.5, "source": "tcmb"},)"
        R"("EUR": {"name": "Euro", "enabled": false, "rate": 35},)"
        R"("AED": {"rate": 9}}})");
    QCOMPARE(state.birthdayDiscount, QString("5"));
    QCOMPARE(state.bookingLimit, QString("0"));
    // This key isn't in the loaded record, so it's appended and appears after currencies in the
    // body below.
    state.setOn("admin_can_book", false);
    state.setCurrencyEnabled("EUR", true);
    state.birthdayDiscount = " 15 ";
    state.bookingLimit = "3";
    // rateText returns a reference, so assigning to it edits the text; the number is made from it
    // in beginSave. With a comma present the dot groups thousands: "1.250,50" becomes 1250.5. An
    // empty text becomes 0.0.
    state.rateText("USD") = "34,75";
    state.rateText("EUR") = "1.250,50";
    state.rateText("AED") = "";
    const auto save = state.beginSave();
    QVERIFY(save.body);
    // Keys that were loaded keep their place, and auto_sms stays 1 and rooms_enabled "1" because
    // nobody set them. The limit, absent from the reply, comes last.
    QCOMPARE(dumped(*save.body),
             QString(R"({"settings":{"zeta_unknown":{"a":[1,2]},"auto_sms":1,"rooms_enabled":"1",)"
                     R"("birthday_discount_percent":15,"currencies":{)"
                     R"("USD":{"name":"Dolar","symbol":"$","enabled":1,"rate":34.75,"source":"tcmb"},)"
                     R"("EUR":{"name":"Euro","enabled":true,"rate":1250.5},"AED":{"rate":0.0}},)"
                     R"("admin_can_book":false,"online_booking_limit":3}})"));
  }

  // The limit is lenient where the other two are strict: "12a" saves as 0 for the limit but
  // refuses the whole save for the discount. In refused rows the three saved columns are
  // placeholders, since the test returns before reading them.
  void savedNumbers_data() {
    QTest::addColumn<QString>("discount");
    QTest::addColumn<QString>("limit");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("refusal");  // empty: saved
    QTest::addColumn<qint64>("savedDiscount");
    QTest::addColumn<qint64>("savedLimit");
    QTest::addColumn<double>("savedRate");
    const QString discountRefused = "Doğum günü indirimi: Geçerli bir sayı girin.";
    QTest::newRow("blanks around") << " 15 " << " 4 " << " 2.5 " << "" << qint64(15) << qint64(4) << 2.5;
    QTest::newRow("empty fields") << "" << "" << "" << "" << qint64(0) << qint64(0) << 0.0;
    QTest::newRow("limit not a number") << "1" << "12a" << "1" << "" << qint64(1) << qint64(0) << 1.0;
    QTest::newRow("discount not whole") << "10.5" << "1" << "1" << discountRefused << qint64(0) << qint64(0) << 0.0;
    QTest::newRow("discount with letters") << "12a" << "1" << "1" << discountRefused << qint64(0) << qint64(0) << 0.0;
    QTest::newRow("rate with letters") << "1"
                                       << "1"
                                       << "abc"
                                       << "Dolar ($) kuru: Geçerli bir sayı girin." << qint64(0) << qint64(0) << 0.0;
  }
  void savedNumbers() {
    QFETCH(QString, discount);
    QFETCH(QString, limit);
    QFETCH(QString, rate);
    QFETCH(QString, refusal);
    QFETCH(qint64, savedDiscount);
    QFETCH(qint64, savedLimit);
    QFETCH(double, savedRate);
    auto state = loaded(R"({"birthday_discount_percent": 7, "currencies": {"USD": {"name": "Dolar", "symbol": "$", "rate": 30}}})");
    // The loaded discount is 7 and the "rate with letters" row enters a valid 1, so writing the
    // discount before the rate was checked would alter this dump.
    const QString before = dumped(state.settings());
    state.birthdayDiscount = discount;
    state.bookingLimit = limit;
    state.rateText("USD") = rate;
    const auto save = state.beginSave();
    QCOMPARE(save.refusal, refusal);
    if (!refusal.isEmpty()) {
      QVERIFY(!save.body);
      QCOMPARE(dumped(state.settings()), before);  // nothing half-written
      return;
    }
    QVERIFY(save.body);
    // A reference into save.body, so save must outlive it.
    const Json& sent = (*save.body)["settings"];
    QCOMPARE(sent["birthday_discount_percent"].get<qint64>(), savedDiscount);
    QCOMPARE(sent["online_booking_limit"].get<qint64>(), savedLimit);
    QCOMPARE(sent["currencies"]["USD"]["rate"].get<double>(), savedRate);
  }

  void withoutCurrenciesSavesAnEmptyObject() {
    auto state = loaded("{}");
    QVERIFY(state.currencies().empty());
    const auto save = state.beginSave();
    QVERIFY(save.body);
    // All three keys are written though none was loaded, with currencies as an empty object.
    QCOMPARE(dumped((*save.body)["settings"]),
             QString(R"({"birthday_discount_percent":0,"online_booking_limit":0,"currencies":{}})"));
  }

  void settingsNotAnObjectIsRefused_data() {
    QTest::addColumn<QString>("reply");
    QTest::newRow("list") << R"({"settings": []})";
    QTest::newRow("text") << R"({"settings": "x"})";
    QTest::newRow("missing") << R"({})";
    QTest::newRow("reply a list") << R"([])";
  }
  void settingsNotAnObjectIsRefused() {
    QFETCH(QString, reply);
    auto state = loaded(R"({"auto_sms": true})");
    // A refused reply leaves the earlier record in place, so auto_sms still reads as on.
    QVERIFY(!state.applyReply(Json::parse(reply.toStdString())));
    QVERIFY(state.isOn("auto_sms"));
    // As the page's load: its failure shows in place of the form, and nothing may be saved back.
    QVERIFY(state.finishLoad(state.beginLoad(), Json::parse(reply.toStdString())));
    QCOMPARE(state.result(), ResultState::error);
    QCOMPARE(state.error(), std::optional<QString>("Sunucu yanıtı okunamadı"));
    QVERIFY(state.isOn("auto_sms"));
  }

  // The load after a save can overlap a reload: only the newest one's answer shows, and no save
  // starts while a load or another save runs.
  void loads() {
    CompanySettingsState state;
    QCOMPARE(state.result(), ResultState::progress);  // the page opens loading
    QVERIFY(!state.maySave());
    const int older = state.beginLoad();
    const int newer = state.beginLoad();
    // finishLoad returns whether the answer belonged to the newest load, not whether it was
    // readable: the outdated number gives false and leaves the state loading, while an unreadable
    // answer to the newest load gives true.
    QVERIFY(!state.finishLoad(older, Json::parse(R"({"settings": {"auto_sms": true}})")));
    QVERIFY(!state.isOn("auto_sms"));
    QVERIFY(state.loading());
    QVERIFY(state.finishLoad(newer, Json::parse(R"({"settings": {"auto_sms": 1}})")));
    QVERIFY(state.isOn("auto_sms"));
    QCOMPARE(state.result(), ResultState::content);
    QVERIFY(state.maySave());
    // A plain flag that the caller raises and lowers; maySave only reads it.
    state.saving = true;
    QVERIFY(!state.maySave());
    state.saving = false;
    QVERIFY(state.failLoad(state.beginLoad(), "Bağlantı yok"));
    QCOMPARE(state.result(), ResultState::error);
    QVERIFY(state.maySave());  // the form loaded before stays and may be sent again
  }
};

// Qt Test finds the slots, and pairs each with its _data slot by name, through the metadata of
// Q_OBJECT. For a class declared in a .cpp, that needs the .moc include at the end.
TENVALO_TEST_APPLESS_MAIN(CompanySettingsTest)
#include "company_settings.moc"
