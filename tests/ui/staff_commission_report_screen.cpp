// The staff commission report against a scripted server: its dates and tabs, its own reply with
// rows, lines and summary, its table and tiles, and its two-block export with its own text form.
#include "views/reports/staff_commission_report_screen.h"

#include "core/clock.h"
#include "support/runner/test_main.h"
#include "support/ui/report_pages.h"
#include "support/ui/shot.h"
#include "support/ui/snack_bars.h"
#include "tenvalo_app.h"
#include "ui/record_list.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QScrollBar>
#include <QTableView>

namespace {

using testenv::always;
using testenv::jsonReply;

const QDate kCommissionDay(2030, 3, 17);

const char* kCommission =
    R"({"success":true,)"
    R"("rows":[{"staff_name":"Gül;Şahin","line_count":2,"qty_total":3,"sales_total":450.0,"commission_rate":10,"commission_total":45.5},)"
    R"({"staff_name":"Ece","line_count":1,"qty_total":1,"sales_total":100}],)"
    R"("lines":[{"created_at":"2030-03-02 10:00:00","invoice_id":7,"staff_name":"Gül;Şahin","item_name":"Saç \u0022Kesim\u0022","qty":1,"sales_total":150.25,"commission_rate":10,"commission_amount":15.03},)"
    R"({"created_at":"2030-03-03 11:00:00","invoice_id":"8","staff_name":null,"qty":2,"sales_total":300,"commission_amount":30}],)"
    R"("summary":{"sales_total":550,"commission_total":75.53}})";

struct CommissionPage : testenv::ReportPage<StaffCommissionReportScreen> {
  explicit CommissionPage(testenv::Answer answer)
      : ReportPage(PanelPage::reportStaff, "/api/reports/staff-commission", std::move(answer)) {}
  void run() {
    QTest::mouseClick(screen->runButton(), Qt::LeftButton);
    QVERIFY(testenv::waitFor([this] { return !screen->run().loading(); }));
  }
};

}  // namespace

class StaffCommissionReportScreenTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { TenvaloApp::prepareApplication(); }
  void init() { Clock::setNowForTests(QDateTime(kCommissionDay, QTime(18, 0))); }
  void cleanup() { Clock::setNowForTests(std::nullopt); }

  // From the first of the month to today; a tab before the first run only chooses the type, after
  // it the same dates run with the new type.
  void datesAndTabs() {
    CommissionPage page(always(kCommission));
    QCOMPARE(page.screen->dates()->fromField()->text(), QStringLiteral("01.03.2030"));
    QCOMPARE(page.screen->dates()->toField()->text(), QStringLiteral("17.03.2030"));
    QCOMPARE(page.screen->area()->promptLabel()->text(), QStringLiteral("Tarih aralığı seçip Rapor Oluştur’a tıklayın."));
    QVERIFY(!page.screen->excelButton()->isEnabled());
    QTest::mouseClick(page.screen->tabs()->tab(2), Qt::LeftButton);
    testenv::requestsAnswered();
    QVERIFY(page.queries().isEmpty());
    page.run();
    QCOMPARE(page.queries(), QList<QByteArray>{"from=2030-03-01&to=2030-03-17&type=package"});
    QTest::mouseClick(page.screen->tabs()->tab(1), Qt::LeftButton);
    QVERIFY(page.server.waitForRequests(2));
    QVERIFY(testenv::waitFor([&] { return !page.screen->run().loading(); }));
    QCOMPARE(page.queries().last(), QByteArray("from=2030-03-01&to=2030-03-17&type=product"));
  }

  // The summary (the row count without staff_count), the staff table with "null" for a missing
  // rate, the tiles, and the two blocks on the clipboard.
  void tableTilesAndExport() {
    CommissionPage page(always(kCommission));
    page.run();
    QCOMPARE(page.screen->summaryTexts(), QStringList({"Personel: 2", "Satış: ₺550,00", "Hakediş: ₺75,53"}));
    QCOMPARE(testenv::headers(page.screen->staffModel()),
             QStringList({"Personel", "Satır", "Adet", "Satış", "Oran %", "Hakediş"}));
    QCOMPARE(testenv::rowTexts(page.screen->staffModel(), 0),
             QStringList({"Gül;Şahin", "2", "3", "₺450,00", "10", "₺45,50"}));
    QCOMPARE(testenv::rowTexts(page.screen->staffModel(), 1), QStringList({"Ece", "1", "1", "₺100,00", "null", "₺0,00"}));
    // Figures stand at the right, headed at the right; the name at the left.
    for (int c = 0; c < 6; ++c) {
      QCOMPARE(page.screen->staffModel()->column(c).alignRight, c > 0);
      QCOMPARE(page.screen->staffModel()->headerData(c, Qt::Horizontal, Qt::TextAlignmentRole).isValid(), c > 0);
    }
    QCOMPARE(page.screen->lines()->rowTexts(0),
             QStringList({"Saç \"Kesim\"", "Gül;Şahin · Fatura #7 · 2030-03-02 10:00:00", "₺150,25", "₺15,03"}));
    QCOMPARE(page.screen->lines()->rowTexts(1),
             QStringList({"null · Fatura #8 · 2030-03-03 11:00:00", "₺300,00", "₺30,00"}));
    testenv::shot(page.screen.get(), "staff_commission_report");

    QTest::mouseClick(page.screen->excelButton(), Qt::LeftButton);
    QCOMPARE(QGuiApplication::clipboard()->text(),
             QStringLiteral("Personel;Satir;Adet;Satis;Oran %;Hakedis\n"
                            "Gül;Şahin;2;3;450.0;10;45.5\n"
                            "Ece;1;1;100;null;null\n"
                            "\n"
                            "Tarih;Fatura;Personel;Kalem;Adet;Satis;Oran %;Hakedis\n"
                            "2030-03-02 10:00:00;7;Gül;Şahin;\"Saç 'Kesim'\";1;150.25;10;15.03\n"
                            "2030-03-03 11:00:00;8;null;\"\";2;300;null;30\n"));
    QCOMPARE(testenv::lastSnackBar(page.screen.get()), QStringLiteral("Excel/CSV verisi panoya kopyalandı"));
  }

  // The result area's room goes to both lists, each scrolling by itself; the staff table shows a
  // scroll bar only when its rows are more than it shows.
  void bothListsHaveRoom_data() {
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("lines");
    QTest::newRow("many of both") << 12 << 12;
    QTest::newRow("two members, many lines") << 2 << 12;
  }
  void bothListsHaveRoom() {
    QFETCH(int, rows);
    QFETCH(int, lines);
    QByteArray reply = R"({"success":true,"rows":[)";
    for (int i = 0; i < rows; ++i) reply += QByteArray(i ? "," : "") + R"({"staff_name":"Gül","line_count":1,"sales_total":10})";
    reply += R"(],"lines":[)";
    for (int i = 0; i < lines; ++i)
      reply += QByteArray(i ? "," : "") + R"({"created_at":"2030-03-02 10:00:00","invoice_id":7,"staff_name":"Gül","item_name":"Fön","sales_total":10})";
    reply += "]}";
    CommissionPage page(always(reply.constData()));
    page.run();
    QCoreApplication::sendPostedEvents();
    QTableView* table = page.screen->staffTable();
    RecordListView* tiles = page.screen->lines();
    const int rowHeight = table->rowHeight(0);
    const int tileHeight = tiles->visualRect(tiles->model()->index(0, 0)).height();
    const int shownRows = table->viewport()->height() / rowHeight;
    const int shownTiles = tiles->viewport()->height() / tileHeight;
    QVERIFY2(shownRows >= qMin(rows, 2) && shownTiles >= 2, qPrintable(QString("%1 rows, %2 lines").arg(shownRows).arg(shownTiles)));
    // Each list within the area.
    for (QWidget* list : {static_cast<QWidget*>(table), static_cast<QWidget*>(tiles)}) {
      const QRect box(list->mapTo(page.screen->area(), QPoint(0, 0)), list->size());
      QVERIFY(page.screen->area()->rect().contains(box));
    }
    QCOMPARE(table->verticalScrollBar()->isVisible(), rows > shownRows);
    if (rows <= shownRows) QVERIFY(shownTiles >= 3);
    QVERIFY(tiles->verticalScrollBar()->maximum() > 0);
    testenv::shot(page.screen.get(), QStringLiteral("staff_commission_report_%1").arg(rows));
  }

  // Lines without rows: the banner, yet "Excel" copies the empty first block and the lines; a
  // refusal empties everything and turns "Excel" off.
  void linesWithoutRowsAndRefusal() {
    CommissionPage page(always(
        R"({"success":true,"rows":[],"lines":[{"created_at":"x","invoice_id":1,"staff_name":"A","item_name":"B","qty":1,"sales_total":5,"commission_rate":1.5,"commission_amount":0.08}],"summary":{"staff_count":0}})"));
    page.run();
    QCOMPARE(page.screen->area()->shown(), page.screen->area()->banner());
    QVERIFY(page.screen->excelButton()->isEnabled());
    QTest::mouseClick(page.screen->excelButton(), Qt::LeftButton);
    QCOMPARE(QGuiApplication::clipboard()->text(),
             QStringLiteral("Personel;Satir;Adet;Satis;Oran %;Hakedis\n"
                            "\n"
                            "Tarih;Fatura;Personel;Kalem;Adet;Satis;Oran %;Hakedis\n"
                            "x;1;A;\"B\";1;5;1.5;0.08\n"));
    page.answer = [](const LoggedRequest&) {
      return FakeReply{.status = 422, .body = R"({"success":false,"message":"Geçersiz rapor türü"})"};
    };
    page.run();
    QCOMPARE(page.screen->area()->shown(), page.screen->area()->stack()->errorView());
    QCOMPARE(page.screen->area()->stack()->errorLabel()->text(), QStringLiteral("Geçersiz rapor türü"));
    QVERIFY(!page.screen->excelButton()->isEnabled());
    QVERIFY(page.screen->run().result().lines.empty());
  }
};

TENVALO_TEST_MAIN(StaffCommissionReportScreenTest)
#include "staff_commission_report_screen.moc"
