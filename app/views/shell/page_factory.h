// The view each shell page shows: one line a page in page_factory.cpp.
#pragma once

#include "core/shell/panel_page.h"  // allPanelPages(): every value the factory builds

#include <functional>

class AuthService;
class QWidget;

// What a page may take from the shell when it is built.
struct PageContext {
  PanelPage page;
  AuthService& auth;
  // The page's "Geri Dön"; resolved when pressed, so it follows the shell's current value.
  std::function<void()> back;
  // The shell's navigation, for the pages that switch the shell themselves (the dashboard).
  std::function<void(PanelPage)> navigate;
};

// A new view for context.page; every value of allPanelPages() builds one.
QWidget* buildPage(const PageContext& context);
