// What the server does with connections: the limits in front of the HTTP layer, idle and half-sent
// requests, keep-alive in order, Expect: 100-continue and HEAD.
#include "support/runner/test_main.h"
#include "support/stand_in_test.h"

#include <QElapsedTimer>

using nlohmann::ordered_json;

namespace {

// One second keeps the idle tests short. The waits and delays below are multiples of it, so they
// follow when it changes.
constexpr int idleMs = 1000;

// Asks for the connection to stay open after the reply. A plain rawRequest does not, and the
// server closes after answering it, which the tests use to end a conversation.
QByteArray keepAlive(const QByteArray& method, const QByteArray& target, const QString& token = {}) {
  return StandInServer::rawRequest(method, target, {}, token, "Connection: keep-alive\r\n");
}

QByteArray loginBody() { return R"({"username":"demo","password":"demo12345"})"; }

}  // namespace

// Most tests write raw bytes to a socket, because an ordinary HTTP client would not send broken,
// half-finished or back-to-back requests. Replies are taken off a connection one at a time with
// nextReply, and what is left in received() shows whether the server sent more than it should.
class ConnectionsTest : public QObject, public StandInTest {
  Q_OBJECT

 private slots:
  void init() {
    StandInServer::Options options;
    // The limit is part of the options the server starts with, so it has to be set before
    // startServer.
    options.limits.idleMs = idleMs;
    startServer(SignIn::both, options);
  }
  void cleanup() { stopServer(); }

  void idleConnectionsAreClosedWhileOthersAreServed_data() {
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<bool>("answeredFirst");  // a whole request with keep-alive, answered before it idles
    QTest::newRow("nothing sent") << QByteArray() << false;
    QTest::newRow("half a request line") << QByteArray("GET /api/he") << false;
    QTest::newRow("headers without their end") << QByteArray("GET /api/health HTTP/1.1\r\nHost: 127.0.0.1\r\n")
                                               << false;
    // Announces 50 bytes and sends six, so the server keeps waiting for the rest.
    QTest::newRow("body cut short") << QByteArray("POST /api/auth/login HTTP/1.1\r\nContent-Length: 50\r\n\r\n{\"user")
                                    << false;
    QTest::newRow("kept alive after a reply") << keepAlive("GET", "/api/health") << true;
  }

  void idleConnectionsAreClosedWhileOthersAreServed() {
    QFETCH(QByteArray, sent);
    QFETCH(bool, answeredFirst);
    QElapsedTimer clock;
    // Started before the connection is opened, so the measured time cannot come out shorter than
    // the connection's real idle time.
    clock.start();
    RawConnection slow(server_->port());
    slow.send(sent);
    // The reply has to be taken off the connection here; otherwise the final check for unsent or
    // unexpected bytes would find it.
    if (answeredFirst) QCOMPARE(slow.nextReply().status, 200);

    // Two other requests are answered while the slow connection hangs, so a waiting client does
    // not hold up the rest. They must finish within the idle limit, because the connection is
    // expected to be open still.
    QCOMPARE(server_->get("/auth/me", demo_).status, 200);
    QCOMPARE(StandInServer::sendRaw(server_->port(), StandInServer::rawRequest("GET", "/api/health")).status, 200);
    QVERIFY(slow.isOpen());

    // Waits up to ten times the limit, so a slow machine does not fail the test.
    QVERIFY(slow.waitForClose(10 * idleMs));
    // Closing must not come early either; 100 ms are allowed for timer inaccuracy, so 900 ms is
    // the least accepted.
    QVERIFY2(clock.elapsed() >= idleMs - 100, qPrintable(QString::number(clock.elapsed())));
    // An idle connection is closed without a word: no error reply is sent, not even for a
    // half-sent request.
    QCOMPARE(slow.received(), QByteArray());
  }

  void requestBeingAnsweredIsNotCutOffByTheIdleLimit() {
    // The reply is held back for 2000 ms, twice the idle limit. The limit may only count time
    // spent waiting for the client, not time the server takes to answer.
    server_->server().testHooks().setFault("/auth/me", tenvalo::server::Fault{.delayMs = 2 * idleMs});
    const StandInReply reply =
        StandInServer::sendRaw(server_->port(), StandInServer::rawRequest("GET", "/api/auth/me", {}, demo_));
    QCOMPARE(reply.status, 200);
    QCOMPARE(reply.member("user")["username"].get<std::string>(), std::string("demo"));
  }

