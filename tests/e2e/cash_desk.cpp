// The cash desk against the real stand-in: a customer sale put on the balance, a retail sale
// refunded with its stock taken back, and the cash collection of an invoice paid in part, each
// from the taps to what the list, the balance and the stock show afterwards.
#include "views/sales/customer_sale_dialog.h"
#include "views/sales/invoice_detail_dialog.h"
#include "views/sales/invoices_screen.h"
#include "views/sales/refund_dialog.h"
#include "views/sales/retail_sale_dialog.h"

#include "core/sales/invoices_state.h"
#include "support/runner/test_main.h"
#include "support/sessions.h"
#include "support/ui/list_pages.h"
#include "support/ui/widgets.h"
#include "tenvalo_app.h"
#include "ui/buttons.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>

namespace {

struct CashDesk {
  testenv::DemoSession session;
  QString token = session.server.tokenFor(QStringLiteral("demo"));
  InvoicesScreen screen{PageContext{PanelPage::cashSale, *session.auth, [] {}}};

  CashDesk() {
    testenv::showAt(&screen);
    settle();
  }
  bool settle() {
    return testenv::waitFor([this] { return !screen.state().loading(); });
  }
  InvoiceRow row(int index) const { return InvoiceRecord::row(screen.model()->record(index)); }
  // The invoice made last: the list is ordered by time, and the day's later bookings come first.
  int newest() const {
    int found = -1;
    qint64 highest = -1;
    for (int i = 0; i < screen.model()->rowCount(); ++i)
      if (row(i).id.value_or(-1) > highest) {
        highest = *row(i).id;
        found = i;
      }
    return found;
  }
  int rowOf(const QString& title) const {
    for (int i = 0; i < screen.model()->rowCount(); ++i)
      if (row(i).title == title) return i;
    return -1;
  }
  // A product's stock and a customer's balance, as the server holds them now.
  double stockOf(const QString& name) const {
    const StandInReply reply = session.server.get(QStringLiteral("/products?q=") + name, token);
    for (const auto& product : reply.member("products"))
      if (QString::fromStdString(product.value("name", std::string())) == name) return json::decimalOr(product, "stock_qty", -1);
    return -1;
  }
  double balanceOf(const QString& name) const {
    const StandInReply reply = session.server.get(QStringLiteral("/customers?q=") + name, token);
    for (const auto& customer : reply.member("customers"))
      if (QString::fromStdString(customer.value("full_name", std::string())) == name)
        return json::decimalOr(customer, "balance", -1);
    return -1;
  }
  InvoiceDetailDialog* openDetail(int index) {
    const QRect cell = screen.table()->visualRect(screen.model()->index(index, 1));
    QTest::mouseClick(screen.table()->viewport(), Qt::LeftButton, {}, cell.center());
    auto* detail = testenv::shownDialog<InvoiceDetailDialog>(&screen);
    if (detail) (void)testenv::waitFor([detail] { return !detail->state().loading; });
    return detail;
  }
};

void clickItem(QListWidget* list, int row) {
  QTRY_VERIFY(list->isVisible() && list->count() > row);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
}

}  // namespace

class CashDeskEndToEndTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { TenvaloApp::prepareApplication(); }

  // Kemal Yılmaz (a balance of 450 ₺) buys a blow-dry and a nail polish on his balance: the list
  // shows the paid invoice first, his balance grows by its total and the polish leaves the stock.
  void aCustomerSaleOnTheBalance() {
    CashDesk desk;
    QCOMPARE(desk.balanceOf(QStringLiteral("Kemal Yılmaz")), 450.0);
    const double polish = desk.stockOf(QStringLiteral("Kırmızı Oje"));
    QTest::mouseClick(desk.screen.customerButton(), Qt::LeftButton);
    QPointer<CustomerSaleDialog> sale = testenv::shownDialog<CustomerSaleDialog>(&desk.screen);
    QVERIFY(sale);
    testenv::typeInto(sale->customerField(), QStringLiteral("kemal"));
    clickItem(sale->customerResults(), 0);
    QCOMPARE(sale->customerBoxName()->text(), QStringLiteral("Kemal Yılmaz"));
    QComboBox* staff = sale->staffChoice();
    QTRY_VERIFY(staff->findText(QStringLiteral("Zeynep Arslan")) > 0);
    staff->setCurrentIndex(staff->findText(QStringLiteral("Zeynep Arslan")));
    emit staff->activated(staff->currentIndex());
    testenv::typeInto(sale->itemField(), QStringLiteral("fön"));
    clickItem(sale->itemResults(), 0);
    QTest::mouseClick(sale->productChip(), Qt::LeftButton);
    testenv::typeInto(sale->itemField(), QStringLiteral("oje"));
    clickItem(sale->itemResults(), 0);
    QCOMPARE(sale->totalLabel()->text(), QStringLiteral("Toplam: ₺240,00"));

    QTest::mouseClick(sale->paymentPanel()->tile(QStringLiteral("other")), Qt::LeftButton);
    QTRY_VERIFY(!sale);
    QVERIFY(desk.settle());
    const InvoiceRow made = desk.row(desk.newest());
    QCOMPARE(made.title, QStringLiteral("Kemal Yılmaz"));
    QVERIFY2(made.subtitle.endsWith(QStringLiteral(" · Diğer / Bakiye · Ödendi")), qPrintable(made.subtitle));
    QCOMPARE(made.totalText, QStringLiteral("₺240,00"));
    QCOMPARE(desk.balanceOf(QStringLiteral("Kemal Yılmaz")), 690.0);
    QCOMPARE(desk.stockOf(QStringLiteral("Kırmızı Oje")), polish - 1);
  }

  // Two shampoos sold over the counter, then refunded in full with the products taken back: the
  // stock is where it was and the invoice reads cancelled.
  void aRetailSaleRefundedIntoStock() {
    CashDesk desk;
    const double shampoo = desk.stockOf(QStringLiteral("Argan Yağlı Şampuan"));
    QTest::mouseClick(desk.screen.retailButton(), Qt::LeftButton);
    QPointer<RetailSaleDialog> sale = testenv::shownDialog<RetailSaleDialog>(&desk.screen);
    QVERIFY(sale);
    for (int tap = 0; tap < 2; ++tap) {
      testenv::typeInto(sale->searchField(), QStringLiteral("argan"));
      clickItem(sale->resultList(), 0);
    }
    QCOMPARE(sale->state().cart.size(), 1);
    QTest::mouseClick(sale->paymentPanel()->tile(QStringLiteral("cash")), Qt::LeftButton);
    QTRY_VERIFY(!sale);
    QVERIFY(desk.settle());
    const int made = desk.newest();
    QCOMPARE(desk.row(made).title, QStringLiteral("Perakende / Misafir"));
    QCOMPARE(desk.row(made).totalText, QStringLiteral("₺900,00"));
    QCOMPARE(desk.stockOf(QStringLiteral("Argan Yağlı Şampuan")), shampoo - 2);

    QPointer<InvoiceDetailDialog> detail = desk.openDetail(made);
    QVERIFY(detail);
    QVERIFY(detail->refundButton()->isVisible());
    QVERIFY(!detail->cashButton()->isVisible());
    QTest::mouseClick(detail->refundButton(), Qt::LeftButton);
    RefundDialog* refund = testenv::shownDialog<RefundDialog>(detail);
    QVERIFY(refund);
    QVERIFY(refund->noticeLabel()->text().startsWith(QStringLiteral("₺900,00 tutarındaki")));
    testenv::typeInto(refund->reasonField(), QStringLiteral("Alerji yaptı"));
    QTest::mouseClick(refund->returnStockBox(), Qt::LeftButton);
    QTest::mouseClick(refund->moneyReturnedBox(), Qt::LeftButton);
    QTest::mouseClick(refund->saveButton(), Qt::LeftButton);
    QTRY_VERIFY(!detail);
    QVERIFY(desk.settle());
    const InvoiceRow refunded = desk.row(desk.newest());
    QVERIFY2(refunded.subtitle.endsWith(QStringLiteral(" · İptal")), qPrintable(refunded.subtitle));
    QCOMPARE(desk.stockOf(QStringLiteral("Argan Yağlı Şampuan")), shampoo);
  }

  // The seeded invoice paid in part offers all three buttons; "Nakit Tahsil" pays what is open
  // and the list shows it paid in cash.
  void theOpenRestIsCollectedInCash() {
    CashDesk desk;
    const int seda = desk.rowOf(QStringLiteral("Seda Aksoy"));
    QVERIFY(seda >= 0);
    QVERIFY(desk.row(seda).subtitle.endsWith(QStringLiteral(" · Kısmi")));
    QPointer<InvoiceDetailDialog> detail = desk.openDetail(seda);
    QVERIFY(detail);
    QVERIFY(detail->refundButton()->isVisible() && detail->cashButton()->isVisible());
    QTRY_COMPARE(detail->shownLines().value(3), QStringLiteral("Ödenen: ₺500,00"));
    QTest::mouseClick(detail->cashButton(), Qt::LeftButton);
    QTRY_VERIFY(!detail);
    QVERIFY(desk.settle());
    const int paid = desk.rowOf(QStringLiteral("Seda Aksoy"));
    QVERIFY2(desk.row(paid).subtitle.endsWith(QStringLiteral(" · Nakit · Ödendi")), qPrintable(desk.row(paid).subtitle));
  }
};

TENVALO_TEST_MAIN(CashDeskEndToEndTest)
#include "cash_desk.moc"
