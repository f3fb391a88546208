// Replies kept for the day's appointments: a read after any write, of whatever route or from
// outside the server, never gets the reply from before it; businesses never get each other's; the
// session is checked as for a reply that is made.
#include "support/runner/test_main.h"
#include "support/stand_in_test.h"

#include <store/database.h>
#include <store/sessions.h>

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

using nlohmann::ordered_json;
using namespace tenvalo::server;

namespace {

// The one request that the tests repeat. Its spelling matters: a reply is kept for exactly this
// text, and madeNow() gets past it by adding a member.
const QString day = QStringLiteral("/appointments?from=2030-03-12&to=2030-03-12");
// An appointment of the day written beside the routes.
const char* const dayFixture =
    "INSERT INTO appointments (firm_id, customer_id, staff_id, service_id, starts_at, ends_at)"
    " VALUES (1, 1, 1, 1, '2030-03-12 09:00:00', '2030-03-12 09:45:00')";

// Callers give a time on 2030-03-12, as a booking on another date would not show in the day they
// read.
ordered_json booking(const char* startsAt) {
  return {{"service_id", 1}, {"staff_id", 1}, {"starts_at", startsAt}, {"customer_id", 1}};
}

}  // namespace

// Most tests follow one pattern: read the day twice so that a reply is kept, change something,
// read again, and compare the result both with the old body and with madeNow(). The first
// comparison catches a stale reply, the second one that is new but wrong.
class KeptRepliesTest : public QObject, public StandInTest {
  Q_OBJECT

  int fresh_ = 0;

  // The day as a reply made now: the same request spelled with a member no reply was kept for.
  QByteArray madeNow(const QString& token) {
    // The counter goes up at each call, giving &fresh=1, then &fresh=2, so no call can meet a
    // reply kept for an earlier one. The comparisons hold because the extra member leaves the body
    // unchanged.
    const StandInReply reply = server_->get(day + QStringLiteral("&fresh=%1").arg(++fresh_), token);
    // Qt Test's check macros return without a value, so they can't be used in a helper that has a
    // result. qFatal ends the run instead of letting a refusal be compared as if it were the day.
    if (reply.status != 200) qFatal("the day was refused: %s", qPrintable(reply.text("message")));
    return reply.body;
  }
  // Books as the salon through the route and returns the new id, which the rows with "<id>" need
  // in their path.
  qint64 book(const char* startsAt) {
    const StandInReply reply = server_->post("/appointments", booking(startsAt), demo_);
    if (reply.status != 200) qFatal("booking refused: %s", qPrintable(reply.text("message")));
    return reply.member("appointment")["id"].get<qint64>();
  }

 private slots:
  void init() { startServer(); }
  void cleanup() { stopServer(); }

  // Each row is one write through a route, made after the day has been kept. Together they cover
  // changes to the appointment itself and to records it only refers to.
  void aWriteIsReadByTheNextRead_data() {
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");  // "<id>" is the day's appointment
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("booking") << QByteArray("POST") << "/appointments"
                             << QByteArray(booking("2030-03-12 15:00:00").dump().c_str());
    // Moves the booking from 10:00 to 11:00 and from staff 1 to staff 2.
    QTest::newRow("moving") << QByteArray("PUT") << "/appointments/<id>"
                            << QByteArray(R"({"service_id":1,"staff_id":2,"starts_at":"2030-03-12 11:00:00"})");
    QTest::newRow("confirming") << QByteArray("POST") << "/appointments/<id>/confirm" << QByteArray("{}");
    QTest::newRow("status") << QByteArray("PATCH") << "/appointments/<id>/status"
                            << QByteArray(R"({"status":"cancelled"})");
    // This and the next row write no appointment at all. The booking is for customer 1 and service
    // 1, so the day's reply must still change; keeping replies by the appointments table alone
    // would miss it.
    QTest::newRow("customer's name") << QByteArray("PUT") << "/customers/1"
                                     << QByteArray(R"({"full_name":"Yeni Ad","phone":"+905321112233"})");
    QTest::newRow("service's name") << QByteArray("PUT") << "/services/1"
                                      << QByteArray(R"({"name":"Yeni Hizmet"})");
  }

