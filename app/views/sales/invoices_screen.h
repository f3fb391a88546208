// The cash desk: the invoices of a period, filtered by payment type and customer, the period's
// statistics, and the ways into the two sales and an invoice's detail.
#pragma once

#include "core/sales/invoices_state.h"
#include "ui/form_kit.h"
#include "ui/json_table.h"
#include "ui/page_context.h"
#include "ui/result_stack.h"

#include <QTableView>
#include <QWidget>

#include <QCoro/QCoroTask>

class AuthService;
class QLineEdit;
class QPushButton;

class InvoicesScreen : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kRowHeight = 60;

  explicit InvoicesScreen(const PageContext& context, QWidget* parent = nullptr);
  ~InvoicesScreen() override;

  QCoro::Task<void> load();
  QCoro::Task<void> openStats();
  QCoro::Task<void> openRetailSale();
  QCoro::Task<void> openCustomerSale();
  QCoro::Task<void> openDetail(int row);
  // A day chosen in a picker, as the chips store it (the list is not reloaded).
  void setFrom(QDate day);
  void setTo(QDate day);

  const InvoicesScreenState& state() const { return state_; }
  QPushButton* backButton() const { return back_; }
  QPushButton* retailButton() const { return retail_; }
  QPushButton* customerButton() const { return customer_; }
  QPushButton* statsButton() const { return stats_; }
  QPushButton* fromChip() const { return fromChip_; }
  QPushButton* toChip() const { return toChip_; }
  QPushButton* applyButton() const { return apply_; }
  ElidingComboBox* paymentChoice() const { return payment_; }
  QLineEdit* searchField() const { return search_; }
  ResultStack* content() const { return content_; }
  QTableView* table() const { return table_; }
  JsonTableModel* model() const { return model_; }

 private:
  QCoro::Task<void> pickDate(bool first);
  void refresh();

  AuthService& auth_;
  InvoicesScreenState state_;
  bool dialogOpen_ = false;  // one dialog of the page at a time
  bool fromTop_ = false;     // the next rows lent start at the first (newest) one

  QPushButton* back_;
  QPushButton* retail_;
  QPushButton* customer_;
  QPushButton* stats_;
  QPushButton* fromChip_;
  QPushButton* toChip_;
  QPushButton* apply_;
  ElidingComboBox* payment_;
  QLineEdit* search_;
  QTableView* table_;
  JsonTableModel* model_;
  ResultStack* content_;
};
