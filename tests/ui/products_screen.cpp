// The products page against the stand-in's demo salon: the queries of its filter and search, the
// prices the server works out as the table shows them, its empty and error states, and the product
// dialog opened with the list record.
#include "views/stock/products_screen.h"

#include "support/runner/test_main.h"
#include "support/sessions.h"
#include "support/ui/data_table.h"
#include "support/ui/list_pages.h"
#include "support/ui/shot.h"
#include "support/ui/widgets.h"
#include "tenvalo_app.h"
#include "ui/form_kit.h"
#include "ui/list_page_frame.h"
#include "views/stock/product_form_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

#include <memory>

namespace {

constexpr int kNameColumn = 0;
constexpr int kEditColumn = 8;

struct ProductsPage {
  testenv::DemoSession session;
  std::unique_ptr<ProductsScreen> screen;
  int backs = 0;

  ProductsPage() {
    screen = std::make_unique<ProductsScreen>(PageContext{PanelPage::products, *session.auth, [this] { ++backs; }});
    testenv::showAt(screen.get());
    settle();
  }
  ~ProductsPage() {
    screen.reset();
    testenv::settle();
  }
  void settle() {
    if (!testenv::waitFor([this] { return !screen->state().loading(); })) qFatal("the products did not load");
  }
  // The queries of the product list's loads, in order.
  QStringList listQueries() const {
    QStringList out;
    for (const auto& request : session.server.requests()) {
      const QString path = request.target.section(QLatin1Char('?'), 0, 0);
      if (request.method == QLatin1String("GET") && path == QLatin1String("/api/products"))
        out << request.target.section(QLatin1Char('?'), 1);
    }
    return out;
  }
  void search(const QString& text) {
    testenv::typeInto(screen->searchField(), text);
    QTest::keyClick(screen->searchField(), Qt::Key_Return);
    settle();
  }
  int rowOf(const QString& name) const {
    for (int row = 0; row < screen->model()->rowCount(); ++row)
      if (screen->model()->shown(row, kNameColumn) == name) return row;
    return -1;
  }
  ProductFormDialog* dialog() const { return testenv::shownDialog<ProductFormDialog>(screen.get()); }
};

}  // namespace

class ProductsScreenTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { TenvaloApp::prepareApplication(); }

  // Odd records read into the table's rows as their columns read them from the tree: numbers as
  // texts, nulls, missing and nested members, a member given twice, a flag in other forms; a row
  // opens with its whole record.
  void rowsReadAsTheirRecords() {
    testenv::FakeSession session;
    const QByteArray reply =
        R"({"success":true,"products":[)"
        R"({"id":1,"name":"Argan","barcode":8690000000011,"sale_price":"450","sale_price_net":"375.00",)"
        R"("sale_price_gross":450,"purchase_price":280,"purchase_price_net":null,"purchase_price_gross":"336,00",)"
        R"("vat_rate":"20","is_active":1,"brand":{"id":3,"name":"Marka"},"stock_qty":"12.500"},)"
        R"({"id":"2","name":null,"barcode":null,"sale_price":1250.5,"vat_rate":7.5,"is_active":"1"},)"
        R"({"id":3,"name":{"tr":"İç"},"barcode":[1,2],"sale_price":{"a":1},"is_active":true,"vat_rate":null,)"
        R"("purchase_price":-0.004,"sale_price_net":"  99 "},)"
        R"(7,{},{"name":"Çift","name":"İkinci","is_active":1.0,"sale_price":1e3,"vat_rate":"%18"}]})";
    session.server.onJson("GET", "/api/products", reply);
    ProductsScreen screen(PageContext{PanelPage::products, *session.auth, [] {}});
    testenv::showAt(&screen);
    QVERIFY(testenv::waitFor([&] { return !screen.state().loading(); }));
    JsonTableModel tree(screen.model()->columns());
    tree.setRecords(std::make_shared<const Json>(*readRecordList(*json::parse(reply), "products")));
    QCOMPARE(screen.model()->rowCount(), 5);
    QCOMPARE(testenv::rowsUnlikeTree(*screen.model(), tree), QStringList());
    QCOMPARE(json::text(screen.model()->record(0), "stock_qty"), QStringLiteral("12.500"));
  }

  void headerAndColumns() {
    ProductsPage page;
    QCOMPARE(page.listQueries(), QStringList{"active=1"});
    QCOMPARE(page.screen->backButton()->text(), QStringLiteral("Geri Dön"));
    QCOMPARE(page.screen->newButton()->text(), QStringLiteral("Yeni Ürün Ekle"));
    QCOMPARE(page.screen->searchField()->placeholderText(), QStringLiteral("Ürün ara..."));
    QStringList headers;
    for (int c = 0; c < page.screen->model()->columnCount(); ++c)
      headers << page.screen->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    QCOMPARE(headers, (QStringList{"Ürün Adı", "Barkodu", "Satış Fiyatı", "Satış Fiyatı (KDV Dahil)", "Alış Fiyatı",
                                   "Alış Fiyatı (KDV Dahil)", "KDV Oranı", "Durumu", "İşlemler"}));
    // The four active demo products by name; no row offers a deletion.
    QCOMPARE(page.screen->model()->rowCount(), 4);
    QCOMPARE(page.screen->model()->shown(0, kNameColumn), QStringLiteral("Argan Yağlı Şampuan"));
    QCOMPARE(page.screen->model()->shown(0, kEditColumn), QStringLiteral("Düzenle"));
    QPushButton* back = page.screen->backButton();
    QTest::mouseClick(back, Qt::LeftButton);
    QCOMPARE(page.backs, 1);
    testenv::shot(page.screen.get(), "products_list");
  }

  // The text goes trimmed and only when it is not blank; "Tümü" sends no "active"; a filter change
  // reloads with the text last submitted, not what the field shows.
  void filterAndSearchQueries() {
    ProductsPage page;
    page.search(QStringLiteral("  krem  "));
    QCOMPARE(page.screen->model()->rowCount(), 1);
    testenv::typeInto(page.screen->searchField(), QString());
    page.screen->filter()->choose(QStringLiteral("Pasif"));
    page.settle();
    page.screen->filter()->choose(QStringLiteral("Tümü"));
    page.settle();
    page.search(QStringLiteral("   "));
    QCOMPARE(page.listQueries(),
             (QStringList{"active=1", "active=1&q=krem", "active=0&q=krem", "q=krem", ""}));
    // Typing alone sends nothing.
    testenv::typeInto(page.screen->searchField(), QStringLiteral("şam"));
    testenv::requestsAnswered();
    QCOMPARE(page.listQueries().size(), 5);
    QCOMPARE(page.screen->model()->rowCount(), 5);
  }

  // Net and gross come from the server for prices with and without VAT; the page shows them as sent.
  void pricesAsTheServerWorksThemOut_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("cells");
    // 450 with VAT at 20 %, bought for 280 without it.
    QTest::newRow("sale VAT included") << "Argan Yağlı Şampuan"
                                       << QStringList{"8690000000011", "₺375,00", "₺450,00", "₺280,00", "₺336,00", "%20",
                                                      "Aktif", "Düzenle"};
    // 380 without VAT.
    QTest::newRow("sale VAT excluded") << "Nemlendirici Yüz Kremi"
                                       << QStringList{"8690000000035", "₺380,00", "₺456,00", "₺210,00", "₺252,00", "%20",
                                                      "Aktif", "Düzenle"};
    QTest::newRow("passive") << "Eski Seri Tonik"
                             << QStringList{"8690000000059", "₺125,00", "₺150,00", "₺80,00", "₺96,00", "%20", "Pasif",
                                            "Düzenle"};
  }
  void pricesAsTheServerWorksThemOut() {
    QFETCH(QString, name);
    QFETCH(QStringList, cells);
    ProductsPage page;
    page.screen->filter()->choose(QStringLiteral("Tümü"));
    page.settle();
    const int row = page.rowOf(name);
    QVERIFY(row >= 0);
    QStringList shown;
    for (int c = 1; c < page.screen->model()->columnCount(); ++c) shown << page.screen->model()->shown(row, c);
    QCOMPARE(shown, cells);
  }

  void emptyResultCannotBeClosed() {
    ProductsPage page;
    page.search(QStringLiteral("böyle bir ürün yok"));
    QCOMPARE(page.screen->content()->state(), ResultState::empty);
    QCOMPARE(page.screen->content()->banner()->text(), QStringLiteral("Gösterilecek Sonuç Bulunamadı!"));
    QVERIFY(!page.screen->content()->banner()->closeButton());
    QVERIFY(page.screen->content()->banner()->isVisible());
  }

  // A refused load shows the server's message in the card; the filter and the search stay, and the
  // next search loads again.
  void refusedLoadShowsItsMessage() {
    ProductsPage page;
    page.search(QStringLiteral("krem"));
    page.session.server.server().testHooks().setFault(
        "/products", tenvalo::server::Fault{.answer = tenvalo::server::Fault::Answer::refusal,
                                            .status = 422,
                                            .message = QStringLiteral("Ürünler şu anda listelenemiyor.")});
    page.screen->filter()->choose(QStringLiteral("Pasif"));
    page.settle();
    QCOMPARE(page.screen->content()->state(), ResultState::error);
    QCOMPARE(page.screen->content()->errorLabel()->text(), QStringLiteral("Ürünler şu anda listelenemiyor."));
    QVERIFY(page.screen->content()->errorLabel()->isVisible());
    QVERIFY(!page.screen->content()->retryButton());
    page.session.server.server().testHooks().clearFaults();
    QTest::keyClick(page.screen->searchField(), Qt::Key_Return);
    page.settle();
    QCOMPARE(page.listQueries().last(), QStringLiteral("active=0&q=krem"));
    QCOMPARE(page.screen->content()->state(), ResultState::empty);
  }

  // The name and "Düzenle" open the same dialog, filled from the list record; closing it without a
  // save reloads nothing.
  void dialogOpensWithTheListRecord_data() {
    QTest::addColumn<int>("column");
    QTest::newRow("name") << kNameColumn;
    QTest::newRow("Düzenle") << kEditColumn;
  }
  void dialogOpensWithTheListRecord() {
    QFETCH(int, column);
    ProductsPage page;
    const int row = page.rowOf(QStringLiteral("Argan Yağlı Şampuan"));
    QVERIFY(testenv::clickCell(page.screen->table(), row, column));
    ProductFormDialog* dialog = page.dialog();
    QVERIFY(dialog);
    QCOMPARE(dialog->title(), QStringLiteral("Ürün Düzenle"));
    QVERIFY(testenv::waitFor([dialog] { return !dialog->isLoading(); }));
    QCOMPARE(dialog->nameField()->text(), QStringLiteral("Argan Yağlı Şampuan"));
    QCOMPARE(dialog->barcodeField()->text(), QStringLiteral("8690000000011"));
    QCOMPARE(dialog->skuField()->text(), QStringLiteral("SMP-001"));
    QCOMPARE(dialog->saleField()->text(), QStringLiteral("450"));
    QCOMPARE(dialog->purchaseField()->text(), QStringLiteral("280"));
    QCOMPARE(dialog->minStockField()->text(), QStringLiteral("5"));
    QCOMPARE(dialog->vatChoice()->currentText(), QStringLiteral("20"));
    QCOMPARE(dialog->currencyChoice()->currentText(), QStringLiteral("TL"));
    QCOMPARE(dialog->unitChoice()->currentText(), QStringLiteral("Adet"));
    QCOMPARE(dialog->brandChoice()->currentText(), QStringLiteral("Nova Saç Bakım"));
    QCOMPARE(dialog->categoryChoice()->currentText(), QStringLiteral("Saç Bakımı"));
    QCOMPARE(dialog->supplierChoice()->currentText(), QStringLiteral("Yıldız Kozmetik Dağıtım"));
    QVERIFY(dialog->activeBox()->isChecked());
    QVERIFY(dialog->saleVatBox()->isChecked());
    QVERIFY(!dialog->purchaseVatBox()->isChecked());
    QCOMPARE(dialog->currentStockLabel()->text(), QStringLiteral("Güncel stok: 22"));
    const int loads = page.listQueries().size();
    QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
    QVERIFY(testenv::waitFor([&] { return !page.screen->isFormOpen(); }));
    QCOMPARE(page.listQueries().size(), loads);
  }
};

TENVALO_TEST_MAIN(ProductsScreenTest)
#include "products_screen.moc"
