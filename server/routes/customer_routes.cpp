/*
 * Serves a firm's customers and the packages sold to them, and supplies the SQL for both tables.
 * The list filters by status and balance in SQL, matches the search text and sorts in C++, then
 * fetches full rows for the ids that remain. Creating and updating share one step that turns a
 * body into column and value pairs, from which each builds its statement; both then read the
 * customer back for the reply. Handlers take a firm scope from the request, and their statements
 * on stored rows carry its firm id, so an id from another firm finds nothing.
 */
#include "http/router.h"
#include "routes/routes.h"
#include "store/records.h"
#include "store/text_search.h"
#include "store/schema.h"

#include <algorithm>

namespace tenvalo::server {

namespace {

// What refusals call the members of this area's bodies.
const FieldLabels customerFields = {
    {"full_name", "Ad soyad"},
    {"phone", "Telefon"},
    {"identity_no", "TC kimlik no"},
    {"customer_code", "Müşteri kodu"},
    {"email", "E-posta"},
    {"gender", "Cinsiyet"},
    {"city", "İl"},
    {"district", "İlçe"},
    {"tax_office", "Vergi dairesi"},
    {"tax_number", "Vergi numarası"},
    {"address", "Adres"},
    {"notes", "Notlar"},
    {"private_notes", "Özel notlar"},
    {"notify_sms", "SMS bildirimi"},
    {"notify_whatsapp", "WhatsApp bildirimi"},
    {"notify_email", "E-posta bildirimi"},
    {"notify_special_days", "Özel gün bildirimi"},
    {"is_active", "Durum"},
    {"form_schema", "Müşteri formu"},
};

// Drops everything but digits and keeps their order: "(0532) 111" becomes "0532111". Text without
// digits gives an empty string, which callers have to test for.
QString digitsOf(QStringView text) {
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
  // At least one digit is needed: "+" or "()" passes the loop, yet has nothing to compare with a
  // phone.
  return !digitsOf(query).isEmpty();
}

// The digits of a Turkish number without its country code or trunk prefix, so that "0532..." and
// "+90 532..." find each other; other numbers keep all their digits.
QString nationalDigits(const QString& digits) {
  // The length decides whether leading digits are a prefix: 905320000000 has 12 digits and
  // 05320000000 has 11, and both become 5320000000. A piece such as 0532111 is too short for
  // either test and stays whole.
  if (digits.size() == 12 && digits.startsWith(QLatin1String("90"))) return digits.mid(2);
  if (digits.size() == 11 && digits.startsWith(QLatin1Char('0'))) return digits.mid(1);
  return digits;
}

// What a search text finds: the folded text inside the folded name, phone, e-mail or identity
// number, and a text of phone characters also among the phone's digits, with or without +90 or 0.
class CustomerSearch {
 public:
  // The digits stay empty for a text that isn't phone-like, which switches off the digit
  // comparison in matches.
  explicit CustomerSearch(const QString& query)
      : folded_(folded(query)), digits_(looksLikePhone(query) ? nationalDigits(digitsOf(query)) : QString()) {}

  // The phone is passed apart from the texts because it is compared by its digits; a caller that
  // also wants it compared as written puts it among the texts too.
  bool matches(std::initializer_list<QString> texts, const QString& phone) {
    for (const QString& text : texts) {
      // The folded text goes into a member that is reused for the next field and the next
      // customer, which saves a new string each time. For that reason matches isn't const, and one
      // object can't serve two threads at once.
      foldInto(scratch_, text);
      if (scratch_.contains(folded_)) return true;
    }
    // The emptiness test comes first because every string contains the empty one, so without it a
    // search by name would match everybody. The stored phone keeps its prefix: 905320000000
    // contains 5320000000.
    return !digits_.isEmpty() && digitsOf(phone).contains(digits_);
  }