  void aWriteIsReadByTheNextRead() {
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    // Booked before the first read, so that there is an appointment to move, confirm or cancel,
    // and one that shows the names being changed.
    const qint64 id = book("2030-03-12 10:00:00");
    const StandInReply before = server_->get(day, demo_);
    QCOMPARE(before.status, 200);
    QCOMPARE(server_->get(day, demo_).body, before.body);  // kept, and as made

    // A path without "<id>" passes through unchanged, so the same line serves each row.
    const StandInReply wrote = call(method, QString(path).replace("<id>", QString::number(id)), body);
    QVERIFY2(wrote.status == 200, qPrintable(wrote.text("message")));
    const StandInReply after = server_->get(day, demo_);
    QCOMPARE(after.status, 200);
    // Both checks are needed: the first alone would accept any different body, and the second
    // alone would pass for a write that changed nothing in the day.
    QVERIFY(after.body != before.body);
    QCOMPARE(after.body, madeNow(demo_));
  }

  // Fixtures, the test mode's reset and the clock: each leaves no reply kept from before.
  void writesBesideTheRoutesAreReadToo() {
    const QByteArray empty = server_->get(day, demo_).body;
    // Goes straight to the server's own database handle, so no route is there to announce the
    // write.
    server_->server().db().exec(QString::fromUtf8(dayFixture));
    const QByteArray fixture = server_->get(day, demo_).body;
    QVERIFY(fixture != empty);
    QCOMPARE(fixture, madeNow(demo_));

    const StandInReply reset = StandInServer::exchange("POST", server_->rootUrl("/__test/reset"), "{}");
    QCOMPARE(reset.status, 200);
    signIn();
    // The reset takes the fixture's row away again, so the day must equal the very first body. A
    // reply kept while the row was there would fail here.
    QCOMPARE(server_->get(day, demo_).body, empty);
  }

  // Commits this server's counts know nothing of: another connection to the same file, and
  // another stand-in process on it. Each of two changes in a row is read.
  void aChangeCommittedFromOutsideIsRead_data() {
    QTest::addColumn<bool>("otherProcess");
    QTest::newRow("another connection") << false;
    QTest::newRow("another process") << true;
  }

  void aChangeCommittedFromOutsideIsRead() {
    QFETCH(bool, otherProcess);
    QTemporaryDir dir;
    StandInServer::Options options;
    // The database is a file because the outside writer has to open the same one. This start
    // replaces the setup from init() for this test.
    options.databasePath = dir.filePath("outside.sqlite");
    startServer(SignIn::both, options);
    // Built in both rows, but started only in the row that writes through it.
    StandInProcess other({QStringLiteral("--db"), options.databasePath});
    if (otherProcess) QVERIFY2(other.start(), qPrintable(other.standardError()));
    for (const char* startsAt : {"2030-03-12 10:00:00", "2030-03-12 12:00:00"}) {
      const QByteArray before = server_->get(day, demo_).body;
      // The second read makes sure a kept reply is in place before the change; without one, the
      // read after it would prove nothing.
      QCOMPARE(server_->get(day, demo_).body, before);
      if (otherProcess) {
        // The request goes to the other process, with the token in use on this server. Only the
        // shared file links the two, so this server has to notice the commit by itself.
        const StandInReply booked = StandInServer::exchange(
            "POST", QUrl(other.baseUrl() + "/appointments"), QByteArray::fromStdString(booking(startsAt).dump()), demo_);
        QVERIFY2(booked.status == 200, qPrintable(booked.text("message")));
      } else {
        // A named connection, so that the default one is left alone. The name is taken again in
        // the second round, which is why it is removed at the end of each.
        QSqlDatabase outside = QSqlDatabase::addDatabase("QSQLITE", "outside-writer");
        outside.setDatabaseName(options.databasePath);
        QVERIFY(outside.open());
        QSqlQuery insert(outside);
        // The same row goes in each round, written past the booking route. After two rounds the
        // day holds it twice, so each round changes the body.
        QVERIFY(insert.exec(QString::fromUtf8(dayFixture)));
        // The order matters: the query lets go of the connection first, then the connection is
        // closed and its handle dropped, and only then is the name removed. Qt warns that the
        // connection is still in use if a query or handle is left when removeDatabase runs.
        insert = QSqlQuery();
        outside.close();
        outside = QSqlDatabase();
        QSqlDatabase::removeDatabase("outside-writer");
      }
      const QByteArray after = server_->get(day, demo_).body;
      QVERIFY(after != before);
      QCOMPARE(after, madeNow(demo_));
    }
    // Both servers are stopped before the temporary directory goes out of scope and deletes the
    // database file they have open.
    other.stop();
    stopServer();
  }

