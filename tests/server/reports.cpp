// The reports of the stand-in server, worked out by hand from a few sales made through the cash
// desk's routes: a paid, an open, a retail, a refunded and a booked package sale.
#include "support/runner/test_main.h"
#include "support/stand_in_test.h"

#include <store/database.h>

#include <QDate>

using nlohmann::ordered_json;
using tenvalo::server::Database;

// Makes one fixed set of sales through the cash desk's routes in initTestCase(), then reads them
// back through each report and compares the answers with figures worked out by hand. The sales are
// made once and the test functions only read, so they can run in whatever order. Each expected
// figure rests on that same set: a sale added, dropped or moved there shifts totals, and also row
// order, in several tests at once. The helpers at the end build the lines, post and pay the sales,
// and fetch a report with the salon's token.
class ReportsTest : public QObject, public StandInTest {
  Q_OBJECT

 private slots:
  // The order of the sales matters as well as their amounts, since the line and invoice lists
  // below are expected in the order the sales are made here. A check that fails in this function
  // keeps Qt Test from running any of the test functions.
  void initTestCase() {
    startServer();
    Database& db = server_->server().db();
    // Sales already in the database would add to every total. The tables that hang on an invoice
    // are emptied before invoices itself, the order foreign keys would ask for. The name is joined
    // into the SQL because a table name cannot be a bound value.
    for (const char* table : {"refunds", "payments", "invoice_items", "invoices"})
      db.exec(QStringLiteral("DELETE FROM ") + QLatin1String(table));
    // Money is stored in hundredths and stock in thousandths: 2500 is a price of 25, 1234 a cost
    // of 12.34, 5000 a stock of 5 and 3000 a minimum of 3. The unit is what productStock() later
    // filters by.
    cream_ = db.insert("INSERT INTO products (firm_id, name, unit, sale_price_kurus, purchase_price_kurus, stock_milli,"
                       " min_stock_milli) VALUES (1, 'Test Krem', 'kutu', 2500, 1234, 5000, 3000)");
    // Three different rates for one person make a mixed-up rate visible: 50 of products earns 6.25
    // at 12.5, but would earn 5 at the service rate of 10.
    db.exec("UPDATE staff SET commission_service = 10, commission_product = 12.5, commission_package = 5 WHERE id = 1");
    db.exec("UPDATE staff SET commission_service = 7.5 WHERE id = 2");

    // Fatma: a service and two creams by Zeynep, paid in cash.
    pay(sale({{"customer_id", 2},
              {"items", {line("service", 1, 1, 100.05, 1), line("product", cream_, 2, 25, 1)}}}),
        "cash");
    // Fatma: three of a service by Elif, left open.
    sale({{"customer_id", 2}, {"items", {line("service", 1, 3, 33.33, 2)}}});
    // A retail cream, paid by card: no customer, no staff.
    pay(sale({{"items", {line("product", cream_, 1, 25, std::nullopt)}}}), "card");
    // Emine: a service paid and refunded, so cancelled.
    const qint64 refunded = sale({{"customer_id", 3}, {"items", {line("service", 1, 1, 40, 1)}}});
    // The payment has to come before the refund, which gives back what was paid.
    pay(refunded, "cash");
    // Checked on the spot, because a refund that failed would leave a paid sale of 40 in the live
    // figures. The sale holds a service only, so return_stock has no bearing on the cream's stock.
    QCOMPARE(server_->post("/invoices/" + QString::number(refunded) + "/refund",
                           {{"reason", "Vazgeçti"}, {"method", "cash"}, {"return_stock", false}, {"confirmed_return", true}},
                           demo_)
                 .status,
             200);
    // Hülya: two tiny services by Zeynep, by card; each line's commission rounds up on its own.
    pay(sale({{"customer_id", 4}, {"items", {line("service", 1, 1, 0.05, 1), line("service", 1, 1, 0.05, 1)}}}), "card");
    // Emine books a package sale with Zeynep: its open invoice holds the package.
    QCOMPARE(server_->post("/appointments",
                           {{"customer_id", 3}, {"staff_id", 1}, {"service_id", 5}, {"starts_at", "2031-02-04 10:00:00"},
                            {"billing_type", "sell_package"}, {"package_id", 1}},
                           demo_)
                 .status,
             200);
    // Used for both from and to, so a report covers this one day.
    today_ = QDate::currentDate().toString("yyyy-MM-dd");
  }
  void cleanupTestCase() { stopServer(); }

