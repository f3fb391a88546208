#include "support/panel_page_type.h"
#include "support/runner/test_main.h"
#include "views/calendar/appointments_screen.h"
#include "views/session/linked_accounts_screen.h"
#include "views/shell/page_factory.h"
#include "views/settings/support_screen.h"
#include "views/shell/pending_page.h"
#include "views/shell/shell_screen.h"
#include "views/calendar/notes_screen.h"
#include "support/await.h"
#include "support/fake_http_server.h"
#include "support/sessions.h"
#include "support/stand_in_server.h"
#include "support/test_env.h"
#include "support/ui/shot.h"
#include "support/ui/widgets.h"
#include "support/ui/snack_bars.h"
#include "tenvalo_app.h"
#include "theme/app_theme.h"
#include "ui/buttons.h"
#include "ui/page_stack.h"
#include "ui/text_field.h"
#include "views/shell/panel_sidebar.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

namespace {

using testenv::DemoSession;
using testenv::FakeSession;
using testenv::kDemoPassword;

using testenv::buttonWithText;
using testenv::named;

// A shell shown in a window of the given size.
std::unique_ptr<ShellScreen> showShell(AuthService& auth, QSize size = {1280, 720}) {
  // The shell keeps working with the caller's auth object, so the session must be declared before
  // the shell and outlive it.
  auto shell = std::make_unique<ShellScreen>(auth);
  testenv::showAt(shell.get(), size);
  return shell;
}

// Gives an empty text both when there is no page, as on a locked shell, and when the page has no
// such label. A comparison with a title then fails instead of reading through null.
QString pageTitleShown(const ShellScreen& shell) {
  auto* title = shell.pageView() ? named<QLabel>(shell.pageView(), "pageTitle") : nullptr;
  return title ? title->text() : QString();
}

// A page's "Geri Dön", or null for a page without a way back.
QPushButton* backButtonOf(QWidget* page) { return page ? named<QPushButton>(page, "backButton") : nullptr; }

// The menu is a popup window of its own, so it is looked up through the application and not among
// the shell's children. The result is null when no popup appears in time or when it is not a
// QFrame; callers check it before use.
QFrame* openAccountMenu(ShellScreen& shell) {
  QTest::mouseClick(named<QPushButton>(&shell, "accountButton"), Qt::LeftButton);
  if (!testenv::waitFor([] { return QApplication::activePopupWidget() != nullptr; })) return nullptr;
  return qobject_cast<QFrame*>(QApplication::activePopupWidget());
}

// The lock view tests a password by signing in with it, so this count tells whether an unlock
// attempt reached the server.
int loginsIn(const FakeHttpServer& server) { return server.requestsTo("/api/auth/login").size(); }

// The stored session's user, as the server's "me" answers for it.
void answerMeAsEce(FakeSession& session) {
  session.server.onJson("GET", "/api/auth/me",
                        R"({"success":true,"user":{"id":7,"username":"ece","full_name":"Ece"},"firm":null})");
}

// The app shown at 1280 × 720 once its gate shows the shell; null when it never does.
ShellScreen* shownShell(testenv::AppUnderTest& app) {
  // The shell returned belongs to the app. Signing out replaces it, so the pointer must not be
  // used after that.
  app.resize(1280, 720);
  app.show();
  if (!testenv::waitFor([&] { return app.gate().view() == AuthGate::View::Shell; })) return nullptr;
  return qobject_cast<ShellScreen*>(app.gate().current());
}

}  // namespace

