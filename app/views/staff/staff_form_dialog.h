// The staff member's add and edit form: identity, role and colour; job, services; working days
// and hours; pay. It sends the whole record itself, shows a refusal in red with everything typed
// kept, and after a save that made a login shows the user name and temporary password once.
#pragma once

#include "core/json.h"
#include "core/staff/staff_form.h"
#include "ui/form_dialog_frame.h"
#include "ui/form_kit.h"

#include <QCoro/QCoroTask>

#include <optional>

class AuthService;
class QAbstractItemModel;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTableView;

class StaffFormDialog : public FormDialogFrame {
  Q_OBJECT
 public:
  static constexpr int kStaffWidth = 860;

  StaffFormDialog(AuthService& auth, std::optional<Json> member, QWidget* parent = nullptr);

  // The checklist's groups: the category tree, or the plain service list when it gives none.
  QCoro::Task<void> loadServices();
  QCoro::Task<void> save();
  const StaffFormDialogState& state() const { return state_; }

  QLineEdit* nameField() const { return name_; }
  QLineEdit* phoneField() const { return phone_; }
  QLineEdit* emailField() const { return email_; }
  QLineEdit* tcField() const { return tc_; }
  QPushButton* birthDateButton() const { return birth_; }
  ElidingComboBox* roleChoice() const { return role_; }
  ElidingComboBox* genderChoice() const { return gender_; }
  QLineEdit* colorField() const { return color_; }
  QColor swatchColor() const;
  QLineEdit* titleField() const { return title_; }
  QPlainTextEdit* jobField() const { return job_; }
  QTableView* servicesTable() const { return services_; }
  QAbstractItemModel* servicesModel() const;
  QPushButton* selectAllButton() const { return selectAll_; }
  QLabel* counterLabel() const { return counter_; }
  // The checklist's face: progress, the red no-services text, or the table.
  QWidget* shownChecklist() const;
  QList<QPushButton*> dayChips() const { return days_; }
  QPushButton* startButton() const { return start_; }
  QPushButton* endButton() const { return end_; }
  QLineEdit* salaryField() const { return salary_; }
  QList<ElidingComboBox*> rateChoices() const { return rates_; }

 signals:
  void servicesLoaded();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QWidget* identityRows();
  QWidget* jobSection();
  QWidget* daysSection();
  QWidget* paySection();
  QCoro::Task<void> pickBirthDate();
  QCoro::Task<void> pickTime(bool start);
  void refresh();
  void refreshChecklist();
  void refreshDays();

  AuthService& auth_;
  StaffFormDialogState state_;
  bool picking_ = false;

  QLineEdit* name_;
  QLineEdit* phone_;
  QLineEdit* email_;
  QLineEdit* tc_;
  QPushButton* birth_;
  ElidingComboBox* role_;
  ElidingComboBox* gender_;
  QLineEdit* color_;
  QLineEdit* title_;
  QPlainTextEdit* job_;
  QStackedWidget* checklist_;
  QWidget* loadingServices_;
  QLabel* noServices_;
  QWidget* servicesBox_;
  QTableView* services_;
  QPushButton* selectAll_;
  QLabel* counter_;
  QList<QPushButton*> days_;
  QPushButton* start_;
  QPushButton* end_;
  QLineEdit* salary_;
  QList<ElidingComboBox*> rates_;
};
