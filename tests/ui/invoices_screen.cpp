// The cash desk page against a scripted server: the query of each load, what a row shows, the
// statistics dialog, a failed load, the empty banner, and the reloads after its dialogs.
#include "views/sales/invoices_screen.h"

#include "core/clock.h"
#include "core/release.h"
#include "support/fake_http_server.h"
#include "support/ui/data_table.h"
#include "support/runner/test_main.h"
#include "support/test_env.h"
#include "support/ui/list_pages.h"
#include "support/ui/shot.h"
#include "support/ui/widgets.h"
#include "support/ui/snack_bars.h"
#include "tenvalo_app.h"
#include "theme/app_theme.h"
#include "ui/form_dialog_frame.h"
#include "ui/json_table.h"
#include "ui/record_list.h"
#include "views/sales/invoice_detail_dialog.h"
#include "views/sales/retail_sale_dialog.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QToolButton>

#include <memory>

namespace {

// 17 March 2026, midday: the page's period is 3 to 17 March.
const QDateTime kNow(QDate(2026, 3, 17), QTime(12, 0));

struct Desk {
  testenv::Sandbox sandbox;
  FakeHttpServer server;
  std::unique_ptr<AuthService> auth;
  std::unique_ptr<InvoicesScreen> screen;

  explicit Desk(const Json& invoices, int status = 200) {
    Clock::setNowForTests(kNow);
    reply(invoices, status);
    auth = sandbox.auth(server.baseUrl());
    screen = std::make_unique<InvoicesScreen>(PageContext{PanelPage::cashSale, *auth, [] {}});
    testenv::showAt(screen.get());
    settle();
  }
  ~Desk() {
    screen.reset();
    Clock::setNowForTests(std::nullopt);
  }
  void reply(const Json& invoices, int status = 200) {
    server.onJson("GET", "/api/invoices", testenv::listReply("invoices", invoices), status);
  }
  void settle() {
    if (!testenv::waitFor([this] { return !screen->state().loading(); })) qFatal("no list");
  }
  QList<LoggedRequest> loads() const { return testenv::loadsOf(server, "/api/invoices"); }
  QByteArray lastQuery() const { return loads().isEmpty() ? QByteArray() : loads().last().query(); }
  QString cell(int row, int column) const { return screen->model()->index(row, column).data().toString(); }
  void choosePayment(const QString& label) {
    QComboBox* choice = screen->paymentChoice();
    choice->setCurrentIndex(choice->findText(label));
    emit choice->activated(choice->currentIndex());
  }
};

Json invoice(Json id, Json no, Json customer, Json at, Json method, Json status, Json total) {
  return {{"id", std::move(id)},           {"invoice_no", std::move(no)}, {"customer_name", std::move(customer)},
          {"created_at", std::move(at)},   {"last_payment_method", std::move(method)},
          {"status", std::move(status)},   {"total", std::move(total)}};
}

QByteArray text(const Json& record) { return QByteArray::fromStdString(record.dump()); }

}  // namespace

class InvoicesScreenTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { TenvaloApp::prepareApplication(); }

  // Odd records read into the table's rows as their columns read them from the tree: numbers as
  // texts, nulls, missing and nested members, moments and methods the desk does not know; a row
  // opens with its whole record.
  void rowsReadAsTheirRecords() {
    const Json odd = Json::array(
        {invoice(1, "ADS-1", "Ayşe", "2026-03-17 10:30:00", "cash", "paid", "1250.50"),
         invoice("2", nullptr, nullptr, "17.03.2026", nullptr, "partial", 99.999),
         invoice(3, 7, Json{{"ad", "Banu"}}, Json::array({1}), "havale", nullptr, Json{{"a", 1}}),
         Json{{"id", 4}, {"items", Json::array({Json{{"name", "Fön"}, {"total", 100}}})}}, "x", Json::object(),
         invoice(nullptr, "", "", "", "card", "cancelled", -0.004)});
    Desk desk(odd);
    JsonTableModel tree(desk.screen->model()->columns());
    tree.setRecords(std::make_shared<const Json>(*InvoicesScreenState::read(Json{{"invoices", odd}})));
    QCOMPARE(desk.screen->model()->rowCount(), 6);
    QCOMPARE(testenv::rowsUnlikeTree(*desk.screen->model(), tree), QStringList());
    QCOMPARE(json::text(json::member(desk.screen->model()->record(3), "items")[0], "name"), QStringLiteral("Fön"));
  }

  // The table shares the list the load holds instead of a copy, and a reload lets the old list go:
  // it is freed once the freeing thread has run, not kept by the page.
  void aReloadLetsTheOldListGo() {
    Json many = Json::array();
    for (int i = 0; i < 1200; ++i) many.push_back(invoice(i, "ADS", "Ayşe", "2026-03-17 10:30:00", "cash", "paid", 10));
    Desk desk(many);
    QCOMPARE(desk.screen->model()->rowCount(), 1200);
    QVERIFY(desk.screen->model()->rows() == desk.screen->state().lentRows());
    const std::weak_ptr<const TableRows> old = desk.screen->model()->rows();
    desk.reply(Json::array({invoice(9, "ADS-9", "Cem", "2026-03-17 11:00:00", "card", "paid", 5)}));
    QTest::mouseClick(desk.screen->applyButton(), Qt::LeftButton);
    QTRY_COMPARE(desk.loads().size(), 2);
    desk.settle();
    QCOMPARE(desk.screen->model()->rowCount(), 1);
    release::waitForFreed();
    QVERIFY(old.expired());
  }

  // The first load asks for the last 14 days up to today, without a method or a search.
  void opensOnTheLastFourteenDays() {
    Desk desk(Json::array());
    QCOMPARE(desk.loads().size(), 1);
    QCOMPARE(desk.lastQuery(), QByteArray("from=2026-03-03&to=2026-03-17"));
    QCOMPARE(desk.screen->fromChip()->text(), QStringLiteral("03.03.2026"));
    QCOMPARE(desk.screen->toChip()->text(), QStringLiteral("17.03.2026"));
    QCOMPARE(desk.screen->paymentChoice()->currentText(), QStringLiteral("Tümü"));
  }

  // The method and a chosen day wait for "Uygula"; the search waits for Enter, and "Uygula" sends
  // the text last submitted, trimmed, never a blank one.
  void filtersMakeTheQuery() {
    Desk desk(Json::array());
    desk.choosePayment(QStringLiteral("Nakit"));
    desk.screen->setFrom(QDate(2026, 2, 1));
    testenv::requestsAnswered();
    QCOMPARE(desk.loads().size(), 1);
    testenv::typeInto(desk.screen->searchField(), QStringLiteral("ke"));
    QTest::mouseClick(desk.screen->applyButton(), Qt::LeftButton);
    QTRY_COMPARE(desk.loads().size(), 2);
    QCOMPARE(desk.lastQuery(), QByteArray("from=2026-02-01&to=2026-03-17&payment_method=cash"));
    desk.settle();

    QTest::keyClick(desk.screen->searchField(), Qt::Key_Return);
    QTRY_COMPARE(desk.loads().size(), 3);
    QCOMPARE(desk.lastQuery(), QByteArray("from=2026-02-01&to=2026-03-17&payment_method=cash&q=ke"));
    desk.settle();

    desk.choosePayment(QStringLiteral("Tümü"));
    testenv::typeInto(desk.screen->searchField(), QStringLiteral("   "));
    QTest::keyClick(desk.screen->searchField(), Qt::Key_Return);
    QTRY_COMPARE(desk.loads().size(), 4);
    QCOMPARE(desk.lastQuery(), QByteArray("from=2026-02-01&to=2026-03-17"));
    desk.settle();
  }

  // Each row: the customer or "Perakende / Misafir"; number, moment, method and state joined by
  // " · ", a part that does not read left out; the total in lira.
  void rowsShowTheirInvoice_data() {
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("subtitle");
    QTest::addColumn<QString>("total");
    QTest::newRow("paid by card") << text(invoice(3, "ADS-000003", "Kemal Yılmaz", "2026-03-16 14:05:00", "card", "paid", 1250.5))
                                  << "Kemal Yılmaz" << "ADS-000003 · 16.03.2026 14:05 · Kredi Kartı · Ödendi"
                                  << "₺1.250,50";
    QTest::newRow("retail, empty name") << text(invoice(4, "ADS-000004", "", "2026-03-16T09:30:00", "other", "partial", "90.5"))
                                        << "Perakende / Misafir"
                                        << "ADS-000004 · 16.03.2026 09:30 · Diğer / Bakiye · Kısmi" << "₺90,50";
    QTest::newRow("no number, odd state") << text(invoice(42, nullptr, nullptr, "dün", nullptr, "draft", nullptr))
                                          << "Perakende / Misafir" << "#42 · — · draft" << "₺0,00";
    QTest::newRow("open, cash") << text(invoice(5, "ADS-000005", "Seda Aksoy", "2026-03-01 08:00:00", "cash", "open", "0"))
                                << "Seda Aksoy" << "ADS-000005 · 01.03.2026 08:00 · Nakit · Açık" << "₺0,00";
  }
  void rowsShowTheirInvoice() {
    QFETCH(QByteArray, record);
    QFETCH(QString, title);
    QFETCH(QString, subtitle);
    QFETCH(QString, total);
    Desk desk(Json::array({Json::parse(record.toStdString())}));
    QCOMPARE(desk.screen->content()->currentWidget(), desk.screen->content()->contentView());
    QCOMPARE(desk.cell(0, 0), title);
    QCOMPARE(desk.cell(0, 1), subtitle);
    QCOMPARE(desk.cell(0, 2), total);
  }

  // As the tile of the list draws them: the title and the total in bold dark ink, the total at
  // the right edge of its cell.
  void rowsShowTitleAndTotalInBold() {
    Desk desk(Json::array({invoice(3, "ADS-000003", "Kemal Yılmaz", nullptr, "card", "paid", 1250.5)}));
    auto* delegate = qobject_cast<CellDelegate*>(desk.screen->table()->itemDelegate());
    QVERIFY(delegate);
    const QColor ink = AppTheme::light().text;
    const QModelIndex title = desk.screen->model()->index(0, 0);
    const RowPart titlePart = delegate->cellPart(desk.screen->table()->visualRect(title), title);
    QVERIFY(titlePart.font.bold());
    QCOMPARE(titlePart.ink, ink);
    const QModelIndex total = desk.screen->model()->index(0, 2);
    const QRect totalCell = desk.screen->table()->visualRect(total);
    const RowPart totalPart = delegate->cellPart(totalCell, total);
    QVERIFY(totalPart.font.bold());
    QCOMPARE(totalPart.ink, ink);
    QCOMPARE(totalPart.rect.right(), totalCell.right() - CellDelegate::kPadding);
    const QModelIndex subtitle = desk.screen->model()->index(0, 1);
    QVERIFY(!delegate->cellPart(desk.screen->table()->visualRect(subtitle), subtitle).font.bold());
  }

  // "Uygula" and a new search show their list from its first, newest row, wherever the last one
  // was scrolled to.
  void aNewListStartsAtItsFirstRow() {
    Json many = Json::array();
    for (int id = 200; id > 0; --id) many.push_back(invoice(id, nullptr, "Ali", nullptr, "cash", "paid", id));
    Desk desk(many);
    QTableView* table = desk.screen->table();
    const auto scrolledDown = [table] {
      table->scrollToBottom();
      return table->verticalScrollBar()->value() > 0;
    };
    QVERIFY(scrolledDown());
    QTest::mouseClick(desk.screen->applyButton(), Qt::LeftButton);
    QTRY_COMPARE(desk.loads().size(), 2);
    desk.settle();
    QCOMPARE(table->verticalScrollBar()->value(), 0);
    QVERIFY(table->viewport()->rect().contains(table->visualRect(desk.screen->model()->index(0, 0))));

    QVERIFY(scrolledDown());
    testenv::typeInto(desk.screen->searchField(), QStringLiteral("ali"));
    QTest::keyClick(desk.screen->searchField(), Qt::Key_Return);
    QTRY_COMPARE(desk.loads().size(), 3);
    desk.settle();
    QCOMPARE(table->verticalScrollBar()->value(), 0);
  }

  // A failed load shows the server's message instead of the rows; the next load that works
  // shows them again.
  void aFailedLoadShowsItsMessage() {
    Desk desk(Json::array({invoice(1, "ADS-000001", "Ali", nullptr, "cash", "paid", 10)}));
    desk.server.onJson("GET", "/api/invoices", R"({"success":false,"message":"Tarih aralığı geçersiz"})", 422);
    QTest::mouseClick(desk.screen->applyButton(), Qt::LeftButton);
    QTRY_COMPARE(desk.loads().size(), 2);
    desk.settle();
    QCOMPARE(desk.screen->content()->state(), ResultState::error);
    QCOMPARE(desk.screen->content()->errorLabel()->text(), QStringLiteral("Tarih aralığı geçersiz"));
    desk.reply(Json::array({invoice(1, "ADS-000001", "Ali", nullptr, "cash", "paid", 10)}));
    QTest::mouseClick(desk.screen->applyButton(), Qt::LeftButton);
    QTRY_COMPARE(desk.loads().size(), 3);
    desk.settle();
    QCOMPARE(desk.screen->content()->state(), ResultState::content);
  }

  // An empty result shows the red banner; closed, the area stays empty until the next load,
  // which shows it again.
  void theEmptyBannerComesBackAfterEachLoad() {
    Desk desk(Json::array());
    EmptyResultBanner* banner = desk.screen->content()->banner();
    QVERIFY(banner && banner->isVisible());
    QCOMPARE(banner->text(), QStringLiteral("Gösterilecek Sonuç Bulunamadı!"));
    QTest::mouseClick(banner->closeButton(), Qt::LeftButton);
    QCOMPARE(desk.screen->content()->state(), ResultState::nothing);
    QTest::mouseClick(desk.screen->applyButton(), Qt::LeftButton);
    QTRY_COMPARE(desk.loads().size(), 2);
    desk.settle();
    QCOMPARE(desk.screen->content()->state(), ResultState::empty);
  }

  // The statistics ask for the period alone and list its figures; a refusal is a snack bar.
  void statisticsShowThePeriod() {
    Desk desk(Json::array());
    desk.choosePayment(QStringLiteral("Kredi Kartı"));
    testenv::typeInto(desk.screen->searchField(), QStringLiteral("kemal"));
    QTest::keyClick(desk.screen->searchField(), Qt::Key_Return);
    QTRY_COMPARE(desk.loads().size(), 2);
    desk.settle();
    desk.server.onJson("GET", "/api/invoices/stats",
                       R"({"success":true,"invoice_count":7,"paid_total":"1540.5","open_total":120,)"
                       R"("by_method":[{"method":"cash","total":1000},{"method":"other","total":"540.50"},)"
                       R"({"method":"cheque","total":null}]})");
    QTest::mouseClick(desk.screen->statsButton(), Qt::LeftButton);
    auto* dialog = testenv::shownDialog<QDialog>(desk.screen.get(), QStringLiteral("statsDialog"));
    QVERIFY(dialog);
    QCOMPARE(testenv::loadsOf(desk.server, "/api/invoices/stats").last().query(),
             QByteArray("from=2026-03-03&to=2026-03-17"));
    QStringList lines;
    for (const QLabel* label : dialog->findChild<QWidget*>(QStringLiteral("statsBody"))->findChildren<QLabel*>())
      lines << label->text();
    QCOMPARE(lines, QStringList({"03.03.2026 – 17.03.2026", "Adisyon: 7", "Tahsilat: ₺1.540,50", "Açık bakiye: ₺120,00",
                                 "Ödeme tipleri", "Nakit: ₺1.000,00", "Diğer / Bakiye: ₺540,50", "—: ₺0,00"}));
    testenv::shot(dialog, "invoices_stats");
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("statsClose")), Qt::LeftButton);
    QTRY_VERIFY(!testenv::shownDialog<QDialog>(desk.screen.get(), QStringLiteral("statsDialog"), 0));
    QCOMPARE(desk.loads().size(), 2);

    desk.server.onJson("GET", "/api/invoices/stats", R"({"success":false,"message":"İstatistik alınamadı"})", 500);
    QTest::mouseClick(desk.screen->statsButton(), Qt::LeftButton);
    QTRY_COMPARE(testenv::lastSnackBar(desk.screen.get()), QStringLiteral("İstatistik alınamadı"));
  }

  // A tap on a row opens that invoice's detail; closed with "Kapat" nothing reloads, after a
  // cash payment the list loads again.
  void theDetailOpensFromARowAndAPaymentReloads() {
    Desk desk(Json::array({invoice(9, "ADS-000009", "Ali", nullptr, nullptr, "open", 100)}));
    desk.server.onJson("GET", "/api/invoices/9",
                       R"({"success":true,"invoice":{"id":9,"invoice_no":"ADS-000009","status":"open","total":100,)"
                       R"("paid_amount":0,"items":[]}})");
    const QRect cell = desk.screen->table()->visualRect(desk.screen->model()->index(0, 1));
    QTest::mouseClick(desk.screen->table()->viewport(), Qt::LeftButton, {}, cell.center());
    auto* detail = testenv::shownDialog<InvoiceDetailDialog>(desk.screen.get());
    QVERIFY(detail);
    QTRY_VERIFY(!detail->state().loading);
    QTest::mouseClick(detail->closeButton(), Qt::LeftButton);
    QTRY_VERIFY(!testenv::shownDialog<InvoiceDetailDialog>(desk.screen.get(), {}, 0));
    testenv::requestsAnswered();
    QCOMPARE(desk.loads().size(), 1);

    QTest::mouseClick(desk.screen->table()->viewport(), Qt::LeftButton, {}, cell.center());
    detail = testenv::shownDialog<InvoiceDetailDialog>(desk.screen.get());
    QVERIFY(detail);
    QTRY_VERIFY(detail->cashButton()->isVisible());
    QTest::mouseClick(detail->cashButton(), Qt::LeftButton);
    QTRY_COMPARE(desk.loads().size(), 2);
    QCOMPARE(desk.server.requestsTo("/api/invoices/9/pay").size(), 1);
  }

  // The retail sale closed without a sale reloads nothing.
  void aSaleDialogClosedReloadsNothing() {
    Desk desk(Json::array());
    QTest::mouseClick(desk.screen->retailButton(), Qt::LeftButton);
    auto* dialog = testenv::shownDialog<RetailSaleDialog>(desk.screen.get());
    QVERIFY(dialog);
    QCOMPARE(dialog->size(), QSize(820, 520));
    testenv::shot(desk.screen.get(), "invoices_retail_open");
    QTest::mouseClick(dialog->titleBar()->closeButton(), Qt::LeftButton);
    QTRY_VERIFY(!testenv::shownDialog<RetailSaleDialog>(desk.screen.get(), {}, 0));
    testenv::requestsAnswered();
    QCOMPARE(desk.loads().size(), 1);
  }
};

TENVALO_TEST_MAIN(InvoicesScreenTest)
#include "invoices_screen.moc"
