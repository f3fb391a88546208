/*
 * Drives the integrations settings screen in a real window against a scripted HTTP server, and
 * checks both what it draws and the exact requests it sends. Each test that needs the screen
 * scripts its GET reply first, then shows the screen and waits for loading to end, since the
 * screen asks for its list by itself. Clicks on chips, card buttons and dialogs then lead to
 * further requests, which the tests read back from the server's log. One screen is held in a
 * shared member and destroyed after each test. Tests clear the log just before a save, so that
 * what they count belongs to that save alone.
 */
#include "views/settings/integrations_screen.h"

#include "core/async.h"
#include "support/json_text.h"
#include "support/runner/test_main.h"
#include "support/sessions.h"
#include "support/ui/list_pages.h"
#include "support/ui/shot.h"
#include "support/ui/widgets.h"
#include "support/ui/snack_bars.h"
#include "ui/form_dialog_frame.h"
#include "ui/result_stack.h"
#include "ui/toggle_switch.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrlQuery>

using namespace testenv;

namespace {

// Flags strict where they must be: coming_soon and apply_mode only as true, the badge green only
// for status "active" or is_enabled the number 1; a code the page does not know.
const QByteArray kMessagingReply = R"({"success":true,"integrations":[
  {"code":"whatsapp","name":"WhatsApp Business","status":"active","status_label":"Aktif","is_enabled":1,
   "coming_soon":false,"apply_mode":false,
   "fields":[{"key":"phone_number_id","label":"Telefon Numarası Kimliği"},{"key":"access_token","label":"Erişim Anahtarı","secret":true},
             {"key":"phone_number_id","label":"Tekrar"},{"key":"region"}],
   "config":{"phone_number_id":" 90555 ","access_token":"","region":"tr"}},
  {"code":"telegram","name":"Telegram","status":"passive","is_enabled":true,"coming_soon":true,"apply_mode":false},
  {"code":"bip","name":"BiP","status":"pending","status_label":"Başvuru Bekleniyor","is_enabled":0,"apply_mode":true},
  {"code":"netileti","status":"passive","status_label":"Pasif","is_enabled":"1","coming_soon":"true","apply_mode":1},
  {"code":"pavo","name":"Pavo","status":"passive","apply_mode":true}]})";

// Decodes the category from the logged query string; a request without one gives an empty string.
// The late-reply test also uses it inside the server's handler to choose an answer.
QString categoryOf(const LoggedRequest& r) {
  return QUrlQuery(QString::fromUtf8(r.query())).queryItemValue(QStringLiteral("category"));
}

// Picks by method alone, in the order the requests arrived, so the loads in the same log are
// passed over. Polling checks must call it afresh each time, because the returned list is a copy
// that does not grow.
QList<LoggedRequest> integrationPuts(const FakeHttpServer& server) {
  QList<LoggedRequest> puts;
  for (const LoggedRequest& r : server.requests())
    if (r.method == "PUT") puts << r;
  return puts;
}

}  // namespace

class IntegrationsScreenTest : public QObject {
  Q_OBJECT

  std::unique_ptr<IntegrationsScreen> screen_;

  // Replies must be scripted on the session before this call, because the first load is awaited
  // here. Assigning screen_ also destroys any earlier screen. The default width of 1280 lies in
  // the three-column range.
  void open(FakeSession& session, QSize size = {1280, 720}) {
    screen_ = std::make_unique<IntegrationsScreen>(PageContext{PanelPage::integrations, *session.auth, [] {}});
    showAt(screen_.get(), size);
    QTRY_VERIFY(!screen_->state().loading());
  }
  QString cardText(int index, const char* name) const {
    auto* label = screen_->cards().value(index)->findChild<QLabel*>(name);
    return label ? label->text() : QStringLiteral("<none>");
  }

 private slots:
  void initTestCase() { TenvaloApp::prepareApplication(); }
  // QtTest runs this after every test function and every data row, also after a failed one, so no
  // screen is carried over into the next.
  void cleanup() {
    screen_.reset();
    settle();
  }