// Every test builds its own session or window, so none relies on what an earlier one left behind.
class ShellScreenTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { TenvaloApp::prepareApplication(); }

  void sidePanelBesideThePageFrom960Pixels_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("wide");
    // The two rows sit on either side of the limit: 959 is the last width with a drawer, 960 the
    // first with the panel beside the page.
    QTest::newRow("959: drawer") << 959 << false;
    QTest::newRow("960: beside") << 960 << true;
  }
  void sidePanelBesideThePageFrom960Pixels() {
    QFETCH(int, width);
    QFETCH(bool, wide);
    FakeSession session;
    auto shell = showShell(*session.auth, {width, 720});
    QCOMPARE(shell->isWide(), wide);
    // In the narrow form sidebar() is null until the drawer is opened, and then it is the panel
    // inside the drawer.
    QCOMPARE(shell->sidebar() != nullptr, wide);
    QCOMPARE(named<QToolButton>(shell.get(), "drawerButton") != nullptr, !wide);
    if (wide) {
      QCOMPARE(shell->sidebar()->width(), 260);
      QCOMPARE(shell->sidebar()->geometry().left(), 0);
      // The page may sit inside other containers, so its position is mapped to the shell before it
      // is compared with the panel's 260 pixels.
      QVERIFY(shell->pageView()->mapTo(shell.get(), QPoint(0, 0)).x() >= 260);
    }
    QCOMPARE(named<QFrame>(shell.get(), "topBar")->height(), 56);
  }

  void crossingTheBreakpointKeepsThePage() {
    FakeSession session;
    auto shell = showShell(*session.auth, {1280, 720});
    shell->go(PanelPage::products);
    // Resizing from 1280 to 900 and on to 1100 crosses the limit both ways. The pointer would turn
    // null if the page were rebuilt on the way, and the comparison at the end would fail; a
    // rebuilt page would lose what the user had typed or scrolled to.
    QPointer<QWidget> page = shell->pageView();
    shell->resize(900, 720);
    QTRY_VERIFY(!shell->isWide());
    QVERIFY(!shell->sidebar());
    shell->resize(1100, 720);
    QTRY_VERIFY(shell->isWide());
    QVERIFY(shell->sidebar());
    // There was no panel at 900 pixels, so this one is new and must have taken its current entry
    // from the shell.
    QCOMPARE(shell->sidebar()->current(), PanelPage::products);
    QCOMPARE(shell->pageView(), page.data());
  }

  void choosingAPageInTheDrawerSwitchesAndClosesIt() {
    FakeSession session;
    auto shell = showShell(*session.auth, {900, 720});
    QTest::mouseClick(named<QToolButton>(shell.get(), "drawerButton"), Qt::LeftButton);
    QVERIFY(shell->drawerOpen());
    // Valid just while this drawer is open; after the next opening the panel has to be fetched
    // again.
    PanelSidebar* panel = shell->sidebar();
    QVERIFY(panel);
    // Always the full form, and its collapse button does nothing there.
    QVERIFY(!panel->isCollapsed());
    QVERIFY(!panel->collapseButton()->isEnabled());
    // Waits until the panel has reached the left edge, so the picture shows the drawer fully open.
    QTRY_COMPARE(panel->x(), 0);
    testenv::shot(shell.get(), "shell_narrow_drawer");

    // The panel's entry and the page's heading are different texts: this one opens the packages
    // page, headed "Paketler".
    QTest::mouseClick(panel->tile("PAKET TANIMI"), Qt::LeftButton);
    QCOMPARE(shell->state().page, PanelPage::packages);
    QCOMPARE(pageTitleShown(*shell), QStringLiteral("Paketler"));
    QVERIFY(!shell->drawerOpen());

    // The search in the drawer: the customer list opens and the typed text goes with the drawer.
    QTest::mouseClick(named<QToolButton>(shell.get(), "drawerButton"), Qt::LeftButton);
    QVERIFY(shell->drawerOpen());
    QTest::keyClicks(shell->sidebar()->searchField(), "Ayla");
    QTest::keyClick(shell->sidebar()->searchField(), Qt::Key_Return);
    QCOMPARE(shell->state().page, PanelPage::customers);
    QVERIFY(!shell->drawerOpen());
    QTest::mouseClick(named<QToolButton>(shell.get(), "drawerButton"), Qt::LeftButton);
    QVERIFY(shell->sidebar()->searchField()->text().isEmpty());
    // A fresh drawer panel opens the group of the page now shown.
    QCOMPARE(*shell->sidebar()->openGroup(), QStringLiteral("customer"));
  }

  void topBarShowsTheRecord_data() {
    // The first two columns are pieces of JSON that go into the session as they are, which is why
    // a name carries its own quotes and a missing record is the word null.
    QTest::addColumn<QByteArray>("fullName");
    QTest::addColumn<QByteArray>("firm");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("whatsappWide");
    QTest::addColumn<bool>("live");
    QTest::addColumn<QString>("smsWide");
    QTest::addColumn<QString>("whatsappNarrow");
    QTest::addColumn<QString>("smsNarrow");
    QTest::addColumn<QString>("greeting");
    QTest::addColumn<QString>("initial");
    // The greeting takes just the first name and puts it in capitals without the Turkish rule:
    // "ilker Demir" becomes ILKER with a plain I, and the avatar shows the same letter.
    QTest::newRow("connected, credits as numbers")
        << QByteArray(R"("ilker Demir")")
        << QByteArray(R"({"name":"Işık Salon","whatsapp_credit":1200,"sms_credit":250,"whatsapp_connected":true})")
        << "Işık Salon"
        << "Bağlantı aktif  WhatsApp: 1200" << true << "SMS: 250"
        << "1200"
        << "250"
        << "Selam, ILKER"
        << "I";
    // Unlike the checks of the setup card, the number 1 counts as connected here. A credit sent as
    // the text "25" is read as 25.
    QTest::newRow("connected as the number 1, sms credit as text")
        << QByteArray(R"("Ayşe")")
        << QByteArray(R"({"name":"A","whatsapp_credit":5,"sms_credit":"25","whatsapp_connected":1})") << "A"
        << "Bağlantı aktif  WhatsApp: 5" << true << "SMS: 25"
        << "5"
        << "25"
        << "Selam, AYŞE"
        << "A";
    // The text "1" is not taken as connected, so the chip loses both its live look and the words
    // in front. A WhatsApp credit that is missing shows as 100.
    QTest::newRow("the text 1 is not connected; missing whatsapp credit")
        << QByteArray(R"("Can Ak")") << QByteArray(R"({"name":"C","sms_credit":3,"whatsapp_connected":"1"})") << "C"
        << "WhatsApp: 100" << false << "SMS: 3"
        << "100"
        << "3"
        << "Selam, CAN"
        << "C";
    // Without a record the app's name stands in for the business, and the credits fall back to 100
    // and 0. An empty full name leaves the greeting with nothing after the comma and the avatar
    // with a U.
    QTest::newRow("no record, empty full name") << QByteArray(R"("")") << QByteArray("null") << "Tenvalo"
                                                << "WhatsApp: 100" << false << "SMS: 0"
                                                << "100"
                                                << "0"
                                                << "Selam, "
                                                << "U";
    // A name of null is treated like no name. A word is not a credit, and 2.5 is not a whole
    // number, so both fall back to the same 100 and 0 as when they are missing.
    QTest::newRow("record without a name, unreadable credits")
        << QByteArray(R"("Deniz")") << QByteArray(R"({"name":null,"whatsapp_credit":"çok","sms_credit":2.5})")
        << "Tenvalo"
        << "WhatsApp: 100" << false << "SMS: 0"
        << "100"
        << "0"
        << "Selam, DENIZ"
        << "D";
  }
  void topBarShowsTheRecord() {
    QFETCH(QByteArray, fullName);
    QFETCH(QByteArray, firm);
    QFETCH(QString, name);
    QFETCH(QString, whatsappWide);
    QFETCH(bool, live);
    QFETCH(QString, smsWide);
    QFETCH(QString, whatsappNarrow);
    QFETCH(QString, smsNarrow);
    QFETCH(QString, greeting);
    QFETCH(QString, initial);
    FakeSession session(fullName, firm);
    auto shell = showShell(*session.auth, {1280, 720});
    QCOMPARE(named<ElidedLabel>(shell.get(), "businessName")->fullText(), name);
    QCOMPARE(named<TopChip>(shell.get(), "whatsappChip")->label(), whatsappWide);
    QCOMPARE(named<TopChip>(shell.get(), "whatsappChip")->isLive(), live);
    QCOMPARE(named<TopChip>(shell.get(), "smsChip")->label(), smsWide);
    // The live look belongs to the WhatsApp chip; the SMS chip stays plain even when the
    // connection is active.
    QVERIFY(!named<TopChip>(shell.get(), "smsChip")->isLive());
    QCOMPARE(named<QLabel>(shell.get(), "greeting")->text(), greeting);
    QCOMPARE(named<QLabel>(shell.get(), "avatar")->text(), initial);

    // Below 960 pixels the chips keep just their numbers, the live look is dropped and the
    // greeting is gone, while the avatar and the business name stay.
    shell->resize(900, 720);
    QTRY_VERIFY(!shell->isWide());
    QTRY_COMPARE(named<TopChip>(shell.get(), "whatsappChip")->label(), whatsappNarrow);
    QVERIFY(!named<TopChip>(shell.get(), "whatsappChip")->isLive());
    QCOMPARE(named<TopChip>(shell.get(), "smsChip")->label(), smsNarrow);
    QCOMPARE(named<QLabel>(shell.get(), "avatar")->text(), initial);
    QVERIFY(!named<QLabel>(shell.get(), "greeting"));
    QCOMPARE(named<ElidedLabel>(shell.get(), "businessName")->fullText(), name);
  }

  void aLongBusinessNameIsCut() {
    FakeSession session("\"Ece\"",
                        R"({"name":"Çok Uzun Bir İşletme Adı Olan Güzellik ve Bakım Merkezi Limited Şirketi"})");
    auto shell = showShell(*session.auth, {600, 720});
    auto* name = named<ElidedLabel>(shell.get(), "businessName");
    // The label's text() is what is drawn, ending in the ellipsis character when cut, and
    // fullText() keeps the whole name. Other tests compare fullText() so that the width does not
    // matter to them.
    QVERIFY(name->text().endsWith(QChar(0x2026)));
    QVERIFY(name->text().size() < name->fullText().size());
  }

  void topBarFollowsTheSession() {
    FakeSession session;
    auto shell = showShell(*session.auth);
    session.server.onJson("GET", "/api/auth/me",
                          R"({"success":true,"user":{"id":7,"username":"ece","full_name":"Ece Yılmaz"},)"
                          R"("firm":{"name":"Yeni Ad","sms_credit":9}})");
    // Asks for the user again without touching the shell, so a changed top bar shows that it
    // listens to the session. The new record has no WhatsApp credit, just a name and 9 SMS.
    testenv::await(session.auth->refreshMe());
    QTRY_COMPARE(named<ElidedLabel>(shell.get(), "businessName")->fullText(), QStringLiteral("Yeni Ad"));
    QCOMPARE(named<TopChip>(shell.get(), "smsChip")->label(), QStringLiteral("SMS: 9"));
  }

  void pageIdentityFollowsTheTable() {
    FakeSession session;
    auto shell = showShell(*session.auth);
    QCOMPARE(shell->state().page, PanelPage::home);
    QPointer<QWidget> home = shell->pageView();
    // Going to the page already shown must keep its widget, or a second press on the same entry
    // would throw away the page's state.
    shell->go(PanelPage::home);
    QCOMPARE(shell->pageView(), home.data());

    // The service catalogue survives a switch between its two entries; its back action follows.
    shell->go(PanelPage::services);
    QPointer<QWidget> catalogue = shell->pageView();
    QVERIFY(catalogue != home);
    QTRY_VERIFY(!home);  // the previous page is gone
    QTest::mouseClick(shell->sidebar()->tile("AYARLAR"), Qt::LeftButton);
    QTest::mouseClick(shell->sidebar()->subRow("HİZMET FİYATLARI"), Qt::LeftButton);
    QCOMPARE(shell->state().page, PanelPage::servicePrices);
    QCOMPARE(shell->pageView(), catalogue.data());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // a page let go would be gone now
    QVERIFY(catalogue);
    QTest::mouseClick(backButtonOf(shell->pageView()), Qt::LeftButton);
    QCOMPARE(shell->state().page, PanelPage::home);

    // The two customer pages are told apart: every switch between them builds the page anew.
    shell->go(PanelPage::customerNew);
    QPointer<QWidget> fresh = shell->pageView();
    shell->go(PanelPage::customers);
    // Both pages have the heading "Müşteriler", so just the object tells them apart. If the old
    // one has already been deleted its pointer is null, which differs from the new page as well.
    QVERIFY(shell->pageView() != fresh.data());
    QCOMPARE(pageTitleShown(*shell), QStringLiteral("Müşteriler"));
    QPointer<QWidget> list = shell->pageView();
    shell->go(PanelPage::customerNew);
    QVERIFY(shell->pageView() != list.data());
    QCOMPARE(pageTitleShown(*shell), QStringLiteral("Müşteriler"));
  }

  void leavingAPageLetsTheIconFontsGo() {
    FakeSession session;
    auto shell = showShell(*session.auth);
    QPointer<QWidget> home = shell->pageView();
    QVERIFY(AppTheme::iconFontSizesHeld() > 0);  // the panel and the home page drew their icons
    // Starts at -1 so that a handler that did not run cannot be mistaken for a count of 0.
    int heldWhenGone = -1;
    // Connected after the shell's own handler, so it sees what that handler left.
    connect(home, &QObject::destroyed, this, [&] { heldWhenGone = AppTheme::iconFontSizesHeld(); });
    shell->go(PanelPage::services);
    QVERIFY(testenv::waitFor([&] { return !home; }));
    // The count is taken while the old page is being destroyed. Zero means that no icon font size
    // was still held at that moment; reading it after the switch would count the fonts the new
    // page had loaded.
    QCOMPARE(heldWhenGone, 0);
    QVERIFY(shell->pageView()->isVisible());
  }

  // Left from outside the page, the page is gone before the next is built, which then takes the
  // memory it freed; a page that asked for the switch itself goes once its own handler has returned.
  void aPageLeftGoesBeforeTheNextOneUnlessItAskedItself_data() {
    QTest::addColumn<bool>("byItsBackButton");
    QTest::newRow("side panel") << false;
    QTest::newRow("its back button") << true;
  }
  void aPageLeftGoesBeforeTheNextOneUnlessItAskedItself() {
    QFETCH(bool, byItsBackButton);
    FakeSession session;
    auto shell = showShell(*session.auth);
    shell->go(PanelPage::products);
    QPointer<QWidget> left = shell->pageView();
    QVERIFY(testenv::waitFor([&] { return shell->pageView() == left && !left.isNull(); }));
    bool nextBuiltFirst = false;
    // Runs in the middle of the old page's destruction. A null pageView() at that point means that
    // the next page has not been built yet.
    connect(left, &QObject::destroyed, this, [&] { nextBuiltFirst = shell->pageView() != nullptr; });
    if (byItsBackButton)
      QTest::mouseClick(backButtonOf(left), Qt::LeftButton);
    else
      QTest::mouseClick(shell->sidebar()->tile(QStringLiteral("KASA / SATIŞ")), Qt::LeftButton);
    // From the side panel the page is already gone when the click returns, and the next one was
    // built after it: null is true, nextBuiltFirst is false. From its own button both are the
    // other way round, because deleting the page at once would destroy the button whose click is
    // still being handled.
    QCOMPARE(left.isNull(), !byItsBackButton);
    QVERIFY(testenv::waitFor([&] { return left.isNull(); }));
    QCOMPARE(nextBuiltFirst, byItsBackButton);
    QVERIFY(shell->pageView() && shell->pageView()->isVisible());
  }

  // The icon fonts and the list's memory go with a page; opening it again draws it as before.
  void aPageOpenedAgainDrawsAsBefore() {
    DemoSession demo;
    auto shell = showShell(*demo.auth);
    // The list's data must be in and the pending layout and paint events done before the picture
    // is taken, otherwise two pictures of the same page could differ by timing.
    const auto drawn = [&] {
      testenv::requestsAnswered();
      QCoreApplication::sendPostedEvents();
      return shell->pageView()->grab().toImage();
    };
    shell->go(PanelPage::products);
    const QImage first = drawn();
    // Three other pages come in between, so the products page drawn at the end is a new widget
    // that had to load its fonts and rows again. The two images are compared by their pixels.
    for (const PanelPage page : {PanelPage::customers, PanelPage::services, PanelPage::home, PanelPage::products})
      shell->go(page);
    QCOMPARE(drawn(), first);
  }

  void backActions_data() {
    QTest::addColumn<PanelPage>("page");
    QTest::addColumn<QString>("title");
    QTest::addColumn<PanelPage>("after");
    // The way back is not always home: customer groups return to the customer list they belong to.
    QTest::newRow("customer groups back to customers")
        << PanelPage::customerGroups << "Müşteri Grupları" << PanelPage::customers;
    QTest::newRow("products back home") << PanelPage::products << "Ürün Listesi" << PanelPage::home;
    QTest::newRow("menu page back home") << PanelPage::social << "Sosyal Medya" << PanelPage::home;
  }
  void backActions() {
    QFETCH(PanelPage, page);
    QFETCH(QString, title);
    QFETCH(PanelPage, after);
    FakeSession session;
    auto shell = showShell(*session.auth);
    shell->go(page);
    QCOMPARE(pageTitleShown(*shell), title);
    auto* back = backButtonOf(shell->pageView());
    QVERIFY(back);
    QCOMPARE(back->text(), QStringLiteral("Geri Dön"));
    QTest::mouseClick(back, Qt::LeftButton);
    QCOMPARE(shell->state().page, after);
    // The back action must move the panel's mark along with the page, or the panel would point at
    // the page just left.
    QCOMPARE(shell->sidebar()->current(), after);
  }

  void linkedAccountsPageHasNoBackAction() {
    FakeSession session;
    auto shell = showShell(*session.auth);
    shell->go(PanelPage::changeFirm);
    QVERIFY(qobject_cast<LinkedAccountsScreen*>(shell->pageView()));
    QVERIFY(!backButtonOf(shell->pageView()));
    // The button is looked for by object name and by its text, so one that had just been given
    // another name would still be found.
    QVERIFY(!buttonWithText(shell->pageView(), "Geri Dön"));
    QCOMPARE(pageTitleShown(*shell), QStringLiteral("İşletmelerim"));
  }

  // Every value the shell has builds a view (the fault soak opens each of them this way).
  void theFactoryBuildsEveryPage() {
    FakeSession session;
    // Pins the count and both ends of the list, so a page added or removed fails here until the
    // numbers are brought up to date. Of the 33 pages four have no way back, which leaves the 29
    // presses checked after the loop.
    QCOMPARE(allPanelPages().size(), 33);
    QCOMPARE(allPanelPages().first(), PanelPage::home);
    QCOMPARE(allPanelPages().last(), PanelPage::lock);
    int backPressed = 0;
    for (PanelPage page : allPanelPages()) {
      // The view has no parent and belongs to the caller, so each one is deleted before the next
      // is built. The two callbacks stand for going back and for opening another page.
      std::unique_ptr<QWidget> view(buildPage({page, *session.auth, [&] { ++backPressed; }, [](PanelPage) {}}));
      QVERIFY2(view, qPrintable(panelPageText(page)));
      // Just pages that are still placeholders are compared with the table of titles; the others
      // have headings of their own.
      if (auto* pending = qobject_cast<PendingPage*>(view.get())) QCOMPARE(pending->title(), pageTitle(page));
      // The home page, the calendar and the linked accounts have no way back.
      const bool backless = page == PanelPage::home || page == PanelPage::appointments ||
                            page == PanelPage::changeFirm || page == PanelPage::lock;
      QCOMPARE(backButtonOf(view.get()) == nullptr, backless);
      if (!backless) backButtonOf(view.get())->click();
    }
    QCOMPARE(backPressed, 29);  // every page but home, the calendar, the linked accounts and the lock
  }

  void calendarEntryShowsTheDayCalendar() {
    FakeSession session;
    auto shell = showShell(*session.auth);
    QTest::mouseClick(shell->sidebar()->tile("RANDEVU TAKVİMİ"), Qt::LeftButton);
    QCOMPARE(shell->state().page, PanelPage::appointments);
    QVERIFY(qobject_cast<AppointmentsScreen*>(shell->pageView()));
  }

  void topBarButtons() {
    FakeSession session;
    auto shell = showShell(*session.auth);
    QTest::mouseClick(named<QToolButton>(shell.get(), "bellButton"), Qt::LeftButton);
    QCOMPARE(testenv::lastSnackBar(shell.get()), QStringLiteral("Yeni bildiriminiz yok"));
    QCOMPARE(named<QToolButton>(shell.get(), "bellButton")->toolTip(), QStringLiteral("Bildirimler"));

    QPointer<QWidget> home = shell->pageView();
    auto* flag = named<QToolButton>(shell.get(), "languageButton");
    QCOMPARE(flag->text(), QStringLiteral("🇹🇷"));
    QCOMPARE(flag->toolTip(), QStringLiteral("Dil: Türkçe"));
    // The flag shows the language and does nothing more: neither the page nor its widget may
    // change.
    QTest::mouseClick(flag, Qt::LeftButton);
    QCOMPARE(shell->state().page, PanelPage::home);
    QCOMPARE(shell->pageView(), home.data());

    auto* support = named<QToolButton>(shell.get(), "supportButton");
    QCOMPARE(support->toolTip(), QStringLiteral("Destek"));
    QTest::mouseClick(support, Qt::LeftButton);
    QCOMPARE(shell->state().page, PanelPage::support);
    QVERIFY(qobject_cast<SupportScreen*>(shell->pageView()));
    // The support page is headed like a dialog and has no "pageTitle" label, so pageTitleShown
    // would give an empty text here.
    QCOMPARE(named<QLabel>(shell->pageView(), "dialogTitle")->text(), QStringLiteral("Destek"));
    // A page opened from the top bar is marked in the panel too, as if it had been chosen there.
    QVERIFY(shell->sidebar()->tile("DESTEK")->isSelected());
  }

  void accountMenuEntries_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<PanelPage>("page");
    QTest::addColumn<QString>("title");
    // Entry and heading can differ: "Hesabım" opens the page headed "Firma Bilgileri". The menu's
    // last two entries, lock and sign-out, open no page of this kind and have tests of their own.
    QTest::newRow("Hesabım") << "Hesabım" << PanelPage::account << "Firma Bilgileri";
    QTest::newRow("Notlarım") << "Notlarım" << PanelPage::notes << "Notlarım";
    QTest::newRow("İşletme Değiştir") << "İşletme Değiştir" << PanelPage::changeFirm << "İşletmelerim";
    QTest::newRow("Şifre Değiştir") << "Şifre Değiştir" << PanelPage::changePassword << "Şifre Değiştir";
    QTest::newRow("Sosyal Medya") << "Sosyal Medya" << PanelPage::social << "Sosyal Medya";
  }
  void accountMenuEntries() {
    QFETCH(QString, entry);
    QFETCH(PanelPage, page);
    QFETCH(QString, title);
    FakeSession session;
    auto shell = showShell(*session.auth);
    QFrame* menu = openAccountMenu(*shell);
    QVERIFY(menu);
    QStringList texts;
    for (QPushButton* b : menu->findChildren<QPushButton*>()) texts << b->text();
    QCOMPARE(texts, (QStringList{"Hesabım", "Notlarım", "İşletme Değiştir", "Şifre Değiştir", "Sosyal Medya",
                                 "Ekranı Kilitle", "Çıkış Yap"}));
    // Just below the account button.
    auto* account = named<QPushButton>(shell.get(), "accountButton");
    // The menu is a window, so its geometry is in screen coordinates and the button's lower edge
    // has to be mapped to them first.
    QVERIFY(menu->geometry().top() >= account->mapToGlobal(QPoint(0, account->height())).y());
    QTest::mouseClick(buttonWithText(menu, entry), Qt::LeftButton);
    QCOMPARE(shell->state().page, page);
    // The notes page has no title line of its own: its card is headed "Notlar".
    if (page == PanelPage::notes)
      QVERIFY(qobject_cast<NotesScreen*>(shell->pageView()));
    else
      QCOMPARE(pageTitleShown(*shell), title);
    QTRY_VERIFY(!QApplication::activePopupWidget());
  }

  void lockFromTheMenuKeepsThePage() {
    FakeSession session;
    auto shell = showShell(*session.auth);
    shell->go(PanelPage::products);
    QFrame* menu = openAccountMenu(*shell);
    QVERIFY(menu);
    QTest::mouseClick(buttonWithText(menu, "Ekranı Kilitle"), Qt::LeftButton);
    QVERIFY(shell->state().locked);
    // Locking removes the page's widget and the panel but keeps the page's value, which is what
    // the shell builds again after unlocking.
    QCOMPARE(shell->state().page, PanelPage::products);
    QVERIFY(!shell->pageView());
    QVERIFY(!shell->sidebar());
    QVERIFY(shell->lockView()->isVisible());
    QCOMPARE(named<QLabel>(shell.get(), "lockName")->text(), QStringLiteral("Ece Yılmaz"));
    auto* field = shell->lockView()->findChild<TextField*>();
    QCOMPARE(field->label(), QStringLiteral("Şifre"));
    QVERIFY(field->isObscured());
    QTRY_VERIFY(field->lineEdit()->hasFocus());
    field->lineEdit()->setText(QStringLiteral("gizli"));
    // displayText() is what the field draws: five bullets for the five letters of "gizli". text()
    // would give the letters themselves and prove nothing.
    QCOMPARE(field->lineEdit()->displayText(), QString(5, QChar(0x2022)));
  }

  void unlockOutcomes_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("reply");  // 0 right, 1 refused, 2 connection dropped
    QTest::addColumn<bool>("unlocked");
    QTest::addColumn<bool>("asks");
    // Reply 0 scripts nothing, so the session's usual answer to a sign-in applies. In the last row
    // this makes sure that an empty field is stopped before the request, since the server would
    // have accepted it.
    QTest::newRow("right password") << "secret" << 0 << true << true;
    QTest::newRow("wrong password") << "yanlis" << 1 << false << true;
    QTest::newRow("server down") << "secret" << 2 << false << true;
    QTest::newRow("empty field sends nothing") << "" << 0 << false << false;
  }
  void unlockOutcomes() {
    QFETCH(QString, typed);
    QFETCH(int, reply);
    QFETCH(bool, unlocked);
    QFETCH(bool, asks);
    FakeSession session;
    if (reply == 1)
      session.server.onJson("POST", "/api/auth/login",
                            R"({"success":false,"message":"Kullanıcı adı veya şifre hatalı"})", 401);
    if (reply == 2) session.server.on("POST", "/api/auth/login", FakeReply{.drop = true});
    auto shell = showShell(*session.auth);
    shell->go(PanelPage::products);
    QPointer<QWidget> before = shell->pageView();
    shell->go(PanelPage::lock);
    // The page that was open is destroyed by locking and not just hidden, so none of its contents
    // remain behind the lock view.
    QTRY_VERIFY(!before);
    auto* field = shell->lockView()->findChild<TextField*>();
    field->lineEdit()->setText(typed);
    QTest::mouseClick(buttonWithText(shell->lockView(), "Kilidi Aç"), Qt::LeftButton);
    // For an empty field no check starts, and this passes at once.
    QTRY_VERIFY(!shell->state().unlocking);
    QCOMPARE(!shell->state().locked, unlocked);
    QCOMPARE(loginsIn(session.server) > 0, asks);
    if (unlocked) {
      // The page comes back as a new view of the same value.
      QCOMPARE(shell->state().page, PanelPage::products);
      QCOMPARE(pageTitleShown(*shell), QStringLiteral("Ürün Listesi"));
      QVERIFY(shell->sidebar());
      QCOMPARE(shell->sidebar()->current(), PanelPage::products);
      // The state is unlocked first and the lock view goes a little later, so this needs waiting
      // while the checks above do not.
      QTRY_VERIFY(!shell->lockView());
    } else {
      // A refused password, a lost connection and an empty field all end with this same text, and
      // the shell stays locked without a page.
      QCOMPARE(field->error(), QStringLiteral("Şifre hatalı"));
      QVERIFY(!shell->pageView());
    }
  }

  void unlockSendsTheHeldUserNameAndEndsTheProbeSession() {
    DemoSession demo;
    StandInServer& server = demo.server;
    AuthService* auth = demo.auth.get();
    // Kept to compare with the token of the unlock's sign-in, which must be a different one.
    const QString session = *auth->token();
    auto shell = showShell(*auth);
    QCOMPARE(named<ElidedLabel>(shell.get(), "businessName")->fullText(), QStringLiteral("Demo Güzellik Salonu"));
    shell->go(PanelPage::lock);
    testenv::shot(shell.get(), "shell_locked");
    // Drops what the shell and its first page have asked so far, so the log holds the unlock's
    // requests and what follows them.
    server.clearRequests();
    auto* field = shell->lockView()->findChild<TextField*>();
    field->lineEdit()->setText(kDemoPassword);
    QTest::keyClick(field->lineEdit(), Qt::Key_Return);
    QTRY_VERIFY(!shell->state().locked);

    // The probe's token is signed out on the server at once; the session's own token still works.
    QString probe;
    // The sign-out of the probe is not finished when the lock opens, so the log is read again
    // until it appears.
    QTRY_VERIFY(([&] {
      for (const auto& r : server.requests()) {
        if (r.method != "POST" || !r.target.endsWith("/auth/logout")) continue;
        // Header names may come in any case, hence toLower(). The value starts with "Bearer " and
        // a space, seven characters in all, and what follows is the token.
        for (const auto& [name, value] : r.headers)
          if (name.toLower() == "authorization") probe = QString::fromUtf8(value.mid(7));
      }
      return !probe.isEmpty();
    }()));
    // Signing out the session's own token here would unlock the screen and end the session behind
    // it.
    QVERIFY(probe != session);
    // The log has the request when it arrives; the revocation follows once it has been handled.
    QTRY_COMPARE(server.get("/auth/me", probe).status, 401);
    QCOMPARE(server.get("/auth/me", session).status, 200);
  }

  void twoEntersMakeOneTest() {
    DemoSession demo;
    StandInServer& server = demo.server;
    AuthService* auth = demo.auth.get();
    auto shell = showShell(*auth);
    shell->go(PanelPage::lock);
    // Holds the sign-in for 400 ms, so the second Enter and the click both arrive while the first
    // test is still running.
    server.server().testHooks().setFault("/auth/login", tenvalo::server::Fault{.delayMs = 400});
    server.clearRequests();
    auto* field = shell->lockView()->findChild<TextField*>();
    field->lineEdit()->setText("yanlis");
    QTest::keyClick(field->lineEdit(), Qt::Key_Return);
    auto* button = shell->lockView()->findChild<BusyButton*>();
    QVERIFY(button->isBusy());
    QVERIFY(!button->isEnabled());
    // Enter in the field does not go through the button, so the disabled button alone would not
    // stop it. The running check has to turn it away itself.
    QTest::keyClick(field->lineEdit(), Qt::Key_Return);
    QTest::mouseClick(button, Qt::LeftButton);
    QTRY_VERIFY(!shell->state().unlocking);
    int logins = 0;
    for (const auto& r : server.requests()) logins += r.target.endsWith("/auth/login") ? 1 : 0;
    QCOMPARE(logins, 1);
    QCOMPARE(field->error(), QStringLiteral("Şifre hatalı"));
    QVERIFY(!button->isBusy());
  }

  void busyLabelWhileChecking() {
    FakeSession session;
    session.server.on("POST", "/api/auth/login", FakeReply{.body = R"({"success":true,"token":"p"})", .delayMs = 300});
    auto shell = showShell(*session.auth);
    shell->go(PanelPage::lock);
    auto* field = shell->lockView()->findChild<TextField*>();
    field->lineEdit()->setText("secret");
    auto* button = shell->lockView()->findChild<BusyButton*>();
    QCOMPARE(button->text(), QStringLiteral("Kilidi Aç"));
    // The new text and the disabled state are there when the click returns, before the server has
    // answered; the 300 ms delay keeps the check open meanwhile.
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(button->text(), QStringLiteral("Kontrol…"));
    QVERIFY(!button->isEnabled());
    QTRY_VERIFY(!shell->state().locked);
  }

  void signOutWithTheServerDownEndsAtTheSignInScreen_data() {
    QTest::addColumn<bool>("fromLock");
    QTest::newRow("account menu") << false;
    QTest::newRow("lock view") << true;
  }
  void signOutWithTheServerDownEndsAtTheSignInScreen() {
    QFETCH(bool, fromLock);
    FakeSession session;
    answerMeAsEce(session);
    session.server.on("POST", "/api/auth/logout", FakeReply{.drop = true});
    // The store is opened before the auth object is moved into the app. The token must be there at
    // the start, otherwise its absence at the end would say nothing.
    Preferences store = session.sandbox.preferences();
    QVERIFY(store.getString("auth_token"));
    // The app takes the auth object over, so session.auth is not used after this. The server stays
    // in the session, which is declared first and therefore outlives the app.
    testenv::AppUnderTest app(std::move(session.auth));
    ShellScreen* shell = shownShell(app);
    QVERIFY(shell);
    if (fromLock) {
      shell->go(PanelPage::lock);
      QTest::mouseClick(named<QPushButton>(shell, "lockSignOut"), Qt::LeftButton);
    } else {
      QFrame* menu = openAccountMenu(*shell);
      QVERIFY(menu);
      QTest::mouseClick(buttonWithText(menu, "Çıkış Yap"), Qt::LeftButton);
    }
    QTRY_COMPARE(app.gate().view(), AuthGate::View::SignIn);
    // The server was asked, although its connection dropped. Signing out does not wait for a good
    // answer: the stored token and user are removed all the same.
    QVERIFY(!session.server.requestsTo("/api/auth/logout").isEmpty());
    QVERIFY(!store.getString("auth_token"));
    QVERIFY(!store.getString("auth_user"));
  }

  void pushedPageCoversTheShellUntilItCloses() {
    FakeSession session;
    auto shell = showShell(*session.auth);
    shell->go(PanelPage::products);
    QPointer<QWidget> page = shell->pageView();
    auto* over = new PendingPage(PageContext{PanelPage::appointments, *session.auth});
    QPointer<QWidget> pushed = over;
    PageStack::push(shell->pageView(), over);
    // Pushed from the page, the new widget covers the whole shell, including the top bar and the
    // side panel, and not just the area of the page.
    QCOMPARE(over->geometry(), shell->rect());
    QCOMPARE(PageStack::top(shell.get()), over);
    PageStack::pop(over);
    // Popping also deletes the pushed widget, so the caller must not keep a plain pointer to it.
    // The page below was there all the time and is the same object.
    QTRY_VERIFY(!pushed);
    QCOMPARE(shell->pageView(), page.data());
    QCOMPARE(shell->state().page, PanelPage::products);
  }

  // A page pushed over the shell is the shell's: signing out (which replaces the shell) or locking
  // the screen takes it along, so nothing of the session stays over the sign-in or lock view.
  void aPushedPageGoesWithTheSignOutAndTheLock_data() {
    QTest::addColumn<bool>("lock");
    QTest::newRow("sign-out") << false;
    QTest::newRow("lock") << true;
  }
  void aPushedPageGoesWithTheSignOutAndTheLock() {
    QFETCH(bool, lock);
    FakeSession session;
    answerMeAsEce(session);
    session.server.onJson("POST", "/api/auth/logout", R"({"success":true})");
    // Taken before the move below, because the pushed page's context still needs the auth object
    // afterwards.
    AuthService& auth = *session.auth;
    testenv::AppUnderTest app(std::move(session.auth));
    ShellScreen* shell = shownShell(app);
    QVERIFY(shell);
    QPointer<QWidget> pushed = new PendingPage(PageContext{PanelPage::appointments, auth});
    PageStack::push(shell->pageView(), pushed);
    // Inside the app a pushed page is placed in the shell and not in the window around it. That is
    // what makes it go when the shell is replaced; over the window it would stay on top of the
    // sign-in view.
    QCOMPARE(pushed->parentWidget(), shell);
    QVERIFY(!PageStack::top(&app));  // nothing pushed over the window itself
    if (lock) {
      shell->go(PanelPage::lock);
      QTRY_VERIFY(!pushed);
      QVERIFY(shell->lockView()->isVisible());
      QVERIFY(!PageStack::top(shell));
    } else {
      QFrame* menu = openAccountMenu(*shell);
      QVERIFY(menu);
      QTest::mouseClick(buttonWithText(menu, "Çıkış Yap"), Qt::LeftButton);
      QTRY_COMPARE(app.gate().view(), AuthGate::View::SignIn);
      QTRY_VERIFY(!pushed);
    }
  }

  void pushedPageCoversTheWindowAndFollowsItsSize() {
    QWidget window;
    auto* field = new QLineEdit(&window);
    window.resize(800, 600);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* page = new QWidget;
    PageStack::push(field, page);
    // With no shell above the field, the page goes to the window that contains it.
    QCOMPARE(page->parentWidget(), &window);
    QCOMPARE(page->geometry(), window.rect());
    QVERIFY(page->isVisible());
    QCOMPARE(PageStack::top(field), page);
    // Asks which widget lies at the field's centre. The page, or something inside it, has to be
    // the answer, or clicks would still reach the field below.
    QWidget* atField = window.childAt(field->geometry().center());
    QVERIFY(atField == page || page->isAncestorOf(atField));
    window.resize(1000, 700);
    // The page is not in a layout, so it has to follow the window's new size by other means;
    // without that a strip of the view below would show.
    QTRY_COMPARE(page->geometry(), QRect(0, 0, 1000, 700));
  }

  void closingAPushedPageShowsTheViewUnderItAsBefore_data() {
    QTest::addColumn<bool>("byPop");
    QTest::newRow("pop") << true;
    QTest::newRow("the page closes itself") << false;
  }
  void closingAPushedPageShowsTheViewUnderItAsBefore() {
    QFETCH(bool, byPop);
    QWidget window;
    auto* field = new QLineEdit(&window);
    window.resize(800, 600);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Keyboard focus needs an active window, and the focus checks below depend on it.
    window.activateWindow();
    field->setFocus();
    field->setText("yazılan");
    // A line edit serves as the page because it can take the focus itself, which shows that the
    // focus moves to the page and later returns.
    auto* page = new QLineEdit;
    QPointer<QWidget> pushed = page;
    PageStack::push(field, page);
    QTRY_VERIFY(page->hasFocus());
    if (byPop)
      PageStack::pop(page);
    else
      page->close();
    // Closing the page by itself must end like a pop: the widget is deleted and leaves the stack,
    // and the field has its text and its focus again.
    QTRY_VERIFY(!pushed);
    QVERIFY(!PageStack::top(&window));
    QCOMPARE(field->text(), QStringLiteral("yazılan"));
    QTRY_VERIFY(field->hasFocus());
    QCOMPARE(window.childAt(field->geometry().center()), field);
  }

  void pushedPagesStack() {
    QWidget window;
    window.resize(400, 300);
    window.show();
    auto* first = new QWidget;
    auto* second = new QWidget;
    PageStack::push(&window, first);
    PageStack::push(first, second);  // from inside a pushed page: still the whole window
    QCOMPARE(second->parentWidget(), &window);
    QCOMPARE(PageStack::top(&window), second);
    // Pages leave in the reverse order of their pushing: the first one is on top again once the
    // second is gone, and then the stack is empty.
    PageStack::pop(second);
    QTRY_COMPARE(PageStack::top(&window), first);
    PageStack::pop(first);
    QTRY_VERIFY(!PageStack::top(&window));
  }

  void screenshots() {
    DemoSession demo;
    AuthService* auth = demo.auth.get();
    auto shell = showShell(*auth, {1280, 720});
    shell->go(PanelPage::reportCustomer);
    testenv::shot(shell.get(), "shell_wide");
    // The day calendar in the shell: its tinted buttons no louder than the business name.
    shell->go(PanelPage::appointments);
    auto* calendar = qobject_cast<AppointmentsScreen*>(shell->pageView());
    QVERIFY(calendar);
    // The calendar loads its day after it opens; the picture is taken once that is done, so it
    // does not show the loading state.
    QTRY_VERIFY(!calendar->loading());
    const int name = named<ElidedLabel>(shell.get(), "businessName")->font().pixelSize();
    for (QPushButton* tinted : {calendar->todayButton(), calendar->newButton()})
      QVERIFY(tinted->font().pixelSize() < name);
    testenv::shot(shell.get(), "shell_calendar");
    shell->go(PanelPage::reportCustomer);
    QTest::mouseClick(shell->sidebar()->collapseButton(), Qt::LeftButton);
    // The panel is 72 pixels wide when collapsed and 260 when full. The width is waited for, so
    // the picture is not taken on the way between them.
    QTRY_COMPARE(shell->sidebar()->width(), 72);
    testenv::shot(shell.get(), "shell_collapsed");
    QFrame* menu = openAccountMenu(*shell);
    QVERIFY(menu);
    testenv::shot(menu, "shell_account_menu");
    // The popup has to be closed before the next clicks, because an open one would receive them
    // first.
    menu->close();
    // The narrowest width that still has the panel beside the page, so this picture shows the
    // tightest wide layout.
    shell->resize(960, 720);
    QTest::mouseClick(shell->sidebar()->collapseButton(), Qt::LeftButton);
    QTRY_COMPARE(shell->sidebar()->width(), 260);
    testenv::shot(shell.get(), "shell_960");
    shell->resize(900, 720);
    QTRY_VERIFY(!shell->isWide());
    testenv::shot(shell.get(), "shell_narrow");
  }
};

TENVALO_TEST_MAIN(ShellScreenTest)
#include "shell_screen.moc"
