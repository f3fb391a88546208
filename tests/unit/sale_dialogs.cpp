/*
 * Drives the states behind the retail and the customer sale dialog without a window or a network.
 * A sale fills its cart, pay() checks it and starts the payment, nextRequest() then gives the call
 * to send, and stepDone() or stepFailed() feeds the reply back until the payment has finished or
 * failed. The order of calls is customer if new, then invoice, then pay, and the ids from one
 * reply go into the next request. After a failure a further pay() resumes at the step that is
 * still open, so nothing is created twice.
 */
#include "core/sales/sale_dialogs.h"
#include "services/api_exception.h"
#include "support/json_text.h"
#include "support/runner/test_main.h"

namespace {
// Ids and prices come both as numbers and as texts here; the request bodies below expect numbers
// for all of them.
const Json kShampoo = parsed(R"({"id":3,"name":"Şampuan","sale_price":"120.50","stock_qty":4})");
const Json kMask = parsed(R"({"id":"4","name":"Maske","sale_price":80})");
const Json kCut = parsed(R"({"id":10,"name":"Saç Kesimi","price":150})");
const Json kColour = parsed(R"({"id":11,"name":"Boya","price":"400.25"})");

// One line per request: method, path and, if there is one, the body. A GET carries no body in
// these tests and ends after its path.
QString requestText(const std::optional<SaleRequest>& request) {
  if (!request) return QStringLiteral("none");
  const QString method = request->kind == SaleRequest::Kind::get ? QStringLiteral("GET ") : QStringLiteral("POST ");
  return method + request->path + (request->body.is_null() ? QString() : QLatin1Char(' ') + dumped(request->body));
}

// A customer sale with Ayşe chosen, staff 7 chosen and one cut in the cart.
CustomerSaleDialogState readyCustomerSale() {
  CustomerSaleDialogState s(QDate(2030, 3, 18));
  s.chooseCustomer(parsed(R"({"id":21,"full_name":"Ayşe Kaya","phone":"0555"})"));
  // Set before addItem, so the cut's line carries staff 7 itself.
  s.staffId = 7;
  s.addItem(kCut);
  return s;
}

// Runs a sale's steps against canned replies (a text starting with "!" is a failure's message);
// gives the requests sent, one a line.
template <typename State>
QStringList drive(State& s, const QString& method, const QStringList& replies) {
  QStringList sent;
  // A refused pay gives an empty list, so a caller comparing requests notices it.
  if (!s.pay(method)) return sent;
  for (const auto& reply : replies) {
    const auto request = s.nextRequest();
    // Replies may outnumber the requests. When the invoice is found already paid, for instance,
    // the sale ends after the GET and the second reply is left over.
    if (!request) break;
    sent << requestText(request);
    if (reply.startsWith(QLatin1Char('!')))
      s.stepFailed(reply.mid(1));
    else
      s.stepDone(parsed(reply.toUtf8().constData()));
  }
  return sent;
}
}  // namespace

class SaleDialogsTest : public QObject {
  Q_OBJECT
 private slots:
  void retailRepeatAddsOneAndCustomerSaleAddsLines() {
    RetailSaleDialogState retail;
    QVERIFY(retail.addProduct(kShampoo));
    QVERIFY(retail.addProduct(kShampoo));
    // The same id at a new price reprices the whole line: three pieces at 100.00 make 300.00, or
    // 30000 kuruş.
    QVERIFY(retail.addProduct(parsed(R"({"id":3,"name":"Şampuan","sale_price":100})")));
    // An id that is no number is refused, while the text "4" of kMask is accepted.
    QVERIFY(!retail.addProduct(parsed(R"({"id":"x","name":"Kimliksiz"})")));
    QCOMPARE(retail.cart.size(), 1);
    QCOMPARE(retail.cart[0].qty, 3);
    QCOMPARE(retail.cart[0].quantityText(), QStringLiteral("3 x ₺100,00"));
    QCOMPARE(retail.total(), Kurus(30000));

    CustomerSaleDialogState sale(QDate(2030, 3, 18));
    QVERIFY(sale.addItem(kCut));
    // Unlike in the retail cart, a repeat is a line of its own with quantity 1.
    QVERIFY(sale.addItem(kCut));
    QCOMPARE(sale.cart.size(), 2);
    QCOMPARE(sale.cart[1].qty, 1);
    QCOMPARE(sale.cart[1].typeText(), QStringLiteral("service · ₺150,00"));
  }

