// One invoice as the sales page opens it: customer, state, amounts and lines, with "Nakit Tahsil"
// for what is still open and "İade kaydet" for what was paid.
#pragma once

#include "core/sales/invoice_detail.h"

#include <QDialog>

#include <QCoro/QCoroTask>

class AuthService;
class BusyButton;
class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

class InvoiceDetailDialog : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kContentWidth = 420;
  // The lines scroll beyond the first height; the dialog never grows past the second.
  static constexpr int kContentHeight = 260;
  static constexpr int kMostContentHeight = 420;

  InvoiceDetailDialog(AuthService& auth, qint64 invoiceId, QWidget* parent = nullptr);

  // Not closed, by any way, while a cash payment runs.
  void reject() override;

  const InvoiceDetailDialogState& state() const { return state_; }
  QLabel* titleLabel() const { return title_; }
  QStackedWidget* content() const { return content_; }
  QLabel* errorLabel() const { return error_; }
  // The detail's lines, top to bottom, as shown.
  QStringList shownLines() const;
  QPushButton* closeButton() const { return close_; }
  QPushButton* refundButton() const { return refund_; }
  BusyButton* cashButton() const { return cash_; }

  QCoro::Task<void> pay();
  QCoro::Task<void> openRefund();

 private:
  QCoro::Task<void> load();
  void refresh();

  AuthService& auth_;
  InvoiceDetailDialogState state_;
  bool refundOpen_ = false;
  QLabel* title_;
  QStackedWidget* content_;
  QLabel* error_;
  QWidget* detail_;
  QWidget* detailScroll_;
  QVBoxLayout* lines_;
  QPushButton* close_;
  QPushButton* refund_;
  BusyButton* cash_;
};

// Opens the detail over parent, closed also by a tap outside it; resumes with true after a cash
// payment or a refund.
QCoro::Task<bool> showInvoiceDetailDialog(AuthService& auth, QWidget* parent, qint64 invoiceId);
