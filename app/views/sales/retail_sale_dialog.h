// The over-the-counter sale of products without a customer: product search, the cart where a
// repeat tap adds one, the total and the payment tiles.
#pragma once

#include "core/sales/sale_dialogs.h"
#include "views/sales/sale_parts.h"

#include <QCoro/QCoroTask>

class AuthService;
class QLabel;
class QLineEdit;
class QListWidget;
class QVBoxLayout;

class RetailSaleDialog : public SaleDialogFrame {
  Q_OBJECT
 public:
  static constexpr int kResultsMaxHeight = 160;

  explicit RetailSaleDialog(AuthService& auth, QWidget* parent = nullptr);

  const RetailSaleDialogState& state() const { return state_; }
  QLineEdit* searchField() const { return search_; }
  QListWidget* resultList() const { return results_; }

  QCoro::Task<void> search(QString text);
  void addProduct(int resultRow);
  QCoro::Task<void> pay(QString method);

 protected:
  bool canClose() const override { return state_.payment.canClose(); }

 private:
  void refresh();

  AuthService& auth_;
  RetailSaleDialogState state_;
  QLineEdit* search_;
  QListWidget* results_;
  QLabel* emptyCart_;
};

// Opens a fresh retail sale over parent; resumes with true once its invoice was paid.
QCoro::Task<bool> showRetailSaleDialog(AuthService& auth, QWidget* parent);
