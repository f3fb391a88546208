// The settings and support pages against the real stand-in: the company parameters go back whole,
// the firm's new name reaches the shell's top bar, and support requests are made and closed.
#include "views/settings/company_settings_screen.h"
#include "views/settings/firm_info_screen.h"
#include "views/settings/support_screen.h"

#include "support/json_text.h"
#include "support/runner/test_main.h"
#include "support/sessions.h"
#include "support/ui/link_handlers.h"
#include "support/ui/list_pages.h"
#include "support/ui/snack_bars.h"
#include "support/ui/widgets.h"
#include "tenvalo_app.h"
#include "ui/buttons.h"
#include "ui/elided_label.h"
#include "ui/record_list.h"
#include "ui/toggle_switch.h"
#include "views/settings/settings_form.h"
#include "views/shell/shell_screen.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

using tenvalo::server::Fault;

namespace {


Json storedSettings(testenv::DemoSession& session) {
  return session.server.get("/company-settings", session.server.tokenFor("demo")).member("settings");
}

}  // namespace

class SettingsPagesEndToEndTest : public QObject {
  Q_OBJECT
 private slots:
  // Qt Test calls this once before the first test, so the application-wide setup is done before
  // any widget is made.
  void initTestCase() { TenvaloApp::prepareApplication(); }
  // Runs after each test function, when that test's local screens and session have already been
  // destroyed.
  void cleanup() { testenv::settle(); }

  // What the page does not know, the kinds of untouched values and the currencies' order come back
  // as they were; what the user changed is stored.
  void companySettingsGoBackWhole() {
    testenv::DemoSession session;
    // Taken before the page opens, so the comparison at the end also covers anything that loading
    // the page might change.
    const Json before = storedSettings(session);
    CompanySettingsScreen screen(PageContext{PanelPage::companySettings, *session.auth, [] {}});
    testenv::showAt(&screen);
    QTRY_VERIFY(!screen.isLoading());
    SettingsForm* form = screen.form();
    QCOMPARE(form->currencyLabels(), (QStringList{"Amerikan Doları ($)", "Euro (€)", "İngiliz Sterlini (GBP)"}));
    // The kind of the stored value decides, not its look: the digit as text leaves the switch off,
    // the digit as a number turns it on. Neither switch is touched, so both kinds must survive the
    // save.
    QVERIFY(!form->switchFor("sms_customer_appointment_updated")->isChecked());  // the text "1"
    QVERIFY(form->switchFor("sms_customer_appointment_created")->isChecked());   // the number 1
    // The template list is the business's active templates; the stored one is chosen.
    QComboBox* welcome = form->choiceFor("tpl_welcome");
    QVERIFY(welcome->count() > 1);
    QCOMPARE(welcome->currentData().toString(), json::text(before, "tpl_welcome"));

    form->switchFor("rooms_enabled")->click();
    // Index 6 picks both the tab and its save button. Saving must not move the user to another
    // tab, which is checked again after the save.
    form->tabs()->setCurrentIndex(6);
    // The field takes a decimal comma: "41,25" typed here must be stored as the number 41.25.
    testenv::typeInto(form->rateFor("GBP"), "41,25");
    // One press stores the rooms switch changed above together with the rate typed here.
    form->saveButtons().at(6)->click();
    QTRY_COMPARE(testenv::lastSnackBar(&screen), QString("Ayarlar kaydedildi"));
    QTRY_VERIFY(!screen.isSaving());
    QCOMPARE(form->tabs()->currentIndex(), 6);

    const Json after = storedSettings(session);
    Json expected = before;
    expected["rooms_enabled"] = true;
    // Only the GBP rate was edited, yet all three are set: the save sends rates as numbers, so the
    // untouched ones are expected as 32.45 and 35.1 whatever kind they had before.
    expected["currencies"]["USD"]["rate"] = 32.45;
    expected["currencies"]["EUR"]["rate"] = 35.1;
    expected["currencies"]["GBP"]["rate"] = 41.25;
    // Comparing the dumped text makes the kind of a value count as well: a text "1" that came back
    // as the number 1 would fail here.
    QCOMPARE(dumped(after), dumped(expected));
  }

  // A slow server keeps "Kaydet" busy; its refusal shows in view and keeps the change.
  void slowThenRefusedSaveShowsTheMessage() {
    testenv::DemoSession session;
    CompanySettingsScreen screen(PageContext{PanelPage::companySettings, *session.auth, [] {}});
    testenv::showAt(&screen);
    QTRY_VERIFY(!screen.isLoading());
    Fault refusal;
    // The delay keeps the request open long enough for the polling check below to catch the button
    // while it is busy.
    refusal.delayMs = 500;
    refusal.answer = Fault::Answer::refusal;
    refusal.status = 422;
    refusal.message = QStringLiteral("Ayarlar şu anda kaydedilemiyor.");
    // Set only after the page has loaded, because the fault is tied to the path and would
    // otherwise hit the load too.
    session.server.server().testHooks().setFault(QStringLiteral("/api/company-settings"), refusal);
    screen.form()->switchFor("auto_whatsapp")->click();
    screen.form()->saveButtons().first()->click();
    QTRY_VERIFY(screen.form()->saveButtons().first()->isBusy());
    QTRY_COMPARE(testenv::lastSnackBar(&screen), QString("Ayarlar şu anda kaydedilemiyor."));
    QTRY_VERIFY(!screen.isSaving());
    // Must come before the stored settings are read below, or that read would meet the same
    // refusal.
    session.server.server().testHooks().clearFaults();
    // After a refusal the form and the server differ on purpose: the switch keeps the user's
    // change for another try, while the stored flag is still off.
    QVERIFY(screen.form()->switchFor("auto_whatsapp")->isChecked());
    QVERIFY(!json::flag(storedSettings(session), "auto_whatsapp"));
  }

