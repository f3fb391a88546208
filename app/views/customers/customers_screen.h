// The customer list page: the filter row, the customers in a table and the way into the customer
// form. Built for the list and for the new-customer entry, which opens the form once by itself.
#pragma once

#include "core/customers/customer_list.h"
#include "ui/form_kit.h"
#include "ui/json_table.h"
#include "ui/page_context.h"
#include "ui/result_stack.h"

#include <QTableView>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class AuthService;
class QLabel;
class QLineEdit;
class QPushButton;

class CustomersScreen : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kRowHeight = 56;

  // Built for PanelPage::customerNew, it opens the new-customer form once by itself.
  explicit CustomersScreen(const PageContext& context, QWidget* parent = nullptr);

  // Fetches the list with the current filters; every failure ends as the page's error.
  QCoro::Task<void> load();
  // Opens the customer form (none: a new customer) and reloads after a save.
  QCoro::Task<void> openForm(std::optional<qint64> customerId);

  const CustomersScreenState& state() const { return state_; }
  ElidingComboBox* statusChoice() const { return status_; }
  QLineEdit* searchField() const { return search_; }
  QPushButton* balanceChip() const { return balanceChip_; }
  QPushButton* backButton() const { return back_; }
  QPushButton* newButton() const { return new_; }
  QLabel* countLabel() const { return count_; }
  ResultStack* content() const { return content_; }
  QWidget* progressView() const;
  QWidget* errorView() const;
  QLabel* errorLabel() const;
  QPushButton* retryButton() const;
  QTableView* table() const { return table_; }
  QLabel* nothingView() const;
  JsonTableModel* model() const { return model_; }
  // Clicks a row's "Düzenle" as a user does.
  void openRow(int row);

 private:
  QCoro::Task<void> start();
  void refresh();

  AuthService& auth_;
  const bool openNewOnStart_;
  CustomersScreenState state_;
  bool formOpen_ = false;  // one form at a time

  QPushButton* back_;
  QPushButton* new_;
  QLabel* count_;
  ElidingComboBox* status_;
  QLineEdit* search_;
  QPushButton* balanceChip_;
  QTableView* table_;
  JsonTableModel* model_;
  ResultStack* content_;
};
