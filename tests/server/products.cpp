// Products of the stand-in: the list with the prices the server computes, the search, the form's
// saves, and the stock ledger with its refusals.
#include "support/runner/test_main.h"
#include "support/stand_in_test.h"

#include <store/database.h>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrlQuery>

#include <algorithm>

using nlohmann::ordered_json;

namespace {

// The product form's body, in its key order.
ordered_json productBody() {
  // The two VAT flags differ, so a mix-up of sale and purchase would show. Brand 4 is a passive
  // one, and stock_qty matters only when the product is created: it becomes the first movement of
  // the ledger.
  return {{"name", "Bambu Fırça"},
          {"barcode", "8691234567890"},
          {"sku", nullptr},
          {"unit", "adet"},
          {"min_stock", 2},
          {"sale_price", 120},
          {"purchase_price", 60.5},
          {"vat_rate", 20},
          {"currency", "TL"},
          {"is_active", 1},
          {"purchase_vat_included", 0},
          {"sale_vat_included", 1},
          {"brand_id", 4},
          {"supplier_id", nullptr},
          {"category_id", 2},
          {"category", "Cilt Bakımı"},
          {"stock_qty", 5}};
}

}  // namespace

// The tests create their own product through the API and then read it back, so most of them depend
// on the seed only for ids, for the names in the lists and for the clinic's product 6.
class ProductsTest : public QObject, public StandInTest {
  Q_OBJECT

 private slots:
  void init() { startServer(); }
  void cleanup() { stopServer(); }

  // Rounded to the kuruş, half away from zero.
  void netAndGrossFollowTheVatRate_data() {
    QTest::addColumn<double>("price");
    QTest::addColumn<double>("rate");
    QTest::addColumn<int>("included");
    QTest::addColumn<QString>("netAndGross");
    QTest::newRow("included") << 120.0 << 20.0 << 1 << "100|120";
    QTest::newRow("excluded") << 100.0 << 20.0 << 0 << "100|120";
    // 10 / 1.2 is 8.333…, so the net is 8.33 while the gross stays 10.
    QTest::newRow("included, cut to the kuruş") << 10.0 << 20.0 << 1 << "8.33|10";
    // 0.15 * 1.10 is 0.165, exactly between two kuruş, and goes up to 0.17.
    QTest::newRow("excluded, half a kuruş up") << 0.15 << 10.0 << 0 << "0.15|0.17";
    // 0.03 / 2 is 0.015, the same tie on the dividing side, and gives 0.02.
    QTest::newRow("included, half a kuruş up") << 0.03 << 100.0 << 1 << "0.02|0.03";
    // 99.99 * 1.18 is 117.9882, which rounds to 117.99.
    QTest::newRow("excluded, odd rate") << 99.99 << 18.0 << 0 << "99.99|117.99";
    QTest::newRow("no VAT") << 1250.5 << 0.0 << 0 << "1250.5|1250.5";
    QTest::newRow("free") << 0.0 << 20.0 << 1 << "0|0";
  }
  void netAndGrossFollowTheVatRate() {
    QFETCH(double, price);
    QFETCH(double, rate);
    QFETCH(int, included);
    QFETCH(QString, netAndGross);
    ordered_json body = productBody();
    // Sale and purchase get the same price and flag, so one expected pair checks both
    // computations.
    body["sale_price"] = price;
    body["purchase_price"] = price;
    body["vat_rate"] = rate;
    body["sale_vat_included"] = included;
    body["purchase_vat_included"] = included;
    const StandInReply created = server_->post("/products", body, demo_);
    QCOMPARE(created.status, 200);
    // The search leaves just the product created above, because no seeded name contains "Bambu";
    // at(0) would otherwise pick the first product by name.
    const StandInReply list = server_->get(withQuery("/products", {{"q", "Bambu"}}), demo_);
    const ordered_json product = list.member("products").at(0);
    const auto pair = [&](const char* net, const char* gross) {
      return jsonText(product[net]) + "|" + jsonText(product[gross]);
    };
    QCOMPARE(pair("sale_price_net", "sale_price_gross"), netAndGross);
    QCOMPARE(pair("purchase_price_net", "purchase_price_gross"), netAndGross);
  }