  // Answered at once on the event loop, a kept reply still waits for a reply being made before it
  // on the same connection.
  void aKeptReplyWaitsItsTurnOnAConnection() {
    const QByteArray kept = server_->get(day, demo_).body;
    QCOMPARE(server_->get(day, demo_).body, kept);
    // Holds back the first reply for 300 ms. The two kept ones are ready long before that, so a
    // server that sent replies as they became ready would send them first.
    server_->server().testHooks().setFault("/auth/me", Fault{.delayMs = 300});
    // Raw requests carry the full path, with the /api that server_->get() is not given.
    const QByteArray target = QStringLiteral("/api%1").arg(day).toUtf8();
    const QByteArray keepAlive = "Connection: keep-alive\r\n";
    RawConnection connection(server_->port());
    // All three go out in one write, before any reply is read. HTTP/1.1 asks for replies in the
    // order of the requests. The last has no keep-alive header, and its reply is expected to close
    // the connection.
    connection.send(StandInServer::rawRequest("GET", "/api/auth/me", {}, demo_, keepAlive) +
                    StandInServer::rawRequest("GET", target, {}, demo_, keepAlive) +
                    StandInServer::rawRequest("GET", target, {}, demo_));

    const StandInReply me = connection.nextReply();
    QCOMPARE(me.member("user")["username"].get<std::string>(), std::string("demo"));
    QCOMPARE(connection.nextReply().body, kept);
    const StandInReply last = connection.nextReply();
    QCOMPARE(last.body, kept);
    QCOMPARE(last.header("Connection"), QByteArray("close"));
    QVERIFY(connection.waitForClose());
    // Nothing may be left after the third reply, which rules out a kept body sent twice.
    QCOMPARE(connection.received(), QByteArray());
  }

  void businessesNeverReadEachOthersReplies() {
    book("2030-03-12 10:00:00");
    // Takes customer, staff and service from firm 2's own records instead of assuming their ids.
    // The clinic's appointment is at 12:00 and the salon's at 10:00, so the two bodies can't be
    // equal by chance.
    server_->server().db().exec(
        QStringLiteral("INSERT INTO appointments (firm_id, customer_id, staff_id, service_id, starts_at, ends_at)"
                       " SELECT firm_id, id, (SELECT id FROM staff WHERE firm_id = 2 LIMIT 1),"
                       " (SELECT id FROM services WHERE firm_id = 2 LIMIT 1), '2030-03-12 12:00:00',"
                       " '2030-03-12 12:30:00' FROM customers WHERE firm_id = 2 LIMIT 1"));
    const QByteArray salon = server_->get(day, demo_).body;
    const QByteArray clinic = server_->get(day, clinic_).body;
    QVERIFY(salon != clinic);
    // Read again in the opposite order, now that both replies are kept for the same URL. If they
    // were kept by URL alone, one business would get the other's day here.
    QCOMPARE(server_->get(day, clinic_).body, clinic);
    QCOMPARE(server_->get(day, demo_).body, salon);
    QCOMPARE(clinic, madeNow(clinic_));
    QCOMPARE(salon, madeNow(demo_));
    // A single name also shows that the salon's booking is not mixed into the clinic's list.
    QCOMPARE(column(ordered_json::parse(clinic.toStdString())["appointments"], "customer_name"),
             QString("Hasan Kurt"));
  }

  void aSessionNoLongerAcceptedIsRefusedAKeptReply_data() {
    QTest::addColumn<QString>("ending");
    QTest::newRow("logout") << "logout";
    QTest::newRow("expiry") << "expiry";
  }

