// The signed-in shell: side panel (or drawer), top bar and the current page; the lock and the
// account menu are views of their own (lock_view, account_menu), the pages come from page_factory.
#pragma once

#include "core/shell/panel_page.h"
#include "views/shell/lock_view.h"

#include <QFrame>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class AuthService;
class PanelSidebar;
class QLabel;
class QVBoxLayout;
class ShellDrawer;

// A small rounded figure of the top bar: optional green dot, icon, label.
class TopChip : public QFrame {
  Q_OBJECT
 public:
  TopChip(const QString& icon, const QColor& color, const QString& label, bool live, QWidget* parent = nullptr);
  QString label() const;
  bool isLive() const { return live_; }

 private:
  QLabel* label_;
  bool live_;
};

// What the shell shows, apart from the views themselves.
struct ShellScreenState {
  PanelPage page = PanelPage::home;
  bool collapsed = false;
  bool locked = false;
  std::optional<QString> unlockError;
  bool unlocking = false;
};

class ShellScreen : public QWidget {
  Q_OBJECT
 public:
  // At least this wide: the side panel stands beside the page; narrower: it lives in a drawer.
  static constexpr int kWideMinWidth = 960;

  explicit ShellScreen(AuthService& auth, QWidget* parent = nullptr);

  // Switches the shell from its own controls or from outside the page; `lock` locks the screen and
  // keeps the page value; going to the current page changes nothing.
  void go(PanelPage page);
  // Tests the lock's password; one test at a time.
  QCoro::Task<void> tryUnlock();

  const ShellScreenState& state() const { return state_; }
  bool isWide() const { return wide_; }
  // The view of the current page (null while locked).
  QWidget* pageView() const { return pageView_; }
  // The panel beside the page, or the drawer's panel while the drawer is open; null otherwise.
  PanelSidebar* sidebar() const;
  bool drawerOpen() const;
  void openDrawer();
  void closeDrawer();
  LockView* lockView() const { return lockView_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  // A new view of the current page, from the page factory.
  QWidget* buildCurrentPage();
  std::function<void()> backAction();
  // Whether the page being left may go at once or asked for the switch itself (the pages' own
  // navigation, as the dashboard's, and their back buttons).
  enum class Leaving { now, afterReturn };
  void switchTo(PanelPage page, Leaving leaving);
  void retirePage(Leaving leaving);
  void showPage(QWidget* view);
  void goBack();

  void applyLayout();
  void buildSidebar();
  void rebuildTopBar();
  QWidget* accountButton();
  void openAccountMenu(QWidget* anchor);
  void toggleCollapsed();

  void lockScreen();
  void unlockScreen();
  void refreshLockView();
  void runUnlock();

  AuthService& auth_;
  ShellScreenState state_;
  bool wide_ = true;

  QWidget* shellView_ = nullptr;
  QWidget* sidebarSlot_ = nullptr;
  QPointer<PanelSidebar> sidebar_;
  QFrame* topBar_ = nullptr;
  QVBoxLayout* pageHost_ = nullptr;
  QPointer<QWidget> pageView_;
  QPointer<ShellDrawer> drawer_;

  QPointer<LockView> lockView_;
};