  // Rows are the sum of their own rounded lines (0.005 twice is 0.02, not 0.01); retail lines have
  // no staff member and stay out; a cancelled invoice stays out.
  void commissionByKind_data() {
    // Rows and summary are compared as whole JSON text, so the order of the members and the way a
    // number is written count too: 50, not 50.0.
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QString>("lineAmounts");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QString>("items");
    // Zeynep's 100.05 at 10 percent is 10.005, rounded to 10.01; with 0.01 for each of the two
    // 0.05 lines that makes 10.03. Elif's 3 × 33.33 = 99.99 at 7.5 percent is 7.49925, rounded to
    // 7.5, and counts although her invoice is still open. Together that is 17.53. The refunded 40
    // would have added another 4.
    QTest::newRow("services")
        << "service"
        << R"([{"staff_name":"Elif Şahin","line_count":1,"qty_total":3,"sales_total":99.99,"commission_rate":7.5,"commission_total":7.5},)"
           R"({"staff_name":"Zeynep Arslan","line_count":3,"qty_total":3,"sales_total":100.15,"commission_rate":10,"commission_total":10.03}])"
        << "10.01|7.5|0.01|0.01" << R"({"staff_count":2,"sales_total":200.14,"commission_total":17.53})"
        << "Zeynep Arslan Kadın Saç Kesimi|Elif Şahin Kadın Saç Kesimi|Zeynep Arslan Kadın Saç Kesimi|Zeynep Arslan Kadın Saç Kesimi";
    // Two creams at 25 make 50, and 12.5 percent of that is 6.25. The third cream, sold for 25
    // without a staff member, would show here as a higher sales_total.
    QTest::newRow("products")
        << "product"
        << R"([{"staff_name":"Zeynep Arslan","line_count":1,"qty_total":2,"sales_total":50,"commission_rate":12.5,"commission_total":6.25}])"
        << "6.25" << R"({"staff_count":1,"sales_total":50,"commission_total":6.25})" << "Zeynep Arslan Test Krem";
    // Nobody posts this invoice directly: the booking with billing_type sell_package creates it.
    // Its package line of 6500 earns Zeynep 5 percent, 325, before anything is paid.
    QTest::newRow("packages, from the booking")
        << "package"
        << R"([{"staff_name":"Zeynep Arslan","line_count":1,"qty_total":1,"sales_total":6500,"commission_rate":5,"commission_total":325}])"
        << "325" << R"({"staff_count":1,"sales_total":6500,"commission_total":325})"
        << "Zeynep Arslan 10 Seans Cilt Bakımı";
  }
  void commissionByKind() {
    QFETCH(QString, type);
    QFETCH(QString, rows);
    QFETCH(QString, lineAmounts);
    QFETCH(QString, summary);
    QFETCH(QString, items);
    const StandInReply reply = run("/reports/staff-commission?from=" + today_ + "&to=" + today_ + "&type=" + type);
    QCOMPARE(reply.dumped("rows"), rows);
    // The single amounts are checked beside the sums because a wrong rounding of one line could be
    // hidden in a total.
    QCOMPARE(column(reply, "lines", "commission_amount"), lineAmounts);
    QCOMPARE(reply.dumped("summary"), summary);
    // Staff and item are joined for each line, so the check fails if an amount is right but is
    // credited to another person or another item.
    QStringList sold;
    const ordered_json lines = reply.member("lines");
    for (const ordered_json& line : lines)
      sold << QString::fromStdString(line["staff_name"].get<std::string>() + " " + line["item_name"].get<std::string>());
    QCOMPARE(sold.join('|'), items);
    // Unlike the customer, service, status and product reports below, this one sends no list of
    // columns.
    QVERIFY(!reply.json.contains("columns"));
  }

