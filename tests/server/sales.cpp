// The cash desk's invoices on the stand-in server: lines booked to the kuruş, payments of the open
// balance, refunds of what was paid, the stock they move, the list and its statistics.
#include "support/runner/test_main.h"
#include "support/stand_in_test.h"

#include <store/database.h>

#include <QDate>

using nlohmann::ordered_json;
using tenvalo::server::Database;
using tenvalo::server::Rows;

// Drives the server through its HTTP routes and checks each result in the replies, in the database
// rows, or in both. Every test starts from emptied sales tables and one fresh product of known
// stock, so expected sums, lists and stock movements can be written out as literals. Most tests
// book an invoice with sale(), settle it with pay() and undo it with refund(), in that order,
// since a refund needs money paid. detail(), stats(), balanceOf() and ledger() then read back the
// state. Amounts are lira in JSON and whole kuruş in the tables; stock is in thousandths of a
// piece.
class SalesTest : public QObject, public StandInTest {
  Q_OBJECT

 private slots:
  // Qt Test runs this before each test function and again before each data row, so no row sees the
  // invoices or stock of the one before. invoices is emptied last, after the payments that point
  // to it by invoice_id.
  void init() {
    startServer();
    Database& db = server_->server().db();
    // The seeded sales aside, so that every sum here is worked out from this file alone.
    for (const char* table : {"refunds", "payments", "invoice_items", "invoices"})
      db.exec(QStringLiteral("DELETE FROM ") + QLatin1String(table));
    // 12345 is 123.45 lira and 5000 is five pieces. The row is written straight to the table, so
    // it leaves no entry in stock_movements and ledger() starts out empty.
    cream_ = db.insert("INSERT INTO products (firm_id, name, sale_price_kurus, stock_milli) VALUES (1, 'Test Krem', 12345, 5000)");
  }
  // Qt Test calls this even when a failed check has returned early from the test.
  void cleanup() { stopServer(); }

  // unit_price is read to the kuruş, half away from zero; a line is qty × unit price and the total
  // the sum of the lines, nothing added.
  void linesAreBookedToTheKurus_data() {
    // The price is raw JSON text, so a row can hold a number with exact digits or a quoted string.
    QTest::addColumn<QByteArray>("price");
    QTest::addColumn<int>("qty");
    QTest::addColumn<QString>("unitAndTotal");
    QTest::newRow("three decimals up") << QByteArray("12.345") << 1 << R"({"unit_price":12.35,"total":12.35})";
    // Rounding comes before multiplying: 12.344 becomes 12.34, times 2 is 24.68. Rounding the
    // product 24.688 instead would give 24.69.
    QTest::newRow("three decimals down") << QByteArray("12.344") << 2 << R"({"unit_price":12.34,"total":24.68})";
    // 0.005 rounds up to 0.01 and three of them make 0.03; rounding only the line, 0.015, would
    // give 0.02.
    QTest::newRow("a half kuruş") << QByteArray("0.005") << 3 << R"({"unit_price":0.01,"total":0.03})";
    // The nearest double to 1.005 lies just below it and would round to 1.00, so 1.01 can only
    // come from the decimal digits.
    QTest::newRow("1.005 as written, not as the double") << QByteArray("1.005") << 1 << R"({"unit_price":1.01,"total":1.01})";
    QTest::newRow("up to the next lira") << QByteArray("99.995") << 1 << R"({"unit_price":100,"total":100})";
    // This is what 0.1 + 0.2 yields in doubles. The excess must vanish in the unit price, before
    // the quantity of 10 multiplies it.
    QTest::newRow("a sum's binary noise") << QByteArray("0.30000000000000004") << 10 << R"({"unit_price":0.3,"total":3})";
    // The outer quotes belong to the JSON value: the price arrives as a string with a decimal
    // comma and is booked like the number 12.345.
    QTest::newRow("text with a comma") << QByteArray(R"("12,345")") << 1 << R"({"unit_price":12.35,"total":12.35})";
    QTest::newRow("whole lira") << QByteArray("19") << 3 << R"({"unit_price":19,"total":57})";
    // Zero is a valid price; the refusals begin below it, at -0.01 in the bad sales.
    QTest::newRow("free") << QByteArray("0") << 2 << R"({"unit_price":0,"total":0})";
  }
  void linesAreBookedToTheKurus() {
    QFETCH(QByteArray, price);
    QFETCH(int, qty);
    QFETCH(QString, unitAndTotal);
    // The body is joined as text so that the price reaches the server digit for digit, without
    // passing through a double here.
    const QByteArray body = R"({"items":[{"item_type":"service","ref_id":1,"name":"Kesim","qty":)" +
                            QByteArray::number(qty) + R"(,"unit_price":)" + price + "}]}";
    const StandInReply reply = call("POST", "/invoices", body);
    QCOMPARE(reply.status, 200);
    const ordered_json invoice = reply.member("invoice");
    QCOMPARE(jsonText(picked(invoice["items"][0], {"unit_price", "total"})), unitAndTotal);
    // With a single line, the invoice total has to equal that line's total, down to its JSON
    // spelling.
    QCOMPARE(jsonText(invoice["total"]), jsonText(invoice["items"][0]["total"]));
    // No customer was sent, so customer_id is null, and a new invoice is open with nothing paid
    // until a payment is made.
    QCOMPARE(jsonText(picked(invoice, {"status", "paid_amount", "customer_id", "last_payment_method"})),
             QString(R"({"status":"open","paid_amount":0,"customer_id":null,"last_payment_method":null})"));
    // The id is given both beside the invoice and inside it; sale() relies on the outer one.
    QCOMPARE(jsonText(reply.member("invoice_id")), jsonText(invoice["id"]));
  }

