// The service report against a scripted server: the filter lists first, the drop-downs' items and
// hints, the query per filter, the cell rules and the formatted export.
#include "views/reports/service_report_screen.h"

#include "core/clock.h"
#include "support/runner/test_main.h"
#include "support/ui/report_pages.h"
#include "support/ui/shot.h"
#include "tenvalo_app.h"
#include "ui/form_kit.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>

namespace {

using testenv::jsonReply;
using testenv::metaThen;

const QDate kServiceReportDay(2030, 3, 12);

const char* kServiceMeta =
    R"({"success":true,"filters":{"services":[{"id":4,"name":"Saç Kesimi"}],"staff":[{"id":"2","full_name":"Gül Şahin"}],)"
    R"("customers":[{"id":8,"full_name":"Ayşe Demir","phone":"05321112233"},{"id":9,"full_name":"Can Yıldız","phone":""},{"id":10,"full_name":"Ece Kaya"}],)"
    R"("payment_methods":[{"code":"","label":"Tümü"},{"code":"cash","label":"Nakit"},{"code":"unpaid","label":"Ödenmemiş"}]}})";

const char* kServiceLines =
    R"({"success":true,"columns":["created_at","service_name","staff_name","qty","line_total"],)"
    R"("rows":[{"created_at":"2030-03-12 14:05:00","service_name":"Saç \u0022Kesim\u0022","qty":1,"line_total":"99.9"}],)"
    R"("summary":{"line_count":1,"sales_total":99.9},"filters":{}})";

struct ServicePage : testenv::ReportPage<ServiceReportScreen> {
  explicit ServicePage(testenv::Answer answer)
      : ReportPage(PanelPage::reportService, "/api/reports/services", std::move(answer)) {
    if (!testenv::waitFor([this] { return !screen->metaLoading(); })) qFatal("the filter lists did not load");
  }
  TableReport* report() const { return screen->report(); }
  void run() {
    QTest::mouseClick(report()->runButton(), Qt::LeftButton);
    QVERIFY(testenv::waitFor([this] { return !report()->run().loading(); }));
  }
};

QString shownServiceChoice(ReportFilter* filter) { return static_cast<ElidingComboBox*>(filter->box())->shownText(); }

}  // namespace

class ServiceReportScreenTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { TenvaloApp::prepareApplication(); }
  void init() { Clock::setNowForTests(QDateTime(kServiceReportDay, QTime(9, 30))); }
  void cleanup() { Clock::setNowForTests(std::nullopt); }

  // The server's lists: customers with a phone in parentheses, the payment methods as sent; a
  // choice sends nothing by itself and goes with the next run.
  void itemsAndQuery() {
    ServicePage page(metaThen(kServiceMeta, kServiceLines));
    QCOMPARE(page.queries(), QList<QByteArray>{"meta_only=1"});
    QCOMPARE(page.screen->serviceFilter()->itemTexts(), QStringList({"Tümü", "Saç Kesimi"}));
    QCOMPARE(page.screen->staffFilter()->itemTexts(), QStringList({"Tümü", "Gül Şahin"}));
    QCOMPARE(page.screen->customerFilter()->itemTexts(),
             QStringList({"Tümü", "Ayşe Demir (05321112233)", "Can Yıldız", "Ece Kaya"}));
    QCOMPARE(page.screen->paymentFilter()->itemTexts(), QStringList({"Tümü", "Nakit", "Ödenmemiş"}));
    QCOMPARE(shownServiceChoice(page.screen->paymentFilter()), QStringLiteral("Tümü"));
    page.screen->staffFilter()->choose("Gül Şahin");
    page.screen->customerFilter()->choose("Ayşe Demir (05321112233)");
    page.screen->paymentFilter()->choose("Ödenmemiş");
    testenv::requestsAnswered();
    QCOMPARE(page.queries().size(), 1);
    page.run();
    QCOMPARE(page.queries().last(), QByteArray("from=2030-03-12&to=2030-03-12&staff_id=2&customer_id=8&payment_method=unpaid"));
    // That reply's filters were empty: the page's own payment types take over, the choice stays.
    QCOMPARE(page.screen->paymentFilter()->itemTexts(),
             QStringList({"Tümü", "Nakit", "Kart", "Havale", "Diğer", "Ödenmemiş"}));
    QCOMPARE(page.screen->serviceFilter()->itemTexts(), QStringList{"Tümü"});
  }

  // Payment methods without an empty code: nothing is chosen, the hint shows and no
  // payment_method is sent until one is picked; the first run asks for today alone.
  void paymentHintWithoutAll() {
    ServicePage page(metaThen(R"({"success":true,"filters":{"payment_methods":[{"code":"cash","label":"Nakit"}]}})",
                              R"({"success":true,"rows":[]})"));
    QCOMPARE(page.screen->paymentFilter()->box()->currentIndex(), -1);
    QCOMPARE(shownServiceChoice(page.screen->paymentFilter()), QStringLiteral("Ödeme tipi seçiniz..."));
    QCOMPARE(shownServiceChoice(page.screen->serviceFilter()), QStringLiteral("Tümü"));
    page.run();
    QCOMPARE(page.queries().last(), QByteArray("from=2030-03-12&to=2030-03-12"));
  }

  // The formatted cells in the table and, exactly so, in the export.
  void formattedExport() {
    ServicePage page(metaThen(kServiceMeta, kServiceLines));
    page.run();
    QCOMPARE(testenv::rowTexts(page.report()->model(), 0),
             QStringList({"12.03.2030 14:05", "Saç \"Kesim\"", "—", "1", "₺99,90"}));
    QCOMPARE(page.report()->summaryLine()->texts(), QStringList({"Satır: 1", "Ciro: ₺99,90"}));
    QTest::mouseClick(page.report()->excelButton(), Qt::LeftButton);
    QCOMPARE(QGuiApplication::clipboard()->text(),
             QStringLiteral("Tarih;Hizmet;Personel;Adet;Tutar\n"
                            "\"12.03.2030 14:05\";\"Saç 'Kesim'\";\"—\";\"1\";\"₺99,90\"\n"));
    testenv::shot(page.screen.get(), "service_report");
  }

  // A failed list load: "Tümü" alone and the page's own six payment types; a run still works.
  void failedListLoad() {
    ServicePage page([](const LoggedRequest& request) {
      return testenv::queryValue(request, "meta_only") == "1"
                 ? FakeReply{.status = 500, .body = R"({"success":false,"message":"Liste alınamadı"})"}
                 : jsonReply(R"({"success":true,"rows":[{"qty":2}],"columns":["qty"]})");
    });
    QCOMPARE(page.screen->body()->currentIndex(), 1);
    QCOMPARE(page.screen->customerFilter()->itemTexts(), QStringList{"Tümü"});
    QCOMPARE(page.screen->paymentFilter()->itemTexts(),
             QStringList({"Tümü", "Nakit", "Kart", "Havale", "Diğer", "Ödenmemiş"}));
    page.screen->paymentFilter()->choose("Ödenmemiş");
    page.run();
    QCOMPARE(page.queries().last(), QByteArray("from=2030-03-12&to=2030-03-12&payment_method=unpaid"));
    QCOMPARE(page.report()->model()->rowCount(), 1);
  }
};

TENVALO_TEST_MAIN(ServiceReportScreenTest)
#include "service_report_screen.moc"