  // Sums are exact in kuruş: ten lines of 0.10 make 1.00, not 0.9999.
  void totalsInKurus() {
    RetailSaleDialogState retail;
    // The ids 101 to 110 all differ, so these stay ten separate lines of 10 kuruş.
    for (int id = 101; id <= 110; ++id) retail.addProduct(Json{{"id", id}, {"name", "x"}, {"sale_price", 0.1}});
    QCOMPARE(retail.total(), Kurus(100));
    retail.addProduct(kShampoo);
    retail.addProduct(kMask);
    retail.addProduct(kMask);
    // 100 for the ten lines, 12050 for the shampoo at 120.50 and 16000 for two masks at 80.00.
    QCOMPARE(retail.total(), Kurus(100 + 12050 + 16000));
    // Index 0 is one of the 0.10 lines, so 10 kuruş go and 90 remain of the 100.
    QVERIFY(retail.removeLine(0));
    QCOMPARE(retail.total(), Kurus(90 + 12050 + 16000));
  }

  void retailBody() {
    RetailSaleDialogState retail;
    retail.addProduct(kShampoo);
    retail.addProduct(kMask);
    // Joins the first shampoo line, which keeps its place before the mask. A retail body names
    // neither customer nor staff.
    retail.addProduct(kShampoo);
    QCOMPARE(dumped(retail.invoiceBody()),
             QStringLiteral(R"({"notes":"Perakende ürün satışı","items":[)"
                            R"({"item_type":"product","ref_id":3,"name":"Şampuan","qty":2,"unit_price":120.5},)"
                            R"({"item_type":"product","ref_id":4,"name":"Maske","qty":1,"unit_price":80.0}]})"));
  }

  // A line keeps the member chosen when it was added; lines without one get the member chosen at
  // payment.
  void customerBodyStaffPerLine() {
    CustomerSaleDialogState s(QDate(2030, 3, 18));
    s.chooseCustomer(parsed(R"({"id":"21","full_name":"Ayşe Kaya"})"));
    // Added while no staff is chosen, so this line takes 6, the member chosen when the body is
    // built; the next two keep 5.
    s.addItem(kCut);
    s.staffId = 5;
    s.addItem(kColour);
    // Applies to lines added from here on; the two before it remain services.
    s.setItemType(SaleItemType::product);
    s.addItem(kMask);
    s.staffId = 6;
    QCOMPARE(dumped(s.invoiceBody()),
             QStringLiteral(R"({"customer_id":21,"notes":"Direkt kasa satışı · 18.03.2030","items":[)"
                            R"({"item_type":"service","ref_id":10,"name":"Saç Kesimi","qty":1,"unit_price":150.0,"staff_id":6},)"
                            R"({"item_type":"service","ref_id":11,"name":"Boya","qty":1,"unit_price":400.25,"staff_id":5},)"
                            R"({"item_type":"product","ref_id":4,"name":"Maske","qty":1,"unit_price":80.0,"staff_id":5}]})"));
  }

  // Each stage gets one step further than the one before, which fixes the order of the checks:
  // customer, name, phone, staff, cart.
  void refusals_data() {
    QTest::addColumn<int>("stage");
    QTest::addColumn<QString>("expected");
    QTest::newRow("nothing") << 0 << "Müşteri seçin veya yeni müşteri oluşturun";
    QTest::newRow("new customer without name") << 1 << "Yeni müşteri adı gerekli";
    QTest::newRow("new customer without phone") << 2 << "Yeni müşteri için telefon gerekli";
    QTest::newRow("customer chosen") << 3 << "Personel seçin";
    QTest::newRow("staff chosen") << 4 << "En az bir hizmet veya ürün ekleyin";
  }
  void refusals() {
    QFETCH(int, stage);
    QFETCH(QString, expected);
    CustomerSaleDialogState s(QDate(2030, 3, 18));
    if (stage == 1) {
      s.startNewCustomer("Can");
      // Blanks count as no name, although startNewCustomer was given one: the name is read from
      // this field when paying.
      s.customerText = "  ";
    }
    if (stage == 2) s.startNewCustomer(" Can Ak ");
    if (stage >= 3) s.chooseCustomer(parsed(R"({"id":21,"full_name":"Ayşe"})"));
    if (stage >= 4) s.staffId = 7;
    QVERIFY(!s.pay("cash"));
    QCOMPARE(*s.payment.error(), expected);
    // A refused pay must not leave a request behind.
    QCOMPARE(requestText(s.nextRequest()), QStringLiteral("none"));

    RetailSaleDialogState retail;
    QVERIFY(!retail.pay("cash"));
    QCOMPARE(*retail.payment.error(), QStringLiteral("En az bir ürün ekleyin"));
  }

