// The customer form: a modal dialog with five tabs that loads an existing customer and sends the
// whole record back in one request. A form whose load failed shows the failure with "Tekrar Dene"
// and "Kapat" only, so it can never save empty fields over the stored customer.
#pragma once

#include "core/customers/customer_form.h"
#include "ui/form_kit.h"

#include <QDialog>

#include <QCoro/QCoroTask>

#include <optional>

class AuthService;
class BusyButton;
class FieldBinder;
class FormItemsTab;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class RetryView;
class TextLimit;
class QStackedWidget;
class QTabWidget;
class QToolButton;

class CustomerFormScreen : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kWidth = 920;

  CustomerFormScreen(AuthService& auth, std::optional<qint64> customerId, QWidget* parent = nullptr);

  // Opens the form over parent's window; true after a save, false when it was closed. A click
  // outside does not close it.
  static QCoro::Task<bool> showAsDialog(AuthService& auth, QWidget* parent, std::optional<qint64> customerId);

  QCoro::Task<void> load();
  QCoro::Task<void> save();

  const CustomerFormState& state() const { return state_; }
  QStackedWidget* views() const { return views_; }
  QWidget* loadingView() const { return loading_; }
  QWidget* errorView() const;
  QWidget* formView() const { return form_; }
  QLabel* errorLabel() const;
  QPushButton* retryButton() const;
  QPushButton* errorCloseButton() const { return errorClose_; }
  QLabel* titleLabel() const { return title_; }
  QToolButton* closeIcon() const { return close_; }
  QTabWidget* tabs() const { return tabs_; }
  BusyButton* saveButton() const { return save_; }
  QLineEdit* nameField() const { return name_; }
  QLineEdit* phoneField() const { return phone_; }
  QLineEdit* identityField() const { return identity_; }
  QLineEdit* codeField() const { return code_; }
  QLineEdit* emailField() const { return email_; }
  QLineEdit* taxOfficeField() const { return taxOffice_; }
  QLineEdit* taxNumberField() const { return taxNumber_; }
  QPlainTextEdit* noteBox() const { return note_; }
  QPlainTextEdit* addressBox() const { return address_; }
  QPlainTextEdit* extraBox() const { return extra_; }
  QLabel* counterLabel() const { return counter_; }
  QPushButton* noteChip() const { return noteChip_; }
  QPushButton* privateNoteChip() const { return privateChip_; }
  ElidingComboBox* genderChoice() const { return gender_; }
  ElidingComboBox* cityChoice() const { return city_; }
  ElidingComboBox* districtChoice() const { return district_; }
  QCheckBox* activeBox() const { return active_; }
  QCheckBox* smsBox() const { return sms_; }
  QCheckBox* whatsappBox() const { return whatsapp_; }
  QCheckBox* emailBox() const { return mail_; }
  QCheckBox* specialDaysBox() const { return specialDays_; }
  FormItemsTab* formItemsTab() const { return items_; }

 protected:
  void showEvent(QShowEvent* event) override;
  // Escape does nothing: only the close icon closes the form, so what was typed is not lost.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QWidget* buildForm();
  QWidget* identityTab();
  QWidget* addressTab();
  QWidget* notificationsTab();
  QWidget* otherTab();
  void fill();  // the fields from the state, after a load
  void setNoteMode(int mode);
  void fillDistricts();

  AuthService& auth_;
  CustomerFormState state_;
  FieldBinder* binder_;
  int noteMode_ = 0;
  TextLimit* noteLimit_;  // typing stops at the note's limit

  QStackedWidget* views_;
  QWidget* loading_;
  RetryView* errorView_;
  QPushButton* errorClose_;
  QWidget* form_;
  QLabel* title_;
  QToolButton* close_;
  QTabWidget* tabs_;
  BusyButton* save_;
  QLineEdit* name_;
  QLineEdit* phone_;
  QLineEdit* identity_;
  QLineEdit* code_;
  QLineEdit* email_;
  QLineEdit* taxOffice_;
  QLineEdit* taxNumber_;
  QPlainTextEdit* note_;
  QPlainTextEdit* address_;
  QPlainTextEdit* extra_;
  QLabel* counter_;
  QPushButton* noteChip_;
  QPushButton* privateChip_;
  ElidingComboBox* gender_;
  ElidingComboBox* city_;
  ElidingComboBox* district_;
  QCheckBox* active_;
  QCheckBox* sms_;
  QCheckBox* whatsapp_;
  QCheckBox* mail_;
  QCheckBox* specialDays_;
  FormItemsTab* items_;
};
