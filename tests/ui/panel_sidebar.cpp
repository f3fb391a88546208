/*
 * Checks the side panel's groups, highlights, search, collapsing and reports of chosen pages,
 * first on its own and then inside the real shell. Most tests build a Panel, click its tiles or
 * sub rows, and compare the open group, the visible rows and the list of reported pages. The panel
 * only reports a choice; the current page changes when setCurrent is called, which follow() does
 * in place of a shell. The last test logs in against a fake server and drives the same panel
 * through ShellScreen, where the shell makes that step.
 */
#include "support/panel_page_type.h"
#include "support/runner/test_main.h"
#include "views/reports/staff_commission_report_screen.h"
#include "views/reports/status_report_screen.h"
#include "views/shell/shell_screen.h"
#include "support/await.h"
#include "support/fake_http_server.h"
#include "support/test_env.h"
#include "support/ui/shot.h"
#include "tenvalo_app.h"
#include "views/shell/panel_sidebar.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

// A panel on its own, recording what it reports to the shell.
struct Panel {
  // The callbacks write to chosen and toggles, which are declared after the widget and so are not
  // yet built while it is; they may run only once construction is over. Without a toggle the panel
  // gets an empty function, the case that disables its collapse button.
  explicit Panel(PanelPage current, bool collapsed = false, bool withToggle = true)
      : widget(
            current, [this](PanelPage p) { chosen.append(p); }, collapsed,
            withToggle ? std::function<void()>([this] { ++toggles; }) : std::function<void()>(), &host) {
    host.resize(400, 900);
    // Only the height is set: the panel keeps the width it chose for itself, which the tests
    // compare with 260 or 72. The host's 400 leaves room for both.
    widget.resize(widget.width(), 900);
    host.show();
  }
  // What a shell does with a choice: it becomes the current page.
  void follow() { widget.setCurrent(chosen.last()); }
  // Lists labels in the order of panelEntries(), so the expected lists must follow that order too.
  // isVisibleTo asks about the row's state inside the panel, whether or not the window itself is
  // on screen.
  QStringList visibleSubRows() const {
    QStringList labels;
    for (const PanelEntry& e : panelEntries())
      for (const PanelSubEntry& sub : e.pages)
        if (widget.subRow(sub.label)->isVisibleTo(&widget)) labels << sub.label;
    return labels;
  }
  // Gives the first selected sub row in panel order, or an empty string when none is selected.
  QString selectedSubRow() const {
    for (const PanelEntry& e : panelEntries())
      for (const PanelSubEntry& sub : e.pages)
        if (widget.subRow(sub.label)->isSelected()) return sub.label;
    return {};
  }

  // Must stay above widget: the host is the widget's parent, so it has to exist first and be
  // destroyed last. The widget then leaves its parent before the host deletes its remaining
  // children.
  QWidget host;
  PanelSidebar widget;
  QList<PanelPage> chosen;
  int toggles = 0;
};

// These are the labels tile() looks up, not the group names openGroup() returns: the tile "RAPOR"
// belongs to the group "report".
const QString kReport = QStringLiteral("RAPOR");
const QString kCustomer = QStringLiteral("MÜŞTERİ");
const QString kSettings = QStringLiteral("AYARLAR");

}  // namespace

