/*
 * Drives the product list's query and replies and the form that edits a product and books its
 * stock. The form is filled from the product at hand, then applyMeta adds the choice lists, the
 * movements and fresher detail. Saving and booking stock are separate requests, both started
 * through the base class, which lets one run at a time. The stock quantity is part of the body for
 * a new product alone; afterwards it changes through beginStock, and stockApplied shows the
 * result.
 */
#include "core/stock/products.h"

#include "services/api_exception.h"

#include <QStringList>

#include <cmath>

const QList<CodeLabel>& productUnits() {
  static const QList<CodeLabel> units{{QStringLiteral("adet"), QStringLiteral("Adet")}, {QStringLiteral("koli"), QStringLiteral("Koli")},
                                     {QStringLiteral("paket"), QStringLiteral("Paket")}, {QStringLiteral("kg"), QStringLiteral("Kg")},
                                     {QStringLiteral("lt"), QStringLiteral("Litre")}, {QStringLiteral("ml"), QStringLiteral("Ml")},
                                     {QStringLiteral("gr"), QStringLiteral("Gram")}};
  return units;
}

const QList<CodeLabel>& stockOperations() {
  static const QList<CodeLabel> ops{{QStringLiteral("in"), QStringLiteral("Stok Giriş")},
                                   {QStringLiteral("out"), QStringLiteral("Stok Çıkış")},
                                   {QStringLiteral("adjust"), QStringLiteral("Stoku Şuna Ayarla")},
                                   {QStringLiteral("return"), QStringLiteral("İade Giriş")}};
  return ops;
}

// The search text is added to the state filter, so both narrow the list together. Blanks alone
// send no "q".
Query ProductsScreenState::query() const {
  Query q = activeQuery(filter_);
  const QString text = searchText.trimmed();
  if (!text.isEmpty()) q.emplace_back(QStringLiteral("q"), text);
  return q;
}

bool ProductsScreenState::finish(int load, Json reply) {
  // A reply to an older load is dropped before it is read, so a slow answer cannot replace the
  // rows of a newer search.
  if (!isNewest(load)) return false;
  std::optional<Json> records = read(std::move(reply));
  if (!records) return fail(load, ApiTexts::unreadable);
  return finishWith(load, TableRows::fromList(rowShape_, *records));
}

namespace ProductColumns {

// The choice of key depends on presence, not on the amount: a price of 0 stored under the first
// key is used and does not lead to the fallback. If both are missing the amount is 0.
Kurus money(const Json& product, const char* key, const char* fallbackKey) {
  const char* used = json::isPresent(product, key) ? key : fallbackKey;
  return kurusOf(json::decimalOr(product, used, 0));
}

// Rounded for display, halves away from zero: 18.5 shows as "%19" and a missing rate as "%0". The
// form keeps the decimal value.
QString vatRate(const Json& product) {
  return QStringLiteral("%") + QString::number(qint64(std::llround(json::decimalOr(product, "vat_rate", 0))));
}

}  // namespace ProductColumns

// A type without a label here shows as its own code. An "in" movement of 5 without a note begins
// "Giriş  ·  5  ·  -", followed by the time as the reply wrote it.
QString movementLine(const Json& movement) {
  const QString type = json::text(movement, "type");
  QString label = type;
  if (type == QLatin1String("in")) label = QStringLiteral("Giriş");
  if (type == QLatin1String("out")) label = QStringLiteral("Çıkış");
  if (type == QLatin1String("return")) label = QStringLiteral("İade");
  const QString note = json::optionalText(movement, "note").value_or(QStringLiteral("-"));
  return QStringList{label, json::text(movement, "qty"), note, json::text(movement, "created_at")}.join(
      QStringLiteral("  ·  "));
}

namespace {

// Included unless the stored value says otherwise.
bool includedFlag(const Json& record, const char* key) {
  return !json::isPresent(record, key) || json::flag(record, key);
}

bool listHolds(const Json& list, qint64 id) {
  for (const auto& record : list)
    if (json::id(record) == id) return true;
  return false;
}

// Keeps the key in the body with null when nothing is chosen.
Json idOrNull(std::optional<qint64> id) { return id ? Json(*id) : Json(nullptr); }


}  // namespace