  // Replies go out in the order of the requests, also when one sent ahead is answered sooner.
  void keepAliveConnectionAnswersInTurn() {
    // Makes /auth/me the slow request, while staying well below the idle limit of 1000 ms.
    server_->server().testHooks().setFault("/auth/me", tenvalo::server::Fault{.delayMs = 300});
    RawConnection connection(server_->port());

    connection.send(keepAlive("GET", "/api/health"));
    const StandInReply first = connection.nextReply();
    QCOMPARE(first.status, 200);
    QCOMPARE(first.header("Connection"), QByteArray("keep-alive"));

    // Three requests go out in one write, before any of them is answered. The health check could
    // be answered at once but has to wait about 300 ms behind /auth/me. The last one is sent
    // without keep-alive and so ends the connection.
    connection.send(keepAlive("GET", "/api/auth/me", demo_) + keepAlive("GET", "/api/health") +
                    StandInServer::rawRequest("POST", "/api/auth/logout", "{}", demo_));
    const StandInReply slow = connection.nextReply();
    const StandInReply quick = connection.nextReply();
    const StandInReply last = connection.nextReply();

    // The logout in the same write uses the same token, yet the earlier request must still be
    // answered as signed in.
    QCOMPARE(slow.member("user")["username"].get<std::string>(), std::string("demo"));
    QCOMPARE(quick.text("status"), QString("ok"));
    QCOMPARE(last.text("message"), QString("Çıkış yapıldı"));
    QCOMPARE(last.header("Connection"), QByteArray("close"));
    QVERIFY(connection.waitForClose());
    // Exactly three replies were sent and nothing after them.
    QCOMPARE(connection.received(), QByteArray());
  }

  // Each head line is read whole, however it ends: a length read one digit short would take
  // the start of the next request as the rest of the body.
  void headLinesAreReadWhateverTheirEnds_data() {
    QTest::addColumn<QByteArray>("end");  // of every line of the first request's head
    QTest::newRow("CRLF") << QByteArray("\r\n");
    QTest::newRow("LF") << QByteArray("\n");
  }

  void headLinesAreReadWhateverTheirEnds() {
    QFETCH(QByteArray, end);
    const QByteArray body = R"({"username":"demo","password":"demo12345"})";
    // The bars stand for line ends and are replaced by the row's ending; the two at the end become
    // the blank line that closes the head. No header may contain a bar itself.
    QByteArray head = "POST /api/auth/login HTTP/1.1|Host: 127.0.0.1|Content-Type: application/json|Connection: "
                      "keep-alive|Content-Length: " + QByteArray::number(body.size()) + "||";
    RawConnection connection(server_->port());
    // Only the head gets the row's line ends, as the body is appended after the replacement. The
    // next request follows the 42 bytes of the body without a gap, so it is understood only if the
    // length was read exactly.
    connection.send(head.replace("|", end) + body + StandInServer::rawRequest("GET", "/api/health"));
    const StandInReply signedIn = connection.nextReply();
    QVERIFY2(signedIn.status == 200, signedIn.body.constData());
    QVERIFY(!signedIn.text("token").isEmpty());
    QCOMPARE(connection.nextReply().text("status"), QString("ok"));
  }

  void protocolLimitsAreAnsweredWithAnEnvelope_data() {
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    // Ends after a complete header line but without the blank line, so each row can add the header
    // it tests.
    const QByteArray login = "POST /api/auth/login HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n";
    // Only a little of the 32 MB follows: the answer comes before the rest would be read.
    QTest::newRow("body over 1 MB announced")
        << login + "Content-Length: 33554432\r\n\r\n" + QByteArray(1024, 'x') << 413
        << "İstek gövdesi en fazla 1 MB olabilir.";
    // 1024 * 1024 + 1 bytes are announced and none are sent: the refusal rests on the header
    // alone.
    QTest::newRow("one byte over 1 MB") << login + "Content-Length: 1048577\r\n\r\n" << 413
                                        << "İstek gövdesi en fazla 1 MB olabilir.";
    QTest::newRow("chunked body") << login + "Transfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n" << 411
                                  << "İstek gövdesi Content-Length ile gönderilmeli.";
    // The body is complete and matches its length, so the expectation is the only reason to
    // refuse.
    QTest::newRow("unknown expectation") << login + "Expect: gold\r\nContent-Length: 2\r\n\r\n{}" << 417
                                         << "Bu Expect isteği karşılanamaz.";
    // The filler is 71680 bytes, against a limit of 65536 for the headers.
    QTest::newRow("headers over 64 KB") << login + "X-Fill: " + QByteArray(70 * 1024, 'x') + "\r\n\r\n" << 431
                                        << "İstek başlıkları en fazla 64 KB olabilir.";
    QTest::newRow("request line without a version") << QByteArray("GET /api/health\r\n\r\n") << 400
                                                    << "İstek satırı okunamadı.";
    QTest::newRow("request line of garbage") << QByteArray("\x01\x02\x03\r\n\r\n") << 400 << "İstek satırı okunamadı.";
    QTest::newRow("request line of four parts") << QByteArray("GET /api/health HTTP/1.1 x\r\n\r\n") << 400
                                                << "İstek satırı okunamadı.";
    // The path and the method are fine; HTTP/1.10 must not be taken for HTTP/1.1 by its first
    // eight characters.
    QTest::newRow("version of nine characters") << QByteArray("GET /api/health HTTP/1.10\r\n\r\n") << 400
                                                << "İstek satırı okunamadı.";
    // The body fits the first length, but two lengths that disagree are refused and not settled by
    // picking one.
    QTest::newRow("two lengths") << login + "Content-Length: 2\r\nContent-Length: 3\r\n\r\n{}" << 400
                                 << "İstek gövdesinin uzunluğu okunamadı.";
    // A number followed by other characters does not count as the number in front of them.
    QTest::newRow("length not a number") << login + "Content-Length: 2x\r\n\r\n{}" << 400
                                         << "İstek gövdesinin uzunluğu okunamadı.";
  }

