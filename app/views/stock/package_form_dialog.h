// The package's add and edit dialog: its fields, the services it applies to picked one by one
// from the offered services, and its own save, which closes it only after the server took it.
#pragma once

#include "core/json.h"
#include "core/stock/packages.h"
#include "ui/form_dialog_frame.h"
#include "ui/form_kit.h"

#include <QCoro/QCoroTask>

#include <optional>

class AuthService;
class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;

class PackageFormDialog : public FormDialogFrame {
  Q_OBJECT
 public:
  PackageFormDialog(AuthService& auth, std::optional<Json> package, QWidget* parent = nullptr);

  // GET /services, or the category tree when it gives none.
  QCoro::Task<void> loadServices();
  QCoro::Task<void> save();

  const PackageFormDialogState& state() const { return state_; }
  bool isLoading() const { return state_.servicesLoading; }

  QLineEdit* nameField() const { return name_; }
  QPlainTextEdit* descriptionField() const { return desc_; }
  QLineEdit* priceField() const { return price_; }
  QLineEdit* sessionsField() const { return sessions_; }
  QLineEdit* validityField() const { return validity_; }
  QCheckBox* activeBox() const { return active_; }
  ElidingComboBox* servicePicker() const { return picker_; }
  QLabel* noServicesText() const { return noServices_; }
  QLabel* noEntriesText() const { return noEntries_; }
  // The table's rows as shown: category and service name of each entry.
  QList<QStringList> entryRows() const;
  // The red delete icon of an entry's row.
  QToolButton* removeButton(int entry) const;
  // Picks an offered service by its label, as the drop-down does.
  bool pick(const QString& label);

 private:
  void refresh();
  void fillPicker();
  void showEntries();

  AuthService& auth_;
  PackageFormDialogState state_;

  QLineEdit* name_;
  QPlainTextEdit* desc_;
  QLineEdit* price_;
  QLineEdit* sessions_;
  QLineEdit* validity_;
  QCheckBox* active_;
  QWidget* pickerSpinner_;
  QWidget* pickerField_;
  ElidingComboBox* picker_;
  QLabel* noServices_;
  QGridLayout* entries_;
  QLabel* noEntries_;
};

// Shows the dialog over parent, modal (a press outside does not close it); resumes with true once
// a save succeeded.
QCoro::Task<bool> showPackageFormDialog(AuthService& auth, QWidget* parent, std::optional<Json> package);
