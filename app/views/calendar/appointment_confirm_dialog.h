// The dialog of one listed appointment: its detail, the service line, and the update,
// confirmation and cancellation.
#pragma once

#include "core/calendar/appointment_detail.h"
#include "core/json.h"
#include "ui/form_kit.h"

#include <QDialog>

#include <QCoro/QCoroTask>

class AppointmentInfoCells;
class AuthService;
class FieldBinder;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QWidget;

class AppointmentConfirmDialog : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kMaxWidth = 960;
  static constexpr double kMaxHeightShare = 0.92;
  static constexpr int kOneRowAbove = 720;
  static constexpr int kStaffBoxMostWidth = 180;

  AppointmentConfirmDialog(AuthService& auth, const Json& appointment, const Json& staff, QWidget* parent = nullptr);

  const AppointmentConfirmDialogState& state() const { return state_; }
  bool isLoading() const { return state_.loading(); }
  bool isSaving() const { return state_.saving(); }
  const std::optional<QString>& error() const { return state_.error(); }
  // The information cells share one row (else two to a line).
  bool cellsInOneRow() const;

  QCoro::Task<void> save(bool confirm);
  QCoro::Task<void> cancel();

 public slots:
  // Escape and the close button: true when the server already took a change.
  void reject() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QCoro::Task<void> loadDetail();
  void buildView();
  QWidget* buildBody();
  QWidget* buildServiceTable();
  QWidget* buildTotals();
  QWidget* buildFooter();
  void fillFromState();
  void refresh();
  void refreshTotals();

  AuthService& auth_;
  AppointmentConfirmDialogState state_;
  std::optional<QString> revealed_;  // the error line's text when it was last scrolled into view
  FieldBinder* binder_;

  QStackedWidget* pages_ = nullptr;
  QWidget* loadingPage_ = nullptr;
  QLabel* failure_ = nullptr;
  QScrollArea* body_ = nullptr;
  AppointmentInfoCells* cells_ = nullptr;
  QPlainTextEdit* notes_ = nullptr;
  QLabel* serviceLabel_ = nullptr;
  QLineEdit* price_ = nullptr;
  QLineEdit* vat_ = nullptr;
  QLineEdit* quantity_ = nullptr;
  ElidingComboBox* staff_ = nullptr;
  QLabel* time_ = nullptr;
  QLabel* unitPrice_ = nullptr;
  QLabel* vatAmount_ = nullptr;
  QLabel* total_ = nullptr;
  QLabel* errorLabel_ = nullptr;
  QWidget* footer_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QPushButton* update_ = nullptr;
  QPushButton* confirm_ = nullptr;
};

// Opens the dialog over parent (a tap outside does not close it) and resumes with true once the
// server took a change of the appointment; false when it was closed without one.
QCoro::Task<bool> showAppointmentConfirmDialog(AuthService& auth, QWidget* parent, Json appointment, Json staff);