  // Even a request that never reaches a route gets the JSON envelope with a message.
  void protocolLimitsAreAnsweredWithAnEnvelope() {
    QFETCH(QByteArray, request);
    QFETCH(int, status);
    QFETCH(QString, message);

    const StandInReply reply = StandInServer::sendRaw(server_->port(), request);

    QVERIFY(reply.answered);
    QCOMPARE(reply.status, status);
    QCOMPARE(reply.header("Content-Type"), QByteArray("application/json"));
    // After such a request the server cannot tell where the next one would begin, so the
    // connection is not kept.
    QCOMPARE(reply.header("Connection"), QByteArray("close"));
    QVERIFY(reply.refused());
    QCOMPARE(reply.text("message"), message);
    // The refusal concerns that one connection; others are still served.
    QCOMPARE(server_->get("/auth/me", demo_).status, 200);
  }

  void bodyOfExactly1MbIsRead() {
    QByteArray body = R"({"username":"demo","password":"demo12345","x":""})";
    // Inserts before the closing quote and brace, so the filler lands inside the empty string. The
    // body starts with 49 bytes and gets 1048576 - 49 = 1048527 more, which keeps it valid JSON of
    // exactly 1 MB.
    body.insert(body.size() - 2, QByteArray(1024 * 1024 - body.size(), 'x'));
    QCOMPARE(body.size(), 1024 * 1024);
    const StandInReply reply = StandInServer::sendRaw(server_->port(), StandInServer::rawRequest("POST", "/api/auth/login", body));
    QCOMPARE(reply.status, 200);
  }

  void expectContinueIsAnsweredBeforeTheBody() {
    RawConnection connection(server_->port());
    const QByteArray head = "POST /api/auth/login HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
                            "Expect: 100-continue\r\nContent-Length: " +
                            QByteArray::number(loginBody().size()) + "\r\n\r\n";
    // Only the head is sent, so an answer at this point cannot depend on the body.
    connection.send(head);
    QVERIFY(connection.waitFor("HTTP/1.1 100 Continue\r\n\r\n"));
    // Takes the interim reply off the connection, so that the next nextReply returns the real one.
    QCOMPARE(connection.nextReply().status, 100);

    connection.send(loginBody());
    const StandInReply reply = connection.nextReply();

    QCOMPARE(reply.status, 200);
    QVERIFY(!reply.text("token").isEmpty());
  }

  void expectContinueOfTooLargeABodyIsRefusedAtOnce() {
    const StandInReply reply = StandInServer::sendRaw(
        server_->port(), "POST /api/auth/login HTTP/1.1\r\nHost: 127.0.0.1\r\nExpect: 100-continue\r\n"
                         "Content-Length: 2097152\r\n\r\n");
    // The announced 2 MB are over the limit, so the client must not be invited to send them.
    QCOMPARE(reply.status, 413);  // sendRaw would not read it as one reply after a "100 Continue"
    QVERIFY(reply.refused());
  }

  void headGetsTheHeadersOfGetWithoutTheBody() {
    // The GET reply supplies the length that HEAD has to announce.
    const StandInReply get = server_->get("/health");
    RawConnection connection(server_->port());
    connection.send(StandInServer::rawRequest("HEAD", "/api/health"));

    // The last argument tells the reader that no body follows, although Content-Length announces
    // one; otherwise it would wait for bytes that never come.
    const StandInReply head = connection.nextReply(10000, true);

    QCOMPARE(head.status, 200);
    QCOMPARE(head.header("Content-Length"), QByteArray::number(get.body.size()));
    QVERIFY(connection.waitForClose());
    // With the headers taken off and the connection closed, any body sent by mistake would show up
    // here.
    QCOMPARE(connection.received(), QByteArray());
  }
};

TENVALO_TEST_GUILESS_MAIN(ConnectionsTest)
#include "connections.moc"
