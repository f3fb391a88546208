// A table report's rows are read from the reply's bytes, never as a tree. Whatever the reply holds,
// each page shows and exports exactly what the reply's tree reads to under its rules: the same
// headers, cells, raw cells, grounds, records, clipboard text and summary line.
#include "core/reports/report_pages.h"
#include "views/reports/customer_report_screen.h"
#include "views/reports/product_report_screen.h"
#include "views/reports/service_report_screen.h"
#include "views/reports/status_report_screen.h"

#include "support/json_text.h"
#include "support/runner/test_main.h"
#include "support/ui/report_pages.h"
#include "tenvalo_app.h"

#include <QStringList>

namespace {

// Picks the page in rules() and byPage(). Test data carries it as an int, and readsAsTheTree casts
// it back.
enum class Page { customers, products, services, status };

// A page's rules as its own code gives them, for reading the tree by hand.
struct Rules {
  // Held by reference, so the map has to outlive the Rules and the summary function that refers to
  // the same map.
  const LabelMap& labels;
  CellRule cell;
  ExportCells exportCells;
  // Takes an object; byTree passes an empty one when the reply's summary is missing or of another
  // kind.
  std::function<QStringList(const Json& summary)> summary;
  // Empty for pages that tint no rows. Calling an empty std::function throws, so byTree tests it
  // first.
  std::function<bool(const Json& row)> tinted;
};

Rules rules(Page page) {
  // Builds the summary rule for pages that format their totals with the same labels and cell rule
  // as their rows. The lambda outlives this call: it keeps a copy of the cell rule but only a
  // reference to the map.
  const auto plain = [](const LabelMap& labels, CellRule cell) {
    return [&labels, cell](const Json& summary) { return summaryTexts(summary, labels, cell); };
  };
  switch (page) {
    case Page::customers:
      return {CustomerReport::labels(), &CustomerReport::cell, CustomerReport::exportCells,
              plain(CustomerReport::labels(), &CustomerReport::cell), {}};
    // The one page with its own summary rule and a row tint.
    case Page::products:
      return {ProductReport::labels(), &ProductReport::cell, ProductReport::exportCells, &ProductReport::summaryTexts,
              &ProductReport::isLowStock};
    case Page::services:
      return {ServiceReport::labels(), &ServiceReport::cell, ServiceReport::exportCells,
              plain(ServiceReport::labels(), &ServiceReport::cell), {}};
    // Status leaves the switch for the return below it, so the function ends in a return for every
    // value.
    case Page::status:
      break;
  }
  return {StatusReport::labels(), &StatusReport::cell, StatusReport::exportCells,
          plain(StatusReport::labels(), &StatusReport::cell), {}};
}

// Wraps a cell for the export. Inner double quotes become single ones, so İzmir "merkez" is
// exported as "İzmir 'merkez'". The text is taken by value because replace() changes it in place.
QString quoted(QString text) { return QLatin1Char('"') + text.replace(QLatin1Char('"'), QLatin1Char('\'')) + '"'; }

// Both readings format their rows here, so a difference between them comes from the content and
// not the layout. A tone of -1 stands for no tint. readsAsTheTree counts the " record:" marker, so
// test data must not contain that text.
QString row(const QStringList& shown, const QStringList& raw, int tone, const QString& record) {
  return shown.join(QLatin1Char('|')) + QStringLiteral(" raw:") + raw.join(QLatin1Char('|')) +
         QStringLiteral(" tone:") + QString::number(tone) + QStringLiteral(" record:") + record;
}

// The reply read as a tree: every object row under the reply's columns by the page's rules.
QString byTree(const QByteArray& body, Page page) {
  const Rules r = rules(page);
  const Json reply = parsed(body);
  QStringList keys;
  // Columns that are no texts are turned into keys too, and repeated ones stay, so a column named
  // twice gives two cells in each row.
  for (const Json& column : json::member(reply, "columns")) keys << json::text(column);
  // Keeps the objects alone; a reply whose rows are null, missing, a text or a single object gives
  // no rows.
  const Json rows = json::objects(reply, "rows");
  QStringList headers;
  for (const QString& key : keys) headers << r.labels(key);
  QStringList lines{headers.join(QLatin1Char('|'))};
  QString exported;
  // Without rows the export stays empty, with no header line either.
  if (!rows.empty()) exported = headers.join(QLatin1Char(';')) + QLatin1Char('\n');
  for (const Json& record : rows) {
    QStringList shown, raw, line;
    for (const QString& key : keys) {
      // The converted key is a temporary that ends with this statement; value is used after it and
      // must not depend on it.
      const Json& value = json::member(record, json::str(key).c_str());
      shown << r.cell(key, value);
      raw << json::text(value);
      // A raw export writes the value as sent, otherwise the formatted cell. On the product page
      // "12.5" shows as ₺12,50 but exports as "12.5".
      line << quoted(r.exportCells == ExportCells::raw ? raw.last() : shown.last());
    }
    const int tone = r.tinted && r.tinted(record) ? int(ButtonTone::danger) : -1;
    lines << row(shown, raw, tone, dumped(record));
    exported += line.join(QLatin1Char(';')) + QLatin1Char('\n');
  }
  const Json& summary = json::member(reply, "summary");
  // With no rows the summary line is blank even if the reply has totals, as in the case "an empty
  // report".
  lines << QStringLiteral("export:") + exported
        << QStringLiteral("summary:") +
               (rows.empty() ? QString() : r.summary(summary.is_object() ? summary : Json::object()).join('|'));
  return lines.join(QLatin1Char('\n'));
}

// Writes the page's state in the same layout and order as byTree, taking each part from the model
// and the report. Change the two together, or every case fails.
QString shownBy(TableReport& report) {
  const JsonTableModel* model = report.model();
  QStringList lines{testenv::headers(model).join(QLatin1Char('|'))};
  for (int i = 0; i < model->rowCount(); ++i) {
    QStringList raw;
    for (int c = 0; c < model->columnCount(); ++c)
      raw << model->data(model->index(i, c), JsonTableModel::kRawRole).toString();
    const std::optional<ButtonTone> tone = model->rowTone(i);
    lines << row(testenv::rowTexts(model, i), raw, tone ? int(*tone) : -1, dumped(model->record(i)));
  }
  lines << QStringLiteral("export:") + report.exportedText()
        << QStringLiteral("summary:") + report.summaryLine()->texts().join('|');
  return lines.join(QLatin1Char('\n'));
}

// Runs the real screen against a scripted reply. A run that goes wrong returns a short text
// instead of rows, which then appears in the failed comparison with the tree.
template <typename Screen>
QString byPage(PanelPage panel, const QByteArray& path, const QByteArray& body) {
  testenv::ReportPage<Screen> page(panel, path, testenv::metaThen(R"({"success":true})", body.constData()));
  // Compiled in only for screens that have metaLoading(). Those must finish loading their filter
  // lists before the run button can be clicked.
  if constexpr (requires { page.screen->metaLoading(); })
    if (!testenv::waitFor([&] { return !page.screen->metaLoading(); })) return QStringLiteral("no filter lists");
  TableReport& report = *page.screen->report();
  QTest::mouseClick(report.runButton(), Qt::LeftButton);
  // Not loading is also true before a run begins, so ran() is needed to keep the wait from ending
  // too early.
  if (!testenv::waitFor([&] { return report.run().ran() && !report.run().loading(); })) return QStringLiteral("no run");
  if (report.run().error()) return QStringLiteral("failed: ") + *report.run().error();
  return shownBy(report);
}

// Matches each page with its screen type, panel and path; like rules(), it handles status after
// the switch.
QString byPage(Page page, const QByteArray& body) {
  switch (page) {
    case Page::customers:
      return byPage<CustomerReportScreen>(PanelPage::reportCustomer, "/api/reports/customers", body);
    case Page::products: return byPage<ProductReportScreen>(PanelPage::reportProduct, "/api/reports/products", body);
    case Page::services: return byPage<ServiceReportScreen>(PanelPage::reportService, "/api/reports/services", body);
    case Page::status: break;
  }
  return byPage<StatusReportScreen>(PanelPage::reportStatus, "/api/reports/status", body);
}

// Members must be a non-empty list without a trailing comma, since a comma already follows
// "success".
QByteArray reply(const QByteArray& members) { return R"({"success":true,)" + members + "}"; }

// Has no comma at either end, so each case adds its own before or after it.
const QByteArray kCustomerColumns =
    R"("columns":["customer_name","phone","balance","is_active","created_at","total"])";

}  // namespace

class ReportRowsTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { TenvaloApp::prepareApplication(); }

  // The rows column is the number of object rows expected, which is not always the number of
  // entries in the list.
  void readsAsTheTree_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("rows");
    const int customers = int(Page::customers);
    QTest::newRow("Turkish text, escapes, quotes and separators")
        << customers
        << reply(kCustomerColumns + R"(,"rows":[{"customer_name":"Şükrü Öztürk","phone":"\u0130zmir \u0022merkez\u0022",)"
                 R"("balance":1250.5,"is_active":true,"created_at":"2030-03-01 10:00:00","total":"99.90"},)"
                 R"({"customer_name":"Ayşe; Gül\nÇağla","phone":"ğüşıöç","balance":0,"is_active":1}],)"
                 R"("summary":{"total":"1350.40","müşteri":2})")
        << 2;
    // The empty object still counts as a row, with a cell for each column.
    QTest::newRow("missing cells and nulls")
        << customers
        << reply(kCustomerColumns + R"(,"rows":[{"customer_name":"Ali"},{},)"
                 R"({"customer_name":null,"phone":null,"balance":null,"is_active":null,"created_at":null,"total":null}])")
        << 3;
    // Includes the largest unsigned and the smallest signed 64-bit integers, where a reader going
    // through a double would lose digits.
    QTest::newRow("numbers as texts and texts as numbers")
        << customers
        << reply(kCustomerColumns + R"(,"rows":[{"customer_name":42,"phone":5321234567,"balance":"-12.345",)"
                 R"("is_active":"1","created_at":"2030-03-01","total":"1,5"},)"
                 R"({"customer_name":-0.5,"phone":1e3,"balance":"abc","is_active":"true","created_at":"dün","total":1.0},)"
                 R"({"customer_name":true,"phone":18446744073709551615,"balance":-9223372036854775808,"created_at":5}])")
        << 3;
    QTest::newRow("an empty report") << customers << reply(kCustomerColumns + R"(,"rows":[],"summary":{"total":0})")
                                     << 0;
    QTest::newRow("rows null") << customers << reply(kCustomerColumns + R"(,"rows":null)") << 0;
    QTest::newRow("rows missing") << customers << reply(kCustomerColumns) << 0;
    QTest::newRow("rows an object") << customers << reply(kCustomerColumns + R"(,"rows":{"customer_name":"Ali"})")
                                    << 0;
    QTest::newRow("rows a text") << customers << reply(kCustomerColumns + R"(,"rows":"Ali")") << 0;
    // Only the direct object counts. The one inside the nested array is not lifted out, so six
    // entries give one row.
    QTest::newRow("rows that are no objects are left out")
        << customers
        << reply(kCustomerColumns + R"(,"rows":[1,"Veli",null,[{"customer_name":"İç"}],{"customer_name":"Veli"},true])")
        << 1;
    // The columns come last, so cells cannot be placed while the rows are first read. Both lists
    // hold one row, so the count cannot tell which list was used; the comparison with the tree
    // does.
    QTest::newRow("rows before their columns, a member twice, the list twice")
        << customers
        << reply(R"("rows":[{"customer_name":"Eski"}],"rows":[{"customer_name":"İlk","customer_name":"Son",)"
                 R"("balance":"5","balance":7}],)" +
                 kCustomerColumns)
        << 1;
    // The row has members named "5", "" and "true" to meet the columns that are no texts, and none
    // for "yok".
    QTest::newRow("odd columns")
        << customers
        << reply(R"("columns":["customer_name",5,null,"customer_name","yok",true],)"
                 R"("rows":[{"customer_name":"Işık","5":"beş","":"boş","true":false}])")
        << 1;
    // The 30-digit number does not fit in 64 bits. No column names "note", so it shows up only in
    // the record text.
    QTest::newRow("a number beyond the fast reader's range")
        << customers
        << reply(kCustomerColumns + R"(,"rows":[{"customer_name":"Büyük","note":123456789012345678901234567890,)"
                 R"("balance":"12.5"},{"customer_name":"Öbür","total":0.1}])")
        << 2;
    // Gives the low-stock flag as 1, true, "1", 1.0, 2 and not at all; ProductReport::isLowStock
    // decides for the tree which rows are tinted.
    QTest::newRow("low stock grounds and money")
        << int(Page::products)
        << reply(R"("columns":["name","sale_price","purchase_price","stock_qty","stock_value","barcode"],)"
                 R"("rows":[{"name":"Şampuan","sale_price":"12.5","stock_qty":2,"stock_value":25,"is_low_stock":1},)"
                 R"({"name":"Maske","sale_price":40,"purchase_price":"","is_low_stock":true},)"
                 R"({"name":"Tarak","barcode":null,"is_low_stock":"1"},{"name":"Fırça","is_low_stock":1.0},)"
                 R"({"name":"Jöle","is_low_stock":2,"stock_value":"1.005"},{"name":"Krem"}],)"
                 R"("summary":{"product_count":6,"stock_value":"145.5","low_stock_count":3})")
        << 6;
    // Dates come with a time, without one and as plain words, and one amount is no number, so the
    // formatting rules also meet values they cannot parse.
    QTest::newRow("formatted dates and amounts")
        << int(Page::services)
        << reply(R"("columns":["created_at","service_name","customer_name","qty","unit_price","line_total"],)"
                 R"("rows":[{"created_at":"2030-03-01T14:30:00","service_name":"Saç \u0022Kesim\u0022","qty":"2",)"
                 R"("unit_price":"99.9","line_total":199.8},{"created_at":"2030-03-01","service_name":"",)"
                 R"("customer_name":"Ümit Ünal","line_total":"yok"},{"created_at":"bugün","qty":0}],)"
                 R"("summary":{"line_count":3,"sales_total":"199.80"})")
        << 3;
    // The reply carries two further lists after the summary, which the reader has to get past.
    QTest::newRow("status rows")
        << int(Page::status)
        << reply(R"("columns":["ref_date","invoice_no","customer_name","status_label","total","paid_amount","balance"],)"
                 R"("rows":[{"ref_date":"2030-03-01 09:15:00","invoice_no":17,"customer_name":"Gülşen","status_label":"Ödendi",)"
                 R"("total":"150","paid_amount":150,"balance":0},{"ref_date":"yarın","total":null,"balance":"0.00"}],)"
                 R"("summary":{"invoice_count":2,"sales_total":150},"status_summary":[],"date_types":[])")
        << 2;
  }

  // Compares the two readings as whole texts, so a mismatch in any part fails the case. The count
  // afterwards catches a case where both agree but read fewer or more rows than intended.
  void readsAsTheTree() {
    QFETCH(int, page);
    QFETCH(QByteArray, body);
    QFETCH(int, rows);
    const QString tree = byTree(body, Page(page));
    QCOMPARE(byPage(Page(page), body), tree);
    // The case shows what it names: that many rows read.
    QCOMPARE(int(tree.count(QStringLiteral(" record:"))), rows);
  }
};

TENVALO_TEST_MAIN(ReportRowsTest)
#include "report_rows.moc"