  // Turnover counts the live invoices only; the columns and summary keys are those the page labels.
  void customerTurnover() {
    const StandInReply reply = run("/reports/customers?from=" + today_ + "&to=" + today_ + "&type=turnover");
    QCOMPARE(reply.dumped("columns"), QString(R"(["customer_name","invoice_count","sales_total","paid_total"])"));
    // Emine's only live invoice is the booked package, still unpaid; her refunded 40 is in neither
    // the count nor the sales. Fatma has 150.05 paid and 99.99 open, 250.04 in all. The retail
    // sale of 25 has no customer and so no row.
    QCOMPARE(reply.dumped("rows"),
             QString(R"([{"customer_name":"Emine Öztürk","invoice_count":1,"sales_total":6500,"paid_total":0},)"
                     R"({"customer_name":"Fatma Çelik","invoice_count":2,"sales_total":250.04,"paid_total":150.05},)"
                     R"({"customer_name":"Hülya Aydın","invoice_count":1,"sales_total":0.1,"paid_total":0.1}])"));
    // The sums of the rows above: 1 + 2 + 1 invoices, 6500 + 250.04 + 0.1 in sales and 150.05 +
    // 0.1 paid.
    QCOMPARE(reply.dumped("summary"), QString(R"({"invoice_count":4,"sales_total":6750.14,"paid_total":150.15})"));
  }

  // Every type answers with its columns; a type the page does not send is refused.
  void customerReportTypes_data() {
    // The summary keys are given joined by bars in the order they are sent. The list type is
    // expected to sum nothing.
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("columns");
    QTest::addColumn<QString>("summaryKeys");
    QTest::newRow("balance") << "balance" << R"(["customer_name","phone","invoice_count","total","paid","balance"])"
                             << "total|paid|balance";
    QTest::newRow("list") << "list" << R"(["customer_name","phone","email","city","created_at","is_active"])" << "";
    QTest::newRow("appointments") << "appointments"
                                  << R"(["customer_name","appointment_count","completed","cancelled","no_show"])"
                                  << "appointment_count|completed|cancelled|no_show";
    QTest::newRow("acquisition") << "acquisition"
                                 << R"(["customer_name","phone","created_at","invoice_count","sales_total"])"
                                 << "invoice_count|sales_total";
    QTest::newRow("packages") << "packages"
                              << R"(["customer_name","package_name","total_sessions","used_sessions","remaining","paid_amount","status"])"
                              << "total_sessions|used_sessions|remaining|paid_amount";
    QTest::newRow("surveys") << "surveys" << R"(["survey_title","question_count","response_count"])"
                             << "question_count|response_count";
  }
  void customerReportTypes() {
    QFETCH(QString, type);
    QFETCH(QString, columns);
    QFETCH(QString, summaryKeys);
    const StandInReply reply = run("/reports/customers?from=" + today_ + "&to=" + today_ + "&type=" + type);
    QCOMPARE(reply.dumped("columns"), columns);
    QStringList keys;
    const ordered_json summary = reply.member("summary");
    // Only the keys are compared here; the turnover, balance and package tests look at values.
    for (const auto& [key, value] : summary.items()) keys << QString::fromStdString(key);
    QCOMPARE(keys.join('|'), summaryKeys);
    const ordered_json rows = reply.member("rows");
    const ordered_json keysOfColumns = reply.member("columns");
    for (const ordered_json& row : rows) {
      // Each announced column must be present in each row, while members beyond the columns are
      // allowed. A report without rows passes, so this does not prove that a type finds anything.
      for (const ordered_json& key : keysOfColumns) QVERIFY(row.contains(key.get<std::string>()));
    }
  }