 private:
  QString folded_;
  QString digits_;
  QString scratch_;
};

// Reads an optional numeric filter from the query string. Absent or blank means no filter, while
// "abc", "0", "-3" or a number too large for qint64 is refused, with the label naming the field in
// the message.
std::optional<qint64> idParameter(const Request& req, const QString& name, const QString& label) {
  const std::optional<QString> text = req.queryValue(name);
  if (!text || text->trimmed().isEmpty()) return std::nullopt;
  bool ok = false;
  const qint64 id = text->trimmed().toLongLong(&ok);
  if (!ok || id <= 0) throw ApiError(status::invalid, QStringLiteral("%1 geçersiz.").arg(label));
  return id;
}

// The columns of a customer in replies: flags as true or false, the balance in lira.
const QString customerColumns = QStringLiteral(
    "c.id, c.full_name, c.phone, c.identity_no, c.customer_code, c.email, c.gender, c.city, c.district,"
    " c.tax_office, c.tax_number, c.address, c.notes, c.private_notes, c.notify_sms AS notify_sms_flag,"
    " c.notify_whatsapp AS notify_whatsapp_flag, c.notify_email AS notify_email_flag,"
    " c.notify_special_days AS notify_special_days_flag, c.is_active AS is_active_flag, c.balance_kurus,"
    " c.created_at");

// "status": active, passive or all; without it (the new-appointment search sends only "q") all.
QString statusCondition(const Request& req) {
  // The result is a piece of SQL to append after an existing WHERE condition, hence the leading
  // AND. It is picked from fixed texts, so nothing the client sent becomes part of the statement.
  const QString status = req.queryValue(QStringLiteral("status")).value_or(QString()).trimmed();
  if (status.isEmpty() || status == QLatin1String("all")) return {};
  if (status == QLatin1String("active")) return QStringLiteral(" AND is_active = 1");
  if (status == QLatin1String("passive")) return QStringLiteral(" AND is_active = 0");
  throw ApiError(status::invalid, QStringLiteral("Müşteri durumu aktif, pasif ya da tümü olmalı."));
}

// Ordered by name, then id. The filters and the search read a few columns only; the whole rows
// are read for the customers found, in that order, and written out as they come.
Reply customerList(Request& req) {
  const QString query = req.queryValue(QStringLiteral("q")).value_or(QString()).trimmed();
  const FirmScope scope = req.scope();
  // No search object is made for an empty query, and the loop below then keeps each customer the
  // filters let through.
  std::optional<CustomerSearch> search =
      query.isEmpty() ? std::nullopt : std::optional<CustomerSearch>(std::in_place, query);
  QString filters = statusCondition(req);
  // Only the exact value "1" turns this on. Balances below zero count as well as those above.
  if (req.queryValue(QStringLiteral("with_balance")) == QStringLiteral("1"))
    filters += QStringLiteral(" AND balance_kurus <> 0");

  // What sorting needs and no more; the remaining columns are fetched later, for the chosen ids.
  struct Found {
    QString name;
    qint64 id;
  };
  std::vector<Found> found;
  Rows names = scope.query(
      QStringLiteral("SELECT id, full_name, phone, email, identity_no FROM customers WHERE firm_id = :firm_id") +
      filters);
  while (names.next()) {
    QString name = names.value(1).toString();
    const QString phone = names.value(2).toString();
    // The phone is given twice: once to be searched as text, once for its digits. The name is
    // moved only after the search has used it.
    if (!search || search->matches({name, phone, names.value(3).toString(), names.value(4).toString()}, phone))
      found.push_back({std::move(name), names.value(0).toLongLong()});
  }
  // In SQL the order would follow the stored bytes, and the database keeps text as UTF-16.
  std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
    // Equal names fall back to the id, since std::sort doesn't keep the order of equal elements
    // and the list could otherwise change between requests.
    if (a.name != b.name) return beforeInCharacterOrder(a.name, b.name);
    return a.id < b.id;
  });
  ordered_json ids = ordered_json::array();
  for (const Found& customer : found) ids.push_back(customer.id);

  // The ids travel as one JSON text, so their number isn't bound by the limit on SQL parameters.
  // json_each gives each element its array index as key: [7,3] yields key 0 for 7 and key 1 for 3,
  // and ordering by key restores the sorted order. An empty array gives no rows.
  Rows rows = scope.query(QStringLiteral("SELECT ") + customerColumns +
                              QStringLiteral(" FROM json_each(:ids) AS chosen JOIN customers c ON c.id = chosen.value"
                                             " WHERE c.firm_id = :firm_id ORDER BY chosen.key"),
                          {{":ids", QString::fromUtf8(dumpJson(ids))}});
  return ok({{"customers", writtenRows(rows)}});
}

// ---- one customer

constexpr qsizetype longestText = 10000;
// A lasting object, so that customerValues can hold a reference either to this or to the body's
// own list without copying.
const ordered_json emptyList = ordered_json::array();
const QString customerMissing = QStringLiteral("Müşteri bulunamadı");