  void newFirmNameReachesTheTopBar() {
    testenv::DemoSession session;
    ShellScreen shell(*session.auth);
    testenv::showAt(&shell);
    shell.go(PanelPage::account);
    // The cast gives null if the shell opened another kind of page, and the check after it stops
    // the test before the pointer is used.
    auto* page = qobject_cast<FirmInfoScreen*>(shell.pageView());
    QVERIFY(page);
    QTRY_VERIFY(!page->isLoading());
    // The blanks around the name must be trimmed before it is stored and before it is shown in the
    // top bar.
    testenv::typeInto(page->field("name"), "  Moda Güzellik  ");
    QTest::mouseClick(page->saveButton(), Qt::LeftButton);
    QTRY_COMPARE(testenv::lastSnackBar(page), QString("Firma bilgileri kaydedildi"));
    // The full text is compared because the label may shorten what it paints when space is tight.
    QTRY_COMPARE(shell.findChild<ElidedLabel*>("businessName")->fullText(), QString("Moda Güzellik"));
    const StandInReply firm = session.server.get("/firms", session.server.tokenFor("demo"));
    QCOMPARE(json::text(firm.member("firm"), "name"), QString("Moda Güzellik"));
    // The key of a day the page does not show goes back with the week.
    QVERIFY(firm.member("firm")["working_hours"].contains("holiday"));
    // A closed day keeps its opening and closing times, so they are still there when the day is
    // opened again.
    QCOMPARE(jsonText(firm.member("firm")["working_hours"]["7"]), QString(R"({"open":"09:00","close":"19:00","closed":true})"));
  }

  void supportRequestIsMadeAndClosed() {
    testenv::DemoSession session;
    SupportScreen screen(PageContext{PanelPage::support, *session.auth, [] {}});
    testenv::showAt(&screen);
    QTRY_VERIFY(!screen.state().loading());
    QCOMPARE(screen.channelCards().size(), 3);
    const int before = screen.ticketList()->model()->rowCount();
    QTest::mouseClick(screen.createButton(), Qt::LeftButton);
    auto* dialog = testenv::shownDialog<SupportRequestDialog>(&screen);
    QVERIFY(dialog);
    testenv::typeInto(dialog->subjectField(), "Kasa çekmecesi");
    testenv::typeInto(dialog->messageBox(), "Açılmıyor");
    QTest::mouseClick(dialog->sendButton(), Qt::LeftButton);
    QTRY_COMPARE(testenv::lastSnackBar(&screen), QString("Destek talebi oluşturuldu"));
    RecordListView* list = screen.ticketList();
    // Compared without retrying: the list must already hold the new ticket when the snack bar
    // appears.
    QCOMPARE(list->model()->rowCount(), before + 1);
    // Newest first, open, with its "Kapat".
    QCOMPARE(list->rowTexts(0).value(0), QString("Kasa çekmecesi"));
    QCOMPARE(list->rowTexts(0).size(), 3);
    QVERIFY(testenv::clickRowAction(list, 0, RowAction::remove));
    // Closing is the row's remove action, but the ticket stays in the list. Its row drops from
    // three texts to two because the "Kapat" entry goes away.
    QTRY_COMPARE(list->rowTexts(0).size(), 2);
    QTRY_VERIFY(!screen.state().loading());
    QCOMPARE(list->rowTexts(0).value(0), QString("Kasa çekmecesi"));
  }

  void secondBusinessChannelsOpenOrCopy() {
    testenv::DemoSession session(QStringLiteral("kuzey"));
    SupportScreen screen(PageContext{PanelPage::support, *session.auth, [] {}});
    testenv::RecordingOpener opener;
    testenv::RecordingClipboard clipboard;
    // Recorders take the place of the real link handlers before the screen is shown, so the clicks
    // start no browser and leave the system clipboard alone.
    screen.setLinkHandlers(&opener, &clipboard);
    testenv::showAt(&screen);
    QTRY_VERIFY(!screen.state().loading());
    const auto cards = screen.channelCards();
    QCOMPARE(cards.size(), 3);
    for (QPushButton* card : cards) QTest::mouseClick(card, Qt::LeftButton);
    // The scheme decides what a card does: the https link is opened, while the mailto and ftp
    // links are copied. The snack bar checked last belongs to the ftp card, the last one clicked.
    QCOMPARE(opener.opened, QStringList{"https://yardim.tenvalo.local/ara?konu=randevu&dil=tr"});
    QCOMPARE(clipboard.texts, (QStringList{"mailto:destek@tenvalo.local", "ftp://dosya.tenvalo.local/kilavuz.pdf"}));
    QCOMPARE(testenv::lastSnackBar(&screen), QString("Bağlantı kopyalandı: ftp://dosya.tenvalo.local/kilavuz.pdf"));
  }
};

TENVALO_TEST_MAIN(SettingsPagesEndToEndTest)
#include "settings_pages.moc"