  void aSessionNoLongerAcceptedIsRefusedAKeptReply() {
    QFETCH(QString, ending);
    const QString token = server_->tokenFor("demo");
    QCOMPARE(server_->get(day, token).status, 200);
    // The second read is answered while a kept reply exists, so the refusal below can't be put
    // down to there being none.
    QCOMPARE(server_->get(day, token).status, 200);
    if (ending == "logout")
      QCOMPARE(server_->post("/auth/logout", ordered_json::object(), token).status, 200);
    else
      server_->server().shiftClock(sessionLifetimeSeconds + 1);
    // No appointment has changed, so the kept body is still current and only the check of the
    // session can stop it. The expiry row has moved the clock one second past the session's
    // lifetime.
    verifyRefused(server_->get(day, token), 401);
  }

  // On a connection kept alive the session is still checked at each request: what was accepted
  // before on the same connection lets nothing through after it.
  void aConnectionKeptAliveHasEachRequestsSessionChecked_data() {
    // Names what happens between the accepted requests and the last one. Where it is empty the
    // session stays valid, and only the header sent differs.
    QTest::addColumn<QString>("then");
    QTest::addColumn<QByteArray>("authorization");  // "<token>" is the session's; empty for none
    QTest::addColumn<int>("status");
    QTest::newRow("logout") << "logout" << QByteArray("Bearer <token>") << 401;
    QTest::newRow("expiry") << "expiry" << QByteArray("Bearer <token>") << 401;
    QTest::newRow("password changed in another session") << "password" << QByteArray("Bearer <token>") << 401;
    // The one row that is accepted: the reply must follow the token of this request, not the
    // business that used the connection before.
    QTest::newRow("the other business's token") << "" << QByteArray("Bearer <clinic>") << 200;
    QTest::newRow("no header") << "" << QByteArray() << 401;
    QTest::newRow("another scheme") << "" << QByteArray("Basic <token>") << 401;
    QTest::newRow("scheme alone") << "" << QByteArray("Bearer") << 401;
    QTest::newRow("token one longer") << "" << QByteArray("Bearer <token>A") << 401;
    QTest::newRow("token one shorter") << "" << QByteArray("Bearer <token>").chopped(1) << 401;
    QTest::newRow("token spelled in capitals") << "" << QByteArray("Bearer <TOKEN>") << 401;
  }

  void aConnectionKeptAliveHasEachRequestsSessionChecked() {
    QFETCH(QString, then);
    QFETCH(QByteArray, authorization);
    QFETCH(int, status);
    book("2030-03-12 10:00:00");  // so the businesses' days differ
    const QString token = server_->tokenFor("demo");
    const QByteArray target = QStringLiteral("/api%1").arg(day).toUtf8();
    const QByteArray keepAlive = "Connection: keep-alive\r\n";
    RawConnection connection(server_->port());
    // The first request has its reply made and the second gets the kept one, both with a valid
    // session, so the connection has been accepted twice before anything is changed.
    connection.send(StandInServer::rawRequest("GET", target, {}, token, keepAlive) +
                    StandInServer::rawRequest("GET", target, {}, token, keepAlive));
    const StandInReply made = connection.nextReply();
    QCOMPARE(made.status, 200);
    const StandInReply kept = connection.nextReply();
    QCOMPARE(kept.body, made.body);
    // The connection must stay open here, as the request that matters is sent on this same one.
    QCOMPARE(kept.header("Connection"), QByteArray("keep-alive"));

    if (then == "logout") {
      QCOMPARE(server_->post("/auth/logout", ordered_json::object(), token).status, 200);
    } else if (then == "expiry") {
      server_->server().shiftClock(sessionLifetimeSeconds + 1);
    } else if (then == "password") {
      // A password change ends the user's other sessions.
      const StandInReply changed = server_->post(
          "/auth/change-password", {{"current_password", "demo12345"}, {"new_password", "Yeni.Sifre.2031"}}, demo_);
      QVERIFY2(changed.status == 200, qPrintable(changed.text("message")));
    }
    QByteArray header = authorization;
    // The replacements are case-sensitive, so "<token>" and "<TOKEN>" are separate marks, the
    // latter giving the token in capitals. With "Bearer <token>A" the extra letter ends up right
    // after the real token.
    header.replace("<token>", token.toUtf8()).replace("<TOKEN>", token.toUpper().toUtf8()).replace("<clinic>", clinic_.toUtf8());
    // The token argument is left empty and the Authorization line is written by hand among the
    // extra headers, so a row can send a malformed one or none.
    connection.send(StandInServer::rawRequest("GET", target, {}, {},
                                              (header.isEmpty() ? QByteArray() : "Authorization: " + header + "\r\n") +
                                                  keepAlive));
    const StandInReply after = connection.nextReply();
    if (status == 200) {
      QCOMPARE(after.status, 200);
      // The clinic must get its own day. The salon's booking made at the start is what lets the
      // next check tell the two apart.
      QCOMPARE(after.body, madeNow(clinic_));
      QVERIFY(after.body != made.body);
    } else {
      // The refusals share one status and one message, whether the session ended or the header was
      // wrong.
      verifyRefused(after, status,
                    QStringLiteral("Oturumunuz geçersiz veya süresi dolmuş. Lütfen yeniden giriş yapın."));
    }
  }

