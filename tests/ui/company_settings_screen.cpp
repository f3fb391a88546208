/*
 * Drives the company settings page from a fake server's reply through the form to the body of the
 * PUT it sends back. A test registers its replies first, because open() builds the screen and
 * waits for its first load; it then works the form's switches, drop-downs and number fields and
 * presses the save button of the tab shown. What was sent is read from the server's log, what is
 * kept from the screen's state. The screen is a member shared by the helpers and let go after each
 * test. A successful save loads the settings again, so tests wait for both to end before they look
 * at the result.
 */
#include "views/settings/company_settings_screen.h"

#include "support/json_text.h"
#include "support/runner/test_main.h"
#include "support/sessions.h"
#include "support/ui/list_pages.h"
#include "support/ui/shot.h"
#include "support/ui/snack_bars.h"
#include "support/ui/widgets.h"
#include "ui/buttons.h"
#include "ui/result_stack.h"
#include "ui/toggle_switch.h"
#include "views/settings/settings_form.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>

using namespace testenv;

namespace {

// Switches as true, 1, the text "1", 0, false and missing; a value no item has; an hour count
// beyond the list; a template code the list lacks; a key the page does not know; currencies out
// of the alphabet's order, one without name or symbol.
const char* const kCompanySettings = R"({
  "sms_customer_welcome": true,
  "sms_customer_appointment_created": 1,
  "sms_customer_appointment_cancelled": "1",
  "sms_customer_appointment_updated": 0,
  "sms_customer_package_created": false,
  "legacy_key": {"kept": [1, "iki"]},
  "whatsapp_integration": "Eski",
  "payment_currency": "USD",
  "reminder_hours": 100,
  "reminder_days": "3",
  "tpl_welcome": "99",
  "tpl_reminder": "7",
  "birthday_discount_percent": 10,
  "currencies": {
    "USD": {"name": "Dolar", "symbol": "$", "enabled": 1, "rate": 32.5, "source": "tcmb"},
    "EUR": {"name": "Euro", "symbol": "€", "enabled": false, "rate": "35,10"},
    "GBP": {"enabled": true}
  }
})";

// Wraps raw JSON as the settings of a successful reply, so a test can also pass something that is
// no object. Of the three templates one is whole, one is a bare text instead of an object, and one
// has a number as its code and an empty title.
QByteArray settingsReply(const char* settings = kCompanySettings) {
  return QByteArray(R"({"success":true,"settings":)") + settings +
         R"(,"templates":[{"code":"7","title":"Hatırlatma"},"bozuk",{"code":8,"title":""}]})";
}

// Loads and saves share one path, so the method tells them apart. Gives the body of the first PUT,
// which is why tests first check that there was exactly one. No PUT, or a body that does not
// parse, gives a default Json.
Json settingsPutBody(const FakeHttpServer& server) {
  const auto writes = server.requestsTo("/api/company-settings");
  for (const LoggedRequest& r : writes)
    if (r.method == "PUT") return json::parse(r.body).value_or(Json());
  return Json();
}

int settingsPuts(const FakeHttpServer& server) {
  int n = 0;
  for (const LoggedRequest& r : server.requestsTo("/api/company-settings")) n += r.method == "PUT";
  return n;
}

// Picks an item as a user would: setting the index from code does not emit activated, so it is
// emitted here. The check for a missing text comes first because index -1 would clear the choice
// instead.
void chooseItem(QComboBox* combo, const QString& text) {
  const int index = combo->findText(text);
  QVERIFY2(index >= 0, qPrintable(text));
  combo->setCurrentIndex(index);
  emit combo->activated(index);
}

}  // namespace

class CompanySettingsScreenTest : public QObject {
  Q_OBJECT

  std::unique_ptr<CompanySettingsScreen> screen_;
  // Counts the calls of the back callback given to the page. It is not set back between tests;
  // comparing it with 1 works because a single test presses the back button.
  int backs_ = 0;

  // Returns when the first load has ended, well or badly, so a test of an unreadable reply can use
  // it too.
  void open(AuthService& auth) {
    screen_ = std::make_unique<CompanySettingsScreen>(PageContext{PanelPage::companySettings, auth, [this] { ++backs_; }});
    showAt(screen_.get());
    QTRY_VERIFY(!screen_->isLoading());
  }
  SettingsForm* form() const { return screen_->form(); }
  void save() {
    // The save buttons stand in the order of the tabs, so the current tab's index finds its own
    // button. A test that cares where a save comes from has to choose the tab first.
    form()->saveButtons().value(form()->tabs()->currentIndex())->click();
  }
  // Both flags are needed: after a successful save the page loads again, and the form is settled
  // only when that load is over too.
  void waitIdle() { QTRY_VERIFY(!screen_->isSaving() && !screen_->isLoading()); }

