#include "services/api_client.h"
#include "services/http_exchange.h"
#include "support/await.h"
#include "support/fake_http_server.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTest>

#include <QCoro/QCoroTask>

namespace {

// The failure a call ends with; fails the test when it succeeds.
ApiException failureOf(QCoro::Task<Json>&& call) {
  try {
    testenv::await(std::move(call));
  } catch (const ApiException& e) {
    return e;
  }
  qFatal("the call was expected to fail");
}

}  // namespace

class ApiClientTest : public QObject {
  Q_OBJECT
 private slots:
  void pathsWithAndWithoutSlashRequestTheSameUrl() {
    ApiClient client(std::nullopt, "http://127.0.0.1:8137/api");
    QCOMPARE(client.uri("customers", std::nullopt).toString(), QString("http://127.0.0.1:8137/api/customers"));
    QCOMPARE(client.uri("/customers", std::nullopt).toString(), QString("http://127.0.0.1:8137/api/customers"));
  }

  void queryEncoding_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("query");
    QTest::newRow("empty value has no equals sign") << "" << QByteArray("q");
    QTest::newRow("space becomes plus") << "a b" << QByteArray("q=a+b");
    QTest::newRow("turkish letter as utf-8") << "ş" << QByteArray("q=%C5%9F");
    QTest::newRow("reserved characters") << "a&b=c+d/é" << QByteArray("q=a%26b%3Dc%2Bd%2F%C3%A9");
    QTest::newRow("unreserved stay") << "A-z.0_~" << QByteArray("q=A-z.0_~");
  }
  void queryEncoding() {
    QFETCH(QString, value);
    QFETCH(QByteArray, query);
    FakeHttpServer server;
    ApiClient client(std::nullopt, server.baseUrl());
    testenv::await(client.get("/customers?old=1", Query{{"q", value}}));
    QCOMPARE(server.requests().size(), 1);
    QCOMPARE(server.requests()[0].target, "/api/customers?" + query);
  }

  void queryKeepsItsOrderAndNoQueryMeansNone() {
    FakeHttpServer server;
    ApiClient client(std::nullopt, server.baseUrl());
    testenv::await(client.get("appointments", Query{{"to", "2026-12-17"}, {"from", "2026-12-16"}}));
    testenv::await(client.get("appointments"));
    QCOMPARE(server.requests()[0].target, QByteArray("/api/appointments?to=2026-12-17&from=2026-12-16"));
    QCOMPARE(server.requests()[1].target, QByteArray("/api/appointments"));
  }

  void headersAndBodies() {
    FakeHttpServer server;
    ApiClient client(QString("tok-1"), server.baseUrl());
    testenv::await(client.get("/a"));
    testenv::await(client.post("/a"));
    Json body = Json::object();
    body["z"] = "ş";
    body["a"] = 1;
    testenv::await(client.put("/a", body));
    testenv::await(client.patch("/a", body));
    testenv::await(client.del("/a"));
    const auto& log = server.requests();
    QCOMPARE(log.size(), 5);
    const QList<QByteArray> methods{"GET", "POST", "PUT", "PATCH", "DELETE"};
    for (int i = 0; i < 5; ++i) {
      QCOMPARE(log[i].method, methods[i]);
      QCOMPARE(log[i].headers.value("content-type"), QByteArray("application/json"));
      QCOMPARE(log[i].headers.value("authorization"), QByteArray("Bearer tok-1"));
      QCOMPARE(log[i].headers.value("connection").toLower(), QByteArray("close"));
    }
    QCOMPARE(log[0].body, QByteArray());
    QCOMPARE(log[1].body, QByteArray("{}"));
    QCOMPARE(log[2].body, QByteArray("{\"z\":\"ş\",\"a\":1}"));  // key order as built
    QCOMPARE(log[3].body, log[2].body);
    QCOMPARE(log[4].body, QByteArray());
  }

  void noAuthorizationWithoutToken_data() {
    QTest::addColumn<bool>("hasToken");
    QTest::newRow("empty token") << true;
    QTest::newRow("no token") << false;
  }
  void noAuthorizationWithoutToken() {
    QFETCH(bool, hasToken);
    FakeHttpServer server;
    ApiClient client(hasToken ? std::optional<QString>(QString()) : std::nullopt, server.baseUrl());
    testenv::await(client.get("/a"));
    QVERIFY(!server.requests()[0].headers.contains("authorization"));
  }

  void charsets_data() {
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("message");
    const QByteArray utf8 = "{\"success\":false,\"message\":\"Müşteri\"}";
    QTest::newRow("json without charset is utf-8") << QByteArray("application/json") << utf8 << "Müşteri";
    QTest::newRow("utf-8 named") << QByteArray("application/json; charset=UTF-8") << utf8 << "Müşteri";
    QTest::newRow("utf8 quoted") << QByteArray("text/plain; charset=\"utf8\"") << utf8 << "Müşteri";
    QTest::newRow("latin-1 named") << QByteArray("application/json; charset=ISO-8859-1")
                                   << QByteArray("{\"success\":false,\"message\":\"M\xFC\"}") << "Mü";
    QTest::newRow("other type is latin-1")
        << QByteArray("text/html") << utf8 << QString::fromLatin1(QByteArray("Müşteri"));
    QTest::newRow("no content type is latin-1")
        << QByteArray() << QByteArray("{\"success\":false,\"message\":\"\xE7\"}") << "ç";
    QTest::newRow("unknown charset is latin-1") << QByteArray("application/json; charset=koi8-r")
                                                << QByteArray("{\"success\":false,\"message\":\"\xE7\"}") << "ç";
    QTest::newRow("bad utf-8 is unreadable")
        << QByteArray("application/json") << QByteArray("{\"success\":false,\"message\":\"\xFF\"}")
        << "Sunucu yanıtı okunamadı";
    QTest::newRow("ascii with high byte is unreadable")
        << QByteArray("application/json; charset=us-ascii") << QByteArray("{\"success\":false,\"message\":\"\xE7\"}")
        << "Sunucu yanıtı okunamadı";
  }
  void charsets() {
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, body);
    QFETCH(QString, message);
    FakeHttpServer server;
    FakeReply reply;
    reply.body = body;
    reply.contentType = contentType;
    server.on("GET", "/api/x", reply);
    ApiClient client(std::nullopt, server.baseUrl());
    QCOMPARE(failureOf(client.get("/x")).message, message);
  }

  void envelope_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("message");  // empty: success
    QTest::newRow("array reply") << 200 << QByteArray("[1,2]") << "Sunucu yanıtı okunamadı";
    QTest::newRow("empty 502") << 502 << QByteArray() << "Sunucu yanıtı okunamadı";
    QTest::newRow("bare value") << 200 << QByteArray("true") << "Sunucu yanıtı okunamadı";
    QTest::newRow("false without message") << 200 << QByteArray("{\"success\":false}") << "İşlem başarısız";
    QTest::newRow("null message") << 200 << QByteArray("{\"success\":false,\"message\":null}") << "İşlem başarısız";
    QTest::newRow("false with message") << 422 << QByteArray("{\"success\":false,\"message\":\"Ad gerekli\"}")
                                        << "Ad gerekli";
    QTest::newRow("number message") << 400 << QByteArray("{\"success\":false,\"message\":42}") << "42";
    QTest::newRow("success as text") << 200 << QByteArray("{\"success\":\"true\"}") << "İşlem başarısız";
    QTest::newRow("success as one") << 200 << QByteArray("{\"success\":1,\"message\":\"m\"}") << "m";
    QTest::newRow("missing success") << 200 << QByteArray("{\"message\":\"m\"}") << "m";
    QTest::newRow("success with status 500") << 500 << QByteArray("{\"success\":true,\"n\":1}") << "";
  }
  void envelope() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, message);
    FakeHttpServer server;
    server.onJson("GET", "/api/x", body, status);
    ApiClient client(std::nullopt, server.baseUrl());
    if (message.isEmpty()) {
      const Json reply = testenv::await(client.get("/x"));
      QCOMPARE(json::text(reply, "n"), QString("1"));  // the whole object comes back
      QVERIFY(reply.contains("success"));
      return;
    }
    const ApiException e = failureOf(client.get("/x"));
    QCOMPARE(e.message, message);
    QCOMPARE(e.statusCode, std::optional<int>(status));
  }

  void refusedConnection() {
    quint16 port;
    {
      QTcpServer probe;
      probe.listen(QHostAddress::LocalHost, 0);
      port = probe.serverPort();
    }
    ApiClient client(std::nullopt, QString("http://127.0.0.1:%1/api").arg(port));
    const ApiException e = failureOf(client.get("/x"));
    QCOMPARE(e.message, QString("Bağlantı kurulamadı. İnternet bağlantınızı kontrol edin."));
    QVERIFY(!e.statusCode);
  }

  void droppedConnection() {
    FakeHttpServer server;
    FakeReply reply;
    reply.drop = true;
    server.on("POST", "/api/x", reply);
    ApiClient client(std::nullopt, server.baseUrl());
    const ApiException e = failureOf(client.post("/x"));
    QCOMPARE(e.message, QString("Bağlantı kurulamadı. İnternet bağlantınızı kontrol edin."));
    QVERIFY(!e.statusCode);
    QTest::qWait(200);
    QCOMPARE(server.requests().size(), 1);  // a broken exchange is never sent again
  }

  void replyFraming_data() {
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("complete");
    QTest::addColumn<QByteArray>("body");
    const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n";
    QTest::newRow("length") << head + "Content-Length: 4\r\n\r\nabcdEXTRA" << false << true << QByteArray("abcd");
    QTest::newRow("length not yet") << head + "Content-Length: 9\r\n\r\nabcd" << false << false << QByteArray();
    QTest::newRow("chunked") << head + "Transfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n2;x=y\r\nde\r\n0\r\n\r\n"
                             << false << true << QByteArray("abcde");
    QTest::newRow("chunked not yet") << head + "Transfer-Encoding: chunked\r\n\r\n3\r\nab" << false << false
                                     << QByteArray();
    QTest::newRow("until close") << head + "\r\n{\"a\":1}" << true << true << QByteArray("{\"a\":1}");
    QTest::newRow("open without length") << head + "\r\n{" << false << false << QByteArray();
  }
  void replyFraming() {
    QFETCH(QByteArray, raw);
    QFETCH(bool, closed);
    QFETCH(bool, complete);
    QFETCH(QByteArray, body);
    int status = 0;
    QByteArray type, got;
    bool malformed = false;
    QCOMPARE(HttpExchange::parseReply(raw, closed, &status, &type, &got, &malformed), complete);
    QVERIFY(!malformed);
    if (!complete) return;
    QCOMPARE(status, 200);
    QCOMPARE(type, QByteArray("application/json"));
    QCOMPARE(got, body);
  }

  void brokenReplies_data() {
    QTest::addColumn<QByteArray>("raw");
    QTest::newRow("not http") << QByteArray("SMTP ready\r\n\r\n");
    QTest::newRow("closed inside the body") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nabc");
    QTest::newRow("closed inside the head") << QByteArray("HTTP/1.1 200 OK\r\nContent-");
  }
  void brokenReplies() {
    QFETCH(QByteArray, raw);
    int status = 0;
    QByteArray type, body;
    bool malformed = false;
    QVERIFY(!HttpExchange::parseReply(raw, true, &status, &type, &body, &malformed));
    QVERIFY(malformed);
  }

  void timeoutOverTheWholeExchangeAndALateReplyChangesNothing() {
    FakeHttpServer server;
    FakeReply reply;
    reply.delayMs = 900;
    reply.body = "{\"success\":true}";
    server.on("POST", "/api/x", reply);
    ApiClient client(std::nullopt, server.baseUrl(), 300);
    QElapsedTimer clock;
    clock.start();
    const ApiException e = failureOf(client.post("/x"));
    QVERIFY(clock.elapsed() < 800);
    QCOMPARE(e.message, QString("Sunucu zamanında yanıt vermedi. İşlemin kaydedilip kaydedilmediğini kontrol ederek "
                                "tekrar deneyin."));
    QVERIFY(!e.statusCode);
    // The late reply arrives and is dropped; the client still works for the next call.
    QTest::qWait(900);
    server.on("POST", "/api/x", FakeReply{});
    QCOMPARE(json::text(testenv::await(client.post("/x")), "success"), QString("true"));
    QCOMPARE(server.requests().size(), 2);
  }
};

QTEST_GUILESS_MAIN(ApiClientTest)
#include "api_client.moc"