  // Two lines add up, each keeps the catalogue's name and the staff member it was sold by.
  void aSaleOfTwoLinesKeepsEachLine() {
    // Both lines send a name that differs from the catalogue's, to show that the sent name is not
    // the one kept.
    const StandInReply reply = server_->post(
        "/invoices",
        {{"customer_id", 2},
         {"notes", "Direkt kasa satışı · 17.12.2026"},
         {"items",
          {{{"item_type", "service"}, {"ref_id", 1}, {"name", "başka ad"}, {"qty", 1}, {"unit_price", 350}, {"staff_id", 1}},
           {{"item_type", "product"}, {"ref_id", cream_}, {"name", "Krem"}, {"qty", 2}, {"unit_price", 123.45},
            {"staff_id", nullptr}}}}},
        demo_);
    QCOMPARE(reply.status, 200);
    const ordered_json invoice = reply.member("invoice");
    // 350 + 2 × 123.45 = 596.9. The note must come back unchanged, with its non-ASCII letters and
    // middle dot.
    QCOMPARE(jsonText(picked(invoice, {"customer_name", "status", "total", "notes"})),
             QString(R"({"customer_name":"Fatma Çelik","status":"open","total":596.9,"notes":"Direkt kasa satışı · 17.12.2026"})"));
    QCOMPARE(column(invoice["items"], "name"), QString("Kadın Saç Kesimi|Test Krem"));
    // The product line was sent with a null staff_id, which is accepted and stays null instead of
    // taking the first line's staff member.
    QCOMPARE(column(invoice["items"], "staff_id"), QString("1|null"));
    QCOMPARE(column(invoice["items"], "qty"), QString("1|2"));
    QVERIFY(invoice["invoice_no"].get<std::string>().starts_with("ADS-"));
  }