// The base class is initialised before the member, so it gets its copy before the product is moved
// into product_. The body must therefore read product_, not the emptied argument.
ProductFormDialogState::ProductFormDialogState(std::optional<Json> product)
    : FormSave(QStringLiteral("/products"), product), product_(std::move(product)) {
  if (!product_) return;
  const Json& p = *product_;
  name = json::text(p, "name");
  barcode = json::text(p, "barcode");
  sku = json::text(p, "sku");
  minStock = json::optionalText(p, "min_stock").value_or(QStringLiteral("0"));
  sale = json::optionalText(p, "sale_price").value_or(QStringLiteral("0"));
  purchase = json::optionalText(p, "purchase_price").value_or(QStringLiteral("0"));
  stock = json::optionalText(p, "stock_qty").value_or(QStringLiteral("0"));
  active = json::flag(p, "is_active");
  purchaseVatIncluded = includedFlag(p, "purchase_vat_included");
  saleVatIncluded = includedFlag(p, "sale_vat_included");
  vatRate = json::decimalOr(p, "vat_rate", 20);
  currency = json::optionalText(p, "currency").value_or(QStringLiteral("TL"));
  // An empty or missing unit leaves the field's initial one.
  if (const QString u = json::text(p, "unit"); !u.isEmpty()) unit = u;
  brandId = json::integer(p, "brand_id");
  supplierId = json::integer(p, "supplier_id");
  categoryId = json::integer(p, "category_id");
}

// Loading ends here even when a reply lacks its list; the drop-downs then offer little, and
// emptyListsHint says which lists are empty.
void ProductFormDialogState::applyMeta(const Json& brandsReply, const Json& suppliersReply,
                                       const Json& categoriesReply, const Json& productReply) {
  brands = json::objects(brandsReply, "brands");
  suppliers = json::objects(suppliersReply, "suppliers");
  categories = json::objects(categoriesReply, "categories");
  const Json& detail = json::member(productReply, "product");
  // A new product has no record in product_, so this test must stand before the names are written
  // into it.
  if (isEdit() && detail.is_object()) {
    movements = json::objects(detail, "movements");
    // The detail's quantity replaces the one the constructor took from the list's record.
    if (const auto qty = json::optionalText(detail, "stock_qty")) stock = *qty;
    // The record names its references: a kept one the lists no longer hold shows by that name.
    for (const char* key : {"brand", "supplier", "category"})
      if (json::isPresent(detail, key)) (*product_)[key] = detail[key];
  }
  loading = false;
}

// The first entry carries no id and so stands for no choice. A kept id missing from the list is
// added at the end, so the current value can still be shown: with 1 and 2 listed and 7 kept, the
// entries are none, 1, 2, 7. Without a name, 7 is labelled by its number.
QList<RefEntry> ProductFormDialogState::entries(const Json& list, std::optional<qint64> kept,
                                                const QString& keptLabel) const {
  QList<RefEntry> out{{ProductTexts::notChosen, std::nullopt}};
  for (const auto& record : list)
    if (const auto id = json::id(record)) out.append({json::text(record, "name"), id});
  if (kept && !listHolds(list, *kept)) out.append({keptLabel.isEmpty() ? QString::number(*kept) : keptLabel, kept});
  return out;
}

QList<RefEntry> ProductFormDialogState::brandEntries() const {
  return entries(brands, brandId, product_ ? json::text(*product_, "brand") : QString());
}
QList<RefEntry> ProductFormDialogState::supplierEntries() const {
  return entries(suppliers, supplierId, product_ ? json::text(*product_, "supplier") : QString());
}
QList<RefEntry> ProductFormDialogState::categoryEntries() const {
  return entries(categories, categoryId, product_ ? json::text(*product_, "category") : QString());
}

// Names the empty lists in one line, for example "Kategori / Marka" and the suffix, and gives
// nothing once each list has a record.
std::optional<QString> ProductFormDialogState::emptyListsHint() const {
  QStringList names;
  if (categories.empty()) names << QStringLiteral("Kategori");
  if (brands.empty()) names << QStringLiteral("Marka");
  if (suppliers.empty()) names << QStringLiteral("Tedarikçi");
  if (names.isEmpty()) return std::nullopt;
  return names.join(QStringLiteral(" / ")) + ProductTexts::emptyListsSuffix;
}

