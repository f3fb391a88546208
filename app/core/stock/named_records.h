// The stock's name-only records (brands, product categories, warehouses): each page's texts and
// the form that adds or edits one record, checked by the page after its dialog has closed.
#pragma once

#include "core/json.h"
#include "core/list_page.h"

#include <QString>

#include <optional>

struct NamedRecordTexts {
  ListPageSpec list;
  QString dialogNew;
  QString dialogEdit;
  QString fieldLabel;
  QString fieldHint;
  QString emptyName;         // the snack bar's text when "Kaydet" came with a blank name
  bool closeButton = false;  // "Kapat" in the dialog's footer
};

namespace StockPages {
const NamedRecordTexts& brands();
const NamedRecordTexts& productCategories();
const NamedRecordTexts& warehouses();
}  // namespace StockPages

// The dialog's name and "Aktif" box, made anew for each opening.
struct NamedRecordForm {
  QString name;
  bool active = true;

  // A new record starts active; an existing one from its name and state.
  static NamedRecordForm from(const std::optional<Json>& record);
  // {"name": the trimmed name, "is_active": 1 or 0}; absent when the trimmed name is empty.
  std::optional<Json> body() const;
};