  // Qt Test runs this before init(), so cream_ does not hold the product's id yet. The stock row
  // therefore writes <cream>, which the test replaces once the product exists.
  void badSalesAreRefusedAndBookNothing_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("message");
    const QByteArray line = R"({"item_type":"service","ref_id":1,"qty":1,"unit_price":10})";
    // A sale of that one line with the members of patch changed; a null one is left out.
    const auto oneLine = [&line](const ordered_json& patch) {
      // Each call parses its own copy of the line, so a patch does not leak into the rows after
      // it.
      ordered_json item = ordered_json::parse(line.toStdString());
      for (const auto& [key, value] : patch.items()) {
        if (value.is_null())
          item.erase(key);
        else
          item[key] = value;
      }
      // push_back on the still null "items" member turns it into an array, giving a sale with
      // exactly this one line.
      ordered_json body;
      body["items"].push_back(item);
      return QByteArray::fromStdString(body.dump());
    };
    QTest::newRow("no lines") << QByteArray(R"({"items":[]})") << "Adisyonda en az bir ürün veya hizmet olmalı.";
    QTest::newRow("lines not a list") << QByteArray(R"({"items":{}})") << "Kalemler bir liste olmalı.";
    QTest::newRow("a line not an object") << QByteArray("{\"items\":[" + line + ",7]}") << "2. kalem: Kalem geçersiz.";
    QTest::newRow("qty 0") << oneLine({{"qty", 0}}) << "1. kalem: Adet 1 ile 1000000 arasında bir tam sayı olmalı.";
    QTest::newRow("qty with a fraction") << oneLine({{"qty", 1.5}}) << "1. kalem: Adet geçersiz.";
    QTest::newRow("negative price") << oneLine({{"unit_price", -0.01}}) << "1. kalem: Birim fiyat negatif olamaz.";
    QTest::newRow("price no number") << oneLine({{"unit_price", "on"}})
                                     << "1. kalem: Birim fiyat geçerli bir sayı olmalı.";
    QTest::newRow("no price") << oneLine({{"unit_price", nullptr}}) << "1. kalem: Birim fiyat gerekli.";
    // A package is not accepted as a line here; it is sold through an appointment, as the booking
    // test does.
    QTest::newRow("unknown type") << oneLine({{"item_type", "package"}})
                                  << "1. kalem: Kalem türü geçersiz.";
    // A service of another business is reported as not found, and the staff and customer rows
    // below follow the same rule.
    QTest::newRow("the other business's service") << oneLine({{"ref_id", 10}}) << "1. kalem: Hizmet bulunamadı.";
    QTest::newRow("the other business's staff") << oneLine({{"staff_id", 5}}) << "1. kalem: Personel bulunamadı.";
    QTest::newRow("the other business's customer") << QByteArray("{\"customer_id\":13,\"items\":[" + line + "]}")
                                                   << "Müşteri bulunamadı.";
    // Six pieces are asked for and five are in stock. The valid first line must not be booked
    // either, and the message names the product rather than the line number.
    QTest::newRow("more than the stock, after a first line that fits")
        << QByteArray("{\"items\":[" + line + R"(,{"item_type":"product","ref_id":<cream>,"qty":6,"unit_price":1}]})")
        << "Test Krem: Yetersiz stok";
    // The quantity is the highest one allowed and the price alone is below the limit; only their
    // product, 100,000,010,000 lira, goes beyond 100,000,000.
    QTest::newRow("beyond the largest amount") << oneLine({{"qty", 1000000}, {"unit_price", 100000.01}})
                                               << "1. kalem: Tutar en fazla 100.000.000 ₺ olabilir.";
  }
  void badSalesAreRefusedAndBookNothing() {
    QFETCH(QByteArray, body);
    QFETCH(QString, message);
    // Bodies without the placeholder pass through unchanged.
    body.replace("<cream>", QByteArray::number(cream_));
    const StandInReply reply = call("POST", "/invoices", body);
    QCOMPARE(reply.status, 422);
    QCOMPARE(reply.text("message"), message);
    Database& db = server_->server().db();
    // init() emptied the table, so any invoice counted here would have been left behind by the
    // refused sale.
    QCOMPARE(db.first("SELECT COUNT(*) FROM invoices")->value(0).toInt(), 0);
    QCOMPARE(db.first("SELECT stock_milli FROM products WHERE id = :id", {{":id", cream_}})->value(0).toInt(), 5000);
  }

  // Open, partly paid, paid and cancelled: what each has paid, and the statistics of the day, whose
  // methods add up to the paid total and whose paid and open make the total of the live invoices.
  void netPaidOpenBalanceAndStatisticsReconcile() {
    // Four invoices, one for each status: 100 stays open, 250 gets partly paid, 80.5 is paid in
    // full, and 40 is paid and then refunded.
    const qint64 open = sale(100);
    const qint64 partial = sale(250, 3);
    const qint64 paid = sale(80.5);
    const qint64 cancelled = sale(40, 4);
    Database& db = server_->server().db();
    // pay() sends no amount and settles all that is open, so a part payment of 100 lira is written
    // directly. The status does not follow from that insert and is set by the next statement.
    db.exec("INSERT INTO payments (firm_id, invoice_id, method, amount_kurus) VALUES (1, :id, 'cash', 10000)",
            {{":id", partial}});
    db.exec("UPDATE invoices SET status = 'partial' WHERE id = :id", {{":id", partial}});
    QCOMPARE(pay(paid, "card").status, 200);
    QCOMPARE(pay(cancelled, "cash").status, 200);
    QCOMPARE(refund(cancelled, {}).status, 200);

    const struct {
      qint64 id;
      const char* shown;
    } expected[] = {
        {open, R"({"status":"open","total":100,"paid_amount":0,"last_payment_method":null})"},
        {partial, R"({"status":"partial","total":250,"paid_amount":100,"last_payment_method":"cash"})"},
        {paid, R"({"status":"paid","total":80.5,"paid_amount":80.5,"last_payment_method":"card"})"},
        {cancelled, R"({"status":"cancelled","total":40,"paid_amount":0,"last_payment_method":"cash"})"},
    };
    // The refunded invoice shows paid_amount 0 but still names cash as its last payment method: a
    // refund lowers the net amount and leaves the payment's method in view.
    for (const auto& [id, shown] : expected)
      QCOMPARE(jsonText(picked(detail(id), {"status", "total", "paid_amount", "last_payment_method"})), QString(shown));
    // Paid is 100 + 80.5 = 180.5 and open is 100 + 150 = 250, together the 430.5 of the three live
    // invoices. The cancelled one is still counted among the four, but its 40 is in no sum, so
    // cash shows 100 and not 140.
    QCOMPARE(stats(), QString(R"({"invoice_count":4,"paid_total":180.5,"open_total":250,)"
                              R"("by_method":[{"method":"cash","total":100},{"method":"card","total":80.5}]})"));

    // Paying the partial one pays what is open, 150, and nothing more after that.
    const StandInReply settled = pay(partial, "transfer");
    QCOMPARE(settled.status, 200);
    QCOMPARE(jsonText(picked(settled.member("invoice"), {"status", "paid_amount", "last_payment_method"})),
             QString(R"({"status":"paid","paid_amount":250,"last_payment_method":"transfer"})"));
    // The highest id is the newest payment: 250 less the 100 already paid leaves 150 lira, or
    // 15000 kuruş.
    QCOMPARE(db.first("SELECT amount_kurus FROM payments WHERE invoice_id = :id ORDER BY id DESC", {{":id", partial}})
                 ->value(0)
                 .toLongLong(),
             15000);
    const StandInReply again = pay(partial, "cash");
    QCOMPARE(again.status, 422);
    QCOMPARE(again.text("message"), QString("Adisyon zaten ödenmiş"));
    // A cancelled invoice has nothing paid on it, yet it cannot be paid again; its refusal differs
    // from that of a paid one.
    QCOMPARE(pay(cancelled, "cash").text("message"), QString("İptal edilmiş adisyon ödenemez."));
    // The 150 moved from open to paid, so the two still add up to 430.5. The partial invoice is
    // now split over two methods, 100 under cash and 150 under transfer.
    QCOMPARE(stats(), QString(R"({"invoice_count":4,"paid_total":330.5,"open_total":100,"by_method":[)"
                              R"({"method":"cash","total":100},{"method":"card","total":80.5},)"
                              R"({"method":"transfer","total":150}]})"));
  }

  // "Bakiye Ekle": paid as method other, which counts as paid and goes on the customer's balance;
  // a refund takes it off again. A sale without a customer cannot go on a balance.
  void otherGoesOnTheCustomersBalance() {
    // The balance is compared as a difference, so the test does not depend on what this customer
    // already owes or holds.
    const qint64 before = balanceOf(12);
    const qint64 onAccount = sale(75.25, 12);
    QCOMPARE(pay(onAccount, "other").status, 200);
    QCOMPARE(balanceOf(12) - before, 7525);
    QCOMPARE(stats(), QString(R"({"invoice_count":1,"paid_total":75.25,"open_total":0,)"
                              R"("by_method":[{"method":"other","total":75.25}]})"));
    // refundBody() names cash as the refund's method, and the amount still comes off the balance,
    // because the payment had gone there.
    QCOMPARE(refund(onAccount, {}).status, 200);
    QCOMPARE(balanceOf(12), before);

    const StandInReply retail = pay(sale(10), "other");
    QCOMPARE(retail.status, 422);
    QCOMPARE(retail.text("message"), QString("Bakiyeye eklemek için adisyonun bir müşterisi olmalı."));
  }

  // The products sold leave the stock with the sale and come back with a refund that asks for it.
  void aRefundWithReturnStockBooksTheStockBack() {
    // Booked without sale(), which sells a service and so would leave no movement in the cream's
    // ledger.
    const StandInReply sold = server_->post(
        "/invoices",
        {{"items", {{{"item_type", "product"}, {"ref_id", cream_}, {"qty", 2}, {"unit_price", 123.45}}}}}, demo_);
    QCOMPARE(sold.status, 200);
    const qint64 id = sold.member("invoice_id").get<qint64>();
    // Two pieces are 2000 thousandths, taken from 5000 already at the sale, before any payment.
    QCOMPARE(ledger(), QString("out 2000 → 3000"));
    QCOMPARE(pay(id, "cash").status, 200);

    // The refund goes out by transfer although the payment was cash; the two methods need not
    // agree.
    const StandInReply refunded = refund(id, {{"return_stock", true}, {"method", "transfer"}});
    QCOMPARE(refunded.status, 200);
    QCOMPARE(jsonText(picked(refunded.member("invoice"), {"status", "paid_amount"})),
             QString(R"({"status":"cancelled","paid_amount":0})"));
    QCOMPARE(ledger(), QString("out 2000 → 3000|return 2000 → 5000"));
    // 2 × 123.45 lira is 24690 kuruş. The table was emptied in init(), so the first row is this
    // refund.
    QCOMPARE(server_->server().db().first("SELECT amount_kurus, method FROM refunds")->value(0).toLongLong(), 24690);
    // The first refund brought the net paid amount to zero, so a second one finds nothing to give
    // back.
    QCOMPARE(refund(id, {}).text("message"), QString("Bu adisyonda iade edilecek tahsilat yok."));

    // Without return_stock the stock stays where the sale left it.
    const qint64 kept = server_->post("/invoices", {{"items", {{{"item_type", "product"}, {"ref_id", cream_}, {"qty", 1},
                                                                {"unit_price", 1}}}}},
                                      demo_)
                            .member("invoice_id")
                            .get<qint64>();
    QCOMPARE(pay(kept, "card").status, 200);
    QCOMPARE(refund(kept, {{"return_stock", false}}).status, 200);
    // The second sale takes one piece from the restored 5000, and no return entry follows it.
    QCOMPARE(ledger(), QString("out 2000 → 3000|return 2000 → 5000|out 1000 → 4000"));
  }

  // Each row spoils one member of an otherwise valid refund. The value is JSON text, and an empty
  // one means that the member is left out.
  void badRefundsAreRefused_data() {
    QTest::addColumn<QByteArray>("member");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QString>("message");
    QTest::newRow("not confirmed") << QByteArray("confirmed_return") << QByteArray("false")
                                   << "Paranın müşteriye geri verildiğini onaylayın.";
    QTest::newRow("confirmation missing") << QByteArray("confirmed_return") << QByteArray()
                                          << "Paranın müşteriye geri verildiğini onaylayın.";
    // The JSON parser turns \t into a tab, so the reason holds only whitespace and counts as
    // missing.
    QTest::newRow("blank reason") << QByteArray("reason") << QByteArray(R"(" \t ")") << "İade nedeni girin.";
    // One character above the limit of 500.
    QTest::newRow("reason of 501") << QByteArray("reason") << QByteArray('"' + QByteArray(501, 'a') + '"')
                                   << "İade nedeni en fazla 500 karakter olabilir.";
    QTest::newRow("unknown method") << QByteArray("method") << QByteArray(R"("cek")")
                                    << "İade yöntemi geçersiz.";
  }
  void badRefundsAreRefused() {
    QFETCH(QByteArray, member);
    QFETCH(QByteArray, value);
    QFETCH(QString, message);
    const qint64 id = sale(20);
    QCOMPARE(pay(id, "cash").status, 200);
    // The body is written out here because refundBody() can replace a member but not remove one.
    ordered_json body = {{"reason", "Hatalı satış"}, {"method", "cash"}, {"return_stock", false}, {"confirmed_return", true}};
    if (value.isEmpty()) body.erase(member.constData());
    else body[member.constData()] = ordered_json::parse(value.constData());
    const StandInReply reply = server_->post("/invoices/" + QString::number(id) + "/refund", body, demo_);
    QCOMPARE(reply.status, 422);
    QCOMPARE(reply.text("message"), message);
    // The refusal leaves the invoice paid in full, with no part of the refund booked.
    QCOMPARE(jsonText(picked(detail(id), {"status", "paid_amount"})), QString(R"({"status":"paid","paid_amount":20})"));
  }

  // An invoice never paid is refused with the same message as one already refunded.
  void nothingPaidIsNothingToRefund() {
    const StandInReply reply = refund(sale(20), {});
    QCOMPARE(reply.status, 422);
    QCOMPARE(reply.text("message"), QString("Bu adisyonda iade edilecek tahsilat yok."));
  }

  // The days of created_at, "to" to its last second; newest first, ties by the higher id; the
  // latest payment's method; the customer's name folded over all of Unicode.
  void theListFiltersByDayMethodAndCustomer() {
    // The five sales are made in this order, so their ids rise from first to outside; the tie
    // below is decided by that.
    Database& db = server_->server().db();
    const qint64 first = sale(10, 9);   // İrem Koç
    const qint64 second = sale(20, 2);  // Fatma Çelik
    const qint64 third = sale(30);
    const qint64 early = sale(40, 9);
    const qint64 outside = sale(50);
    // The times sit on the edges of the range 8 to 10 March: 00:00:00 of the first day and
    // 23:59:59 of the last are inside, and one second later is outside.
    for (const auto& [id, at] : {std::pair{first, "2030-03-10 23:59:59"}, {second, "2030-03-10 23:59:59"},
                                 {third, "2030-03-09 08:00:00"}, {early, "2030-03-08 00:00:00"},
                                 {outside, "2030-03-11 00:00:00"}})
      db.exec("UPDATE invoices SET created_at = :at WHERE id = :id", {{":at", QString(at)}, {":id", id}});
    QCOMPARE(pay(first, "card").status, 200);
    QCOMPARE(pay(third, "cash").status, 200);

    // Gives the listed ids joined by bars, or the message when the request is refused, so one
    // comparison serves both cases.
    const auto listed = [&](const QString& query) {
      const StandInReply reply = server_->get("/invoices?from=2030-03-08&to=2030-03-10" + query, demo_);
      return reply.status == 200 ? column(reply, "invoices", "id") : reply.text("message");
    };
    // second comes before first: both have the same time, and the higher id wins.
    const QString ids = QStringList{QString::number(second), QString::number(first), QString::number(third),
                                    QString::number(early)}
                            .join('|');
    QCOMPARE(listed(""), ids);
    QCOMPARE(listed("&payment_method=card"), QString::number(first));
    // An empty payment_method filters nothing, while an unknown one is refused further down.
    QCOMPARE(listed("&payment_method="), ids);
    // The plain "irem" has to find "İrem", whose dotted capital İ is outside ASCII; both of that
    // customer's invoices in the range match.
    QCOMPARE(listed("&q=irem"), QString::number(first) + "|" + QString::number(early));
    QCOMPARE(listed("&q=%C3%87EL%C4%B0K"), QString::number(second));  // "ÇELİK"
    // The plus sign decodes to a space, and a blank search lists everything in the range.
    QCOMPARE(listed("&q=+"), ids);
    QCOMPARE(listed("&payment_method=cek"), QString("Ödeme tipi geçersiz."));
    // Index 1 is the invoice called first, since second shares its time and is listed ahead of it.
    QCOMPARE(jsonText(picked(server_->get("/invoices?from=2030-03-10&to=2030-03-10", demo_).member("invoices")[1],
                             {"id", "customer_name", "status", "total", "last_payment_method", "created_at"})),
             QString(R"({"id":%1,"customer_name":"İrem Koç","status":"paid","total":10,"last_payment_method":"card",)"
                     R"("created_at":"2030-03-10 23:59:59"})")
                 .arg(first));
    // A range that ends before it starts is refused rather than answered with an empty list, and
    // so is an end without a start.
    QCOMPARE(server_->get("/invoices?from=2030-03-10&to=2030-03-09", demo_).status, 422);
    QCOMPARE(server_->get("/invoices?to=2030-03-09", demo_).status, 422);
  }

  // Another business sees none of it.
  void invoicesBelongToTheirBusiness() {
    const qint64 id = sale(10);
    const QString clinic = server_->tokenFor("kuzey");
    const QString one = "/invoices/" + QString::number(id);
    // Reading, paying and refunding with the other business's token all answer 404, as if the
    // invoice did not exist.
    for (const StandInReply& reply : {server_->get(one, clinic), server_->post(one + "/pay", {{"method", "cash"}}, clinic),
                                      server_->post(one + "/refund", refundBody({}), clinic)}) {
      QCOMPARE(reply.status, 404);
      QCOMPARE(reply.text("message"), QString("Adisyon bulunamadı"));
    }
    const QString today = QDate::currentDate().toString("yyyy-MM-dd");
    // The invoice was made today, so the range covers it, and the empty list shows that the
    // business is what keeps it out.
    QCOMPARE(column(server_->get("/invoices?from=" + today + "&to=" + today, clinic), "invoices", "id"), QString());
    // The payment tried with the other token must have changed nothing.
    QCOMPARE(jsonText(picked(detail(id), {"status"})), QString(R"({"status":"open"})"));
  }

  // A booking makes its open invoice: the service at the price sent, or the package sold and no
  // service line; cancelling the appointment cancels the invoice while nothing is paid on it.
  void aBookingMakesItsOpenInvoice() {
    const StandInReply single = server_->post(
        "/appointments",
        {{"customer_id", 1}, {"staff_id", 2}, {"service_id", 1}, {"starts_at", "2031-02-03 10:00:00"}, {"price", 320.5}},
        demo_);
    QCOMPARE(single.status, 200);
    const qint64 appointment = single.member("appointment")["id"].get<qint64>();
    // Looks the invoice up by its appointment and reads it through the API; an appointment without
    // one gives a null JSON value.
    const auto invoiceOf = [&](qint64 appointmentId) {
      const auto row = server_->server().db().first("SELECT id FROM invoices WHERE appointment_id = :id", {{":id", appointmentId}});
      return row ? detail(row->value(0).toLongLong()) : ordered_json();
    };
    const ordered_json invoice = invoiceOf(appointment);
    QCOMPARE(jsonText(picked(invoice, {"customer_name", "status", "total", "paid_amount"})),
             QString(R"({"customer_name":"Ayşe Kaya","status":"open","total":320.5,"paid_amount":0})"));
    QCOMPARE(jsonText(picked(invoice["items"][0], {"item_type", "ref_id", "name", "qty", "total", "staff_id"})),
             QString(R"({"item_type":"service","ref_id":1,"name":"Kadın Saç Kesimi","qty":1,"total":320.5,"staff_id":2})"));
    QCOMPARE(invoice["items"].size(), size_t(1));

    // No price is sent: the total of 6500 comes with the package, whose line stands in place of
    // one for service 5.
    const StandInReply package = server_->post("/appointments",
                                               {{"customer_id", 3}, {"staff_id", 2}, {"service_id", 5},
                                                {"starts_at", "2031-02-04 10:00:00"}, {"billing_type", "sell_package"},
                                                {"package_id", 1}},
                                               demo_);
    QCOMPARE(package.status, 200);
    const ordered_json sold = invoiceOf(package.member("appointment")["id"].get<qint64>());
    QCOMPARE(jsonText(picked(sold, {"status", "total"})), QString(R"({"status":"open","total":6500})"));
    // column() joins several lines with a bar, so a lone "package" also proves that there is no
    // service line beside it.
    QCOMPARE(column(sold["items"], "item_type") + " " + column(sold["items"], "name"),
             QString("package 10 Seans Cilt Bakımı"));

    const QString status = "/appointments/" + QString::number(appointment) + "/status";
    QCOMPARE(send("PATCH", status, {{"status", "cancelled"}}).status, 200);
    QCOMPARE(jsonText(invoiceOf(appointment)["status"]), QString(R"("cancelled")"));

    // Once something is paid the invoice stays, for a refund to close.
    const qint64 paidVisit = server_->post("/appointments",
                                           {{"customer_id", 1}, {"staff_id", 2}, {"service_id", 1},
                                            {"starts_at", "2031-02-05 10:00:00"}},
                                           demo_)
                                 .member("appointment")["id"]
                                 .get<qint64>();
    // Paying comes before the cancellation; in the opposite order the invoice would be cancelled
    // and could no longer be paid.
    QCOMPARE(pay(invoiceOf(paidVisit)["id"].get<qint64>(), "cash").status, 200);
    QCOMPARE(send("PATCH", "/appointments/" + QString::number(paidVisit) + "/status", {{"status", "cancelled"}})
                 .status,
             200);
    QCOMPARE(jsonText(invoiceOf(paidVisit)["status"]), QString(R"("paid")"));
  }

 private:
  // Books one service line of quantity 1, so the total equals lira and no product stock moves.
  // Without a customer the member is left out altogether. A refused sale prints the server's
  // reply, as the id alone could not tell why.
  qint64 sale(double lira, std::optional<qint64> customer = std::nullopt) {
    ordered_json body = {{"notes", ""},
                         {"items", {{{"item_type", "service"}, {"ref_id", 1}, {"qty", 1}, {"unit_price", lira}}}}};
    if (customer) body["customer_id"] = *customer;
    const StandInReply reply = server_->post("/invoices", body, demo_);
    if (reply.status != 200) qWarning() << reply.body;
    return reply.member("invoice_id").get<qint64>();
  }
  // Sends only the method; the server works out the amount from the open balance.
  StandInReply pay(qint64 id, const char* method) {
    return server_->post("/invoices/" + QString::number(id) + "/pay", {{"method", method}}, demo_);
  }
  // Starts from a refund that the server accepts and overwrites the members given. Passing {}
  // changes nothing, because it becomes a null JSON value with no items to loop over; a null
  // member is sent as null, not removed.
  static ordered_json refundBody(const ordered_json& changes) {
    ordered_json body = {{"reason", "Müşteri vazgeçti"}, {"method", "cash"}, {"return_stock", false}, {"confirmed_return", true}};
    for (const auto& [key, value] : changes.items()) body[key] = value;
    return body;
  }
  StandInReply refund(qint64 id, const ordered_json& changes) {
    return server_->post("/invoices/" + QString::number(id) + "/refund", refundBody(changes), demo_);
  }
  ordered_json detail(qint64 id) {
    return server_->get("/invoices/" + QString::number(id), demo_).member("invoice");
  }
  // Asks for today alone, the day on which the tests' sales are booked, and drops success and
  // message so that only the figures are compared.
  QString stats() {
    const QString today = QDate::currentDate().toString("yyyy-MM-dd");
    ordered_json reply = server_->get("/invoices/stats?from=" + today + "&to=" + today, demo_).json;
    reply.erase("success");
    reply.erase("message");
    return jsonText(reply);
  }
  // Read from the table in kuruş, so 75.25 lira shows as 7525. The customer has to exist, as the
  // row is used without a check.
  qint64 balanceOf(qint64 customer) {
    return server_->server().db().first("SELECT balance_kurus FROM customers WHERE id = :id", {{":id", customer}})
        ->value(0)
        .toLongLong();
  }
  // The cream's movements: type, quantity and the level each left, in thousandths.
  QString ledger() {
    // Ordered by id, so the movements appear as they were booked and each level follows from the
    // one before, as in "out 2000 → 3000|return 2000 → 5000".
    Rows rows = server_->server().db().exec(
        "SELECT type, qty_milli, stock_after_milli FROM stock_movements WHERE product_id = :id ORDER BY id", {{":id", cream_}});
    QStringList out;
    while (rows.next())
      out << QStringLiteral("%1 %2 → %3").arg(rows.value(0).toString()).arg(rows.value(1).toLongLong()).arg(rows.value(2).toLongLong());
    return out.join('|');
  }

  // Set anew by init() for each test and data row; zero until then.
  qint64 cream_ = 0;
};

TENVALO_TEST_GUILESS_MAIN(SalesTest)
#include "sales.moc"