// Qt Test runs each private slot as a test; a slot ending in _data fills the table for its
// namesake, which then runs once per row.
class PanelSidebarTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { TenvaloApp::prepareApplication(); }

  void createdWithTheGroupOfTheCurrentPage_data() {
    QTest::addColumn<PanelPage>("current");
    QTest::addColumn<QString>("openGroup");
    QTest::addColumn<QStringList>("visible");
    QTest::newRow("home: nothing open") << PanelPage::home << QString() << QStringList();
    QTest::newRow("customer list") << PanelPage::customers << "customer"
                                   << QStringList{"YENİ MÜŞTERİ", "MÜŞTERİLER", "MÜŞTERİ GRUBU"};
    QTest::newRow("service prices") << PanelPage::servicePrices << "settings"
                                    << QStringList{"HİZMET FİYATLARI", "ŞİRKET AYARLARI", "İLETİ ŞABLONLARI",
                                                   "ENTEGRASYONLAR"};
    QTest::newRow("page outside the panel") << PanelPage::notes << QString() << QStringList();
  }
  void createdWithTheGroupOfTheCurrentPage() {
    QFETCH(PanelPage, current);
    QFETCH(QString, openGroup);
    QFETCH(QStringList, visible);
    Panel panel(current);
    // No open group becomes an empty string here, which is how the table's rows write it.
    QCOMPARE(panel.widget.openGroup().value_or(QString()), openGroup);
    QCOMPARE(panel.visibleSubRows(), visible);
  }

  void currentPageIsHighlighted_data() {
    QTest::addColumn<PanelPage>("current");
    QTest::addColumn<QStringList>("selectedTiles");
    QTest::addColumn<QString>("selectedSubRow");
    QTest::newRow("plain entry") << PanelPage::packages << QStringList{"PAKET TANIMI"} << QString();
    // A page inside a group marks two things at once: the group's tile and its own sub row.
    QTest::newRow("page in a group") << PanelPage::reportProduct << QStringList{"RAPOR"} << "ÜRÜN RAPORU";
    QTest::newRow("menu page: nothing") << PanelPage::account << QStringList() << QString();
  }
  void currentPageIsHighlighted() {
    QFETCH(PanelPage, current);
    QFETCH(QStringList, selectedTiles);
    QFETCH(QString, selectedSubRow);
    Panel panel(current);
    // Collects every selected tile rather than looking at the expected one, so an extra highlight
    // fails the test as well.
    QStringList selected;
    for (const PanelEntry& e : panelEntries())
      if (panel.widget.tile(e.label)->isSelected()) selected << e.label;
    QCOMPARE(selected, selectedTiles);
    QCOMPARE(panel.selectedSubRow(), selectedSubRow);
    // The lock entry is a command and never reads as the current page.
    QVERIFY(!panel.widget.tile("EKRANI KİLİTLE")->isSelected());
  }

  void openingAGroupClosesTheOpenOne() {
    Panel panel(PanelPage::customers);
    QTest::mouseClick(panel.widget.tile(kSettings), Qt::LeftButton);
    QCOMPARE(*panel.widget.openGroup(), QStringLiteral("settings"));
    QVERIFY(!panel.widget.subRow("MÜŞTERİLER")->isVisibleTo(&panel.widget));
    QVERIFY(panel.widget.subRow("ŞİRKET AYARLARI")->isVisibleTo(&panel.widget));
    QVERIFY(panel.chosen.isEmpty());  // a group header only opens and closes
    // The open group's header is highlighted, and so is the group of the current page.
    QVERIFY(panel.widget.tile(kSettings)->isSelected());
    QVERIFY(panel.widget.tile(kCustomer)->isSelected());
    QCOMPARE(panel.widget.tile(kSettings)->trailing(), QStringLiteral("keyboard_arrow_down"));
  }

  // The highlight follows the current page, not the open state: closing the group changes the
  // arrow and hides the rows, but the header stays selected. A second click opens the group again.
  void closingTheCurrentGroupLeavesItsHeaderHighlighted() {
    Panel panel(PanelPage::customers);
    QTest::mouseClick(panel.widget.tile(kCustomer), Qt::LeftButton);
    QVERIFY(!panel.widget.openGroup());
    QVERIFY(panel.visibleSubRows().isEmpty());
    QVERIFY(panel.widget.tile(kCustomer)->isSelected());
    QCOMPARE(panel.widget.tile(kCustomer)->trailing(), QStringLiteral("keyboard_arrow_right"));
    QTest::mouseClick(panel.widget.tile(kCustomer), Qt::LeftButton);
    QCOMPARE(*panel.widget.openGroup(), QStringLiteral("customer"));
  }

  // Moving to a page in a group opens that group, while moving to a page outside all groups leaves
  // things as they were. So reportStaff to home keeps "report" open, and home to staff keeps
  // everything closed.
  void openGroupFollowsTheCurrentPage_data() {
    QTest::addColumn<PanelPage>("start");
    QTest::addColumn<PanelPage>("next");
    QTest::addColumn<QString>("openGroup");
    QTest::newRow("report to home keeps the report group") << PanelPage::reportStaff << PanelPage::home << "report";
    QTest::newRow("to a page of another group") << PanelPage::customers << PanelPage::brands << "product";
    QTest::newRow("home to a group page") << PanelPage::home << PanelPage::integrations << "settings";
    QTest::newRow("plain to plain stays closed") << PanelPage::home << PanelPage::staff << QString();
  }
  void openGroupFollowsTheCurrentPage() {
    QFETCH(PanelPage, start);
    QFETCH(PanelPage, next);
    QFETCH(QString, openGroup);
    Panel panel(start);
    panel.widget.setCurrent(next);
    QCOMPARE(panel.widget.openGroup().value_or(QString()), openGroup);
  }

  // The other half of that rule: a group the user has closed is not opened again by a move to a
  // page outside it.
  void aClosedGroupStaysClosedWhileThePageStaysOutsideIt() {
    Panel panel(PanelPage::reportStaff);
    QTest::mouseClick(panel.widget.tile(kReport), Qt::LeftButton);
    panel.widget.setCurrent(PanelPage::home);
    QVERIFY(!panel.widget.openGroup());
  }

  void rowsReportTheirPages_data() {
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("subRow");
    QTest::addColumn<PanelPage>("page");
    QTest::newRow("plain entry") << "KASA / SATIŞ" << false << PanelPage::cashSale;
    QTest::newRow("page of an open group") << "HİZMET FİYATLARI" << true << PanelPage::servicePrices;
    QTest::newRow("screen lock") << "EKRANI KİLİTLE" << false << PanelPage::lock;
    QTest::newRow("support") << "DESTEK" << false << PanelPage::support;
  }
  void rowsReportTheirPages() {
    QFETCH(QString, label);
    QFETCH(bool, subRow);
    QFETCH(PanelPage, page);
    // Starts on a settings page so that the settings group is open and its sub row can be clicked.
    Panel panel(PanelPage::companySettings);
    QAbstractButton* row = subRow ? static_cast<QAbstractButton*>(panel.widget.subRow(label))
                                  : static_cast<QAbstractButton*>(panel.widget.tile(label));
    QVERIFY(row);
    QTest::mouseClick(row, Qt::LeftButton);
    // Comparing the whole list also proves that one click reports exactly one page.
    QCOMPARE(panel.chosen, QList<PanelPage>{page});
  }

  void searchEnterOpensTheCustomerListAndKeepsTheText() {
    Panel panel(PanelPage::home);
    QLineEdit* search = panel.widget.searchField();
    QCOMPARE(search->placeholderText(), QStringLiteral("Müşteri arayın..."));
    QTest::keyClicks(search, "Ayla");
    QVERIFY(panel.chosen.isEmpty());
    QTest::keyClick(search, Qt::Key_Return);
    QCOMPARE(panel.chosen, QList<PanelPage>{PanelPage::customers});
    QCOMPARE(search->text(), QStringLiteral("Ayla"));
  }

  void collapsedPanelShowsIconsOnly() {
    Panel panel(PanelPage::customers, true);
    // A panel created collapsed has its narrow width at once; only a later change is animated, so
    // no waiting is needed here.
    QCOMPARE(panel.widget.width(), 72);
    QVERIFY(!panel.widget.searchField()->isVisibleTo(&panel.widget));
    QVERIFY(panel.visibleSubRows().isEmpty());
    QVERIFY(panel.widget.tile(kCustomer)->isCollapsed());
    QVERIFY(panel.widget.tile(kCustomer)->isSelected());
    QVERIFY(panel.widget.tile(kCustomer)->trailing().isEmpty());
    testenv::shot(&panel.widget, "panel_sidebar_collapsed");
  }

  void collapsedGroupTapOpensTheGroupOnItsFirstPage_data() {
    QTest::addColumn<PanelPage>("start");
    QTest::newRow("from home") << PanelPage::home;
    // Already on the group's first page with the group open: it must not end up closed.
    QTest::newRow("already there") << PanelPage::reportStaff;
  }
  // In the collapsed panel a group's tile reports the group's first page instead of opening or
  // closing it. follow() then makes that page current, which opens the group or leaves it open,
  // and expanding shows its row selected.
  void collapsedGroupTapOpensTheGroupOnItsFirstPage() {
    QFETCH(PanelPage, start);
    Panel panel(start, true);
    QTest::mouseClick(panel.widget.tile(kReport), Qt::LeftButton);
    QCOMPARE(panel.chosen, QList<PanelPage>{PanelPage::reportStaff});
    panel.follow();
    QCOMPARE(*panel.widget.openGroup(), QStringLiteral("report"));
    panel.widget.setCollapsed(false);
    QTRY_COMPARE(panel.widget.width(), 260);
    QCOMPARE(panel.selectedSubRow(), QStringLiteral("PERSONEL HAKEDİŞ"));
    QVERIFY(panel.widget.subRow("PERSONEL HAKEDİŞ")->isVisibleTo(&panel.widget));
  }

  void widthChangesWithAnAnimation() {
    Panel panel(PanelPage::home);
    QCOMPARE(panel.widget.width(), 260);
    QElapsedTimer clock;
    clock.start();
    panel.widget.setCollapsed(true);
    // Not at once: the width moves over the animation's time.
    QCOMPARE(panel.widget.width(), 260);
    QTRY_COMPARE(panel.widget.width(), 72);
    // The lower bound is 150 ms, 180 less 30 of slack for timing. The wait polls, so the measured
    // time can run over, and no upper bound is checked.
    QVERIFY(clock.elapsed() >= 180 - 30);
    QVERIFY(!panel.widget.searchField()->isVisibleTo(&panel.widget));
    panel.widget.setCollapsed(false);
    QTRY_COMPARE(panel.widget.width(), 260);
    QVERIFY(panel.widget.searchField()->isVisibleTo(&panel.widget));
  }

  void collapseButtonRunsTheToggleOrIsDisabled_data() {
    QTest::addColumn<bool>("withToggle");
    QTest::newRow("beside the page") << true;
    QTest::newRow("in the drawer") << false;
  }
  void collapseButtonRunsTheToggleOrIsDisabled() {
    QFETCH(bool, withToggle);
    Panel panel(PanelPage::home, false, withToggle);
    QToolButton* chevron = panel.widget.collapseButton();
    QVERIFY(chevron->isVisibleTo(&panel.widget));
    QCOMPARE(chevron->isEnabled(), withToggle);
    QTest::mouseClick(chevron, Qt::LeftButton);
    // A click on the disabled button must not reach the callback, so the count stays 0 in the
    // drawer.
    QCOMPARE(panel.toggles, withToggle ? 1 : 0);
    // The panel never collapses itself: the shell decides.
    QCOMPARE(panel.widget.isCollapsed(), false);
  }

  // Wired to the shell: "Geri Dön" from a report, and the collapsed chart icon.
  void backFromAReportLeavesTheReportGroupOpen() {
    // The order of these locals matters: the shell is handed *auth, so it is declared last and
    // destroyed first, before the session and the server.
    FakeHttpServer server;
    server.onJson("POST", "/api/auth/login",
                  R"({"success":true,"token":"t","user":{"id":1,"username":"u","full_name":"Ece"},"firm":null})");
    testenv::Sandbox sandbox;
    auto auth = sandbox.auth(server.baseUrl());
    QVERIFY(testenv::await(auth->login("u", "p")));
    ShellScreen shell(*auth);
    shell.resize(1280, 720);
    shell.show();
    // The group has to be opened first, since its sub rows are hidden while it is closed.
    QTest::mouseClick(shell.sidebar()->tile(kReport), Qt::LeftButton);
    QTest::mouseClick(shell.sidebar()->subRow("DURUM RAPORU"), Qt::LeftButton);
    QCOMPARE(shell.state().page, PanelPage::reportStatus);
    auto* page = qobject_cast<StatusReportScreen*>(shell.pageView());
    // Proves that the shell built the status report's screen, and guards the call on page below.
    QVERIFY(page);
    QTest::mouseClick(page->backButton(), Qt::LeftButton);
    QCOMPARE(shell.state().page, PanelPage::home);
    QCOMPARE(*shell.sidebar()->openGroup(), QStringLiteral("report"));
    QVERIFY(shell.sidebar()->subRow("DURUM RAPORU")->isVisibleTo(shell.sidebar()));
    QVERIFY(!shell.sidebar()->subRow("DURUM RAPORU")->isSelected());

    // Collapsed: the chart icon opens the staff commission report with the report group.
    QTest::mouseClick(shell.sidebar()->collapseButton(), Qt::LeftButton);
    QVERIFY(shell.state().collapsed);
    // Waits for the animation to end, so the click lands on a tile in its final place.
    QTRY_COMPARE(shell.sidebar()->width(), 72);
    // The report group is still open from before, so this click also shows that a collapsed tile
    // goes to the page and does not close the group.
    QTest::mouseClick(shell.sidebar()->tile(kReport), Qt::LeftButton);
    QCOMPARE(shell.state().page, PanelPage::reportStaff);
    QVERIFY(qobject_cast<StaffCommissionReportScreen*>(shell.pageView()));
    QCOMPARE(*shell.sidebar()->openGroup(), QStringLiteral("report"));
    QVERIFY(shell.sidebar()->tile(kReport)->isSelected());
    // The home page's calls end before the session goes.
    testenv::settle();
  }
};

// The moc file is included after this because the Q_OBJECT class is defined in a .cpp; without it
// the class's meta-object code would be missing at link time.
TENVALO_TEST_MAIN(PanelSidebarTest)
#include "panel_sidebar.moc"
