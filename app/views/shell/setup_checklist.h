// The "İlk kurulum" card at the top of the home page: the three set-up steps as the server counts
// them, the finish, and no space at all once the server says the set-up is finished.
#pragma once

#include "core/shell/panel_page.h"
#include "core/shell/setup_checklist_state.h"

#include <QList>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>

class AuthService;
class BusyButton;
class QLabel;
class QPushButton;

class SetupChecklist : public QWidget {
  Q_OBJECT
 public:
  // Loads at once; onOpen switches the shell to a step's page.
  SetupChecklist(AuthService& auth, std::function<void(PanelPage)> onOpen, QWidget* parent = nullptr);

  // GET /onboarding; the newest load's answer is shown.
  QCoro::Task<void> load();
  // POST /onboarding, then a load.
  QCoro::Task<void> complete();

  const SetupChecklistState& state() const { return state_; }
  QLabel* errorLabel() const { return error_; }
  QPushButton* stepRow(int index) const { return steps_.value(index); }
  // Whether the step's row shows its ticked circle.
  bool showsDone(int index) const;
  BusyButton* completeButton() const { return complete_; }
  QPushButton* refreshButton() const { return refresh_; }
  QPushButton* onlineBookingButton() const { return online_; }

 private:
  void refresh();
  void open(PanelPage page);

  AuthService& auth_;
  std::function<void(PanelPage)> onOpen_;
  SetupChecklistState state_;
  QLabel* error_;
  QList<QPushButton*> steps_;
  QList<QLabel*> marks_;
  BusyButton* complete_;
  QPushButton* refresh_;
  QPushButton* online_;
};
