// The total refund of an invoice: the reason, how the money went back, whether the products came
// back into stock, and the operator's word that the money was returned.
#pragma once

#include "core/sales/invoice_detail.h"
#include "ui/form_kit.h"

#include <QDialog>

#include <QCoro/QCoroTask>

class ApiClient;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class RefundDialog : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kContentWidth = 440;

  RefundDialog(ApiClient& client, qint64 invoiceId, QString paidAmountText, QWidget* parent = nullptr);

  // Not closed, by any way, while the refund is being saved.
  void reject() override;

  const RefundDialogState& state() const { return state_; }
  QLabel* noticeLabel() const { return notice_; }
  QLineEdit* reasonField() const { return reason_; }
  ElidingComboBox* methodChoice() const { return method_; }
  QCheckBox* returnStockBox() const { return returnStock_; }
  QCheckBox* moneyReturnedBox() const { return moneyReturned_; }
  QLabel* errorLabel() const { return error_; }
  QPushButton* cancelButton() const { return cancel_; }
  QPushButton* saveButton() const { return save_; }

  QCoro::Task<void> save();

 private:
  void refresh();

  ApiClient& client_;
  RefundDialogState state_;
  QLabel* notice_;
  QLineEdit* reason_;
  ElidingComboBox* method_;
  QCheckBox* returnStock_;
  QCheckBox* moneyReturned_;
  QLabel* error_;
  QPushButton* cancel_;
  QPushButton* save_;
};
