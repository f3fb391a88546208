#include "views/stock/brands_screen.h"

namespace {

// The name (wrapping) over its chip in the free width; "Düzenle" at the left of a 140 cell; the
// delete icon.
RowLayout brandRows() {
  using namespace NamedRows;
  return {.columns = {
              {.header = QStringLiteral("Marka Adı"),
               .flow = RowSlot::stacked,
               .spacing = 6,
               .parts = [](const Json& brand) { return QList<RowPart>{name(brand), chip(brand)}; }},
              {.width = RowSlot::fixed,
               .size = kActionsWidth,
               .header = QStringLiteral("İşlemler"),
               .gap = kGap,
               .parts = [](const Json&) { return QList<RowPart>{editButton(ButtonTone::primary)}; }},
              {.width = RowSlot::icon,
               .size = kLargeDeleteIcon,
               .parts = [](const Json&) { return QList<RowPart>{deleteIcon(kLargeDeleteIcon)}; }},
          }};
}

}  // namespace

BrandsScreen::BrandsScreen(const PageContext& context, QWidget* parent)
    : NamedRecordScreen(context, StockPages::brands(), parent) {
  setRows(brandRows());
}
