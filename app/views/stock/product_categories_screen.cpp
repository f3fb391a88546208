/*
 * Lays out the product categories page; NamedRecordScreen does the listing, the dialog and the
 * saving.
 */
#include "views/stock/product_categories_screen.h"

namespace {

// Three parts of the free width for the name, one for the state, then the 140 cell of actions.
RowLayout categoryRows() {
  using namespace NamedRows;
  // The action parts ignore the record, so each row gets the same edit button and delete icon, the
  // icon at its default size of 20.
  return {.columns = {
              {.size = 3,
               .header = QStringLiteral("Ürün Kategori Adı"),
               .parts = [](const Json& category) { return QList<RowPart>{name(category)}; }},
              {.size = 1,
               .header = QStringLiteral("Durumu"),
               .gap = kGap,
               .parts = [](const Json& category) { return QList<RowPart>{chip(category)}; }},
              {.width = RowSlot::fixed,
               .size = kActionsWidth,
               .header = QStringLiteral("İşlemler"),
               .spacing = 4,
               .parts = [](const Json&) { return QList<RowPart>{editButton(ButtonTone::primary), deleteIcon()}; }},
          }};
}

}  // namespace

ProductCategoriesScreen::ProductCategoriesScreen(const PageContext& context, QWidget* parent)
    : NamedRecordScreen(context, StockPages::productCategories(), parent) {
  // Runs after the base constructor, which has made the frame that setRows writes to.
  setRows(categoryRows());
}