// One customer with its form_schema as it was stored.
ordered_json customerJson(const FirmScope& scope, qint64 id) {
  const std::optional<QSqlRecord> row =
      scope.first(QStringLiteral("SELECT ") + customerColumns +
                      QStringLiteral(", c.form_schema FROM customers c WHERE c.id = :id AND c.firm_id = :firm_id"),
                  {{":id", id}});
  // This check has to come before the row is used; an id of another firm ends here too, because
  // the query asks for both.
  if (!row) throw ApiError(status::notFound, customerMissing);
  ordered_json customer = rowJson(*row);
  const std::string schema = customer["form_schema"].is_string() ? customer["form_schema"].get<std::string>() : "";
  // With exceptions turned off, text that isn't JSON gives a discarded value instead of throwing,
  // and the next line replaces it with an empty list. An empty text takes the same path.
  customer["form_schema"] = ordered_json::parse(schema, nullptr, false);
  if (customer["form_schema"].is_discarded()) customer["form_schema"] = ordered_json::array();
  return customer;
}

// Used by the detail and update handlers to refuse an id that isn't the firm's before they do
// anything else with it.
qint64 ownedCustomer(Request& req, const FirmScope& scope) {
  const qint64 id = req.id();
  if (!scope.owns(QStringLiteral("customers"), id)) throw ApiError(status::notFound, customerMissing);
  return id;
}

QString boundedText(const Body& body, const char* key) {
  const QString text = body.textOr(key).trimmed();
  // Measured after trimming, so outer spaces don't count, and in UTF-16 units, so an emoji usually
  // counts as two or more. Exactly 10000 is accepted.
  if (text.size() > longestText)
    throw ApiError(status::invalid, QStringLiteral("Metin en fazla %1 karakter olabilir.").arg(longestText));
  return text;
}

// The columns a body sets, each with its value; only the keys the body has, except that a new
// customer gets every column (missing keys take the defaults). The balance is never taken from a
// body: it follows sales and payments.
Params customerValues(const Body& body, bool everyColumn) {
  // The names collected here are column names that the callers paste into SQL. They have to come
  // from the literals in this function, not from the keys of the body.
  Params values;
  // A key sent as null is there too: it clears city and district.
  const auto wanted = [&](const char* key) { return everyColumn || body.json().contains(key); };

  // Name and phone are required on update too, not just for a new customer. This also means the
  // list returned is not empty, and an update has something to set.
  const QString name = boundedText(body, "full_name");
  if (name.isEmpty()) throw ApiError(status::invalid, QStringLiteral("Ad ve soyad gerekli"));
  values.emplace_back(QStringLiteral("full_name"), name);
  const QString phone = boundedText(body, "phone");
  if (phone.isEmpty()) throw ApiError(status::invalid, QStringLiteral("Telefon numarası gerekli"));
  values.emplace_back(QStringLiteral("phone"), phone);

  for (const char* key : {"identity_no", "customer_code", "email", "tax_office", "tax_number", "address", "notes",
                          "private_notes"}) {
    // An update leaves out the keys that weren't sent, so those columns keep their stored values.
    if (wanted(key)) values.emplace_back(QString::fromLatin1(key), boundedText(body, key));
  }
  if (wanted("gender")) {
    QString gender = boundedText(body, "gender");
    // Done before the check against the list, so a blank gender is stored as "unspecified" and not
    // refused.
    if (gender.isEmpty()) gender = QStringLiteral("unspecified");
    static const QStringList genders = {QStringLiteral("female"), QStringLiteral("male"), QStringLiteral("other"),
                                        QStringLiteral("unspecified")};
    if (!genders.contains(gender)) throw ApiError(status::invalid, QStringLiteral("Cinsiyet geçersiz."));
    values.emplace_back(QStringLiteral("gender"), gender);
  }
  // A blank city or district is none.
  for (const char* key : {"city", "district"}) {
    if (!wanted(key)) continue;
    const QString text = boundedText(body, key);
    // An empty QVariant is bound as NULL, which these two columns allow; the other text columns
    // are NOT NULL and take an empty string instead.
    values.emplace_back(QString::fromLatin1(key), text.isEmpty() ? QVariant() : QVariant(text));
  }
  // The fallbacks repeat the column defaults in customerTables. The insert names these columns
  // explicitly, so for a new customer the values here are the ones that count, and the two places
  // should be changed together.
  for (const auto& [key, fallback] : {std::pair{"notify_sms", true}, std::pair{"notify_whatsapp", true},
                                      std::pair{"notify_email", true}, std::pair{"notify_special_days", false},
                                      std::pair{"is_active", true}}) {
    if (wanted(key)) values.emplace_back(QString::fromLatin1(key), body.flag(key, fallback) ? 1 : 0);
  }
  // Kept as the client wrote it (a list, or a text holding one) and given back the same way.
  if (wanted("form_schema")) {
    // A new customer without a form gets the empty list.
    const ordered_json& schema = body.has("form_schema") ? body.json()["form_schema"] : emptyList;
    if (!schema.is_array() && !schema.is_string())
      throw ApiError(status::invalid, QStringLiteral("Müşteri formu bir liste olmalı."));
    // Dumping adds one layer of JSON and customerJson parses one layer off: a list comes back as a
    // list, and a text holding a list is stored in quotes and comes back as a text.
    values.emplace_back(QStringLiteral("form_schema"), QString::fromUtf8(dumpJson(schema)));
  }
  return values;
}

