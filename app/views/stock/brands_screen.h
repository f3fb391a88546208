// The brands of the products: name and state, edited in a dialog the page checks and sends.
#pragma once

#include "views/stock/named_record_screen.h"

class BrandsScreen : public NamedRecordScreen {
  Q_OBJECT
 public:
  explicit BrandsScreen(const PageContext& context, QWidget* parent = nullptr);
};
