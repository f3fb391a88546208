// A write sent again under its Idempotency-Key: the first answer comes back and nothing is done
// twice; a key is one request of one business, for a day.
#include "support/runner/test_main.h"
#include "support/stand_in_test.h"

#include <store/database.h>

#include <QSemaphore>

#include <atomic>

using nlohmann::ordered_json;
using namespace tenvalo::server;

// Sends writes under an Idempotency-Key, sends them again and checks that the first answer comes
// back without a second write. Most tests count table rows, call through keyed, repeat the call
// and count again. The key is tied to the business and to the method, path and body of its
// request; a refused request leaves it free, and a request still running blocks it. Answers are
// kept in the server's database, and the tests share one key constant, so each row starts with a
// fresh server.
class IdempotencyTest : public QObject, public StandInTest {
  Q_OBJECT

  static constexpr const char* key = "0f1e2d3c4b5a69788796a5b4c3d2e1f0";

 private slots:
  // A server left over from the row before would still know the shared key and take a first
  // request for a repeat.
  void init() { startServer(); }
  void cleanup() { stopServer(); }

  void aRepeatGetsTheFirstAnswerAndDoesNothing_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("tables");
    // Runs parallel to tables: the number at each place is how many rows the first request adds to
    // the table at the same place.
    QTest::addColumn<QList<qint64>>("madeByTheFirst");
    // Two pieces of one product are still one invoice line and one stock movement, hence 1, 1, 1.
    QTest::newRow("a product sale") << "/invoices"
                                    << QByteArray(R"({"notes":"Kasa","items":[{"item_type":"product","ref_id":1,)"
                                                  R"("name":"Şampuan","qty":2,"unit_price":450}]})")
                                    << QStringList{"invoices", "invoice_items", "stock_movements"}
                                    << QList<qint64>{1, 1, 1};
    // The table is built before init has started the server, so the id of an open invoice can't be
    // looked up yet; the test puts it in place of <open>.
    QTest::newRow("a payment") << "/invoices/<open>/pay" << QByteArray(R"({"method":"cash"})")
                               << QStringList{"payments"} << QList<qint64>{1};
    // One message to two customers: one row in bulk_messages and two in message_outbox.
    QTest::newRow("a bulk message") << "/bulk-messages"
                                    << QByteArray(R"({"channel":"sms","title":"Kampanya","body":"İndirim var",)"
                                                  R"("customer_ids":[1,2]})")
                                    << QStringList{"bulk_messages", "message_outbox"} << QList<qint64>{1, 2};
    QTest::newRow("a customer") << "/customers" << QByteArray(R"({"full_name":"Deniz Ak","phone":"0532 700 00 01"})")
                                << QStringList{"customers"} << QList<qint64>{1};
    // A booking also creates an invoice, so a repeat must not add a second one either.
    QTest::newRow("an appointment")
        << "/appointments"
        << QByteArray(R"({"customer_id":1,"staff_id":1,"service_id":1,"starts_at":"2031-01-07 10:00:00"})")
        << QStringList{"appointments", "invoices"} << QList<qint64>{1, 1};
    QTest::newRow("a stock movement") << "/products/1/stock" << QByteArray(R"({"type":"in","qty":3,"note":"Sayım"})")
                                      << QStringList{"stock_movements"} << QList<qint64>{1};
  }
  void aRepeatGetsTheFirstAnswerAndDoesNothing() {
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    QFETCH(QStringList, tables);
    QFETCH(QList<qint64>, madeByTheFirst);
    path.replace("<open>", openInvoice());
    Database& db = server_->server().db();
    const QList<qint64> before = rowCounts(db, tables);

    const StandInReply first = keyed("POST", path, body, key);
    QVERIFY2(first.status == 200, first.body.constData());
    // Counted between the two requests, so that what the first wrote and what the repeat must not
    // write are checked apart.
    const QList<qint64> afterFirst = rowCounts(db, tables);
    const StandInReply repeat = keyed("POST", path, body, key);

    QCOMPARE(repeat.status, 200);
    // The whole body is compared as text, so the repeat has to match down to the order of members.
    QCOMPARE(QString::fromUtf8(repeat.body), QString::fromUtf8(first.body));
    QCOMPARE(rowCounts(db, tables), afterFirst);
    QList<qint64> made;
    // Without these differences the test would also pass if the first request had written nothing.
    for (qsizetype i = 0; i < tables.size(); ++i) made << afterFirst[i] - before[i];
    QCOMPARE(made, madeByTheFirst);
  }

  // Without a key every request is new, as before keys existed.
  void withoutAKeyEveryRequestIsNew() {
    const ordered_json body = {{"full_name", "Deniz Ak"}, {"phone", "0532 700 00 01"}};
    const qint64 before = rowCount(server_->server().db(), "customers");
    QCOMPARE(send("POST", "/customers", body).status, 200);
    QCOMPARE(send("POST", "/customers", body).status, 200);
    // Equal bodies give two customers: it is the key that marks a repeat, not the content.
    QCOMPARE(rowCount(server_->server().db(), "customers"), before + 2);
  }

  // The first request under the key changes member 2's title; each row reuses the key.
  void aKeyReusedForAnotherRequestIsRefused_data() {
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("another body") << QByteArray("PUT") << "/staff/2" << QByteArray(R"({"title":"Usta"})");
    QTest::newRow("another path") << QByteArray("PUT") << "/staff/3" << QByteArray(R"({"title":"Uzman"})");
    // Path and body are those of the first request, so the method alone makes this another
    // request.
    QTest::newRow("another method") << QByteArray("DELETE") << "/staff/2" << QByteArray(R"({"title":"Uzman"})");
    QTest::newRow("a create") << QByteArray("POST") << "/customers"
                              << QByteArray(R"({"full_name":"Deniz Ak","phone":"0532 700 00 01"})");
  }
  void aKeyReusedForAnotherRequestIsRefused() {
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    QCOMPARE(keyed("PUT", "/staff/2", R"({"title":"Uzman"})", key).status, 200);
    Database& db = server_->server().db();
    const auto members = [&db] {
      QStringList rows;
      // is_active is read as well, so a DELETE that merely switched a member off would be noticed.
      Rows found = db.exec("SELECT id, title, is_active FROM staff ORDER BY id");
      while (found.next())
        rows << QStringLiteral("%1 %2 %3").arg(found.value(0).toString(), found.value(1).toString(),
                                              found.value(2).toString());
      return rows.join(QLatin1Char('|'));
    };
    // Taken after the first request, so its change of title is part of the expected state.
    const QString before = members();
    const qint64 customers = rowCount(db, "customers");

    verifyRefused(keyed(method, path, body, key), 422, "Bu işlem anahtarı başka bir istek için kullanılmış.");

    QCOMPARE(members(), before);
    QCOMPARE(rowCount(db, "customers"), customers);
  }

  // Keys are a business's own: the other business's equal key, even for an equal body, is a request
  // of its own, and the first business's answer never reaches it.
  void anotherBusinessesEqualKeyIsItsOwn() {
    const QByteArray body = R"({"full_name":"Deniz Ak","phone":"0532 700 00 01"})";
    const StandInReply salon = keyed("POST", "/customers", body, key);
    const StandInReply clinic = keyed("POST", "/customers", body, key, clinic_);
    // A different key of the second business, to show that its requests work on their own beside
    // the shared one.
    const StandInReply clinicOther =
        keyed("POST", "/customers", R"({"full_name":"Ece Su","phone":"0532 700 00 02"})", "another-key", clinic_);

    QCOMPARE(salon.status, 200);
    QCOMPARE(clinic.status, 200);
    QCOMPARE(clinicOther.status, 200);
    // Equal ids would mean that the clinic had been handed the salon's stored answer.
    QVERIFY(salon.member("customer")["id"] != clinic.member("customer")["id"]);
    Database& db = server_->server().db();
    // Counts across both businesses: one customer in each makes two.
    QCOMPARE(db.first("SELECT COUNT(*) FROM customers WHERE full_name = 'Deniz Ak'")->value(0).toLongLong(), 2);
  }

  // A repeat that arrives while the first is still being handled is refused and does nothing; once
  // the first has ended, a repeat gets its answer.
  void aRepeatWhileTheFirstRunsIsRefused() {
    // Two signals put the threads in step: entered tells the test that the handler has begun, and
    // proceed holds the handler until the test lets it go on.
    QSemaphore entered;
    QSemaphore proceed;
    std::atomic<int> runs = 0;
    // The handler holds references to the locals above, so the test has to wait for its reply
    // before it ends.
    server_->server().router().post("/api/slow-notes", [&](Request& req) {
      ++runs;
      entered.release();
      // The limit of 30 seconds keeps the handler from waiting forever if the test never releases
      // it.
      proceed.tryAcquire(1, 30000);
      req.db().exec("INSERT INTO notes (firm_id, title, body) VALUES (:firm, 'Yavaş', '')", {{":firm", req.firmId()}});
      return ok({{"note", "Yavaş"}});
    });
    const QByteArray request = StandInServer::rawRequest("POST", "/api/slow-notes", "{}", demo_,
                                                         QByteArray("Idempotency-Key: ") + key + "\r\n");
    // A raw connection, because send must return while the reply is still outstanding; the answer
    // is picked up further down.
    RawConnection first(server_->port());
    first.send(request);
    // Waits for the handler to start, not just for the bytes to be sent; otherwise the repeat
    // could arrive first and become the request that runs.
    QTRY_VERIFY(entered.available() > 0);

    verifyRefused(keyed("POST", "/slow-notes", "{}", key), 409,
                  "Bu işlem hâlâ sürüyor; bitmesini bekleyip yeniden deneyin.");

    // Has to come after the check for 409, as the first request is free to finish from here on.
    proceed.release();
    const StandInReply firstReply = first.nextReply(20000);
    QCOMPARE(firstReply.status, 200);
    const StandInReply later = keyed("POST", "/slow-notes", "{}", key);
    QCOMPARE(later.status, 200);
    QCOMPARE(QString::fromUtf8(later.body), QString::fromUtf8(firstReply.body));
    // Neither the refused repeat nor the later one entered the handler, and the single note in the
    // table confirms it.
    QCOMPARE(runs.load(), 1);
    QCOMPARE(server_->server().db().first("SELECT COUNT(*) FROM notes WHERE title = 'Yavaş'")->value(0).toLongLong(), 1);
  }

  // The answer kept holds no secret: a repeated new member gets a new temporary password, the one of
  // the first answer no longer signs in, and only the new one's hash is stored.
  void aRepeatedNewMemberGetsAFreshPassword() {
    const QByteArray body = R"({"full_name":"Gül Şahin","phone":"+90 532 700 10 10"})";
    const StandInReply first = keyed("POST", "/staff", body, key);
    QVERIFY2(first.status == 200, first.body.constData());
    Database& db = server_->server().db();
    // Counted after the first request, so the repeat has to leave the number as it is.
    const qint64 members = rowCount(db, "staff");
    const StandInReply repeat = keyed("POST", "/staff", body, key);

    QCOMPARE(repeat.status, 200);
    QCOMPARE(rowCount(db, "staff"), members);
    // The member and the user name come back unchanged; the password is the part that differs.
    QCOMPARE(jsonText(repeat.member("staff")), jsonText(first.member("staff")));
    QCOMPARE(repeat.text("username"), first.text("username"));
    const QString oldPassword = first.text("temp_password");
    const QString newPassword = repeat.text("temp_password");
    QVERIFY(!newPassword.isEmpty());
    QVERIFY(newPassword != oldPassword);
    // The repeat has replaced the password, so the first answer's one must no longer sign in.
    QCOMPARE(login(first.text("username"), oldPassword).status, 401);
    QCOMPARE(login(first.text("username"), newPassword).status, 200);
    // One key has been used on this fresh server, so the first row found is the answer kept for
    // it.
    const QString kept = db.first("SELECT answer FROM idempotent_requests")->value(0).toString();
    QVERIFY(!kept.contains(oldPassword) && !kept.contains(newPassword));
  }

  // A day later the key is forgotten: the same request is a new one.
  void aKeyIsKeptForADay() {
    const QByteArray body = R"({"full_name":"Deniz Ak","phone":"0532 700 00 01"})";
    const qint64 before = rowCount(server_->server().db(), "customers");
    QCOMPARE(keyed("POST", "/customers", body, key).status, 200);
    // 23 hours, or 82,800 seconds, after the first request: still a repeat.
    server_->server().shiftClock(23 * 3600);
    QCOMPARE(keyed("POST", "/customers", body, key).status, 200);
    QCOMPARE(rowCount(server_->server().db(), "customers"), before + 1);
    // The shifts add up to 86,401 seconds, one more than a day. The repeat at 23 hours did not
    // start the day again: time runs from the first request.
    server_->server().shiftClock(3600 + 1);
    QCOMPARE(keyed("POST", "/customers", body, key).status, 200);
    QCOMPARE(rowCount(server_->server().db(), "customers"), before + 2);
  }

  // A refusal did nothing, so the key stays free: the corrected try under it is done.
  void aRefusedRequestLeavesItsKeyFree() {
    // The next call has another body under the same key. Had this refusal claimed the key, that
    // call would be refused as a different request.
    QCOMPARE(keyed("POST", "/customers", R"({"full_name":"","phone":""})", key).status, 422);
    QCOMPARE(keyed("POST", "/customers", R"({"full_name":"Deniz Ak","phone":"0532 700 00 01"})", key).status, 200);
  }

  void keysOfAnotherFormAreRefused_data() {
    // Holds whole header lines with their line ends, which lets one row send the header twice.
    QTest::addColumn<QByteArray>("header");
    QTest::newRow("empty") << QByteArray("Idempotency-Key: \r\n");
    QTest::newRow("with a space") << QByteArray("Idempotency-Key: ab cd\r\n");
    // One character past the limit; the test itself sends 128 at its end and expects that to be
    // taken.
    QTest::newRow("longer than 128") << "Idempotency-Key: " + QByteArray(129, 'a') + "\r\n";
    QTest::newRow("not ASCII") << QByteArray("Idempotency-Key: anahtar\xc4\xb1\r\n");
    // Refused even though both values are equal.
    QTest::newRow("twice") << QByteArray("Idempotency-Key: a1\r\nIdempotency-Key: a1\r\n");
  }
  void keysOfAnotherFormAreRefused() {
    QFETCH(QByteArray, header);
    const qint64 before = rowCount(server_->server().db(), "customers");
    const StandInReply reply =
        callWithHeaders("POST", "/customers", R"({"full_name":"Deniz Ak","phone":"0532 700 00 01"})", header);
    verifyRefused(reply, 400,
                  "İşlem anahtarı geçersiz: en fazla 128 harf, rakam ya da - _ . : karakterinden oluşmalı.");
    // A bad key must not be dropped and the request handled as if it had none, for that would add
    // a customer.
    QCOMPARE(rowCount(server_->server().db(), "customers"), before);
    // The longest key, and the form the app sends (128 random bits as hex), are taken.
    QCOMPARE(keyed("POST", "/customers", R"({"full_name":"Ece Su","phone":"0532 700 00 09"})", QByteArray(128, 'a'))
                 .status,
             200);
  }

 private:
  // Returned as text because it goes into a path. It relies on the start data holding an open
  // invoice of firm 1: without one MIN gives NULL, and the text would be empty.
  QString openInvoice() const {
    return server_->server()
        .db()
        .first("SELECT MIN(id) FROM invoices WHERE firm_id = 1 AND status = 'open'")
        ->value(0)
        .toString();
  }
};

TENVALO_TEST_GUILESS_MAIN(IdempotencyTest)
#include "idempotency.moc"
