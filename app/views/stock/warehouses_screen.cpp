#include "views/stock/warehouses_screen.h"

#include <algorithm>

namespace {

using NamedRows::kGap;
constexpr int kChipBesideNameGap = 8;
using NamedRows::kLargeDeleteIcon;

// The name and its chip side by side in the free width; "Düzenle" in amber; the delete icon.
RowPaint warehouseRow(const Json& record, int width) {
  RowPart edit = NamedRows::editButton({}, SoftTint::amber);
  RowPart remove = NamedRows::deleteIcon({}, kLargeDeleteIcon);
  RowPart chip = NamedRows::chip({}, record);
  const int free = qMax(1, width - edit.rect.width() - remove.rect.width() - kGap - 4);
  RowPart name = NamedRows::name({0, 0}, qMax(1, free - chip.rect.width() - kChipBesideNameGap), record);
  RowPaint row;
  row.height = std::max({name.rect.height(), chip.rect.height(), edit.rect.height(), remove.rect.height()});
  name.rect.moveTop(RowParts::centredY(row.height, name.rect.height()));
  chip.rect.moveTo(name.rect.right() + 1 + kChipBesideNameGap, RowParts::centredY(row.height, chip.rect.height()));
  remove.rect.moveTo(width - remove.rect.width(), RowParts::centredY(row.height, remove.rect.height()));
  edit.rect.moveTo(remove.rect.left() - 4 - edit.rect.width(), RowParts::centredY(row.height, edit.rect.height()));
  row.parts = {name, chip, edit, remove};
  return row;
}

}  // namespace

WarehousesScreen::WarehousesScreen(const PageContext& context, QWidget* parent)
    : NamedRecordScreen(context, StockPages::warehouses(), parent) {
  setRows(warehouseRow);
}
