/*
 * Turns a page's choices into query parameters and a report reply's keys and values into the texts
 * shown. A tab index or filter struct goes through query() to the request; on the way back
 * labels() names the columns and cell() picks money, date or plain text by column key, so the
 * key's spelling decides the format. Filter helpers turn the reply's lists into drop-down items
 * whose codes feed the next query. The functions keep no state but the tab and label tables, each
 * built on its first call and returned by reference.
 */
#include "core/reports/report_pages.h"

// Out-of-range indexes are held to the ends: with two tabs, index -1 gives the first code and
// index 5 the second. The empty test has to come first, since an empty list would make the upper
// bound -1 and leave nothing to index.
QString tabCode(const QList<ReportTab>& tabs, int index) {
  if (tabs.isEmpty()) return {};
  return tabs[qBound(0, index, int(tabs.size()) - 1)].code;
}

QList<FilterItem> filterItems(const Json& records, const char* textKey) {
  // The "all" item has an empty code, which addWhenSet() drops, so choosing it sends no such
  // parameter.
  QList<FilterItem> items{{QString(), ReportTexts::all}};
  for (const auto& record : records) items.append({json::text(record, "id"), json::text(record, textKey)});
  return items;
}

namespace {
// Null and empty text both count as missing, so the cell rules that ask here show the dash before
// money() can read such a value as 0.
bool isMissing(const Json& value) { return value.is_null() || json::text(value).isEmpty(); }

// A substring match, so "paid_amount" and "balance_total" both hit. It also hits counts such as
// "total_sessions" and "qty_total", so a rule that uses it must exclude those keys itself.
bool totalOrPaid(const QString& key) {
  return key.contains(QLatin1String("total")) || key.contains(QLatin1String("paid"));
}

// Only an empty value is left out; "0" is a set value and is sent, which the passive status filter
// depends on.
void addWhenSet(Query& query, const char* key, const QString& value) {
  if (!value.isEmpty()) query.emplace_back(QString::fromLatin1(key), value);
}
}  // namespace

namespace CustomerReport {

// Position is what query() receives as the tab, so index 2 sends "turnover". Inserting or moving
// an entry changes what a given index means.
const QList<ReportTab>& tabs() {
  static const QList<ReportTab> list{{QStringLiteral("Bakiye Raporu"), QStringLiteral("balance")},
                                     {QStringLiteral("Liste Raporu"), QStringLiteral("list")},
                                     {QStringLiteral("Ciro Raporu"), QStringLiteral("turnover")},
                                     {QStringLiteral("Randevu Raporu"), QStringLiteral("appointments")},
                                     {QStringLiteral("Kazanım Raporu"), QStringLiteral("acquisition")},
                                     {QStringLiteral("Paket Raporu"), QStringLiteral("packages")},
                                     {QStringLiteral("Anket Raporu"), QStringLiteral("surveys")}};
  return list;
}

const LabelMap& labels() {
  // The literals become QString from UTF-8, so the source must stay in that encoding. Different
  // keys may share a label: "paid" and "paid_amount" both read "Ödenen".
  static const LabelMap map{{"customer_name", "Müşteri"}, {"phone", "Telefon"},
                            {"email", "E-posta"},         {"city", "Şehir"},
                            {"created_at", "Kayıt"},      {"is_active", "Aktif"},
                            {"invoice_count", "Adisyon"}, {"total", "Toplam"},
                            {"paid", "Ödenen"},           {"balance", "Bakiye"},
                            {"sales_total", "Ciro"},      {"paid_total", "Tahsilat"},
                            {"appointment_count", "Randevu"}, {"completed", "Tamamlanan"},
                            {"cancelled", "İptal"},       {"no_show", "Gelmedi"},
                            {"package_name", "Paket"},    {"total_sessions", "Seans"},
                            {"used_sessions", "Kullanılan"}, {"remaining", "Kalan"},
                            {"paid_amount", "Ödenen"},    {"status", "Durum"},
                            {"survey_title", "Anket"},    {"question_count", "Soru"},
                            {"response_count", "Yanıt"}};
  return map;
}

QString cell(const QString& key, const Json& value) {
  // Only null gives the dash here; an empty text falls through to its column's rule.
  if (value.is_null()) return ReportTexts::missing;
  // "total_sessions" counts sessions although its name matches totalOrPaid(), so it is kept out
  // and shown as sent. "balance" contains neither word and needs its own test.
  if (key != QLatin1String("total_sessions") && (totalOrPaid(key) || key == QLatin1String("balance")))
    return ReportCell::money(value);
  if (key == QLatin1String("is_active"))
    return json::flag(value) ? QStringLiteral("Evet") : QStringLiteral("Hayır");
  if (key == QLatin1String("created_at")) return ReportCell::moment(value, QStringLiteral("dd.MM.yyyy"));
  return json::text(value);
}

Query query(QDate from, QDate to, int tab) {
  Query q = dateQuery(from, to);
  q.emplace_back(QStringLiteral("type"), tabCode(tabs(), tab));
  return q;
}

}  // namespace CustomerReport

