// Products: the list's query and price columns, the product form's bodies, kept references, stock
// operations, movement lines and the packages' rows and form.
#include "core/stock/packages.h"
#include "core/stock/products.h"

#include "support/runner/test_main.h"

namespace {

// Bodies are compared as text, so the order of members and the form of numbers count: 20.0 and 20
// differ.
QString stockDump(const Json& v) { return QString::fromStdString(v.dump()); }
Json stockParse(const QString& text) { return Json::parse(text.toStdString()); }

// The three lists hold one record each, with ids 1, 2 and 3, so a reference looked up in the wrong
// list finds nothing. Any other id in a test stands for a record the lists do not hold.
const Json kBrands = Json::parse(R"({"brands":[{"id":1,"name":"Loreal"}]})");
const Json kSuppliers = Json::parse(R"({"suppliers":[{"id":2,"name":"Ege"}]})");
const Json kCategories = Json::parse(R"({"categories":[{"id":3,"name":"Şampuan"}]})");

}  // namespace

// The tests drive the state objects directly and play the server themselves: a begin call hands
// back what would be sent or refuses, and a later call feeds in the reply or ends the request.
class ProductFormTest : public QObject {
  Q_OBJECT
 private slots:
  void listQueries_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("query");
    QTest::newRow("first load") << "1" << "" << R"([["active","1"]])";
    // The search text is trimmed before it is sent as q.
    QTest::newRow("trimmed search") << "0" << "  krem " << R"([["active","0"],["q","krem"]])";
    // An empty filter and a search of spaces both leave their parameter out, rather than sending
    // it empty.
    QTest::newRow("blank search, Tümü") << "" << "   " << "[]";
  }
  void listQueries() {
    QFETCH(QString, filter);
    QFETCH(QString, search);
    QFETCH(QString, query);
    ProductsScreenState state;
    state.setFilter(filter);
    state.searchText = search;
    // Starts as an array, not as the default null, so a query without parameters dumps as [].
    Json sent = Json::array();
    for (const auto& [k, v] : state.query()) sent.push_back({json::str(k), json::str(v)});
    QCOMPARE(stockDump(sent), query);
  }

  // The list is read leniently; a member of another kind fails the load, and a superseded load's
  // reply changes nothing.
  void listReplies_data() {
    QTest::addColumn<QString>("reply");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("error");
    // The 7 is no record and is skipped, leaving two rows without an error.
    QTest::newRow("products") << R"({"products":[{"id":1},7,{"id":2}]})" << 2 << "";
    QTest::newRow("missing") << R"({"success":true})" << 0 << "";
    QTest::newRow("null") << R"({"products":null})" << 0 << "";
    // Absent and null count as an empty list, but a member of the wrong kind is an error.
    QTest::newRow("an object") << R"({"products":{"id":1}})" << 0 << "Sunucu yanıtı okunamadı";
  }
  void listReplies() {
    QFETCH(QString, reply);
    QFETCH(int, rows);
    QFETCH(QString, error);
    ProductsScreenState state;
    // Two loads are begun in a row, so the first is superseded. Its reply must be turned away and
    // must leave the second load still running.
    const int stale = state.beginLoad();
    const int load = state.beginLoad();
    QVERIFY(!state.finish(stale, stockParse(QStringLiteral(R"({"products":[{"id":9}]})"))));
    QVERIFY(state.loading());
    QVERIFY(state.finish(load, stockParse(reply)));
    QVERIFY(!state.loading());
    QCOMPARE(int(state.records()->size()), rows);
    QCOMPARE(state.error().value_or(QString()), error);
    // An error decides first, then the row count: no error with 2 rows is content, no error with 0
    // rows is empty.
    QCOMPARE(state.result(), error.isEmpty() ? (rows ? ResultState::content : ResultState::empty) : ResultState::error);
  }

  void priceColumns() {
    const Json computed = stockParse(QStringLiteral(
        R"({"sale_price":100,"sale_price_net":83.33,"sale_price_gross":"100","purchase_price":50,"vat_rate":"20"})"));
    // The net price comes from its own member, 83.33, and not from the plain sale price of 100.
    // Numbers sent as text, like the gross price and the rate here, read the same way.
    QCOMPARE(lira(ProductColumns::saleNet(computed)), QStringLiteral("₺83,33"));
    QCOMPARE(lira(ProductColumns::saleGross(computed)), QStringLiteral("₺100,00"));
    // There is no purchase_price_net, so the plain purchase_price stands in.
    QCOMPARE(lira(ProductColumns::purchaseNet(computed)), QStringLiteral("₺50,00"));
    QCOMPARE(ProductColumns::vatRate(computed), QStringLiteral("%20"));
    const Json bare = stockParse(QStringLiteral(R"({"sale_price":1250,"sale_price_net":null,"vat_rate":7.5})"));
    // A null net price counts as missing, so 1250 is shown. With no purchase price of any kind the
    // next column shows zero.
    QCOMPARE(lira(ProductColumns::saleNet(bare)), QStringLiteral("₺1.250,00"));
    QCOMPARE(lira(ProductColumns::purchaseGross(bare)), QStringLiteral("₺0,00"));
    // The rate is shown as a whole number, so 7.5 is rounded up to 8.
    QCOMPARE(ProductColumns::vatRate(bare), QStringLiteral("%8"));
    QCOMPARE(ProductColumns::vatRate(Json::object()), QStringLiteral("%0"));
  }

  void newProductBody() {
    ProductFormDialogState state;
    state.applyMeta(kBrands, kSuppliers, kCategories);
    state.name = QStringLiteral(" Krem ");
    // Typed in the Turkish way: the dot groups thousands and the comma starts the decimals, giving
    // 1250.0.
    state.sale = QStringLiteral("1.250,00");
    // Prices may be negative; the body carries -3.0.
    state.purchase = QStringLiteral("-3");
    state.minStock = QStringLiteral("2,5");
    state.stock = QStringLiteral("10");
    state.categoryId = 3;
    const auto body = state.beginSave();
    // QVERIFY leaves the slot when it fails, so the body is not dereferenced below when there is
    // none.
    QVERIFY(body);
    // Blank barcode and sku go out as null, not as empty text. The category's name is looked up
    // from id 3. The opening stock is sent for a new product only; the edited body further down
    // has no stock_qty.
    QCOMPARE(stockDump(*body),
             QStringLiteral(R"({"name":"Krem","barcode":null,"sku":null,"unit":"adet","min_stock":2.5,"sale_price":1250.0,)"
                            R"("purchase_price":-3.0,"vat_rate":20.0,"currency":"TL","is_active":1,"purchase_vat_included":1,)"
                            R"("sale_vat_included":1,"brand_id":null,"supplier_id":null,"category_id":3,"category":"Şampuan",)"
                            R"("stock_qty":10.0})"));
    QCOMPARE(state.savePath(), QStringLiteral("/products"));
    // The first save has not been ended, so a second one is refused.
    QVERIFY(!state.beginSave());
  }

  // A brand, supplier or category the active lists no longer hold stays chosen and goes back as it
  // was; the category with the product's own name. "Seçilmedi" chosen on purpose sends null.
  void editedProductKeepsPassiveReferences() {
    const Json stored = stockParse(QStringLiteral(R"({"id":"21","name":"Şampuan X","barcode":"869","sku":"S-1","unit":"",
      "min_stock":null,"sale_price":80,"purchase_price":40,"vat_rate":10,"currency":"EUR","is_active":0,
      "purchase_vat_included":0,"brand_id":9,"supplier_id":2,"category_id":"8","category":"Eski Kategori","stock_qty":4})"));
    // Ids sent as text, "21" and "8", are read as numbers. An empty unit becomes the default, and
    // the absent sale_vat_included counts as true while the stored 0 for purchases is kept as
    // false.
    ProductFormDialogState state(stored);
    QCOMPARE(state.unit, QStringLiteral("adet"));
    QVERIFY(!state.purchaseVatIncluded);
    QVERIFY(state.saleVatIncluded);
    // The fourth argument is the product's own detailed reply. Its stock of 7.5 replaces the 4
    // from the list record, while the brand it does not mention stays as it was.
    state.applyMeta(kBrands, kSuppliers, kCategories, stockParse(QStringLiteral(
        R"({"product":{"stock_qty":7.5,"movements":[{"type":"in","qty":5}]}})")));
    QCOMPARE(state.stock, QStringLiteral("7.5"));
    QCOMPARE(state.brandId, std::optional<qint64>(9));
    QCOMPARE(state.brandEntries().size(), 3);  // "Seçilmedi", Loreal, the kept one
    QCOMPARE(state.categoryEntries().last().label, QStringLiteral("Eski Kategori"));
    QCOMPARE(state.supplierEntries().size(), 2);  // the chosen supplier is listed already
    const auto body = state.beginSave();
    QCOMPARE(stockDump(*body),
             QStringLiteral(R"({"name":"Şampuan X","barcode":"869","sku":"S-1","unit":"adet","min_stock":0.0,"sale_price":80.0,)"
                            R"("purchase_price":40.0,"vat_rate":10.0,"currency":"EUR","is_active":0,"purchase_vat_included":0,)"
                            R"("sale_vat_included":1,"brand_id":9,"supplier_id":2,"category_id":8,"category":"Eski Kategori"})"));
    QCOMPARE(state.savePath(), QStringLiteral("/products/21"));
    // Ends the failed request; without it the next beginSave would be refused as a second one.
    state.failSave(QStringLiteral("x"));
    state.brandId.reset();
    // Clearing the id has to clear the name as well, or the old category's name would go out
    // beside a null id.
    state.categoryId.reset();
    const auto cleared = state.beginSave();
    QVERIFY((*cleared)["brand_id"].is_null());
    QVERIFY((*cleared)["category"].is_null());
  }

  // A passive brand and supplier the lists no longer hold show by the names the product's reply
  // gives them, not by their ids; without names the ids stay the labels.
  void keptReferencesShowTheirNames() {
    const Json stored = stockParse(QStringLiteral(R"({"id":5,"name":"Eski Seri Tonik","brand_id":4,"supplier_id":6})"));
    ProductFormDialogState named(stored);
    // The stored record carries ids alone, so the names can come only from this reply's brand and
    // supplier members.
    named.applyMeta(kBrands, kSuppliers, kCategories, stockParse(QStringLiteral(
        R"({"product":{"id":5,"brand_id":4,"brand":"Eski Seri","supplier_id":6,"supplier":"Kapanan Depo"}})")));
    QCOMPARE(named.brandEntries().last().label, QStringLiteral("Eski Seri"));
    QCOMPARE(named.supplierEntries().last().label, QStringLiteral("Kapanan Depo"));
    QCOMPARE(named.brandEntries().last().id, std::optional<qint64>(4));
    ProductFormDialogState bare(stored);
    // A null brand and an absent supplier are treated alike: the entry is still there, labelled
    // with its id.
    bare.applyMeta(kBrands, kSuppliers, kCategories, stockParse(QStringLiteral(R"({"product":{"id":5,"brand":null}})")));
    QCOMPARE(bare.brandEntries().last().label, QStringLiteral("4"));
    QCOMPARE(bare.supplierEntries().last().label, QStringLiteral("6"));
  }

  void typedNumbersRefused_data() {
    QTest::addColumn<QString>("field");
    QTest::newRow("sale price") << "sale";
    QTest::newRow("purchase price") << "purchase";
    QTest::newRow("minimum stock") << "min";
    QTest::newRow("opening stock") << "stock";
  }
  void typedNumbersRefused() {
    QFETCH(QString, field);
    ProductFormDialogState state;
    state.name = QStringLiteral("Krem");
    // A reference to the field under test, so both assignments below change the form itself.
    QString& typed = field == "sale" ? state.sale : field == "purchase" ? state.purchase : field == "min" ? state.minStock : state.stock;
    typed = QStringLiteral("12a");
    // The name is filled in, so the typed number is the only thing that can be refused. A refusal
    // does not mark the form as saving, which is why the second attempt can go through.
    QVERIFY(!state.beginSave());
    QCOMPARE(state.error(), std::optional<QString>("Geçerli bir sayı girin."));
    typed = QString();
    QVERIFY(state.beginSave());  // empty sends 0
  }

  void stockOperations_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("qty");
    QTest::addColumn<QString>("note");
    QTest::addColumn<QString>("sent");  // or the error
    QTest::newRow("in with a comma") << "in" << "2,5" << "  Sayım " << R"({"type":"in","qty":2.5,"note":"Sayım"})";
    QTest::newRow("out without note") << "out" << "3" << "" << R"({"type":"out","qty":3.0,"note":null})";
    // The quantity must be above zero for each kind of operation tried here, even for one that
    // sets the stock.
    QTest::newRow("set to 0 refused") << "adjust" << "0" << "" << "Stok miktarı 0’dan büyük olmalı";
    QTest::newRow("negative refused") << "return" << "-2" << "" << "Stok miktarı 0’dan büyük olmalı";
    // Empty text reads as 0 and so gets the message about the range, while text that is no number
    // gets the one about the number.
    QTest::newRow("empty refused") << "in" << "" << "" << "Stok miktarı 0’dan büyük olmalı";
    QTest::newRow("letters refused") << "in" << "beş" << "" << "Geçerli bir sayı girin.";
  }
  void stockOperations() {
    QFETCH(QString, type);
    QFETCH(QString, qty);
    QFETCH(QString, note);
    QFETCH(QString, sent);
    ProductFormDialogState state(Json{{"id", 21}, {"name", "Krem"}});
    state.operation = type;
    state.stockAdjQty = qty;
    state.stockAdjNote = note;
    const auto body = state.beginStock();
    // One comparison serves both outcomes: the body when there is one, otherwise the error,
    // against the same column.
    QCOMPARE(body ? stockDump(*body) : state.error().value_or(QString()), sent);
    QCOMPARE(state.saving(), body.has_value());
    // A refused operation has nothing more to check, and the state must not be left saving.
    if (!body) return;
    QCOMPARE(state.stockPath(), QStringLiteral("/products/21/stock"));
    QVERIFY(!state.beginSave());  // one request at a time
    // Applying the reply updates the shown stock but does not end the request; endStock does that.
    // The typed quantity outlives both, since an empty one would be refused on the last line.
    state.stockApplied(stockParse(QStringLiteral(R"({"product":{"stock_qty":12}})")));
    QCOMPARE(state.stock, QStringLiteral("12"));
    state.endStock();
    QVERIFY(state.beginStock());  // the same operation again
  }

  void movementLinesAndHint() {
    ProductFormDialogState state(Json{{"id", 1}});
    Json movements = Json::array();
    movements.push_back({{"type", "adjust"}, {"qty", 4}, {"note", nullptr}, {"created_at", "2026-12-01 10:00:00"}});
    movements.push_back({{"type", "return"}, {"qty", 1.5}, {"note", "Müşteri"}});
    // Twelve movements in all, of which the first eight are shown. Two come before this loop, so
    // line index 7 is the one with i = 5.
    for (int i = 0; i < 10; ++i) movements.push_back({{"type", "in"}, {"qty", i}});
    state.applyMeta(Json::object(), kSuppliers, Json::object(), Json{{"product", {{"movements", movements}}}});
    const QStringList lines = state.movementLines();
    QCOMPARE(lines.size(), 8);
    // This type has no label and shows as its raw key. A null note becomes a dash, whereas a
    // missing time leaves the end of the line blank.
    QCOMPARE(lines[0], QStringLiteral("adjust  ·  4  ·  -  ·  2026-12-01 10:00:00"));
    QCOMPARE(lines[1], QStringLiteral("İade  ·  1.5  ·  Müşteri  ·  "));
    QCOMPARE(lines[7], QStringLiteral("Giriş  ·  5  ·  -  ·  "));
    // Brands and categories came without their lists here, and the hint appears although suppliers
    // are present.
    QCOMPARE(state.emptyListsHint(),
             std::optional<QString>("Kategori / Marka listesi boşsa Ürün/Hizmet menüsünden ekleyebilirsiniz."));
  }

  void packageRows() {
    QCOMPARE(packageSummary(stockParse(QStringLiteral(R"({"price":"1500","session_count":6,"services":[{},{}]})"))),
             QStringLiteral("₺1.500,00 · 6 seans · 2 hizmet"));
    // Without a session count a package counts as one session, not none.
    QCOMPARE(packageSummary(Json::object()), QStringLiteral("₺0,00 · 1 seans · 0 hizmet"));
  }

  // Each entry keeps the session count of the moment it was added; the package sends the current one.
  void packageBody() {
    PackageFormDialogState state;
    // All three services stay in the offer, including the one whose id is no number, so the
    // indexes below follow the order of the reply.
    state.setOffered(offeredFromServices(stockParse(QStringLiteral(
        R"({"services":[{"id":4,"name":"Lazer","category_name":"Epilasyon"},{"id":"x","name":"Kimliksiz"},{"id":5,"name":"Masaj"}]})"))));
    QVERIFY(!state.error());
    state.name = QStringLiteral(" 5+1 Lazer ");
    state.price = QStringLiteral("1.250,00");
    // The session field still holds its starting value, so this entry records 1. The one added
    // after the change to 4 records 4.
    state.addService(state.offered[0]);
    state.sessions = QStringLiteral("4");
    state.addService(state.offered[2]);
    state.addService(state.offered[0]);  // already chosen
    state.addService(state.offered[1]);  // no id
    // Text that is no whole number of days is sent as null; unlike a bad price it does not stop
    // the save.
    state.validity = QStringLiteral("3x");
    const auto body = state.beginSave();
    // service_id repeats the first chosen service. The repeated one and the one without an id have
    // left no trace.
    QCOMPARE(stockDump(*body),
             QStringLiteral(R"({"name":"5+1 Lazer","description":null,"is_active":1,"price":1250.0,"session_count":4,)"
                            R"("validity_days":null,"service_id":4,"service_ids":[4,5],)"
                            R"("services":[{"service_id":4,"session_count":1},{"service_id":5,"session_count":4}]})"));
    QCOMPARE(state.savePath(), QStringLiteral("/packages"));
  }

  void editedPackageBody() {
    PackageFormDialogState state(stockParse(QStringLiteral(R"({"id":"7","name":"Paket","description":"Açık","price":900,
      "session_count":6,"validity_days":90,"is_active":0,"services":[{"service_id":4,"service_name":"Lazer"},
      {"service_id":5,"session_count":2}]})")));
    QCOMPARE(state.price, QStringLiteral("900"));
    // An unreadable session count is sent as 1 rather than refused, and the stored 6 is not
    // brought back.
    state.sessions = QStringLiteral("abc");
    const auto body = state.beginSave();
    // The entry stored without a count of its own goes out with 1. Service names are used on
    // screen only and are not sent.
    QCOMPARE(stockDump(*body),
             QStringLiteral(R"({"name":"Paket","description":"Açık","is_active":0,"price":900.0,"session_count":1,)"
                            R"("validity_days":90,"service_id":4,"service_ids":[4,5],)"
                            R"("services":[{"service_id":4,"session_count":1},{"service_id":5,"session_count":2}]})"));
    QCOMPARE(state.savePath(), QStringLiteral("/packages/7"));
  }

  void packageRefusals() {
    // Starts with one service but no name. Each step then mends the last refusal and brings about
    // the next.
    PackageFormDialogState state(Json{{"id", 7}, {"services", {{{"service_id", 4}}}}});
    QVERIFY(!state.beginSave());
    QCOMPARE(state.error(), std::optional<QString>("Paket adı gerekli"));
    state.name = QStringLiteral("P");
    state.price = QStringLiteral("bedava");
    QVERIFY(!state.beginSave());
    QCOMPARE(state.error(), std::optional<QString>("Geçerli bir sayı girin."));
    state.price = QStringLiteral("0");
    state.removeEntry(0);
    QVERIFY(!state.beginSave());
    QCOMPARE(state.error(), std::optional<QString>("En az bir hizmet seçin"));
    // An empty offer sets this error by itself, without an attempt to save.
    state.setOffered(Json::array());
    QCOMPARE(state.error(), std::optional<QString>("Önce Hizmetler menüsünden en az bir hizmet ekleyin"));
  }

  void offeredFromTheTree() {
    // Peeling keeps its own category name, while the other service takes that of the category
    // around it. Services of child categories are not read, so id 9 must not appear.
    const auto offered = offeredFromTree(stockParse(QStringLiteral(R"({"categories":[
      {"name":"Cilt","services":[{"id":1,"name":"Bakım"},{"id":2,"name":"Peeling","category_name":"Özel"}],
       "children":[{"name":"Alt","services":[{"id":9,"name":"Gizli"}]}]}]})")));
    QVERIFY(offered);
    QCOMPARE(stockDump(*offered), QStringLiteral(R"([{"id":1,"name":"Bakım","category_name":"Cilt"},{"id":2,"name":"Peeling","category_name":"Özel"}])"));
    QCOMPARE(offeredLabel((*offered)[0]), QStringLiteral("Cilt · Bakım"));
    QCOMPARE(offeredLabel(Json{{"name", "Masaj"}}), QStringLiteral("Masaj"));
    // One service that is no object refuses the whole tree, unlike the product list, which skips
    // such entries.
    QVERIFY(!offeredFromTree(stockParse(QStringLiteral(R"({"categories":[{"services":[3]}]})"))));
  }
};

TENVALO_TEST_GUILESS_MAIN(ProductFormTest)
#include "product_form.moc"