  void customerBalanceAndPackages() {
    const StandInReply balance = run("/reports/customers?from=" + today_ + "&to=" + today_ + "&type=balance");
    // Stays JSON null if no row bears the name, and the text comparison below then fails.
    ordered_json fatma;
    const ordered_json balanceRows = balance.member("rows");
    for (const ordered_json& row : balanceRows)
      if (row["customer_name"] == "Fatma Çelik") fatma = row;
    QCOMPARE(jsonText(fatma),
             QString(R"({"customer_name":"Fatma Çelik","phone":"0533 222 33 44","invoice_count":2,"total":250.04,"paid":150.05,"balance":0})"));
    const StandInReply packages = run("/reports/customers?from=" + today_ + "&to=" + today_ + "&type=packages");
    // The seeded package (3 of 10 used) and the one the booking sold, its first session used.
    QCOMPARE(packages.dumped("rows"),
             QString(R"([{"customer_name":"Emine Öztürk","package_name":"10 Seans Cilt Bakımı","total_sessions":10,)"
                     R"("used_sessions":3,"remaining":7,"paid_amount":6500,"status":"active"},)"
                     R"({"customer_name":"Emine Öztürk","package_name":"10 Seans Cilt Bakımı","total_sessions":10,)"
                     R"("used_sessions":1,"remaining":9,"paid_amount":6500,"status":"active"}])"));
    // Both packages together: 10 + 10 sessions, 3 + 1 used, 7 + 9 remaining and twice 6500 paid.
    QCOMPARE(packages.dumped("summary"),
             QString(R"({"total_sessions":20,"used_sessions":4,"remaining":16,"paid_amount":13000})"));
  }

  // The service lines of the live invoices, the payment method of each, and the filters.
  void serviceLines() {
    // The day range that the filters below are added to, so each of those requests differs from
    // the plain one by its filter alone.
    const QString days = "/reports/services?from=" + today_ + "&to=" + today_;
    const StandInReply reply = run(days);
    QCOMPARE(reply.dumped("columns"),
             QString(R"(["created_at","service_name","customer_name","staff_name","qty","unit_price","line_total","payment_method_label"])"));
    // One entry per service line, not per invoice: Hülya's single invoice gives the last two.
    // Product and package lines are left out, and so is the refunded 40.
    QCOMPARE(column(reply, "rows", "line_total"), QString("100.05|99.99|0.05|0.05"));
    QCOMPARE(column(reply, "rows", "payment_method_label"), QString("Nakit|Ödenmemiş|Kart|Kart"));
    QCOMPARE(column(reply, "rows", "staff_name"), QString("Zeynep Arslan|Elif Şahin|Zeynep Arslan|Zeynep Arslan"));
    // The quantities are 1 + 3 + 1 + 1 = 6, against four lines. The sales equal those of the
    // services row in the commission test, 200.14.
    QCOMPARE(reply.dumped("summary"), QString(R"({"line_count":4,"qty_total":6,"sales_total":200.14})"));
    QCOMPARE(jsonText(reply.member("filters")["payment_methods"][0]), QString(R"({"code":"","label":"Tümü"})"));
    // The code unpaid stands among the methods although no payment is made with it; it picks the
    // lines of invoices that nobody has paid.
    QCOMPARE(column(reply.member("filters")["payment_methods"], "code"), QString("|cash|card|transfer|other|unpaid"));

    QCOMPARE(column(run(days + "&payment_method=unpaid"), "rows", "line_total"), QString("99.99"));
    // Filters narrow together: Zeynep alone would also bring her 100.05, but that was paid in
    // cash.
    QCOMPARE(column(run(days + "&staff_id=1&payment_method=card"), "rows", "line_total"), QString("0.05|0.05"));
    QCOMPARE(column(run(days + "&customer_id=2"), "rows", "line_total"), QString("100.05|99.99"));
    // No sale here has service 2, so there are no rows and the joined text is empty.
    QCOMPARE(column(run(days + "&service_id=2"), "rows", "line_total"), QString());
    // Asks for the choices of the filters alone, without a date range; the rows must then be empty
    // while the filters are filled.
    const StandInReply meta = run("/reports/services?meta_only=1");
    QCOMPARE(meta.dumped("rows"), QString("[]"));
    QVERIFY(meta.member("filters")["customers"].size() > 0);
    QVERIFY(column(meta.member("filters")["staff"], "full_name").contains("Zeynep Arslan"));
    // The first customer choice must have all three members; the text <missing> is looked for as
    // the sign of one that is absent.
    QVERIFY(!jsonText(picked(meta.member("filters")["customers"][0], {"id", "full_name", "phone"})).contains("<missing>"));
  }

