// The invoice detail and the refund against a scripted server: what an invoice shows, which
// operations each state offers, the cash payment once per tap run, and the refund's checks,
// body and refusal.
#include "views/sales/invoice_detail_dialog.h"
#include "views/sales/refund_dialog.h"

#include "core/async.h"
#include "support/fake_http_server.h"
#include "support/runner/test_main.h"
#include "support/sessions.h"
#include "support/test_env.h"
#include "support/ui/list_pages.h"
#include "support/ui/shot.h"
#include "support/ui/widgets.h"
#include "support/ui/snack_bars.h"
#include "tenvalo_app.h"
#include "ui/buttons.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>

#include <memory>

namespace {

QByteArray detailReply(const char* status, const char* extra = "") {
  return QByteArray(R"({"success":true,"invoice":{"id":7,"status":")") + status +
         R"(","total":"1700.50","paid_amount":500,"items":[{"name":"Saç Boyama","total":1250.5},)"
         R"({"name":"Argan Yağlı Şampuan","total":"450"}])" + extra + "}}";
}

struct Detail {
  testenv::Sandbox sandbox;
  FakeHttpServer server;
  std::unique_ptr<AuthService> auth;
  QWidget host;
  QPointer<InvoiceDetailDialog> dialog;

  explicit Detail(const QByteArray& reply, int status = 200) {
    server.onJson("GET", "/api/invoices/7", reply, status);
    auth = sandbox.auth(server.baseUrl());
    testenv::showAt(&host);
    dialog = new InvoiceDetailDialog(*auth, 7, &host);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    if (!testenv::waitFor([this] { return !dialog->state().loading; })) qFatal("no invoice");
  }
  // The buttons offered, in their order.
  QStringList offered() const {
    QStringList out;
    for (QPushButton* button : {dialog->closeButton(), dialog->refundButton(),
                                static_cast<QPushButton*>(dialog->cashButton())})
      if (button->isVisibleTo(dialog)) out << (button == dialog->cashButton() ? dialog->cashButton()->label() : button->text());
    return out;
  }
  RefundDialog* openRefund() {
    QTest::mouseClick(dialog->refundButton(), Qt::LeftButton);
    return testenv::shownDialog<RefundDialog>(dialog);
  }
};

}  // namespace

class InvoiceDetailDialogTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { TenvaloApp::prepareApplication(); }

  // What each state offers: open "Nakit Tahsil", paid "İade kaydet", partial both, others none.
  void eachStateOffersItsOperations_data() {
    QTest::addColumn<QByteArray>("status");
    QTest::addColumn<QStringList>("buttons");
    QTest::newRow("open") << QByteArray("open") << QStringList({"Kapat", "Nakit Tahsil"});
    QTest::newRow("paid") << QByteArray("paid") << QStringList({"Kapat", "İade kaydet"});
    QTest::newRow("partial") << QByteArray("partial") << QStringList({"Kapat", "İade kaydet", "Nakit Tahsil"});
    QTest::newRow("cancelled") << QByteArray("cancelled") << QStringList({"Kapat"});
    QTest::newRow("unknown") << QByteArray("draft") << QStringList({"Kapat"});
  }
  void eachStateOffersItsOperations() {
    QFETCH(QByteArray, status);
    QFETCH(QStringList, buttons);
    Detail detail(detailReply(status.constData()));
    QCOMPARE(detail.offered(), buttons);
  }

  // The lines of an invoice without a number or a customer; the state shows its code as sent.
  void theDetailShowsTheInvoice() {
    Detail detail(detailReply("paid"));
    QCOMPARE(detail.dialog->titleLabel()->text(), QStringLiteral("#7"));
    QTRY_COMPARE(detail.dialog->shownLines(),
             QStringList({"Misafir", "Durum: paid", "Toplam: ₺1.700,50", "Ödenen: ₺500,00", "Kalemler",
                          "• Saç Boyama — ₺1.250,50", "• Argan Yağlı Şampuan — ₺450,00"}));
    testenv::shot(detail.dialog, "invoice_detail_paid");
    Detail named(detailReply("open", R"(,"invoice_no":"ADS-000012","customer_name":"Seda Aksoy")"));
    QCOMPARE(named.dialog->titleLabel()->text(), QStringLiteral("ADS-000012"));
    QTRY_COMPARE(named.dialog->shownLines().value(0), QStringLiteral("Seda Aksoy"));
  }

  // A failed load shows its message alone, with only "Kapat".
  void aFailedLoadShowsItsMessage() {
    Detail detail(R"({"success":false,"message":"Adisyon bulunamadı"})", 404);
    QCOMPARE(detail.dialog->content()->currentWidget(), detail.dialog->errorLabel());
    QCOMPARE(detail.dialog->errorLabel()->text(), QStringLiteral("Adisyon bulunamadı"));
    QCOMPARE(detail.dialog->titleLabel()->text(), QStringLiteral("Adisyon"));
    QCOMPARE(detail.offered(), QStringList({"Kapat"}));
  }

  // "Nakit Tahsil" sends {method: cash} once however often it is tapped while its call runs, and
  // the dialog cannot be closed meanwhile; a refusal is a snack bar and the dialog stays.
  void cashPaymentRunsOnceAndShowsARefusal() {
    Detail detail(detailReply("open"));
    FakeReply slow;
    slow.delayMs = 500;
    slow.status = 422;
    slow.body = R"({"success":false,"message":"Adisyon zaten ödenmiş"})";
    detail.server.on("POST", "/api/invoices/7/pay", slow);
    detail.dialog->cashButton()->click();
    detail.dialog->cashButton()->click();
    startDetached(detail.dialog->pay());
    detail.dialog->reject();
    QTest::keyClick(detail.dialog, Qt::Key_Escape);
    QVERIFY(detail.dialog->isVisible());
    QTRY_COMPARE(testenv::lastSnackBar(detail.dialog), QStringLiteral("Adisyon zaten ödenmiş"));
    QCOMPARE(detail.server.requestsTo("/api/invoices/7/pay").size(), 1);
    QCOMPARE(detail.server.requestsTo("/api/invoices/7/pay").first().body, QByteArray(R"({"method":"cash"})"));
    QVERIFY(detail.dialog->isVisible());
    QVERIFY(!detail.dialog->cashButton()->isBusy());
  }

  // "Nakit Tahsil" whose reply does not come in time may have been booked: the dialog reads the
  // invoice again and shows what it now is, paid and without the button, and "Kapat" closes it as
  // changed, so the list behind reloads.
  void aTimedOutCashPaymentShowsTheInvoiceAsItNowIs() {
    Detail detail(detailReply("open"));
    testenv::timeOutNextCall(detail.server, *detail.auth, "POST", "/api/invoices/7/pay");
    detail.server.onJson("GET", "/api/invoices/7", detailReply("paid"));
    QSignalSpy finished(detail.dialog.data(), &QDialog::finished);
    detail.dialog->cashButton()->click();
    QTRY_COMPARE(detail.server.requestsTo("/api/invoices/7").size(), 2);
    QTRY_COMPARE(detail.dialog->shownLines().value(1), QStringLiteral("Durum: paid"));
    QCOMPARE(detail.offered(), QStringList({"Kapat", "İade kaydet"}));
    QCOMPARE(testenv::lastSnackBar(detail.dialog), ApiTexts::timeout);
    QTest::mouseClick(detail.dialog->closeButton(), Qt::LeftButton);
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(finished.first().first().toInt(), int(QDialog::Accepted));
  }

  // Read again and still open, the payment did not reach the server: the next tap sends it with
  // the first key; a refusal with an answer leaves a later tap a key of its own.
  void aRetriedCashPaymentKeepsItsKey() {
    Detail detail(detailReply("open"));
    testenv::timeOutNextCall(detail.server, *detail.auth, "POST", "/api/invoices/7/pay");
    detail.dialog->cashButton()->click();
    QTRY_COMPARE(detail.server.requestsTo("/api/invoices/7").size(), 2);
    QTRY_VERIFY(!detail.dialog->cashButton()->isBusy());
    detail.server.onJson("POST", "/api/invoices/7/pay", R"({"success":false,"message":"Kasa kapalı"})", 422);
    detail.dialog->cashButton()->click();
    QTRY_COMPARE(testenv::lastSnackBar(detail.dialog), QStringLiteral("Kasa kapalı"));
    detail.dialog->cashButton()->click();
    QTRY_COMPARE(detail.server.requestsTo("/api/invoices/7/pay").size(), 3);
    const QList<LoggedRequest> pays = detail.server.requestsTo("/api/invoices/7/pay");
    const QByteArray first = pays[0].headers.value("idempotency-key");
    QCOMPARE(first.size(), 32);
    QCOMPARE(pays[1].headers.value("idempotency-key"), first);
    QCOMPARE(pays[1].body, pays[0].body);
    QVERIFY(pays[2].headers.value("idempotency-key") != first);
  }

  // A refund whose reply does not come in time may have been booked: "Vazgeç" on the refund brings
  // the invoice as it now stands into the detail, and the detail closes as changed.
  void aTimedOutRefundShowsTheInvoiceAsItNowIs() {
    Detail detail(detailReply("paid"));
    QPointer<RefundDialog> refund = detail.openRefund();
    QVERIFY(refund);
    QTest::mouseClick(refund->moneyReturnedBox(), Qt::LeftButton);
    testenv::typeInto(refund->reasonField(), QStringLiteral("Renk tutmadı"));
    detail.server.onJson("GET", "/api/invoices/7", detailReply("refunded"));
    testenv::timeOutNextCall(detail.server, *detail.auth, "POST", "/api/invoices/7/refund");
    QTest::mouseClick(refund->saveButton(), Qt::LeftButton);
    QTRY_COMPARE(refund->errorLabel()->text(), ApiTexts::timeout);
    QCOMPARE(detail.server.requestsTo("/api/invoices/7/refund").first().headers.value("idempotency-key").size(), 32);
    QTest::mouseClick(refund->cancelButton(), Qt::LeftButton);
    QTRY_VERIFY(!refund);
    QTRY_COMPARE(detail.dialog->shownLines().value(1), QStringLiteral("Durum: refunded"));
    QCOMPARE(detail.offered(), QStringList({"Kapat"}));
    QSignalSpy finished(detail.dialog.data(), &QDialog::finished);
    QTest::mouseClick(detail.dialog->closeButton(), Qt::LeftButton);
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(finished.first().first().toInt(), int(QDialog::Accepted));
  }

  // The refund needs the money-returned box before it can be saved and a reason after; sent with
  // the defaults it is cash, no stock, confirmed; a refusal shows under the boxes; a saved
  // refund closes both dialogs with true.
  void aRefundIsCheckedSentAndClosesBoth() {
    Detail detail(detailReply("partial"));
    RefundDialog* refund = detail.openRefund();
    QVERIFY(refund);
    QCOMPARE(refund->noticeLabel()->text(),
             QStringLiteral("₺500,00 tutarındaki tahsilatın tamamı iade olarak kaydedilecek ve adisyon kapanacak. "
                            "Bankadan otomatik para transferi yapılmaz."));
    QStringList methods;
    for (int i = 0; i < refund->methodChoice()->count(); ++i) methods << refund->methodChoice()->itemText(i);
    QCOMPARE(methods, QStringList({"Nakit", "Kart", "Havale", "Diğer"}));
    QVERIFY(!refund->saveButton()->isEnabled());
    QTest::mouseClick(refund->moneyReturnedBox(), Qt::LeftButton);
    QVERIFY(refund->saveButton()->isEnabled());
    testenv::typeInto(refund->reasonField(), QStringLiteral("   "));
    QTest::mouseClick(refund->saveButton(), Qt::LeftButton);
    QCOMPARE(refund->errorLabel()->text(), QStringLiteral("İade nedeni girin."));
    QVERIFY(detail.server.requestsTo("/api/invoices/7/refund").isEmpty());
    testenv::shot(refund, "refund_dialog");

    FakeReply refused;
    refused.delayMs = 300;
    refused.status = 422;
    refused.body = R"({"success":false,"message":"İade edilecek tahsilat yok"})";
    detail.server.on("POST", "/api/invoices/7/refund", refused);
    testenv::typeInto(refund->reasonField(), QStringLiteral(" Renk tutmadı "));
    QTest::mouseClick(refund->saveButton(), Qt::LeftButton);
    QCOMPARE(refund->saveButton()->text(), QStringLiteral("Kaydediliyor…"));
    QVERIFY(!refund->cancelButton()->isEnabled());
    refund->reject();
    detail.dialog->reject();
    QVERIFY(refund->isVisible() && detail.dialog->isVisible());
    QTRY_COMPARE(refund->errorLabel()->text(), QStringLiteral("İade nedeni girin."));  // the earlier error stays
    QTRY_COMPARE(refund->errorLabel()->text(), QStringLiteral("İade edilecek tahsilat yok"));
    QVERIFY(refund->saveButton()->isEnabled());
    QCOMPARE(detail.server.requestsTo("/api/invoices/7/refund").last().body,
             QByteArray(R"({"reason":"Renk tutmadı","method":"cash","return_stock":false,"confirmed_return":true})"));

    detail.server.onJson("POST", "/api/invoices/7/refund", R"({"success":true})");
    refund->methodChoice()->setCurrentIndex(2);
    emit refund->methodChoice()->activated(2);
    QTest::mouseClick(refund->returnStockBox(), Qt::LeftButton);
    QSignalSpy closed(detail.dialog.data(), &QDialog::finished);
    QTest::mouseClick(refund->saveButton(), Qt::LeftButton);
    QVERIFY(closed.wait());
    QCOMPARE(closed.first().first().toInt(), int(QDialog::Accepted));
    QCOMPARE(detail.server.requestsTo("/api/invoices/7/refund").last().body,
             QByteArray(R"({"reason":"Renk tutmadı","method":"transfer","return_stock":true,"confirmed_return":true})"));
  }
};

TENVALO_TEST_MAIN(InvoiceDetailDialogTest)
#include "invoice_detail_dialog.moc"
