#include "views/shell/page_factory.h"

#include "views/calendar/appointments_screen.h"
#include "views/calendar/notes_screen.h"
#include "views/customers/customers_screen.h"
#include "views/session/account_menu_screen.h"
#include "views/session/linked_accounts_screen.h"
#include "views/shell/dashboard_screen.h"
#include "views/shell/pending_page.h"
#include "views/stock/brands_screen.h"
#include "views/stock/product_categories_screen.h"
#include "views/stock/suppliers_screen.h"
#include "views/stock/warehouses_screen.h"

#include <QWidget>

#include <algorithm>
#include <array>

namespace {

using PageBuilder = QWidget* (*)(const PageContext&);

struct PageEntry {
  PanelPage page;
  PageBuilder build;
};

// A page whose own view is not built yet: its title and the way back.
QWidget* pending(const PageContext& c) { return new PendingPage(pageTitle(c.page), c.back); }

// One line a page; a value without a line shows the pending page with its way back.
constexpr std::array kPages{
    PageEntry{PanelPage::home,
              [](const PageContext& c) -> QWidget* { return new DashboardScreen(c.auth, c.navigate); }},
    PageEntry{PanelPage::appointments, [](const PageContext& c) -> QWidget* { return new AppointmentsScreen(c.auth); }},
    PageEntry{PanelPage::customers,
              [](const PageContext& c) -> QWidget* { return new CustomersScreen(c.auth, c.back, false); }},
    PageEntry{PanelPage::customerNew,
              [](const PageContext& c) -> QWidget* { return new CustomersScreen(c.auth, c.back, true); }},
    PageEntry{PanelPage::notes, [](const PageContext& c) -> QWidget* { return new NotesScreen(c.auth, c.back); }},
    PageEntry{PanelPage::changeFirm, [](const PageContext& c) -> QWidget* { return new LinkedAccountsScreen(c.auth); }},
    PageEntry{PanelPage::changePassword,
              [](const PageContext& c) -> QWidget* {
                return new AccountMenuScreen(c.auth, AccountSection::changePassword, c.back);
              }},
    PageEntry{
        PanelPage::social,
        [](const PageContext& c) -> QWidget* { return new AccountMenuScreen(c.auth, AccountSection::social, c.back); }},
    PageEntry{PanelPage::suppliers,
              [](const PageContext& c) -> QWidget* { return new SuppliersScreen(c.auth, c.back); }},
    PageEntry{PanelPage::brands, [](const PageContext& c) -> QWidget* { return new BrandsScreen(c.auth, c.back); }},
    PageEntry{PanelPage::warehouse,
              [](const PageContext& c) -> QWidget* { return new WarehousesScreen(c.auth, c.back); }},
    PageEntry{PanelPage::categories,
              [](const PageContext& c) -> QWidget* { return new ProductCategoriesScreen(c.auth, c.back); }},
    // A command, never current; built only so that every value builds something.
    PageEntry{PanelPage::lock, [](const PageContext&) -> QWidget* { return new QWidget; }},
};

}  // namespace

QWidget* buildPage(const PageContext& context) {
  const auto* entry =
      std::find_if(kPages.begin(), kPages.end(), [&](const PageEntry& e) { return e.page == context.page; });
  return entry != kPages.end() ? entry->build(context) : pending(context);
}
