/*
 * Checks the rules that differ from report to report: how a cell is formatted by its key, which
 * filters go into the query, how filter lists are read from a reply, and what summaries, cards and
 * exports say. Most tests feed a small JSON reply to a report's static functions and compare plain
 * text. The replies mix in nulls, wrong types and missing keys on purpose, since the readers must
 * cope with them. The commission tests come last because that report has its own result, with
 * staff rows and single lines, and its own export format.
 */
#include "core/reports/commission_report.h"
#include "core/reports/report_pages.h"
#include "support/json_text.h"
#include "support/query_text.h"
#include "support/runner/test_main.h"

namespace {

// Joins the items as code=label pairs, so one comparison covers content and order; an item with an
// empty code starts with "=".
QString itemsText(const QList<FilterItem>& items) {
  QStringList parts;
  for (const auto& item : items) parts << item.code + QLatin1Char('=') + item.label;
  return parts.join(QLatin1Char(','));
}

using Rule = QString (*)(const QString&, const Json&);
}  // namespace

// Lets the test table store a Rule in a column and QFETCH read it back. The macro has to stand at
// global scope, so the unnamed namespace is closed before it.
Q_DECLARE_METATYPE(Rule)

class ReportPagesTest : public QObject {
  Q_OBJECT
 private slots:
  // The value column holds JSON source, not plain text: 1 is a number and R"("1")" is a text, and
  // several rules treat the two differently.
  void cells_data() {
    QTest::addColumn<Rule>("rule");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");
    const Rule customer = &CustomerReport::cell;
    const Rule product = &ProductReport::cell;
    const Rule service = &ServiceReport::cell;
    const Rule status = &StatusReport::cell;
    QTest::newRow("customer null") << customer << "phone" << "null" << "—";
    // Null gives a dash but empty text stays empty for a customer; the product and status rules
    // below turn empty text into a dash as well.
    QTest::newRow("customer empty text is no rule of its own") << customer << "phone" << R"("")" << "";
    QTest::newRow("customer empty money is 0") << customer << "balance" << R"("")" << "₺0,00";
    QTest::newRow("customer paid_amount text") << customer << "paid_amount" << R"("150.5")" << "₺150,50";
    // A money key reads text that is no number as zero, so the word itself is not shown.
    QTest::newRow("customer money not a number") << customer << "sales_total" << R"("yok")" << "₺0,00";
    QTest::newRow("customer total_sessions plain") << customer << "total_sessions" << "10" << "10";
    QTest::newRow("customer remaining plain") << customer << "remaining" << "4" << "4";
    QTest::newRow("customer is_active 1") << customer << "is_active" << "1" << "Evet";
    QTest::newRow("customer is_active true") << customer << "is_active" << "true" << "Evet";
    // The number 1 and true mean yes; the text "1" does not.
    QTest::newRow("customer is_active text 1") << customer << "is_active" << R"("1")" << "Hayır";
    QTest::newRow("customer is_active 0") << customer << "is_active" << "0" << "Hayır";
    QTest::newRow("customer created_at") << customer << "created_at" << R"("2030-03-01 10:20:00")" << "01.03.2030";
    QTest::newRow("customer created_at date only") << customer << "created_at" << R"("2030-03-01")" << "01.03.2030";
    // Text that cannot be read as a date is shown unchanged.
    QTest::newRow("customer created_at not a date") << customer << "created_at" << R"("dün")" << "dün";
    QTest::newRow("product empty barcode") << product << "barcode" << R"("")" << "—";
    QTest::newRow("product sale_price text") << product << "sale_price" << R"("12.5")" << "₺12,50";
    QTest::newRow("product stock_value") << product << "stock_value" << "1000" << "₺1.000,00";
    QTest::newRow("product total is no money") << product << "total" << "5" << "5";
    QTest::newRow("service line_total text") << service << "line_total" << R"("99.9")" << "₺99,90";
    QTest::newRow("service qty plain") << service << "qty" << "2" << "2";
    // Money keys belong to one report: the customer report formats paid_total as money, this one
    // leaves it plain.
    QTest::newRow("service paid_total is no money") << service << "paid_total" << "5" << "5";
    // Both "T" and a space may part date and time. The Z must not shift the hour, so 09:05 stays
    // 09:05 whatever zone the test runs in.
    QTest::newRow("service created_at T") << service << "created_at" << R"("2030-03-01T09:05:00Z")" << "01.03.2030 09:05";
    QTest::newRow("status balance_total money") << status << "balance_total" << "12.5" << "₺12,50";
    QTest::newRow("status invoice_count plain") << status << "invoice_count" << "3" << "3";
    QTest::newRow("status ref_date") << status << "ref_date" << R"("2030-03-01 18:45:10")" << "01.03.2030 18:45";
    QTest::newRow("status empty") << status << "customer_name" << R"("")" << "—";
  }
  void cells() {
    QFETCH(Rule, rule);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QString, expected);
    // The parse result is dereferenced unchecked, so a value in the table has to be valid JSON.
    QCOMPARE(rule(key, *json::parse(value.toUtf8())), expected);
  }

  void productQueryAndFilters() {
    QCOMPARE(queryText(ProductReport::query(0, {})), QStringLiteral("type=products"));
    ProductReport::Filters f;
    // "0" is a set filter and is sent as status=0; fields left empty do not appear in the query.
    // The order of the query is fixed and does not follow these assignments.
    f.status = "0";
    f.brandId = "7";
    f.unit = "adet";
    QCOMPARE(queryText(ProductReport::query(1, f)), QStringLiteral("type=stock&brand_id=7&status=0&unit=adet"));
    QCOMPARE(queryText(ProductReport::metaQuery()), QStringLiteral("meta_only=1"));
    // The bare 1 among the categories is dropped, a null name gives an empty label, the unit 5
    // becomes text, and null brands read as an empty list.
    const auto lists = ProductReport::filterLists(parsed(R"({"filters":{"categories":[{"id":7,"name":"Saç"},{"id":"8","name":null},1],)"
      R"("units":["adet",5],"brands":null}})"));
    QCOMPARE(itemsText(filterItems(lists.categories, "name")), QStringLiteral("=Tümü,7=Saç,8="));
    QCOMPARE(itemsText(ProductReport::unitItems(lists.units)), QStringLiteral("=Tümü,adet=adet,5=5"));
    QVERIFY(lists.brands.empty());
    QVERIFY(ProductReport::filterLists(parsed("{}")).units.isEmpty());
    QCOMPARE(itemsText(ProductReport::statusItems()), QStringLiteral("=Tümü,1=Aktif,0=Pasif"));
  }

  // Stricter than is_active, where true counts too: here true and the text "1" are both refused.
  void lowStockOnlyForTheNumberOne() {
    QVERIFY(ProductReport::isLowStock(parsed(R"({"is_low_stock":1})")));
    QVERIFY(!ProductReport::isLowStock(parsed(R"({"is_low_stock":true})")));
    QVERIFY(!ProductReport::isLowStock(parsed(R"({"is_low_stock":"1"})")));
    QVERIFY(!ProductReport::isLowStock(parsed(R"({"is_low_stock":0})")));
    QVERIFY(!ProductReport::isLowStock(parsed(R"({})")));
  }

  void productSummary() {
    // Money formatting applies to stock_value alone; low_stock_count is shown as sent. The unknown
    // x keeps its key as label, and its null becomes empty text.
    QCOMPARE(ProductReport::summaryTexts(parsed(R"({"product_count":12,"stock_value":2500.5,"low_stock_count":"2","x":null})")),
             QStringList({"Ürün: 12", "Stok Değeri: ₺2.500,50", "Düşük Stok: 2", "x: "}));
    // Null in a money key becomes zero, unlike the null of x above.
    QCOMPARE(ProductReport::summaryTexts(parsed(R"({"stock_value":null})")), QStringList({"Stok Değeri: ₺0,00"}));
  }

  void serviceQueryAndFilters() {
    QCOMPARE(queryText(ServiceReport::query(QDate(2030, 3, 5), QDate(2030, 3, 5), {})),
             QStringLiteral("from=2030-03-05&to=2030-03-05"));
    ServiceReport::Filters f;
    f.paymentMethod = "unpaid";
    f.customerId = "9";
    f.serviceId = "3";
    QCOMPARE(queryText(ServiceReport::query(QDate(2030, 3, 1), QDate(2030, 3, 5), f)),
             QStringLiteral("from=2030-03-01&to=2030-03-05&service_id=3&customer_id=9&payment_method=unpaid"));
    // An empty phone and a missing one both leave out the brackets after the name.
    const auto lists = ServiceReport::filterLists(parsed(R"({"filters":{"customers":[{"id":1,"full_name":"Ayşe","phone":"0555"},)"
      R"({"id":2,"full_name":"Can","phone":""},{"id":3,"full_name":"Ece"}],"payment_methods":[{"code":"","label":"Tümü"},{"code":"cash","label":"Nakit"}]}})"));
    QCOMPARE(itemsText(ServiceReport::customerItems(lists.customers)), QStringLiteral("=Tümü,1=Ayşe (0555),2=Can,3=Ece"));
    // The reply brings its own entry with an empty code, and Tümü must still appear once.
    QCOMPARE(itemsText(ServiceReport::paymentItems(lists.paymentMethods)), QStringLiteral("=Tümü,cash=Nakit"));
    // With no methods in the reply the built-in five are offered, after Tümü.
    QCOMPARE(itemsText(ServiceReport::paymentItems(Json::array())),
             QStringLiteral("=Tümü,cash=Nakit,card=Kart,transfer=Havale,other=Diğer,unpaid=Ödenmemiş"));
    QCOMPARE(itemsText(filterItems(ServiceReport::filterLists(parsed("{}")).staff, "full_name")), QStringLiteral("=Tümü"));
  }

  void statusDateTypesAndCards() {
    QCOMPARE(queryText(StatusReport::query(QDate(2030, 3, 5), QDate(2030, 3, 5), StatusReport::defaultDateType)),
             QStringLiteral("from=2030-03-05&to=2030-03-05&date_type=invoice"));
    QCOMPARE(itemsText(StatusReport::dateTypeItems(StatusReport::dateTypes(parsed("{}")))),
             QStringLiteral("invoice=Adisyon Tarihine Göre,payment=Ödeme Tarihine Göre,appointment=Randevu Tarihine Göre"));
    // A list in the reply replaces the built-in one. A null code falls back to invoice, while a
    // missing label stays empty.
    QCOMPARE(itemsText(StatusReport::dateTypeItems(StatusReport::dateTypes(parsed(R"({"date_types":[{"code":null,"label":"Biri"},{"code":"due"}]})")))),
             QStringLiteral("invoice=Biri,due="));
    ReportRun<StatusReport::Result> run;
    int n = run.begin();
    // The bare 7 in status_summary is skipped, which leaves two cards.
    run.finish(n, StatusReport::read(parsed(R"({"rows":[],"status_summary":[{"status_label":"Açık","count":3,"total":null},{"status_label":null,"count":1,"total":12.5},7]})")));
    // Copied here because fail() below clears the cards of the run together with its table.
    const auto cards = run.result().cards;
    // Cards without rows: only the banner shows.
    QCOMPARE(int(reportView(run.ran(), run.loading(), bool(run.error()), !run.result().table.rows.empty(), false)),
             int(ReportView::empty));
    n = run.begin();
    run.fail(n, "Hata");
    QVERIFY(run.result().cards.isEmpty());
    QCOMPARE(cards.size(), 2);
    QCOMPARE(cards[0].label, QStringLiteral("Açık"));
    QCOMPARE(cards[0].count, QStringLiteral("3 adisyon"));
    QCOMPARE(cards[0].total, QStringLiteral("₺0,00"));
    QCOMPARE(cards[1].label, QString());
    QCOMPARE(cards[1].total, QStringLiteral("₺12,50"));
  }

  // The commission page writes values its own way: "null" for missing, a fraction kept as sent,
  // fields unquoted but for the item name.
  void commissionExport() {
    // 450.0 and 10.0 keep their fraction while 450 and 10 have none, so numbers must be written as
    // they came. The second line leaves out its date, staff and item name to show what missing
    // values become.
    const auto result = CommissionReport::read(parsed(R"({)"
      R"("rows":[{"staff_name":"Ayşe; Kaya","line_count":2,"qty_total":3,"sales_total":450.0,"commission_total":45.5}],)"
      R"("lines":[{"created_at":"2030-03-01 10:00:00","invoice_id":12,"staff_name":"Ayşe; Kaya","item_name":"Saç \u0022Kesim\u0022","qty":1,"sales_total":150,"commission_rate":10.0,"commission_amount":15},)"
      R"({"invoice_id":"13","qty":2,"sales_total":300.25,"commission_rate":10,"commission_amount":30.03}],)"
      R"("summary":{"sales_total":450,"commission_total":45.5}})"));
    // Staff rows and lines form two blocks, each under its own header, with an empty line between
    // them. Staff rows carry no rate, hence the null. A missing item name gives "", not null,
    // since that field is the quoted one.
    QCOMPARE(CommissionReport::exportText(result),
             QStringLiteral("Personel;Satir;Adet;Satis;Oran %;Hakedis\n"
                            "Ayşe; Kaya;2;3;450.0;null;45.5\n"
                            "\n"
                            "Tarih;Fatura;Personel;Kalem;Adet;Satis;Oran %;Hakedis\n"
                            "2030-03-01 10:00:00;12;Ayşe; Kaya;\"Saç 'Kesim'\";1;150;10.0;15\n"
                            "null;13;null;\"\";2;300.25;10;30.03\n"));
    // Same order as the export, but with the amounts formatted as money.
    QCOMPARE(CommissionReport::staffCells(result.rows[0]),
             QStringList({"Ayşe; Kaya", "2", "3", "₺450,00", "null", "₺45,50"}));
    // The summary has no staff_count here, yet Personel reads 1, which matches the one staff row.
    QCOMPARE(CommissionReport::summaryTexts(result), QStringList({"Personel: 1", "Satış: ₺450,00", "Hakediş: ₺45,50"}));
    const auto tile = CommissionReport::lineTile(result.lines[1]);
    QCOMPARE(tile.title, QString());
    // Missing date and staff show as the word null, while the missing item name leaves the title
    // empty.
    QCOMPARE(tile.subtitle, QStringLiteral("null · Fatura #13 · null"));
    QCOMPARE(tile.commission, QStringLiteral("₺30,03"));
  }

  void commissionLinesWithoutRows() {
    // One line without staff rows is enough to export. The staff header is still written, followed
    // directly by the empty line.
    const auto result = CommissionReport::read(parsed(R"({"rows":null,"lines":[{"created_at":"x","invoice_id":1,"staff_name":"A","item_name":"B","qty":1,"sales_total":1,"commission_rate":5,"commission_amount":0.05}],"summary":{"staff_count":0}})"));
    QVERIFY(CommissionReport::canExport(result));
    QCOMPARE(CommissionReport::exportText(result),
             QStringLiteral("Personel;Satir;Adet;Satis;Oran %;Hakedis\n\nTarih;Fatura;Personel;Kalem;Adet;Satis;Oran %;Hakedis\n"
                            "x;1;A;\"B\";1;1;5;0.05\n"));
    QCOMPARE(CommissionReport::summaryTexts(result).first(), QStringLiteral("Personel: 0"));
    // With neither rows nor lines there is nothing to export, and the text is empty, without
    // headers.
    QVERIFY(!CommissionReport::canExport(CommissionReport::read(parsed("{}"))));
    QCOMPARE(CommissionReport::exportText(CommissionReport::read(parsed("{}"))), QString());
    QCOMPARE(queryText(CommissionReport::query(QDate(2030, 3, 1), QDate(2030, 3, 9), 2)),
             QStringLiteral("from=2030-03-01&to=2030-03-09&type=package"));
  }
};

TENVALO_TEST_GUILESS_MAIN(ReportPagesTest)
#include "report_pages.moc"
