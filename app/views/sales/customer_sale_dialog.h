// The sale of services or products to a registered customer, or to a new one made on the way:
// customer search, invoice date, staff member, item search, the cart with each line's member,
// the total and the payment tiles with the balance.
#pragma once

#include "core/sales/sale_dialogs.h"
#include "ui/customer_card.h"
#include "ui/form_kit.h"
#include "views/sales/sale_parts.h"

#include <QCoro/QCoroTask>

class AuthService;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTimer;
class QVBoxLayout;
class Spinner;

class CustomerSaleDialog : public SaleDialogFrame {
  Q_OBJECT
 public:
  explicit CustomerSaleDialog(AuthService& auth, QWidget* parent = nullptr);
  ~CustomerSaleDialog() override;

  const CustomerSaleDialogState& state() const { return state_; }
  QLineEdit* customerField() const { return customer_; }
  QListWidget* customerResults() const { return customerResults_; }
  QPushButton* newCustomerOffer() const { return offer_; }
  CustomerCard* customerBox() const { return box_; }
  QLabel* customerBoxName() const { return box_->nameLabel(); }
  QLineEdit* phoneField() const { return phone_; }
  QPushButton* dateField() const { return date_; }
  ElidingComboBox* staffChoice() const { return staff_; }
  QPushButton* serviceChip() const { return serviceChip_; }
  QPushButton* productChip() const { return productChip_; }
  QLineEdit* itemField() const { return item_; }
  QListWidget* itemResults() const { return itemResults_; }
  const QTimer* searchTimer() const { return debounce_; }

  void chooseCustomer(int resultRow);
  void addItem(int resultRow);
  void setInvoiceDate(QDate day);
  QCoro::Task<void> pay(QString method);

 signals:
  // A customer search got its answer (or failed).
  void customerSearchAnswered();

 protected:
  bool canClose() const override { return state_.payment.canClose(); }

 private:
  QCoro::Task<void> loadStaff();
  QCoro::Task<void> searchCustomers(QString q);
  QCoro::Task<void> searchItems(QString text);
  QCoro::Task<void> pickDate();
  void onCustomerQueryChanged(const QString& text);
  void startNewCustomer();
  void clearCustomer();
  void setItemType(const QString& type);
  void fillStaff();
  void refresh();

  AuthService& auth_;
  CustomerSaleDialogState state_;
  QTimer* debounce_;
  QString pendingQuery_;

  QWidget* searchBox_;
  QLineEdit* customer_;
  Spinner* searchSpinner_;
  QListWidget* customerResults_;
  QPushButton* offer_;
  QLabel* offerText_;
  CustomerCard* box_;
  QLineEdit* phone_;
  QPushButton* date_;
  ElidingComboBox* staff_;
  QPushButton* serviceChip_;
  QPushButton* productChip_;
  QLineEdit* item_;
  QListWidget* itemResults_;
};

// Opens a fresh customer sale over parent; resumes with true once its invoice was paid.
QCoro::Task<bool> showCustomerSaleDialog(AuthService& auth, QWidget* parent);
