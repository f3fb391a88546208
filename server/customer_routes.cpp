#include "records.h"
#include "routes.h"
#include "router.h"

namespace tenvalo::server {

namespace {

// Case-insensitive over all of Unicode (SQLite's LIKE folds ASCII only). The mapping is the
// language-independent one, so "I" matches "i" and not "ı". It lowers "İ" to "i" with a combining
// dot; the dot is dropped so that "irem" finds "İrem".
QString folded(const QString& text) { return text.toLower().replace(QStringLiteral("i\u0307"), QStringLiteral("i")); }

QString digitsOf(const QString& text) {
  QString digits;
  for (const QChar c : text) {
    if (c.isDigit()) digits += c;
  }
  return digits;
}

// A search text made of a phone number's characters only ("0532 111", "+90 532") matches phones
// whatever their spacing.
bool looksLikePhone(const QString& query) {
  for (const QChar c : query) {
    if (!c.isDigit() && !c.isSpace() && c != QLatin1Char('+') && c != QLatin1Char('-') && c != QLatin1Char('(') &&
        c != QLatin1Char(')'))
      return false;
  }
  return !digitsOf(query).isEmpty();
}

bool customerMatches(const QString& query, const QString& fullName, const QString& phone) {
  if (folded(fullName).contains(folded(query)) || folded(phone).contains(folded(query))) return true;
  return looksLikePhone(query) && digitsOf(phone).contains(digitsOf(query));
}

std::optional<qint64> idParameter(const Request& req, const QString& name) {
  const std::optional<QString> text = req.queryValue(name);
  if (!text || text->trimmed().isEmpty()) return std::nullopt;
  bool ok = false;
  const qint64 id = text->trimmed().toLongLong(&ok);
  if (!ok || id <= 0) throw ApiError(status::invalid, QStringLiteral("\"%1\" geçersiz.").arg(name));
  return id;
}

Reply customerList(Request& req) {
  const QString query = req.queryValue(QStringLiteral("q")).value_or(QString()).trimmed();
  QSqlQuery rows = req.scope().query(QStringLiteral(
      "SELECT id, full_name, phone, identity_no, customer_code, email, gender, city, district, tax_office, tax_number,"
      " address, notes, private_notes, notify_sms, notify_whatsapp, notify_email, notify_special_days, is_active,"
      " balance_kurus, created_at FROM customers WHERE firm_id = :firm_id ORDER BY full_name, id"));
  ordered_json list = ordered_json::array();
  while (rows.next()) {
    if (!query.isEmpty() && !customerMatches(query, rows.value(1).toString(), rows.value(2).toString())) continue;
    list.push_back(rowJson(rows));
  }
  return ok({{"customers", std::move(list)}});
}

Reply customerPackageList(Request& req) {
  QString sql = QStringLiteral(
      "SELECT cp.id, cp.customer_id, c.full_name AS customer_name, cp.package_id, p.name AS package_name,"
      " (SELECT i.service_id FROM package_items i WHERE i.package_id = cp.package_id ORDER BY i.sort_order, i.id LIMIT "
      "1)"
      "   AS service_id,"
      " (SELECT GROUP_CONCAT(service_id) FROM (SELECT i.service_id FROM package_items i"
      "   WHERE i.package_id = cp.package_id ORDER BY i.sort_order, i.id)) AS service_ids,"
      " cp.sessions_total, cp.remaining, cp.status, cp.price_kurus, cp.sold_at, cp.expires_at"
      " FROM customer_packages cp JOIN packages p ON p.id = cp.package_id JOIN customers c ON c.id = cp.customer_id"
      " WHERE cp.firm_id = :firm_id");
  Params params;
  if (const auto customerId = idParameter(req, QStringLiteral("customer_id"))) {
    sql += QStringLiteral(" AND cp.customer_id = :customer");
    params.emplace_back(QStringLiteral(":customer"), *customerId);
  }
  if (const auto wanted = req.queryValue(QStringLiteral("status")); wanted && !wanted->trimmed().isEmpty()) {
    sql += QStringLiteral(" AND cp.status = :status");
    params.emplace_back(QStringLiteral(":status"), wanted->trimmed());
  }
  // A package without items is good for every service.
  if (const auto serviceId = idParameter(req, QStringLiteral("service_id"))) {
    sql += QStringLiteral(
        " AND (EXISTS (SELECT 1 FROM package_items i WHERE i.package_id = cp.package_id"
        "   AND i.service_id = :service)"
        " OR NOT EXISTS (SELECT 1 FROM package_items i WHERE i.package_id = cp.package_id))");
    params.emplace_back(QStringLiteral(":service"), *serviceId);
  }
  QSqlQuery rows = req.scope().query(sql + QStringLiteral(" ORDER BY cp.id"), params);
  ordered_json list = ordered_json::array();
  while (rows.next()) {
    ordered_json row = rowJson(rows);
    numberListMember(row, "service_ids");
    list.push_back(std::move(row));
  }
  return ok({{"customer_packages", std::move(list)}});
}

}  // namespace

void registerCustomerRoutes(Router& router) {
  router.get(QStringLiteral("/api/customers"), customerList);
  router.get(QStringLiteral("/api/customer-packages"), customerPackageList);
}

}  // namespace tenvalo::server