  // Some rows differ in one value only: paytr and pavo share an icon and are told apart by colour,
  // while ticari1 has the fallback colour and is told apart by its icon. The last two rows pin the
  // fallback, which an unknown code and an empty one share.
  void providerLooksFollowTheirCodes_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<QString>("color");
    QTest::newRow("whatsapp") << "whatsapp" << "chat" << "#25d366";
    QTest::newRow("telegram") << "telegram" << "send" << "#229ed9";
    QTest::newRow("bip") << "bip" << "forum" << "#0ea5e9";
    QTest::newRow("paytr") << "paytr" << "credit_card" << "#0f766e";
    QTest::newRow("pavo") << "pavo" << "credit_card" << "#7c3aed";
    QTest::newRow("ticari1") << "ticari1" << "receipt_long" << "#2f6bff";
    QTest::newRow("unknown") << "netileti" << "sms" << "#2f6bff";
    QTest::newRow("none") << "" << "sms" << "#2f6bff";
  }
  void providerLooksFollowTheirCodes() {
    QFETCH(QString, code);
    QFETCH(QString, icon);
    QFETCH(QString, color);
    QCOMPARE(IntegrationsScreen::iconFor(code), icon);
    // QColor::name() gives lower-case #rrggbb, so the expected colours have to be written in lower
    // case.
    QCOMPARE(IntegrationsScreen::iconColor(code).name(), color);
  }

  void cardsShowTheCatalogue() {
    FakeSession session;
    session.server.onJson("GET", "/api/integrations", kMessagingReply);
    open(session);
    // No chip has been clicked yet, so this pins messaging as the category the screen starts with.
    QCOMPARE(categoryOf(session.server.requests().last()), QString("messaging"));
    QCOMPARE(screen_->cards().size(), 5);
    QCOMPARE(screen_->columns(), 3);
    struct Card {
      const char* name;
      const char* badge;
      bool green;
      bool ribbon;
      const char* button;
      const char* icon;
    };
    // Same order as the reply. Telegram has is_enabled true, not the number 1, so its badge stays
    // red, and without a status_label it reads "Pasif". The fourth entry has no name and shows its
    // code; its "true" and 1 count as unset flags, so it gets neither ribbon nor send icon. BiP
    // and Pavo both have apply_mode true and the send icon, but only the passive Pavo is offered
    // "BAŞVURU YAP"; the pending BiP keeps "AYARLA".
    const Card expected[] = {
        {"WhatsApp Business", "Aktif", true, false, "AYARLA", "settings"},
        {"Telegram", "Pasif", false, true, "AYARLA", "settings"},
        {"BiP", "Başvuru Bekleniyor", false, false, "AYARLA", "send"},
        {"netileti", "Pasif", false, false, "AYARLA", "settings"},
        {"Pavo", "Pasif", false, false, "BAŞVURU YAP", "send"},
    };
    for (int i = 0; i < 5; ++i) {
      const Card& c = expected[i];
      QCOMPARE(cardText(i, "providerName"), QString(c.name));
      QCOMPARE(cardText(i, "statusBadge"), QString(c.badge));
      QCOMPARE(screen_->cards()[i]->findChild<QLabel*>("statusBadge")->property("tone").toString(),
               QString(c.green ? "success" : "danger"));
      // A card that is not coming soon must have no ribbon label at all; a hidden one would fail
      // here too.
      QCOMPARE(screen_->cards()[i]->findChild<QLabel*>("ribbon") != nullptr, c.ribbon);
      QCOMPARE(screen_->cardButton(i)->text(), QString(c.button));
      QCOMPARE(screen_->cardButton(i)->property("iconName").toString(), QString(c.icon));
    }
    QCOMPARE(cardText(1, "ribbon"), QString("Yakında"));
    QVERIFY(screen_->cards()[1]->findChild<QLabel*>("ribbon")->isVisible());
    // Icons stand at one height across the row, ribbon or not.
    for (int i = 1; i < 3; ++i)
      QCOMPARE(screen_->cards()[i]->findChild<QLabel*>("providerIcon")->y(),
               screen_->cards()[0]->findChild<QLabel*>("providerIcon")->y());
    QCOMPARE(screen_->cards()[3]->findChild<QLabel*>("providerIcon")->property("iconName").toString(), QString("sms"));
    // A cell is 1.05 times as wide as high.
    const QSize cell = screen_->cards()[0]->size();
    // Sizes are whole pixels, so an exact ratio cannot be asked for. A height of 380 gives 399
    // against a width of 400: one pixel of rounding in the height shifts the product by 1.05,
    // which the tolerance of 1.5 allows.
    QVERIFY(qAbs(cell.width() - cell.height() * 1.05) <= 1.5);
    shot(screen_.get(), "integrations");
  }

  // Each limit is tested from both sides: 1200 and 800 still belong to the wider layout, and one
  // pixel less drops a column.
  void columnsFollowTheWindow_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("columns");
    QTest::newRow("1200") << 1200 << 3;
    QTest::newRow("1199") << 1199 << 2;
    QTest::newRow("800") << 800 << 2;
    QTest::newRow("799") << 799 << 1;
  }
  void columnsFollowTheWindow() {
    QFETCH(int, width);
    QFETCH(int, columns);
    FakeSession session;
    session.server.onJson("GET", "/api/integrations", kMessagingReply);
    open(session, {width, 720});
    QCOMPARE(screen_->columns(), columns);
  }

  // The cards share the grid's width from the first show and after every resize, and none runs
  // under the vertical scroll bar that eight cards bring.
  void cardsFillTheGridBesideItsScrollBar_data() {
    QTest::addColumn<QSize>("first");
    QTest::addColumn<QSize>("then");
    QTest::newRow("wide") << QSize(1280, 720) << QSize(1280, 720);
    QTest::newRow("wide to two columns") << QSize(1280, 720) << QSize(1000, 720);
    QTest::newRow("one column to three") << QSize(760, 720) << QSize(1300, 800);
  }
  void cardsFillTheGridBesideItsScrollBar() {
    QFETCH(QSize, first);
    QFETCH(QSize, then);
    Json many = Json::parse(R"({"success":true,"integrations":[]})");
    // Only code and name are given, so these cards also have to be built without status, flags or
    // fields.
    for (int i = 0; i < 8; ++i) many["integrations"].push_back({{"code", "sms" + std::to_string(i)}, {"name", "Sağlayıcı"}});
    FakeSession session;
    session.server.onJson("GET", "/api/integrations", QByteArray::fromStdString(many.dump()));
    open(session, first);
    // The first pass measures the size the screen was opened with, the second a real resize. In
    // the "wide" row both sizes are equal, so nothing changes between the passes.
    for (const QSize& size : {first, then}) {
      screen_->resize(size);
      // Delivers what the resize has posted, such as layout requests, before anything is measured.
      QCoreApplication::sendPostedEvents();
      QTRY_COMPARE(screen_->cards().size(), 8);
      // A card's parent is the scrolled content, and the parent of that is the viewport. mapTo()
      // below needs an ancestor of the card, so another widget level between them would have to be
      // followed here.
      const QWidget* viewport = screen_->cards()[0]->parentWidget()->parentWidget();
      QTRY_VERIFY(viewport->height() > 0 && screen_->cards()[0]->isVisible());
      const int columns = screen_->columns();
      int right = 0;
      // The first row is enough, since it holds one card for each column. The largest right edge
      // is kept.
      for (int i = 0; i < columns; ++i) {
        const QRect box(screen_->cards()[i]->mapTo(viewport, QPoint(0, 0)), screen_->cards()[i]->size());
        right = qMax(right, box.right());
      }
      const int cardWidth = screen_->cards()[0]->width();
      // QRect::right() is the last pixel inside the box, hence the strict comparison: in a
      // viewport 1000 wide, a card flush with the edge ends at 999 and passes, while 1000 is
      // already one pixel too far.
      QVERIFY2(right < viewport->width(), qPrintable(QString("%1 >= %2").arg(right).arg(viewport->width())));
      // Spread over the row: what is left beside the last column is no wider than a scroll bar.
      QVERIFY2(viewport->width() - right < 40, qPrintable(QString("%1 of %2").arg(right).arg(viewport->width())));
      QVERIFY(cardWidth > 200);
    }
    shot(screen_.get(), "integrations_many");
  }

  void comingSoonOnlyTellsSo() {
    FakeSession session;
    session.server.onJson("GET", "/api/integrations", kMessagingReply);
    open(session);
    // Card 1 is Telegram, the only entry whose coming_soon is the boolean true.
    QTest::mouseClick(screen_->cardButton(1), Qt::LeftButton);
    QCOMPARE(testenv::lastSnackBar(screen_.get()), QString("Bu entegrasyon yakında eklenecek"));
    QVERIFY(!screen_->openDialog());
  }

  // One field a key, the secret hidden, the values trimmed; the body in the order it goes out.
  void savedSettingsGoOutWhole() {
    FakeSession session;
    session.server.onJson("GET", "/api/integrations", kMessagingReply);
    open(session);
    QTest::mouseClick(screen_->cardButton(0), Qt::LeftButton);
    auto* dialog = shownDialog<FormDialogFrame>(screen_.get());
    QVERIFY(dialog);
    QCOMPARE(dialog->title(), QString("WhatsApp Business Ayarları"));
    QCOMPARE(dialog->width(), 420);
    QCOMPARE(dialog->saveButton()->text(), QString("Kaydet"));
    // The reply lists four fields, but phone_number_id comes twice and counts once; region has no
    // label and still gets its input.
    QCOMPARE(dialog->findChildren<QLineEdit*>().size(), 3);  // no name field outside accounting
    QLineEdit* secret = dialog->findChild<QLineEdit*>("field_access_token");
    QCOMPARE(secret->echoMode(), QLineEdit::Password);
    QCOMPARE(dialog->findChild<QLineEdit*>("field_phone_number_id")->echoMode(), QLineEdit::Normal);
    // The stored value is shown with its spaces. Trimming happens only on the way out, where the
    // body below carries "90555".
    QCOMPARE(dialog->findChild<QLineEdit*>("field_phone_number_id")->text(), QString(" 90555 "));
    typeInto(secret, " yeni-anahtar ");
    QTest::keyClick(secret, Qt::Key_Return);  // Enter saves nothing
    QVERIFY(dialog->isVisible());
    QVERIFY(dialog->findChild<ToggleSwitch*>("enabledSwitch")->isChecked());
    session.server.clearLog();
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    QTRY_COMPARE(testenv::lastSnackBar(screen_.get()), QString("Entegrasyon kaydedildi"));
    const QList<LoggedRequest> puts = integrationPuts(session.server);
    QCOMPARE(puts.size(), 1);
    QCOMPARE(puts[0].path(), QByteArray("/api/integrations"));
    // Compared byte for byte, so key order counts as well. The untouched region must be sent along
    // with the edited secret, and the switch left on gives both is_enabled 1 and status active.
    QCOMPARE(puts[0].body, QByteArray(R"({"category":"messaging","provider_code":"whatsapp","provider_name":"WhatsApp Business",)"
                                      R"("is_enabled":1,"status":"active","config":{"phone_number_id":"90555",)"
                                      R"("access_token":"yeni-anahtar","region":"tr"}})"));
    // The list is loaded again after the save.
    QCOMPARE(session.server.requests().last().method, QByteArray("GET"));
  }

  void applicationFollowsItsSwitch_data() {
    QTest::addColumn<int>("card");
    QTest::addColumn<bool>("flip");
    QTest::addColumn<QByteArray>("sent");
    // BiP: pending and is_enabled 0 opens off; untouched it goes back passive.
    QTest::newRow("untouched pending") << 2 << false << QByteArray(R"("is_enabled":0,"status":"passive")");
    // Switching on an application sends pending, whereas the WhatsApp settings, which have no
    // apply_mode, send active for the same switch position.
    QTest::newRow("switched on") << 2 << true << QByteArray(R"("is_enabled":1,"status":"pending")");
  }
  void applicationFollowsItsSwitch() {
    QFETCH(int, card);
    QFETCH(bool, flip);
    QFETCH(QByteArray, sent);
    FakeSession session;
    session.server.onJson("GET", "/api/integrations", kMessagingReply);
    open(session);
    QTest::mouseClick(screen_->cardButton(card), Qt::LeftButton);
    auto* dialog = shownDialog<FormDialogFrame>(screen_.get());
    QVERIFY(dialog);
    QCOMPARE(dialog->title(), QString("BiP Başvurusu"));
    QCOMPARE(dialog->saveButton()->text(), QString("Başvuru Yap"));
    ToggleSwitch* toggle = dialog->findChild<ToggleSwitch*>("enabledSwitch");
    QVERIFY(!toggle->isChecked());
    if (flip) toggle->click();
    session.server.clearLog();
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    QTRY_COMPARE(integrationPuts(session.server).size(), 1);
    // The expected text is a fragment of the raw body, so is_enabled and status must stand next to
    // each other in this order.
    QVERIFY2(integrationPuts(session.server)[0].body.contains(sent), integrationPuts(session.server)[0].body.constData());
  }

  void closedDialogSendsNothing() {
    FakeSession session;
    session.server.onJson("GET", "/api/integrations", kMessagingReply);
    open(session);
    QTest::mouseClick(screen_->cardButton(0), Qt::LeftButton);
    auto* dialog = shownDialog<FormDialogFrame>(screen_.get());
    QVERIFY(dialog);
    QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
    // Closing may need the event loop to finish, so the dialog's end is awaited before the log is
    // checked.
    QTRY_VERIFY(!screen_->openDialog());
    QVERIFY(integrationPuts(session.server).isEmpty());
  }

  // Accounting without integrations: both buttons open the blank one, whose code comes from its name.
  void blankAccountingTakesItsCodeFromTheName() {
    FakeSession session;
    session.server.onJson("GET", "/api/integrations", R"({"success":true,"integrations":[]})");
    open(session);
    // The chip at index 3 is accounting, as the category of the next request confirms; the
    // late-reply test finds sms at index 1.
    QTest::mouseClick(screen_->chips()[3], Qt::LeftButton);
    QTRY_VERIFY(!screen_->state().loading());
    QCOMPARE(categoryOf(session.server.requests().last()), QString("accounting"));
    QVERIFY(screen_->accountingEmpty()->isVisible());
    for (QLabel* line : screen_->accountingEmpty()->findChildren<QLabel*>()) QVERIFY(showsAllLines(line));
    QCOMPARE(screen_->sectionTitle()->text(), QString("Entegrasyon Ayarları"));
    for (QPushButton* add : {screen_->headerAddButton(), screen_->emptyAddButton()}) {
      QTest::mouseClick(add, Qt::LeftButton);
      auto* dialog = shownDialog<FormDialogFrame>(screen_.get());
      QVERIFY(dialog);
      QCOMPARE(dialog->title(), QString("Yeni Entegrasyon Ayarları"));
      QCOMPARE(dialog->findChild<QLineEdit*>("nameField")->text(), QString("Yeni Entegrasyon"));
      QCOMPARE(dialog->findChild<QLineEdit*>("field_api_key")->echoMode(), QLineEdit::Password);
      QCOMPARE(dialog->findChild<QLineEdit*>("field_password")->echoMode(), QLineEdit::Password);
      QCOMPARE(dialog->findChild<QLineEdit*>("field_username")->echoMode(), QLineEdit::Normal);
      dialog->reject();
      // The rejected dialog must be gone before the next button is clicked, or the next lookup
      // could find the old one.
      QTRY_VERIFY(!screen_->openDialog());
    }
    QTest::mouseClick(screen_->emptyAddButton(), Qt::LeftButton);
    auto* dialog = shownDialog<FormDialogFrame>(screen_.get());
    QVERIFY(dialog);
    // The name is trimmed, lower-cased and its inner space turned into an underscore to make the
    // code: "  Logo Muhasebe " is sent as the name "Logo Muhasebe" with the code "logo_muhasebe".
    typeInto(dialog->findChild<QLineEdit*>("nameField"), "  Logo Muhasebe ");
    typeInto(dialog->findChild<QLineEdit*>("field_api_url"), "https://api.ornek.com");
    session.server.clearLog();
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    QTRY_COMPARE(integrationPuts(session.server).size(), 1);
    // The switch was not touched, so a blank integration goes out disabled and passive. Fields
    // left empty are sent as empty strings, not left out.
    QCOMPARE(integrationPuts(session.server)[0].body,
             QByteArray("{\"category\":\"accounting\",\"provider_code\":\"logo_muhasebe\",\"provider_name\":\"Logo Muhasebe\","
                        "\"is_enabled\":0,\"status\":\"passive\",\"config\":{\"api_url\":\"https://api.ornek.com\","
                        "\"api_key\":\"\",\"username\":\"\",\"password\":\"\"}}"));
  }

  // A late reply for a category no longer chosen never fills the grid under another chip.
  void lateReplyOfAnotherCategoryIsDropped() {
    FakeSession session;
    // Messaging is answered 500 ms late and any other category at once, so the reply to the first
    // request arrives after the reply to the second.
    session.server.onDynamic("GET", "/api/integrations", [](const LoggedRequest& r) {
      if (categoryOf(r) == "messaging") return FakeReply{.body = kMessagingReply, .delayMs = 500};
      return FakeReply{.body = R"({"success":true,"integrations":[{"code":"smsvadisi","name":"SMS Vadisi"}]})"};
    });
    // open() is not used here: it would wait for the messaging load to end, and the chip has to be
    // clicked while that load still runs.
    screen_ = std::make_unique<IntegrationsScreen>(PageContext{PanelPage::integrations, *session.auth, [] {}});
    showAt(screen_.get());
    QTest::mouseClick(screen_->chips()[1], Qt::LeftButton);
    QTRY_VERIFY(!screen_->state().loading());
    // Loading can end with the sms reply while the messaging one is still on its way. Without this
    // wait and the next, the checks below could pass before the late reply had any chance to do
    // harm.
    QTRY_COMPARE(session.server.answered(), 3);  // the sign-in and both loads
    QTRY_COMPARE(runningDetached(), 0);
    QCOMPARE(screen_->state().category, QString("sms"));
    QCOMPARE(screen_->cards().size(), 1);
    QCOMPARE(cardText(0, "providerName"), QString("SMS Vadisi"));
  }

  void failedLoadRecoversByAChip() {
    FakeSession session;
    session.server.onJson("GET", "/api/integrations", R"({"success":false,"message":"Entegrasyonlar alınamadı"})", 500);
    open(session);
    QCOMPARE(screen_->body()->state(), ResultState::error);
    QCOMPARE(screen_->body()->errorLabel()->text(), QString("Entegrasyonlar alınamadı"));
    // Scripting the same route again replaces the failing reply, so the load started by the chip
    // succeeds on the same screen.
    session.server.onJson("GET", "/api/integrations", kMessagingReply);
    QTest::mouseClick(screen_->chips()[0], Qt::LeftButton);
    QTRY_VERIFY(!screen_->state().loading());
    QCOMPARE(screen_->body()->state(), ResultState::content);
    QCOMPARE(screen_->cards().size(), 5);
  }
};

// The class has Q_OBJECT and is declared in a .cpp file, so its moc output must be included after
// the class definition for the test to link.
TENVALO_TEST_MAIN(IntegrationsScreenTest)
#include "integrations_screen.moc"