  // A kept reply on a connection kept alive goes out whole and alone: a HEAD gets its headers
  // only, and each reply starts right after the one before it.
  void aKeptReplyIsFramedForEachRequest() {
    book("2030-03-12 10:00:00");
    const QByteArray target = QStringLiteral("/api%1").arg(day).toUtf8();
    const QByteArray keepAlive = "Connection: keep-alive\r\n";
    const QByteArray made = server_->get(day, demo_).body;
    QCOMPARE(server_->get(day, demo_).body, made);
    RawConnection connection(server_->port());
    connection.send(StandInServer::rawRequest("GET", target, {}, demo_, keepAlive) +
                    StandInServer::rawRequest("HEAD", target, {}, demo_, keepAlive) +
                    StandInServer::rawRequest("GET", target, {}, demo_));
    // The raw bytes are collected once the connection has closed, because the checks are about
    // where each reply starts and ends.
    QVERIFY(connection.waitForClose());
    const QByteArray all = connection.received();
    // Counted from the body read before. The HEAD reply must announce this length too, though it
    // sends no body.
    const QByteArray length = "Content-Length: " + QByteArray::number(made.size()) + "\r\n";
    // Gives -1 when the text isn't found. With no end of headers firstBody would be 3, and the
    // checks on those three bytes would fail.
    const auto at = [&all](const QByteArray& text, qsizetype from) { return all.indexOf(text, from); };
    // GET: head and body; HEAD: the head alone; GET: head and body, and the connection closes.
    const qsizetype firstBody = at("\r\n\r\n", 0) + 4;
    QVERIFY(all.startsWith("HTTP/1.1 200 OK\r\n"));
    QVERIFY(all.first(firstBody).contains(length));
    QVERIFY(all.first(firstBody).contains("Connection: keep-alive\r\n"));
    QCOMPARE(all.sliced(firstBody, made.size()), made);
    // The next reply must start on the very byte after the first body. With 200 bytes of headers
    // and a body of 1000, that is position 1200.
    const qsizetype second = firstBody + made.size();
    const qsizetype secondEnd = at("\r\n\r\n", second) + 4;
    QVERIFY(all.sliced(second).startsWith("HTTP/1.1 200 OK\r\n"));
    QVERIFY(all.sliced(second, secondEnd - second).contains(length));
    QVERIFY(all.sliced(second, secondEnd - second).contains("Connection: keep-alive\r\n"));
    // A body sent with the HEAD reply would sit here, and this would not be a status line.
    QVERIFY(all.sliced(secondEnd).startsWith("HTTP/1.1 200 OK\r\n"));
    const qsizetype thirdBody = at("\r\n\r\n", secondEnd) + 4;
    QVERIFY(all.sliced(secondEnd, thirdBody - secondEnd).contains("Connection: close\r\n"));
    // Compares everything up to the end, so bytes after the third body fail as well.
    QCOMPARE(all.sliced(thirdBody), made);
  }
};

// As Q_OBJECT is used in a .cpp, the moc output is included after the class.
TENVALO_TEST_GUILESS_MAIN(KeptRepliesTest)
#include "kept_replies.moc"
