/*
 * Pins down what the report pages share: which view a page shows, how a run accepts replies, and
 * how a result becomes summary and export text. JSON goes through readReportResult into a
 * ReportResult, and exportText then reads that result with a report's labels and cell rule. A run
 * hands out a number in begin(), and the reply must bring it back to finish() or fail(), which is
 * how late replies are told apart. The last test covers default dates and the query built from
 * them.
 */
#include "core/reports/commission_report.h"
#include "core/reports/report_pages.h"
#include "support/json_text.h"
#include "support/query_text.h"
#include "support/runner/test_main.h"

class ReportFrameTest : public QObject {
  Q_OBJECT
 private slots:
  void viewOrder_data() {
    QTest::addColumn<bool>("ran");
    QTest::addColumn<bool>("loading");
    QTest::addColumn<bool>("failed");
    QTest::addColumn<bool>("rows");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<int>("view");
    // Each of the first three rows also sets flags of lower rank, so it proves the order and not
    // just the flag: not run, loading, failed, rows, and last the banner.
    QTest::newRow("prompt before any run") << false << true << true << true << false << int(ReportView::prompt);
    QTest::newRow("progress over error") << true << true << true << true << false << int(ReportView::progress);
    QTest::newRow("error over rows") << true << false << true << true << false << int(ReportView::error);
    // Rows show even with the banner closed; that flag matters once there are no rows.
    QTest::newRow("rows") << true << false << false << true << true << int(ReportView::content);
    QTest::newRow("banner") << true << false << false << false << false << int(ReportView::empty);
    QTest::newRow("banner closed") << true << false << false << false << true << int(ReportView::nothing);
  }
  void viewOrder() {
    QFETCH(bool, ran);
    QFETCH(bool, loading);
    QFETCH(bool, failed);
    QFETCH(bool, rows);
    QFETCH(bool, closed);
    QFETCH(int, view);
    QCOMPARE(int(reportView(ran, loading, failed, rows, closed)), view);
  }

  // A run reopens the banner and clears the error; a failure empties the table; an older run's
  // reply is dropped.
  void runs() {
    ReportRun<ReportResult> run;
    QVERIFY(!run.ran());
    int n = run.begin();
    QVERIFY(run.ran() && run.loading());
    // The bare 2 is no object and is skipped, which leaves one row, while the column 5 is kept as
    // the text "5". The summary must keep z before a, the order sent.
    QVERIFY(run.finish(n, readReportResult(parsed(R"({"rows":[{"a":1},2],"columns":["a",5],"summary":{"z":1,"a":2}})"))));
    QCOMPARE(run.result().rows.size(), size_t(1));
    QCOMPARE(run.result().columns, QStringList({"a", "5"}));
    QCOMPARE(dumped(run.result().summary), QStringLiteral(R"({"z":1,"a":2})"));
    run.closeBanner();
    n = run.begin();
    QVERIFY(!run.bannerClosed());
    QVERIFY(run.fail(n, "Rapor alınamadı"));
    QVERIFY(run.result().rows.empty());
    QVERIFY(run.result().columns.isEmpty());
    QCOMPARE(*run.error(), QStringLiteral("Rapor alınamadı"));
    const int older = run.begin();
    QVERIFY(!run.error());
    // Two runs are now open. The second begin() makes the first number stale, so finish(older)
    // returns false and its row must not replace the newer result, where null rows read as none.
    const int newer = run.begin();
    QVERIFY(run.finish(newer, readReportResult(parsed(R"({"rows":null,"summary":{"x":1}})"))));
    QVERIFY(!run.finish(older, readReportResult(parsed(R"({"rows":[{"a":1}]})"))));
    QVERIFY(run.result().rows.empty());
    QVERIFY(!run.loading());
  }

  void labelsFallBackToKey() {
    QCOMPARE(CustomerReport::labels()("balance"), QStringLiteral("Bakiye"));
    QCOMPARE(CustomerReport::labels()("loyalty"), QStringLiteral("loyalty"));
    QCOMPARE(CustomerReport::cell("loyalty", parsed("12")), QStringLiteral("12"));
    // paid_total has both a label and a money format, so "150.5" becomes ₺150,50. gift has
    // neither, so its key and value pass through as "gift: 3".
    const auto texts = summaryTexts(parsed(R"({"paid_total":"150.5","gift":3})"), CustomerReport::labels(),
                                    &CustomerReport::cell);
    QCOMPARE(texts, QStringList({"Tahsilat: ₺150,50", "gift: 3"}));
  }

  // Raw: the values as sent, null as "", quotes turned into apostrophes; ";" and line breaks stay.
  void rawExport() {
    const auto result = readReportResult(parsed(R"({"columns":["customer_name","balance","is_active","created_at","loyalty"],)"
      R"("rows":[{"customer_name":"Ali \u0022Kral\u0022 Can","balance":1250.5,"is_active":true,"created_at":"2030-03-01 10:00:00","loyalty":null},)"
      R"({"customer_name":"A;B\nC","balance":"7","is_active":1}]})"));
    QCOMPARE(exportText(result, CustomerReport::labels(), CustomerReport::exportCells, &CustomerReport::cell),
             QStringLiteral("Müşteri;Bakiye;Aktif;Kayıt;loyalty\n"
                            "\"Ali 'Kral' Can\";\"1250.5\";\"true\";\"2030-03-01 10:00:00\";\"\"\n"
                            "\"A;B\nC\";\"7\";\"1\";\"\";\"\"\n"));
    // A result without columns and rows gives empty text, not a lone line break.
    QCOMPARE(exportText(ReportResult{}, CustomerReport::labels(), ExportCells::raw, &CustomerReport::cell), QString());
  }

  // Formatted: exactly the table's texts.
  void formattedExport() {
    // staff_name is missing from the row and extra is empty; both show a dash here, where the raw
    // export writes "".
    const auto result = readReportResult(parsed(R"({"columns":["created_at","service_name","line_total","staff_name","extra"],)"
      R"("rows":[{"created_at":"2030-03-01T14:30:00","service_name":"Saç \u0022Kesim\u0022","line_total":"99.9","extra":""}]})"));
    QCOMPARE(exportText(result, ServiceReport::labels(), ServiceReport::exportCells, &ServiceReport::cell),
             QStringLiteral("Tarih;Hizmet;Tutar;Personel;extra\n"
                            "\"01.03.2030 14:30\";\"Saç 'Kesim'\";\"₺99,90\";\"—\";\"—\"\n"));
  }

  void datesAndPicker() {
    QCOMPARE(firstReportDay(), QDate(2020, 1, 1));
    QCOMPARE(lastReportDay(QDate(2030, 3, 1)), QDate(2031, 3, 1));
    // The default start lies seven days back: 5 March 2030 less 7 gives 26 February. Index 5
    // selects packages.
    QCOMPARE(queryText(CustomerReport::query(CustomerReport::defaultFrom(QDate(2030, 3, 5)), QDate(2030, 3, 5), 5)),
             QStringLiteral("from=2030-02-26&to=2030-03-05&type=packages"));
    // An index past the list still yields a type, and a start after the end is sent as given, not
    // swapped.
    QCOMPARE(queryText(CustomerReport::query(QDate(2030, 3, 9), QDate(2030, 3, 5), 99)),
             QStringLiteral("from=2030-03-09&to=2030-03-05&type=surveys"));
    QCOMPARE(CommissionReport::defaultFrom(QDate(2030, 3, 17)), QDate(2030, 3, 1));
  }
};

TENVALO_TEST_GUILESS_MAIN(ReportFrameTest)
#include "report_frame.moc"
