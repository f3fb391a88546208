// The product report against a scripted server: the filter lists first, the query per filter and
// tab, the low-stock tint for the number 1 alone, its cell and summary rules and the raw export.
#include "views/reports/product_report_screen.h"

#include "support/runner/test_main.h"
#include "support/ui/report_pages.h"
#include "support/ui/shot.h"
#include "support/ui/snack_bars.h"
#include "tenvalo_app.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QTableView>

namespace {

using testenv::jsonReply;
using testenv::metaThen;

const char* kProductMeta =
    R"({"success":true,"filters":{"categories":[{"id":7,"name":"Saç Bakım"},"x",{"id":"12","name":null}],)"
    R"("brands":[{"id":3,"name":"Lavanta"}],"suppliers":[{"id":5,"name":"Anadolu Kozmetik"}],"units":["adet",5]}})";

const char* kProductStock =
    R"({"success":true,"columns":["name","barcode","sale_price","stock_qty","stock_value"],)"
    R"("rows":[{"name":"Şampuan","barcode":"","sale_price":"12.5","stock_qty":2,"stock_value":25,"is_low_stock":1},)"
    R"({"name":"Maske","barcode":"869","sale_price":40,"stock_qty":3,"stock_value":null,"is_low_stock":true},)"
    R"({"name":"Tarak","barcode":null,"sale_price":null,"stock_qty":0,"is_low_stock":"1"}],)"
    R"("summary":{"product_count":3,"stock_value":"145.5","low_stock_count":1},)"
    R"("filters":{"categories":[{"id":9,"name":"Cilt"}],"brands":[],"suppliers":[],"units":[]}})";

struct ProductPage : testenv::ReportPage<ProductReportScreen> {
  explicit ProductPage(testenv::Answer answer)
      : ReportPage(PanelPage::reportProduct, "/api/reports/products", std::move(answer)) {
    if (!testenv::waitFor([this] { return !screen->metaLoading(); })) qFatal("the filter lists did not load");
  }
  TableReport* report() const { return screen->report(); }
  void run() {
    QTest::mouseClick(report()->runButton(), Qt::LeftButton);
    QVERIFY(testenv::waitFor([this] { return !report()->run().loading(); }));
  }
};

}  // namespace

class ProductReportScreenTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { TenvaloApp::prepareApplication(); }

  // Only the progress indicator shows while the lists load; then every drop-down starts with
  // "Tümü", ids in their text form, entries that are no objects left out.
  void filterListsFirst() {
    testenv::Sandbox sandbox;
    FakeHttpServer server;
    server.onDynamic("GET", "/api/reports/products", [](const LoggedRequest&) { return jsonReply(kProductMeta, 300); });
    auto auth = sandbox.auth(server.baseUrl());
    ProductReportScreen screen(PageContext{PanelPage::reportProduct, *auth, [] {}});
    testenv::showAt(&screen);
    QVERIFY(screen.metaLoading());
    QVERIFY(screen.body()->currentIndex() == 0);
    QVERIFY(!screen.report()->runButton()->isVisible());
    QVERIFY(testenv::waitFor([&] { return !screen.metaLoading(); }));
    QCOMPARE(server.requests().size(), 1);
    QCOMPARE(server.requests()[0].query(), QByteArray("meta_only=1"));
    QVERIFY(screen.report()->runButton()->isVisible());
    QCOMPARE(screen.categoryFilter()->itemTexts(), QStringList({"Tümü", "Saç Bakım", ""}));
    QCOMPARE(screen.categoryFilter()->box()->itemData(1).toString(), QStringLiteral("7"));
    QCOMPARE(screen.brandFilter()->itemTexts(), QStringList({"Tümü", "Lavanta"}));
    QCOMPARE(screen.statusFilter()->itemTexts(), QStringList({"Tümü", "Aktif", "Pasif"}));
    QCOMPARE(screen.unitFilter()->itemTexts(), QStringList({"Tümü", "adet", "5"}));
    QCOMPARE(screen.supplierFilter()->itemTexts(), QStringList({"Tümü", "Anadolu Kozmetik"}));
    QCOMPARE(screen.report()->area()->promptLabel()->text(),
             QStringLiteral("Filtreleri seçip Rapor Oluştur’a tıklayın."));
    testenv::settle();
  }

  // The query per filter, in its order; choices send nothing by themselves; after a run the
  // second tab runs the stock report with the same filters.
  void queryPerFilterAndTab() {
    ProductPage page(metaThen(kProductMeta, kProductStock));
    page.screen->statusFilter()->choose("Pasif");
    page.screen->brandFilter()->choose("Lavanta");
    page.screen->unitFilter()->choose("adet");
    page.screen->supplierFilter()->choose("Anadolu Kozmetik");
    testenv::requestsAnswered();
    QCOMPARE(page.queries(), QList<QByteArray>{"meta_only=1"});
    page.run();
    QCOMPARE(page.queries().last(), QByteArray("type=products&brand_id=3&supplier_id=5&status=0&unit=adet"));
    // The run brought other lists; the brand no longer listed stays chosen and is still sent.
    QCOMPARE(page.screen->categoryFilter()->itemTexts(), QStringList({"Tümü", "Cilt"}));
    QCOMPARE(page.screen->brandFilter()->itemTexts(), QStringList{"Tümü"});
    page.screen->categoryFilter()->choose("Cilt");
    QTest::mouseClick(page.screen->tabs()->tab(1), Qt::LeftButton);
    QVERIFY(page.server.waitForRequests(3));
    QVERIFY(testenv::waitFor([&] { return !page.report()->run().loading(); }));
    QCOMPARE(page.queries().last(), QByteArray("type=stock&category_id=9&brand_id=3&supplier_id=5&status=0&unit=adet"));
  }

  // Cells, the summary's own rule, the tint for the number 1 only, and the raw export.
  void cellsTintAndRawExport() {
    ProductPage page(metaThen(kProductMeta, kProductStock));
    page.run();
    QCOMPARE(page.queries().last(), QByteArray("type=products"));
    JsonTableModel* model = page.report()->model();
    QCOMPARE(testenv::headers(model), QStringList({"Ürün", "Barkod", "Satış", "Stok", "Stok Değeri"}));
    QCOMPARE(testenv::rowTexts(model, 0), QStringList({"Şampuan", "—", "₺12,50", "2", "₺25,00"}));
    QCOMPARE(testenv::rowTexts(model, 1), QStringList({"Maske", "869", "₺40,00", "3", "—"}));
    QCOMPARE(testenv::rowTexts(model, 2), QStringList({"Tarak", "—", "—", "0", "—"}));
    QCOMPARE(page.report()->summaryLine()->texts(),
             QStringList({"Ürün: 3", "Stok Değeri: ₺145,50", "Düşük Stok: 1"}));
    QVERIFY(model->rowTone(0) == ButtonTone::danger);
    QVERIFY(!model->rowTone(1));
    QVERIFY(!model->rowTone(2));
    testenv::shot(page.screen.get(), "product_report_stock");

    QTest::mouseClick(page.report()->excelButton(), Qt::LeftButton);
    QCOMPARE(QGuiApplication::clipboard()->text(),
             QStringLiteral("Ürün;Barkod;Satış;Stok;Stok Değeri\n"
                            "\"Şampuan\";\"\";\"12.5\";\"2\";\"25\"\n"
                            "\"Maske\";\"869\";\"40\";\"3\";\"\"\n"
                            "\"Tarak\";\"\";\"\";\"0\";\"\"\n"));
    QCOMPARE(testenv::lastSnackBar(page.screen.get()), QStringLiteral("Excel/CSV verisi panoya kopyalandı"));
  }

  // A failed list load still shows the form with "Tümü" alone (status keeps its three) and says
  // why; a report can still be run. A reply without "filters" empties the lists.
  void failedListsAndRepliesWithoutFilters() {
    int metaCalls = 0;
    ProductPage page([&metaCalls](const LoggedRequest& request) {
      if (testenv::queryValue(request, "meta_only") == "1" && metaCalls++ == 0)
        return FakeReply{.status = 500, .body = R"({"success":false,"message":"Filtreler alınamadı"})"};
      return testenv::queryValue(request, "meta_only") == "1"
                 ? jsonReply(kProductMeta)
                 : jsonReply(R"({"success":true,"rows":[{"name":"A"}],"columns":["name"]})");
    });
    QCOMPARE(page.screen->body()->currentIndex(), 1);
    QCOMPARE(testenv::lastSnackBar(page.screen.get()), QStringLiteral("Filtreler alınamadı"));
    QCOMPARE(page.screen->categoryFilter()->itemTexts(), QStringList{"Tümü"});
    QCOMPARE(page.screen->statusFilter()->itemTexts(), QStringList({"Tümü", "Aktif", "Pasif"}));
    page.run();
    QCOMPARE(page.report()->model()->rowCount(), 1);
    QCOMPARE(page.screen->unitFilter()->itemTexts(), QStringList{"Tümü"});
  }
};

TENVALO_TEST_MAIN(ProductReportScreenTest)
#include "product_report_screen.moc"
