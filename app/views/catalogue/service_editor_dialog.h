// The service editor: its "Hizmet" tab (name, duration, price, VAT, online booking and who performs
// it) and its "Hatırlatıcı / Mesaj" tab. It saves itself and closes with true once the server took
// the service; a refusal shows in red and keeps everything typed.
#pragma once

#include "core/catalogue/service_editor.h"
#include "core/json.h"
#include "ui/form_dialog_frame.h"

#include <QCoro/QCoroTask>

#include <QList>

#include <optional>

class AuthService;
class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;

class ServiceEditorDialog : public FormDialogFrame {
  Q_OBJECT
 public:
  static constexpr int kMostHeight = 640;

  // The active staff offered as performers, the category the service goes to (none: without a
  // category) and the service to change (none: a new one).
  ServiceEditorDialog(AuthService& auth, Json staff, std::optional<qint64> categoryId, std::optional<Json> existing,
                      QWidget* parent = nullptr);

  QCoro::Task<void> save();
  const ServiceEditorDialogState& state() const { return state_; }

  void showTab(int tab);
  QPushButton* serviceTabButton() const { return tabs_[0]; }
  QPushButton* remindTabButton() const { return tabs_[1]; }
  QStackedWidget* pages() const { return pages_; }
  QLineEdit* nameField() const { return name_; }
  QLineEdit* durationField() const { return duration_; }
  QLineEdit* priceField() const { return price_; }
  QLineEdit* vatField() const { return vat_; }
  QCheckBox* vatIncludedBox() const { return vatIncluded_; }
  QCheckBox* onlineBox() const { return online_; }
  // One box a member with a whole-number id, in the order of the staff handed over.
  const QList<QCheckBox*>& staffBoxes() const { return staffBoxes_; }
  QCheckBox* remindCustomerBox() const { return remindCustomer_; }
  QCheckBox* remindStaffBox() const { return remindStaff_; }
  QLineEdit* hoursField() const { return hours_; }
  QPlainTextEdit* customerMessageField() const { return msgCustomer_; }
  QPlainTextEdit* staffMessageField() const { return msgStaff_; }

 private:
  QWidget* serviceTab();
  QWidget* remindTab();

  AuthService& auth_;
  ServiceEditorDialogState state_;
  QPushButton* tabs_[2] = {};
  QStackedWidget* pages_ = nullptr;
  QLineEdit* name_ = nullptr;
  QLineEdit* duration_ = nullptr;
  QLineEdit* price_ = nullptr;
  QLineEdit* vat_ = nullptr;
  QCheckBox* vatIncluded_ = nullptr;
  QCheckBox* online_ = nullptr;
  QList<QCheckBox*> staffBoxes_;
  QCheckBox* remindCustomer_ = nullptr;
  QCheckBox* remindStaff_ = nullptr;
  QLineEdit* hours_ = nullptr;
  QPlainTextEdit* msgCustomer_ = nullptr;
  QPlainTextEdit* msgStaff_ = nullptr;
};
