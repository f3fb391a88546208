// Products and their stock without widgets: the list's query and shown values, the product form's
// fields, kept references, save body, stock operations and movement lines.
#pragma once

#include "core/form_save.h"
#include "core/json.h"
#include "core/list_page.h"
#include "core/money.h"
#include "core/query.h"
#include "core/table_rows.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace ProductTexts {
inline const QString listTitle = QStringLiteral("Ürün Listesi");
inline const QString newButton = QStringLiteral("Yeni Ürün Ekle");
inline const QString searchHint = QStringLiteral("Ürün ara...");
inline const QString titleNew = QStringLiteral("Yeni Ürün Ekle");
inline const QString titleEdit = QStringLiteral("Ürün Düzenle");
inline const QString nameRequired = QStringLiteral("Ürün adı gerekli");
inline const QString quantityRequired = QStringLiteral("Stok miktarı 0’dan büyük olmalı");
inline const QString stockUpdated = QStringLiteral("Stok güncellendi");
inline const QString currentStock = QStringLiteral("Güncel stok: ");
inline const QString notChosen = QStringLiteral("Seçilmedi");
inline const QString emptyListsSuffix = QStringLiteral(" listesi boşsa Ürün/Hizmet menüsünden ekleyebilirsiniz.");
}  // namespace ProductTexts

// "Birim": the label, then the code sent.
const QList<CodeLabel>& productUnits();
// "İşlem": in, out, adjust, return with the drop-down's labels.
const QList<CodeLabel>& stockOperations();

// The list's load, filter and the search text of the last submission. A failed load keeps the
// records of the last one behind the error.
class ProductsScreenState : public TableListLoadOf<TableRows> {
 public:
  QString searchText;  // as submitted, untrimmed

  const QString& filter() const { return filter_; }
  // A choice without a value keeps the default filter.
  void setFilter(const std::optional<QString>& value) { filter_ = value.value_or(kDefaultActiveFilter); }
  // "active" unless "Tümü", "q" trimmed unless empty.
  Query query() const;

  // The reply's "products" (missing or null: none; entries that are no objects skipped), taken
  // over rather than copied. A member of another kind fails the load with "Sunucu yanıtı
  // okunamadı". False when a newer load has started.
  static std::optional<Json> read(Json reply) { return takeRecordList(std::move(reply), "products"); }
  bool finish(int load, Json reply);

  // How a product reads into a row of the table; rows without cells until it is set.
  const std::shared_ptr<const TableRows::Shape>& rowShape() const { return rowShape_; }
  void setRowShape(std::shared_ptr<const TableRows::Shape> shape) { rowShape_ = std::move(shape); }

 private:
  QString filter_ = kDefaultActiveFilter;
  std::shared_ptr<const TableRows::Shape> rowShape_;
};

namespace ProductColumns {
// The price shown in a column: the computed key, or the base price when it is missing or null.
Kurus money(const Json& product, const char* key, const char* fallbackKey);
inline Kurus saleNet(const Json& p) { return money(p, "sale_price_net", "sale_price"); }
inline Kurus saleGross(const Json& p) { return money(p, "sale_price_gross", "sale_price"); }
inline Kurus purchaseNet(const Json& p) { return money(p, "purchase_price_net", "purchase_price"); }
inline Kurus purchaseGross(const Json& p) { return money(p, "purchase_price_gross", "purchase_price"); }
// "%20": the rate rounded to a whole number; "%0" when it does not read.
QString vatRate(const Json& product);
}  // namespace ProductColumns

// One line of the latest movements: label, quantity, note ("-" without one) and time, by "  ·  ".
QString movementLine(const Json& movement);

// A drop-down entry of brand, supplier or category; none for "Seçilmedi".
struct RefEntry {
  QString label;
  std::optional<qint64> id;
};

class ProductFormDialogState : public FormSave {
 public:
  explicit ProductFormDialogState(std::optional<Json> product = std::nullopt);

  QString name;
  QString barcode;
  QString sku;
  QString minStock = QStringLiteral("0");
  QString sale = QStringLiteral("0");
  QString purchase = QStringLiteral("0");
  QString stock = QStringLiteral("0");
  QString stockAdjQty = QStringLiteral("1");
  QString stockAdjNote;
  bool active = true;
  bool purchaseVatIncluded = true;
  bool saleVatIncluded = true;
  bool moreOpen = true;
  double vatRate = 20;  // a stored rate outside the drop-down is kept
  QString currency = QStringLiteral("TL");
  QString unit = QStringLiteral("adet");
  QString operation = QStringLiteral("in");
  std::optional<qint64> brandId;
  std::optional<qint64> supplierId;
  std::optional<qint64> categoryId;
  Json brands = Json::array();
  Json suppliers = Json::array();
  Json categories = Json::array();
  Json movements = Json::array();
  bool loading = true;

  // The replies of GET /brands, /suppliers, /product-categories and, for an edit, /products/<id>.
  // A brand, supplier or category the lists no longer hold (a passive one) stays chosen, labelled
  // with the name the product's reply gives it.
  void applyMeta(const Json& brandsReply, const Json& suppliersReply, const Json& categoriesReply,
                 const Json& productReply = Json());
  // "Seçilmedi", the loaded records, and a kept reference the list does not hold (labelled with
  // the product's own category name, or its id).
  QList<RefEntry> brandEntries() const;
  QList<RefEntry> supplierEntries() const;
  QList<RefEntry> categoryEntries() const;
  // "Kategori / Marka / Tedarikçi listesi boşsa …" for the lists that are empty; none when none is.
  std::optional<QString> emptyListsHint() const;
  // The first eight movements in the order received.
  QStringList movementLines() const;

  // Save: a blank name, or a price, minimum or starting stock that does not read, sets the error and
  // gives nothing. Otherwise the saving flag is set and the body returned in its key order, with
  // "stock_qty" only for a new product. Nothing while a save or a stock operation runs.
  std::optional<Json> beginSave();  // POST /products, or PUT /products/<id>
  // A stock operation of an existing product: {type, qty, note}; a quantity of 0 or less gives
  // "Stok miktarı 0’dan büyük olmalı", one that does not read "Geçerli bir sayı girin.".
  std::optional<Json> beginStock();
  QString stockPath() const;  // /products/<id>/stock
  // The operation answered: the stock follows the reply's product; the saving flag stays until
  // endStock (after the lists were loaded again).
  void stockApplied(const Json& reply);
  void endStock() { endSave(); }

 private:
  QList<RefEntry> entries(const Json& list, std::optional<qint64> kept, const QString& keptLabel) const;
  std::optional<Json> product_;
};
