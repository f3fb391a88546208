#include "views/stock/warehouses_screen.h"

namespace {

// The name and its chip side by side in the free width; "Düzenle" in amber; the delete icon.
RowLayout warehouseRows() {
  using namespace NamedRows;
  return {.columns = {
              {.spacing = 8, .parts = [](const Json& warehouse) { return QList<RowPart>{name(warehouse), chip(warehouse)}; }},
              {.width = RowSlot::cell,
               .gap = kGap,
               .parts = [](const Json&) { return QList<RowPart>{editButton(ButtonTone::amber)}; }},
              {.width = RowSlot::icon,
               .size = kLargeDeleteIcon,
               .gap = 4,
               .parts = [](const Json&) { return QList<RowPart>{deleteIcon(kLargeDeleteIcon)}; }},
          }};
}

}  // namespace

WarehousesScreen::WarehousesScreen(const PageContext& context, QWidget* parent)
    : NamedRecordScreen(context, StockPages::warehouses(), parent) {
  setRows(warehouseRows());
}
