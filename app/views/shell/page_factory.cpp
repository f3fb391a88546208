/*
 * Turns a page value into a new view by looking it up in a constant table of builder functions.
 * Each builder gets the whole context, so a view used for several pages can read from context.page
 * which one was asked for. Values that the table lacks fall through to PendingPage.
 */
#include "views/shell/page_factory.h"

#include "views/calendar/appointments_screen.h"
#include "views/calendar/notes_screen.h"
#include "views/customers/customer_groups_screen.h"
#include "views/customers/customers_screen.h"
#include "views/customers/surveys_screen.h"
#include "views/messaging/bulk_message_screen.h"
#include "views/messaging/message_templates_screen.h"
#include "views/reports/customer_report_screen.h"
#include "views/reports/product_report_screen.h"
#include "views/reports/service_report_screen.h"
#include "views/reports/staff_commission_report_screen.h"
#include "views/reports/status_report_screen.h"
#include "views/sales/invoices_screen.h"
#include "views/session/account_menu_screen.h"
#include "views/session/linked_accounts_screen.h"
#include "views/shell/dashboard_screen.h"
#include "views/shell/pending_page.h"
#include "views/staff/staff_screen.h"
#include "views/stock/brands_screen.h"
#include "views/stock/product_categories_screen.h"
#include "views/stock/products_screen.h"
#include "views/stock/suppliers_screen.h"
#include "views/stock/warehouses_screen.h"

#include <QWidget>

#include <algorithm>
#include <array>

namespace {

using PageBuilder = QWidget* (*)(const PageContext&);

// Holds a plain function pointer and no state, which lets the whole table be a compile-time
// constant.
struct PageEntry {
  PanelPage page;
  PageBuilder build;
};

// Gives every screen class the one signature the table needs. A class fits if it can be
// constructed from a PageContext alone, so further constructor parameters need defaults.
template <typename Page>
QWidget* make(const PageContext& context) {
  // No parent is passed, so the view belongs to the caller until it is put into a layout or
  // another widget.
  return new Page(context);
}

// A command, never current; built only so that every value builds something.
QWidget* blank(const PageContext&) { return new QWidget; }

// One line a page; a value without a line shows the pending page with its title and way back.
constexpr std::array kPages{
    PageEntry{PanelPage::home, make<DashboardScreen>},
    PageEntry{PanelPage::appointments, make<AppointmentsScreen>},
    PageEntry{PanelPage::customers, make<CustomersScreen>},
    PageEntry{PanelPage::customerNew, make<CustomersScreen>},
    PageEntry{PanelPage::notes, make<NotesScreen>},
    PageEntry{PanelPage::messageTemplates, make<MessageTemplatesScreen>},
    PageEntry{PanelPage::bulkMessage, make<BulkMessageScreen>},
    PageEntry{PanelPage::customerGroups, make<CustomerGroupsScreen>},
    PageEntry{PanelPage::surveys, make<SurveysScreen>},
    PageEntry{PanelPage::changeFirm, make<LinkedAccountsScreen>},
    PageEntry{PanelPage::changePassword, make<AccountMenuScreen>},
    PageEntry{PanelPage::social, make<AccountMenuScreen>},
    PageEntry{PanelPage::suppliers, make<SuppliersScreen>},
    PageEntry{PanelPage::brands, make<BrandsScreen>},
    PageEntry{PanelPage::warehouse, make<WarehousesScreen>},
    PageEntry{PanelPage::categories, make<ProductCategoriesScreen>},
    PageEntry{PanelPage::products, make<ProductsScreen>},
    PageEntry{PanelPage::reportCustomer, make<CustomerReportScreen>},
    PageEntry{PanelPage::reportProduct, make<ProductReportScreen>},
    PageEntry{PanelPage::reportService, make<ServiceReportScreen>},
    PageEntry{PanelPage::reportStatus, make<StatusReportScreen>},
    PageEntry{PanelPage::reportStaff, make<StaffCommissionReportScreen>},
    PageEntry{PanelPage::cashSale, make<InvoicesScreen>},
    PageEntry{PanelPage::staff, make<StaffScreen>},
    PageEntry{PanelPage::lock, blank},
};

}  // namespace

// Keeps no views: two calls for the same page give two separate widgets. For example,
// changePassword and social each build their own AccountMenuScreen.
QWidget* buildPage(const PageContext& context) {
  // The search stops at the first match, so a second line for the same page would never be
  // reached.
  const auto* entry =
      std::find_if(kPages.begin(), kPages.end(), [&](const PageEntry& e) { return e.page == context.page; });
  return entry != kPages.end() ? entry->build(context) : make<PendingPage>(context);
}