QStringList ProductFormDialogState::movementLines() const {
  QStringList lines;
  for (const auto& movement : movements) {
    // Shows at most the first eight movements, in the order of the reply.
    if (lines.size() == 8) break;
    lines << movementLine(movement);
  }
  return lines;
}

// Every amount is read first and then judged. An invalid opening stock stops the save of a new
// product but not an edit, where the quantity is not sent.
std::optional<Json> ProductFormDialogState::beginSave() {
  if (saving()) return std::nullopt;
  const QString trimmedName = name.trimmed();
  if (trimmedName.isEmpty()) return refuse(ProductTexts::nameRequired);
  const TypedAmount minimum = readTypedAmount(minStock);
  const TypedAmount salePrice = readTypedAmount(sale);
  const TypedAmount purchasePrice = readTypedAmount(purchase);
  const TypedAmount opening = readTypedAmount(stock);
  for (const auto* typed : {&minimum, &salePrice, &purchasePrice})
    if (typed->status == TypedAmount::Invalid) return refuse(kInvalidNumberText);
  if (!isEdit() && opening.status == TypedAmount::Invalid) return refuse(kInvalidNumberText);
  // The category's name goes with its id; a kept category the list no longer holds sends the
  // product's own.
  Json categoryName = nullptr;
  if (categoryId) {
    for (const auto& record : categories)
      if (json::id(record) == *categoryId && json::isPresent(record, "name")) categoryName = json::str(json::text(record, "name"));
    // This applies when the list lacks the category. One that is listed but has no name sends
    // null, not the product's older name.
    if (categoryName.is_null() && product_ && !listHolds(categories, *categoryId) && json::isPresent(*product_, "category"))
      categoryName = json::str(json::text(*product_, "category"));
  }
  // Prices pass through kurusOf and back to lira, while the minimum stock is sent as read.
  Json body{
      {"name", json::str(trimmedName)},
      {"barcode", json::trimmedOrNull(barcode)},
      {"sku", json::trimmedOrNull(sku)},
      {"unit", json::str(unit)},
      {"min_stock", minimum.value},
      {"sale_price", kurusOf(salePrice.value).lira()},
      {"purchase_price", kurusOf(purchasePrice.value).lira()},
      {"vat_rate", vatRate},
      {"currency", json::str(currency)},
      {"is_active", active ? 1 : 0},
      {"purchase_vat_included", purchaseVatIncluded ? 1 : 0},
      {"sale_vat_included", saleVatIncluded ? 1 : 0},
      {"brand_id", idOrNull(brandId)},
      {"supplier_id", idOrNull(supplierId)},
      {"category_id", idOrNull(categoryId)},
      {"category", categoryName},
  };
  // An edit leaves the key out, so saving other fields does not send the quantity shown in the
  // form.
  if (!isEdit()) body["stock_qty"] = opening.value;
  return begin(std::move(body));
}

// Needs a stored product, since the path is built on its record. Zero and negative quantities read
// as numbers but are refused with their own message; the direction comes from the operation, so
// taking out 5 is "out" with 5.
std::optional<Json> ProductFormDialogState::beginStock() {
  if (saving() || !isEdit()) return std::nullopt;
  const TypedAmount qty = readTypedAmount(stockAdjQty);
  if (qty.status == TypedAmount::Invalid) return refuse(kInvalidNumberText);
  if (qty.value <= 0) return refuse(ProductTexts::quantityRequired);
  return beginPost(stockPath(),
                   Json{{"type", json::str(operation)}, {"qty", qty.value}, {"note", json::trimmedOrNull(stockAdjNote)}});
}

QString ProductFormDialogState::stockPath() const { return savePath() + QStringLiteral("/stock"); }

// Takes the quantity from the reply instead of computing it here. A reply without one leaves the
// shown stock as it was.
void ProductFormDialogState::stockApplied(const Json& reply) {
  const Json& product = json::member(reply, "product");
  if (product.is_object())
    if (const auto qty = json::optionalText(product, "stock_qty")) stock = *qty;
}

