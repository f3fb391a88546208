// Every page the shell builds, and every dialog a page opens on a button, under every fault mode
// of the stand-in: each settles within the client's time-out and the suite's wait limit, leaves no
// progress indicator running and survives being left while its calls are under way.
#include "core/async.h"
#include "support/panel_page_type.h"
#include "support/runner/test_main.h"
#include "support/sessions.h"
#include "support/ui/list_pages.h"
#include "support/ui/soak.h"
#include "support/ui/widgets.h"
#include "tenvalo_app.h"
#include "ui/list_page_frame.h"
#include "views/calendar/appointments_screen.h"
#include "views/calendar/business_tools_screen.h"
#include "views/catalogue/services_screen.h"
#include "views/customers/customers_screen.h"
#include "views/reports/report_parts.h"
#include "views/sales/invoices_screen.h"
#include "views/settings/integrations_screen.h"
#include "views/settings/online_booking_screen.h"
#include "views/settings/support_screen.h"
#include "views/shell/page_factory.h"
#include "views/staff/staff_screen.h"
#include "views/stock/products_screen.h"

#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

namespace {

// The client's time-out under the delay mode alone: short, so that mode costs little; the soak waits
// on state, never on this.
constexpr int kTimeoutMs = 400;

// The dialogs a page opens on a button without typing; a new one joins with one line here.
struct ButtonDialog {
  const char* name;
  PanelPage page;
  void (*open)(QWidget* page);
};

// The list pages' "new" button, and the edit and delete buttons of their first row.
void pressNew(QWidget* page) {
  if (auto* frame = page->findChild<ListPageFrame*>()) frame->newButton()->click();
}
template <RowAction action>
void pressFirstRow(QWidget* page) {
  if (auto* frame = page->findChild<ListPageFrame*>()) testenv::clickRowAction(frame->list(), 0, action);
}
constexpr auto pressFirstEdit = pressFirstRow<RowAction::edit>;
constexpr auto pressFirstRemove = pressFirstRow<RowAction::remove>;

void pressNewCustomer(QWidget* page) {
  if (auto* screen = qobject_cast<CustomersScreen*>(page)) screen->newButton()->click();
}
// The customer table's first row, as activating it does.
void openFirstCustomer(QWidget* page) {
  if (auto* screen = qobject_cast<CustomersScreen*>(page)) screen->openRow(0);
}

void pressNewProduct(QWidget* page) {
  if (auto* screen = qobject_cast<ProductsScreen*>(page)) screen->newButton()->click();
}
void openFirstProduct(QWidget* page) {
  if (auto* screen = qobject_cast<ProductsScreen*>(page)) screen->openRow(0);
}

// The customer area's short-list pages: their "new" button and their first tile's icons.
void pressTilePageNew(QWidget* page) {
  if (auto* button = page->findChild<QPushButton*>(QStringLiteral("newButton"))) button->click();
}
template <RowAction action>
void pressFirstTile(QWidget* page) {
  if (auto* list = page->findChild<RecordListView*>()) testenv::clickRowAction(list, 0, action);
}

// The detail dialog of the day's first appointment, as tapping its block does.
void openFirstAppointment(QWidget* page) {
  auto* screen = qobject_cast<AppointmentsScreen*>(page);
  if (!screen || !screen->appointments()) return;
  for (const DayAppointment& appointment : *screen->appointments())
    if (appointment.id) return screen->openAppointment(*appointment.id);
}

// The service catalogue's editor (new, from the first main category; and the first service's),
// and its ready-made services.
void openNewService(QWidget* page) {
  if (auto* button = page->findChild<QToolButton*>(QStringLiteral("addServiceButton"))) button->click();
}
void openFirstService(QWidget* page) {
  auto* screen = qobject_cast<ServicesScreen*>(page);
  auto* table = page->findChild<QTableView*>(QStringLiteral("servicesTable"));
  if (!screen || !table) return;
  if (QMenu* menu = screen->openServiceMenu(table, 0)) {
    menu->actions().constFirst()->trigger();
    menu->close();
  }
}
void openReadyMade(QWidget* page) {
  if (auto* screen = qobject_cast<ServicesScreen*>(page)) screen->templatesButton()->click();
}

// The cash desk's first invoice, as tapping its row does.
void openFirstInvoice(QWidget* page) {
  if (auto* screen = qobject_cast<InvoicesScreen*>(page)) startDetached(screen->openDetail(0));
}

// The staff form on the first listed member. The page's fetch before it fails under a fault by
// design (the form never opens on a record it could not read), so the form is opened on the row.
void openFirstStaffMember(QWidget* page) {
  auto* screen = qobject_cast<StaffScreen*>(page);
  if (screen && screen->frame()->list()->model()->rowCount() > 0)
    startDetached(screen->showForm(screen->frame()->record(0)));
}

const ButtonDialog kButtonDialogs[] = {
    {"new customer", PanelPage::customers, pressNewCustomer},
    {"customer form", PanelPage::customers, openFirstCustomer},
    {"new appointment", PanelPage::appointments,
     [](QWidget* page) {
       if (auto* screen = qobject_cast<AppointmentsScreen*>(page)) screen->newButton()->click();
     }},
    {"appointment detail", PanelPage::appointments, openFirstAppointment},
    {"new supplier", PanelPage::suppliers, pressNew},
    {"supplier edit", PanelPage::suppliers, pressFirstEdit},
    {"supplier deletion", PanelPage::suppliers, pressFirstRemove},
    {"new brand", PanelPage::brands, pressNew},
    {"brand edit", PanelPage::brands, pressFirstEdit},
    {"brand deletion", PanelPage::brands, pressFirstRemove},
    {"new warehouse", PanelPage::warehouse, pressNew},
    {"warehouse edit", PanelPage::warehouse, pressFirstEdit},
    {"warehouse deletion", PanelPage::warehouse, pressFirstRemove},
    {"new product category", PanelPage::categories, pressNew},
    {"product category edit", PanelPage::categories, pressFirstEdit},
    {"product category deletion", PanelPage::categories, pressFirstRemove},
    {"new service", PanelPage::services, openNewService},
    {"service edit", PanelPage::services, openFirstService},
    {"ready-made services", PanelPage::servicePrices, openReadyMade},
    {"new staff member", PanelPage::staff, pressNew},
    {"staff member edit", PanelPage::staff, openFirstStaffMember},
    {"staff member made passive", PanelPage::staff, pressFirstRemove},
    {"new message template", PanelPage::messageTemplates, pressTilePageNew},
    {"message template edit", PanelPage::messageTemplates, pressFirstTile<RowAction::edit>},
    {"message template deletion", PanelPage::messageTemplates, pressFirstTile<RowAction::remove>},
    {"new product", PanelPage::products, pressNewProduct},
    {"product edit", PanelPage::products, openFirstProduct},
    {"new package", PanelPage::packages, pressNew},
    {"package edit", PanelPage::packages, pressFirstEdit},
    {"package deletion", PanelPage::packages, pressFirstRemove},
    {"new customer group", PanelPage::customerGroups, pressTilePageNew},
    {"customer group edit", PanelPage::customerGroups, pressFirstTile<RowAction::edit>},
    {"customer group deletion", PanelPage::customerGroups, pressFirstTile<RowAction::remove>},
    {"new survey", PanelPage::surveys, pressTilePageNew},
    {"survey deletion", PanelPage::surveys, pressFirstTile<RowAction::remove>},
    {"new support request", PanelPage::support,
     [](QWidget* page) {
       if (auto* screen = qobject_cast<SupportScreen*>(page)) screen->createButton()->click();
     }},
    {"new review", PanelPage::onlineBooking,
     [](QWidget* page) {
       if (auto* screen = qobject_cast<OnlineBookingScreen*>(page)) screen->addButton()->click();
     }},
    {"review edit", PanelPage::onlineBooking,
     [](QWidget* page) {
       if (auto* screen = qobject_cast<OnlineBookingScreen*>(page))
         testenv::clickRowAction(screen->reviewList(), 0, RowAction::edit);
     }},
    {"new picture", PanelPage::onlineBooking,
     [](QWidget* page) {
       if (auto* screen = qobject_cast<OnlineBookingScreen*>(page)) {
         screen->chooseTab(OnlineBookingScreen::galleryTab);
         screen->addButton()->click();
       }
     }},
    {"integration settings", PanelPage::integrations,
     [](QWidget* page) {
       auto* screen = qobject_cast<IntegrationsScreen*>(page);
       if (screen && screen->cardButton(0)) screen->cardButton(0)->click();
     }},
    {"new accounting integration", PanelPage::integrations,
     [](QWidget* page) {
       if (auto* screen = qobject_cast<IntegrationsScreen*>(page)) screen->emptyAddButton()->click();
     }},
    {"report date picker", PanelPage::reportStaff,
     [](QWidget* page) {
       if (auto* dates = page->findChild<ReportDates*>()) dates->fromField()->click();
     }},
    {"retail sale", PanelPage::cashSale,
     [](QWidget* page) {
       if (auto* screen = qobject_cast<InvoicesScreen*>(page)) screen->retailButton()->click();
     }},
    {"customer sale", PanelPage::cashSale,
     [](QWidget* page) {
       if (auto* screen = qobject_cast<InvoicesScreen*>(page)) screen->customerButton()->click();
     }},
    {"invoice detail", PanelPage::cashSale, openFirstInvoice},
};

// Pages pushed over the shell rather than chosen in its panel; a new one joins with one line here.
struct PushedPage {
  const char* name;
  QWidget* (*build)(AuthService& auth);
};
const PushedPage kPushedPages[] = {
    {"calendar blocks",
     [](AuthService& auth) -> QWidget* { return new BusinessToolsScreen(PageContext{PanelPage::home, auth}); }},
};

QString pageName(PanelPage page) { return panelPageText(page).section(QLatin1Char('.'), 1); }

}  // namespace

class FaultSoakTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    TenvaloApp::prepareApplication();
    session_ = std::make_unique<testenv::DemoSession>();
    soak_ = std::make_unique<testenv::FaultSoak>(session_->server, *session_->auth, kTimeoutMs);
  }
  void cleanupTestCase() {
    soak_.reset();
    session_.reset();
  }

  void everyPageUnderEveryFault_data() {
    QTest::addColumn<PanelPage>("page");
    QTest::addColumn<int>("mode");
    const auto modes = testenv::faultModes(kTimeoutMs);
    for (const PanelPage page : allPanelPages())
      for (int m = 0; m < modes.size(); ++m)
        QTest::addRow("%s/%s", qPrintable(pageName(page)), qPrintable(modes[m].name)) << page << m;
  }
  void everyPageUnderEveryFault() {
    QFETCH(PanelPage, page);
    QFETCH(int, mode);
    const QString failure = soak_->soakView(testenv::faultModes(kTimeoutMs).at(mode), [&] { return build(page); });
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
  }

  void everyPushedPageUnderEveryFault_data() {
    QTest::addColumn<int>("pushed");
    QTest::addColumn<int>("mode");
    const auto modes = testenv::faultModes(kTimeoutMs);
    for (int p = 0; p < int(std::size(kPushedPages)); ++p)
      for (int m = 0; m < modes.size(); ++m)
        QTest::addRow("%s/%s", kPushedPages[p].name, qPrintable(modes[m].name)) << p << m;
  }
  void everyPushedPageUnderEveryFault() {
    QFETCH(int, pushed);
    QFETCH(int, mode);
    const QString failure = soak_->soakView(testenv::faultModes(kTimeoutMs).at(mode),
                                            [&] { return kPushedPages[pushed].build(*session_->auth); });
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
  }

  void everyButtonDialogUnderEveryFault_data() {
    QTest::addColumn<int>("dialog");
    QTest::addColumn<int>("mode");
    const auto modes = testenv::faultModes(kTimeoutMs);
    for (int d = 0; d < int(std::size(kButtonDialogs)); ++d)
      for (int m = 0; m < modes.size(); ++m)
        QTest::addRow("%s/%s", kButtonDialogs[d].name, qPrintable(modes[m].name)) << d << m;
  }
  void everyButtonDialogUnderEveryFault() {
    QFETCH(int, dialog);
    QFETCH(int, mode);
    const ButtonDialog& entry = kButtonDialogs[dialog];
    const QString failure = soak_->soakDialog(testenv::faultModes(kTimeoutMs).at(mode),
                                              [&] { return build(entry.page); }, entry.open);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
  }

 private:
  QWidget* build(PanelPage page) {
    return buildPage(PageContext{page, *session_->auth, [] {}, [](PanelPage) {}});
  }

  std::unique_ptr<testenv::DemoSession> session_;
  std::unique_ptr<testenv::FaultSoak> soak_;
};

TENVALO_TEST_MAIN(FaultSoakTest)
#include "fault_soak.moc"
