#include "views/stock/brands_screen.h"

#include <algorithm>

namespace {

using NamedRows::kActionsWidth;
using NamedRows::kGap;
constexpr int kChipUnderNameGap = 6;
using NamedRows::kLargeDeleteIcon;

int freeWidth(int width) { return qMax(1, width - kActionsWidth - RowParts::iconBox(kLargeDeleteIcon) - kGap); }

// The name (wrapping) over its chip in the free width; "Düzenle" at the left of a 140 cell; the
// delete icon.
RowPaint brandRow(const Json& record, int width) {
  const int free = freeWidth(width);
  RowPart name = NamedRows::name({0, 0}, free, record);
  RowPart chip = NamedRows::chip({0, name.rect.bottom() + 1 + kChipUnderNameGap}, record);
  RowPart edit = NamedRows::editButton({}, SoftTint::blue);
  RowPart remove = NamedRows::deleteIcon({}, kLargeDeleteIcon);
  RowPaint row;
  row.height = std::max({chip.rect.bottom() + 1, edit.rect.height(), remove.rect.height()});
  edit.rect.moveTo(free + kGap, RowParts::centredY(row.height, edit.rect.height()));
  remove.rect.moveTo(width - remove.rect.width(), RowParts::centredY(row.height, remove.rect.height()));
  row.parts = {name, chip, edit, remove};
  return row;
}

QList<HeaderCell> brandHeader(int width) {
  return {{QStringLiteral("Marka Adı"), 0}, {QStringLiteral("İşlemler"), freeWidth(width) + kGap}};
}

}  // namespace

BrandsScreen::BrandsScreen(const PageContext& context, QWidget* parent)
    : NamedRecordScreen(context, StockPages::brands(), parent) {
  setRows(brandRow, brandHeader);
}
