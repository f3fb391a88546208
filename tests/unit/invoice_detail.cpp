/*
 * Checks the state behind the invoice detail and refund dialogs, without any widget: which buttons
 * a status offers, the texts shown, and the request path and body of a payment or refund. Both
 * dialogs guard their write the same way: starting it succeeds once, and the dialog cannot close
 * until the call has ended. The detail state must be given its invoice through loaded() before it
 * offers anything, while the refund state takes its id and a ready-made amount text when built.
 */
#include "core/sales/invoice_detail.h"
#include "support/json_text.h"
#include "support/runner/test_main.h"

class InvoiceDetailTest : public QObject {
  Q_OBJECT
 private slots:
  // The status text alone decides both buttons. "partial" is the row with both, and a status
  // outside the known ones ("draft") gets neither.
  void buttonsPerStatus_data() {
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("refund");
    QTest::addColumn<bool>("cashPay");
    QTest::newRow("open") << "open" << false << true;
    QTest::newRow("paid") << "paid" << true << false;
    QTest::newRow("partial") << "partial" << true << true;
    QTest::newRow("cancelled") << "cancelled" << false << false;
    QTest::newRow("unknown") << "draft" << false << false;
  }
  void buttonsPerStatus() {
    QFETCH(QString, status);
    QFETCH(bool, refund);
    QFETCH(bool, cashPay);
    InvoiceDetailDialogState s(7);
    // Before loaded() there is no status, so a dialog still waiting for its reply offers no
    // button.
    QVERIFY(!s.offersRefund() && !s.offersCashPay());
    s.loaded(Json{{"invoice", {{"id", 7}, {"status", json::str(status)}}}});
    QCOMPARE(s.offersRefund(), refund);
    QCOMPARE(s.offersCashPay(), cashPay);
  }

  void texts() {
    // The total arrives as text and the paid amount as a number, yet both print as ₺300,50. The
    // bare 3 among the items is no record and gives no line, so three entries become two.
    const auto t = invoiceDetailText(parsed(R"({"id":7,"status":"paid","total":"300.5","paid_amount":300.5,
      "items":[{"name":"Saç Kesimi","total":150},{"name":"Boya","total":"150.50"},3]})"));
    QCOMPARE(t.title, QStringLiteral("#7"));
    QCOMPARE(t.customer, QStringLiteral("Misafir"));
    QCOMPARE(t.status, QStringLiteral("Durum: paid"));
    QCOMPARE(t.total, QStringLiteral("Toplam: ₺300,50"));
    QCOMPARE(t.paid, QStringLiteral("Ödenen: ₺300,50"));
    QCOMPARE(t.items, QStringList({"• Saç Kesimi — ₺150,00", "• Boya — ₺150,50"}));
    // An invoice number takes the place of the "#id" title, a null amount reads as zero, and a
    // missing item list gives no lines.
    const auto named = invoiceDetailText(parsed(R"({"id":8,"invoice_no":"A-8","customer_name":"Ayşe","paid_amount":null})"));
    QCOMPARE(named.title, QStringLiteral("A-8"));
    QCOMPARE(named.customer, QStringLiteral("Ayşe"));
    QCOMPARE(named.paidAmount, QStringLiteral("₺0,00"));
    QVERIFY(named.items.isEmpty());
    InvoiceDetailDialogState s(8);
    QCOMPARE(s.title(), QStringLiteral("Adisyon"));
  }

  // "Nakit Tahsil" is one request however often it is tapped while it runs.
  void cashPayOnceOnDoubleTap() {
    InvoiceDetailDialogState s(9);
    // Refused because nothing is loaded yet, not because a payment is running.
    QVERIFY(!s.startCashPay());
    s.loaded(parsed(R"({"invoice":{"id":9,"status":"open"}})"));
    QVERIFY(s.startCashPay());
    QVERIFY(!s.startCashPay());
    QVERIFY(!s.canClose());
    QCOMPARE(s.payPath(), QStringLiteral("/invoices/9/pay"));
    QCOMPARE(dumped(InvoiceDetailDialogState::cashPayBody()), QStringLiteral(R"({"method":"cash"})"));
    // A failed call must also end the running state. The status is still "open", so the payment
    // can be tried again.
    s.cashPayEnded(QStringLiteral("Ödeme alınamadı"), 422);
    QVERIFY(s.canClose());
    QVERIFY(s.startCashPay());
  }

  void refundBodies_data() {
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("method");
    QTest::addColumn<bool>("returnStock");
    QTest::addColumn<QString>("body");
    QTest::newRow("defaults") << " Memnun kalmadı " << "cash" << false
                              << R"({"reason":"Memnun kalmadı","method":"cash","return_stock":false,"confirmed_return":true})";
    QTest::newRow("stock back by card") << "Hatalı ürün" << "card" << true
                                        << R"({"reason":"Hatalı ürün","method":"card","return_stock":true,"confirmed_return":true})";
  }
  void refundBodies() {
    QFETCH(QString, reason);
    QFETCH(QString, method);
    QFETCH(bool, returnStock);
    QFETCH(QString, body);
    RefundDialogState s(12, "₺300,50");
    s.reason = reason;
    s.method = method;
    s.returnStock = returnStock;
    // Saving stays off until the user confirms that the money was handed back; the other fields do
    // not matter before that.
    QVERIFY(!s.saveEnabled());
    QVERIFY(!s.startSave());
    s.moneyReturned = true;
    QVERIFY(s.saveEnabled());
    const auto sent = s.startSave();
    QCOMPARE(dumped(*sent), body);
    QCOMPARE(s.path(), QStringLiteral("/invoices/12/refund"));
    QVERIFY(!s.canClose());
    QVERIFY(!s.saveEnabled());
    QCOMPARE(s.saveLabel(), QStringLiteral("Kaydediliyor…"));
    QVERIFY(!s.startSave());
  }

  void refundRefusals() {
    RefundDialogState s(12, "₺300,50");
    QCOMPARE(s.notice(), QStringLiteral("₺300,50 tutarındaki tahsilatın tamamı iade olarak kaydedilecek ve adisyon "
                                        "kapanacak. Bankadan otomatik para transferi yapılmaz."));
    s.moneyReturned = true;
    s.reason = "   ";
    // The blank reason is caught before anything is sent: the error is set but the state does not
    // turn busy, so the next attempt needs no saveFailed() in between.
    QVERIFY(!s.startSave());
    QCOMPARE(*s.error, QStringLiteral("İade nedeni girin."));
    QVERIFY(!s.busy());
    s.reason = "Neden";
    QVERIFY(s.startSave());
    // The server's text replaces the error and frees the dialog, while the typed reason stays for
    // another try.
    s.saveFailed("Adisyonda iade edilecek tahsilat yok");
    QCOMPARE(*s.error, QStringLiteral("Adisyonda iade edilecek tahsilat yok"));
    QVERIFY(s.canClose());
    QCOMPARE(s.reason, QStringLiteral("Neden"));
    QCOMPARE(s.saveLabel(), QStringLiteral("İadeyi kaydet"));
  }
};

TENVALO_TEST_GUILESS_MAIN(InvoiceDetailTest)
#include "invoice_detail.moc"
