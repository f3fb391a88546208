// The top bar's account menu: the account pages, the lock and the sign-out, in a popup just below
// the account button.
#pragma once

#include "core/shell/panel_page.h"

#include <QFrame>

#include <functional>

class AccountMenu : public QFrame {
  Q_OBJECT
 public:
  // go switches the shell (the lock entry passes PanelPage::lock); signOut ends the session.
  AccountMenu(QWidget* parent, std::function<void(PanelPage)> go, std::function<void()> signOut);

  // Shows the menu below the anchor, its right edge on the anchor's.
  void popUnder(QWidget* anchor);
};
