// The dialog that books an appointment: customer, date, staff member, free slot, service line,
// an optional package sale, a note, and the save.
#pragma once

#include "core/calendar/appointment_form.h"
#include "core/json.h"
#include "services/auth_service.h"
#include "ui/form_kit.h"

#include <QDateTime>
#include <QDialog>

#include <QCoro/QCoroTask>

#include <optional>
#include <utility>

class BusyButton;
class CustomerCard;
class FieldBinder;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QTimer;
class QToolButton;
class ResponsiveRow;
class Spinner;

class AppointmentCreateDialog : public QDialog {
  Q_OBJECT
 public:
  AppointmentCreateDialog(AuthService& auth, Json staff, DayAppointments appointments, std::optional<qint64> staffId,
                          QDateTime startsAt, QWidget* parent = nullptr);
  ~AppointmentCreateDialog() override;

  const AppointmentCreateDialogState& state() const { return state_; }
  const SettledChoice& settled() const { return settled_; }
  bool isLoading() const { return state_.loading(); }
  bool isSaving() const { return state_.saving(); }
  bool isSearching() const { return state_.searching; }
  const std::optional<QString>& error() const { return state_.error(); }
  const Json& results() const { return state_.results; }
  const Json& customerPackages() const { return state_.customerPackages; }
  bool fieldsSideBySide() const;
  // The pause between a change of the search text and its search.
  const QTimer* searchTimer() const { return debounce_; }

  // The first and last day the date picker offers at that moment.
  static std::pair<QDate, QDate> dateRange(const QDateTime& now);

  // What the controls call; public so tests can drive a step the pointer cannot reach easily.
  void pickDate(QDate day);
  QCoro::Task<void> openPackageMode();
  QCoro::Task<void> save();

 signals:
  // A customer search got its answer (or failed), whether or not the text still asks for it.
  void searchAnswered(const QString& q);

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QCoro::Task<void> bootstrap();
  QCoro::Task<void> searchCustomers(QString q);
  QCoro::Task<void> loadCustomerPackages();
  // False when the load failed (its message is then the error).
  QCoro::Task<bool> loadDayAppointments(QDate day);
  QCoro::Task<void> fetchDayAppointments(QDate day);
  QCoro::Task<void> openDatePicker();

  void onCustomerQueryChanged(const QString& text);
  void pickCustomer(int index);
  void startNewCustomer();
  void clearCustomer();
  void onServiceChanged(std::optional<qint64> id);
  // Refreshes after a step that may have set the red line under the form, bringing it into view.
  void refreshShowingError();
  QString slotText(const QDateTime& slot) const;

  void buildView();
  QWidget* buildCustomerField();
  QWidget* buildDateField();
  QWidget* buildStaffField();
  QWidget* buildTimeField();
  QWidget* buildServiceTable();
  QWidget* buildTotals();
  QWidget* buildFooter();
  void showResults();
  // Settles the state and brings every control in line with it, without re-triggering them.
  void refresh();
  void fillStaff(ElidingComboBox* combo, bool firstNameOnly);
  void fillSlots(ElidingComboBox* combo);

  AuthService& auth_;
  AppointmentCreateDialogState state_;
  SettledChoice settled_;
  bool lineInputsStale_ = true;
  bool revealError_ = false;
  QString pendingQuery_;
  QTimer* debounce_;
  FieldBinder* binder_;

  QStackedWidget* pages_ = nullptr;
  QScrollArea* body_ = nullptr;
  ResponsiveRow* fieldsRow_ = nullptr;
  QWidget* searchBox_ = nullptr;
  QLineEdit* search_ = nullptr;
  Spinner* searchSpinner_ = nullptr;
  QListWidget* resultList_ = nullptr;
  QFrame* offer_ = nullptr;
  QLabel* offerText_ = nullptr;
  CustomerCard* card_ = nullptr;
  QLineEdit* phone_ = nullptr;
  QPushButton* dateButton_ = nullptr;
  ElidingComboBox* staffCombo_ = nullptr;
  ElidingComboBox* timeCombo_ = nullptr;
  ElidingComboBox* serviceCombo_ = nullptr;
  QWidget* serviceTable_ = nullptr;
  QLabel* lineLabel_ = nullptr;
  QLineEdit* lineMinutes_ = nullptr;
  QLineEdit* linePrice_ = nullptr;
  QLineEdit* lineVat_ = nullptr;
  ElidingComboBox* lineStaff_ = nullptr;
  ElidingComboBox* lineTime_ = nullptr;
  QLabel* packageNotice_ = nullptr;
  QPlainTextEdit* notes_ = nullptr;
  QLabel* unitPrice_ = nullptr;
  QLabel* vatAmount_ = nullptr;
  QLabel* grandTotal_ = nullptr;
  QLabel* errorLabel_ = nullptr;
  QPushButton* packageButton_ = nullptr;
  BusyButton* saveButton_ = nullptr;
};

// Opens the dialog over parent and resumes with true once the server created the appointment.
QCoro::Task<bool> showAppointmentCreateDialog(AuthService& auth, QWidget* parent, Json staff,
                                              DayAppointments appointments, std::optional<qint64> staffId,
                                              QDateTime startsAt);
