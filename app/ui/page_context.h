// What a page may take from the shell when it is built. Every page's constructor is
// (const PageContext&, QWidget* parent = nullptr).
#pragma once

#include "core/shell/panel_page.h"

#include <functional>

class AuthService;

struct PageContext {
  PanelPage page;
  AuthService& auth;
  // The page's "Geri Dön"; resolved when pressed, so it follows the shell's current value.
  std::function<void()> back = {};
  // The shell's navigation, for the pages that switch the shell themselves (the dashboard).
  std::function<void(PanelPage)> navigate = {};
};