  // Seed: Argan Yağlı Şampuan (SMP-001), Onarıcı Saç Maskesi, Nemlendirici Yüz Kremi, Kırmızı Oje and
  // the passive Eski Seri Tonik; here "İpek Şampuanı" (passive) with the SKU "ipk-7".
  void searchFindsNameBarcodeAndSku_data() {
    QTest::addColumn<QString>("q");
    QTest::addColumn<QString>("active");
    QTest::addColumn<QString>("names");
    // Ş and ş count as one letter, so the search ignores case for Turkish letters as well. With no
    // state given, the passive product is found too.
    QTest::newRow("case aside beyond ASCII") << "ŞAMPUAN"
                                             << ""
                                             << "Argan Yağlı Şampuan|İpek Şampuanı";
    // İ in the name matches a plain i in the search.
    QTest::newRow("dotted capital I") << "ipek"
                                      << ""
                                      << "İpek Şampuanı";
    QTest::newRow("dotless i is another letter") << "IRMIZI"
                                                 << ""
                                                 << "";
    QTest::newRow("barcode") << "000000042"
                             << ""
                             << "Kırmızı Oje";
    QTest::newRow("SKU, trimmed") << "  IPK-7 "
                                  << ""
                                  << "İpek Şampuanı";
    // The search and the state are both applied: the passive "İpek Şampuanı" matches the word but
    // is left out.
    QTest::newRow("with the state") << "şampuan"
                                    << "1"
                                    << "Argan Yağlı Şampuan";
    QTest::newRow("passive only") << ""
                                  << "0"
                                  << "Eski Seri Tonik|İpek Şampuanı";
    // A search of spaces is trimmed to nothing and filters nothing. İ sorts after the unaccented
    // letters, which puts "İpek Şampuanı" last.
    QTest::newRow("blank search lists all, by name")
        << "   "
        << ""
        << "Argan Yağlı Şampuan|Eski Seri Tonik|Kırmızı Oje|Nemlendirici Yüz Kremi|Onarıcı Saç Maskesi|İpek Şampuanı";
  }
  void searchFindsNameBarcodeAndSku() {
    QFETCH(QString, q);
    QFETCH(QString, active);
    QFETCH(QString, names);
    ordered_json body = productBody();
    body["name"] = "İpek Şampuanı";
    body["barcode"] = nullptr;
    body["sku"] = "ipk-7";
    // Passive, so that the rows with a state can tell it from the seeded shampoo, which is active.
    body["is_active"] = 0;
    QCOMPARE(server_->post("/products", body, demo_).status, 200);
    QList<QPair<QString, QString>> query = {{"q", q}};
    // A row without a state sends no "active" at all, which means all products; an empty value
    // would be a different request.
    if (!active.isEmpty()) query.append({"active", active});
    const StandInReply reply = server_->get(withQuery("/products", query), demo_);
    QCOMPARE(reply.status, 200);
    QCOMPARE(column(reply, "products", "name"), names);
    QCOMPARE(server_->get("/products?active=hepsi", demo_).status, 422);
  }