namespace ProductReport {

// The order fixes the index query() takes: 0 sends "products", 1 sends "stock".
const QList<ReportTab>& tabs() {
  static const QList<ReportTab> list{{QStringLiteral("Ürün Raporu"), QStringLiteral("products")},
                                     {QStringLiteral("Stok Durum Raporu"), QStringLiteral("stock")}};
  return list;
}

const LabelMap& labels() {
  static const LabelMap map{{"name", "Ürün"},          {"sku", "SKU"},
                            {"barcode", "Barkod"},     {"category_name", "Kategori"},
                            {"brand_name", "Marka"},   {"supplier_name", "Tedarikçi"},
                            {"unit", "Birim"},         {"purchase_price", "Alış"},
                            {"sale_price", "Satış"},   {"stock_qty", "Stok"},
                            {"min_stock", "Min. Stok"}, {"stock_status", "Stok Durumu"},
                            {"stock_value", "Stok Değeri"}, {"status_label", "Durum"},
                            {"product_count", "Ürün"}, {"low_stock_count", "Düşük Stok"}};
  return map;
}

QString cell(const QString& key, const Json& value) {
  if (isMissing(value)) return ReportTexts::missing;
  // The substring covers both "purchase_price" and "sale_price"; a new key containing "price"
  // would become money too. "stock_qty" and "min_stock" stay plain.
  if (key.contains(QLatin1String("price")) || key == QLatin1String("stock_value")) return ReportCell::money(value);
  return json::text(value);
}

QStringList summaryTexts(const Json& summary) {
  // This rule has no dash for missing values, unlike cell(): they go straight to the amount or
  // text form.
  return ::summaryTexts(summary, labels(), [](const QString& key, const Json& value) {
    return key == QLatin1String("stock_value") ? ReportCell::money(value) : json::text(value);
  });
}

bool isLowStock(const Json& row) {
  const Json& value = json::member(row, "is_low_stock");
  // The type test guards get(), which expects a number. Comparing as double lets 1 and 1.0 both
  // match.
  return value.is_number() && value.get<double>() == 1;
}

FilterLists filterLists(const Json& reply) {
  const Json& filters = json::member(reply, "filters");
  FilterLists lists;
  lists.categories = json::objects(filters, "categories");
  lists.brands = json::objects(filters, "brands");
  lists.suppliers = json::objects(filters, "suppliers");
  // Units are plain texts, not records with an id, so they are gathered one by one instead of
  // through objects(). Anything but a list leaves them empty.
  const Json& units = json::member(filters, "units");
  if (units.is_array())
    for (const auto& unit : units) lists.units << json::text(unit);
  return lists;
}

QList<FilterItem> statusItems() {
  // The codes are texts so that "0" differs from the empty "all" code: the first is sent as
  // status, the second is not.
  return {{QString(), ReportTexts::all}, {QStringLiteral("1"), QStringLiteral("Aktif")}, {QStringLiteral("0"), QStringLiteral("Pasif")}};
}

QList<FilterItem> unitItems(const QStringList& units) {
  QList<FilterItem> items{{QString(), ReportTexts::all}};
  // A unit has no id, so its text is both the code sent and the label.
  for (const auto& unit : units) items.append({unit, unit});
  return items;
}

Query metaQuery() { return {{QStringLiteral("meta_only"), QStringLiteral("1")}}; }

// The type is sent every time, the filters only when chosen: tab 1 with status "0" and the rest
// empty gives type=stock and status=0.
Query query(int tab, const Filters& filters) {
  Query q{{QStringLiteral("type"), tabCode(tabs(), tab)}};
  addWhenSet(q, "category_id", filters.categoryId);
  addWhenSet(q, "brand_id", filters.brandId);
  addWhenSet(q, "supplier_id", filters.supplierId);
  addWhenSet(q, "status", filters.status);
  addWhenSet(q, "unit", filters.unit);
  return q;
}

}  // namespace ProductReport

