// The warehouses: name and state, edited in a dialog the page checks and sends.
#pragma once

#include "views/stock/named_record_screen.h"

class WarehousesScreen : public NamedRecordScreen {
  Q_OBJECT
 public:
  explicit WarehousesScreen(const PageContext& context, QWidget* parent = nullptr);
};