  void aNewProductOpensItsLedger() {
    const StandInReply created = server_->post("/products", productBody(), demo_);
    QCOMPARE(created.status, 200);
    QCOMPARE(created.text("message"), QString("Ürün eklendi"));
    const QString id = created.dumped("product_id");
    // The record is read back with a request of its own, so the test checks what was stored and
    // not just what the save answered. The VAT rate returns as 20.0 although 20 was sent, and the
    // text comparison expects it that way.
    const ordered_json product = server_->get("/products/" + id, demo_).member("product");
    // category_id decides; the body's "category" text is only its name.
    QCOMPARE(jsonText(picked(product, {"name", "barcode", "sku", "unit", "min_stock", "sale_price", "purchase_price",
                                       "vat_rate", "currency", "is_active", "purchase_vat_included",
                                       "sale_vat_included", "brand_id", "supplier_id", "category_id", "category",
                                       "stock_qty"})),
             QString(R"({"name":"Bambu Fırça","barcode":"8691234567890","sku":null,"unit":"adet","min_stock":2,)"
                     R"("sale_price":120,"purchase_price":60.5,"vat_rate":20.0,"currency":"TL","is_active":1,)"
                     R"("purchase_vat_included":0,"sale_vat_included":1,"brand_id":4,"supplier_id":null,)"
                     R"("category_id":2,"category":"Cilt Bakımı","stock_qty":5})"));
    // The opening stock isn't merely a number on the product: it is entered as an "in" movement
    // with its own note.
    QCOMPARE(jsonText(picked(product["movements"].at(0), {"type", "qty", "note"})),
             QString(R"({"type":"in","qty":5,"note":"Başlangıç stoku"})"));
    QCOMPARE(product["movements"].size(), size_t(1));

    ordered_json empty = productBody();
    empty["name"] = "Boş Raf";
    // An opening stock of 0 writes no movement, so the ledger starts empty; a movement of 0 would
    // break the rule that an "in" is above 0.
    empty["stock_qty"] = 0;
    const QString emptyId = server_->post("/products", empty, demo_).dumped("product_id");
    QCOMPARE(jsonText(server_->get("/products/" + emptyId, demo_).member("product")["movements"]), QString("[]"));
  }

  // The record names its brand and supplier as it names its category, passive ones (kept by an
  // earlier save) included, in the list and in the detail; none is the empty text.
  void aProductNamesItsBrandAndSupplier() {
    ordered_json body = productBody();
    // The name sorts right after "Argan Yağlı Şampuan", so the new product is second in each of
    // the columns compared below.
    body["name"] = "Arşiv Fırça";
    body["supplier_id"] = 4;  // "Marmara Toptan", passive like brand 4
    const QString id = server_->post("/products", body, demo_).dumped("product_id");

    QCOMPARE(jsonText(picked(server_->get("/products/" + id, demo_).member("product"), {"brand", "supplier"})),
             QString(R"({"brand":"Eski Seri","supplier":"Marmara Toptan"})"));
    const StandInReply list = server_->get("/products", demo_);
    // The names come first because they fix the order by which the brand and supplier columns are
    // read.
    QCOMPARE(column(list, "products", "name"),
             QString("Argan Yağlı Şampuan|Arşiv Fırça|Eski Seri Tonik|Kırmızı Oje|Nemlendirici Yüz Kremi|Onarıcı Saç Maskesi"));
    QCOMPARE(column(list, "products", "brand"),
             QString("Nova Saç Bakım|Eski Seri|Eski Seri|Lavanta Kozmetik|Derma Plus|Nova Saç Bakım"));
    // The three empty places between the suppliers are the third to fifth products, which have
    // none: the list gives empty text there and not null.
    QCOMPARE(column(list, "products", "supplier"),
             QString("Yıldız Kozmetik Dağıtım|Marmara Toptan||||Yıldız Kozmetik Dağıtım"));
  }

  // A kept passive brand stays; a later save changes what it sends and never the stock.
  void aChangeKeepsTheStock() {
    const QString id = server_->post("/products", productBody(), demo_).dumped("product_id");
    ordered_json body = productBody();
    // withMember() puts the stock back as 99 for the request below, so the change really does try
    // to set it.
    body.erase("stock_qty");
    body["name"] = "Bambu Fırça Büyük";
    body["category_id"] = 3;
    body["category"] = "Saç Bakımı";  // a stale name: the id decides
    // The 99 is ignored without a refusal: the save answers 200 and the stock stays at 5. Stock
    // changes go through the /stock path, where each one leaves a movement.
    const StandInReply changed = call("PUT", "/products/" + id, withMember(body, "stock_qty", 99).toUtf8());
    QCOMPARE(changed.status, 200);
    QCOMPARE(jsonText(picked(changed.member("product"), {"name", "brand_id", "category_id", "category", "stock_qty"})),
             QString(R"({"name":"Bambu Fırça Büyük","brand_id":4,"category_id":3,"category":"Manikür ve Pedikür","stock_qty":5})"));
    // Still just the opening movement, so the change hasn't touched the ledger either.
    QCOMPARE(server_->get("/products/" + id, demo_).member("product")["movements"].size(), size_t(1));
  }