 private slots:
  void initTestCase() { TenvaloApp::prepareApplication(); }
  // Qt runs this after each test function, including one that failed halfway, so no screen is
  // carried over into the next test.
  void cleanup() {
    screen_.reset();
    settle();
  }

  void switchesReadOnlyTrueAndTheNumberOne_data() {
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<bool>("on");
    QTest::newRow("true") << QByteArray("sms_customer_welcome") << true;
    QTest::newRow("1") << QByteArray("sms_customer_appointment_created") << true;
    QTest::newRow("text 1") << QByteArray("sms_customer_appointment_cancelled") << false;
    QTest::newRow("0") << QByteArray("sms_customer_appointment_updated") << false;
    QTest::newRow("false") << QByteArray("sms_customer_package_created") << false;
    // This key is not in the settings at all; its switch must still exist, and be off.
    QTest::newRow("missing") << QByteArray("sms_customer_online_approved") << false;
  }
  void switchesReadOnlyTrueAndTheNumberOne() {
    QFETCH(QByteArray, key);
    QFETCH(bool, on);
    FakeSession session;
    session.server.onJson("GET", "/api/company-settings", settingsReply());
    open(*session.auth);
    ToggleSwitch* toggle = form()->switchFor(key.constData());
    QVERIFY(toggle);
    QCOMPARE(toggle->isChecked(), on);
  }

  void pageShowsTheSevenTabsAndTheCurrenciesInTheServersOrder() {
    FakeSession session;
    session.server.onJson("GET", "/api/company-settings", settingsReply());
    open(*session.auth);
    QVERIFY(screen_->titleLabel()->isVisible());
    QCOMPARE(screen_->titleLabel()->text(), QString("Şirket Parametreleri"));
    QStringList titles;
    for (int i = 0; i < form()->tabs()->count(); ++i) titles << form()->tabs()->tabText(i);
    QCOMPARE(titles, (QStringList{"Müşteri SMS Ayarları", "Personel SMS Ayarları", "İleti Bildirim Ayarları",
                                  "Şirket Ayarları", "Online Randevu Ayarları", "İleti Şablon Ayarları",
                                  "Döviz Ayarları"}));
    // The order is that of the reply; sorted by code, EUR would come first. GBP has neither name
    // nor symbol, so its code stands in for both.
    QCOMPARE(form()->currencyLabels(), (QStringList{"Dolar ($)", "Euro (€)", "GBP (GBP)"}));
    // A rate is shown as it came, here with its comma and last zero. GBP has no rate and shows 0,
    // as the missing booking limit does below.
    QCOMPARE(form()->rateFor("EUR")->text(), QString("35,10"));
    QCOMPARE(form()->rateFor("GBP")->text(), QString("0"));
    QVERIFY(form()->currencySwitch("USD")->isChecked());
    QVERIFY(!form()->currencySwitch("EUR")->isChecked());
    QCOMPARE(form()->numberFor("birthday_discount_percent")->text(), QString("10"));
    QCOMPARE(form()->numberFor("online_booking_limit")->text(), QString("0"));
    // Tabs 3 and 6 are "Şirket Ayarları" and "Döviz Ayarları" in the list compared above.
    form()->tabs()->setCurrentIndex(3);
    shot(screen_.get(), "company_settings_company");
    form()->tabs()->setCurrentIndex(6);
    shot(screen_.get(), "company_settings_currencies");
    QTest::mouseClick(screen_->backButton(), Qt::LeftButton);
    QCOMPARE(backs_, 1);
  }

