// The stock's lists: brands, product categories, warehouses and suppliers. One set of handlers
// serves the four kinds; each kind is a table, its reply keys and its Turkish messages.
#include "http/router.h"
#include "routes/routes.h"
#include "store/records.h"
#include "store/schema.h"

#include <QCollator>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>

namespace tenvalo::server {

namespace {

constexpr qsizetype longestName = 120;
constexpr qsizetype longestEmail = 254;
constexpr int fewestPhoneDigits = 7;
constexpr int mostPhoneDigits = 15;

struct StockKind {
  QString table;  // a fixed identifier, never taken from a request
  std::string listKey;
  std::string recordKey;
  QString nameRequired;
  QString duplicate;
  QString created;
  QString updated;
  QString deactivated;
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
const StockKind suppliers{QStringLiteral("suppliers"),
                          "suppliers",
                          "supplier",
                          QStringLiteral("Tedarikçi adı gerekli"),
                          QStringLiteral("Bu adla kayıtlı bir tedarikçi zaten var."),
                          QStringLiteral("Tedarikçi eklendi"),
                          QStringLiteral("Tedarikçi güncellendi"),
                          QStringLiteral("Tedarikçi pasife alındı"),
                          true};

QString columns(const StockKind& kind) {
  return kind.contacts ? QStringLiteral("id, name, email, phone, is_active") : QStringLiteral("id, name, is_active");
}

// ---- rules

QString requiredName(const Body& body, const StockKind& kind) {
  const QString name = body.textOr("name").trimmed();
  if (name.isEmpty()) throw ApiError(status::invalid, kind.nameRequired);
  if (name.size() > longestName)
    throw ApiError(status::invalid, QStringLiteral("Ad en fazla %1 karakter olabilir.").arg(longestName));
  return name;
}

// A trimmed text member; null for a blank one.
QVariant optionalTrimmed(const Body& body, const char* key) {
  const QString text = body.textOr(key).trimmed();
  return text.isEmpty() ? QVariant() : QVariant(text);
}

QVariant email(const Body& body) {
  const QVariant value = optionalTrimmed(body, "email");
  static const QRegularExpression address(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
  if (!value.isNull() && (value.toString().size() > longestEmail || !address.match(value.toString()).hasMatch()))
    throw ApiError(status::invalid, QStringLiteral("Geçerli bir e-posta adresi girin."));
  return value;
}

QVariant phone(const Body& body) {
  const QVariant value = optionalTrimmed(body, "phone");
  if (value.isNull()) return value;
  static const QRegularExpression allowed(QStringLiteral("^\\+?[0-9 ()-]+$"));
  const QString text = value.toString();
  const auto digits = std::count_if(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
  if (!allowed.match(text).hasMatch() || digits < fewestPhoneDigits || digits > mostPhoneDigits)
    throw ApiError(status::invalid, QStringLiteral("Geçerli bir telefon numarası girin."));
  return value;
}

void refuseDuplicate(const FirmScope& scope, const StockKind& kind, const QString& name, qint64 exceptId) {
  if (scope.first(QStringLiteral("SELECT 1 FROM ") + kind.table +
                      QStringLiteral(" WHERE firm_id = :firm_id AND name = :name COLLATE NOCASE AND id <> :id"),
                  {{":name", name}, {":id", exceptId}}))
    throw ApiError(status::invalid, kind.duplicate);
}

qint64 ownedId(Request& req, const FirmScope& scope, const StockKind& kind) {
  const qint64 id = req.id();
  if (!scope.owns(kind.table, id)) throw ApiError(status::notFound, QStringLiteral("Kayıt bulunamadı."));
  return id;
}

ordered_json recordJson(const FirmScope& scope, const StockKind& kind, qint64 id) {
  return rowJson(scope.first(QStringLiteral("SELECT ") + columns(kind) + QStringLiteral(" FROM ") + kind.table +
                                 QStringLiteral(" WHERE id = :id AND firm_id = :firm_id"),
                             {{":id", id}}));
}

// ---- handlers

// "active" 1 or 0 narrows the list; without it every record is listed. By name, then id.
Reply listRecords(Request& req, const StockKind& kind) {
  const FirmScope scope = req.scope();
  QString sql = QStringLiteral("SELECT ") + columns(kind) + QStringLiteral(" FROM ") + kind.table +
                QStringLiteral(" WHERE firm_id = :firm_id");
  Params params;
  if (const std::optional<QString> active = req.queryValue(QStringLiteral("active"))) {
    if (*active != QLatin1String("1") && *active != QLatin1String("0"))
      throw ApiError(status::invalid, QStringLiteral("\"active\" 1 ya da 0 olmalı."));
    sql += QStringLiteral(" AND is_active = :active");
    params.emplace_back(QStringLiteral(":active"), *active == QLatin1String("1") ? 1 : 0);
  }
  Rows rows = scope.query(sql, params);
  ordered_json list = rowsJson(rows);

  QCollator collator{QLocale(QLocale::Turkish, QLocale::Turkey)};
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  std::stable_sort(list.begin(), list.end(), [&collator](const ordered_json& a, const ordered_json& b) {
    const int order = collator.compare(fromUtf8(a["name"].get<std::string>()), fromUtf8(b["name"].get<std::string>()));
    return order != 0 ? order < 0 : a["id"].get<qint64>() < b["id"].get<qint64>();
  });
  return ok({{kind.listKey, std::move(list)}});
}

Reply createRecord(Request& req, const StockKind& kind) {
  const FirmScope scope = req.scope();
  const Body body = req.body();
  const QString name = requiredName(body, kind);
  const bool active = body.flag("is_active", true);
  const QVariant mail = kind.contacts ? email(body) : QVariant();
  const QVariant tel = kind.contacts ? phone(body) : QVariant();

  Database& db = req.db();
  qint64 id = 0;
  db.transaction([&] {
    refuseDuplicate(scope, kind, name, 0);
    Params values = {{":firm", scope.firmId()}, {":name", name}, {":active", active ? 1 : 0}};
    QString sql = QStringLiteral("INSERT INTO ") + kind.table;
    if (kind.contacts) {
      sql += QStringLiteral(" (firm_id, name, is_active, email, phone) VALUES (:firm, :name, :active, :email, :phone)");
      values.insert(values.end(), {{":email", mail}, {":phone", tel}});
    } else {
      sql += QStringLiteral(" (firm_id, name, is_active) VALUES (:firm, :name, :active)");
    }
    id = db.insert(sql, values);
  });
  return ok({{"id", id}, {kind.recordKey, recordJson(scope, kind, id)}}, kind.created);
}

// The name, and the state when sent; a supplier's e-mail and telephone when their keys are sent
// (null clears them). Nothing else of the record changes.
Reply updateRecord(Request& req, const StockKind& kind) {
  const FirmScope scope = req.scope();
  const qint64 id = ownedId(req, scope, kind);
  const Body body = req.body();
  const QString name = requiredName(body, kind);
  QStringList sets = {QStringLiteral("name = :name")};
  Params values = {{":id", id}, {":name", name}};
  if (body.has("is_active")) {
    sets << QStringLiteral("is_active = :active");
    values.emplace_back(QStringLiteral(":active"), body.flag("is_active", true) ? 1 : 0);
  }
  if (kind.contacts && body.json().contains("email")) {
    sets << QStringLiteral("email = :email");
    values.emplace_back(QStringLiteral(":email"), email(body));
  }
  if (kind.contacts && body.json().contains("phone")) {
    sets << QStringLiteral("phone = :phone");
    values.emplace_back(QStringLiteral(":phone"), phone(body));
  }

  req.db().transaction([&] {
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
  scope.query(QStringLiteral("UPDATE ") + kind.table +
                  QStringLiteral(" SET is_active = 0 WHERE id = :id AND firm_id = :firm_id"),
              {{":id", id}});
  return ok({{kind.recordKey, recordJson(scope, kind, id)}}, kind.deactivated);
}

void registerKind(Router& router, const QString& path, const StockKind& kind) {
  const QString one = path + QStringLiteral("/<id>");
  router.get(path, [&kind](Request& req) { return listRecords(req, kind); });
  router.post(path, [&kind](Request& req) { return createRecord(req, kind); });
  router.put(one, [&kind](Request& req) { return updateRecord(req, kind); });
  router.remove(one, [&kind](Request& req) { return deactivateRecord(req, kind); });
}

}  // namespace

void registerStockRoutes(Router& router) {
  registerKind(router, QStringLiteral("/api/brands"), brands);
  registerKind(router, QStringLiteral("/api/product-categories"), productCategories);
  registerKind(router, QStringLiteral("/api/warehouses"), warehouses);
  registerKind(router, QStringLiteral("/api/suppliers"), suppliers);
}

QStringList stockTables() {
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

}  // namespace tenvalo::server
