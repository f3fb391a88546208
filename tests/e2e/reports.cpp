// The five report pages against the real stand-in with its demo salon: every column and summary
// key the server sends has its label on the page, a sale made at the cash desk shows in the
// service report and its export, the commission rows add up to the summary, and a refused or
// slow server is seen in the page.
#include "views/reports/customer_report_screen.h"
#include "views/reports/product_report_screen.h"
#include "views/reports/service_report_screen.h"
#include "views/reports/staff_commission_report_screen.h"
#include "views/reports/status_report_screen.h"

#include "support/runner/test_main.h"
#include "support/sessions.h"
#include "support/ui/report_pages.h"
#include "tenvalo_app.h"

#include <testing/test_hooks.h>

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>

#include <algorithm>

namespace {

// The keys whose header shows the key itself: a key the page has no label for.
QStringList unlabelled(const TableReport& report) {
  QStringList out;
  const QStringList shown = testenv::headers(report.model());
  for (int i = 0; i < report.result().columns.size(); ++i)
    if (shown.value(i) == report.result().columns[i]) out << report.result().columns[i];
  for (const QString& text : report.summaryLine()->texts())
    if (report.result().summary.contains(json::str(text.section(QStringLiteral(": "), 0, 0))))
      out << text.section(QStringLiteral(": "), 0, 0);
  return out;
}

bool ran(TableReport& report) {
  QTest::mouseClick(report.runButton(), Qt::LeftButton);
  return testenv::waitFor([&] { return !report.run().loading(); }) && !report.run().error();
}

tenvalo::server::Fault refusal(const QString& message) {
  tenvalo::server::Fault fault;
  fault.answer = tenvalo::server::Fault::Answer::refusal;
  fault.status = 422;
  fault.message = message;
  return fault;
}

}  // namespace

class ReportsEndToEndTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { TenvaloApp::prepareApplication(); }

  // Every tab of the customer reports answers with keys the page labels, in the table and the
  // summary line alike.
  void customerReportsAreLabelled() {
    testenv::DemoSession session;
    CustomerReportScreen screen(PageContext{PanelPage::reportCustomer, *session.auth, [] {}});
    testenv::showAt(&screen);
    QVERIFY(ran(*screen.report()));
    for (int tab = 0; tab < screen.tabs()->count(); ++tab) {
      if (tab > 0) {
        QTest::mouseClick(screen.tabs()->tab(tab), Qt::LeftButton);
        QVERIFY(testenv::waitFor([&] { return !screen.report()->run().loading(); }));
      }
      QVERIFY2(!screen.report()->run().error(), qPrintable(screen.type()));
      QVERIFY2(!screen.report()->result().columns.isEmpty(), qPrintable(screen.type()));
      QCOMPARE(unlabelled(*screen.report()), QStringList());
    }
  }

  // The product report's lists come from the stand-in's catalogue; its stock report is labelled
  // and tints the rows the server marks low, as many as its summary counts.
  void productReportFromTheCatalogue() {
    testenv::DemoSession session;
    // One product at its critical level.
    QCOMPARE(session.server
                 .post("/products", {{"name", "Rapor Kremi"}, {"unit", "kutu"}, {"min_stock", 5}, {"stock_qty", 2}},
                       session.server.tokenFor("demo"))
                 .status,
             200);
    ProductReportScreen screen(PageContext{PanelPage::reportProduct, *session.auth, [] {}});
    testenv::showAt(&screen);
    QVERIFY(testenv::waitFor([&] { return !screen.metaLoading(); }));
    QVERIFY(screen.brandFilter()->itemTexts().size() > 1);
    QVERIFY(screen.categoryFilter()->itemTexts().size() > 1);
    QVERIFY(screen.unitFilter()->itemTexts().size() > 1);
    QTest::mouseClick(screen.tabs()->tab(1), Qt::LeftButton);
    QVERIFY(ran(*screen.report()));
    QCOMPARE(screen.type(), QStringLiteral("stock"));
    QVERIFY(screen.report()->model()->rowCount() > 0);
    QCOMPARE(unlabelled(*screen.report()), QStringList());
    int tinted = 0;
    for (int row = 0; row < screen.report()->model()->rowCount(); ++row) {
      const bool low = json::member(screen.report()->model()->record(row), "is_low_stock") == 1;
      QCOMPARE(screen.report()->model()->rowTone(row).has_value(), low);
      tinted += low ? 1 : 0;
    }
    QVERIFY(tinted >= 1);
    QCOMPARE(json::text(screen.report()->result().summary, "low_stock_count"), QString::number(tinted));
  }

  // A sale made at the cash desk today, paid in cash, is the one line of its customer's service
  // report, and the export holds its formatted cells.
  void saleShowsInTheServiceReport() {
    testenv::DemoSession session;
    const QString token = session.server.tokenFor("demo");
    const StandInReply customer =
        session.server.post("/customers", {{"full_name", "Rapor Müşterisi"}, {"phone", "5550001122"}}, token);
    const auto customerId = customer.member("customer_id").is_null() ? customer.member("customer")["id"]
                                                                    : customer.member("customer_id");
    const StandInReply services = session.server.get("/services", token);
    const auto service = services.member("services")[0];
    const StandInReply sale = session.server.post(
        "/invoices",
        {{"customer_id", customerId},
         {"items", {{{"item_type", "service"}, {"ref_id", service["id"]}, {"qty", 2}, {"unit_price", 125.5}, {"staff_id", nullptr}}}}},
        token);
    QCOMPARE(sale.status, 200);
    const QString invoice = QString::number(sale.member("invoice_id").get<qint64>());
    QCOMPARE(session.server.post("/invoices/" + invoice + "/pay", {{"method", "cash"}}, token).status, 200);

    ServiceReportScreen screen(PageContext{PanelPage::reportService, *session.auth, [] {}});
    testenv::showAt(&screen);
    QVERIFY(testenv::waitFor([&] { return !screen.metaLoading(); }));
    QCOMPARE(screen.paymentFilter()->itemTexts().value(0), QStringLiteral("Tümü"));
    // Listed as the name with the phone the stand-in stored, in parentheses.
    const QStringList items = screen.customerFilter()->itemTexts();
    const auto found = std::find_if(items.begin(), items.end(),
                                    [](const QString& item) { return item.startsWith("Rapor Müşterisi ("); });
    QVERIFY2(found != items.end(), qPrintable(items.join("|")));
    const QString chosen = *found;
    screen.customerFilter()->choose(chosen);
    QVERIFY(ran(*screen.report()));
    QCOMPARE(screen.report()->model()->rowCount(), 1);
    QCOMPARE(unlabelled(*screen.report()), QStringList());
    const QStringList cells = testenv::rowTexts(screen.report()->model(), 0);
    const int total = int(screen.report()->result().columns.indexOf("line_total"));
    QVERIFY(total >= 0);
    QCOMPARE(cells[total], QStringLiteral("₺251,00"));
    QTest::mouseClick(screen.report()->excelButton(), Qt::LeftButton);
    QVERIFY(QGuiApplication::clipboard()->text().contains(QStringLiteral("\"₺251,00\"")));
  }

  // The status report's date types and cards come from the stand-in; the table is labelled.
  void statusReportByDateType() {
    testenv::DemoSession session;
    StatusReportScreen screen(PageContext{PanelPage::reportStatus, *session.auth, [] {}});
    testenv::showAt(&screen);
    QVERIFY(ran(*screen.report()));
    QCOMPARE(screen.dateTypeFilter()->box()->count(), 3);
    QCOMPARE(unlabelled(*screen.report()), QStringList());
    if (screen.report()->hasRows()) QVERIFY(!screen.cards().isEmpty());
  }

  // On every tab the staff rows add up to the summary's totals.
  void commissionRowsAddUp() {
    testenv::DemoSession session;
    StaffCommissionReportScreen screen(PageContext{PanelPage::reportStaff, *session.auth, [] {}});
    testenv::showAt(&screen);
    for (int tab = 0; tab < 3; ++tab) {
      if (tab > 0) QTest::mouseClick(screen.tabs()->tab(tab), Qt::LeftButton);
      else QTest::mouseClick(screen.runButton(), Qt::LeftButton);
      QVERIFY(testenv::waitFor([&] { return !screen.run().loading(); }));
      QVERIFY(!screen.run().error());
      double sales = 0, commission = 0;
      for (const Json& row : screen.run().result().rows) {
        sales += row.value("sales_total", 0.0);
        commission += row.value("commission_total", 0.0);
      }
      QCOMPARE(qRound(sales * 100), qRound(json::member(screen.run().result().summary, "sales_total").get<double>() * 100));
      QCOMPARE(qRound(commission * 100),
               qRound(json::member(screen.run().result().summary, "commission_total").get<double>() * 100));
    }
  }

  // A refusal is seen in place of the table; a slow answer shows the progress indicator first.
  void refusedAndSlowServer() {
    testenv::DemoSession session;
    auto& hooks = session.server.server().testHooks();
    CustomerReportScreen screen(PageContext{PanelPage::reportCustomer, *session.auth, [] {}});
    testenv::showAt(&screen);
    hooks.setFault(QStringLiteral("/reports/customers"), refusal(QStringLiteral("Rapor şu an alınamıyor")));
    QVERIFY(!ran(*screen.report()));
    QLabel* error = screen.report()->area()->stack()->errorLabel();
    QCOMPARE(error->text(), QStringLiteral("Rapor şu an alınamıyor"));
    QVERIFY(error->isVisible());
    QVERIFY(!error->visibleRegion().isEmpty());

    tenvalo::server::Fault slow;
    slow.delayMs = 700;
    hooks.setFault(QStringLiteral("/reports/customers"), slow);
    QTest::mouseClick(screen.report()->runButton(), Qt::LeftButton);
    QVERIFY(screen.report()->area()->stack()->progressView()->isVisible());
    QVERIFY(!screen.report()->runButton()->isEnabled());
    QVERIFY(testenv::waitFor([&] { return !screen.report()->run().loading(); }));
    QVERIFY(!screen.report()->run().error());
    hooks.clearFaults();
  }
};

TENVALO_TEST_MAIN(ReportsEndToEndTest)
#include "reports.moc"
