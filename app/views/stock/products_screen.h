// The products page: the state filter and the server's search in the title row, the products in a
// data table with their four prices, and the way into the product dialog.
#pragma once

#include "core/stock/products.h"
#include "ui/json_table.h"
#include "ui/page_context.h"
#include "ui/result_stack.h"

#include <QTableView>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class ActiveFilter;
class AuthService;
class QLineEdit;
class QPushButton;

class ProductsScreen : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kRowHeight = 52;

  explicit ProductsScreen(const PageContext& context, QWidget* parent = nullptr);

  // Fetches the products for the filter and the text last submitted; the newest load shows.
  QCoro::Task<void> load();
  // Opens the product dialog with the list record (none: a new product); reloads after a save.
  QCoro::Task<void> openForm(std::optional<Json> product = std::nullopt);

  const ProductsScreenState& state() const { return state_; }
  QPushButton* backButton() const { return back_; }
  QPushButton* newButton() const { return new_; }
  ActiveFilter* filter() const { return filter_; }
  QLineEdit* searchField() const { return search_; }
  ResultStack* content() const { return content_; }
  QTableView* table() const { return table_; }
  JsonTableModel* model() const { return model_; }
  bool isFormOpen() const { return formOpen_; }
  // A row's name or "Düzenle", as a click on either does.
  void openRow(int row);

 private:
  void refresh();

  AuthService& auth_;
  ProductsScreenState state_;
  bool formOpen_ = false;  // one dialog at a time

  QPushButton* back_;
  QPushButton* new_;
  ActiveFilter* filter_;
  QLineEdit* search_;
  QTableView* table_;
  JsonTableModel* model_;
  ResultStack* content_;
};