  // By invoice date: every invoice with what it paid and owes, a card per status, the cancelled one
  // too (it owes nothing); the summary counts every invoice and sums the live ones.
  void invoiceStatus() {
    const StandInReply reply = run("/reports/status?from=" + today_ + "&to=" + today_ + "&date_type=invoice");
    QCOMPARE(reply.dumped("columns"),
             QString(R"(["ref_date","invoice_no","customer_name","status_label","total","paid_amount","balance"])"));
    // Six invoices in the order they were made, the cancelled one in its place as the fourth.
    QCOMPARE(column(reply, "rows", "status_label"), QString("Ödendi|Açık|Ödendi|İptal|Ödendi|Açık"));
    QCOMPARE(column(reply, "rows", "total"), QString("150.05|99.99|25|40|0.1|6500"));
    QCOMPARE(column(reply, "rows", "balance"), QString("0|99.99|0|0|0|6500"));
    // The cancelled 40 is in the count of 6 but in no sum: 150.05 + 99.99 + 25 + 0.1 + 6500 =
    // 6775.14. The retail 25 counts here, whereas the customer turnover has no row for it. The
    // balance is the two open invoices, 99.99 + 6500.
    QCOMPARE(reply.dumped("summary"),
             QString(R"({"invoice_count":6,"sales_total":6775.14,"paid_total":175.15,"balance_total":6599.99})"));
    // The cancelled card does show its 40, so the three card totals add up to 40 more than
    // sales_total.
    QCOMPARE(reply.dumped("status_summary"),
             QString(R"([{"status":"open","status_label":"Açık","count":2,"total":6599.99},)"
                     R"({"status":"paid","status_label":"Ödendi","count":3,"total":175.15},)"
                     R"({"status":"cancelled","status_label":"İptal","count":1,"total":40}])"));
    QCOMPARE(column(reply, "date_types", "code"), QString("invoice|payment|appointment"));

    // By appointment date only the booked package, on the day of its visit.
    const StandInReply booked = run("/reports/status?from=2031-02-04&to=2031-02-04&date_type=appointment");
    // With this date type ref_date is the time of the visit in 2031, not the day the invoice was
    // made, and the range has to be that of the visit.
    QCOMPARE(column(booked, "rows", "ref_date") + " " + column(booked, "rows", "total"),
             QString("2031-02-04 10:00:00 6500"));
    // The two open invoices drop out because they have no payment. The refunded one stays, with 0
    // left as paid.
    QCOMPARE(column(run("/reports/status?from=" + today_ + "&to=" + today_ + "&date_type=payment"), "rows", "paid_amount"),
             QString("150.05|25|0|0.1"));
    // A date type that is not among the codes checked above is refused. run() logs this reply,
    // which is expected here.
    QCOMPARE(run("/reports/status?from=" + today_ + "&to=" + today_ + "&date_type=due").status, 422);
  }

