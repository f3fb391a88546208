// The status report against a scripted server: the hint strip, the date types, the status cards,
// the cell rules and "Excel" inside the results with the formatted export.
#include "views/reports/status_report_screen.h"

#include "core/clock.h"
#include "support/runner/test_main.h"
#include "support/ui/report_pages.h"
#include "support/ui/shot.h"
#include "tenvalo_app.h"

#include <QClipboard>
#include <QComboBox>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace {

using testenv::always;
using testenv::jsonReply;

// The "today" of each test in this class. init() sets the clock to 09:30 on this day, and the
// expected queries carry it as both from and to, so another day here means new query strings too.
const QDate kStatusReportDay(2030, 3, 12);

// The reply mixes value forms that the cells and cards must cope with: amounts as text ("150.5"),
// as numbers (50, 120.5), as 0 and as null. The second row has a date that is no date, a null
// number and an empty status, and it lacks balance and invoice_count altogether.
// cardsCellsAndExport() expects an exact text for each, so a change here must be followed there.
const char* kStatusReply =
    R"({"success":true,"columns":["ref_date","invoice_no","status_label","total","balance","invoice_count"],)"
    R"("rows":[{"ref_date":"2030-03-12T10:15:00","invoice_no":"ADS-000004","status_label":"Kısmi","total":"150.5","balance":50,"invoice_count":2},)"
    R"({"ref_date":"yarın","invoice_no":null,"status_label":"","total":0}],)"
    R"("summary":{"invoice_count":2,"balance_total":"50"},)"
    R"("status_summary":[{"status_label":"Açık","count":3,"total":null},{"status_label":"Ödendi","count":1,"total":120.5}],)"
    R"("date_types":[{"code":"invoice","label":"Adisyon"},{"code":null,"label":"Varsayılan"}]})";

// The answer handed in serves the requests until a test assigns another to page.answer, so one
// page can go through several replies in a row.
struct StatusPage : testenv::ReportPage<StatusReportScreen> {
  explicit StatusPage(testenv::Answer answer)
      : ReportPage(PanelPage::reportStatus, "/api/reports/status", std::move(answer)) {}
  TableReport* report() const { return screen->report(); }
  // Clicks the run button and waits for the report to finish loading. The wait relies on the click
  // itself starting the load; were it started later, the condition would hold at once. A failed
  // QVERIFY leaves only run(), so the calling test still goes on to its next line.
  void run() {
    QTest::mouseClick(report()->runButton(), Qt::LeftButton);
    QVERIFY(testenv::waitFor([this] { return !report()->run().loading(); }));
  }
};

}  // namespace

class StatusReportScreenTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { TenvaloApp::prepareApplication(); }
  void init() { Clock::setNowForTests(QDateTime(kStatusReportDay, QTime(9, 30))); }
  // Qt Test calls this after a failed test too, so the pinned time never reaches the next one.
  void cleanup() { Clock::setNowForTests(std::nullopt); }

  // The hint before any run (closable), no result card yet; the first run asks for today by
  // invoice date and the hint is gone for good.
  void hintAndFirstRun() {
    StatusPage page(always(R"({"success":true,"rows":[]})"));
    QVERIFY(page.screen->hint()->isVisible());
    QCOMPARE(page.screen->hint()->text(),
             QStringLiteral("İlgili alanları tercihinize göre doldurduktan sonra rapor oluşturunuz!"));
    QVERIFY(!page.screen->resultCard()->isVisible());
    QCOMPARE(page.screen->dateTypeFilter()->itemTexts(),
             QStringList({"Adisyon Tarihine Göre", "Ödeme Tarihine Göre", "Randevu Tarihine Göre"}));
    QTest::mouseClick(page.screen->hint()->closeButton(), Qt::LeftButton);
    QVERIFY(!page.screen->hint()->isVisible());
    page.run();
    QCOMPARE(page.queries(), QList<QByteArray>{"from=2030-03-12&to=2030-03-12&date_type=invoice"});
    QVERIFY(page.screen->resultCard()->isVisible());
    QCOMPARE(page.screen->resultCard()->height(), 480);
    QCOMPARE(page.report()->area()->shown(), page.report()->area()->banner());
    // The reply had no date types: the page's own three stay.
    QCOMPARE(page.screen->dateTypeFilter()->box()->count(), 3);

    // Choosing a type sends nothing by itself: the count stays at 1 until the button is clicked,
    // and only that second query carries payment.
    page.screen->dateTypeFilter()->choose("Ödeme Tarihine Göre");
    testenv::requestsAnswered();
    QCOMPARE(page.queries().size(), 1);
    page.run();
    QCOMPARE(page.queries().last(), QByteArray("from=2030-03-12&to=2030-03-12&date_type=payment"));
  }

  // "Rapor Oluştur" reached by the keyboard runs the report on each key a button answers.
  void runButtonAnswersItsKeys_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Space") << int(Qt::Key_Space) << int(Qt::NoModifier);
    QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier);
    // Qt reports the numeric keypad's Enter as a key of its own together with the keypad modifier,
    // unlike the main Return key.
    QTest::newRow("Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
  }
  void runButtonAnswersItsKeys() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    StatusPage page(always(R"({"success":true,"rows":[]})"));
    // A widget has the keyboard focus only in an active window, so without this wait the
    // hasFocus() check below could fail.
    QVERIFY(QTest::qWaitForWindowActive(page.screen.get()));
    QPushButton* run = page.report()->runButton();
    run->setFocus(Qt::TabFocusReason);
    QVERIFY(run->hasFocus());
    QTest::keyClick(run, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    // The key press returns before the server has seen the request, hence the retrying compare.
    // The wait after it keeps the page from being destroyed in the middle of a load.
    QTRY_COMPARE(page.queries().size(), 1);
    QVERIFY(testenv::waitFor([&] { return !page.report()->run().loading(); }));
  }

  // Cards, summary, cells and the export of exactly the table's texts; the reply's date types
  // replace the drop-down's (a null code stands for "invoice").
  void cardsCellsAndExport() {
    StatusPage page(always(kStatusReply));
    page.run();
    QCOMPARE(page.screen->cards().size(), 2);
    QCOMPARE(page.screen->cards()[0].label, QStringLiteral("Açık"));
    QCOMPARE(page.screen->cards()[0].count, QStringLiteral("3 adisyon"));
    // A null card total reads as zero money, while a missing balance cell in the table reads as a
    // dash.
    QCOMPARE(page.screen->cards()[0].total, QStringLiteral("₺0,00"));
    QCOMPARE(page.screen->cards()[1].total, QStringLiteral("₺120,50"));
    QVERIFY(page.screen->cardsView()->isVisible());
    // The headers follow the reply's column order. invoice_no and invoice_count share the title
    // "Adisyon", so only the position tells them apart.
    QCOMPARE(testenv::headers(page.report()->model()),
             QStringList({"Tarih", "Adisyon", "Durum", "Toplam", "Bakiye", "Adisyon"}));
    QCOMPARE(testenv::rowTexts(page.report()->model(), 0),
             QStringList({"12.03.2030 10:15", "ADS-000004", "Kısmi", "₺150,50", "₺50,00", "2"}));
    // A date that can't be parsed stays as it came; null, empty and absent values become a dash.
    // The total of 0 is a real value and shows as ₺0,00.
    QCOMPARE(testenv::rowTexts(page.report()->model(), 1), QStringList({"yarın", "—", "—", "₺0,00", "—", "—"}));
    QCOMPARE(page.report()->summaryLine()->texts(), QStringList({"Adisyon: 2", "Kalan: ₺50,00"}));
    QCOMPARE(page.screen->dateTypeFilter()->itemTexts(), QStringList({"Adisyon", "Varsayılan"}));
    QCOMPARE(page.screen->dateTypeFilter()->box()->itemData(1).toString(), QStringLiteral("invoice"));
    testenv::shot(page.screen.get(), "status_report");

    QVERIFY(page.report()->excelButton()->isVisible());
    QTest::mouseClick(page.report()->excelButton(), Qt::LeftButton);
    // The header is unquoted, each cell is quoted, and each line ends with a newline, the last one
    // too. The semicolon keeps the decimal commas from splitting an amount.
    QCOMPARE(QGuiApplication::clipboard()->text(),
             QStringLiteral("Tarih;Adisyon;Durum;Toplam;Bakiye;Adisyon\n"
                            "\"12.03.2030 10:15\";\"ADS-000004\";\"Kısmi\";\"₺150,50\";\"₺50,00\";\"2\"\n"
                            "\"yarın\";\"—\";\"—\";\"₺0,00\";\"—\";\"—\"\n"));
  }

  // Cards without rows show only the banner; a refusal empties the cards and shows its message.
  void cardsWithoutRowsAndRefusal() {
    StatusPage page(always(R"({"success":true,"rows":[],"status_summary":[{"status_label":"Açık","count":1}]})"));
    page.run();
    QCOMPARE(page.report()->area()->shown(), page.report()->area()->banner());
    page.answer = always(kStatusReply);
    page.run();
    QCOMPARE(page.screen->cards().size(), 2);
    page.answer = [](const LoggedRequest&) {
      return FakeReply{.status = 422, .body = R"({"success":false,"message":"Geçersiz tarih türü"})"};
    };
    page.run();
    QVERIFY(page.screen->cards().isEmpty());
    QCOMPARE(page.report()->area()->stack()->errorLabel()->text(), QStringLiteral("Geçersiz tarih türü"));
    // The refusal brings no date types, so those of the last good reply stay in the drop-down
    // although the cards are emptied.
    QCOMPARE(page.screen->dateTypeFilter()->itemTexts(), QStringList({"Adisyon", "Varsayılan"}));
  }
};

TENVALO_TEST_MAIN(StatusReportScreenTest)
#include "status_report_screen.moc"