Reply customerDetail(Request& req) {
  const FirmScope scope = req.scope();
  return ok({{"customer", customerJson(scope, ownedCustomer(req, scope))}});
}

Reply createCustomer(Request& req) {
  const FirmScope scope = req.scope();
  const Params values = customerValues(req.body(customerFields), true);
  // Columns, placeholders and bound values grow together: city adds "city", ":city" and its value.
  // The firm is put in first by hand, since the insert doesn't go through the scope.
  QStringList columns = {QStringLiteral("firm_id")};
  QStringList names = {QStringLiteral(":firm")};
  Params bound = {{QStringLiteral(":firm"), scope.firmId()}};
  for (const auto& [column, value] : values) {
    columns << column;
    names << QLatin1Char(':') + column;
    bound.emplace_back(QLatin1Char(':') + column, value);
  }
  Database& db = req.db();
  qint64 id = 0;
  db.transaction([&] {
    id = db.insert(QStringLiteral("INSERT INTO customers (") + columns.join(QStringLiteral(", ")) +
                       QStringLiteral(") VALUES (") + names.join(QStringLiteral(", ")) + QLatin1Char(')'),
                   bound);
  });
  // Reading the row back brings in what the database filled in itself, such as created_at and the
  // zero balance.
  return ok({{"id", id}, {"customer", customerJson(scope, id)}}, QStringLiteral("Müşteri eklendi"));
}

Reply updateCustomer(Request& req) {
  const FirmScope scope = req.scope();
  // Comes before the body is read, so a customer of another firm is answered with not found
  // whatever the body holds.
  const qint64 id = ownedCustomer(req, scope);
  const Params values = customerValues(req.body(customerFields), false);
  QStringList sets;
  Params bound = {{QStringLiteral(":id"), id}};
  for (const auto& [column, value] : values) {
    // Each pair becomes "city = :city" and a value bound under the same name. The condition's own
    // placeholders, :id and :firm_id, must not clash with a column name in the list.
    sets << column + QStringLiteral(" = :") + column;
    bound.emplace_back(QLatin1Char(':') + column, value);
  }
  req.db().transaction([&] {
    scope.query(QStringLiteral("UPDATE customers SET ") + sets.join(QStringLiteral(", ")) +
                    QStringLiteral(" WHERE id = :id AND firm_id = :firm_id"),
                bound);
  });
  return ok({{"customer", customerJson(scope, id)}}, QStringLiteral("Müşteri güncellendi"));
}

Reply customerPackageList(Request& req) {
  // The first subquery picks one service, the package's first by sort order and then id; the
  // second joins all of them in that same order as text such as "4,9". The inner SELECT is there
  // to order the rows before GROUP_CONCAT takes them.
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
  // Each filter adds its condition and its value together, so the statement holds no placeholder
  // without a value. Filters that are present must all hold.
  if (const auto customerId = idParameter(req, QStringLiteral("customer_id"), QStringLiteral("Müşteri"))) {
    sql += QStringLiteral(" AND cp.customer_id = :customer");
    params.emplace_back(QStringLiteral(":customer"), *customerId);
  }
  // The status is compared as sent, without a list of permitted values, so an unknown one gives an
  // empty list and no error.
  if (const auto wanted = req.queryValue(QStringLiteral("status")); wanted && !wanted->trimmed().isEmpty()) {
    sql += QStringLiteral(" AND cp.status = :status");
    params.emplace_back(QStringLiteral(":status"), wanted->trimmed());
  }
  // A package without items is good for every service.
  if (const auto serviceId = idParameter(req, QStringLiteral("service_id"), QStringLiteral("Hizmet"))) {
    // The parentheses around the OR matter: without them a package with no items would get past
    // the firm, customer and status conditions.
    sql += QStringLiteral(
        " AND (EXISTS (SELECT 1 FROM package_items i WHERE i.package_id = cp.package_id"
        "   AND i.service_id = :service)"
        " OR NOT EXISTS (SELECT 1 FROM package_items i WHERE i.package_id = cp.package_id))");
    params.emplace_back(QStringLiteral(":service"), *serviceId);
  }
  // The order is appended last because the filters above still extend the WHERE part.
  Rows rows = req.scope().query(sql + QStringLiteral(" ORDER BY cp.id"), params);
  // Built once from the result's columns and used for each row.
  const RowWriter write(rows.record());
  ordered_json list = ordered_json::array();
  while (rows.next()) {
    ordered_json row = write(rows);
    // The joined text, or NULL for a package without items, is converted in place before the row
    // is moved into the list.
    numberListMember(row, "service_ids");
    list.push_back(std::move(row));
  }
  return ok({{"customer_packages", std::move(list)}});
}

}  // namespace