  // Stock at what it cost: 2 left (5, less 2 and 1 sold) × 12.34; at its critical level of 3.
  void productStock() {
    // The unit narrows the report to the cream from initTestCase(), which is why rows[0] and a
    // count of 1 can be relied on below.
    const StandInReply reply = run("/reports/products?type=stock&unit=kutu");
    QCOMPARE(reply.dumped("columns"),
             QString(R"(["name","sku","unit","stock_qty","min_stock","stock_status","stock_value"])"));
    QCOMPARE(jsonText(picked(reply.member("rows")[0], {"name", "stock_qty", "min_stock", "stock_status", "stock_value",
                                                      "is_low_stock"})),
             QString(R"({"name":"Test Krem","stock_qty":2,"min_stock":3,"stock_status":"Düşük","stock_value":24.68,"is_low_stock":1})"));
    QCOMPARE(reply.dumped("summary"), QString(R"({"product_count":1,"low_stock_count":1,"stock_value":24.68})"));
    // The choices are not narrowed by the filter in use: other units are still offered although
    // only one was asked for.
    QVERIFY(reply.member("filters")["units"].size() >= 2);

    const StandInReply products = run("/reports/products?type=products&status=1");
    QCOMPARE(products.dumped("columns"),
             QString(R"(["name","sku","barcode","category_name","brand_name","supplier_name","unit","purchase_price","sale_price","stock_qty","status_label"])"));
    QVERIFY(!column(products, "rows", "status_label").contains("Pasif"));
    // Compared with the number of rows instead of a fixed figure, so the check does not depend on
    // how many products the database starts with.
    QCOMPARE(jsonText(products.member("summary")["product_count"]), QString::number(products.member("rows").size()));
    const StandInReply meta = run("/reports/products?meta_only=1");
    QCOMPARE(column(meta.member("filters")["categories"], "name").contains("Saç Bakımı"), true);
    // An id that is not a number is refused, not treated as a missing filter.
    QCOMPARE(run("/reports/products?type=stock&brand_id=abc").status, 422);
  }

  // Another business's report holds none of the salon's sales.
  void reportsBelongToTheirBusiness() {
    const QString clinic = server_->tokenFor("kuzey");
    // Sent directly, since run() would use the salon's own token.
    const StandInReply reply = server_->get("/reports/staff-commission?from=" + today_ + "&to=" + today_ + "&type=service", clinic);
    // The status is checked first, so that the empty rows below come from a report that was really
    // made and not from a refusal.
    QCOMPARE(reply.status, 200);
    QCOMPARE(reply.dumped("rows"), QString("[]"));
    QCOMPARE(server_->get("/reports/status?from=" + today_ + "&to=" + today_ + "&date_type=invoice", clinic).dumped("rows"),
             QString("[]"));
  }

 private:
  // Builds one entry of a sale's items; ref is the id of the service or product that type names.
  // The price is in whole currency units, so 0.05 here is 5 in the database's hundredths. Without
  // a staff member the key is left out altogether, not sent as null.
  static ordered_json line(const char* type, qint64 ref, int qty, double price, std::optional<qint64> staff) {
    ordered_json out = {{"item_type", type}, {"ref_id", ref}, {"qty", qty}, {"unit_price", price}};
    if (staff) out["staff_id"] = *staff;
    return out;
  }
  // A refused sale is logged before invoice_id is read, so the server's reason is in the output
  // even if reading the id then fails.
  qint64 sale(const ordered_json& body) {
    const StandInReply reply = server_->post("/invoices", body, demo_);
    if (reply.status != 200) qWarning() << reply.body;
    return reply.member("invoice_id").get<qint64>();
  }
  // No amount is sent: the route settles the invoice in full, as the paid sums in the tests show.
  // A refusal is only logged here and comes to light through those sums.
  void pay(qint64 id, const char* method) {
    const StandInReply reply = server_->post("/invoices/" + QString::number(id) + "/pay", {{"method", method}}, demo_);
    if (reply.status != 200) qWarning() << reply.body;
  }
  // Hands back the reply whatever its status, because some tests ask for a refusal; the log line
  // helps when a comparison fails on an unexpected one.
  StandInReply run(const QString& path) {
    const StandInReply reply = server_->get(path, demo_);
    if (reply.status != 200) qWarning() << path << reply.body;
    return reply;
  }

  QString today_;
  // Set in initTestCase() before the first sale, as the lines of the sales refer to it.
  qint64 cream_ = 0;
};

TENVALO_TEST_GUILESS_MAIN(ReportsTest)
#include "reports.moc"