namespace ServiceReport {

const LabelMap& labels() {
  static const LabelMap map{{"created_at", "Tarih"},        {"service_name", "Hizmet"},
                            {"customer_name", "Müşteri"},   {"staff_name", "Personel"},
                            {"qty", "Adet"},                {"unit_price", "Birim Fiyat"},
                            {"line_total", "Tutar"},        {"payment_method_label", "Ödeme"},
                            {"line_count", "Satır"},        {"qty_total", "Toplam Adet"},
                            {"sales_total", "Ciro"}};
  return map;
}

QString cell(const QString& key, const Json& value) {
  if (isMissing(value)) return ReportTexts::missing;
  // Keys are matched whole here rather than with totalOrPaid(), because "qty_total" is a quantity
  // and would otherwise be formatted as money.
  if (key == QLatin1String("unit_price") || key == QLatin1String("line_total") || key == QLatin1String("sales_total"))
    return ReportCell::money(value);
  if (key == QLatin1String("created_at")) return ReportCell::moment(value, QStringLiteral("dd.MM.yyyy HH:mm"));
  return json::text(value);
}

FilterLists filterLists(const Json& reply) {
  const Json& filters = json::member(reply, "filters");
  // The values fill FilterLists by position, so they must follow its field order: services, staff,
  // customers, payment methods. All four are Json, so a swap would still compile.
  return {json::objects(filters, "services"), json::objects(filters, "staff"), json::objects(filters, "customers"),
          json::objects(filters, "payment_methods")};
}

QList<FilterItem> customerItems(const Json& customers) {
  QList<FilterItem> items{{QString(), ReportTexts::all}};
  for (const auto& customer : customers) {
    QString text = json::text(customer, "full_name");
    const QString phone = json::text(customer, "phone");
    // The phone tells apart customers with the same name; without one, no empty brackets are
    // added.
    if (!phone.isEmpty()) text += QStringLiteral(" (") + phone + QLatin1Char(')');
    items.append({json::text(customer, "id"), text});
  }
  return items;
}

QList<FilterItem> paymentItems(const Json& paymentMethods) {
  QList<FilterItem> items;
  for (const auto& method : paymentMethods) items.append({json::text(method, "code"), json::text(method, "label")});
  // The built-in list below is used only when the reply gave no method, so the two are never
  // mixed.
  if (!items.isEmpty()) return items;
  // The refund's labels, with all and the invoices not paid at all.
  items.append({QString(), ReportTexts::all});
  items.append(PaymentMethod::refundEntries());
  items.append({QStringLiteral("unpaid"), QStringLiteral("Ödenmemiş")});
  return items;
}

Query metaQuery() { return {{QStringLiteral("meta_only"), QStringLiteral("1")}}; }

// The period is sent whether or not a filter is set; an empty filter leaves its parameter out.
Query query(QDate from, QDate to, const Filters& filters) {
  Query q = dateQuery(from, to);
  addWhenSet(q, "service_id", filters.serviceId);
  addWhenSet(q, "staff_id", filters.staffId);
  addWhenSet(q, "customer_id", filters.customerId);
  addWhenSet(q, "payment_method", filters.paymentMethod);
  return q;
}

}  // namespace ServiceReport

namespace StatusReport {

const LabelMap& labels() {
  static const LabelMap map{{"ref_date", "Tarih"},       {"invoice_no", "Adisyon"},  {"customer_name", "Müşteri"},
                            {"status_label", "Durum"},   {"total", "Toplam"},        {"paid_amount", "Ödenen"},
                            {"balance", "Bakiye"},       {"invoice_count", "Adisyon"}, {"sales_total", "Satış"},
                            {"paid_total", "Tahsilat"},  {"balance_total", "Kalan"}, {"count", "Adet"}};
  return map;
}

QString cell(const QString& key, const Json& value) {
  if (isMissing(value)) return ReportTexts::missing;
  // Matches "total", "paid_amount", "paid_total", "sales_total" and "balance_total"; plain
  // "balance" needs the second test. "invoice_count" and "count" match neither and stay as sent.
  if (totalOrPaid(key) || key == QLatin1String("balance")) return ReportCell::money(value);
  if (key == QLatin1String("ref_date")) return ReportCell::moment(value, QStringLiteral("dd.MM.yyyy HH:mm"));
  return json::text(value);
}

Json defaultDateTypes() {
  return Json::array({{{"code", "invoice"}, {"label", "Adisyon Tarihine Göre"}},
                      {{"code", "payment"}, {"label", "Ödeme Tarihine Göre"}},
                      {{"code", "appointment"}, {"label", "Randevu Tarihine Göre"}}});
}

Json dateTypes(const Json& reply) {
  Json types = json::objects(reply, "date_types");
  // An empty list counts as none, so the date type drop-down has a choice even then.
  return types.empty() ? defaultDateTypes() : types;
}

QList<FilterItem> dateTypeItems(const Json& dateTypes) {
  QList<FilterItem> items;
  for (const auto& type : dateTypes) {
    const auto code = json::optionalText(type, "code");
    // A type without a code takes "invoice", so picking it still sends a usable date_type.
    items.append({code ? *code : defaultDateType, json::text(type, "label")});
  }
  return items;
}

QList<StatusCard> statusCards(const Json& reply) {
  QList<StatusCard> cards;
  for (const auto& entry : json::objects(reply, "status_summary"))
    cards.append({json::text(entry, "status_label"), json::text(entry, "count") + QStringLiteral(" adisyon"),
                  ReportCell::money(json::member(entry, "total"))});
  return cards;
}

// Table and cards come from the same reply and travel as one result, so they cannot show different
// runs.
Result read(const Json& reply) { return {readReportResult(reply), statusCards(reply)}; }

Query query(QDate from, QDate to, const QString& dateType) {
  Query q = dateQuery(from, to);
  // Added without an emptiness test, unlike the optional filters: date_type is part of every
  // request made here.
  q.emplace_back(QStringLiteral("date_type"), dateType);
  return q;
}

}  // namespace StatusReport
