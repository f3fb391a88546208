// The home page of the shell: set-up checklist, the day's figures, quick actions and the
// appointment box, all from one GET /dashboard.
#pragma once

#include "core/shell/dashboard_state.h"
#include "core/shell/panel_page.h"
#include "views/shell/setup_checklist.h"
#include "ui/page_context.h"

#include <QPointer>
#include <QScrollArea>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>

class AppointmentTabs;
class AuthService;
class CardRow;
class GradientStat;
class MiniStat;
class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class QuickAction;

class DashboardScreen : public QWidget {
  Q_OBJECT
 public:
  // onNavigate switches the shell; the page loads at once.
  explicit DashboardScreen(const PageContext& context, QWidget* parent = nullptr);

  // GET /dashboard. Only the progress indicator shows meanwhile, and every load makes a new checklist.
  QCoro::Task<void> load();
  // "Yenile", F5 and the refresh button: a load, unless one runs.
  void reload();

  const DashboardScreenState& state() const { return state_; }

  // What the page shows, for tests.
  QWidget* progressView() const { return progress_; }
  QWidget* errorView() const { return errorView_; }
  QLabel* errorLabel() const { return errorText_; }
  QPushButton* retryButton() const { return retry_; }
  QScrollArea* contentView() const { return content_; }
  SetupChecklist* checklist() const { return checklist_; }
  QPushButton* blocksButton() const { return blocks_; }
  QToolButton* refreshButton() const { return refresh_; }
  QLabel* greetingLabel() const { return greeting_; }
  CardRow* dayCards() const { return dayCards_; }
  const QList<GradientStat*>& figureCards() const { return figures_; }
  const QList<MiniStat*>& miniCards() const { return minis_; }
  const QList<QuickAction*>& quickActions() const { return actions_; }
  AppointmentTabs* appointmentTabs() const { return tabs_; }

 private:
  QWidget* buildContent();
  void showState();
  void refreshGreeting();
  void refreshFigures();
  void refreshList();
  void replaceChecklist();
  void navigate(PanelPage page);
  void openCalendarBlocks();

  AuthService& auth_;
  std::function<void(PanelPage)> onNavigate_;
  DashboardScreenState state_;

  QStackedWidget* stack_;
  QWidget* progress_;
  QWidget* errorView_;
  QLabel* errorText_;
  QPushButton* retry_;
  QScrollArea* content_;
  QVBoxLayout* checklistSlot_ = nullptr;
  QPointer<SetupChecklist> checklist_;
  QPushButton* blocks_ = nullptr;
  QToolButton* refresh_ = nullptr;
  QLabel* greeting_ = nullptr;
  CardRow* dayCards_ = nullptr;
  QList<GradientStat*> figures_;
  QList<MiniStat*> minis_;
  QList<QuickAction*> actions_;
  AppointmentTabs* tabs_ = nullptr;
};