  // Filling a drop-down writes nothing: values no item has show the first item (or nothing) and
  // go back unchanged, and a save without a touch sends the map as it came, unknown keys included;
  // so does one after the wheel went over every drop-down of every tab, the user in none of them.
  void untouchedSaveSendsTheMapAsItCame_data() {
    QTest::addColumn<bool>("wheel");
    QTest::newRow("untouched") << false;
    QTest::newRow("the wheel over every drop-down") << true;
  }
  void untouchedSaveSendsTheMapAsItCame() {
    QFETCH(bool, wheel);
    FakeSession session;
    session.server.onJson("GET", "/api/company-settings", settingsReply());
    open(*session.auth);
    const int shownTab = form()->tabs()->currentIndex();
    // Without the wheel the condition is false at once and no tab is touched. With it each tab is
    // brought forward before its fields are turned.
    for (int tab = 0; wheel && tab < form()->tabs()->count(); ++tab) {
      form()->tabs()->setCurrentIndex(tab);
      for (QWidget* field : valueFields(form()->tabs()->currentWidget()))
        for (bool up : {false, true}) turnWheel(field, up);
    }
    // Goes back to the first shown tab, so both rows of data save from the same place.
    form()->tabs()->setCurrentIndex(shownTab);
    // "Eski" is no item, so the first one is shown, and the same goes for 100 hours, which shows
    // "0". The text "3" for the days does find its item. The save below must still send "Eski" and
    // 100, not what is shown.
    QCOMPARE(form()->choiceFor("whatsapp_integration")->currentText(), QString("TNV"));
    QCOMPARE(form()->choiceFor("payment_currency")->currentText(), QString("USD"));
    QCOMPARE(form()->choiceFor("reminder_hours")->currentText(), QString("0"));
    QCOMPARE(form()->choiceFor("reminder_days")->currentText(), QString("3"));
    // The template drop-downs differ: the unknown code "99" selects nothing, and neither does a
    // key that is missing from the settings. Falling back to "Seçiniz" would look like a choice
    // the user had made.
    QCOMPARE(form()->choiceFor("tpl_welcome")->currentIndex(), -1);
    QCOMPARE(form()->choiceFor("tpl_sms_reminder")->currentIndex(), -1);
    QCOMPARE(form()->choiceFor("tpl_reminder")->currentText(), QString("Hatırlatma"));
    QComboBox* templates = form()->choiceFor("tpl_debt_reminder");
    QStringList items;
    for (int i = 0; i < templates->count(); ++i) items << templates->itemText(i);
    // The bare text among the templates is left out, and the one with an empty title is listed
    // under its code, 8.
    QCOMPARE(items, (QStringList{"Seçiniz", "Hatırlatma", "8"}));

    save();
    QTRY_COMPARE(settingsPuts(session.server), 1);
    waitIdle();
    // The map as it came: only the rates become numbers, and the booking limit joins at the end.
    Json expected = parsed(kCompanySettings);
    // The text "35,10" goes out as the number 35.1 and the missing GBP rate as 0.0, while the USD
    // rate is a number already and needs no change here. Everything else in the map, such as the 1
    // for USD's enabled, is expected as it came.
    expected["currencies"]["EUR"]["rate"] = 35.1;
    expected["currencies"]["GBP"]["rate"] = 0.0;
    expected["online_booking_limit"] = 0;
    QCOMPARE(dumped(settingsPutBody(session.server)), dumped(Json{{"settings", expected}}));
    QCOMPARE(testenv::lastSnackBar(screen_.get()), QString("Ayarlar kaydedildi"));
    // The save is followed by a fresh load.
    QCOMPARE(loadsOf(session.server, "/api/company-settings").size(), 2);
  }

