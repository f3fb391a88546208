// The supplier's add and edit dialog: it checks and sends its input itself and closes only after
// the server took it; a refusal shows in red under the fields and keeps what was typed.
#pragma once

#include "core/json.h"
#include "core/stock/supplier_form.h"
#include "ui/form_dialog_frame.h"

#include <QCoro/QCoroTask>

#include <optional>

class AuthService;
class QLineEdit;

class SupplierFormDialog : public FormDialogFrame {
  Q_OBJECT
 public:
  SupplierFormDialog(AuthService& auth, std::optional<Json> supplier, QWidget* parent = nullptr);

  QCoro::Task<void> save();
  const SupplierFormDialogState& state() const { return state_; }

  QLineEdit* nameField() const { return name_; }
  QLineEdit* emailField() const { return email_; }
  QLineEdit* phoneField() const { return phone_; }

 private:
  AuthService& auth_;
  SupplierFormDialogState state_;
  QLineEdit* name_;
  QLineEdit* email_;
  QLineEdit* phone_;
};

// Shows the dialog over parent, modal; resumes with true once a save succeeded.
QCoro::Task<bool> showSupplierFormDialog(AuthService& auth, QWidget* parent, std::optional<Json> supplier);
