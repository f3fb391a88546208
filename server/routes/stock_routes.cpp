// The stock's lists: brands, product categories, warehouses and suppliers. One set of handlers
// serves the four kinds; each kind is a table, its reply keys and its Turkish messages.
#include "http/router.h"
#include "routes/fields.h"
#include "store/text_search.h"
#include "routes/routes.h"
#include "routes/stock_ledger.h"
#include "store/records.h"
#include "store/schema.h"

#include <QCollator>
#include <QHash>
#include <QSet>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>

namespace tenvalo::server {

namespace {

// What refusals call the members of this area's bodies.
const FieldLabels stockFields = {
    {"name", "Ad"},
    {"is_active", "Durum"},
    {"email", "E-posta"},
    {"phone", "Telefon"},
    {"barcode", "Barkod"},
    {"sku", "Stok kodu"},
    {"unit", "Birim"},
    {"min_stock", "Kritik stok"},
    {"sale_price", "Satış fiyatı"},
    {"purchase_price", "Alış fiyatı"},
    {"vat_rate", "KDV oranı"},
    {"currency", "Para birimi"},
    {"purchase_vat_included", "Alış fiyatına KDV dahil"},
    {"sale_vat_included", "Satış fiyatına KDV dahil"},
    {"brand_id", "Marka"},
    {"supplier_id", "Tedarikçi"},
    {"category_id", "Kategori"},
    {"category", "Kategori adı"},
    {"stock_qty", "Başlangıç stoku"},
    {"type", "Stok işlemi"},
    {"qty", "Miktar"},
    {"note", "Not"},
    {"description", "Açıklama"},
    {"price", "Fiyat"},
    {"session_count", "Seans sayısı"},
    {"validity_days", "Geçerlilik süresi"},
    {"service_id", "Hizmet"},
    {"service_ids", "Hizmetler"},
    {"services", "Paketin hizmetleri"},
};

// Counted in UTF-16 units of the trimmed name, as QString::size() does, and applied by
// requiredName to brands, categories, warehouses and suppliers. Products and packages have their
// own limit further down.
constexpr qsizetype longestListName = 120;
constexpr qsizetype longestSupplierEmail = 254;
// Digits alone are counted, without the plus, spaces, brackets and hyphens that phone() also lets
// through.
constexpr int fewestPhoneDigits = 7;
constexpr int mostPhoneDigits = 15;

// What tells one list from another, so that the same handlers can serve them all. The table name
// is joined into SQL text and must therefore stay a constant of this file. The route handlers keep
// a reference to the object, not a copy, so it has to live as long as the router does.
struct StockKind {
  QString table;  // a fixed identifier, never taken from a request
  // The reply key of the whole list; recordKey is the key of a single record in the replies to
  // create, update and delete.
  std::string listKey;
  std::string recordKey;
  QString nameRequired;
  QString duplicate;
  QString created;
  QString updated;
  QString deactivated;
  // May be true only where the table has email and phone columns, because the SELECT, INSERT and
  // UPDATE texts name them when it is set.
  bool contacts = false;  // e-mail and telephone
};

const StockKind brands{QStringLiteral("brands"),
                       "brands",
                       "brand",
                       QStringLiteral("Marka adı gerekli"),
                       QStringLiteral("Bu adla kayıtlı bir marka zaten var."),
                       QStringLiteral("Marka eklendi"),
                       QStringLiteral("Marka güncellendi"),
                       QStringLiteral("Marka pasife alındı")};
// The reply keys are shorter than the table name and the path: clients read "categories" and
// "category" here.
const StockKind productCategories{QStringLiteral("product_categories"),
                                  "categories",
                                  "category",
                                  QStringLiteral("Kategori adı gerekli"),
                                  QStringLiteral("Bu adla kayıtlı bir kategori zaten var."),
                                  QStringLiteral("Kategori eklendi"),
                                  QStringLiteral("Kategori güncellendi"),
                                  QStringLiteral("Kategori pasife alındı")};
const StockKind warehouses{QStringLiteral("warehouses"),
                           "warehouses",
                           "warehouse",
                           QStringLiteral("Depo adı gerekli"),
                           QStringLiteral("Bu adla kayıtlı bir depo zaten var."),
                           QStringLiteral("Depo eklendi"),
                           QStringLiteral("Depo güncellendi"),
                           QStringLiteral("Depo pasife alındı")};
// The one kind with contacts set: its table carries the email and phone columns that the other
// three lack.
const StockKind suppliers{QStringLiteral("suppliers"),
                          "suppliers",
                          "supplier",
                          QStringLiteral("Tedarikçi adı gerekli"),
                          QStringLiteral("Bu adla kayıtlı bir tedarikçi zaten var."),
                          QStringLiteral("Tedarikçi eklendi"),
                          QStringLiteral("Tedarikçi güncellendi"),
                          QStringLiteral("Tedarikçi pasife alındı"),
                          true};

// The select list of both the list and the single record, so a record has the same keys in either
// reply. A column added here must exist in the tables of all kinds that take the branch.
QString columns(const StockKind& kind) {
  return kind.contacts ? QStringLiteral("id, name, email, phone, is_active") : QStringLiteral("id, name, is_active");
}

// ---- rules

QString requiredName(const Body& body, const StockKind& kind) {
  // Trimmed before both checks: a name of spaces alone is refused as missing, and outer spaces
  // neither count towards the limit nor reach the table, where they would get past the duplicate
  // check.
  const QString name = body.textOr("name").trimmed();
  if (name.isEmpty()) throw ApiError(status::invalid, kind.nameRequired);
  if (name.size() > longestListName)
    throw ApiError(status::invalid, QStringLiteral("Ad en fazla %1 karakter olabilir.").arg(longestListName));
  return name;
}

// A trimmed text member; null for a blank one.
QVariant optionalTrimmed(const Body& body, const char* key) {
  const QString text = body.textOr(key).trimmed();
  return text.isEmpty() ? QVariant() : QVariant(text);
}

QVariant email(const Body& body) {
  const QVariant value = optionalTrimmed(body, "email");
  // Static, so the pattern is compiled once and not for each request.
  static const QRegularExpression address(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
  if (!value.isNull() && (value.toString().size() > longestSupplierEmail || !address.match(value.toString()).hasMatch()))
    throw ApiError(status::invalid, QStringLiteral("Geçerli bir e-posta adresi girin."));
  return value;
}

// Blank gives null. The text is stored as typed, separators included; the checks only decide
// whether it is accepted.
QVariant phone(const Body& body) {
  const QVariant value = optionalTrimmed(body, "phone");
  if (value.isNull()) return value;
  static const QRegularExpression allowed(QStringLiteral("^\\+?[0-9 ()-]+$"));
  const QString text = value.toString();
  // The pattern alone would accept "()--", so the digits are counted too: "123-456" has 6 and is
  // refused, "123 45 67" has 7 and passes. A plus may stand only at the front.
  const auto digits = std::count_if(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
  if (!allowed.match(text).hasMatch() || digits < fewestPhoneDigits || digits > mostPhoneDigits)
    throw ApiError(status::invalid, QStringLiteral("Geçerli bir telefon numarası girin."));
  return value;
}

// Turns a name already taken into a Turkish message before the table's unique index would fail the
// write. Both compare with NOCASE, which in SQLite folds ASCII letters only, so the two must be
// changed together. Passive records count as well: their names stay taken. exceptId is the record
// being updated, or 0 for a new one, which matches no row because ids start at 1.
void refuseDuplicate(const FirmScope& scope, const StockKind& kind, const QString& name, qint64 exceptId) {
  // The scope supplies :firm_id itself, which is why queries run through it name the parameter
  // without binding it here.
  if (scope.first(QStringLiteral("SELECT 1 FROM ") + kind.table +
                      QStringLiteral(" WHERE firm_id = :firm_id AND name = :name COLLATE NOCASE AND id <> :id"),
                  {{":name", name}, {":id", exceptId}}))
    throw ApiError(status::invalid, kind.duplicate);
}

// An id of another business gets the same 404 as one that does not exist, so the reply does not
// tell the two apart.
qint64 ownedId(Request& req, const FirmScope& scope, const StockKind& kind) {
  const qint64 id = req.id();
  if (!scope.owns(kind.table, id)) throw ApiError(status::notFound, QStringLiteral("Kayıt bulunamadı."));
  return id;
}

// Reads the record back after a write, so a reply shows what the table holds and not what the body
// said.
ordered_json recordJson(const FirmScope& scope, const StockKind& kind, qint64 id) {
  return rowJson(scope.first(QStringLiteral("SELECT ") + columns(kind) + QStringLiteral(" FROM ") + kind.table +
                                 QStringLiteral(" WHERE id = :id AND firm_id = :firm_id"),
                             {{":id", id}}));
}

// ---- handlers

// "active" 1 or 0 narrows the list; without it every record is listed. By name, then id.
Reply listRecords(Request& req, const StockKind& kind) {
  const FirmScope scope = req.scope();
  // No ORDER BY: the order wanted is the Turkish one, which the collator below applies once the
  // rows are read.
  QString sql = QStringLiteral("SELECT ") + columns(kind) + QStringLiteral(" FROM ") + kind.table +
                QStringLiteral(" WHERE firm_id = :firm_id");
  Params params;
  if (const std::optional<bool> active = stateFilter(req)) {
    sql += QStringLiteral(" AND is_active = :active");
    params.emplace_back(QStringLiteral(":active"), *active ? 1 : 0);
  }
  Rows rows = scope.query(sql, params);
  ordered_json list = rowsJson(rows);

  // Turkish rules put "ç" right after "c" and "ı" before "i", where a comparison of code points
  // would move such letters behind "z".
  QCollator collator{QLocale(QLocale::Turkish, QLocale::Turkey)};
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  std::stable_sort(list.begin(), list.end(), [&collator](const ordered_json& a, const ordered_json& b) {
    const int order = collator.compare(fromUtf8(a["name"].get<std::string>()), fromUtf8(b["name"].get<std::string>()));
    // Names that the collator holds equal, such as two differing in case alone, fall back to the
    // id, so the list comes out in the same order on each request.
    return order != 0 ? order < 0 : a["id"].get<qint64>() < b["id"].get<qint64>();
  });
  return ok({{kind.listKey, std::move(list)}});
}

Reply createRecord(Request& req, const StockKind& kind) {
  const FirmScope scope = req.scope();
  const Body body = req.body(stockFields);
  // The body is read and checked in full before the transaction opens, so a refused body never
  // starts one.
  const QString name = requiredName(body, kind);
  const bool active = body.flag("is_active", true);
  // For the kinds without contacts an e-mail or telephone in the body is ignored, not refused.
  const QVariant mail = kind.contacts ? email(body) : QVariant();
  const QVariant tel = kind.contacts ? phone(body) : QVariant();

  Database& db = req.db();
  qint64 id = 0;
  // The duplicate check and the insert share one transaction, so no other write can take the name
  // between them.
  db.transaction([&] {
    refuseDuplicate(scope, kind, name, 0);
    // Unlike the queries run through the scope, db.insert gets the business's id bound by hand,
    // under the name :firm.
    Params values = {{":firm", scope.firmId()}, {":name", name}, {":active", active ? 1 : 0}};
    QString sql = QStringLiteral("INSERT INTO ") + kind.table;
    if (kind.contacts) {
      sql += QStringLiteral(" (firm_id, name, is_active, email, phone) VALUES (:firm, :name, :active, :email, :phone)");
      values.insert(values.end(), {{":email", mail}, {":phone", tel}});
    } else {
      sql += QStringLiteral(" (firm_id, name, is_active) VALUES (:firm, :name, :active)");
    }
    // Assigned to the variable outside the lambda, because the reply needs the new id after the
    // transaction has ended.
    id = db.insert(sql, values);
  });
  return ok({{"id", id}, {kind.recordKey, recordJson(scope, kind, id)}}, kind.created);
}

// The name, and the state when sent; a supplier's e-mail and telephone when their keys are sent
// (null clears them). Nothing else of the record changes.
Reply updateRecord(Request& req, const StockKind& kind) {
  const FirmScope scope = req.scope();
  // Comes before the body is read, so an unknown id answers 404 even when the body is faulty as
  // well.
  const qint64 id = ownedId(req, scope, kind);
  const Body body = req.body(stockFields);
  // The name is required in each update, even in one meant to change nothing but the state.
  const QString name = requiredName(body, kind);
  // The SET list grows with the keys sent. Its pieces are literals from this function; what the
  // client sent travels in the bound values.
  QStringList sets = {QStringLiteral("name = :name")};
  Params values = {{":id", id}, {":name", name}};
  if (body.has("is_active")) {
    sets << QStringLiteral("is_active = :active");
    values.emplace_back(QStringLiteral(":active"), body.flag("is_active", true) ? 1 : 0);
  }
  // contains() asks whether the key is there at all, and is true for a key sent as null. That
  // keeps "not sent", which leaves the column alone, apart from "sent as null", which clears it.
  if (kind.contacts && body.json().contains("email")) {
    sets << QStringLiteral("email = :email");
    values.emplace_back(QStringLiteral(":email"), email(body));
  }
  if (kind.contacts && body.json().contains("phone")) {
    sets << QStringLiteral("phone = :phone");
    values.emplace_back(QStringLiteral(":phone"), phone(body));
  }

  req.db().transaction([&] {
    // The record's own id is left out of the search, so it can keep its name or change just the
    // case of its letters.
    refuseDuplicate(scope, kind, name, id);
    scope.query(QStringLiteral("UPDATE ") + kind.table + QStringLiteral(" SET ") + sets.join(QStringLiteral(", ")) +
                    QStringLiteral(" WHERE id = :id AND firm_id = :firm_id"),
                values);
  });
  return ok({{kind.recordKey, recordJson(scope, kind, id)}}, kind.updated);
}

// A deletion makes the record passive: what refers to it keeps the reference.
Reply deactivateRecord(Request& req, const StockKind& kind) {
  const FirmScope scope = req.scope();
  const qint64 id = ownedId(req, scope, kind);
  // Doing it twice leaves the same state and gives the same reply. An update with "is_active" true
  // makes the record active again.
  scope.query(QStringLiteral("UPDATE ") + kind.table +
                  QStringLiteral(" SET is_active = 0 WHERE id = :id AND firm_id = :firm_id"),
              {{":id", id}});
  return ok({{kind.recordKey, recordJson(scope, kind, id)}}, kind.deactivated);
}

// The handlers capture the kind by reference, so pass one of the namespace constants above: a
// temporary would be gone by the time a request arrives. Reading and adding use the bare path,
// changing and deleting the one with the id.
void registerKind(Router& router, const QString& path, const StockKind& kind) {
  const QString one = path + QStringLiteral("/<id>");
  router.get(path, [&kind](Request& req) { return listRecords(req, kind); });
  router.post(path, [&kind](Request& req) { return createRecord(req, kind); });
  router.put(one, [&kind](Request& req) { return updateRecord(req, kind); });
  router.remove(one, [&kind](Request& req) { return deactivateRecord(req, kind); });
}

// ---- products

constexpr qsizetype longestProductName = 150;
// Bounds a product's barcode, its SKU and the name of its unit alike.
constexpr qsizetype longestCode = 64;
constexpr qsizetype longestNote = 500;
// Three decimals are exactly what the _milli columns can hold: 1.5 units are stored as 1500. It
// has to change together with the 1000 in quantitySql and in largestQuantity.
constexpr int quantityDecimals = 3;
// Bounds a level as well as a single movement. The sum of two such values is 2,000,000,000,000 at
// most, far inside 64 bits, so moveProductStock can add first and check afterwards.
constexpr qint64 largestQuantity = 1'000'000'000LL * 1000;  // a billion units, in thousandths
constexpr int latestMovements = 50;

const QString productMissing = QStringLiteral("Ürün bulunamadı.");

// Net and gross of a price in kuruş from the VAT rate (in hundredths of a percent) and whether the
// price includes it, rounded to the kuruş half away from zero (prices are never negative, so
// rounding half up on whole numbers is the same).
QString netAndGross(const QString& price) {
  // The argument is "sale" or "purchase"; it picks the price column and the VAT flag and names the
  // two results, so it must be a fixed word and never request text.
  const QString kurus = QStringLiteral("p.%1_price_kurus").arg(price);
  const QString included = QStringLiteral("p.%1_vat_included = 1").arg(price);
  // The factor in ten-thousandths: a rate of 20 gives 12000, one of 18.5 gives 11850. The rate is
  // stored as REAL, and CAST cuts decimals off, so round() comes first to keep a product such as
  // 1849.9999 from losing a hundredth.
  const QString rate = QStringLiteral("(10000 + CAST(round(p.vat_rate * 100) AS INTEGER))");
  // SQLite's integer division truncates, so half the divisor is added first. With 20% included,
  // 11990 gives the net (2 * 11990 * 10000 + 12000) / 24000 = 9992; not included, 9992 gives the
  // gross (2 * 9992 * 12000 + 10000) / 20000 = 11990. All operands are integers, so no floating
  // point takes part.
  return QStringLiteral("CASE WHEN %2 THEN (2 * %1 * 10000 + %3) / (2 * %3) ELSE %1 END AS %4_price_net_kurus,"
                        " CASE WHEN %2 THEN %1 ELSE (2 * %1 * %3 + 10000) / 20000 END AS %4_price_gross_kurus")
      .arg(kurus, included, rate, price);
}

QString quantity(const QString& column, const QString& name) { return quantitySql(column, name); }

// The record in the key order of the product form, the prices the server computes last.
const QString productColumns =
    QStringLiteral("SELECT p.id, p.name, p.barcode, p.sku, p.unit, ") +
    quantity(QStringLiteral("p.min_stock_milli"), QStringLiteral("min_stock")) +
    QStringLiteral(", p.sale_price_kurus, p.purchase_price_kurus, p.vat_rate, p.currency, p.is_active,"
                   " p.purchase_vat_included, p.sale_vat_included, p.brand_id, p.supplier_id, p.category_id,"
                   " pc.name AS category, COALESCE(b.name, '') AS brand, COALESCE(su.name, '') AS supplier, ") +
    quantity(QStringLiteral("p.stock_milli"), QStringLiteral("stock_qty")) + QStringLiteral(", ") +
    netAndGross(QStringLiteral("sale")) + QStringLiteral(", ") + netAndGross(QStringLiteral("purchase"));
// The names of what the product refers to, passive records included: a kept reference shows its name.
const QString referenceJoins = QStringLiteral(
    " LEFT JOIN product_categories pc ON pc.id = p.category_id LEFT JOIN brands b ON b.id = p.brand_id"
    " LEFT JOIN suppliers su ON su.id = p.supplier_id");

// Null when the id is unknown or belongs to another business; productDetail and updateProduct turn
// that into their 404. The left joins keep a product without a brand, supplier or category in the
// result: brand and supplier then read as empty text, the category as null.
ordered_json productJson(const FirmScope& scope, qint64 id) {
  return rowJson(scope.first(productColumns + QStringLiteral(" FROM products p") + referenceJoins +
                                 QStringLiteral(" WHERE p.id = :id AND p.firm_id = :firm_id"),
                             {{":id", id}}));
}

// "active" 1 or 0 narrows the list; "q" (trimmed) is found, case aside over all of Unicode, in the
// name, barcode or SKU. By name in the order of its characters, then id. The filters read a few
// columns only; the whole rows are read for the products found, in that order, and written out as
// they come: the list can be long.
Reply productList(Request& req) {
  const FirmScope scope = req.scope();
  // The column can stand without an alias because only the first query, on products alone, uses
  // this filter. The second query joins tables that also have an is_active.
  QString filter;
  Params params;
  if (const std::optional<bool> active = stateFilter(req)) {
    filter = QStringLiteral(" AND is_active = :active");
    params.emplace_back(QStringLiteral(":active"), *active ? 1 : 0);
  }
  // Folded once here, as each field is folded in the loop, so the two can be compared directly. A
  // missing or blank "q" ends up empty and matches every product.
  const QString query = folded(req.queryValue(QStringLiteral("q")).value_or(QString()).trimmed());

  // Just enough to sort by; the other columns are fetched in the second query, for the products
  // that matched.
  struct Found {
    QString name;
    qint64 id;
  };
  std::vector<Found> found;
  Rows names = scope.query(
      QStringLiteral("SELECT id, name, barcode, sku FROM products WHERE firm_id = :firm_id") + filter, params);
  // Shared by all the comparisons, so that its buffer can be used again instead of a new string
  // being made for each field.
  QString scratch;
  // The numbers passed are places in the SELECT above: 1 name, 2 barcode, 3 SKU. A barcode or SKU
  // that is null reads as empty text, which cannot contain a query that is not empty.
  const auto matches = [&](int column) {
    foldInto(scratch, names.value(column).toString());
    return scratch.contains(query);
  };
  while (names.next())
    if (query.isEmpty() || matches(1) || matches(2) || matches(3))
      found.push_back({names.value(1).toString(), names.value(0).toLongLong()});
  // The id settles equal names, which products may have: their index on the name is not a unique
  // one.
  std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
    if (a.name != b.name) return beforeInCharacterOrder(a.name, b.name);
    return a.id < b.id;
  });
  // The ids go to the database as one JSON text, so a single parameter is enough however many
  // products were found.
  ordered_json ids = ordered_json::array();
  for (const Found& product : found) ids.push_back(product.id);

  // json_each gives an element's place in the array as its key, so ordering by the key keeps the
  // order sorted above: for [7,3], product 7 has key 0 and comes before product 3 with key 1. An
  // empty array gives no rows and therefore an empty list.
  Rows rows = scope.query(productColumns +
                              QStringLiteral(" FROM json_each(:ids) AS chosen JOIN products p ON p.id = chosen.value") +
                              referenceJoins + QStringLiteral(" WHERE p.firm_id = :firm_id ORDER BY chosen.key"),
                          {{":ids", QString::fromUtf8(dumpJson(ids))}});
  return ok({{"products", writtenRows(rows)}});
}

Reply productDetail(Request& req) {
  const FirmScope scope = req.scope();
  const qint64 id = req.id();
  // Read first, so an unknown product answers 404 before its movements are looked up.
  ordered_json product = productJson(scope, id);
  if (product.is_null()) throw ApiError(status::notFound, productMissing);
  // Ids grow with each insert, so descending ids mean newest first, and the index on (product_id,
  // id) can serve that order. Older movements beyond the limit stay in the table but do not appear
  // in the reply.
  Rows rows = scope.query(QStringLiteral("SELECT id, type, ") + quantity(QStringLiteral("qty_milli"), QStringLiteral("qty")) +
                              QStringLiteral(", note, ") +
                              quantity(QStringLiteral("stock_after_milli"), QStringLiteral("stock_after")) +
                              QStringLiteral(", created_at FROM stock_movements"
                                             " WHERE product_id = :id AND firm_id = :firm_id ORDER BY id DESC LIMIT ") +
                              QString::number(latestMovements),
                          {{":id", id}});
  product["movements"] = rowsJson(rows);
  return ok({{"product", std::move(product)}});
}

// A product's values after checking, in the units of the table, shared by creation and update. The
// stock level is left out on purpose of this struct: creation reads it separately, and an update
// has no way to pass one on.
struct ProductInput {
  QString name;
  QVariant barcode;
  QVariant sku;
  QString unit;
  // In thousandths of a unit, so 2.5 units are 2500.
  qint64 minStock = 0;
  qint64 salePriceKurus = 0;
  qint64 purchasePriceKurus = 0;
  // In percent, so 20 stands for 20%; the hundredths exist only inside the SQL of netAndGross.
  double vatRate = 20;
  QString currency;
  bool active = true;
  bool purchaseVatIncluded = true;
  bool saleVatIncluded = true;
  // Holds no value when the product has no brand, and is then stored as null; the supplier and
  // category work the same way.
  std::optional<qint64> brandId;
  std::optional<qint64> supplierId;
  std::optional<qint64> categoryId;
};

// A reference to a record of the business's stock lists, passive ones included: a product keeps
// the brand, supplier or category it had when that was made passive.
std::optional<qint64> stockReference(const FirmScope& scope, const Body& body, const char* key, const QString& table,
                                     const QString& missing) {
  // No id in the body means no reference and is not an error. An id that is not the business's is
  // refused as an invalid body, not as a 404, because the missing record is not the one the path
  // names.
  const std::optional<qint64> id = body.optionalInteger(key);
  if (id && !scope.owns(table, *id)) throw ApiError(status::invalid, missing);
  return id;
}

// A price left out counts as 0, and 0 itself is allowed. Refusing negative ones here is what
// netAndGross relies on when it rounds by adding half the divisor.
qint64 price(const Body& body, const char* key, const QString& negative) {
  const qint64 kurus = body.optionalKurus(key).value_or(0);
  if (kurus < 0) throw ApiError(status::invalid, negative);
  return kurus;
}

// "category" in a body is only the category's name: "category_id" decides.
ProductInput readProduct(const FirmScope& scope, const Body& body) {
  // For a new product the defaults below fill what the body lacks. For an update the body is the
  // stored record with the sent keys laid over it, so a field must also be among the columns
  // productJson reads: otherwise an update that does not mention it would put the default back.
  ProductInput in;
  in.name = requiredText(body, "name", QStringLiteral("Ürün adı gerekli"), longestProductName);
  in.barcode = optionalText(body, "barcode", longestCode);
  in.sku = optionalText(body, "sku", longestCode);
  const QVariant unit = optionalText(body, "unit", longestCode);
  // The same word as the default of the unit column in productTables; change both together.
  in.unit = unit.isNull() ? QStringLiteral("adet") : unit.toString();
  // Comes back in thousandths already, ready for min_stock_milli: 2.5 becomes 2500.
  in.minStock = optionalFixed(body, "min_stock", quantityDecimals, 0, largestQuantity,
                              QStringLiteral("Kritik stok miktarı 0 ya da daha büyük bir sayı olmalı."))
                    .value_or(0);
  in.salePriceKurus = price(body, "sale_price", QStringLiteral("Satış fiyatı negatif olamaz."));
  in.purchasePriceKurus = price(body, "purchase_price", QStringLiteral("Alış fiyatı negatif olamaz."));
  in.vatRate = vatRate(body);
  in.currency = choice(body, "currency", {QStringLiteral("TL"), QStringLiteral("USD"), QStringLiteral("EUR")},
                       QStringLiteral("TL"), QStringLiteral("Para birimi TL, USD ya da EUR olmalı."));
  in.active = body.flag("is_active", true);
  in.purchaseVatIncluded = body.flag("purchase_vat_included", true);
  in.saleVatIncluded = body.flag("sale_vat_included", true);
  // The three references are looked up on each call, so an update checks again even those it
  // keeps.
  in.brandId = stockReference(scope, body, "brand_id", QStringLiteral("brands"), QStringLiteral("Marka bulunamadı."));
  in.supplierId =
      stockReference(scope, body, "supplier_id", QStringLiteral("suppliers"), QStringLiteral("Tedarikçi bulunamadı."));
  in.categoryId = stockReference(scope, body, "category_id", QStringLiteral("product_categories"),
                                 QStringLiteral("Ürün kategorisi bulunamadı."));
  return in;
}

// The values the INSERT and the UPDATE have in common. The callers add the rest: :firm and :stock
// for a new product, :id for a change. The names must match the placeholders in both statements.
Params productParams(const ProductInput& in) {
  return {{":name", in.name},
          {":barcode", in.barcode},
          {":sku", in.sku},
          {":unit", in.unit},
          {":min_stock", in.minStock},
          {":sale", in.salePriceKurus},
          {":purchase", in.purchasePriceKurus},
          {":vat", in.vatRate},
          {":currency", in.currency},
          {":active", in.active ? 1 : 0},
          {":purchase_included", in.purchaseVatIncluded ? 1 : 0},
          {":sale_included", in.saleVatIncluded ? 1 : 0},
          {":brand", nullable(in.brandId)},
          {":supplier", nullable(in.supplierId)},
          {":category", nullable(in.categoryId)}};
}

// Writes the ledger line and nothing else: the caller sets products.stock_milli to the same
// stockAfter in the same transaction, or the ledger and the level would part. The quantity carries
// no sign for "out"; the type tells the direction.
void addMovement(const FirmScope& scope, Database& db, qint64 productId, const QString& type, qint64 qty,
                 const QVariant& note, qint64 stockAfter) {
  db.insert(QStringLiteral("INSERT INTO stock_movements (firm_id, product_id, type, qty_milli, note, stock_after_milli)"
                           " VALUES (:firm, :product, :type, :qty, :note, :after)"),
            {{":firm", scope.firmId()},
             {":product", productId},
             {":type", type},
             {":qty", qty},
             {":note", note},
             {":after", stockAfter}});
}

// A new product with its opening stock, which is the ledger's first "in" when above 0.
Reply createProduct(Request& req) {
  const FirmScope scope = req.scope();
  const Body body = req.body(stockFields);
  const ProductInput in = readProduct(scope, body);
  // Read apart from readProduct, so that it counts at creation alone. In thousandths, like the
  // other quantities.
  const qint64 opening = optionalFixed(body, "stock_qty", quantityDecimals, 0, largestQuantity,
                                       QStringLiteral("Başlangıç stoku 0 ya da daha büyük bir sayı olmalı."))
                             .value_or(0);
  Database& db = req.db();
  qint64 id = 0;
  // The product and its first movement are written together, so no product is left with a stock
  // that its ledger does not explain.
  db.transaction([&] {
    Params values = productParams(in);
    values.emplace_back(QStringLiteral(":firm"), scope.firmId());
    // The level goes in with the row itself, so the movement below is only recorded and must not
    // be applied again through moveProductStock.
    values.emplace_back(QStringLiteral(":stock"), opening);
    id = db.insert(QStringLiteral("INSERT INTO products (firm_id, name, barcode, sku, unit, min_stock_milli,"
                                  " sale_price_kurus, purchase_price_kurus, vat_rate, currency, is_active,"
                                  " purchase_vat_included, sale_vat_included, brand_id, supplier_id, category_id,"
                                  " stock_milli) VALUES (:firm, :name, :barcode, :sku, :unit, :min_stock, :sale,"
                                  " :purchase, :vat, :currency, :active, :purchase_included, :sale_included, :brand,"
                                  " :supplier, :category, :stock)"),
                   values);
    // With an opening of 0 the ledger starts empty. Otherwise quantity and resulting level are the
    // same number: 10 units give 10000 for both.
    if (opening > 0)
      addMovement(scope, db, id, QStringLiteral("in"), opening, QStringLiteral("Başlangıç stoku"), opening);
  });
  return ok({{"product_id", id}, {"product", productJson(scope, id)}}, QStringLiteral("Ürün eklendi"));
}

// The keys sent change, the others keep their stored values; the stock moves only by the ledger.
Reply updateProduct(Request& req) {
  const FirmScope scope = req.scope();
  const qint64 id = req.id();
  // The stored product in the shape of a reply serves as the base that the sent keys are laid
  // over.
  ordered_json merged = productJson(scope, id);
  if (merged.is_null()) throw ApiError(status::notFound, productMissing);
  // The checks run over the merged record, kept values included. A "stock_qty" in it, stored or
  // sent, has no effect, because readProduct does not read that key.
  const ProductInput in = readProduct(scope, overlaid(std::move(merged), req.body(stockFields)));
  Params values = productParams(in);
  values.emplace_back(QStringLiteral(":id"), id);
  // stock_milli is missing from this list deliberately; moveStock is the way to change it, so that
  // each change leaves a line in the ledger.
  scope.query(QStringLiteral("UPDATE products SET name = :name, barcode = :barcode, sku = :sku, unit = :unit,"
                             " min_stock_milli = :min_stock, sale_price_kurus = :sale, purchase_price_kurus = :purchase,"
                             " vat_rate = :vat, currency = :currency, is_active = :active,"
                             " purchase_vat_included = :purchase_included, sale_vat_included = :sale_included,"
                             " brand_id = :brand, supplier_id = :supplier, category_id = :category"
                             " WHERE id = :id AND firm_id = :firm_id"),
              values);
  return ok({{"product", productJson(scope, id)}}, QStringLiteral("Ürün güncellendi"));
}

// One movement of the ledger, in one transaction that holds the write lock from its start: "in"
// and "return" add, "out" takes away (never below 0), "adjust" sets the level.
Reply moveStock(Request& req) {
  const FirmScope scope = req.scope();
  const qint64 id = req.id();
  const Body body = req.body(stockFields);
  const QString type = choice(body, "type",
                              {QStringLiteral("in"), QStringLiteral("out"), QStringLiteral("adjust"),
                               QStringLiteral("return")},
                              QString(), QStringLiteral("Stok işlemi geçersiz."));
  // The range lets negative numbers through on purpose: the checks below then refuse them with a
  // message that suits the type of movement.
  const std::optional<qint64> qty = optionalFixed(body, "qty", quantityDecimals, -largestQuantity, largestQuantity,
                                                  QStringLiteral("Stok miktarı geçerli bir sayı olmalı."));
  if (!qty) throw ApiError(status::invalid, QStringLiteral("Stok miktarı gerekli."));
  // "adjust" names a level, so 0 is valid and empties the stock. The other types name an amount
  // moved, so theirs must be above 0, and "out" is sent as a positive number too.
  const bool adjust = type == QLatin1String("adjust");
  if (adjust && *qty < 0) throw ApiError(status::invalid, QStringLiteral("Stok miktarı negatif olamaz."));
  if (!adjust && *qty <= 0) throw ApiError(status::invalid, QStringLiteral("Stok miktarı 0’dan büyük olmalı"));
  const QVariant note = optionalText(body, "note", longestNote);

  Database& db = req.db();
  // moveProductStock reads the level and then writes it, so both steps have to lie inside this
  // transaction; otherwise two movements at once could start from the same level and one would be
  // lost.
  db.transaction([&] {
    // False means the product was not found, and nothing has been written by then. Too little
    // stock does not come back as false: it is thrown from inside as its own refusal.
    if (!moveProductStock(scope, db, id, type, *qty, note)) throw ApiError(status::notFound, productMissing);
  });
  return ok({{"product", productJson(scope, id)}}, QStringLiteral("Stok güncellendi"));
}

// ---- packages

constexpr qint64 mostSessions = 1000;
constexpr qint64 longestValidityDays = 3650;
constexpr qsizetype longestPackageDescription = 2000;

const QString packageMissing = QStringLiteral("Paket bulunamadı.");

// Packages in a state (none: all), or the one of an id; each with its services, their names and
// categories, and each entry's own session count.
ordered_json packagesJson(const FirmScope& scope, std::optional<bool> active, std::optional<qint64> only = {}) {
  // Used by both queries below, which therefore both call the packages table p. That way the items
  // read are those of the packages listed.
  QString filter;
  Params params;
  if (active) {
    filter += QStringLiteral(" AND p.is_active = :active");
    params.emplace_back(QStringLiteral(":active"), *active ? 1 : 0);
  }
  if (only) {
    filter += QStringLiteral(" AND p.id = :id");
    params.emplace_back(QStringLiteral(":id"), *only);
  }
  // Every item of the packages in one pass, grouped by package.
  QHash<qint64, ordered_json> items;
  // The left joins keep an item whose service has no category; its category name is then null.
  // sort_order brings back the order in which writeEntries stored the services.
  Rows itemRows = scope.query(
      QStringLiteral("SELECT i.package_id, i.service_id, s.name AS service_name, c.name AS category_name,"
                     " i.session_count FROM package_items i JOIN packages p ON p.id = i.package_id"
                     " LEFT JOIN services s ON s.id = i.service_id"
                     " LEFT JOIN service_categories c ON c.id = s.category_id WHERE p.firm_id = :firm_id") +
          filter + QStringLiteral(" ORDER BY i.package_id, i.sort_order, i.id"),
      params);
  // Built once from the columns of the result and then used for each of its rows.
  const RowWriter writeItem(itemRows.record());
  while (itemRows.next()) {
    ordered_json item = writeItem(itemRows);
    const qint64 packageId = item["package_id"].get<qint64>();
    // Needed just to group the items; the entry in the reply goes without it.
    item.erase("package_id");
    // The first access creates a null value for the package, which push_back turns into an array.
    items[packageId].push_back(std::move(item));
  }

  Rows rows = scope.query(QStringLiteral("SELECT p.id, p.name, p.description, p.price_kurus, p.session_count,"
                                         " p.validity_days, p.is_active FROM packages p WHERE p.firm_id = :firm_id") +
                              filter + QStringLiteral(" ORDER BY p.id"),
                          params);
  const RowWriter write(rows.record());
  ordered_json list = ordered_json::array();
  while (rows.next()) {
    ordered_json package = write(rows);
    const auto found = items.find(package["id"].get<qint64>());
    // Moving the items out is fine because a package has one row in this result, so they are not
    // asked for again. A package without items gets an empty array, not null.
    ordered_json services = found == items.end() ? ordered_json::array() : std::move(*found);
    // The ids are repeated beside the full entries: "service_ids" holds them all in order,
    // "service_id" the first one, or null when there is none. The first has to be taken before the
    // array is moved into the reply.
    ordered_json serviceIds = ordered_json::array();
    for (const auto& item : services) serviceIds.push_back(item["service_id"]);
    package["service_id"] = serviceIds.empty() ? ordered_json() : serviceIds.front();
    package["service_ids"] = std::move(serviceIds);
    package["services"] = std::move(services);
    list.push_back(std::move(package));
  }
  return list;
}

// Null when the package is unknown or another business's, which updatePackage turns into its 404.
ordered_json packageJson(const FirmScope& scope, qint64 id) {
  ordered_json list = packagesJson(scope, std::nullopt, id);
  return list.empty() ? ordered_json() : std::move(list.front());
}

// "active" 1 or 0 narrows the list; without it (the page's "Tümü") every package is listed.
Reply packageList(Request& req) { return ok({{"packages", packagesJson(req.scope(), stateFilter(req))}}); }

// One service of a package with its own session count, which may differ from the package's.
struct PackageEntry {
  qint64 serviceId;
  qint64 sessions;
};

// A package's values after checking, for creation and update alike. The order of the entries is
// the order in which they are stored and shown.
struct PackageInput {
  QString name;
  QVariant description;
  bool active = true;
  qint64 priceKurus = 0;
  // The package's own count, and also what an entry gets when it names none.
  qint64 sessions = 1;
  std::optional<qint64> validityDays;
  std::vector<PackageEntry> entries;
};

// Serves the package, with a fallback of 1, and each of its entries, with the package's count as
// the fallback. Both ends of the range are allowed: 1 and 1000 pass, 0 and 1001 are refused.
qint64 sessionCount(const Body& body, qint64 fallback) {
  const qint64 sessions = body.optionalInteger("session_count").value_or(fallback);
  if (sessions < 1 || sessions > mostSessions)
    throw ApiError(status::invalid, QStringLiteral("Seans sayısı 1 ile %1 arasında olmalı.").arg(mostSessions));
  return sessions;
}

// The services of a package: "services" decides; "service_id" and "service_ids" only repeat it.
PackageInput readPackage(const FirmScope& scope, const Body& body) {
  PackageInput in;
  in.name = requiredText(body, "name", QStringLiteral("Paket adı gerekli"), longestProductName);
  in.description = optionalText(body, "description", longestPackageDescription);
  in.active = body.flag("is_active", true);
  in.priceKurus = body.optionalKurus("price").value_or(0);
  if (in.priceKurus < 0) throw ApiError(status::invalid, QStringLiteral("Paket fiyatı negatif olamaz."));
  // Has to be read before the services, whose entries fall back on it.
  in.sessions = sessionCount(body, 1);
  // Stays without a value when not given and is stored as null; the range applies only to a number
  // that was sent or kept.
  in.validityDays = body.optionalInteger("validity_days");
  if (in.validityDays && (*in.validityDays < 1 || *in.validityDays > longestValidityDays))
    throw ApiError(status::invalid,
                   QStringLiteral("Geçerlilik 1 ile %1 gün arasında olmalı.").arg(longestValidityDays));

  // Taken from the raw JSON because it is an array. Missing, null and [] all mean that nothing was
  // chosen and get the same message; any other value that is not an array is refused below as
  // malformed.
  const auto services = body.json().find("services");
  if (services == body.json().end() || services->is_null() || (services->is_array() && services->empty()))
    throw ApiError(status::invalid, QStringLiteral("En az bir hizmet seçin"));
  if (!services->is_array()) throw ApiError(status::invalid, QStringLiteral("Paketin hizmetleri geçersiz."));
  QSet<qint64> seen;
  for (const auto& entry : *services) {
    if (!entry.is_object()) throw ApiError(status::invalid, QStringLiteral("Paketin hizmetleri geçersiz."));
    // Wrapped as a body of its own, so an entry is read by the same functions, and named by the
    // same labels in refusals, as the outer one.
    const Body item(entry, stockFields);
    const qint64 serviceId = item.integer("service_id");
    if (!scope.owns(QStringLiteral("services"), serviceId))
      throw ApiError(status::invalid, QStringLiteral("Hizmet bulunamadı."));
    // A repeated service refuses the whole package; its counts are not added up.
    if (seen.contains(serviceId))
      throw ApiError(status::invalid, QStringLiteral("Bir hizmet pakette bir kez yer alabilir."));
    seen.insert(serviceId);
    // With a package count of 10, the entries {service 3} and {service 5, count 4} become (3, 10)
    // and (5, 4). In an update that leaves "services" out, the stored entries come with their own
    // counts, so a new package count does not alter them.
    in.entries.push_back({serviceId, sessionCount(item, in.sessions)});
  }
  return in;
}

// The values shared by INSERT and UPDATE; the callers add :firm or :id. The entries are not among
// them, as they live in a table of their own that writeEntries fills.
Params packageParams(const PackageInput& in) {
  return {{":name", in.name},
          {":description", in.description},
          {":active", in.active ? 1 : 0},
          {":price", in.priceKurus},
          {":sessions", in.sessions},
          {":validity", nullable(in.validityDays)}};
}

// Replaces all entries of a package instead of comparing old and new, so their row ids change with
// each update. Call it in the transaction that writes the package: between the delete and the last
// insert the package is incomplete.
void writeEntries(const FirmScope& scope, qint64 packageId, const std::vector<PackageEntry>& entries) {
  // package_items has no firm_id, so the subquery reaches the business through the package; for a
  // package of another business it finds nothing and no row is deleted.
  scope.query(QStringLiteral("DELETE FROM package_items WHERE package_id ="
                             " (SELECT id FROM packages WHERE id = :package AND firm_id = :firm_id)"),
              {{":package", packageId}});
  // Gives 0, 1, 2 and so on in the order sent, which packagesJson sorts by.
  int order = 0;
  // Inserting from a SELECT ties each entry to a service of this business: were the service not
  // found, the statement would add no row.
  for (const PackageEntry& entry : entries)
    scope.query(QStringLiteral("INSERT INTO package_items (package_id, service_id, session_count, sort_order)"
                               " SELECT :package, id, :sessions, :order FROM services"
                               " WHERE id = :service AND firm_id = :firm_id"),
                {{":package", packageId}, {":service", entry.serviceId}, {":sessions", entry.sessions}, {":order", order++}});
}

Reply createPackage(Request& req) {
  const FirmScope scope = req.scope();
  // Done before the transaction, so a refused body leaves nothing to undo.
  const PackageInput in = readPackage(scope, req.body(stockFields));
  Database& db = req.db();
  qint64 id = 0;
  db.transaction([&] {
    Params values = packageParams(in);
    values.emplace_back(QStringLiteral(":firm"), scope.firmId());
    id = db.insert(QStringLiteral("INSERT INTO packages (firm_id, name, description, is_active, price_kurus,"
                                  " session_count, validity_days)"
                                  " VALUES (:firm, :name, :description, :active, :price, :sessions, :validity)"),
                   values);
    // Follows the insert because the entries need the new package's id.
    writeEntries(scope, id, in.entries);
  });
  return ok({{"package_id", id}, {"package", packageJson(scope, id)}}, QStringLiteral("Paket eklendi"));
}

// The keys sent change, the others keep their stored values; customers' packages already sold
// keep the sessions they were sold with.
Reply updatePackage(Request& req) {
  const FirmScope scope = req.scope();
  const qint64 id = req.id();
  // The stored package includes its "services" array, so a body without that key still passes the
  // rule that at least one service is needed.
  ordered_json merged = packageJson(scope, id);
  if (merged.is_null()) throw ApiError(status::notFound, packageMissing);
  const PackageInput in = readPackage(scope, overlaid(std::move(merged), req.body(stockFields)));
  // The package and its entries change together. The entries are written again even when the body
  // did not mention them, from the stored ones in the merged record.
  req.db().transaction([&] {
    Params values = packageParams(in);
    values.emplace_back(QStringLiteral(":id"), id);
    scope.query(QStringLiteral("UPDATE packages SET name = :name, description = :description, is_active = :active,"
                               " price_kurus = :price, session_count = :sessions, validity_days = :validity"
                               " WHERE id = :id AND firm_id = :firm_id"),
                values);
    writeEntries(scope, id, in.entries);
  });
  return ok({{"package", packageJson(scope, id)}}, QStringLiteral("Paket güncellendi"));
}

// Refused while customers hold the package; otherwise it becomes passive.
Reply deactivatePackage(Request& req) {
  const FirmScope scope = req.scope();
  const qint64 id = req.id();
  // The search for sold packages and the change of state share one transaction, so no sale can be
  // recorded between the two.
  req.db().transaction([&] {
    if (!scope.owns(QStringLiteral("packages"), id)) throw ApiError(status::notFound, packageMissing);
    // One row is enough to refuse, whatever the state of the customer's package: its other columns
    // are not looked at.
    if (scope.first(QStringLiteral("SELECT 1 FROM customer_packages WHERE package_id = :id AND firm_id = :firm_id"),
                    {{":id", id}}))
      throw ApiError(status::invalid, QStringLiteral("Bu paket müşterilere satıldığı için silinemez."));
    // The package keeps its entries, so it still shows its services and can be made active again
    // through an update.
    scope.query(QStringLiteral("UPDATE packages SET is_active = 0 WHERE id = :id AND firm_id = :firm_id"), {{":id", id}});
  });
  return ok({{"package", packageJson(scope, id)}}, QStringLiteral("Paket pasife alındı"));
}

}  // namespace

// Makes the SQL that turns thousandths back into units: 12000 reads as the integer 12, 1500 as
// 1.5. Dividing by 1000.0 gives a real number, where 1000 would cut the decimals off. The "% 1000"
// is SQL's remainder, and arg() leaves it alone because a space follows the percent sign. Both
// arguments become part of the SQL text, so they must be fixed names.
QString quantitySql(const QString& column, const QString& name) {
  return QStringLiteral("CASE WHEN %1 % 1000 = 0 THEN %1 / 1000 ELSE %1 / 1000.0 END AS %2").arg(column, name);
}

// Reads the level, works out the new one, then writes it to the product and to the ledger. It
// opens no transaction of its own, so the caller must hold one around the call: the read and the
// two writes belong together. The caller also checks the type and the sign of the quantity
// beforehand.
bool moveProductStock(const FirmScope& scope, Database& db, qint64 productId, const QString& type, qint64 qtyMilli,
                      const QVariant& note) {
  const auto row = scope.first(QStringLiteral("SELECT stock_milli FROM products WHERE id = :id AND firm_id = :firm_id"),
                               {{":id", productId}});
  if (!row) return false;
  const qint64 stock = row->value(0).toLongLong();
  // A type other than "adjust" and "out" adds, which covers "in" and "return". From 8000, an "out"
  // of 3000 leaves 5000, an "in" of 3000 leaves 11000, and an "adjust" of 3000 leaves 3000.
  const qint64 after = type == QLatin1String("adjust") ? qtyMilli
                       : type == QLatin1String("out")  ? stock - qtyMilli
                                                       : stock + qtyMilli;
  // Checked before anything is written. 2000 in stock with an "out" of 2500 would leave -500 and
  // is refused; taking exactly 2000 leaves 0 and is allowed.
  if (after < 0) throw ApiError(status::invalid, QStringLiteral("Yetersiz stok"));
  // Keeps the stored level within the bound that lets the sum above stay clear of overflow.
  if (after > largestQuantity) throw ApiError(status::invalid, QStringLiteral("Stok en fazla 1.000.000.000 olabilir."));
  scope.query(QStringLiteral("UPDATE products SET stock_milli = :stock WHERE id = :id AND firm_id = :firm_id"),
              {{":id", productId}, {":stock", after}});
  // For "adjust" the quantity recorded is the level that was set, not the difference: going from
  // 8000 to 5000 writes 5000 both as quantity and as the level after.
  addMovement(scope, db, productId, type, qtyMilli, note, after);
  return true;
}

// Products have no delete route here: they are made passive by an update with "is_active" false.
// The level has a path of its own, apart from the product's PUT, because it changes through the
// ledger.
void registerStockRoutes(Router& router) {
  registerKind(router, QStringLiteral("/api/brands"), brands);
  registerKind(router, QStringLiteral("/api/product-categories"), productCategories);
  registerKind(router, QStringLiteral("/api/warehouses"), warehouses);
  registerKind(router, QStringLiteral("/api/suppliers"), suppliers);
  router.get(QStringLiteral("/api/products"), productList);
  router.post(QStringLiteral("/api/products"), createProduct);
  router.get(QStringLiteral("/api/products/<id>"), productDetail);
  router.put(QStringLiteral("/api/products/<id>"), updateProduct);
  router.post(QStringLiteral("/api/products/<id>/stock"), moveStock);
  router.get(QStringLiteral("/api/packages"), packageList);
  router.post(QStringLiteral("/api/packages"), createPackage);
  router.put(QStringLiteral("/api/packages/<id>"), updatePackage);
  router.remove(QStringLiteral("/api/packages/<id>"), deactivatePackage);
}

// Made in the schema's second step, after the services they hold.
QStringList packageTables() {
  // Unlike the stock's lists, packages have no unique index on the name, so two of one business
  // may share it. An entry goes when its package or its service is deleted. The index on
  // package_id serves the lookup and the replacement of a package's entries.
  return {
      QStringLiteral("CREATE TABLE packages ("
                     " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                     " firm_id INTEGER NOT NULL REFERENCES firms(id) ON DELETE CASCADE,"
                     " name TEXT NOT NULL,"
                     " description TEXT,"
                     " price_kurus INTEGER NOT NULL DEFAULT 0,"
                     " session_count INTEGER NOT NULL DEFAULT 1,"
                     " validity_days INTEGER,"
                     " is_active INTEGER NOT NULL DEFAULT 1,"
                     " created_at TEXT NOT NULL DEFAULT " TENVALO_LOCAL_NOW ")"),
      QStringLiteral("CREATE INDEX packages_firm ON packages(firm_id)"),
      QStringLiteral("CREATE TABLE package_items ("
                     " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                     " package_id INTEGER NOT NULL REFERENCES packages(id) ON DELETE CASCADE,"
                     " service_id INTEGER NOT NULL REFERENCES services(id) ON DELETE CASCADE,"
                     " session_count INTEGER NOT NULL DEFAULT 1,"
                     " sort_order INTEGER NOT NULL DEFAULT 0)"),
      QStringLiteral("CREATE INDEX package_items_package ON package_items(package_id)"),
  };
}

QStringList stockTables() {
  // The unique indexes are what guarantees the names; refuseDuplicate applies the same rule
  // earlier for the sake of its message. Only suppliers have email and phone, in step with
  // StockKind's contacts flag.
  return {
      // The stock's lists. A deletion only makes a record passive, so whatever refers to it
      // keeps the reference; names are unique within a business, case aside.
      QStringLiteral("CREATE TABLE brands ("
                     " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                     " firm_id INTEGER NOT NULL REFERENCES firms(id) ON DELETE CASCADE,"
                     " name TEXT NOT NULL,"
                     " is_active INTEGER NOT NULL DEFAULT 1,"
                     " created_at TEXT NOT NULL DEFAULT " TENVALO_LOCAL_NOW ")"),
      QStringLiteral("CREATE UNIQUE INDEX brands_firm_name ON brands(firm_id, name COLLATE NOCASE)"),
      QStringLiteral("CREATE TABLE product_categories ("
                     " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                     " firm_id INTEGER NOT NULL REFERENCES firms(id) ON DELETE CASCADE,"
                     " name TEXT NOT NULL,"
                     " is_active INTEGER NOT NULL DEFAULT 1,"
                     " created_at TEXT NOT NULL DEFAULT " TENVALO_LOCAL_NOW ")"),
      QStringLiteral(
          "CREATE UNIQUE INDEX product_categories_firm_name ON product_categories(firm_id, name COLLATE NOCASE)"),
      QStringLiteral("CREATE TABLE warehouses ("
                     " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                     " firm_id INTEGER NOT NULL REFERENCES firms(id) ON DELETE CASCADE,"
                     " name TEXT NOT NULL,"
                     " is_active INTEGER NOT NULL DEFAULT 1,"
                     " created_at TEXT NOT NULL DEFAULT " TENVALO_LOCAL_NOW ")"),
      QStringLiteral("CREATE UNIQUE INDEX warehouses_firm_name ON warehouses(firm_id, name COLLATE NOCASE)"),
      QStringLiteral("CREATE TABLE suppliers ("
                     " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                     " firm_id INTEGER NOT NULL REFERENCES firms(id) ON DELETE CASCADE,"
                     " name TEXT NOT NULL,"
                     " email TEXT,"
                     " phone TEXT,"
                     " is_active INTEGER NOT NULL DEFAULT 1,"
                     " created_at TEXT NOT NULL DEFAULT " TENVALO_LOCAL_NOW ")"),
      QStringLiteral("CREATE UNIQUE INDEX suppliers_firm_name ON suppliers(firm_id, name COLLATE NOCASE)"),
  };
}

// Products and the ledger of their stock: quantities in thousandths of a unit, prices in kuruş.
QStringList productTables() {
  // The defaults for unit, VAT rate, currency and the flags repeat those of ProductInput and
  // readProduct. Should a brand, supplier or category row really be deleted, the product stays and
  // its reference becomes null, while deleting a product takes its movements with it. stock_milli
  // holds the current level and must equal stock_after_milli of the product's latest movement.
  return {
      QStringLiteral("CREATE TABLE products ("
                     " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                     " firm_id INTEGER NOT NULL REFERENCES firms(id) ON DELETE CASCADE,"
                     " name TEXT NOT NULL,"
                     " barcode TEXT,"
                     " sku TEXT,"
                     " unit TEXT NOT NULL DEFAULT 'adet',"
                     " min_stock_milli INTEGER NOT NULL DEFAULT 0,"
                     " sale_price_kurus INTEGER NOT NULL DEFAULT 0,"
                     " purchase_price_kurus INTEGER NOT NULL DEFAULT 0,"
                     " vat_rate REAL NOT NULL DEFAULT 20,"
                     " currency TEXT NOT NULL DEFAULT 'TL',"
                     " is_active INTEGER NOT NULL DEFAULT 1,"
                     " purchase_vat_included INTEGER NOT NULL DEFAULT 1,"
                     " sale_vat_included INTEGER NOT NULL DEFAULT 1,"
                     " brand_id INTEGER REFERENCES brands(id) ON DELETE SET NULL,"
                     " supplier_id INTEGER REFERENCES suppliers(id) ON DELETE SET NULL,"
                     " category_id INTEGER REFERENCES product_categories(id) ON DELETE SET NULL,"
                     " stock_milli INTEGER NOT NULL DEFAULT 0,"
                     " created_at TEXT NOT NULL DEFAULT " TENVALO_LOCAL_NOW ")"),
      QStringLiteral("CREATE INDEX products_firm_name ON products(firm_id, name)"),
      // stock_after_milli is the level the movement left, so the ledger reads without replaying it.
      QStringLiteral("CREATE TABLE stock_movements ("
                     " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                     " firm_id INTEGER NOT NULL REFERENCES firms(id) ON DELETE CASCADE,"
                     " product_id INTEGER NOT NULL REFERENCES products(id) ON DELETE CASCADE,"
                     " type TEXT NOT NULL,"
                     " qty_milli INTEGER NOT NULL,"
                     " note TEXT,"
                     " stock_after_milli INTEGER NOT NULL,"
                     " created_at TEXT NOT NULL DEFAULT " TENVALO_LOCAL_NOW ")"),
      QStringLiteral("CREATE INDEX stock_movements_product ON stock_movements(product_id, id)"),
  };
}

}  // namespace tenvalo::server
