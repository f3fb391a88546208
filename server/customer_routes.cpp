#include "records.h"
#include "routes.h"
#include "router.h"

#include <algorithm>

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

// What a search text finds: the folded text inside the folded name or phone, and a text of phone
// characters also among the phone's digits.
class CustomerSearch {
 public:
  explicit CustomerSearch(const QString& query)
      : folded_(folded(query)), digits_(looksLikePhone(query) ? digitsOf(query) : QString()) {}

  bool matches(const QString& fullName, const QString& phone) const {
    if (folded(fullName).contains(folded_) || folded(phone).contains(folded_)) return true;
    return !digits_.isEmpty() && digitsOf(phone).contains(digits_);
  }

 private:
  QString folded_;
  QString digits_;
};

// By name in the order of the characters, then by id. Done here rather than in SQL: the database
// keeps text as UTF-16, whose bytes do not sort as the characters do.
ordered_json byName(ordered_json customers) {
  const auto key = [](const ordered_json& customer) {
    const ordered_json& name = customer.at("full_name");
    return std::pair(name.is_string() ? name.get_ref<const std::string&>() : std::string(), customer.at("id").get<qint64>());
  };
  std::sort(customers.begin(), customers.end(),
            [&](const ordered_json& a, const ordered_json& b) { return key(a) < key(b); });
  return customers;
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
  const FirmScope scope = req.scope();
  const QString select = QStringLiteral(
      "SELECT id, full_name, phone, identity_no, customer_code, email, gender, city, district, tax_office, tax_number,"
      " address, notes, private_notes, notify_sms, notify_whatsapp, notify_email, notify_special_days, is_active,"
      " balance_kurus, created_at FROM customers WHERE firm_id = :firm_id");
  if (query.isEmpty()) {
    Rows rows = scope.query(select);
    return ok({{"customers", byName(rowsJson(rows))}});
  }
  // The search reads names and phones only; the whole rows are read for the customers found.
  const CustomerSearch search(query);
  ordered_json found = ordered_json::array();
  Rows names = scope.query(QStringLiteral("SELECT id, full_name, phone FROM customers WHERE firm_id = :firm_id"));
  while (names.next()) {
    if (search.matches(names.value(1).toString(), names.value(2).toString())) found.push_back(names.value(0).toLongLong());
  }
  if (found.empty()) return ok({{"customers", ordered_json::array()}});
  Rows rows = scope.query(select + QStringLiteral(" AND id IN (SELECT value FROM json_each(:ids))"),
                          {{":ids", QString::fromUtf8(dumpJson(found))}});
  return ok({{"customers", byName(rowsJson(rows))}});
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
  Rows rows = req.scope().query(sql + QStringLiteral(" ORDER BY cp.id"), params);
  const RowWriter write(rows.record());
  ordered_json list = ordered_json::array();
  while (rows.next()) {
    ordered_json row = write(rows);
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
