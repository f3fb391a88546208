/*
 * Pins down the rules of the panel's pages: their order and text form, the group each sits in,
 * their rows and titles, which moves keep the page view, and how the open group and the greeting
 * come about. A slot ending in _data fills a table of named rows, and Qt runs the slot of the same
 * name once per row, which fetches the columns by name. The open group is tested by replaying
 * short step lists on a PanelSidebarState; the rest calls functions that need no object. The class
 * has no fields, so nothing passes from one test to the next.
 */
#include "core/shell/panel_page.h"

#include "support/panel_page_type.h"
#include "support/runner/test_main.h"

#include <QSet>

class PanelPageTest : public QObject {
  Q_OBJECT
 private slots:
  // The list is written out by hand and compared item by item, so adding, removing or moving a
  // page fails here until this list follows.
  void valuesInOrderWithTheirTextForm() {
    const QStringList expected{"home",          "customerNew",   "customers",       "customerGroups",
                               "appointments",  "cashSale",      "services",        "products",
                               "suppliers",     "brands",        "warehouse",       "surveys",
                               "categories",    "packages",      "staff",           "bulkMessage",
                               "onlineBooking", "servicePrices", "companySettings", "messageTemplates",
                               "integrations",  "reportStaff",   "reportCustomer",  "reportProduct",
                               "reportService", "reportStatus",  "support",         "account",
                               "notes",         "changeFirm",    "changePassword",  "social",
                               "lock"};
    QStringList texts;
    for (PanelPage p : allPanelPages()) texts << panelPageText(p);
    QStringList prefixed;
    // The text form is the bare name behind a fixed prefix, as in PanelPage.home.
    for (const QString& name : expected) prefixed << QStringLiteral("PanelPage.") + name;
    QCOMPARE(texts, prefixed);
  }

  void groupFor_data() {
    QTest::addColumn<PanelPage>("page");
    QTest::addColumn<QString>("group");
    QTest::newRow("home") << PanelPage::home << QString();
    QTest::newRow("customerNew") << PanelPage::customerNew << "customer";
    QTest::newRow("customerGroups") << PanelPage::customerGroups << "customer";
    QTest::newRow("appointments") << PanelPage::appointments << QString();
    QTest::newRow("services") << PanelPage::services << "product";
    QTest::newRow("surveys") << PanelPage::surveys << "product";
    QTest::newRow("categories") << PanelPage::categories << "product";
    QTest::newRow("packages") << PanelPage::packages << QString();
    QTest::newRow("servicePrices") << PanelPage::servicePrices << "settings";
    QTest::newRow("integrations") << PanelPage::integrations << "settings";
    QTest::newRow("reportStaff") << PanelPage::reportStaff << "report";
    QTest::newRow("reportStatus") << PanelPage::reportStatus << "report";
    QTest::newRow("support") << PanelPage::support << QString();
    QTest::newRow("account") << PanelPage::account << QString();
    QTest::newRow("lock") << PanelPage::lock << QString();
  }
  void groupFor() {
    QFETCH(PanelPage, page);
    QFETCH(QString, group);
    // A page outside all groups gives no value, which is compared as an empty string; the data
    // rows write it as QString().
    QCOMPARE(PanelSidebarState::groupFor(page).value_or(QString()), group);
  }

  void everyPanelPageHasExactlyOneRow() {
    QList<PanelPage> listed;
    QStringList labels;
    for (const PanelEntry& e : panelEntries()) {
      labels << e.label;
      // A group's own row leads to no page, so only its sub-entries are counted.
      if (!e.isGroup()) listed << e.page;
      for (const PanelSubEntry& sub : e.pages) {
        listed << sub.page;
        labels << sub.label;
      }
    }
    // Only the account menu's own pages stay out of the panel.
    const QSet<PanelPage> menuOnly{PanelPage::account, PanelPage::notes, PanelPage::changeFirm,
                                   PanelPage::changePassword, PanelPage::social};
    // Counting catches both mistakes: a page listed twice gives 2, a forgotten one gives 0. The
    // lock page is not in the menu set, so it needs a row too.
    for (PanelPage p : allPanelPages()) QCOMPARE(listed.count(p), menuOnly.contains(p) ? 0 : 1);
    // Written in capitals already: a lower-case letter slipped into a label shows here.
    for (const QString& label : labels) QCOMPARE(label, label.toUpper());
    // Only top-level rows count here; a group is one row however many pages it holds.
    QCOMPARE(panelEntries().size(), 13);
  }

  // Pages with a row in the panel have titles in capitals, while the two that live in the account
  // menu alone have mixed case.
  void pageTitles_data() {
    QTest::addColumn<PanelPage>("page");
    QTest::addColumn<QString>("title");
    QTest::newRow("plain entry") << PanelPage::staff << "PERSONEL";
    QTest::newRow("page in a group") << PanelPage::messageTemplates << "İLETİ ŞABLONLARI";
    QTest::newRow("customer form") << PanelPage::customerNew << "YENİ MÜŞTERİ";
    QTest::newRow("menu page") << PanelPage::changePassword << "Şifre Değiştir";
    QTest::newRow("linked accounts") << PanelPage::changeFirm << "İşletme Değiştir";
  }
  void pageTitles() {
    QFETCH(PanelPage, page);
    QFETCH(QString, title);
    QCOMPARE(pageTitle(page), title);
  }

