// The customer reports page against a scripted server, and through it what every table report
// shares: the prompt, the run and its query, the states in their order, the banner, the table's
// headers and cells, and the clipboard text.
#include "views/reports/customer_report_screen.h"

#include "core/clock.h"
#include "support/json_text.h"
#include "support/runner/test_main.h"
#include "support/ui/list_pages.h"
#include "support/ui/report_pages.h"
#include "support/ui/shot.h"
#include "support/ui/snack_bars.h"
#include "tenvalo_app.h"

#include <QCalendarWidget>
#include <QClipboard>
#include <QDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QScrollBar>
#include <QToolButton>

#include <memory>

namespace {

const QDate kCustomerReportDay(2030, 3, 12);

struct CustomerPage : testenv::ReportPage<CustomerReportScreen> {
  CustomerPage() : ReportPage(PanelPage::reportCustomer, "/api/reports/customers") {}
  TableReport* report() const { return screen->report(); }
  void run() {
    QTest::mouseClick(report()->runButton(), Qt::LeftButton);
    QVERIFY(testenv::waitFor([this] { return !report()->run().loading(); }));
  }
  QStringList headers() const { return testenv::headers(report()->model()); }
  QStringList rowTexts(int row) const { return testenv::rowTexts(report()->model(), row); }
};

using testenv::always;
using testenv::jsonReply;

const char* kCustomerBalanceReply =
    R"({"success":true,"columns":["customer_name","balance","is_active","created_at","loyalty"],)"
    R"("rows":[{"customer_name":"Ali \u0022Kral\u0022 Can","balance":1250.5,"is_active":true,"created_at":"2030-03-01 10:00:00","loyalty":null},)"
    R"({"customer_name":"A;B","balance":"","is_active":"1"}],)"
    R"("summary":{"balance":"1250.5","gift":3}})";

}  // namespace

class CustomerReportScreenTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { TenvaloApp::prepareApplication(); }
  void init() { Clock::setNowForTests(QDateTime(kCustomerReportDay, QTime(15, 40))); }
  void cleanup() { Clock::setNowForTests(std::nullopt); }

  // Before the first run a tab change sends nothing; the run asks for the last seven days; after
  // it a tab change runs again with the new type and the same dates.
  void promptRunAndTabs() {
    CustomerPage page;
    page.answer = always(R"({"success":true,"rows":[],"columns":[]})");
    QCOMPARE(page.report()->area()->shown(), page.report()->area()->promptLabel());
    QCOMPARE(page.report()->area()->promptLabel()->text(), QStringLiteral("Tarih seçip Rapor Oluştur’a tıklayın."));
    QCOMPARE(page.screen->dates()->fromField()->text(), QStringLiteral("05.03.2030"));
    QCOMPARE(page.screen->dates()->toField()->text(), QStringLiteral("12.03.2030"));
    QVERIFY(!page.report()->excelButton()->isEnabled());

    QTest::mouseClick(page.screen->tabs()->tab(5), Qt::LeftButton);
    testenv::requestsAnswered();
    QVERIFY(page.queries().isEmpty());
    QCOMPARE(page.report()->area()->shown(), page.report()->area()->promptLabel());
    QCOMPARE(page.screen->type(), QStringLiteral("packages"));

    page.run();
    QCOMPARE(page.queries(), QList<QByteArray>{"from=2030-03-05&to=2030-03-12&type=packages"});
    QTest::mouseClick(page.screen->tabs()->tab(0), Qt::LeftButton);
    QVERIFY(page.server.waitForRequests(2));
    QVERIFY(testenv::waitFor([&] { return !page.report()->run().loading(); }));
    QCOMPARE(page.queries().last(), QByteArray("from=2030-03-05&to=2030-03-12&type=balance"));
  }

  // The table: labels from the map or the key itself, the page's cell rules, the summary line;
  // the clipboard gets the raw values, quoted, with the 4-second notice.
  void tableSummaryAndRawExport() {
    CustomerPage page;
    page.answer = always(kCustomerBalanceReply);
    page.run();
    QCOMPARE(page.report()->area()->shown(), page.report()->area()->stack()->contentView());
    QCOMPARE(page.headers(), QStringList({"Müşteri", "Bakiye", "Aktif", "Kayıt", "loyalty"}));
    QCOMPARE(page.rowTexts(0), QStringList({"Ali \"Kral\" Can", "₺1.250,50", "Evet", "01.03.2030", "—"}));
    QCOMPARE(page.rowTexts(1), QStringList({"A;B", "₺0,00", "Hayır", "—", "—"}));
    QCOMPARE(page.report()->summaryLine()->texts(), QStringList({"Bakiye: ₺1.250,50", "gift: 3"}));
    QVERIFY(page.report()->summaryLine()->isVisible());

    QGuiApplication::clipboard()->clear();
    QVERIFY(page.report()->excelButton()->isEnabled());
    QTest::mouseClick(page.report()->excelButton(), Qt::LeftButton);
    QCOMPARE(QGuiApplication::clipboard()->text(),
             QStringLiteral("Müşteri;Bakiye;Aktif;Kayıt;loyalty\n"
                            "\"Ali 'Kral' Can\";\"1250.5\";\"true\";\"2030-03-01 10:00:00\";\"\"\n"
                            "\"A;B\";\"\";\"1\";\"\";\"\"\n"));
    QCOMPARE(testenv::lastSnackBar(page.screen.get()), QStringLiteral("Excel/CSV verisi panoya kopyalandı"));
    testenv::shot(page.screen.get(), "customer_report_table");
  }

  // Progress while the server is slow (the run button off), the refusal's message in place of the
  // table (Excel off again), the banner for no rows, closed, and back with the next empty run.
  void statesInOrder() {
    CustomerPage page;
    page.answer = always(kCustomerBalanceReply, 400);
    QTest::mouseClick(page.report()->runButton(), Qt::LeftButton);
    QCOMPARE(page.report()->area()->shown(), page.report()->area()->stack()->progressView());
    QVERIFY(!page.report()->runButton()->isEnabled());
    QVERIFY(testenv::waitFor([&] { return !page.report()->run().loading(); }));
    QVERIFY(page.report()->runButton()->isEnabled());
    QVERIFY(page.report()->excelButton()->isEnabled());

    page.answer = [](const LoggedRequest&) {
      return FakeReply{.status = 422, .body = R"({"success":false,"message":"Tarih aralığı geçersiz"})"};
    };
    page.run();
    QCOMPARE(page.report()->area()->shown(), page.report()->area()->stack()->errorView());
    QCOMPARE(page.report()->area()->stack()->errorLabel()->text(), QStringLiteral("Tarih aralığı geçersiz"));
    QVERIFY(page.report()->area()->stack()->errorLabel()->isVisible());
    QVERIFY(!page.report()->excelButton()->isEnabled());
    testenv::shot(page.screen.get(), "customer_report_refused");

    // A summary without rows shows only the banner.
    page.answer = always(R"({"success":true,"rows":[],"summary":{"total":5}})");
    page.run();
    EmptyResultBanner* banner = page.report()->area()->banner();
    QCOMPARE(page.report()->area()->shown(), banner);
    QCOMPARE(banner->text(), QStringLiteral("Gösterilecek Sonuç Bulunamadı!"));
    QVERIFY(banner->isVisible());
    QTest::mouseClick(banner->closeButton(), Qt::LeftButton);
    QCOMPARE(page.report()->area()->shown(), page.report()->area()->stack()->nothingView());
    page.run();
    QCOMPARE(page.report()->area()->shown(), banner);
  }

  // A tab changed while a slow run is under way: the older run's reply is dropped, whatever order
  // the replies come in, and the page settles on the newest tab's report.
  void olderRunsReplyIsDropped() {
    CustomerPage page;
    page.answer = [](const LoggedRequest& request) {
      return testenv::queryValue(request, "type") == "balance"
                 ? jsonReply(R"({"success":true,"columns":["customer_name"],"rows":[{"customer_name":"Eski"}]})", 600)
                 : jsonReply(R"({"success":true,"columns":["customer_name"],"rows":[{"customer_name":"Yeni"}]})", 50);
    };
    QTest::mouseClick(page.report()->runButton(), Qt::LeftButton);
    QTest::mouseClick(page.screen->tabs()->tab(1), Qt::LeftButton);
    QVERIFY(page.server.waitForRequests(2));
    QVERIFY(testenv::waitFor([&] { return !page.report()->run().loading(); }));
    QCOMPARE(page.rowTexts(0), QStringList{"Yeni"});
    testenv::settle();
    QCOMPARE(page.server.answered(), 2);
    QCOMPARE(page.rowTexts(0), QStringList{"Yeni"});
  }

  // The picker offers 1 January 2020 to a year after today and stands on the field's day; a
  // chosen day replaces it, a dismissed picker changes nothing, and a from date after the to date
  // is sent as it stands.
  void pickedDatesAreSentUnchecked() {
    CustomerPage page;
    page.answer = always(R"({"success":true,"rows":[]})");
    const auto pick = [&](QPushButton* field, std::optional<QDate> day) {
      QTest::mouseClick(field, Qt::LeftButton);
      auto* picker = testenv::shownDialog<QDialog>(page.screen.get(), "datePicker");
      QVERIFY(picker);
      auto* calendar = picker->findChild<QCalendarWidget*>("datePickerCalendar");
      QCOMPARE(calendar->minimumDate(), QDate(2020, 1, 1));
      QCOMPARE(calendar->maximumDate(), QDate(2031, 3, 12));
      if (!day) return picker->reject();
      calendar->setSelectedDate(*day);
      picker->accept();
    };
    pick(page.screen->dates()->fromField(), QDate(2030, 4, 2));
    QTRY_COMPARE(page.screen->dates()->fromField()->text(), QStringLiteral("02.04.2030"));
    pick(page.screen->dates()->toField(), std::nullopt);
    testenv::requestsAnswered();
    QCOMPARE(page.screen->dates()->toField()->text(), QStringLiteral("12.03.2030"));
    QVERIFY(page.queries().isEmpty());
    page.run();
    QCOMPARE(page.queries(), QList<QByteArray>{"from=2030-04-02&to=2030-03-12&type=balance"});
  }

  // Thousands of rows arrive in one reply and are all in the table, which scrolls by itself.
  void thousandsOfRows() {
    CustomerPage page;
    Json rows = Json::array();
    for (int i = 0; i < 5000; ++i) rows.push_back({{"customer_name", "Müşteri " + std::to_string(i)}, {"balance", i}});
    Json reply = {{"success", true}, {"columns", {"customer_name", "balance"}}, {"rows", rows}};
    const QByteArray body = bodyOf(reply);
    page.answer = [body](const LoggedRequest&) { return FakeReply{.body = body}; };
    page.run();
    QCOMPARE(page.report()->model()->rowCount(), 5000);
    QCOMPARE(page.rowTexts(4999), QStringList({"Müşteri 4999", "₺4.999,00"}));
    page.report()->table()->scrollToBottom();
    QVERIFY(page.report()->table()->verticalScrollBar()->value() > 0);
    QVERIFY(page.report()->table()->isVisible());
    QCOMPARE(page.report()->table()->height() < 720, true);
  }
};

TENVALO_TEST_MAIN(CustomerReportScreenTest)
#include "customer_report_screen.moc"
