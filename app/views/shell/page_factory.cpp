#include "views/shell/page_factory.h"

#include "views/calendar/appointments_screen.h"
#include "views/shell/pending_page.h"

#include <QWidget>

#include <algorithm>
#include <array>

namespace {

using PageBuilder = QWidget* (*)(const PageContext&);

struct PageEntry {
  PanelPage page;
  PageBuilder build;
};

// A page whose own view is not built yet: its title and, unless it has none, the way back.
QWidget* pending(const PageContext& c) { return new PendingPage(pageTitle(c.page), c.back); }
QWidget* pendingWithoutBack(const PageContext& c) { return new PendingPage(pageTitle(c.page), nullptr); }

// One line a page; a value without a line shows the pending page with its way back.
constexpr std::array kPages{
    PageEntry{PanelPage::home, pendingWithoutBack},
    PageEntry{PanelPage::appointments, [](const PageContext& c) -> QWidget* { return new AppointmentsScreen(c.auth); }},
    PageEntry{PanelPage::changeFirm, pendingWithoutBack},
    // A command, never current; built only so that every value builds something.
    PageEntry{PanelPage::lock, [](const PageContext&) -> QWidget* { return new QWidget; }},
};

}  // namespace

QWidget* buildPage(const PageContext& context) {
  const auto* entry =
      std::find_if(kPages.begin(), kPages.end(), [&](const PageEntry& e) { return e.page == context.page; });
  return entry != kPages.end() ? entry->build(context) : pending(context);
}
