/*
 * Builds the commission report's query and turns its reply into cells, tiles, summary texts and
 * export text. read() fills a CommissionResult; the summary and the export take it whole, while
 * staffCells() and lineTile() each take one record. Amounts on screen are formatted as lira, but
 * the export writes them through text(), as sent.
 */
#include "core/reports/commission_report.h"

namespace CommissionReport {

// query() hands this list and the tab's number to tabCode, so the order here has to agree with the
// numbers the page passes.
const QList<ReportTab>& tabs() {
  static const QList<ReportTab> list{{QStringLiteral("Hakediş Hizmet Raporu"), QStringLiteral("service")},
                                     {QStringLiteral("Hakediş Ürün Raporu"), QStringLiteral("product")},
                                     {QStringLiteral("Hakediş Paket Raporu"), QStringLiteral("package")}};
  return list;
}

CommissionResult read(const Json& reply) {
  CommissionResult result;
  result.rows = json::objects(reply, "rows");
  result.lines = json::objects(reply, "lines");
  const Json& summary = json::member(reply, "summary");
  // Anything but an object leaves the default empty object, so the summary's members then count as
  // missing.
  if (summary.is_object()) result.summary = summary;
  return result;
}

QDate defaultFrom(QDate today) { return QDate(today.year(), today.month(), 1); }

Query query(QDate from, QDate to, int tab) {
  Query q = dateQuery(from, to);
  q.emplace_back(QStringLiteral("type"), tabCode(tabs(), tab));
  return q;
}

QString text(const Json& value) {
  // A string is taken by its value, since dump() would put it in quotes and escape it.
  if (value.is_string()) return json::qstr(value.get<std::string>());
  return json::qstr(value.dump());
}

QString text(const Json& record, const char* key) { return text(json::member(record, key)); }

QString amount(const Json& record, const char* key) { return ReportCell::money(json::member(record, key)); }

QStringList summaryTexts(const CommissionResult& result) {
  const Json& count = json::member(result.summary, "staff_count");
  // Without the presence test a missing count would be shown as "null", which is what text() gives
  // for it.
  const QString staff = json::isPresent(result.summary, "staff_count") ? text(count)
                                                                       : QString::number(result.rows.size());
  return {QStringLiteral("Personel: ") + staff, QStringLiteral("Satış: ") + amount(result.summary, "sales_total"),
          QStringLiteral("Hakediş: ") + amount(result.summary, "commission_total")};
}

const QList<Column>& staffColumns() {
  static const QList<Column> columns{{QStringLiteral("Personel"), false}, {QStringLiteral("Satır"), true},
                                     {QStringLiteral("Adet"), true},     {QStringLiteral("Satış"), true},
                                     {QStringLiteral("Oran %"), true},   {QStringLiteral("Hakediş"), true}};
  return columns;
}

QStringList staffCells(const Json& row) {
  // The order has to follow staffColumns(), as nothing else ties a cell to its header. The name is
  // read with json::text, because text() would write "null" for a missing one.
  return {json::text(row, "staff_name"),   text(row, "line_count"),       text(row, "qty_total"),
          amount(row, "sales_total"),      text(row, "commission_rate"), amount(row, "commission_total")};
}

LineTile lineTile(const Json& line) {
  return {json::text(line, "item_name"),
          text(line, "staff_name") + QStringLiteral(" · Fatura #") + text(line, "invoice_id") + QStringLiteral(" · ") +
              text(line, "created_at"),
          amount(line, "sales_total"), amount(line, "commission_amount")};
}

bool canExport(const CommissionResult& result) { return !result.rows.empty() || !result.lines.empty(); }

QString exportText(const CommissionResult& result) {
  // Empty text is returned only when both lists are empty. With lines alone, the staff header is
  // still written, with no rows under it.
  if (!canExport(result)) return {};
  QString out = QStringLiteral("Personel;Satir;Adet;Satis;Oran %;Hakedis\n");
  // Values skip the lira format here: a sales_total of 1250.5 is written "1250.5", where the
  // screen shows "₺1.250,50".
  for (const auto& row : result.rows)
    out += QStringList{text(row, "staff_name"), text(row, "line_count"), text(row, "qty_total"),
                       text(row, "sales_total"), text(row, "commission_rate"), text(row, "commission_total")}
               .join(QLatin1Char(';')) +
           QLatin1Char('\n');
  // Each row has already ended its own line, so the leading line break leaves one blank line
  // between the two blocks.
  out += QStringLiteral("\nTarih;Fatura;Personel;Kalem;Adet;Satis;Oran %;Hakedis\n");
  for (const auto& line : result.lines) {
    QString item = json::text(line, "item_name");
    // A double quote inside the name would end the quoted field early, so it becomes a single one.
    // The quotes around the name keep a semicolon in it from starting a new column.
    item.replace(QLatin1Char('"'), QLatin1Char('\''));
    out += QStringList{text(line, "created_at"), text(line, "invoice_id"), text(line, "staff_name"),
                       QLatin1Char('"') + item + QLatin1Char('"'), text(line, "qty"), text(line, "sales_total"),
                       text(line, "commission_rate"), text(line, "commission_amount")}
               .join(QLatin1Char(';')) +
           QLatin1Char('\n');
  }
  return out;
}

}  // namespace CommissionReport