  void retailPaysInTwoCalls() {
    RetailSaleDialogState s;
    s.addProduct(kMask);
    // The 31 from the first reply has to turn up in the path of the second request.
    const auto sent = drive(s, "card", {R"({"invoice":{"id":31}})", R"({})"});
    QCOMPARE(sent, QStringList({R"(POST /invoices {"notes":"Perakende ürün satışı","items":[{"item_type":"product","ref_id":4,"name":"Maske","qty":1,"unit_price":80.0}]})",
                                R"(POST /invoices/31/pay {"method":"card"})"}));
    QVERIFY(s.payment.finished());
    // A finished sale takes no second payment.
    QVERIFY(!s.pay("cash"));
  }

  void invoiceIdFromReply_data() {
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("sent");
    QTest::newRow("invoice_id only") << R"({"invoice_id":"32"})" << R"(POST /invoices/32/pay {"method":"cash"})";
    QTest::newRow("invoice object wins") << R"({"invoice":{"id":33},"invoice_id":1})" << R"(POST /invoices/33/pay {"method":"cash"})";
    // Without an id there is nothing to pay, so the sale stops with an error instead of sending a
    // request.
    QTest::newRow("neither") << R"({"invoice":{}})" << "none";
  }
  void invoiceIdFromReply() {
    QFETCH(QString, reply);
    QFETCH(QString, sent);
    RetailSaleDialogState s;
    s.addProduct(kMask);
    QVERIFY(s.pay("cash"));
    s.stepDone(parsed(reply.toUtf8().constData()));
    QCOMPARE(requestText(s.nextRequest()), sent);
    if (sent == "none") QCOMPARE(*s.payment.error(), QStringLiteral("Adisyon oluşturulamadı"));
  }

  // After a refused payment a further tap pays the invoice already created, with the new method.
  void failedPayRetrySendsOnlyPay() {
    auto s = readyCustomerSale();
    auto sent = drive(s, "cash", {R"({"invoice":{"id":40}})", "!Ödeme alınamadı"});
    QCOMPARE(sent.size(), 2);
    QCOMPARE(*s.payment.error(), QStringLiteral("Ödeme alınamadı"));
    QVERIFY(!s.payment.busy());
    // The retry sends just the pay call, so a change to the cart or customer could no longer reach
    // invoice 40; both are locked although the payment is not busy.
    QVERIFY(s.cartLocked());
    QVERIFY(!s.addItem(kColour));
    QVERIFY(!s.clearCustomer());
    sent = drive(s, "transfer", {R"({})"});
    QCOMPARE(sent, QStringList({R"(POST /invoices/40/pay {"method":"transfer"})"}));
    QVERIFY(s.payment.finished());
    QVERIFY(!s.payment.error());
  }

