/*
 * Answers the report routes on customers, products, services, invoice status and staff commission.
 * A handler checks its query parameters, runs a firm-scoped query and turns the rows into JSON.
 * Sums are taken in whole kuruş and only the output is in lira, so totals never add up converted
 * amounts. Four handlers finish through one helper that lays out rows, columns and summary; the
 * commission report builds its own reply because it returns two lists. One shared SQL condition
 * keeps cancelled invoices out of the sales totals.
 */
#include "http/router.h"
#include "routes/fields.h"
#include "routes/routes.h"
#include "routes/sales_model.h"
#include "routes/stock_ledger.h"
#include "store/money.h"
#include "store/records.h"

#include <QHash>

#include <cmath>

namespace tenvalo::server {

namespace {

// A report reply: the rows, the keys that make its columns (the page labels them), a summary in
// its order, and what a page adds.
Reply report(ordered_json rows, std::initializer_list<const char*> columns, ordered_json summary,
             ordered_json extras = ordered_json::object()) {
  ordered_json keys = ordered_json::array();
  for (const char* key : columns) keys.push_back(key);
  ordered_json out = {{"rows", std::move(rows)}, {"columns", std::move(keys)}, {"summary", std::move(summary)}};
  // Extras land at the top level beside rows, columns and summary, so an extra with one of those
  // three names would replace that member.
  for (auto& [key, value] : extras.items()) out[key] = std::move(value);
  return ok(std::move(out));
}

// An absent or blank parameter becomes an empty string, which none of the allowed lists passed in
// here contains. The parameter is therefore mandatory and has no default, and the match is
// case-sensitive.
QString requiredChoice(const Request& req, const QString& name, const QStringList& allowed, const QString& refused) {
  const QString value = req.queryValue(name).value_or(QString()).trimmed();
  if (!allowed.contains(value)) throw ApiError(status::invalid, refused);
  return value;
}

// An id filter of the query: empty or absent for none.
std::optional<qint64> idFilter(const Request& req, const QString& name, const QString& label) {
  const QString text = req.queryValue(name).value_or(QString()).trimmed();
  if (text.isEmpty()) return std::nullopt;
  bool whole = false;
  const qint64 id = text.toLongLong(&whole);
  // Text that is not a whole number, such as "12a", or that does not fit 64 bits is refused and
  // not taken as "no filter". Zero and negative numbers pass and are simply matched against the
  // column.
  if (!whole) throw ApiError(status::invalid, QStringLiteral("%1 bir kayıt numarası olmalı.").arg(label));
  return id;
}

// Each row must hold a number under the key: a null makes get throw, and a missing member is not
// checked for. An empty list gives 0.
qint64 sumOf(const ordered_json& rows, const char* key) {
  qint64 sum = 0;
  for (const ordered_json& row : rows) sum += row[key].get<qint64>();
  return sum;
}

// Rows whose members ending in "_kurus" are summed here before they go out in lira.
ordered_json kurusRows(Rows& rows) {
  ordered_json out = ordered_json::array();
  // The column names are taken once and reused for every row, so the SQL aliases become the JSON
  // keys.
  const QSqlRecord columns = rows.record();
  while (rows.next()) {
    ordered_json row = ordered_json::object();
    for (int i = 0; i < columns.count(); ++i) {
      const QVariant value = rows.value(i);
      const std::string name = columns.fieldName(i).toStdString();
      // Null is tested first because a null value still has a type and would otherwise come out as
      // 0 or as empty text. Integers and doubles stay numbers; a value of another type goes out as
      // text.
      if (value.isNull()) row[name] = nullptr;
      else if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int) row[name] = value.toLongLong();
      else if (value.typeId() == QMetaType::Double) row[name] = value.toDouble();
      else row[name] = value.toString().toStdString();
    }
    out.push_back(std::move(row));
  }
  return out;
}

// The "_kurus" members written in lira without the suffix, in place and in their position.
ordered_json inLira(const ordered_json& rows) {
  ordered_json out = ordered_json::array();
  for (const ordered_json& row : rows) {
    ordered_json written = ordered_json::object();
    for (const auto& [key, value] : row.items()) {
      // The key "total_kurus" has 11 characters and becomes "total"; a bare "_kurus" has 6 and is
      // kept as it is. A null amount stays null under the shortened key, since it cannot be read
      // as a number.
      if (key.size() > 6 && key.ends_with("_kurus"))
        written[key.substr(0, key.size() - 6)] = value.is_null() ? ordered_json() : moneyJson(value.get<qint64>());
      else
        written[key] = value;
    }
    out.push_back(std::move(written));
  }
  return out;
}

// Refers to the alias i, so a query that uses it must name its invoices table i.
const QString live = QStringLiteral("i.status <> 'cancelled'");

// ---- customers

Reply customerReport(Request& req) {
  // The range is read for every kind, even surveys, whose query has no day bounds and lists all
  // the surveys of the firm.
  const DayRange range = dayRangeQuery(req);
  const QString type = requiredChoice(
      req, QStringLiteral("type"),
      {QStringLiteral("balance"), QStringLiteral("list"), QStringLiteral("turnover"), QStringLiteral("appointments"),
       QStringLiteral("acquisition"), QStringLiteral("packages"), QStringLiteral("surveys")},
      QStringLiteral("Rapor türü geçersiz."));
  // The queries name :firm_id, but the Params built here never hold it; it is left to scope.query.
  const FirmScope scope = req.scope();
  // The start is included and the end is not, so a record falls into only one of two ranges that
  // meet.
  const Params days = {{":from", range.fromTime()}, {":until", range.untilTime()}};
  const QString inDays = QStringLiteral(" AND i.created_at >= :from AND i.created_at < :until");
  // The live invoices of the days, per customer.
  const QString sales = QStringLiteral("SELECT i.customer_id, COUNT(*) AS invoice_count, SUM(i.total_kurus) AS total_kurus,"
                                       " SUM(") +
                        netPaidSql(QStringLiteral("i")) +
                        QStringLiteral(") AS paid_kurus FROM invoices i WHERE i.firm_id = :firm_id AND ") + live + inDays +
                        QStringLiteral(" AND i.customer_id IS NOT NULL GROUP BY i.customer_id");

  if (type == QLatin1String("balance")) {
    // What each customer bought and paid in the days, and what stands on their account now.
    Rows rows = scope.query(QStringLiteral("SELECT c.full_name AS customer_name, c.phone, COALESCE(s.invoice_count, 0)"
                                           " AS invoice_count, COALESCE(s.total_kurus, 0) AS total_kurus,"
                                           " COALESCE(s.paid_kurus, 0) AS paid_kurus, c.balance_kurus"
                                           " FROM customers c LEFT JOIN (") +
                                sales +
                                QStringLiteral(") s ON s.customer_id = c.id WHERE c.firm_id = :firm_id"
                                               " AND (s.customer_id IS NOT NULL OR c.balance_kurus <> 0)"
                                               " ORDER BY c.balance_kurus DESC, c.full_name, c.id"),
                            days);
    // A customer is listed for sales in the days or for a balance other than zero. Those listed
    // for the balance alone have no row in the joined sales, and COALESCE turns their nulls into
    // zeros, which sumOf needs.
    const ordered_json found = kurusRows(rows);
    return report(inLira(found), {"customer_name", "phone", "invoice_count", "total", "paid", "balance"},
                  {{"total", moneyJson(sumOf(found, "total_kurus"))},
                   {"paid", moneyJson(sumOf(found, "paid_kurus"))},
                   {"balance", moneyJson(sumOf(found, "balance_kurus"))}});
  }
  // Lists the customers whose record was created in the days. There are no amounts, so the rows
  // skip inLira and the summary is empty.
  if (type == QLatin1String("list")) {
    Rows rows = scope.query(QStringLiteral("SELECT full_name AS customer_name, phone, email, city, created_at, is_active"
                                           " FROM customers WHERE firm_id = :firm_id AND created_at >= :from"
                                           " AND created_at < :until ORDER BY created_at, id"),
                            days);
    return report(kurusRows(rows), {"customer_name", "phone", "email", "city", "created_at", "is_active"},
                  ordered_json::object());
  }
  // The inner join starts from the grouped sales, so a customer without a live invoice in the days
  // is absent here, unlike in the balance kind.
  if (type == QLatin1String("turnover")) {
    Rows rows = scope.query(QStringLiteral("SELECT c.full_name AS customer_name, s.invoice_count,"
                                           " s.total_kurus AS sales_total_kurus, s.paid_kurus AS paid_total_kurus"
                                           " FROM (") +
                                sales +
                                QStringLiteral(") s JOIN customers c ON c.id = s.customer_id WHERE c.firm_id = :firm_id"
                                               " ORDER BY s.total_kurus DESC, c.full_name, c.id"),
                            days);
    const ordered_json found = kurusRows(rows);
    return report(inLira(found), {"customer_name", "invoice_count", "sales_total", "paid_total"},
                  {{"invoice_count", sumOf(found, "invoice_count")},
                   {"sales_total", moneyJson(sumOf(found, "sales_total_kurus"))},
                   {"paid_total", moneyJson(sumOf(found, "paid_total_kurus"))}});
  }
  // Appointments are picked by their start, not by when they were made. A comparison gives 1 or 0
  // in this SQL, so each SUM counts matches. Another status counts only in the total: two
  // completed, one no_show and one other give 4, 2, 0 and 1, so the parts need not add up to the
  // whole.
  if (type == QLatin1String("appointments")) {
    Rows rows = scope.query(
        QStringLiteral("SELECT c.full_name AS customer_name, COUNT(*) AS appointment_count,"
                       " SUM(a.status = 'completed') AS completed, SUM(a.status = 'cancelled') AS cancelled,"
                       " SUM(a.status = 'no_show') AS no_show FROM appointments a JOIN customers c ON c.id = a.customer_id"
                       " WHERE a.firm_id = :firm_id AND a.starts_at >= :from AND a.starts_at < :until"
                       " GROUP BY c.id ORDER BY appointment_count DESC, c.full_name, c.id"),
        days);
    const ordered_json found = kurusRows(rows);
    return report(found, {"customer_name", "appointment_count", "completed", "cancelled", "no_show"},
                  {{"appointment_count", sumOf(found, "appointment_count")},
                   {"completed", sumOf(found, "completed")},
                   {"cancelled", sumOf(found, "cancelled")},
                   {"no_show", sumOf(found, "no_show")}});
  }
  if (type == QLatin1String("acquisition")) {
    // The customers won in the days and what they have bought since (live invoices).
    Rows rows = scope.query(
        QStringLiteral("SELECT c.full_name AS customer_name, c.phone, c.created_at,"
                       " (SELECT COUNT(*) FROM invoices i WHERE i.customer_id = c.id AND ") +
            live +
            QStringLiteral(") AS invoice_count, (SELECT COALESCE(SUM(i.total_kurus), 0) FROM invoices i"
                           " WHERE i.customer_id = c.id AND ") +
            live +
            QStringLiteral(") AS sales_total_kurus FROM customers c WHERE c.firm_id = :firm_id AND c.created_at >= :from"
                           " AND c.created_at < :until ORDER BY c.created_at, c.id"),
        days);
    // The day bounds apply to the customer's own created_at and not to the two subqueries, so the
    // same days can give higher figures when the report is run again later.
    const ordered_json found = kurusRows(rows);
    return report(inLira(found), {"customer_name", "phone", "created_at", "invoice_count", "sales_total"},
                  {{"invoice_count", sumOf(found, "invoice_count")},
                   {"sales_total", moneyJson(sumOf(found, "sales_total_kurus"))}});
  }
  // Used sessions are derived, not stored: a package of 10 with 4 remaining shows 6. The paid
  // amount is the price kept on the sold package, not a sum of payments, and packages of every
  // status are included.
  if (type == QLatin1String("packages")) {
    Rows rows = scope.query(
        QStringLiteral("SELECT c.full_name AS customer_name, p.name AS package_name, cp.sessions_total AS total_sessions,"
                       " cp.sessions_total - cp.remaining AS used_sessions, cp.remaining, cp.price_kurus AS paid_amount_kurus,"
                       " cp.status FROM customer_packages cp JOIN customers c ON c.id = cp.customer_id"
                       " JOIN packages p ON p.id = cp.package_id WHERE cp.firm_id = :firm_id AND cp.sold_at >= :from"
                       " AND cp.sold_at < :until ORDER BY cp.sold_at, cp.id"),
        days);
    const ordered_json found = kurusRows(rows);
    return report(inLira(found),
                  {"customer_name", "package_name", "total_sessions", "used_sessions", "remaining", "paid_amount",
                   "status"},
                  {{"total_sessions", sumOf(found, "total_sessions")},
                   {"used_sessions", sumOf(found, "used_sessions")},
                   {"remaining", sumOf(found, "remaining")},
                   {"paid_amount", moneyJson(sumOf(found, "paid_amount_kurus"))}});
  }
  // surveys: the stand-in keeps no answers, so every survey has none yet.
  Rows rows = scope.query(QStringLiteral("SELECT s.title AS survey_title, (SELECT COUNT(*) FROM survey_questions q"
                                         " WHERE q.survey_id = s.id) AS question_count, 0 AS response_count"
                                         " FROM surveys s WHERE s.firm_id = :firm_id ORDER BY s.sort_order, s.id"));
  const ordered_json found = kurusRows(rows);
  return report(found, {"survey_title", "question_count", "response_count"},
                {{"question_count", sumOf(found, "question_count")}, {"response_count", 0}});
}

// ---- products

ordered_json namedList(const FirmScope& scope, const QString& table, const char* nameKey) {
  // A table or column name cannot be bound as a parameter, so both are pasted into the SQL text.
  // The callers pass literals; text from a request must not reach these arguments.
  Rows rows = scope.query(QStringLiteral("SELECT id, name AS ") + QLatin1String(nameKey) + QStringLiteral(" FROM ") + table +
                          QStringLiteral(" WHERE firm_id = :firm_id ORDER BY name, id"));
  return rowsJson(rows);
}

ordered_json productFilters(const FirmScope& scope) {
  // The units are gathered from the products themselves, so the list holds just the ones in use by
  // the firm.
  Rows units = scope.query(QStringLiteral("SELECT DISTINCT unit FROM products WHERE firm_id = :firm_id ORDER BY unit"));
  ordered_json unitList = ordered_json::array();
  while (units.next()) unitList.push_back(units.value(0).toString().toStdString());
  return {{"categories", namedList(scope, QStringLiteral("product_categories"), "name")},
          {"brands", namedList(scope, QStringLiteral("brands"), "name")},
          {"suppliers", namedList(scope, QStringLiteral("suppliers"), "name")},
          {"units", std::move(unitList)}};
}


// Both kinds share the same filters, joins and order and differ only in what they select and sum.
// The condition text and the params must grow together: each added condition names a placeholder
// that is bound in the same step.
Reply productReport(Request& req) {
  const FirmScope scope = req.scope();
  const QString meta = req.queryValue(QStringLiteral("meta_only")).value_or(QString()).trimmed();
  // Answered before the type is required, so the filter choices can be fetched without choosing a
  // report.
  if (meta == QLatin1String("1"))
    return report(ordered_json::array(), {}, ordered_json::object(), {{"filters", productFilters(scope)}});
  const QString type = requiredChoice(req, QStringLiteral("type"), {QStringLiteral("products"), QStringLiteral("stock")},
                                      QStringLiteral("Rapor türü geçersiz."));
  QString where = QStringLiteral(" WHERE p.firm_id = :firm_id");
  Params params;
  // With category_id=7 this adds " AND p.category_id = :category_id" and binds 7; a blank or
  // absent parameter adds neither. Only the column name, a literal from the calls below, goes into
  // the text, while the id is bound.
  const auto byId = [&](const char* name, const char* column, const char* label) {
    if (const auto id = idFilter(req, QLatin1String(name), QString::fromUtf8(label))) {
      where += QStringLiteral(" AND p.%1 = :%1").arg(QLatin1String(column));
      params.emplace_back(QStringLiteral(":") + QLatin1String(column), *id);
    }
  };
  byId("category_id", "category_id", "Kategori");
  byId("brand_id", "brand_id", "Marka");
  byId("supplier_id", "supplier_id", "Tedarikçi");
  const QString state = req.queryValue(QStringLiteral("status")).value_or(QString()).trimmed();
  if (!state.isEmpty()) {
    // Accepting just these two texts matters because toInt below would turn other words into 0 and
    // so select the inactive products. Blank means no filter, which lists both.
    if (state != QLatin1String("1") && state != QLatin1String("0"))
      throw ApiError(status::invalid, QStringLiteral("Ürün durumu geçersiz."));
    where += QStringLiteral(" AND p.is_active = :active");
    params.emplace_back(QStringLiteral(":active"), state.toInt());
  }
  const QString unit = req.queryValue(QStringLiteral("unit")).value_or(QString()).trimmed();
  // The unit is not checked against the known ones: an unknown unit gives an empty report, not a
  // refusal.
  if (!unit.isEmpty()) {
    where += QStringLiteral(" AND p.unit = :unit");
    params.emplace_back(QStringLiteral(":unit"), unit);
  }
  // Low stock: at or below the critical level, so an empty shelf is low whatever its level.
  const QString low = QStringLiteral("(p.stock_milli <= p.min_stock_milli)");
  // Left joins keep a product that has no category, brand or supplier; the missing name is null in
  // its row.
  const QString joins = QStringLiteral(" FROM products p LEFT JOIN product_categories pc ON pc.id = p.category_id"
                                       " LEFT JOIN brands b ON b.id = p.brand_id LEFT JOIN suppliers su ON su.id = p.supplier_id");
  // The id settles the order of products with the same name.
  const QString order = QStringLiteral(" ORDER BY p.name, p.id");

  if (type == QLatin1String("products")) {
    Rows rows = scope.query(QStringLiteral("SELECT p.name, p.sku, p.barcode, pc.name AS category_name, b.name AS brand_name,"
                                           " su.name AS supplier_name, p.unit, p.purchase_price_kurus, p.sale_price_kurus, ") +
                                quantitySql(QStringLiteral("p.stock_milli"), QStringLiteral("stock_qty")) +
                                QStringLiteral(", CASE WHEN p.is_active = 1 THEN 'Aktif' ELSE 'Pasif' END AS status_label,"
                                               " CASE WHEN ") +
                                low + QStringLiteral(" THEN 1 ELSE 0 END AS is_low_stock") + joins + where + order,
                            params);
    const ordered_json found = kurusRows(rows);
    // Each row also carries is_low_stock, which is left out of the columns: it is there for the
    // page to use but is not announced as a column.
    return report(inLira(found),
                  {"name", "sku", "barcode", "category_name", "brand_name", "supplier_name", "unit", "purchase_price",
                   "sale_price", "stock_qty", "status_label"},
                  {{"product_count", found.size()}}, {{"filters", productFilters(scope)}});
  }
  // stock: the value of what is on the shelf at its purchase price, to the kuruş.
  Rows rows = scope.query(
      QStringLiteral("SELECT p.name, p.sku, p.unit, ") + quantitySql(QStringLiteral("p.stock_milli"), QStringLiteral("stock_qty")) +
          QStringLiteral(", ") + quantitySql(QStringLiteral("p.min_stock_milli"), QStringLiteral("min_stock")) +
          QStringLiteral(", CASE WHEN ") + low +
          QStringLiteral(" THEN 'Düşük' ELSE 'Yeterli' END AS stock_status,"
                         " (p.stock_milli * p.purchase_price_kurus + 500) / 1000 AS stock_value_kurus, CASE WHEN ") +
          low + QStringLiteral(" THEN 1 ELSE 0 END AS is_low_stock") + joins + where + order,
      params);
  // The stock is in thousandths of a unit, so stock times price is divided by 1000, and the added
  // 500 rounds to the nearest kuruş. A stock of 1250 at 999 kuruş gives 1248750, with 500 added
  // 1249250, and so 1249.
  const ordered_json found = kurusRows(rows);
  // The total adds up the rounded values of the rows, so it agrees with what the rows show. The
  // low stock count works as a sum because is_low_stock is 1 or 0.
  return report(inLira(found), {"name", "sku", "unit", "stock_qty", "min_stock", "stock_status", "stock_value"},
                {{"product_count", found.size()},
                 {"low_stock_count", sumOf(found, "is_low_stock")},
                 {"stock_value", moneyJson(sumOf(found, "stock_value_kurus"))}},
                {{"filters", productFilters(scope)}});
}

// ---- services

// The codes of the service report's payment filter, "unpaid" for invoices without a payment.
const std::vector<std::pair<const char*, const char*>> servicePaymentLabels = {
    {"", "Tümü"},         {"cash", "Nakit"}, {"card", "Kart"}, {"transfer", "Havale"},
    {"other", "Diğer"},   {"unpaid", "Ödenmemiş"}};

ordered_json serviceFilters(const FirmScope& scope) {
  Rows customers = scope.query(
      QStringLiteral("SELECT id, full_name, phone FROM customers WHERE firm_id = :firm_id ORDER BY full_name, id"));
  Rows staff = scope.query(QStringLiteral("SELECT id, full_name FROM staff WHERE firm_id = :firm_id ORDER BY full_name, id"));
  // The blank code goes out with the others as the choice for all; serviceReport treats a blank
  // payment_method as no filter.
  ordered_json methods = ordered_json::array();
  for (const auto& [code, label] : servicePaymentLabels) methods.push_back({{"code", code}, {"label", label}});
  return {{"services", namedList(scope, QStringLiteral("services"), "name")},
          {"staff", rowsJson(staff)},
          {"customers", rowsJson(customers)},
          {"payment_methods", std::move(methods)}};
}

// Builds an SQL expression that turns a payment method into its label. The argument is itself an
// SQL expression, not a value; when it gives null, COALESCE makes it 'unpaid', so an invoice
// without a payment gets a label too. There is no ELSE, so a method that is not in
// servicePaymentLabels gets a null label.
QString paymentLabelCase(const QString& method) {
  QString sql = QStringLiteral("CASE COALESCE(%1, 'unpaid')").arg(method);
  for (const auto& [code, label] : servicePaymentLabels) {
    // The blank code is the filter's choice for all, not a method, so it gets no branch.
    if (*code) sql += QStringLiteral(" WHEN '%1' THEN '%2'").arg(QLatin1String(code), QString::fromUtf8(label));
  }
  return sql + QStringLiteral(" END");
}

// The service lines of the live invoices made in the days.
Reply serviceReport(Request& req) {
  const FirmScope scope = req.scope();
  // Comes before the days are read, so the filter choices can be fetched without a range.
  if (req.queryValue(QStringLiteral("meta_only")).value_or(QString()).trimmed() == QLatin1String("1"))
    return report(ordered_json::array(), {}, ordered_json::object(), {{"filters", serviceFilters(scope)}});
  const DayRange range = dayRangeQuery(req);
  Params params = {{":from", range.fromTime()}, {":until", range.untilTime()}};
  QString where = QStringLiteral(" WHERE it.firm_id = :firm_id AND it.item_type = 'service' AND ") + live +
                  QStringLiteral(" AND i.created_at >= :from AND i.created_at < :until");
  // Here the placeholder is named after the query parameter, because the columns carry a table
  // alias with a dot: service_id=5 adds " AND it.ref_id = :service_id" and binds 5.
  const auto byId = [&](const char* name, const char* column, const char* label) {
    if (const auto id = idFilter(req, QLatin1String(name), QString::fromUtf8(label))) {
      where += QStringLiteral(" AND %1 = :%2").arg(QLatin1String(column), QLatin1String(name));
      params.emplace_back(QStringLiteral(":") + QLatin1String(name), *id);
    }
  };
  // Matching ref_id to a service id relies on the condition above that limits the lines to
  // item_type 'service'.
  byId("service_id", "it.ref_id", "Hizmet");
  byId("staff_id", "it.staff_id", "Personel");
  byId("customer_id", "i.customer_id", "Müşteri");
  const QString method = req.queryValue(QStringLiteral("payment_method")).value_or(QString()).trimmed();
  // This is SQL text, not a value. The filter and the label are built from the same expression, so
  // a line found by a method also shows that method's label.
  const QString lastMethod = lastPaymentMethodSql(QStringLiteral("i"));
  if (!method.isEmpty()) {
    // An invoice without a payment has a null here, which no "=" comparison can match, so "unpaid"
    // needs its own IS NULL test and binds nothing. Other codes must be in paymentMethodOrder or
    // the request is refused.
    if (method == QLatin1String("unpaid")) {
      where += QStringLiteral(" AND ") + lastMethod + QStringLiteral(" IS NULL");
    } else if (paymentMethodOrder.contains(method)) {
      where += QStringLiteral(" AND ") + lastMethod + QStringLiteral(" = :method");
      params.emplace_back(QStringLiteral(":method"), method);
    } else {
      throw ApiError(status::invalid, QStringLiteral("Ödeme tipi geçersiz."));
    }
  }
  Rows rows = scope.query(
      QStringLiteral("SELECT i.created_at, it.name AS service_name, c.full_name AS customer_name, st.full_name AS staff_name,"
                     " it.qty, it.unit_price_kurus, it.line_total_kurus, ") +
          paymentLabelCase(lastMethod) +
          QStringLiteral(" AS payment_method_label FROM invoice_items it JOIN invoices i ON i.id = it.invoice_id"
                         " LEFT JOIN customers c ON c.id = i.customer_id LEFT JOIN staff st ON st.id = it.staff_id") +
          where + QStringLiteral(" ORDER BY i.created_at, i.id, it.sort_order, it.id"),
      params);
  // One row per service line, so an invoice with three services appears three times. The left
  // joins keep lines whose invoice has no customer or that have no staff member, with a null name.
  const ordered_json found = kurusRows(rows);
  return report(inLira(found),
                {"created_at", "service_name", "customer_name", "staff_name", "qty", "unit_price", "line_total",
                 "payment_method_label"},
                {{"line_count", found.size()},
                 {"qty_total", sumOf(found, "qty")},
                 {"sales_total", moneyJson(sumOf(found, "line_total_kurus"))}},
                {{"filters", serviceFilters(scope)}});
}

// ---- invoice status

const std::vector<std::pair<const char*, const char*>> statusLabels = {
    {"open", "Açık"}, {"partial", "Kısmi"}, {"paid", "Ödendi"}, {"cancelled", "İptal"}};

// Every invoice is listed and counted by its status, cancelled ones too; a cancelled invoice owes
// nothing, and the amounts of the summary are the live invoices' only, as in every other report.

Reply statusReport(Request& req) {
  const DayRange range = dayRangeQuery(req);
  // The choice changes only the expression for the reference date. That expression gives one value
  // per invoice, so an invoice is listed at most once even with several payments. Where it gives
  // null, for want of a payment in the days or of an appointment, the range comparison fails and
  // the invoice drops out.
  const QString dateType = requiredChoice(
      req, QStringLiteral("date_type"), {QStringLiteral("invoice"), QStringLiteral("payment"), QStringLiteral("appointment")},
      QStringLiteral("Tarih türü geçersiz."));
  // The date each invoice is reported by: its own, its latest payment's within the days, or its
  // appointment's start.
  const QString refDate =
      dateType == QLatin1String("invoice")
          ? QStringLiteral("i.created_at")
      : dateType == QLatin1String("payment")
          ? QStringLiteral("(SELECT MAX(pay.created_at) FROM payments pay WHERE pay.invoice_id = i.id"
                           " AND pay.created_at >= :from AND pay.created_at < :until)")
          : QStringLiteral("(SELECT a.starts_at FROM appointments a WHERE a.id = i.appointment_id)");
  // The label is worked out in SQL from the same list that the cards use. A status outside that
  // list is shown as its raw code.
  QString labels = QStringLiteral("CASE i.status");
  for (const auto& [code, label] : statusLabels)
    labels += QStringLiteral(" WHEN '%1' THEN '%2'").arg(QLatin1String(code), QString::fromUtf8(label));
  labels += QStringLiteral(" ELSE i.status END");
  // The inner SELECT gives the chosen date the name ref_date, so the outer one can filter and sort
  // on it whichever expression was picked. The :from and :until values are therefore used twice
  // when the payment date is chosen.
  Rows rows = req.scope().query(
      QStringLiteral("SELECT * FROM (SELECT ") + refDate +
          QStringLiteral(" AS ref_date, i.invoice_no, c.full_name AS customer_name, ") + labels +
          QStringLiteral(" AS status_label, i.total_kurus, ") + netPaidSql(QStringLiteral("i")) +
          QStringLiteral(" AS paid_amount_kurus, CASE WHEN ") + live + QStringLiteral(" THEN i.total_kurus - ") +
          netPaidSql(QStringLiteral("i")) +
          QStringLiteral(" ELSE 0 END AS balance_kurus, i.status, i.id FROM invoices i"
                         " LEFT JOIN customers c ON c.id = i.customer_id WHERE i.firm_id = :firm_id"
                         ") AS dated WHERE ref_date >= :from AND ref_date < :until ORDER BY ref_date, id"),
      {{":from", range.fromTime()}, {":until", range.untilTime()}});
  // Not const, because the loop further down removes members from these rows.
  ordered_json found = kurusRows(rows);

  // One card per status, in the order of statusLabels, leaving out a status with no invoices. The
  // cancelled card does show its total, although the summary leaves that amount out. A status
  // missing from statusLabels gets no card but still counts in invoice_count.
  ordered_json cards = ordered_json::array();
  for (const auto& [code, label] : statusLabels) {
    qint64 count = 0;
    qint64 total = 0;
    for (const ordered_json& row : found) {
      if (row["status"] != code) continue;
      ++count;
      total += row["total_kurus"].get<qint64>();
    }
    if (count > 0)
      cards.push_back({{"status", code}, {"status_label", label}, {"count", count}, {"total", moneyJson(total)}});
  }
  ordered_json liveRows = ordered_json::array();
  for (ordered_json& row : found) {
    // The copy must be taken before status is erased, since status decides it. The copies feed
    // only the summary amounts: with an open invoice of 10000 kuruş and a cancelled one of 5000,
    // invoice_count is 2 and sales_total stands for 10000. The status and id were selected for the
    // cards, this test and the sort, and do not go out.
    if (row["status"] != "cancelled") liveRows.push_back(row);
    row.erase("status");
    row.erase("id");
  }
  // These codes must stay in step with the ones requiredChoice accepts for date_type above.
  ordered_json dateTypes = ordered_json::array();
  for (const auto& [code, label] : {std::pair{"invoice", "Adisyon Tarihine Göre"}, {"payment", "Ödeme Tarihine Göre"},
                                    {"appointment", "Randevu Tarihine Göre"}})
    dateTypes.push_back({{"code", code}, {"label", label}});
  return report(inLira(found),
                {"ref_date", "invoice_no", "customer_name", "status_label", "total", "paid_amount", "balance"},
                {{"invoice_count", found.size()},
                 {"sales_total", moneyJson(sumOf(liveRows, "total_kurus"))},
                 {"paid_total", moneyJson(sumOf(liveRows, "paid_amount_kurus"))},
                 {"balance_total", moneyJson(sumOf(liveRows, "balance_kurus"))}},
                {{"status_summary", std::move(cards)}, {"date_types", std::move(dateTypes)}});
}

// ---- staff commission

// A rate in percent with at most two decimals, as hundredths of a percent.
qint64 rateHundredths(double rate) { return std::llround(rate * 100.0); }

// Whole percents go out as integers and others as decimals: 1500 gives 15 and 1250 gives 12.5.
ordered_json rateJson(qint64 hundredths) {
  if (hundredths % 100 == 0) return hundredths / 100;
  return static_cast<double>(hundredths) / 100.0;
}

// kurus × rate / 100, rounded half away from zero (rates are never negative, amounts may be).
qint64 commissionOf(qint64 kurus, qint64 hundredths) {
  // The division by 10000 undoes both the percent and its hundredths. For 1999 kuruş at 12.50% the
  // product is 2498750, with 5000 added 2503750, and the result 250. Integer division cuts toward
  // zero, so a negative amount is negated first: -2 kuruş at 25% gives -5000, and so -1.
  const qint64 scaled = kurus * hundredths;  // within range: amounts ≤ 1e10 kuruş, rates ≤ 1e4
  return scaled >= 0 ? (scaled + 5000) / 10000 : -((-scaled + 5000) / 10000);
}

// The lines of one kind sold by a staff member on the live invoices of the days, each with its
// commission at the member's current rate; a member's row adds up its rounded lines.
Reply staffCommissionReport(Request& req) {
  const DayRange range = dayRangeQuery(req);
  // This check must precede the query, because the type is pasted into the column name commission_
  // plus type, which cannot be bound. A new kind needs a staff column of that name.
  const QString type = requiredChoice(req, QStringLiteral("type"),
                                      {QStringLiteral("service"), QStringLiteral("product"), QStringLiteral("package")},
                                      QStringLiteral("Rapor türü geçersiz."));
  // The loop below reads the columns by position, since two of them are called id, so a change to
  // the order of this SELECT must be made there as well. The inner join to staff leaves out lines
  // without a staff member.
  Rows rows = req.scope().query(
      QStringLiteral("SELECT i.created_at, i.id, st.id, st.full_name, it.name, it.qty, it.line_total_kurus,"
                     " st.commission_") +
          type +
          QStringLiteral(" FROM invoice_items it JOIN invoices i ON i.id = it.invoice_id JOIN staff st ON st.id = it.staff_id"
                         " WHERE it.firm_id = :firm_id AND it.item_type = :type AND ") +
          live +
          QStringLiteral(" AND i.created_at >= :from AND i.created_at < :until"
                         " ORDER BY i.created_at, i.id, it.sort_order, it.id"),
      {{":type", type}, {":from", range.fromTime()}, {":until", range.untilTime()}});

  struct Member {
    QString name;
    qint64 lines = 0, qty = 0, sales = 0, commission = 0, rate = 0;
  };
  // QHash keeps no order, so the ids are also collected here, each once, to be sorted later.
  std::vector<qint64> order;
  QHash<qint64, Member> members;
  ordered_json lines = ordered_json::array();
  qint64 salesTotal = 0, commissionTotal = 0;
  while (rows.next()) {
    const qint64 staffId = rows.value(2).toLongLong();
    // A null rate reads as 0, so the line is still listed and counted, with no commission.
    const qint64 rate = rateHundredths(rows.value(7).toDouble());
    const qint64 sales = rows.value(6).toLongLong();
    // Rounding happens per line, which can differ from rounding the sum: three lines of 10 kuruş
    // at 5% earn 1 each and 3 together, while 30 kuruş at once would earn 2.
    const qint64 commission = commissionOf(sales, rate);
    // Must come before members[staffId], which creates the missing entry; after it the test would
    // always find the id, and order would stay empty.
    if (!members.contains(staffId)) order.push_back(staffId);
    Member& member = members[staffId];
    member.name = rows.value(3).toString();
    member.lines += 1;
    member.qty += rows.value(5).toLongLong();
    member.sales += sales;
    member.commission += commission;
    // Overwriting is harmless: the rate comes from the staff row, so it is the same on all lines
    // of a member.
    member.rate = rate;
    salesTotal += sales;
    commissionTotal += commission;
    lines.push_back({{"created_at", rows.value(0).toString().toStdString()},
                     {"invoice_id", rows.value(1).toLongLong()},
                     {"staff_name", member.name.toStdString()},
                     {"item_name", rows.value(4).toString().toStdString()},
                     {"qty", rows.value(5).toLongLong()},
                     {"sales_total", moneyJson(sales)},
                     {"commission_rate", rateJson(rate)},
                     {"commission_amount", moneyJson(commission)}});
  }
  // Equal names fall back to the id, so two members with the same name keep separate rows in a
  // fixed order. QString compares by character code, not by language, so a name starting with Ç
  // comes after one starting with Z.
  std::sort(order.begin(), order.end(), [&](qint64 a, qint64 b) {
    return members[a].name != members[b].name ? members[a].name < members[b].name : a < b;
  });
  ordered_json staffRows = ordered_json::array();
  for (const qint64 id : order) {
    const Member& member = members[id];
    staffRows.push_back({{"staff_name", member.name.toStdString()},
                         {"line_count", member.lines},
                         {"qty_total", member.qty},
                         {"sales_total", moneyJson(member.sales)},
                         {"commission_rate", rateJson(member.rate)},
                         {"commission_total", moneyJson(member.commission)}});
  }
  // The summary totals were added up line by line in the same loop as the members' own, so they
  // equal the sum of the staff rows. The reply has no columns member.
  return ok({{"rows", std::move(staffRows)},
             {"lines", std::move(lines)},
             {"summary",
              {{"staff_count", order.size()},
               {"sales_total", moneyJson(salesTotal)},
               {"commission_total", moneyJson(commissionTotal)}}}});
}

}  // namespace

// No route option is passed, so these take the router's defaults, and all five handlers read the
// firm from req.scope().
void registerReportRoutes(Router& router) {
  router.get(QStringLiteral("/api/reports/customers"), customerReport);
  router.get(QStringLiteral("/api/reports/products"), productReport);
  router.get(QStringLiteral("/api/reports/services"), serviceReport);
  router.get(QStringLiteral("/api/reports/status"), statusReport);
  router.get(QStringLiteral("/api/reports/staff-commission"), staffCommissionReport);
}

}  // namespace tenvalo::server
