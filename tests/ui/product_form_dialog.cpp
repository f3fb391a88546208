// The product dialog against the stand-in's demo salon, in a 1280 × 720 window: the bodies it
// sends for a new and an edited product, a passive brand kept, typed numbers refused, the stock
// operations with the server's answers and the latest movements, and what a desk sees of a refused
// save, a slow server and Enter in its fields.
#include "views/stock/product_form_dialog.h"

#include "support/runner/test_main.h"
#include "support/sessions.h"
#include "support/ui/list_pages.h"
#include "support/ui/shot.h"
#include "support/ui/widgets.h"
#include "support/ui/snack_bars.h"
#include "tenvalo_app.h"
#include "ui/form_kit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include <memory>

namespace {

using tenvalo::server::Fault;

struct ProductDialogDesk {
  testenv::DemoSession session;
  QWidget window;
  QPointer<ProductFormDialog> dialog;
  std::optional<int> result;

  ProductDialogDesk() { testenv::showAt(&window); }
  ~ProductDialogDesk() {
    delete dialog.data();
    testenv::settle();
  }

  Json products() {
    return testenv::await(session.auth->client().get(&window, QStringLiteral("/products"), Query{}))["products"];
  }
  Json product(const QString& name) {
    for (const Json& p : products())
      if (json::text(p, "name") == name) return p;
    qFatal("no such product");
  }
  qint64 idOf(const char* path, const char* key, const QString& name) {
    const Json reply = testenv::await(session.auth->client().get(&window, QString::fromLatin1(path), Query{}));
    for (const Json& record : reply[key])
      if (json::text(record, "name") == name) return *json::id(record);
    qFatal("no such record");
  }
  // Opens the dialog as the products page does and waits for its lists.
  ProductFormDialog* open(std::optional<Json> record = std::nullopt, bool waitLoaded = true) {
    dialog = new ProductFormDialog(*session.auth, std::move(record), &window);
    QObject::connect(dialog, &QDialog::finished, &window, [this](int r) { result = r; });
    dialog->open();
    if (!QTest::qWaitForWindowExposed(dialog)) qFatal("the dialog did not show");
    if (waitLoaded && !testenv::waitFor([this] { return !dialog->isLoading(); })) qFatal("no lists");
    session.server.clearRequests();
    return dialog;
  }
  // The writes the dialog sent since it loaded: "POST /api/products {...}".
  QStringList writes() const { return testenv::writeLines(session.server); }
  void save() { QTest::mouseClick(dialog->saveButton(), Qt::LeftButton); }
  bool settled() {
    return testenv::waitFor([this] { return !dialog || !dialog->state().saving(); });
  }
  void applyStock(const QString& operation, const QString& quantity) {
    choose(dialog->operationChoice(), operation);
    testenv::typeInto(dialog->quantityField(), quantity);
    QTest::mouseClick(dialog->applyStockButton(), Qt::LeftButton);
    if (!settled()) qFatal("the stock operation did not end");
  }
  static void choose(QComboBox* combo, const QString& label) {
    const int row = combo->findText(label);
    if (row < 0) qFatal("no such entry");
    combo->setCurrentIndex(row);
    emit combo->activated(row);
  }
};

}  // namespace

class ProductFormDialogTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { TenvaloApp::prepareApplication(); }

  void newProductSendsEveryFieldInItsOrder() {
    ProductDialogDesk desk;
    ProductFormDialog* dialog = desk.open();
    QCOMPARE(dialog->title(), QStringLiteral("Yeni Ürün Ekle"));
    QVERIFY(!dialog->stockSection());
    QCOMPARE(dialog->stockField()->text(), QStringLiteral("0"));
    QVERIFY(!dialog->emptyListsHint()->isVisible());
    testenv::typeInto(dialog->nameField(), QStringLiteral("  Bakım Yağı "));
    testenv::typeInto(dialog->minStockField(), QStringLiteral("3"));
    testenv::typeInto(dialog->saleField(), QStringLiteral("1.250,50"));
    testenv::typeInto(dialog->purchaseField(), QStringLiteral("12,5"));
    testenv::typeInto(dialog->stockField(), QStringLiteral("7"));
    desk.choose(dialog->vatChoice(), QStringLiteral("10"));
    desk.choose(dialog->currencyChoice(), QStringLiteral("USD"));
    desk.choose(dialog->unitChoice(), QStringLiteral("Litre"));
    desk.choose(dialog->categoryChoice(), QStringLiteral("Cilt Bakımı"));
    desk.choose(dialog->brandChoice(), QStringLiteral("Derma Plus"));
    // On its box, as a user ticks it.
    QTest::mouseClick(dialog->purchaseVatBox(), Qt::LeftButton, {}, QPoint(8, dialog->purchaseVatBox()->height() / 2));
    desk.save();
    QVERIFY(testenv::waitFor([&] { return desk.result.has_value(); }));
    QCOMPARE(*desk.result, int(QDialog::Accepted));
    const qint64 brand = desk.idOf("/brands", "brands", QStringLiteral("Derma Plus"));
    const qint64 category = desk.idOf("/product-categories", "categories", QStringLiteral("Cilt Bakımı"));
    QCOMPARE(desk.writes(),
             QStringList{QStringLiteral("POST /api/products {\"name\":\"Bakım Yağı\",\"barcode\":null,\"sku\":null,"
                                        "\"unit\":\"lt\",\"min_stock\":3.0,\"sale_price\":1250.5,\"purchase_price\":12.5,"
                                        "\"vat_rate\":10.0,\"currency\":\"USD\",\"is_active\":1,\"purchase_vat_included\":0,"
                                        "\"sale_vat_included\":1,\"brand_id\":%1,\"supplier_id\":null,\"category_id\":%2,"
                                        "\"category\":\"Cilt Bakımı\",\"stock_qty\":7.0}")
                             .arg(brand)
                             .arg(category)});
    QCOMPARE(json::text(desk.product(QStringLiteral("Bakım Yağı")), "stock_qty"), QStringLiteral("7"));
  }

  // The edit sends the same keys without the stock, to the product's own path.
  void editedProductSendsNoStock() {
    ProductDialogDesk desk;
    const Json argan = desk.product(QStringLiteral("Argan Yağlı Şampuan"));
    ProductFormDialog* dialog = desk.open(argan);
    testenv::typeInto(dialog->saleField(), QStringLiteral("500"));
    testenv::typeInto(dialog->barcodeField(), QStringLiteral("   "));
    desk.save();
    QVERIFY(testenv::waitFor([&] { return desk.result.has_value(); }));
    const QString id = json::text(argan, "id");
    QCOMPARE(desk.writes(),
             QStringList{QStringLiteral("PUT /api/products/%1 {\"name\":\"Argan Yağlı Şampuan\",\"barcode\":null,"
                                        "\"sku\":\"SMP-001\",\"unit\":\"adet\",\"min_stock\":5.0,\"sale_price\":500.0,"
                                        "\"purchase_price\":280.0,\"vat_rate\":20.0,\"currency\":\"TL\",\"is_active\":1,"
                                        "\"purchase_vat_included\":0,\"sale_vat_included\":1,\"brand_id\":%2,"
                                        "\"supplier_id\":%3,\"category_id\":%4,\"category\":\"Saç Bakımı\"}")
                             .arg(id)
                             .arg(json::text(argan, "brand_id"), json::text(argan, "supplier_id"),
                                  json::text(argan, "category_id"))});
    QCOMPARE(json::text(desk.product(QStringLiteral("Argan Yağlı Şampuan")), "stock_qty"), json::text(argan, "stock_qty"));
  }

  // The passive brand of the passive product stays chosen and goes back as it was; "Seçilmedi"
  // chosen on purpose clears it.
  void passiveBrandKeptUnlessCleared() {
    ProductDialogDesk desk;
    const Json tonic = desk.product(QStringLiteral("Eski Seri Tonik"));
    const QString brand = json::text(tonic, "brand_id");
    QVERIFY(!brand.isEmpty());
    ProductFormDialog* dialog = desk.open(tonic);
    QCOMPARE(dialog->brandChoice()->currentData().toString(), brand);
    // Not among the active ones: the one entry of that name is the kept one, named by the stand-in.
    QCOMPARE(dialog->brandChoice()->findText(QStringLiteral("Eski Seri")), dialog->brandChoice()->currentIndex());
    desk.save();
    QVERIFY(testenv::waitFor([&] { return desk.result.has_value(); }));
    QVERIFY2(desk.writes().value(0).contains(QStringLiteral("\"brand_id\":%1,").arg(brand)), qPrintable(desk.writes().value(0)));

    desk.result.reset();
    dialog = desk.open(desk.product(QStringLiteral("Eski Seri Tonik")));
    desk.choose(dialog->brandChoice(), QStringLiteral("Seçilmedi"));
    desk.save();
    QVERIFY(testenv::waitFor([&] { return desk.result.has_value(); }));
    QVERIFY2(desk.writes().value(0).contains(QStringLiteral("\"brand_id\":null,")), qPrintable(desk.writes().value(0)));
  }

  // Typed text that reads as no number is refused where the form shows its errors, naming the
  // field; nothing is sent. With the body scrolled away, the field comes back into view marked
  // and focused.
  void unreadableNumbersRefused_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("error");
    QTest::newRow("sale price") << "saleField"
                                << "12a"
                                << "Satış Fiyatı: Geçerli bir sayı girin.";
    QTest::newRow("purchase price") << "purchaseField"
                                    << "on iki"
                                    << "Alış Fiyatı: Geçerli bir sayı girin.";
    QTest::newRow("minimum stock") << "minStockField"
                                   << "3..5"
                                   << "Kritik Stok Miktarı: Geçerli bir sayı girin.";
    QTest::newRow("blank name") << "nameField" << "   " << "Ürün adı gerekli";
  }
  void unreadableNumbersRefused() {
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, error);
    ProductDialogDesk desk;
    ProductFormDialog* dialog = desk.open(desk.product(QStringLiteral("Kırmızı Oje")));
    auto* edit = dialog->findChild<QLineEdit*>(field);
    testenv::typeInto(edit, typed);
    if (QScrollArea* body = dialog->bodyScroll())
      body->verticalScrollBar()->setValue(body->verticalScrollBar()->maximum());
    desk.save();
    QCOMPARE(dialog->errorLabel()->text(), error);
    QVERIFY(dialog->isVisible());
    if (field != QLatin1String("nameField")) {
      QCOMPARE(edit->property("hasError").toString(), QStringLiteral("true"));
      QTRY_VERIFY(edit->hasFocus());
      QTRY_VERIFY(testenv::wholeInView(edit));
    }
    testenv::requestsAnswered();
    QCOMPARE(desk.writes(), QStringList());
  }

  // Each operation as the server answers it: the stock follows its reply, the latest movements come
  // newest first, a refusal shows in red and a quantity of 0 is never sent.
  void stockOperations() {
    ProductDialogDesk desk;
    ProductFormDialog* dialog = desk.open(desk.product(QStringLiteral("Onarıcı Saç Maskesi")));
    QCOMPARE(dialog->currentStockLabel()->text(), QStringLiteral("Güncel stok: 3"));
    struct Step {
      const char* operation;
      const char* quantity;
      const char* stock;  // after the step
      const char* error;
      const char* sent;  // the body, or "" when nothing goes
    };
    const Step steps[] = {
        {"Stok Giriş", "5", "8", "", R"({"type":"in","qty":5.0,"note":null})"},
        {"Stok Çıkış", "100", "8", "Yetersiz stok", R"({"type":"out","qty":100.0,"note":null})"},
        {"Stoku Şuna Ayarla", "0", "8", "Stok miktarı 0’dan büyük olmalı", ""},
        {"Stok Çıkış", "-2", "8", "Stok miktarı 0’dan büyük olmalı", ""},
        {"İade Giriş", "2,5", "10.5", "", R"({"type":"return","qty":2.5,"note":null})"},
        {"Stoku Şuna Ayarla", "4", "4", "", R"({"type":"adjust","qty":4.0,"note":null})"},
    };
    const QString path = QStringLiteral("POST /api/products/%1/stock ").arg(json::text(desk.product(QStringLiteral("Onarıcı Saç Maskesi")), "id"));
    for (const Step& step : steps) {
      desk.session.server.clearRequests();
      desk.applyStock(QString::fromUtf8(step.operation), QString::fromUtf8(step.quantity));
      const QString label = QString::fromUtf8(step.operation) + QLatin1Char(' ') + QString::fromLatin1(step.quantity);
      QVERIFY2(dialog->isVisible(), qPrintable(label));
      QCOMPARE(dialog->currentStockLabel()->text(), QStringLiteral("Güncel stok: ") + QString::fromLatin1(step.stock));
      QCOMPARE(dialog->error(), QString::fromUtf8(step.error));
      QStringList posts;
      for (const QString& w : desk.writes()) posts << w;
      QCOMPARE(posts, *step.sent ? QStringList{path + QString::fromUtf8(step.sent)} : QStringList());
      if (!*step.error) QCOMPARE(testenv::lastSnackBar(dialog), QStringLiteral("Stok güncellendi"));
    }
    // The note goes trimmed; the latest movement leads the list.
    testenv::typeInto(dialog->noteField(), QStringLiteral("  sayım  "));
    desk.applyStock(QStringLiteral("Stok Giriş"), QStringLiteral("1"));
    QStringList lines = dialog->movementTexts();
    QVERIFY2(lines.value(0).startsWith(QStringLiteral("Giriş  ·  1  ·  sayım  ·  ")), qPrintable(lines.value(0)));
    QVERIFY2(lines.value(1).startsWith(QStringLiteral("adjust  ·  4  ·  -  ·  ")), qPrintable(lines.value(1)));
    QVERIFY2(lines.value(2).startsWith(QStringLiteral("İade  ·  2.5  ·  -  ·  ")), qPrintable(lines.value(2)));
    QVERIFY2(lines.value(3).startsWith(QStringLiteral("Giriş  ·  5  ·  -  ·  ")), qPrintable(lines.value(3)));
    // Eight at the most, however many the server sends.
    for (int i = 0; i < 4; ++i) desk.applyStock(QStringLiteral("Stok Giriş"), QStringLiteral("1"));
    QCOMPARE(dialog->movementTexts().size(), 8);
    // Neither a stock operation nor its reload closes the dialog.
    QVERIFY(!desk.result);
  }

  // Enter in any field sends nothing and closes nothing; the dialog keeps to its window.
  void enterInEveryFieldDoesNothing() {
    ProductDialogDesk desk;
    ProductFormDialog* dialog = desk.open(desk.product(QStringLiteral("Kırmızı Oje")));
    QVERIFY(dialog->width() <= 760);
    QVERIFY(dialog->height() <= int(720 * 0.92));
    QVERIFY(desk.window.geometry().contains(dialog->geometry()));
    const QList<QLineEdit*> fields = dialog->findChildren<QLineEdit*>();
    QCOMPARE(fields.size(), 8);  // the stock shows as text for an existing product
    for (QLineEdit* field : fields) {
      dialog->bodyScroll()->ensureWidgetVisible(field);
      field->setFocus();
      QTest::keyClick(field, Qt::Key_Return);
      QTest::keyClick(field, Qt::Key_Enter);
    }
    testenv::requestsAnswered();
    QVERIFY(dialog->isVisible());
    QVERIFY(!desk.result);
    QCOMPARE(desk.writes(), QStringList());
    testenv::shot(dialog, "product_dialog_edit");
  }

  // A refused save shows the server's message in view, under the footer no longer, and keeps the
  // dialog open with what was typed.
  void refusedSaveInView() {
    ProductDialogDesk desk;
    ProductFormDialog* dialog = desk.open(desk.product(QStringLiteral("Kırmızı Oje")));
    desk.session.server.server().testHooks().setFault(
        "/products/*", Fault{.answer = Fault::Answer::refusal, .status = 422, .message = QStringLiteral("Ürün kaydedilemedi.")});
    testenv::typeInto(dialog->saleField(), QStringLiteral("95"));
    desk.save();
    QVERIFY(desk.settled());
    QCOMPARE(dialog->error(), QStringLiteral("Ürün kaydedilemedi."));
    QCOMPARE(dialog->saleField()->text(), QStringLiteral("95"));
    QVERIFY(testenv::waitFor([dialog] { return !dialog->errorLabel()->visibleRegion().isEmpty(); }));
    QCOMPARE(dialog->saveButton()->text(), QStringLiteral("Kaydet"));
    QVERIFY(!desk.result);
    testenv::shot(dialog, "product_dialog_refused");
  }

  // While the lists are slow the body shows the progress indicator; "Kapat" still closes with false.
  void slowListsShowProgress() {
    ProductDialogDesk desk;
    desk.session.server.server().testHooks().setFault("/brands", Fault{.delayMs = 600});
    ProductFormDialog* dialog = desk.open(std::nullopt, false);
    QVERIFY(dialog->isLoading());
    QVERIFY(!dialog->nameField()->isVisible());
    QVERIFY(testenv::waitFor([dialog] { return !dialog->isLoading(); }));
    QVERIFY(dialog->nameField()->isVisible());
    desk.session.server.server().testHooks().setFault("/brands", Fault{.delayMs = 600});
    dialog = desk.open(std::nullopt, false);
    QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
    QVERIFY(desk.result);
    QCOMPARE(*desk.result, int(QDialog::Rejected));
  }

  // "Daha Fazla İşlem" folds away the stock section too; what it holds is still sent.
  void moreFoldsAway() {
    ProductDialogDesk desk;
    ProductFormDialog* dialog = desk.open(desk.product(QStringLiteral("Kırmızı Oje")));
    QVERIFY(dialog->morePart()->isVisible());
    testenv::typeInto(dialog->skuField(), QStringLiteral("OJE-9"));
    // The rows above the bar stand where they stood, and nothing is spread into the room it left.
    QWidget* form = dialog->moreToggle()->parentWidget();
    const auto barTop = [&] {
      QCoreApplication::sendPostedEvents();
      return dialog->moreToggle()->mapTo(form, QPoint(0, 0)).y();
    };
    const int openBarTop = barTop();
    const int nameTop = dialog->nameField()->mapTo(form, QPoint(0, 0)).y();
    QTest::mouseClick(dialog->moreToggle(), Qt::LeftButton);
    QVERIFY(!dialog->morePart()->isVisible());
    QVERIFY(!dialog->stockSection()->isVisible());
    QTRY_COMPARE(barTop(), openBarTop);
    QCOMPARE(dialog->nameField()->mapTo(form, QPoint(0, 0)).y(), nameTop);
    testenv::shot(dialog, "product_form_folded");
    desk.save();
    QVERIFY(testenv::waitFor([&] { return desk.result.has_value(); }));
    QVERIFY(desk.writes().value(0).contains(QStringLiteral("\"sku\":\"OJE-9\"")));
  }
};

TENVALO_TEST_MAIN(ProductFormDialogTest)
#include "product_form_dialog.moc"