  // A pay that timed out may have gone through: the retry reads the invoice first.
  void timedOutPayRetry_data() {
    // stepFailed receives just a message, so its text is what tells an unclear outcome, a time-out
    // or a lost connection, from a plain refusal.
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("invoice");
    QTest::addColumn<QStringList>("sent");
    QTest::newRow("time-out, found paid") << ApiTexts::timeout << R"({"invoice":{"id":40,"status":"paid"}})"
                                          << QStringList({"GET /invoices/40"});
    QTest::newRow("time-out, still open") << ApiTexts::timeout << R"({"invoice":{"id":40,"status":"open"}})"
                                          << QStringList({"GET /invoices/40", R"(POST /invoices/40/pay {"method":"cash"})"});
    QTest::newRow("connection lost, found paid") << ApiTexts::noConnection << R"({"invoice":{"id":40,"status":"paid"}})"
                                                 << QStringList({"GET /invoices/40"});
    // A refusal is a definite answer, so the retry pays at once without reading.
    QTest::newRow("refusal: no read") << QStringLiteral("Adisyon zaten ödenmiş") << R"({})"
                                      << QStringList({R"(POST /invoices/40/pay {"method":"cash"})"});
  }
  void timedOutPayRetry() {
    QFETCH(QString, failure);
    QFETCH(QString, invoice);
    QFETCH(QStringList, sent);
    RetailSaleDialogState s;
    s.addProduct(kMask);
    // The first try uses card and the retry cash, so the open case also shows that the new method
    // is sent.
    drive(s, "card", {R"({"invoice_id":40})", QLatin1Char('!') + failure});
    QCOMPARE(*s.payment.error(), failure);
    QCOMPARE(drive(s, "cash", {invoice, R"({})"}), sent);
    QVERIFY(s.payment.finished());
  }

  // A failed read leaves the retry reading again, never creating.
  void failedReadReadsAgain() {
    RetailSaleDialogState s;
    s.addProduct(kMask);
    drive(s, "cash", {R"({"invoice_id":40})", QLatin1Char('!') + ApiTexts::timeout});
    QCOMPARE(drive(s, "cash", {QLatin1Char('!') + ApiTexts::noConnection}), QStringList({"GET /invoices/40"}));
    // This reply has no id; the status is enough, since the sale still knows it is invoice 40.
    QCOMPARE(drive(s, "cash", {R"({"invoice":{"status":"paid"}})"}), QStringList({"GET /invoices/40"}));
    QVERIFY(s.payment.finished());
  }

  // The customer created before a failure is the sale's customer from then on.
  void newCustomerPath() {
    CustomerSaleDialogState s(QDate(2030, 3, 18));
    // One letter starts no search; a longer text comes back trimmed as the text to search for.
    QVERIFY(!s.onCustomerQueryChanged("C"));
    QCOMPARE(*s.onCustomerQueryChanged(" Can Ak "), QStringLiteral("Can Ak"));
    QVERIFY(s.searching);
    // A search without hits switches to a new customer and keeps the typed name.
    s.customersFound("Can Ak", parsed(R"({"customers":[]})"));
    QVERIFY(s.newCustomer);
    QCOMPARE(s.customerBoxName(), QStringLiteral("Can Ak"));
    s.phoneText = " 05321112233 ";
    s.staffId = 7;
    s.addItem(kCut);
    // The customer is created as 88, then the invoice fails. The retry must start at the invoice
    // with 88, or the customer would be created twice.
    auto sent = drive(s, "other", {R"({"customer":{"id":88}})", "!Stok yetersiz"});
    QCOMPARE(sent, QStringList({R"(POST /customers {"full_name":"Can Ak","phone":"05321112233"})",
                                R"(POST /invoices {"customer_id":88,"notes":"Direkt kasa satışı · 18.03.2030","items":[{"item_type":"service","ref_id":10,"name":"Saç Kesimi","qty":1,"unit_price":150.0,"staff_id":7}]})"}));
    QVERIFY(!s.newCustomer);
    QCOMPARE(s.customerBoxName(), QStringLiteral("Can Ak"));
    sent = drive(s, "other", {R"({"invoice_id":90})", R"({})"});
    QCOMPARE(sent.size(), 2);
    QVERIFY(sent[0].startsWith(R"(POST /invoices {"customer_id":88,)"));
    QCOMPARE(sent[1], QStringLiteral(R"(POST /invoices/90/pay {"method":"other"})"));
  }

  void customerIdFromReply() {
    CustomerSaleDialogState s(QDate(2030, 3, 18));
    s.startNewCustomer("Can");
    s.phoneText = "0532";
    s.staffId = 7;
    s.addItem(kCut);
    // The replies run out before the pay call, so last() is the invoice request, with the text
    // "12" sent as a number.
    QCOMPARE(drive(s, "cash", {R"({"customer_id":"12"})", R"({"invoice_id":1})"}).last(),
             QStringLiteral(R"(POST /invoices {"customer_id":12,"notes":"Direkt kasa satışı · 18.03.2030","items":[{"item_type":"service","ref_id":10,"name":"Saç Kesimi","qty":1,"unit_price":150.0,"staff_id":7}]})"));
    CustomerSaleDialogState none(QDate(2030, 3, 18));
    none.startNewCustomer("Can");
    none.phoneText = "0532";
    none.staffId = 7;
    none.addItem(kCut);
    // Without an id the sale stops after one request. newCustomer stays set, so there is still no
    // customer to bill.
    QCOMPARE(drive(none, "cash", {R"({"customer":{}})", R"({})"}).size(), 1);
    QCOMPARE(*none.payment.error(), QStringLiteral("Müşteri oluşturulamadı"));
    QVERIFY(none.newCustomer);
  }

