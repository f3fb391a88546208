// The product categories: name and state, edited in a dialog the page checks and sends.
#pragma once

#include "views/stock/named_record_screen.h"

class ProductCategoriesScreen : public NamedRecordScreen {
  Q_OBJECT
 public:
  explicit ProductCategoriesScreen(const PageContext& context, QWidget* parent = nullptr);
};
