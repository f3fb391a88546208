// The product's add and edit dialog. It loads the active brands, suppliers and categories (and
// for an existing product its stock and latest movements) at once, saves the product itself and,
// for an existing product, records stock operations without closing.
#pragma once

#include "core/json.h"
#include "core/stock/products.h"
#include "ui/form_dialog_frame.h"
#include "ui/form_kit.h"

#include <QCoro/QCoroTask>

#include <optional>

class AuthService;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

class ProductFormDialog : public FormDialogFrame {
  Q_OBJECT
 public:
  ProductFormDialog(AuthService& auth, std::optional<Json> product, QWidget* parent = nullptr);

  // The drop-down lists, and for an existing product its stock and movements; a failure leaves
  // everything as it was and shows nothing.
  QCoro::Task<void> loadMeta();
  QCoro::Task<void> save();
  QCoro::Task<void> applyStock();

  const ProductFormDialogState& state() const { return state_; }
  bool isLoading() const { return state_.loading; }

  QLineEdit* nameField() const { return name_; }
  QLineEdit* barcodeField() const { return barcode_; }
  QLineEdit* skuField() const { return sku_; }
  QLineEdit* minStockField() const { return minStock_; }
  QLineEdit* saleField() const { return sale_; }
  QLineEdit* purchaseField() const { return purchase_; }
  QLineEdit* stockField() const { return stock_; }  // new product only
  QLabel* currentStockLabel() const { return currentStock_; }  // existing product only
  QLineEdit* quantityField() const { return stockQty_; }
  QLineEdit* noteField() const { return stockNote_; }
  ElidingComboBox* vatChoice() const { return vat_; }
  ElidingComboBox* currencyChoice() const { return currency_; }
  ElidingComboBox* unitChoice() const { return unit_; }
  ElidingComboBox* operationChoice() const { return operation_; }
  ElidingComboBox* categoryChoice() const { return category_; }
  ElidingComboBox* brandChoice() const { return brand_; }
  ElidingComboBox* supplierChoice() const { return supplier_; }
  QCheckBox* activeBox() const { return active_; }
  QCheckBox* purchaseVatBox() const { return purchaseVat_; }
  QCheckBox* saleVatBox() const { return saleVat_; }
  QPushButton* moreToggle() const { return moreToggle_; }
  QWidget* morePart() const { return more_; }
  QLabel* emptyListsHint() const { return hint_; }
  QPushButton* applyStockButton() const { return applyStock_; }
  QWidget* stockSection() const { return stockSection_; }  // null for a new product
  // The lines under "Son hareketler", in order.
  QStringList movementTexts() const;

 private:
  QWidget* buildForm();
  QWidget* buildMore();
  QWidget* buildStockSection();
  // Fills the three reference drop-downs from the state's lists, its ids chosen.
  void fillReferences();
  void refresh();

  AuthService& auth_;
  ProductFormDialogState state_;

  QWidget* spinner_;
  QWidget* form_;
  QLineEdit* name_;
  QLineEdit* barcode_;
  QLineEdit* sku_;
  QLineEdit* minStock_;
  QLineEdit* sale_;
  QLineEdit* purchase_;
  QLineEdit* stock_ = nullptr;
  QLabel* currentStock_ = nullptr;
  QLineEdit* stockQty_ = nullptr;
  QLineEdit* stockNote_ = nullptr;
  ElidingComboBox* vat_;
  ElidingComboBox* currency_;
  ElidingComboBox* unit_;
  ElidingComboBox* operation_ = nullptr;
  ElidingComboBox* category_;
  ElidingComboBox* brand_;
  ElidingComboBox* supplier_;
  QCheckBox* active_;
  QCheckBox* purchaseVat_;
  QCheckBox* saleVat_;
  QPushButton* moreToggle_;
  QWidget* more_;
  QLabel* hint_;
  QWidget* stockSection_ = nullptr;
  QPushButton* applyStock_ = nullptr;
  QLabel* movementsHeading_ = nullptr;
  QVBoxLayout* movements_ = nullptr;
};

// Shows the dialog over parent, modal (a press outside does not close it); resumes with true once
// a save succeeded.
QCoro::Task<bool> showProductFormDialog(AuthService& auth, QWidget* parent, std::optional<Json> product);
