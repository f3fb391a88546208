/*
 * Writes the demo stock data of the salon and the clinic: brands, categories, warehouses,
 * suppliers, then products with an opening stock movement. The rows are listed as plain structs
 * and helpers loop over them, one INSERT per row. Products refer to brands, categories and
 * suppliers by id, and those ids are looked up by name, so the named rows have to be inserted
 * first.
 */
#include "seed/seed.h"

#include "store/database.h"

#include <optional>
#include <vector>

namespace tenvalo::server {

namespace {

// Filled by position: a row with only a name is active, and a second value of false makes it
// passive.
struct NamedSeed {
  QString name;
  bool active = true;
};

// active comes fourth, so a passive supplier has to spell out email and phone as well, with
// std::nullopt where there is none.
struct SupplierSeed {
  QString name;
  std::optional<QString> email;
  std::optional<QString> phone;
  bool active = true;
};

// A placeholder cannot stand for a table name, so table is joined into the SQL and must be a fixed
// name from the code; the values of the row are bound.
void addNamed(Database& db, const QString& table, qint64 firmId, const std::vector<NamedSeed>& rows) {
  for (const NamedSeed& row : rows)
    db.insert(QStringLiteral("INSERT INTO ") + table +
                  QStringLiteral(" (firm_id, name, is_active) VALUES (:firm, :name, :active)"),
              {{":firm", firmId}, {":name", row.name}, {":active", row.active ? 1 : 0}});
}

void addSuppliers(Database& db, qint64 firmId, const std::vector<SupplierSeed>& rows) {
  for (const SupplierSeed& row : rows)
    db.insert(QStringLiteral("INSERT INTO suppliers (firm_id, name, email, phone, is_active)"
                             " VALUES (:firm, :name, :email, :phone, :active)"),
              {{":firm", firmId},
               {":name", row.name},
               {":email", nullable(row.email)},
               {":phone", nullable(row.phone)},
               {":active", row.active ? 1 : 0}});
}

// Rows are filled by position, and neighbours of the same type can be swapped without a compile
// error: sale price comes before purchase price, stock before minimum stock.
struct ProductSeed {
  QString name;
  QString barcode;
  QString sku;
  std::optional<qint64> brandId;
  std::optional<qint64> categoryId;
  std::optional<qint64> supplierId;
  // Prices are whole kuruş, a hundredth of a lira: 52050 is 520.50.
  qint64 salePriceKurus;
  qint64 purchasePriceKurus;
  // Only the sale side has a choice; the INSERT writes purchase_vat_included as 0 for each
  // product.
  bool saleVatIncluded;
  qint64 stock;  // whole units; the opening "in" of the ledger
  qint64 minStock;
  bool active = true;
};

void addProducts(Database& db, qint64 firmId, const std::vector<ProductSeed>& rows) {
  for (const ProductSeed& row : rows) {
    // The new id is kept because the opening movement refers to it. Quantities are stored in
    // thousandths of a unit, so a stock of 24 goes in as 24000.
    const qint64 id = db.insert(
        QStringLiteral("INSERT INTO products (firm_id, name, barcode, sku, brand_id, category_id, supplier_id,"
                       " sale_price_kurus, purchase_price_kurus, sale_vat_included, purchase_vat_included,"
                       " stock_milli, min_stock_milli, is_active)"
                       " VALUES (:firm, :name, :barcode, :sku, :brand, :category, :supplier, :sale, :purchase,"
                       " :sale_included, 0, :stock, :min, :active)"),
        {{":firm", firmId},
         {":name", row.name},
         {":barcode", row.barcode},
         {":sku", row.sku},
         {":brand", nullable(row.brandId)},
         {":category", nullable(row.categoryId)},
         {":supplier", nullable(row.supplierId)},
         {":sale", row.salePriceKurus},
         {":purchase", row.purchasePriceKurus},
         {":sale_included", row.saleVatIncluded ? 1 : 0},
         {":stock", row.stock * 1000},
         {":min", row.minStock * 1000},
         {":active", row.active ? 1 : 0}});
    // The movement matches stock_milli, so ledger and product agree from the start. The opening
    // begins from nothing, which is why :qty serves as both the quantity and the stock after it. A
    // product with stock 0 gets no movement.
    if (row.stock > 0)
      db.exec(QStringLiteral("INSERT INTO stock_movements (firm_id, product_id, type, qty_milli, note, stock_after_milli)"
                             " VALUES (:firm, :product, 'in', :qty, 'Başlangıç stoku', :qty)"),
              {{":firm", firmId}, {":product", id}, {":qty", row.stock * 1000}});
  }
}

// The name must already exist for this firm, spelled exactly the same, because the row is read
// without a check for an empty result. The firm is part of the search, so equal names in two firms
// do not mix.
qint64 idNamed(Database& db, const QString& table, qint64 firmId, const QString& name) {
  return db.first(QStringLiteral("SELECT id FROM ") + table + QStringLiteral(" WHERE firm_id = :firm AND name = :name"),
                  {{":firm", firmId}, {":name", name}})
      ->value(0)
      .toLongLong();
}

}  // namespace

void seedStockDemo(Database& db, qint64 salonId, qint64 clinicId) {
  // The passive brand is needed further down, where the passive product looks it up by name;
  // renaming a brand here means changing the product rows too.
  addNamed(db, QStringLiteral("brands"), salonId,
           {{QStringLiteral("Lavanta Kozmetik")},
            {QStringLiteral("Nova Saç Bakım")},
            {QStringLiteral("Derma Plus")},
            {QStringLiteral("Eski Seri"), false}});
  addNamed(db, QStringLiteral("product_categories"), salonId,
           {{QStringLiteral("Saç Bakımı")},
            {QStringLiteral("Cilt Bakımı")},
            {QStringLiteral("Manikür ve Pedikür")},
            {QStringLiteral("Kampanya Ürünleri"), false}});
  // Warehouses stand alone in this data: neither the products nor their movements name one.
  addNamed(db, QStringLiteral("warehouses"), salonId,
           {{QStringLiteral("Ana Depo")}, {QStringLiteral("Şube Deposu")}, {QStringLiteral("Eski Depo"), false}});
  // The four rows cover each mix of contact details: both, phone only, email only and neither.
  addSuppliers(db, salonId,
               {{QStringLiteral("Yıldız Kozmetik Dağıtım"), QStringLiteral("satis@yildizkozmetik.example"),
                 QStringLiteral("+90 212 555 10 20")},
                {QStringLiteral("Anadolu Tedarik"), std::nullopt, QStringLiteral("+90 312 444 55 66")},
                {QStringLiteral("Ege Ambalaj"), QStringLiteral("info@egeambalaj.example"), std::nullopt},
                {QStringLiteral("Marmara Toptan"), std::nullopt, std::nullopt, false}});

  addNamed(db, QStringLiteral("brands"), clinicId, {{QStringLiteral("Kuzey Medikal")}});
  addNamed(db, QStringLiteral("product_categories"), clinicId, {{QStringLiteral("Sarf Malzemesi")}});
  addNamed(db, QStringLiteral("warehouses"), clinicId, {{QStringLiteral("Klinik Deposu")}});
  addSuppliers(db, clinicId, {{QStringLiteral("Başkent Medikal"), std::nullopt, QStringLiteral("+90 312 000 11 22")}});

  // Products with their stock; the passive one keeps its passive brand.
  const auto brand = [&](const char* name) { return idNamed(db, QStringLiteral("brands"), salonId, QString::fromUtf8(name)); };
  const auto category = [&](const char* name) {
    return idNamed(db, QStringLiteral("product_categories"), salonId, QString::fromUtf8(name));
  };
  // Looked up once, since two products share this supplier.
  const qint64 yildiz = idNamed(db, QStringLiteral("suppliers"), salonId, QStringLiteral("Yıldız Kozmetik Dağıtım"));
  // The hair mask, with 3 in stock against a minimum of 5, is the only one below its minimum. The
  // face cream is the only one whose sale price excludes VAT.
  addProducts(db, salonId,
              {{QStringLiteral("Argan Yağlı Şampuan"), QStringLiteral("8690000000011"), QStringLiteral("SMP-001"),
                brand("Nova Saç Bakım"), category("Saç Bakımı"), yildiz, 45000, 28000, true, 24, 5},
               {QStringLiteral("Onarıcı Saç Maskesi"), QStringLiteral("8690000000028"), QStringLiteral("MSK-002"),
                brand("Nova Saç Bakım"), category("Saç Bakımı"), yildiz, 52050, 31000, true, 3, 5},
               {QStringLiteral("Nemlendirici Yüz Kremi"), QStringLiteral("8690000000035"), QStringLiteral("KRM-003"),
                brand("Derma Plus"), category("Cilt Bakımı"), std::nullopt, 38000, 21000, false, 12, 4},
               {QStringLiteral("Kırmızı Oje"), QStringLiteral("8690000000042"), QStringLiteral("OJE-004"),
                brand("Lavanta Kozmetik"), category("Manikür ve Pedikür"), std::nullopt, 9000, 4500, true, 40, 10},
               {QStringLiteral("Eski Seri Tonik"), QStringLiteral("8690000000059"), QStringLiteral("TNK-005"),
                brand("Eski Seri"), category("Cilt Bakımı"), std::nullopt, 15000, 8000, true, 0, 0, false}});
  // A product with no brand, category or supplier, so all three references take the empty path.
  addProducts(db, clinicId,
              {{QStringLiteral("Steril Eldiven"), QStringLiteral("8690000000066"), QStringLiteral("ELD-001"),
                std::nullopt, std::nullopt, std::nullopt, 25000, 15000, true, 100, 20}});
}

}  // namespace tenvalo::server
