/*
 * Holds the texts of three pages that share one kind of record, and turns such a record into form
 * values and back into a request body. Each page's texts are built at the first call and returned
 * by reference. NamedRecordForm::from fills the form, and body checks it when the page saves.
 */
#include "core/stock/named_records.h"

namespace StockPages {

const NamedRecordTexts& brands() {
  // The values are matched by position, so they must follow the order of the fields in
  // NamedRecordTexts. The last one switches the extra close button on, which of the three pages
  // this one alone does.
  static const NamedRecordTexts texts{
      {QStringLiteral("Markalar"), QStringLiteral("Yeni Marka Ekle"), QStringLiteral("/brands"), "brands",
       QStringLiteral("Markayı sil"), QStringLiteral("Bu marka silinsin mi?")},
      QStringLiteral("Marka Ekle"),
      QStringLiteral("Marka Düzenle"),
      QStringLiteral("Marka Adı"),
      QStringLiteral("Marka adı"),
      QStringLiteral("Marka adı gerekli"),
      true,
  };
  return texts;
}

const NamedRecordTexts& productCategories() {
  static const NamedRecordTexts texts{
      {QStringLiteral("Ürün Kategorisi"), QStringLiteral("Yeni Kategori Ekle"), QStringLiteral("/product-categories"),
       "categories", QStringLiteral("Kategoriyi sil"), QStringLiteral("Bu kategori silinsin mi?")},
      QStringLiteral("Ürün Kategorisi Ekle"),
      QStringLiteral("Ürün Kategorisi Düzenle"),
      QStringLiteral("Kategori Adı"),
      QStringLiteral("Kategori adı"),
      QStringLiteral("Kategori adı gerekli"),
      false,
  };
  return texts;
}

const NamedRecordTexts& warehouses() {
  static const NamedRecordTexts texts{
      {QStringLiteral("Depo"), QStringLiteral("Yeni Depo Ekle"), QStringLiteral("/warehouses"), "warehouses",
       QStringLiteral("Depoyu sil"), QStringLiteral("Bu depo silinsin mi?")},
      QStringLiteral("Depo Oluştur"),
      QStringLiteral("Depo Düzenle"),
      QStringLiteral("Depo Adı"),
      QStringLiteral("Depo adı"),
      QStringLiteral("Depo adı gerekli"),
      false,
  };
  return texts;
}

}  // namespace StockPages

NamedRecordForm NamedRecordForm::from(const std::optional<Json>& record) {
  // The empty braces take the defaults of the struct: an empty name and active true.
  if (!record) return {};
  return {ListRecord::name(*record), ListRecord::isActive(*record)};
}

// A name of blanks alone counts as empty, and the caller must then show emptyName instead of
// sending. " Depo " is sent as "Depo", while the form's own name keeps its blanks.
std::optional<Json> NamedRecordForm::body() const {
  const QString trimmed = name.trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  return Json{{"name", json::str(trimmed)}, {"is_active", active ? 1 : 0}};
}