  void productSavesAreRefusedWithAMessage_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    // Every row starts from this valid body and spoils one member, so the message must belong to
    // that member.
    const ordered_json body = productBody();
    QTest::newRow("blank name") << withMember(body, "name", "  ") << "Ürün adı gerekli";
    QTest::newRow("negative sale price") << withMember(body, "sale_price", -1) << "Satış fiyatı negatif olamaz.";
    QTest::newRow("negative purchase price") << withMember(body, "purchase_price", -0.5)
                                             << "Alış fiyatı negatif olamaz.";
    // One kuruş over the limit of 100,000,000, the smallest step by which a price can exceed it.
    QTest::newRow("price beyond the limit") << withMember(body, "sale_price", 100000000.01)
                                            << "Satış fiyatı en fazla 100.000.000 ₺ olabilir.";
    QTest::newRow("VAT over 100") << withMember(body, "vat_rate", 101) << "KDV oranı 0 ile 100 arasında olmalı.";
    QTest::newRow("another currency") << withMember(body, "currency", "GBP") << "Para birimi TL, USD ya da EUR olmalı.";
    QTest::newRow("negative minimum") << withMember(body, "min_stock", -1)
                                      << "Kritik stok miktarı 0 ya da daha büyük bir sayı olmalı.";
    // A brand of another business is reported as not found, just like an id that doesn't exist, so
    // the answer doesn't reveal that it is there.
    QTest::newRow("another business's brand") << withMember(body, "brand_id", 5) << "Marka bulunamadı.";
    QTest::newRow("unknown supplier") << withMember(body, "supplier_id", 999) << "Tedarikçi bulunamadı.";
    QTest::newRow("another business's category") << withMember(body, "category_id", 5)
                                                 << "Ürün kategorisi bulunamadı.";
  }
  void productSavesAreRefusedWithAMessage() {
    QFETCH(QString, text);
    QFETCH(QString, message);
    // The same faulty body is meant for both a new product and the seeded product 1. The helper
    // returns what went wrong as text, and empty text is a pass.
    const QString faults = server_->refusedToCreateAndChange("/products", "products", "/products/1", text, message, demo_);
    QVERIFY2(faults.isEmpty(), qPrintable(faults));
  }

  // This is apart from the refusals above because the opening stock is read only on creation: a
  // change ignores stock_qty, so it would have nothing to refuse.
  void aNegativeOpeningStockIsRefused() {
    // withMember() returns text, while post() takes a JSON value, hence the parse.
    const StandInReply reply = server_->post("/products", ordered_json::parse(withMember(productBody(), "stock_qty", -2).toStdString()), demo_);
    QCOMPARE(reply.status, 422);
    QCOMPARE(reply.text("message"), QString("Başlangıç stoku 0 ya da daha büyük bir sayı olmalı."));
  }

  // From a stock of 10.
  void stockMovesByTheLedger_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("outcome");  // the stock after it, or the refusal
    QTest::newRow("in") << R"({"type":"in","qty":5,"note":null})" << 200 << "15";
    QTest::newRow("return, a fraction") << R"({"type":"return","qty":2.5,"note":"Müşteri iadesi"})" << 200 << "12.5";
    QTest::newRow("out") << R"({"type":"out","qty":4,"note":null})" << 200 << "6";
    // Taking everything is allowed: 10 - 10 leaves 0, and only a result below 0 is refused.
    QTest::newRow("out, all of it") << R"({"type":"out","qty":10,"note":null})" << 200 << "0";
    // Three decimals are the finest step a quantity may have, so this is the smallest amount
    // beyond the stock.
    QTest::newRow("out, beyond it") << R"({"type":"out","qty":10.001,"note":null})" << 422 << "Yetersiz stok";
    QTest::newRow("set to 0") << R"({"type":"adjust","qty":0,"note":"Sayım"})" << 200 << "0";
    // A quantity may also arrive as text with a decimal comma: "3,5" is stored as 3.5.
    QTest::newRow("set to a fraction") << R"({"type":"adjust","qty":"3,5","note":null})" << 200 << "3.5";
    QTest::newRow("set below 0") << R"({"type":"adjust","qty":-1,"note":null})" << 422
                                 << "Stok miktarı negatif olamaz.";
    QTest::newRow("in of 0") << R"({"type":"in","qty":0,"note":null})" << 422 << "Stok miktarı 0’dan büyük olmalı";
    QTest::newRow("out below 0") << R"({"type":"out","qty":-1,"note":null})" << 422
                                 << "Stok miktarı 0’dan büyük olmalı";
    QTest::newRow("return of 0") << R"({"type":"return","qty":0,"note":null})" << 422
                                 << "Stok miktarı 0’dan büyük olmalı";
    // A missing quantity has its own message, different from the one for a value that can't be
    // read as a number.
    QTest::newRow("no quantity") << R"({"type":"in","note":null})" << 422 << "Stok miktarı gerekli.";
    // A fourth decimal is refused, not rounded away, so the ledger holds exactly what was sent.
    QTest::newRow("four decimals") << R"({"type":"in","qty":1.0005,"note":null})" << 422
                                   << "Stok miktarı geçerli bir sayı olmalı.";
    QTest::newRow("quantity as words") << R"({"type":"in","qty":"beş","note":null})" << 422
                                       << "Stok miktarı geçerli bir sayı olmalı.";
    QTest::newRow("unknown type") << R"({"type":"sale","qty":1,"note":null})" << 422
                                  << "Stok işlemi geçersiz.";
  }
  void stockMovesByTheLedger() {
    QFETCH(QString, text);
    QFETCH(int, status);
    QFETCH(QString, outcome);
    ordered_json body = productBody();
    // Creating the product with 10 already writes one movement. That is why the ledger must hold
    // two after an accepted request and still one after a refused one.
    body["stock_qty"] = 10;
    const QString id = server_->post("/products", body, demo_).dumped("product_id");
    const StandInReply reply = call("POST", "/products/" + id + "/stock", text.toUtf8());
    QCOMPARE(reply.status, status);
    // The product is read again after the request, so that a refusal is also checked for having
    // left the stock at 10 and the ledger as it was.
    const ordered_json product = server_->get("/products/" + id, demo_).member("product");
    if (status == 200) {
      QCOMPARE(reply.text("message"), QString("Stok güncellendi"));
      QCOMPARE(jsonText(reply.member("product")["stock_qty"]), outcome);
      QCOMPARE(product["movements"].size(), size_t(2));
    } else {
      QCOMPARE(reply.text("message"), outcome);
      QCOMPARE(product["movements"].size(), size_t(1));
    }
    QCOMPARE(jsonText(product["stock_qty"]), status == 200 ? outcome : QString("10"));
  }

  void movementsComeNewestFirst() {
    const QString id = server_->post("/products", productBody(), demo_).dumped("product_id");
    // From the opening 5 the stock goes to 4, is set to 8 and ends at 8.25. Each request is
    // answered before the next is sent, which fixes the order of the movements.
    for (const char* body : {R"({"type":"out","qty":1,"note":"Satış"})", R"({"type":"adjust","qty":8,"note":null})",
                             R"({"type":"return","qty":0.25,"note":" "})"})
      QCOMPARE(call("POST", "/products/" + id + "/stock", body).status, 200);
    const ordered_json movements = server_->get("/products/" + id, demo_).member("product")["movements"];
    QCOMPARE(column(movements, "type"), QString("return|adjust|out|in"));
    // The adjustment is listed with the quantity that was sent, 8, and not with the difference of
    // 4 that it made.
    QCOMPARE(column(movements, "qty"), QString("0.25|8|1|5"));
    // A note of spaces is stored as null, the same as when no note is given.
    QCOMPARE(column(movements, "note"), QString("null|null|Satış|Başlangıç stoku"));
  }

  void unknownProductsAreNotFound_data() {
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::newRow("record") << QByteArray("GET") << "/products/999";
    // Product 6 exists but belongs to the clinic. It must get the same status and message as 999,
    // which doesn't exist at all.
    QTest::newRow("another business's record") << QByteArray("GET") << "/products/6";
    QTest::newRow("change") << QByteArray("PUT") << "/products/6";
    QTest::newRow("stock") << QByteArray("POST") << "/products/6/stock";
  }
  void unknownProductsAreNotFound() {
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    // The change and the stock request carry valid bodies, so the 404 can't be about their
    // content.
    const QString body = method == "POST" ? R"({"type":"in","qty":1,"note":null})" : method == "PUT" ? QString::fromStdString(productBody().dump()) : "{}";
    const StandInReply reply = call(method, path, body.toUtf8());
    QCOMPARE(reply.status, 404);
    QCOMPARE(reply.text("message"), QString("Ürün bulunamadı."));
    // Read with the clinic's own session, which can see the product: neither the refused change
    // nor the refused "in" may have altered its name or its 100 in stock.
    const ordered_json clinic = server_->get("/products", clinic_).member("products");
    QCOMPARE(jsonText(picked(clinic.at(0), {"id", "name", "stock_qty"})),
             QString(R"({"id":6,"name":"Steril Eldiven","stock_qty":100})"));
  }

  // Outs that arrive together never take the stock below 0: each one holds the write lock from
  // its check to its change.
  void concurrentOutsNeverGoBelowZero() {
    const QString id = server_->post("/products", productBody(), demo_).dumped("product_id");  // 5 in stock
    // The requests are built by hand because server_->post() hands back a finished reply, so calls
    // through it would run one after another and never compete.
    QNetworkAccessManager manager;
    std::vector<QNetworkReply*> replies;
    // Twelve outs of 1 against a stock of 5: all are handed over before any reply is awaited. The
    // manager queues them and runs several at once for the same host.
    for (int i = 0; i < 12; ++i) {
      QNetworkRequest request(server_->url("/products/" + id + "/stock"));
      request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
      request.setRawHeader("Authorization", "Bearer " + demo_.toUtf8());
      replies.push_back(manager.post(request, QByteArray(R"({"type":"out","qty":1,"note":null})")));
    }
    // QTRY_VERIFY keeps the event loop running while it waits. The replies need that to finish, so
    // a plain blocking wait here would never end.
    QTRY_VERIFY(std::all_of(replies.begin(), replies.end(), [](QNetworkReply* r) { return r->isFinished(); }));
    int taken = 0;
    int refused = 0;
    for (QNetworkReply* reply : replies) {
      const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
      const ordered_json body = ordered_json::parse(reply->readAll().toStdString(), nullptr, false);
      if (status == 200) ++taken;
      // Only the stock refusal is counted. A request that failed for some other reason, such as a
      // lock that timed out, would leave the sum short of twelve and fail the comparison below.
      if (status == 422 && body.value("message", "") == "Yetersiz stok") ++refused;
      // The replies are dropped through the event loop, as Qt asks for network replies, and not
      // deleted directly.
      reply->deleteLater();
    }
    // With 5 in stock exactly five outs of 1 succeed and the other 12 - 5 = 7 are refused, in
    // whatever order they reach the server.
    QCOMPARE(taken, 5);
    QCOMPARE(refused, 7);
    const ordered_json product = server_->get("/products/" + id, demo_).member("product");
    QCOMPARE(jsonText(product["stock_qty"]), QString("0"));
    // The opening movement and the five accepted outs make six; a refused out leaves no entry.
    QCOMPARE(product["movements"].size(), size_t(6));
  }
};

TENVALO_TEST_GUILESS_MAIN(ProductsTest)
#include "products.moc"
