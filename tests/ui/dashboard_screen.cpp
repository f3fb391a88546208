/*
 * Runs the home page against scripted sessions and checks what it shows, what it requests and
 * where it sends the user. Home builds a DashboardScreen over a FakeSession and returns when the
 * first load has ended, so a test scripts its replies before building it. The tests then click and
 * type like a user and read the list through the model of the appointment tabs. The last three put
 * the page into a whole ShellScreen, two of them with the demo business. A test may fix the clock,
 * which is global, so cleanup() releases it after each test.
 */
#include "core/clock.h"
#include "support/panel_page_type.h"
#include "support/runner/test_main.h"
#include "support/sessions.h"
#include "support/ui/shot.h"
#include "support/ui/widgets.h"
#include "tenvalo_app.h"
#include "ui/buttons.h"
#include "ui/page_stack.h"
#include "views/shell/appointment_tabs.h"
#include "views/shell/dashboard_cards.h"
#include "views/shell/dashboard_screen.h"
#include "views/calendar/business_tools_screen.h"
#include "views/shell/setup_checklist.h"
#include "views/shell/shell_screen.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

using testenv::DemoSession;
using testenv::FakeSession;
using testenv::named;

namespace {

// The day that the past and cancelled appointments are dated on; the test sets the clock to the
// same day.
const QDate kDashboardDay(2025, 3, 14);

// A home page over a scripted session; it records where it asked the shell to go.
struct Home {
  // The session is only referred to and must outlive the Home. The callback captures this, so a
  // Home has to stay where it was built and must not be copied or moved.
  explicit Home(FakeSession& session, QSize size = {1280, 720}) {
    screen = std::make_unique<DashboardScreen>(PageContext{PanelPage::home, *session.auth, {}, [this](PanelPage p) { navigated << p; }});
    testenv::showAt(screen.get(), size);
    // Ends when the load is over, also when it failed, so the error tests can use Home too. qFatal
    // stops the run here, because a failed QVERIFY would only leave this constructor.
    if (!testenv::waitFor([&] { return !screen->state().loading(); })) qFatal("the home page did not load");
  }
  AppointmentTabs* tabs() const { return screen->appointmentTabs(); }
  // The titles of the rows the list holds at this moment, in order: the chosen tab and the search
  // text both change the result.
  QStringList titles() const {
    QStringList out;
    const auto& model = tabs()->model();
    for (int i = 0; i < model.rowCount(); ++i) out << model.index(i).data(AppointmentListModel::TitleRole).toString();
    return out;
  }
  QString cell(int row, AppointmentListModel::Role role) const {
    return tabs()->model().index(row).data(role).toString();
  }
  std::unique_ptr<DashboardScreen> screen;
  QList<PanelPage> navigated;
};

// Builds a JSON list of pending appointments that differ only in the number behind the name:
// records(3) gives "Müşteri 0" to "Müşteri 2". A count of zero gives "[]".
QByteArray records(int count, const char* startsAt = "2030-01-01 09:00:00") {
  QByteArray list = "[";
  for (int i = 0; i < count; ++i) {
    // The comma goes before each record but the first, as JSON allows none after the last.
    if (i) list += ",";
    list += R"({"starts_at":")" + QByteArray(startsAt) + R"(","customer_name":"Müşteri )" + QByteArray::number(i) +
            R"(","service_name":"Fön","staff_name":"Elif","status":"pending"})";
  }
  return list + "]";
}

// The large cards come first, then the small ones. The tests rely on this order: positions 2 and 5
// are the two amounts of money, the other four are counts.
QStringList figureValues(const DashboardScreen& screen) {
  QStringList out;
  for (GradientStat* card : screen.figureCards()) out << card->value();
  for (MiniStat* card : screen.miniCards()) out << card->value();
  return out;
}

}  // namespace

class DashboardScreenTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { TenvaloApp::prepareApplication(); }
  // Qt Test calls this after each test, also after a failed one, so a fixed time never reaches the
  // next test.
  void cleanup() { Clock::setNowForTests(std::nullopt); }

  void anEmptyUpcomingListShowsTodays() {
    FakeSession session;
    // The upcoming list is there but empty, so the first tab falls back to today's list. The
    // records are dated 2030, which shows that the page takes the server's word for what belongs
    // to today.
    session.server.onJson("GET", "/api/dashboard",
                          R"({"success":true,"upcoming_appointments":[],"today_appointments":)" + records(3) + "}");
    Home home(session);
    QCOMPARE(home.titles(), (QStringList{"Müşteri 0", "Müşteri 1", "Müşteri 2"}));
    QCOMPARE(home.tabs()->countLabel()->text(), QString("3 kayıt"));
    QVERIFY(!home.tabs()->showsEmpty());
    QCOMPARE(session.server.requestsTo("/api/dashboard").size(), 1);
    QVERIFY(session.server.requestsTo("/api/dashboard").first().query().isEmpty());
  }

  void emptyTextsOfTheTabs() {
    FakeSession session;
    Home home(session);  // the scripted server answers {"success":true}: no list at all
    QCOMPARE(home.tabs()->countLabel()->text(), QString("0 kayıt"));
    QVERIFY(home.tabs()->showsEmpty());
    QCOMPARE(home.tabs()->emptyLabel()->text(), QString("Yaklaşan Randevular Bulunamadı"));
    // Each tab has its own text for an empty list, so the switch must change the label although
    // both lists are empty.
    QTest::mouseClick(home.tabs()->tabButton(1), Qt::LeftButton);
    QCOMPARE(home.screen->state().tab(), 1);
    QCOMPARE(home.tabs()->emptyLabel()->text(), QString("Yaklaşan Ödemeler bulunamadı"));
    QVERIFY(isChosen(home.tabs()->tabButton(1)));
    QVERIFY(!isChosen(home.tabs()->tabButton(0)));
  }

  void pastAndCancelledTabsAtTen() {
    // Set before the page is built, so that its load and the sorting into tabs both see ten
    // o'clock.
    Clock::setNowForTests(QDateTime(kDashboardDay, QTime(10, 0)));
    FakeSession session;
    // One record for each case at ten: past and pending, past but cancelled, still to come, and
    // one whose time cannot be read.
    session.server.onJson("GET", "/api/dashboard", R"({"success":true,"upcoming_appointments":[],"today_appointments":[
        {"starts_at":"2025-03-14 09:00:00","customer_name":"Dokuz","service_name":"Fön","staff_name":"Elif","status":"pending"},
        {"starts_at":"2025-03-14 09:30:00","customer_name":"Dokuz Buçuk","status":"cancelled"},
        {"starts_at":"2025-03-14 11:00:00","customer_name":"On Bir","status":"confirmed"},
        {"starts_at":"bozuk","customer_name":"Bozuk","status":"pending"}]})");
    Home home(session);
    QTest::mouseClick(home.tabs()->tabButton(2), Qt::LeftButton);
    // The 09:30 appointment is past as well, but it is cancelled and so appears only under its own
    // tab. The unreadable time does not count as past.
    QCOMPARE(home.titles(), QStringList{"Dokuz"});
    QCOMPARE(home.cell(0, AppointmentListModel::TimeRole), QString("09:00"));
    QCOMPARE(home.cell(0, AppointmentListModel::StatusRole), QString("Bekliyor"));
    QCOMPARE(home.cell(0, AppointmentListModel::SubtitleRole), QString("Fön · Elif"));
    QCOMPARE(home.tabs()->countLabel()->text(), QString("1 kayıt"));
    QTest::mouseClick(home.tabs()->tabButton(4), Qt::LeftButton);
    QCOMPARE(home.titles(), QStringList{"Dokuz Buçuk"});
    QCOMPARE(home.cell(0, AppointmentListModel::StatusRole), QString("İptal"));
    // This record has neither service nor staff, and each missing part shows as a dash.
    QCOMPARE(home.cell(0, AppointmentListModel::SubtitleRole), QString("- · -"));
    QTest::mouseClick(home.tabs()->tabButton(0), Qt::LeftButton);
    // With no upcoming appointments the first tab lists all four of today's. Row 3 is the one with
    // the unreadable time, which keeps its place and shows a dash.
    QCOMPARE(home.cell(3, AppointmentListModel::TimeRole), QString("-"));
  }

  void theSearchFindsCustomerServiceAndPhoneButNotStaff_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("listed");
    // Upper and lower case and the blanks around the text make no difference. Each of the first
    // three rows matches one customer only: "0532" is in the first phone, while the other begins
    // with 0533, and "boya" is part of "Saç Boyama".
    QTest::newRow("name in capitals with blanks") << "  AYŞE " << QStringList{"Ayşe Kaya"};
    QTest::newRow("phone digits") << "0532" << QStringList{"Ayşe Kaya"};
    QTest::newRow("service") << "boya" << QStringList{"Fatma Çelik"};
    // Zeynep is the staff of both appointments, so a search that looked at staff would list two
    // rows instead of none.
    QTest::newRow("staff name") << "zeynep" << QStringList{};
  }
  void theSearchFindsCustomerServiceAndPhoneButNotStaff() {
    QFETCH(QString, typed);
    QFETCH(QStringList, listed);
    FakeSession session;
    session.server.onJson("GET", "/api/dashboard", R"({"success":true,"upcoming_appointments":[
        {"starts_at":"2030-01-01 09:00:00","customer_name":"Ayşe Kaya","customer_phone":"0532 111 22 33","service_name":"Fön","staff_name":"Zeynep"},
        {"starts_at":"2030-01-01 10:00:00","customer_name":"Fatma Çelik","customer_phone":"0533 222","service_name":"Saç Boyama","staff_name":"Zeynep"}]})");
    Home home(session);
    QLineEdit* field = home.tabs()->searchField();
    QCOMPARE(field->placeholderText(), QString("İsim aratabilirsiniz"));
    field->setFocus();
    field->insert(typed);  // as typed (QTest types ASCII only)
    // The list filters while the user types; Enter and "Filtrele" leave it as it is.
    QCOMPARE(home.titles(), listed);
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(home.titles(), listed);
    QTest::mouseClick(home.tabs()->filterButton(), Qt::LeftButton);
    QCOMPARE(home.titles(), listed);
    // The count follows the filtered list and not the number of records loaded.
    QCOMPARE(home.tabs()->countLabel()->text(), QString::number(listed.size()) + " kayıt");
    // Clearing the field brings back both rows without another load, as the search works on the
    // records already held.
    field->clear();
    QCOMPARE(home.titles(), (QStringList{"Ayşe Kaya", "Fatma Çelik"}));
  }

  void moneyCardsAndTheirMask_data() {
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QStringList>("shown");
    // The first three values come from the stats, with 12500.75 written in the Turkish form. The
    // small cards stay at zero in both rows, and their amount has the currency sign behind the
    // number.
    QTest::newRow("with stats")
        << QByteArray(R"({"success":true,"stats":{"today_revenue":12500.75,"today_appointments":14,"customers":3}})")
        << QStringList{"14", "3", "₺12.500,75", "0", "0", "0,00₺"};
    QTest::newRow("without stats") << QByteArray(R"({"success":true})")
                                   << QStringList{"0", "0", "₺0,00", "0", "0", "0,00₺"};
  }
  void moneyCardsAndTheirMask() {
    QFETCH(QByteArray, reply);
    QFETCH(QStringList, shown);
    FakeSession session;
    session.server.onJson("GET", "/api/dashboard", reply);
    Home home(session);
    QCOMPARE(figureValues(*home.screen), shown);
    QStringList titles;
    for (GradientStat* card : home.screen->figureCards()) titles << card->title();
    for (MiniStat* card : home.screen->miniCards()) titles << card->title();
    QCOMPARE(titles, (QStringList{"Günlük Toplam Randevu", "Günlük Yeni Müşteri", "Günlük Kazanç", "Açık Adisyon",
                                  "Aylık Adisyon Sayısı", "Aylık Ürün Satışı"}));

    // The eye sits on the earnings card; the first card, a plain count, has none.
    QToolButton* eye = home.screen->figureCards()[2]->iconButton();
    QVERIFY(eye);
    QVERIFY(!home.screen->figureCards()[0]->iconButton());
    QTest::mouseClick(eye, Qt::LeftButton);
    QStringList masked = shown;
    // One press hides both amounts, the earnings and the monthly product sales, although the
    // button is on only one of the cards. The counts stay readable.
    masked[2] = masked[5] = "••••";
    QCOMPARE(figureValues(*home.screen), masked);
    // A reload keeps the mask.
    QTest::mouseClick(home.screen->refreshButton(), Qt::LeftButton);
    QTRY_VERIFY(!home.screen->state().loading());
    // The second request proves that the values were really loaded again, so the mask checked next
    // has survived a reload.
    QCOMPARE(session.server.requestsTo("/api/dashboard").size(), 2);
    QCOMPARE(figureValues(*home.screen), masked);
    QTest::mouseClick(home.screen->figureCards()[2]->iconButton(), Qt::LeftButton);
    QCOMPARE(figureValues(*home.screen), shown);
  }

  void dayCardsStandInOneRowAbove1100Pixels_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("oneRow");
    // The two widths on either side of the limit: at exactly 1100 the cards still wrap, and one
    // pixel more puts them in one row.
    QTest::newRow("1100") << 1100 << false;
    QTest::newRow("1101") << 1101 << true;
  }
  void dayCardsStandInOneRowAbove1100Pixels() {
    QFETCH(int, row);
    QFETCH(bool, oneRow);
    FakeSession session;
    Home home(session);
    CardRow* cards = home.screen->dayCards();
    // The page's own margins and scroll bar lie between the window's width and the row's.
    const int around = home.screen->width() - cards->width();
    // The window is set so that the row itself, and not the window, gets the tested width.
    home.screen->resize(row + around, 720);
    QTRY_COMPARE(cards->width(), row);
    // Wrapped, the cards take three lines of 110 with two gaps of 12: 3 * 110 + 2 * 12 = 354.
    QTRY_COMPARE(cards->height(), oneRow ? 110 : 354);
    const QList<QWidget*>& all = cards->cards();
    QCOMPARE(all.size(), 4);
    if (oneRow) {
      // Four cards share 1101 pixels less three gaps of 12: 1065 / 4 is 266.25, cut to 266. They
      // start at 0, 278, 556 and 834.
      for (int i = 0; i < 4; ++i) QCOMPARE(all[i]->geometry(), QRect(i * (266 + 12), 0, 266, 110));
    } else {
      // Two cards in a line share 1100 less one gap: 1088 / 2 = 544, so the second starts at 556.
      // The lines are 122 apart, a card's height and a gap.
      QCOMPARE(all[0]->geometry(), QRect(0, 0, 544, 110));
      QCOMPARE(all[1]->geometry(), QRect(556, 0, 544, 110));
      QCOMPARE(all[2]->geometry(), QRect(0, 122, 544, 110));
      QCOMPARE(all[3]->geometry(), QRect(0, 244, 1100, 110));  // the payment card, the whole row
    }
  }

  void aFailedLoadShowsOnlyItsMessageAndYenile() {
    FakeSession session;
    session.server.onJson("GET", "/api/dashboard", R"({"success":false,"message":"Panel verisi alınamadı"})", 500);
    Home home(session);
    QCOMPARE(home.screen->errorLabel()->text(), QString("Panel verisi alınamadı"));
    QVERIFY(home.screen->errorView()->isVisible());
    QVERIFY(!home.screen->contentView()->isVisible());
    QCOMPARE(home.screen->retryButton()->text(), QString("Yenile"));
    QVERIFY(!home.screen->checklist());
    // The checklist makes its own request when it is built. A failed load builds none, so nothing
    // may have been asked here.
    QVERIFY(session.server.requestsTo("/api/onboarding").isEmpty());

    // The same path now answers with a list, so the press on "Yenile" below succeeds and brings
    // the content and the checklist that the failed load left out.
    session.server.onJson("GET", "/api/dashboard", R"({"success":true,"upcoming_appointments":)" + records(2) + "}");
    QTest::mouseClick(home.screen->retryButton(), Qt::LeftButton);
    QTRY_VERIFY(home.screen->contentView()->isVisible());
    QVERIFY(!home.screen->errorView()->isVisible());
    QCOMPARE(home.titles().size(), 2);
    QVERIFY(home.screen->checklist());
    QTRY_COMPARE(session.server.requestsTo("/api/onboarding").size(), 1);
  }

  void anUnreadableReplyShowsTheUnreadableText() {
    FakeSession session;
    // The body is not JSON and so holds no message to show; the page falls back to its fixed text.
    session.server.on("GET", "/api/dashboard", FakeReply{.body = "<html>"});
    Home home(session);
    QCOMPARE(home.screen->errorLabel()->text(), QString("Sunucu yanıtı okunamadı"));
  }

  void quickActionsGoWhereTheySay() {
    FakeSession session;
    Home home(session);
    QStringList labels;
    for (QuickAction* tile : home.screen->quickActions()) {
      labels << tile->text();
      // All the tiles are pressed in turn on the same page, so navigated collects the targets in
      // the order of the labels.
      QTest::mouseClick(tile, Qt::LeftButton);
    }
    QCOMPARE(labels, (QStringList{"Kasa Para\nGiriş-Çıkış", "Grup Ders\nOluştur", "Müşteri\nEkle", "Onay\nBekleyenler",
                                  "Randevu\nTakvimi", "Not\nEkle"}));
    // "Grup Ders" and "Not Ekle" do nothing yet.
    QCOMPARE(home.navigated, (QList<PanelPage>{PanelPage::cashSale, PanelPage::customerNew, PanelPage::appointments,
                                               PanelPage::appointments}));
    for (QuickAction* tile : home.screen->quickActions()) QCOMPARE(tile->width(), 92);
  }

  // While a load runs only the progress indicator shows, a second press starts nothing, and the
  // finished load brings a new checklist.
  void aSlowReloadShowsOnlyProgressAndMakesANewChecklist() {
    FakeSession session;
    Home home(session);
    // A QPointer turns null when its object is deleted, so it can tell a new checklist from the
    // old one kept on.
    QPointer<SetupChecklist> first = home.screen->checklist();
    QVERIFY(first);
    // The first checklist's own read must have arrived, or the reload ends it unsent.
    QTRY_COMPARE(session.server.requestsTo("/api/onboarding").size(), 1);
    // The delay keeps the load running while the checks below look at the page and try to start
    // another.
    session.server.on("GET", "/api/dashboard", FakeReply{.delayMs = 400});
    QTest::mouseClick(home.screen->refreshButton(), Qt::LeftButton);
    QVERIFY(home.screen->progressView()->isVisible());
    QVERIFY(!home.screen->contentView()->isVisible());
    // The old checklist goes as soon as the reload starts, not when the reply arrives.
    QVERIFY(!first);
    // Both ways to reload, the key and the direct call, are tried during the load. The count of 2
    // further down, the first load and the button's, shows that neither sent a request.
    QTest::keyClick(home.screen.get(), Qt::Key_F5);
    home.screen->reload();
    QTRY_VERIFY(home.screen->contentView()->isVisible());
    QCOMPARE(session.server.requestsTo("/api/dashboard").size(), 2);
    QVERIFY(home.screen->checklist());
    QTRY_COMPARE(session.server.requestsTo("/api/onboarding").size(), 2);
  }

  void f5Reloads() {
    FakeSession session;
    Home home(session);
    home.screen->activateWindow();
    // A keyboard shortcut works only in the active window, and the window system may take a moment
    // to activate it.
    QTRY_VERIFY(home.screen->isActiveWindow());
    // The key goes to the search field, so F5 must also reload while the user is typing there.
    QTest::keyClick(home.tabs()->searchField(), Qt::Key_F5);
    QTRY_COMPARE(session.server.requestsTo("/api/dashboard").size(), 2);
    QTRY_VERIFY(!home.screen->state().loading());
  }

  void theBlocksButtonPushesItsPageAndNothingReloads() {
    FakeSession session;
    Home home(session);
    QPushButton* blocks = home.screen->blocksButton();
    QCOMPARE(blocks->text(), QString("İzin / tatil ve takvim blokajları"));
    QTest::mouseClick(blocks, Qt::LeftButton);
    // The pushed page lies on the stack over the home page, whose content is kept below it.
    auto* page = qobject_cast<BusinessToolsScreen*>(PageStack::top(home.screen.get()));
    QVERIFY(page);
    QCOMPARE(page->mode(), QString("calendar"));
    QCOMPARE(page->findChild<QLabel*>("pageTitle")->text(), QString("İzin / tatil ve takvim blokajları"));
    // Waits for the pushed page's own request, so that it is in use before the key is pressed.
    QTRY_COMPARE(session.server.requestsTo("/api/staff").size(), 1);
    // F5 under the pushed page leaves the home page alone.
    QTest::keyClick(page, Qt::Key_F5);
    // Turns null when the page is deleted: the wait below proves that going back destroys the page
    // and does not just hide it.
    QPointer<QWidget> pushed = page;
    QTest::mouseClick(page->backButton(), Qt::LeftButton);
    QTRY_VERIFY(!pushed);
    QVERIFY(home.screen->contentView()->isVisible());
    // Still the first load alone: neither F5 on the pushed page nor the way back has reloaded the
    // home page.
    QCOMPARE(session.server.requestsTo("/api/dashboard").size(), 1);
  }

  void theGreetingFollowsTheSession() {
    // The name is passed as JSON text, quotes included, hence the quotes inside the raw string.
    FakeSession session(R"("ilker şahin")");
    Home home(session);
    // The capitals follow the general rules and not the Turkish ones: "i" becomes "I" without a
    // dot, as in ILKER, while "ş" becomes "Ş".
    QCOMPARE(home.screen->greetingLabel()->text(), QString("Hoş Geldin, ILKER ŞAHIN"));
    // A change of the user reaches the greeting at once, with no reload of the page.
    session.auth->refreshFromUserJson(Json::parse(R"({"id":7,"username":"ece","full_name":"Işık Ay"})"));
    QCOMPARE(home.screen->greetingLabel()->text(), QString("Hoş Geldin, IŞIK AY"));
  }

  void aLongListScrollsInsideItsBox() {
    FakeSession session;
    session.server.onJson("GET", "/api/dashboard", R"({"success":true,"upcoming_appointments":)" + records(300) + "}");
    Home home(session);
    QCOMPARE(home.tabs()->countLabel()->text(), QString("300 kayıt"));
    // The box keeps its height with 300 rows, and the list's own scroll bar gets a range instead
    // of the page growing.
    QCOMPARE(home.tabs()->height(), 420);
    QListView* list = home.tabs()->list();
    QVERIFY(list->verticalScrollBar()->maximum() > 0);
    // For an appointment on another day the date stands on a line above the time; one of the
    // current day shows the time alone.
    QCOMPARE(home.cell(0, AppointmentListModel::TimeRole), QString("01.01.2030\n09:00"));
  }

  // The demo business against the stand-in: its day, and a checklist with the address still missing.
  void theDemoBusinessesDay() {
    DemoSession demo;
    ShellScreen shell(*demo.auth);
    testenv::showAt(&shell, {1280, 720});
    auto* home = qobject_cast<DashboardScreen*>(shell.pageView());
    QVERIFY(home);
    QTRY_VERIFY(!home->state().loading());
    QVERIFY(!home->state().error());
    QCOMPARE(home->greetingLabel()->text(), QString("Hoş Geldin, AYŞE YILMAZ"));
    QCOMPARE(home->figureCards()[2]->value(), QString("₺550,00"));  // the two completed appointments of today
    SetupChecklist* checklist = home->checklist();
    QVERIFY(checklist);
    // The checklist reads its state with a request of its own after the page has loaded, so this
    // needs a second wait.
    QTRY_VERIFY(checklist->state().onboarding().has_value());
    QCOMPARE((QList<bool>{checklist->showsDone(0), checklist->showsDone(1), checklist->showsDone(2)}),
             (QList<bool>{true, true, false}));
    // One open step, the address, is enough to keep the button disabled.
    QVERIFY(!checklist->completeButton()->isEnabled());
    QTest::mouseClick(checklist->stepRow(2), Qt::LeftButton);
    // The step of the missing address leads to the account page, and the shell has changed its
    // page by the time the click returns.
    QCOMPARE(shell.state().page, PanelPage::account);
  }

  // Nothing on the page holds the window wider than a narrow one.
  void aNarrowWindowStaysNarrow() {
    // A very long name makes the greeting the widest text on the page, the case most likely to
    // push the window wider.
    FakeSession session(R"("Çok Uzun Bir Ad Soyad ile Kayıtlı Kullanıcı Hanımefendi")");
    session.server.onJson("GET", "/api/dashboard", R"({"success":true,"upcoming_appointments":)" + records(5) + "}");
    ShellScreen shell(*session.auth);
    testenv::showAt(&shell, {600, 720});
    auto* home = qobject_cast<DashboardScreen*>(shell.pageView());
    QTRY_VERIFY(!home->state().loading());
    // The list and the checklist arrive with the load, so the width is measured only when they are
    // in place.
    QTRY_VERIFY(home->checklist());
    QCOMPARE(shell.width(), 600);
    // The width alone could be 600 only because it was set so; the hint shows that the content
    // itself asks for no more.
    QVERIFY(shell.minimumSizeHint().width() <= 600);
  }

  void screenshots() {
    DemoSession demo;
    // Each size gets a new shell over the same demo session. A QTRY check that fails in here
    // leaves only the lambda, so the next size is still tried.
    const auto shoot = [&](QSize size, const QString& name) {
      ShellScreen shell(*demo.auth);
      testenv::showAt(&shell, size);
      auto* home = qobject_cast<DashboardScreen*>(shell.pageView());
      QTRY_VERIFY(!home->state().loading());
      QTRY_VERIFY(home->checklist() && home->checklist()->state().onboarding());
      // Layout work that is still queued has to be done before the picture is taken; the same
      // holds after the scrolling below.
      QCoreApplication::sendPostedEvents();
      testenv::shot(&shell, name);
      // The second picture shows the lower end of the page, which does not have to fit into the
      // window.
      home->contentView()->verticalScrollBar()->setValue(home->contentView()->verticalScrollBar()->maximum());
      QCoreApplication::sendPostedEvents();
      testenv::shot(&shell, name + "_bottom");
    };
    shoot({1280, 720}, "dashboard_1280");
    shoot({1600, 900}, "dashboard_wide");
    shoot({900, 720}, "dashboard_narrow");
  }
};

// The moc output is included below because the class with Q_OBJECT is declared in this .cpp and
// not in a header.
TENVALO_TEST_MAIN(DashboardScreenTest)
#include "dashboard_screen.moc"