  // The answer does not follow the groups: services and servicePrices lie in different groups and
  // keep the view both ways, while customers and customerNew share a group and do not.
  void keepsPageView_data() {
    QTest::addColumn<PanelPage>("from");
    QTest::addColumn<PanelPage>("to");
    QTest::addColumn<bool>("keeps");
    QTest::newRow("same page") << PanelPage::products << PanelPage::products << true;
    QTest::newRow("services to prices") << PanelPage::services << PanelPage::servicePrices << true;
    QTest::newRow("prices to services") << PanelPage::servicePrices << PanelPage::services << true;
    QTest::newRow("new customer to list") << PanelPage::customerNew << PanelPage::customers << false;
    QTest::newRow("list to new customer") << PanelPage::customers << PanelPage::customerNew << false;
    QTest::newRow("another page") << PanelPage::services << PanelPage::products << false;
    QTest::newRow("two account sections") << PanelPage::changePassword << PanelPage::social << false;
  }
  void keepsPageView() {
    QFETCH(PanelPage, from);
    QFETCH(PanelPage, to);
    QFETCH(bool, keeps);
    // The leading :: is needed, because inside the class the slot of the same name hides the free
    // function.
    QCOMPARE(::keepsPageView(from, to), keeps);
  }

  // Steps: "t:<key>" toggles a group, "c:<index>" gives the panel a new current page.
  void openGroupRules_data() {
    QTest::addColumn<PanelPage>("start");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("open");
    // Builds the step from the enum value itself, so the rows stay right when pages are reordered.
    const auto at = [](PanelPage p) { return QStringLiteral("c:%1").arg(int(p)); };
    QTest::newRow("home opens nothing") << PanelPage::home << QStringList() << QString();
    QTest::newRow("created on a report") << PanelPage::reportService << QStringList() << "report";
    QTest::newRow("opening one closes the other") << PanelPage::customers << QStringList{"t:settings"} << "settings";
    QTest::newRow("toggle closes the open one") << PanelPage::customers << QStringList{"t:customer"} << QString();
    QTest::newRow("report to home stays open")
        << PanelPage::reportStaff << QStringList{at(PanelPage::home)} << "report";
    // The toggle closes the report group, and staff belongs to no group, so following it neither
    // opens nor closes anything.
    QTest::newRow("closed stays closed outside groups")
        << PanelPage::reportStaff << QStringList{"t:report", at(PanelPage::staff)} << QString();
    QTest::newRow("a page of a group reopens it")
        << PanelPage::customers << QStringList{"t:customer", at(PanelPage::customerGroups)} << "customer";
    // The customer group is open from the start page; following warehouse opens product in its
    // place, as one group at most is open.
    QTest::newRow("a page of another group moves it")
        << PanelPage::customers << QStringList{at(PanelPage::warehouse)} << "product";
  }
  void openGroupRules() {
    QFETCH(PanelPage, start);
    QFETCH(QStringList, steps);
    QFETCH(QString, open);
    PanelSidebarState state(start);
    for (const QString& step : steps) {
      // Both prefixes are two characters long, hence mid(2). A step without "t:" is read as a page
      // number.
      if (step.startsWith("t:"))
        state.toggle(step.mid(2));
      else
        state.follow(static_cast<PanelPage>(step.mid(2).toInt()));
    }
    QCOMPARE(state.openGroup().value_or(QString()), open);
  }

  void firstNameAndInitial_data() {
    QTest::addColumn<bool>("hasUser");
    QTest::addColumn<QString>("fullName");
    QTest::addColumn<QString>("greeting");
    QTest::addColumn<QString>("initial");
    // The language-independent mapping: i becomes I, never İ.
    QTest::newRow("dotted i") << true << "ilker Demir"
                              << "Selam, ILKER"
                              << "I";
    QTest::newRow("one word") << true << "Şule"
                              << "Selam, ŞULE"
                              << "Ş";
    QTest::newRow("empty") << true << ""
                           << "Selam, "
                           << "U";
    // The first name ends at the first space and the text is not trimmed, so " Ece" gives an empty
    // name, and the initial falls back to U as for an empty one.
    QTest::newRow("leading space") << true << " Ece"
                                   << "Selam, "
                                   << "U";
    QTest::newRow("no user") << false << ""
                             << "Selam, KULLANICI"
                             << "K";
  }
  void firstNameAndInitial() {
    QFETCH(bool, hasUser);
    QFETCH(QString, fullName);
    QFETCH(QString, greeting);
    QFETCH(QString, initial);
    // No user and a user with an empty name give different results, so the flag decides between
    // nullopt and a value. The explicit optional gives both branches a common type.
    const QString first = firstName(hasUser ? std::optional<QString>(fullName) : std::nullopt);
    // The local variable of the same name hides the function, so :: is needed here as well.
    QCOMPARE(::greeting(first), greeting);
    QCOMPARE(nameInitial(first), initial);
  }
};

TENVALO_TEST_MAIN(PanelPageTest)
#include "panel_page.moc"