// Routes with <id> reach their customer through req.id(), while the package list takes the
// customer as an optional query parameter and can cover the whole firm.
void registerCustomerRoutes(Router& router) {
  router.get(QStringLiteral("/api/customers"), customerList);
  router.get(QStringLiteral("/api/customers/<id>"), customerDetail);
  router.post(QStringLiteral("/api/customers"), createCustomer);
  router.put(QStringLiteral("/api/customers/<id>"), updateCustomer);
  router.get(QStringLiteral("/api/customer-packages"), customerPackageList);
}

// Each index follows the table it is built on. Deleting a customer takes the sold packages along
// by cascade, but the reference to packages has no such rule, so with foreign keys enforced a
// package that was sold can't be deleted. Amounts are whole kuruş, which avoids rounding.
QStringList customerTables() {
  return {
      QStringLiteral("CREATE TABLE customers ("
                     " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                     " firm_id INTEGER NOT NULL REFERENCES firms(id) ON DELETE CASCADE,"
                     " full_name TEXT NOT NULL,"
                     " phone TEXT NOT NULL DEFAULT '',"
                     " identity_no TEXT NOT NULL DEFAULT '',"
                     " customer_code TEXT NOT NULL DEFAULT '',"
                     " email TEXT NOT NULL DEFAULT '',"
                     " gender TEXT NOT NULL DEFAULT 'unspecified',"
                     " city TEXT,"
                     " district TEXT,"
                     " tax_office TEXT NOT NULL DEFAULT '',"
                     " tax_number TEXT NOT NULL DEFAULT '',"
                     " address TEXT NOT NULL DEFAULT '',"
                     " notes TEXT NOT NULL DEFAULT '',"
                     " private_notes TEXT NOT NULL DEFAULT '',"
                     " notify_sms INTEGER NOT NULL DEFAULT 1,"
                     " notify_whatsapp INTEGER NOT NULL DEFAULT 1,"
                     " notify_email INTEGER NOT NULL DEFAULT 1,"
                     " notify_special_days INTEGER NOT NULL DEFAULT 0,"
                     " is_active INTEGER NOT NULL DEFAULT 1,"
                     " form_schema TEXT NOT NULL DEFAULT '[]',"
                     " balance_kurus INTEGER NOT NULL DEFAULT 0,"
                     " created_at TEXT NOT NULL DEFAULT " TENVALO_LOCAL_NOW ")"),
      QStringLiteral("CREATE INDEX customers_firm ON customers(firm_id)"),
      QStringLiteral("CREATE TABLE customer_packages ("
                     " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                     " firm_id INTEGER NOT NULL REFERENCES firms(id) ON DELETE CASCADE,"
                     " customer_id INTEGER NOT NULL REFERENCES customers(id) ON DELETE CASCADE,"
                     " package_id INTEGER NOT NULL REFERENCES packages(id),"
                     " sessions_total INTEGER NOT NULL,"
                     " remaining INTEGER NOT NULL,"
                     " status TEXT NOT NULL DEFAULT 'active',"
                     " price_kurus INTEGER NOT NULL DEFAULT 0,"
                     " sold_at TEXT NOT NULL DEFAULT " TENVALO_LOCAL_NOW ","
                     " expires_at TEXT)"),
      QStringLiteral("CREATE INDEX customer_packages_customer ON customer_packages(customer_id)"),
  };
}

}  // namespace tenvalo::server
