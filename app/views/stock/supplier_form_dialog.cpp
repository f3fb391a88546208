/*
 * Builds the name, email and phone fields, binds each to its member of state_ and turns the
 * frame's saveRequested signal into save(). That hands the dialog and state_ to saveFromDialog(),
 * while showSupplierFormDialog() passes the modal's result as a bool to the page that asked for
 * it.
 */
#include "views/stock/supplier_form_dialog.h"

#include "core/async.h"
#include "services/auth_service.h"
#include "core/outcome.h"
#include "theme/app_theme.h"
#include "ui/field_binder.h"
#include "ui/form_save.h"
#include "ui/modal.h"
#include "ui/phone_prefix.h"
#include "ui/view_guard.h"

#include <QLineEdit>

// The title is chosen while supplier still holds its value: the base class is initialised before
// state_, whose initialiser moves the record out. An empty optional gives the title for a new
// supplier.
SupplierFormDialog::SupplierFormDialog(AuthService& auth, std::optional<Json> supplier, QWidget* parent)
    : FormDialogFrame(supplier ? SupplierTexts::dialogEdit : SupplierTexts::dialogNew, Saving::dialogSide, true,
                      parent),
      auth_(auth),
      state_(std::move(supplier)) {
  name_ = new QLineEdit;
  name_->setObjectName(QStringLiteral("nameField"));
  name_->setPlaceholderText(SupplierTexts::nameLabel);
  addField(SupplierTexts::nameLabel, name_, true);

  email_ = new QLineEdit;
  email_->setObjectName(QStringLiteral("emailField"));
  email_->setPlaceholderText(SupplierTexts::emailHint);
  email_->setInputMethodHints(Qt::ImhEmailCharactersOnly);
  addField(SupplierTexts::emailLabel, email_);

  phone_ = new QLineEdit;
  phone_->setObjectName(QStringLiteral("phoneField"));
  phone_->setPlaceholderText(SupplierTexts::phoneHint);
  phone_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
  new PhonePrefix(phone_, SupplierTexts::countryCode);
  addField(SupplierTexts::phoneLabel, phone_);

  binder().text(name_, state_.name);
  binder().text(email_, state_.email);
  binder().text(phone_, state_.phone);
  connect(this, &FormDialogFrame::saveRequested, this, [this] { startDetached(save()); });
}

QCoro::Task<void> SupplierFormDialog::save() { return saveFromDialog(this, auth_, state_); }

QCoro::Task<bool> showSupplierFormDialog(AuthService& auth, QWidget* parent, std::optional<Json> supplier) {
  co_return co_await awaiting(parent, openModalOnce(new SupplierFormDialog(auth, std::move(supplier), parent)));
}
