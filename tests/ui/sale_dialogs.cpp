// The two sale dialogs against a scripted server: the cart, the customer and staff of a customer
// sale, the checks before paying, the exact bodies sent, and a payment that fails or times out.
#include "views/sales/customer_sale_dialog.h"
#include "views/sales/retail_sale_dialog.h"

#include "core/clock.h"
#include "support/fake_http_server.h"
#include "support/json_text.h"
#include "support/runner/test_main.h"
#include "support/sessions.h"
#include "support/test_env.h"
#include "support/ui/list_pages.h"
#include "support/ui/shot.h"
#include "support/ui/widgets.h"
#include "tenvalo_app.h"
#include "ui/form_dialog_frame.h"
#include "ui/record_list.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QRegularExpression>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>

#include <memory>

namespace {

const QByteArray kProducts =
    R"({"success":true,"products":[{"id":11,"name":"Kırmızı Oje","sale_price":"90.00","stock_qty":12},)"
    R"({"id":12,"name":"Argan Yağlı Şampuan","sale_price":450,"stock_qty":3},{"id":"x","name":"Bozuk"}]})";
const QByteArray kServices =
    R"({"success":true,"services":[{"id":21,"name":"Saç Kesimi","price":"350.5"},)"
    R"({"id":22,"name":"Manikür","price":300},{"id":23,"name":"SAÇ Boyama","price":1250}]})";
const QByteArray kStaff =
    R"({"success":true,"staff":[{"id":1,"full_name":"Zeynep Arslan","is_active":1},)"
    R"({"id":2,"full_name":"Burak Demir","is_active":true},{"id":3,"full_name":"Eski Personel","is_active":0}]})";
const QByteArray kKemal =
    R"({"success":true,"customers":[{"id":5,"full_name":"Kemal Yılmaz","phone":"0541 345 67 89"}]})";
const QByteArray kCreated = R"({"success":true,"invoice":{"id":77,"invoice_no":"ADS-000077"}})";

QString bodyOf(const LoggedRequest& request) { return QString::fromUtf8(request.body); }

// The requests that change something, as "POST /api/invoices".
QStringList writes(const FakeHttpServer& server) {
  QStringList out;
  for (const LoggedRequest& r : testenv::writesTo(server)) out << QString::fromLatin1(r.method + ' ' + r.path());
  return out;
}

void clickItem(QListWidget* list, int row) {
  QTRY_VERIFY(list->isVisible() && list->count() > row);
  const QRect rect = list->visualItemRect(list->item(row));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
}

struct Sale {
  testenv::Sandbox sandbox;
  FakeHttpServer server;
  std::unique_ptr<AuthService> auth;
  QWidget host;

  Sale() {
    server.onJson("GET", "/api/products", kProducts);
    server.onJson("GET", "/api/services", kServices);
    server.onJson("GET", "/api/staff", kStaff);
    server.onJson("GET", "/api/customers", kKemal);
    server.onJson("POST", "/api/invoices", kCreated);
    auth = sandbox.auth(server.baseUrl());
    testenv::showAt(&host);
  }
  template <typename Dialog>
  Dialog* open() {
    auto* dialog = new Dialog(*auth, &host);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    (void)QTest::qWaitForWindowExposed(dialog);
    return dialog;
  }
  // Types a product's name and taps its first result.
  void addProduct(RetailSaleDialog* dialog, const QString& text, int row = 0) {
    const int before = server.requestsTo("/api/products").size();
    testenv::typeInto(dialog->searchField(), text);
    QTRY_VERIFY(server.requestsTo("/api/products").size() > before);
    clickItem(dialog->resultList(), row);
  }
  void addItem(CustomerSaleDialog* dialog, const QString& text, int row = 0) {
    testenv::typeInto(dialog->itemField(), text);
    clickItem(dialog->itemResults(), row);
  }
  void chooseKemal(CustomerSaleDialog* dialog) {
    testenv::typeInto(dialog->customerField(), QStringLiteral("kem"));
    clickItem(dialog->customerResults(), 0);
    QVERIFY(dialog->customerBox()->isVisible());
  }
  static void chooseStaff(CustomerSaleDialog* dialog, const QString& name) {
    QComboBox* staff = dialog->staffChoice();
    QTRY_VERIFY(staff->findText(name) >= 0);
    staff->setCurrentIndex(staff->findText(name));
    emit staff->activated(staff->currentIndex());
  }
  static void tap(SaleDialogFrame* dialog, const char* code) {
    QTest::mouseClick(dialog->paymentPanel()->tile(QString::fromLatin1(code)), Qt::LeftButton);
  }
};

}  // namespace

class SaleDialogsTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { TenvaloApp::prepareApplication(); }

  // A product tapped three times is one line of three; the total is qty × price; the retail body
  // has no customer and no staff, the payment names the tile's method only.
  void aRetailSaleSendsItsExactBodies() {
    Sale sale;
    QPointer<RetailSaleDialog> dialog = sale.open<RetailSaleDialog>();
    QCOMPARE(dialog->paymentPanel()->titles(), QStringList({"Nakit", "Kredi Kartı", "Banka Havale"}));
    QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("emptyCart"))->text(), QStringLiteral("Sepet boş — ürün arayıp ekleyin"));
    sale.addProduct(dialog, QStringLiteral("oje"));
    QTRY_COMPARE(sale.server.requestsTo("/api/products").last().query(), QByteArray("q=oje"));
    QVERIFY(dialog->searchField()->text().isEmpty());
    sale.addProduct(dialog, QStringLiteral("oje"));
    sale.addProduct(dialog, QStringLiteral(" oje "));
    sale.addProduct(dialog, QStringLiteral("şampuan"), 1);
    QCOMPARE(dialog->state().cart.size(), 2);
    QCOMPARE(dialog->cartView()->rowTexts(0).mid(0, 2), QStringList({"Kırmızı Oje", "3 x ₺90,00"}));
    QCOMPARE(dialog->totalLabel()->text(), QStringLiteral("Toplam: ₺720,00"));
    testenv::shot(dialog, "retail_sale_cart");

    Sale::tap(dialog, "card");
    QTRY_VERIFY(!dialog);
    QCOMPARE(writes(sale.server), QStringList({"POST /api/invoices", "POST /api/invoices/77/pay"}));
    QCOMPARE(bodyOf(sale.server.requestsTo("/api/invoices").last()),
             QStringLiteral(R"({"notes":"Perakende ürün satışı","items":[)"
                            R"({"item_type":"product","ref_id":11,"name":"Kırmızı Oje","qty":3,"unit_price":90.0},)"
                            R"({"item_type":"product","ref_id":12,"name":"Argan Yağlı Şampuan","qty":1,"unit_price":450.0}]})"));
    QCOMPARE(bodyOf(sale.server.requestsTo("/api/invoices/77/pay").last()), QStringLiteral(R"({"method":"card"})"));
  }

  // An empty cart pays nothing; a reply with only invoice_id is enough, one with no id stops
  // before the payment.
  void retailRefusalsAndTheInvoiceId() {
    Sale sale;
    QPointer<RetailSaleDialog> dialog = sale.open<RetailSaleDialog>();
    Sale::tap(dialog, "cash");
    QCOMPARE(dialog->errorLabel()->text(), QStringLiteral("En az bir ürün ekleyin"));
    QVERIFY(writes(sale.server).isEmpty());

    sale.addProduct(dialog, QStringLiteral("oje"));
    sale.addProduct(dialog, QStringLiteral("şampuan"), 1);
    QVERIFY(testenv::clickRowAction(dialog->cartView(), 1, RowAction::remove));
    QCOMPARE(dialog->state().cart.size(), 1);
    QCOMPARE(dialog->totalLabel()->text(), QStringLiteral("Toplam: ₺90,00"));
    sale.server.onJson("POST", "/api/invoices", R"({"success":true,"invoice":{"invoice_no":"ADS-1"}})");
    Sale::tap(dialog, "cash");
    QTRY_COMPARE(dialog->errorLabel()->text(), QStringLiteral("Adisyon oluşturulamadı"));
    QCOMPARE(writes(sale.server), QStringList({"POST /api/invoices"}));

    sale.server.onJson("POST", "/api/invoices", R"({"success":true,"invoice_id":"78"})");
    Sale::tap(dialog, "cash");
    QTRY_VERIFY(!dialog);
    QCOMPARE(writes(sale.server).last(), QStringLiteral("POST /api/invoices/78/pay"));
  }

  // The pay call refused after the invoice exists: the message shows, the cart is fixed, and the
  // next tap pays that invoice without creating another.
  void aRefusedPaymentIsRetriedOnTheSameInvoice() {
    Sale sale;
    QPointer<RetailSaleDialog> dialog = sale.open<RetailSaleDialog>();
    sale.addProduct(dialog, QStringLiteral("oje"));
    sale.server.onJson("POST", "/api/invoices/77/pay", R"({"success":false,"message":"Ödeme alınamadı"})", 422);
    Sale::tap(dialog, "cash");
    QTRY_COMPARE(dialog->errorLabel()->text(), QStringLiteral("Ödeme alınamadı"));
    QVERIFY(dialog->isVisible());
    QVERIFY(!dialog->searchField()->isEnabled());
    QVERIFY(dialog->cartView()->actionRect(0, RowAction::remove).isEmpty());  // the invoice's lines stay
    QCOMPARE(dialog->state().cart.size(), 1);
    testenv::shot(dialog, "retail_sale_refused");
    sale.server.onJson("POST", "/api/invoices/77/pay", R"({"success":true})");
    Sale::tap(dialog, "transfer");
    QTRY_VERIFY(!dialog);
    QCOMPARE(writes(sale.server),
             QStringList({"POST /api/invoices", "POST /api/invoices/77/pay", "POST /api/invoices/77/pay"}));
    QCOMPARE(bodyOf(sale.server.requestsTo("/api/invoices/77/pay").last()), QStringLiteral(R"({"method":"transfer"})"));
  }

  // The pay call times out: the next tap first reads the invoice; found paid, the dialog closes as
  // after a sale and nothing more is written.
  void aTimedOutPaymentFoundPaidEndsTheSale() {
    Sale sale;
    QPointer<RetailSaleDialog> dialog = sale.open<RetailSaleDialog>();
    sale.addProduct(dialog, QStringLiteral("oje"));
    // The pay call alone times out: the create before it keeps the app's time-out.
    sale.server.onDynamic("POST", "/api/invoices", [&sale](const LoggedRequest&) {
      testenv::timeOutNextCall(sale.server, *sale.auth, "POST", "/api/invoices/77/pay");
      return FakeReply{.body = kCreated};
    });
    Sale::tap(dialog, "cash");
    QTRY_COMPARE(dialog->errorLabel()->text(), ApiTexts::timeout);
    sale.server.onJson("GET", "/api/invoices/77", R"({"success":true,"invoice":{"id":77,"status":"paid"}})");
    Sale::tap(dialog, "cash");
    QTRY_VERIFY(!dialog);
    QCOMPARE(writes(sale.server), QStringList({"POST /api/invoices", "POST /api/invoices/77/pay"}));
    QCOMPARE(sale.server.requestsTo("/api/invoices/77").size(), 1);
  }

  // Each create and payment carries a key. The invoice's create times out: the next tap sends it
  // again with the first key and the same body; a cart changed meanwhile is another request with
  // a key of its own, and the payment that follows has its own too.
  void aTimedOutCreateIsRetriedWithItsKey() {
    Sale sale;
    QPointer<RetailSaleDialog> dialog = sale.open<RetailSaleDialog>();
    sale.addProduct(dialog, QStringLiteral("oje"));
    const auto creates = [&sale] { return sale.server.requestsTo("/api/invoices"); };
    for (int count : {1, 2}) {
      testenv::timeOutNextCall(sale.server, *sale.auth, "POST", "/api/invoices", FakeReply{.body = kCreated});
      Sale::tap(dialog, "cash");
      QTRY_COMPARE(creates().size(), count);
      QTRY_VERIFY(!dialog->paymentPanel()->isBusy());
      QCOMPARE(dialog->errorLabel()->text(), ApiTexts::timeout);
    }
    sale.addProduct(dialog, QStringLiteral("şampuan"), 1);
    sale.server.on("POST", "/api/invoices", FakeReply{.body = kCreated});
    Sale::tap(dialog, "cash");
    QTRY_VERIFY(!dialog);
    const QList<LoggedRequest> sent = creates();
    QCOMPARE(sent.size(), 3);
    const QByteArray first = sent[0].headers.value("idempotency-key");
    QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(QString::fromLatin1(first)).hasMatch());
    QCOMPARE(sent[1].headers.value("idempotency-key"), first);
    QCOMPARE(sent[1].body, sent[0].body);
    QVERIFY(sent[2].body != sent[0].body);
    QVERIFY(sent[2].headers.value("idempotency-key") != first);
    const QByteArray pay = sale.server.requestsTo("/api/invoices/77/pay").value(0).headers.value("idempotency-key");
    QCOMPARE(pay.size(), 32);
    QVERIFY(pay != first && pay != sent[2].headers.value("idempotency-key"));
  }

  // While a payment runs no tile reacts, and neither the close icon nor Escape closes the dialog.
  void aRunningPaymentLocksTheDialog() {
    Sale sale;
    QPointer<RetailSaleDialog> dialog = sale.open<RetailSaleDialog>();
    sale.addProduct(dialog, QStringLiteral("oje"));
    FakeReply slow;
    slow.delayMs = 600;
    slow.body = kCreated;
    sale.server.on("POST", "/api/invoices", slow);
    Sale::tap(dialog, "cash");
    QTRY_VERIFY(dialog->paymentPanel()->isBusy());
    Sale::tap(dialog, "card");
    QTest::mouseClick(dialog->titleBar()->closeButton(), Qt::LeftButton);
    QTest::keyClick(dialog, Qt::Key_Escape);
    dialog->reject();
    QVERIFY(dialog && dialog->isVisible());
    QTRY_VERIFY(!dialog);
    QCOMPARE(writes(sale.server), QStringList({"POST /api/invoices", "POST /api/invoices/77/pay"}));
    QCOMPARE(bodyOf(sale.server.requestsTo("/api/invoices/77/pay").last()), QStringLiteral(R"({"method":"cash"})"));
  }

  // The checks run in their order: customer, staff, cart.
  void customerSaleChecksInOrder() {
    Sale sale;
    QPointer<CustomerSaleDialog> dialog = sale.open<CustomerSaleDialog>();
    QTRY_COMPARE(dialog->staffChoice()->count(), 3);  // "Seçiniz" and the two active members
    QCOMPARE(dialog->staffChoice()->itemText(0), QStringLiteral("Seçiniz"));
    QCOMPARE(dialog->paymentPanel()->titles(), QStringList({"Nakit", "Kredi Kartı", "Banka Havale", "Bakiye Ekle"}));
    Sale::tap(dialog, "cash");
    QCOMPARE(dialog->errorLabel()->text(), QStringLiteral("Müşteri seçin veya yeni müşteri oluşturun"));
    sale.chooseKemal(dialog);
    QCOMPARE(dialog->customerBoxName()->text(), QStringLiteral("Kemal Yılmaz"));
    Sale::tap(dialog, "cash");
    QCOMPARE(dialog->errorLabel()->text(), QStringLiteral("Personel seçin"));
    Sale::chooseStaff(dialog, QStringLiteral("Zeynep Arslan"));
    Sale::tap(dialog, "cash");
    QCOMPARE(dialog->errorLabel()->text(), QStringLiteral("En az bir hizmet veya ürün ekleyin"));
    QVERIFY(writes(sale.server).isEmpty());
  }

  // Each tap adds a line of its own with the member chosen then; a line added with none gets the
  // member chosen at payment. The service search is case-blind and matches inside names.
  void customerSaleLinesKeepTheirStaff() {
    Sale sale;
    QPointer<CustomerSaleDialog> dialog = sale.open<CustomerSaleDialog>();
    sale.chooseKemal(dialog);
    QTRY_COMPARE(sale.server.requestsTo("/api/customers").last().query(), QByteArray("q=kem"));
    sale.addItem(dialog, QStringLiteral("saç"));
    QCOMPARE(dialog->itemResults()->count(), 0);  // emptied after the tap
    testenv::typeInto(dialog->itemField(), QStringLiteral("saç"));
    QTRY_COMPARE(dialog->itemResults()->count(), 2);  // "Saç Kesimi" and "SAÇ Boyama"
    clickItem(dialog->itemResults(), 0);
    Sale::chooseStaff(dialog, QStringLiteral("Zeynep Arslan"));
    QTest::mouseClick(dialog->productChip(), Qt::LeftButton);
    QCOMPARE(dialog->itemField()->placeholderText(), QStringLiteral("Ürün arayın..."));
    sale.addItem(dialog, QStringLiteral("oje"));
    Sale::chooseStaff(dialog, QStringLiteral("Burak Demir"));
    QCOMPARE(dialog->state().cart.size(), 3);
    QCOMPARE(dialog->cartView()->rowTexts(0).mid(0, 2), QStringList({"Saç Kesimi", "service · ₺350,50"}));
    QCOMPARE(dialog->totalLabel()->text(), QStringLiteral("Toplam: ₺791,00"));
    dialog->setInvoiceDate(QDate(2026, 3, 10));
    QCOMPARE(dialog->dateField()->text(), QStringLiteral("10.03.2026"));
    testenv::shot(dialog, "customer_sale_cart");

    Sale::tap(dialog, "other");
    QTRY_VERIFY(!dialog);
    QCOMPARE(writes(sale.server), QStringList({"POST /api/invoices", "POST /api/invoices/77/pay"}));
    QCOMPARE(bodyOf(sale.server.requestsTo("/api/invoices").last()),
             QStringLiteral(R"({"customer_id":5,"notes":"Direkt kasa satışı · 10.03.2026","items":[)"
                            R"({"item_type":"service","ref_id":21,"name":"Saç Kesimi","qty":1,"unit_price":350.5,"staff_id":2},)"
                            R"({"item_type":"service","ref_id":21,"name":"Saç Kesimi","qty":1,"unit_price":350.5,"staff_id":2},)"
                            R"({"item_type":"product","ref_id":11,"name":"Kırmızı Oje","qty":1,"unit_price":90.0,"staff_id":1}]})"));
    QCOMPARE(bodyOf(sale.server.requestsTo("/api/invoices/77/pay").last()), QStringLiteral(R"({"method":"other"})"));
  }

  // Under the pointer the header's close icon still stands out from its ground.
  void theCloseIconShowsUnderThePointer() {
    Sale sale;
    QPointer<RetailSaleDialog> dialog = sale.open<RetailSaleDialog>();
    QToolButton* close = dialog->titleBar()->closeButton();
    // The offscreen platform sends no enter events: the pointer is put over the icon by hand.
    close->setAttribute(Qt::WA_UnderMouse, true);
    close->update();
    const QImage image = dialog->titleBar()->grab(close->geometry()).toImage();
    const int ground = qGray(image.pixel(4, image.height() / 2));
    int contrast = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) contrast = qMax(contrast, qAbs(qGray(image.pixel(x, y)) - ground));
    QVERIFY2(contrast > 100, qPrintable(QString::number(contrast)));
    testenv::shot(dialog->titleBar(), "sale_close_hovered");
  }

  // A found service or product shows its price at the right of its row, level with its name.
  void itemPricesStandAtTheRight() {
    Sale sale;
    QPointer<CustomerSaleDialog> dialog = sale.open<CustomerSaleDialog>();
    for (const bool services : {true, false}) {
      const char* kind = services ? "services" : "products";
      QTest::mouseClick(services ? dialog->serviceChip() : dialog->productChip(), Qt::LeftButton);
      testenv::typeInto(dialog->itemField(), QStringLiteral("a"));
      QListWidget* list = dialog->itemResults();
      QTRY_VERIFY(list->isVisible() && list->count() > 0);
      const QRect row = list->visualItemRect(list->item(0));
      const QImage image = list->viewport()->grab(row).toImage();
      const QColor ground = image.pixelColor(image.width() / 2, image.height() / 2);
      // Ink in the row's last quarter; the row is one line high, so that ink is level with the name.
      bool inkAtRight = false;
      for (int y = 0; y < image.height() && !inkAtRight; ++y)
        for (int x = image.width() * 3 / 4; x < image.width() && !inkAtRight; ++x)
          inkAtRight = qGray(image.pixel(x, y)) < qGray(ground.rgb()) - 80;
      QVERIFY2(inkAtRight, kind);
      QVERIFY2(row.height() < 2 * list->fontMetrics().height() + 4, kind);
      testenv::shot(dialog, services ? "customer_sale_services" : "customer_sale_products");
    }
  }

  // One letter searches nothing; an unknown name becomes a new customer after the pause, which
  // then needs a phone and is created first. Refused later, the created customer stays the
  // sale's, so a further tap creates no second one.
  void aNewCustomerIsCreatedOnce() {
    Sale sale;
    QPointer<CustomerSaleDialog> dialog = sale.open<CustomerSaleDialog>();
    sale.server.onJson("GET", "/api/customers", R"({"success":true,"customers":[]})");
    testenv::typeInto(dialog->customerField(), QStringLiteral("A"));
    QVERIFY(!dialog->searchTimer()->isActive());
    testenv::requestsAnswered();
    QVERIFY(sale.server.requestsTo("/api/customers").isEmpty());
    testenv::typeInto(dialog->customerField(), QStringLiteral("Ayla Su "));
    QSignalSpy answered(dialog.data(), &CustomerSaleDialog::customerSearchAnswered);
    QVERIFY(answered.wait());
    QCOMPARE(sale.server.requestsTo("/api/customers").size(), 1);
    QVERIFY(dialog->state().newCustomer);
    QCOMPARE(dialog->customerBoxName()->text(), QStringLiteral("Ayla Su"));
    QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("customerKind"))->text(),
             QStringLiteral("Yeni müşteri olarak kaydedilecek"));
    Sale::chooseStaff(dialog, QStringLiteral("Burak Demir"));
    sale.addItem(dialog, QStringLiteral("manikür"));
    Sale::tap(dialog, "cash");
    QCOMPARE(dialog->errorLabel()->text(), QStringLiteral("Yeni müşteri için telefon gerekli"));
    testenv::typeInto(dialog->phoneField(), QStringLiteral("0532 111 22 33"));

    sale.server.onJson("POST", "/api/customers", R"({"success":true,"customer":{"id":"31"}})");
    sale.server.onJson("POST", "/api/invoices", R"({"success":false,"message":"Yetersiz stok"})", 422);
    Sale::tap(dialog, "cash");
    QTRY_COMPARE(dialog->errorLabel()->text(), QStringLiteral("Yetersiz stok"));
    QCOMPARE(bodyOf(sale.server.requestsTo("/api/customers").last()),
             QStringLiteral(R"({"full_name":"Ayla Su","phone":"0532 111 22 33"})"));
    QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("customerKind"))->text(), QStringLiteral("Kayıtlı müşteri"));

    sale.server.onJson("POST", "/api/invoices", kCreated);
    Sale::tap(dialog, "cash");
    QTRY_VERIFY(!dialog);
    QCOMPARE(writes(sale.server), QStringList({"POST /api/customers", "POST /api/invoices", "POST /api/invoices",
                                               "POST /api/invoices/77/pay"}));
    QVERIFY(bodyOf(sale.server.requestsTo("/api/invoices").last()).startsWith(QStringLiteral(R"({"customer_id":31,)")));
  }
};

TENVALO_TEST_MAIN(SaleDialogsTest)
#include "sale_dialogs.moc"