  // Taps while paying are ignored, and the dialog cannot close until the payment ends.
  void notClosableWhilePaying() {
    auto s = readyCustomerSale();
    QVERIFY(s.payment.canClose());
    QVERIFY(s.pay("cash"));
    QVERIFY(!s.payment.canClose());
    QVERIFY(!s.pay("card"));
    QVERIFY(!s.addItem(kColour));
    QCOMPARE(requestText(s.nextRequest()).left(15), QStringLiteral("POST /invoices "));
    s.stepDone(parsed(R"({"invoice_id":5})"));
    // Between the two calls the invoice exists but is unpaid, so the dialog has to stay open here
    // too.
    QVERIFY(!s.payment.canClose());
    s.stepFailed(ApiTexts::timeout);
    QVERIFY(s.payment.canClose());
  }

  void customerSearchAndItems() {
    CustomerSaleDialogState s(QDate(2030, 3, 18));
    s.onCustomerQueryChanged("ay");
    s.customersFound("ay", parsed(R"({"customers":[{"id":1,"full_name":"Ayşe"},5]})"));
    // The bare 5 is no customer and is skipped.
    QCOMPARE(s.customerResults.size(), size_t(1));
    QVERIFY(!s.newCustomerOffer());
    s.customersFound("ay", parsed(R"({"customers":[{"id":1,"full_name":"Ayşe"}]})"));
    // Too short to search: the old hits are cleared, but the sale does not switch to a new
    // customer.
    s.onCustomerQueryChanged("a");
    QVERIFY(s.customerResults.empty());
    QVERIFY(!s.newCustomer);

    // The number 1 and true mark active staff; the text "1" and a missing flag do not.
    s.staffLoaded(parsed(R"({"staff":[{"id":1,"is_active":1},{"id":2,"is_active":"1"},{"id":3,"is_active":true},{"id":4}]})"));
    QCOMPARE(dumped(s.staff), QStringLiteral(R"([{"id":1,"is_active":1},{"id":3,"is_active":true}])"));

    // No query at all for blanks differs from an empty one for services, which asks for the whole
    // list.
    QVERIFY(!s.itemQuery("  "));
    QVERIFY(s.itemQuery("sa")->empty());  // services are read whole and filtered here
    // The typed text is trimmed and found anywhere in the name, whatever its case, so "Kısa saç"
    // matches too. An item without a name is left out.
    s.itemsFound(" SAÇ", parsed(R"({"services":[{"id":10,"name":"Saç Kesimi"},{"id":11,"name":"Boya"},{"id":12,"name":"Kısa saç"},{"id":13}]})"));
    QCOMPARE(dumped(s.itemResults), QStringLiteral(R"([{"id":10,"name":"Saç Kesimi"},{"id":12,"name":"Kısa saç"}])"));
    // Dotted capitals match as the server matches them.
    for (const char* typed : {"kesim", "KESİM", "KESIM"}) {
      s.itemsFound(typed, parsed(R"({"services":[{"id":20,"name":"SAÇ KESİMİ ÖZEL"},{"id":21,"name":"Fön"}]})"));
      QCOMPARE(dumped(s.itemResults), QStringLiteral(R"([{"id":20,"name":"SAÇ KESİMİ ÖZEL"}])"));
    }
    s.setItemType(SaleItemType::product);
    QVERIFY(s.itemResults.empty());
    // Products are searched with the typed text, which goes trimmed into the query, unlike the
    // empty query for services.
    QCOMPARE(s.itemQuery(" sa ")->front().second, QStringLiteral("sa"));
  }
};

TENVALO_TEST_GUILESS_MAIN(SaleDialogsTest)
#include "sale_dialogs.moc"