  void userChangesGoIntoTheOneSave() {
    FakeSession session;
    session.server.onJson("GET", "/api/company-settings", settingsReply());
    open(*session.auth);
    // Each click turns what the switch showed. The text "1" reads as off, so the first goes to
    // true; the number 1 reads as on, so the second goes to false; auto_sms is missing, reads as
    // off and becomes true.
    form()->switchFor("sms_customer_appointment_cancelled")->click();
    form()->switchFor("sms_customer_appointment_created")->click();
    form()->switchFor("auto_sms")->click();
    chooseItem(form()->choiceFor("whatsapp_integration"), "Sarvel");
    // The types sent differ by field: the hours go out as the number 5, while "Seçiniz" goes out
    // as an empty text and the template whose code came as the number 8 as the text "8".
    chooseItem(form()->choiceFor("reminder_hours"), "5");
    chooseItem(form()->choiceFor("tpl_reminder"), "Seçiniz");
    chooseItem(form()->choiceFor("tpl_wa_reminder"), "8");
    form()->tabs()->setCurrentIndex(6);
    form()->currencySwitch("EUR")->click();
    // Rates are read the Turkish way, with spaces around them dropped: the comma marks the
    // decimals and the dot groups thousands, so " 34,75 " becomes 34.75 and "1.250,50" becomes
    // 1250.5.
    typeInto(form()->rateFor("USD"), " 34,75 ");
    typeInto(form()->rateFor("EUR"), "1.250,50");
    typeInto(form()->numberFor("birthday_discount_percent"), "  15 ");
    // The booking limit is lenient: "12a" is sent as 0 and does not stop the save. The birthday
    // discount refuses the same text, as the next test shows.
    typeInto(form()->numberFor("online_booking_limit"), "12a");
    save();
    QTRY_COMPARE(settingsPuts(session.server), 1);
    waitIdle();
    const Json settings = settingsPutBody(session.server)["settings"];
    QCOMPARE(dumped(picked(settings, {"sms_customer_appointment_cancelled", "sms_customer_appointment_created", "auto_sms",
                                      "whatsapp_integration", "reminder_hours", "tpl_reminder", "tpl_wa_reminder",
                                      "birthday_discount_percent", "online_booking_limit", "legacy_key"})),
             dumped(parsed(R"({"sms_customer_appointment_cancelled": true, "sms_customer_appointment_created": false,
                  "auto_sms": true, "whatsapp_integration": "Sarvel", "reminder_hours": 5, "tpl_reminder": "",
                  "tpl_wa_reminder": "8", "birthday_discount_percent": 15, "online_booking_limit": 0,
                  "legacy_key": {"kept": [1, "iki"]}})")));
    // USD keeps the 1 it came with, as its switch was not touched; the clicked EUR switch writes
    // true. Fields the form does not edit, such as source, stay in place.
    QCOMPARE(dumped(settings["currencies"]), dumped(parsed(R"({
        "USD": {"name": "Dolar", "symbol": "$", "enabled": 1, "rate": 34.75, "source": "tcmb"},
        "EUR": {"name": "Euro", "symbol": "€", "enabled": true, "rate": 1250.5},
        "GBP": {"enabled": true, "rate": 0.0}})")));
    // The tab shown stays through the reload that follows the save.
    QCOMPARE(form()->tabs()->currentIndex(), 6);
  }

  // A number that does not read names its field, and its tab when saved from another; that tab
  // comes forward with the field marked, in view and focused.
  void unreadableNumbersAreRefusedWithoutARequest_data() {
    QTest::addColumn<QString>("discount");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<int>("savedFrom");
    QTest::addColumn<QString>("notice");
    QTest::addColumn<QString>("field");  // "discount" or "rate"
    QTest::addColumn<int>("fieldTab");
    // The discount takes whole numbers only, so "10.5" is refused although it is a number. It is
    // saved from its own tab, so the notice does not name the tab.
    QTest::newRow("fraction discount, its own tab") << "10.5"
                                                    << "1" << 3 << "Doğum günü indirimi: Geçerli bir sayı girin."
                                                    << "discount" << 3;
    QTest::newRow("letters in discount, from the first tab")
        << "12a"
        << "1" << 0 << "Doğum günü indirimi (Şirket Ayarları sekmesinde): Geçerli bir sayı girin."
        << "discount" << 3;
    // The other field is readable in every row, here "5" as the discount and above "1" as the
    // rate, so just one field can cause the notice.
    QTest::newRow("letters in a rate, from the first tab")
        << "5"
        << "abc" << 0 << "Euro (€) kuru (Döviz Ayarları sekmesinde): Geçerli bir sayı girin."
        << "rate" << 6;
  }
  void unreadableNumbersAreRefusedWithoutARequest() {
    QFETCH(QString, discount);
    QFETCH(QString, rate);
    QFETCH(int, savedFrom);
    QFETCH(QString, notice);
    QFETCH(QString, field);
    QFETCH(int, fieldTab);
    FakeSession session;
    session.server.onJson("GET", "/api/company-settings", settingsReply());
    open(*session.auth);
    typeInto(form()->numberFor("birthday_discount_percent"), discount);
    typeInto(form()->rateFor("EUR"), rate);
    // The tab is chosen after the typing and right before the save, because save() presses the
    // button of the current tab.
    form()->tabs()->setCurrentIndex(savedFrom);
    save();
    QTRY_COMPARE(testenv::lastSnackBar(screen_.get()), notice);
    QCOMPARE(settingsPuts(session.server), 0);
    QVERIFY(!screen_->isSaving());
    // Nothing was written into the map either.
    QCOMPARE(json::text(screen_->state().settings(), "birthday_discount_percent"), QString("10"));
    QLineEdit* refused =
        field == QLatin1String("rate") ? form()->rateFor("EUR") : form()->numberFor("birthday_discount_percent");
    QCOMPARE(form()->tabs()->currentIndex(), fieldTab);
    QCOMPARE(refused->property("hasError").toString(), QString("true"));
    // Focus and scrolling may follow a moment after the tab has changed, so these two are waited
    // for, while the tab and the error mark are expected together with the notice.
    QTRY_VERIFY(refused->hasFocus());
    QTRY_VERIFY(testenv::wholeInView(refused));
  }

  // A refused save keeps what the user chose on screen and in the map, and reloads nothing.
  void refusedSaveKeepsTheChoices() {
    FakeSession session;
    session.server.onJson("GET", "/api/company-settings", settingsReply());
    session.server.onJson("PUT", "/api/company-settings", R"({"success":false,"message":"Ayarlar kaydedilemedi."})", 422);
    open(*session.auth);
    form()->switchFor("auto_sms")->click();
    save();
    QTRY_COMPARE(testenv::lastSnackBar(screen_.get()), QString("Ayarlar kaydedilemedi."));
    waitIdle();
    // One load, that of opening the page. A successful save would have made it two, and the reload
    // would have replaced what the user chose.
    QCOMPARE(loadsOf(session.server, "/api/company-settings").size(), 1);
    QVERIFY(form()->switchFor("auto_sms")->isChecked());
    // auto_sms was not in the reply, so finding it set shows that the click was written into the
    // map and not taken back on the refusal.
    QVERIFY(json::flag(screen_->state().settings(), "auto_sms"));
    for (BusyButton* button : form()->saveButtons()) QVERIFY(button->isEnabled());
  }

  // While a slow save runs every "Kaydet" is busy, a second press sends nothing, and Enter in a
  // field saves nothing.
  void slowSaveIsSentOnce() {
    FakeSession session;
    session.server.onJson("GET", "/api/company-settings", settingsReply());
    // The reply is held for 600 ms, long enough to look at the buttons and to try a second save
    // while the first one runs.
    session.server.on("PUT", "/api/company-settings", FakeReply{.delayMs = 600});
    open(*session.auth);
    for (QLineEdit* field : form()->findChildren<QLineEdit*>()) {
      // The fields of the other tabs are hidden, and a hidden field could not take the focus or a
      // key from a user.
      if (!field->isVisibleTo(form())) continue;
      field->setFocus();
      QTest::keyClick(field, Qt::Key_Return);
    }
    // Checked before the first real save, so the single PUT counted at the end cannot have come
    // from Enter.
    QCOMPARE(settingsPuts(session.server), 0);
    save();
    QTRY_VERIFY(screen_->isSaving());
    for (BusyButton* button : form()->saveButtons()) QVERIFY(button->isBusy());
    form()->saveButtons().first()->click();
    // Calls the screen's save directly, past the buttons. A busy button would stop only clicks, so
    // save() itself has to turn away a second run; the count of one PUT covers both ways.
    startDetached(screen_->save());
    waitIdle();
    QCOMPARE(settingsPuts(session.server), 1);
  }

  void settingsThatAreNoObjectCannotBeRead() {
    FakeSession session;
    // The reply is valid JSON and reports success, but its settings are a list. The page has to
    // show its error state with the title hidden, not an empty form that could be saved over the
    // real settings.
    session.server.onJson("GET", "/api/company-settings", settingsReply("[1,2]"));
    open(*session.auth);
    QCOMPARE(screen_->content()->state(), ResultState::error);
    QCOMPARE(screen_->content()->errorLabel()->text(), QString("Sunucu yanıtı okunamadı"));
    QVERIFY(!screen_->titleLabel()->isVisible());
  }

  void manualRateRefreshOnlyTellsItComesLater() {
    FakeSession session;
    session.server.onJson("GET", "/api/company-settings", settingsReply());
    open(*session.auth);
    form()->tabs()->setCurrentIndex(6);
    // A copy taken before the click, so the comparison below would notice any change the button
    // made to the map.
    const Json before = screen_->state().settings();
    QTest::mouseClick(form()->rateRefreshButton("USD"), Qt::LeftButton);
    QCOMPARE(testenv::lastSnackBar(screen_.get()), QString("USD için otomatik kur yakında eklenecek"));
    QCOMPARE(form()->rateRefreshButton("USD")->toolTip(), QString("Kur yenile (manuel)"));
    QCOMPARE(dumped(screen_->state().settings()), dumped(before));
    // The one request is the load that opened the page; the refresh button sends nothing.
    QCOMPARE(session.server.requests().size(), 1);
  }
};

TENVALO_TEST_MAIN(CompanySettingsScreenTest)
#include "company_settings_screen.moc"
