#include "views/stock/product_categories_screen.h"

#include <algorithm>

namespace {

using NamedRows::kActionsWidth;
using NamedRows::kGap;

// Three parts of the free width for the name, one for the state.
int stateColumn(int width) { return qMax(1, (width - kActionsWidth) * 3 / 4); }

RowPaint categoryRow(const Json& record, int width) {
  const int stateX = stateColumn(width);
  RowPart name = NamedRows::name({0, 0}, qMax(1, stateX - kGap), record);
  RowPart chip = NamedRows::chip({}, record);
  RowPart edit = NamedRows::editButton({}, SoftTint::blue);
  RowPart remove = NamedRows::deleteIcon({});
  RowPaint row;
  row.height = std::max({name.rect.height(), chip.rect.height(), edit.rect.height(), remove.rect.height()});
  name.rect.moveTop(RowParts::centredY(row.height, name.rect.height()));
  chip.rect.moveTo(stateX, RowParts::centredY(row.height, chip.rect.height()));
  const int cell = width - kActionsWidth;
  edit.rect.moveTo(cell, RowParts::centredY(row.height, edit.rect.height()));
  remove.rect.moveTo(edit.rect.right() + 1 + 4, RowParts::centredY(row.height, remove.rect.height()));
  row.parts = {name, chip, edit, remove};
  return row;
}

QList<HeaderCell> categoryHeader(int width) {
  return {{QStringLiteral("Ürün Kategori Adı"), 0},
          {QStringLiteral("Durumu"), stateColumn(width)},
          {QStringLiteral("İşlemler"), width - kActionsWidth}};
}

}  // namespace

ProductCategoriesScreen::ProductCategoriesScreen(const PageContext& context, QWidget* parent)
    : NamedRecordScreen(context, StockPages::productCategories(), parent) {
  setRows(categoryRow, categoryHeader);
}
