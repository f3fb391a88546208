/*
 * Drives ApiClient over local sockets and checks both ends of an exchange: the request as the
 * server logged it, and the JSON or ApiException the caller receives. Most tests script a reply on
 * FakeHttpServer, make a call, and wait with testenv::await, or with failureOf when the call has
 * to fail. Tests about overlapping or interrupted calls start them through recordEnd and poll its
 * flags while the event loop runs. A server is declared before the client that uses it, so the
 * client goes first and its address stays valid throughout.
 */
#include "services/api_client.h"
#include "core/json_fast.h"
#include "core/table_rows.h"
#include "support/await.h"
#include "support/fake_http_server.h"
#include "support/runner/test_main.h"
#include "support/test_env.h"

#include <QElapsedTimer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <future>
#include <thread>

#include <QCoro/QCoroTask>

namespace {

// The failure a call ends with; fails the test when it succeeds.
ApiException failureOf(QCoro::Task<Json>&& call) {
  // Only ApiException is caught, so an exception of another type still surfaces as itself instead
  // of passing for the expected failure.
  try {
    testenv::await(std::move(call));
  } catch (const ApiException& e) {
    return e;
  }
  // qFatal ends the whole test program, not just the current row. It does not return, which is why
  // no value has to follow it.
  qFatal("the call was expected to fail");
}

// These texts are compared word for word with ApiException::message, so a change of wording in the
// client has to be made here as well. The time-out has a text of its own because the server may
// already have carried out the request.
const QString kNoConnection = QStringLiteral("Bağlantı kurulamadı. İnternet bağlantınızı kontrol edin.");
const QString kTimeout = QStringLiteral(
    "Sunucu zamanında yanıt vermedi. İşlemin kaydedilip kaydedilmediğini kontrol ederek tekrar deneyin.");
const QString kUnreadable = QStringLiteral("Sunucu yanıtı okunamadı");

// A read is owned by `owner`; writes take none.
QCoro::Task<Json> call(ApiClient& client, const QObject* owner, const QByteArray& method, const QString& path) {
  // Only the GET branch uses the owner. A method name that matches none of the four comparisons
  // ends up as a DELETE, so a misspelt one would not be noticed here.
  if (method == "GET") return client.get(owner, path);
  if (method == "POST") return client.post(path);
  if (method == "PUT") return client.put(path, Json::object());
  if (method == "PATCH") return client.patch(path, Json::object());
  return client.del(path);
}

// Runs the call without waiting for it and notes how it ended.
QCoro::Task<void> recordEnd(QCoro::Task<Json> call, std::optional<ApiException>* failure, bool* ended) {
  // The callers drop the returned task. A QCoro task starts running at once and goes on after its
  // handle is gone, so the two pointers must stay valid until the call has ended. The flag is set
  // last: once it reads true, the failure is final, and an empty one means success.
  try {
    co_await std::move(call);
  } catch (const ApiException& e) {
    failure->emplace(e);
  }
  *ended = true;
}

// Answers one request with exact bytes from a thread of its own, so the reply arrives while the
// test's event loop stands still.
class ThreadedServer {
 public:
  // The thread is started in the constructor's body, when the members it writes to have been
  // initialised. The port is chosen by the system and handed back through the promise, so
  // baseUrl() is usable as soon as the constructor returns.
  explicit ThreadedServer(QByteArray reply) {
    std::promise<quint16> port;
    std::future<quint16> listening = port.get_future();
    // The lambda is mutable because set_value() changes the promise it has taken over.
    thread_ = std::thread([this, reply = std::move(reply), port = std::move(port)]() mutable {
      QTcpServer server;
      server.listen(QHostAddress::LocalHost);
      port.set_value(server.serverPort());
      // Without this limit a test that never connects would leave the destructor waiting in join()
      // for good.
      if (!server.waitForNewConnection(10000)) return;
      QTcpSocket* socket = server.nextPendingConnection();
      QByteArray request;
      // Reads up to the blank line that ends the request head. A body would not be waited for,
      // which suits the GET this server is used with.
      while (!request.contains("\r\n\r\n") && socket->waitForReadyRead(testenv::waitLimitMs))
        request += socket->readAll();
      // Set before the reply is written, so a test can let its event loop run until the request is
      // out and then hold it still.
      received_ = true;
      socket->write(reply);
      socket->waitForBytesWritten(testenv::waitLimitMs);
      // Set after the wait for the write, so a test that sees it can count the time from the
      // moment the reply was handed to the network.
      answered_ = true;
      // Keeps the socket alive until the client closes it, or for ten seconds. Leaving the lambda
      // destroys the server and its socket, which would cut the exchange short.
      socket->waitForDisconnected(10000);
    });
    // Blocks until the thread is listening. The port is then written by the constructing thread
    // alone, so it needs no atomic, unlike the two flags.
    port_ = listening.get();
  }
  // Waits for the thread to leave its lambda. This is quick if the client has gone by then, as the
  // last wait in the thread ends when the connection does.
  ~ThreadedServer() { thread_.join(); }
  QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1/api").arg(port_); }
  bool received() const { return received_; }
  bool answered() const { return answered_; }

 private:
  std::thread thread_;
  quint16 port_ = 0;
  std::atomic<bool> received_{false};
  std::atomic<bool> answered_{false};
};

// Six reads at once: as many connections as Qt opens to one host.
struct SixCalls {
  std::optional<ApiException> failures[6];
  bool ended[6] = {};
  SixCalls(ApiClient& client, const QObject* owner, const QString& path) {
    // Each call keeps the address of its own slot in these arrays, so the object must be neither
    // moved nor destroyed before allEnded() holds.
    for (int i = 0; i < 6; ++i) recordEnd(client.get(owner, path), &failures[i], &ended[i]);
  }
  bool allEnded() const {
    return std::all_of(std::begin(ended), std::end(ended), [](bool e) { return e; });
  }
};

// A whole reply carrying `body` as `transfer` says: with its length, chunked, or until the close.
QByteArray sentAs(const QByteArray& transfer, const QByteArray& body) {
  QByteArray raw = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n";
  if (transfer == "length") {
    raw += "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
  } else if (transfer == "chunked") {
    raw += "Transfer-Encoding: chunked\r\n\r\n";
    // Cuts the body into pieces of 7000 bytes, with the size of each written in hex as the chunked
    // format demands. A body of 15000 bytes goes out as 1b58, 1b58 and 3e8. An empty body skips
    // the loop and consists of the closing zero chunk alone.
    for (qsizetype at = 0; at < body.size(); at += 7000) {
      const QByteArray piece = body.mid(at, 7000);
      raw += QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n";
    }
    raw += "0\r\n\r\n";
  } else {
    // Neither a length nor chunks are announced, so the client learns that the body is over when
    // the connection closes.
    raw += "\r\n" + body;
  }
  return raw;
}

// A server that answers GET /api/x with `body` sent as `transfer`, and a client of it.
struct SentList {
  // The order of these two members matters: the client's initialiser asks the server for its
  // address, so the server has to be constructed first.
  FakeHttpServer server;
  ApiClient client;
  SentList(const QByteArray& transfer, const QByteArray& body) : client(std::nullopt, server.baseUrl(), 60000) {
    FakeReply reply;
    reply.raw = sentAs(transfer, body);
    server.on("GET", "/api/x", reply);
  }
};

// A reply of exactly `size` bytes whose envelope reads as a success.
QByteArray paddedSuccess(qint64 size) {
  // The fixed parts take 23 and 2 bytes, so size has to be at least 25. For 64 MB, which is
  // 67108864 bytes, the padding is 67108839 letters.
  const QByteArray open = "{\"success\":true,\"pad\":\"";
  const QByteArray close = "\"}";
  return open + QByteArray(size - open.size() - close.size(), 'x') + close;
}

}  // namespace

// Each test builds its own servers and clients, so none depends on what another left behind. Reads
// are mostly owned by the test object itself, which outlives them. Where the owner's end is the
// point, a separate object is used.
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
    // The key stands alone, as "q" and not "q=".
    QTest::newRow("empty value has no equals sign") << "" << QByteArray("q");
    QTest::newRow("space becomes plus") << "a b" << QByteArray("q=a+b");
    QTest::newRow("turkish letter as utf-8") << "ş" << QByteArray("q=%C5%9F");
    // The plus sign has to be escaped because a bare one stands for a space, as in the row above.
    // The letter é becomes the two UTF-8 bytes C3 and A9.
    QTest::newRow("reserved characters") << "a&b=c+d/é" << QByteArray("q=a%26b%3Dc%2Bd%2F%C3%A9");
    QTest::newRow("unreserved stay") << "A-z.0_~" << QByteArray("q=A-z.0_~");
  }
  void queryEncoding() {
    QFETCH(QString, value);
    QFETCH(QByteArray, query);
    FakeHttpServer server;
    ApiClient client(std::nullopt, server.baseUrl());
    // The path brings a query of its own. The target expected below lacks old=1, so a Query that
    // is passed replaces the one in the path and is not added to it.
    testenv::await(client.get(this, "/customers?old=1", Query{{"q", value}}));
    QCOMPARE(server.requests().size(), 1);
    QCOMPARE(server.requests()[0].target, "/api/customers?" + query);
  }

  void queryKeepsItsOrderAndNoQueryMeansNone() {
    FakeHttpServer server;
    ApiClient client(std::nullopt, server.baseUrl());
    // The parameters are given with "to" before "from", which is not alphabetical, so sorting them
    // anywhere on the way would show.
    testenv::await(client.get(this, "appointments", Query{{"to", "2026-12-17"}, {"from", "2026-12-16"}}));
    testenv::await(client.get(this, "appointments"));
    QCOMPARE(server.requests()[0].target, QByteArray("/api/appointments?to=2026-12-17&from=2026-12-16"));
    QCOMPARE(server.requests()[1].target, QByteArray("/api/appointments"));
  }

  void headersAndBodies() {
    FakeHttpServer server;
    ApiClient client(QString("tok-1"), server.baseUrl());
    testenv::await(client.get(this, "/a"));
    testenv::await(client.post("/a"));
    Json body = Json::object();
    // Adding "z" before "a" makes a serialiser that sorts its keys fail the comparison below.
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
      // The content type is sent even with GET and DELETE, whose bodies are empty.
      QCOMPARE(log[i].headers.value("content-type"), QByteArray("application/json"));
      QCOMPARE(log[i].headers.value("authorization"), QByteArray("Bearer tok-1"));
      QCOMPARE(log[i].headers.value("connection").toLower(), QByteArray("close"));
    }
    QCOMPARE(log[0].body, QByteArray());
    // A POST without a body of its own still sends an empty object, while GET and DELETE send no
    // bytes at all.
    QCOMPARE(log[1].body, QByteArray("{}"));
    QCOMPARE(log[2].body, QByteArray("{\"z\":\"ş\",\"a\":1}"));  // key order as built
    QCOMPARE(log[3].body, log[2].body);
    QCOMPARE(log[4].body, QByteArray());
  }

  void everyCallOpensAConnectionOfItsOwn() {
    FakeHttpServer server;
    FakeReply reply;
    reply.raw = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 16\r\n\r\n{\"success\":true}";
    reply.keepOpen = true;  // the server would take a second request on the same connection
    server.on("GET", "/api/x", reply);
    ApiClient client(std::nullopt, server.baseUrl());
    testenv::await(client.get(this, "/x"));
    // The client lets go of the idle connection by itself, though the server would keep it.
    QTRY_COMPARE(server.closedConnections(), 1);
    // The second call starts after the first connection has closed. Two requests over two
    // connections show that nothing was reused.
    testenv::await(client.get(this, "/x"));
    QCOMPARE(server.requests().size(), 2);
    QCOMPARE(server.connections(), 2);
  }

  void noAuthorizationWithoutToken_data() {
    QTest::addColumn<bool>("hasToken");
    QTest::newRow("empty token") << true;
    QTest::newRow("no token") << false;
  }
  void noAuthorizationWithoutToken() {
    QFETCH(bool, hasToken);
    FakeHttpServer server;
    // An empty token must act like none: otherwise a header with "Bearer" and nothing after it
    // would go out.
    ApiClient client(hasToken ? std::optional<QString>(QString()) : std::nullopt, server.baseUrl());
    testenv::await(client.get(this, "/a"));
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
    // Read as Latin-1, each UTF-8 byte turns into a character of its own, so ü, the bytes C3 BC,
    // comes out as two. The expected text is made by the same conversion.
    QTest::newRow("other type is latin-1")
        << QByteArray("text/html") << utf8 << QString::fromLatin1(QByteArray("Müşteri"));
    QTest::newRow("no content type is latin-1")
        << QByteArray() << QByteArray("{\"success\":false,\"message\":\"\xE7\"}") << "ç";
    QTest::newRow("unknown charset is latin-1") << QByteArray("application/json; charset=koi8-r")
                                                << QByteArray("{\"success\":false,\"message\":\"\xE7\"}") << "ç";
    // The byte FF occurs nowhere in valid UTF-8. The reply is rejected as a whole instead of
    // having the byte replaced.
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
    // The decoded text is seen through the failure: success is false in these bodies, so the
    // message member becomes the exception's message, unless decoding fails first.
    QCOMPARE(failureOf(client.get(this, "/x")).message, message);
  }

  void envelope_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("message");  // empty: success
    QTest::newRow("array reply") << 200 << QByteArray("[1,2]") << "Sunucu yanıtı okunamadı";
    // An empty body is not an envelope, so the status 502 does not get a text of its own. It is
    // still found in statusCode.
    QTest::newRow("empty 502") << 502 << QByteArray() << "Sunucu yanıtı okunamadı";
    QTest::newRow("bare value") << 200 << QByteArray("true") << "Sunucu yanıtı okunamadı";
    QTest::newRow("false without message") << 200 << QByteArray("{\"success\":false}") << "İşlem başarısız";
    QTest::newRow("null message") << 200 << QByteArray("{\"success\":false,\"message\":null}") << "İşlem başarısız";
    QTest::newRow("false with message") << 422 << QByteArray("{\"success\":false,\"message\":\"Ad gerekli\"}")
                                        << "Ad gerekli";
    QTest::newRow("number message") << 400 << QByteArray("{\"success\":false,\"message\":42}") << "42";
    // Only the JSON value true counts as success. The text "true" and the number 1 do not, nor
    // does an absent member.
    QTest::newRow("success as text") << 200 << QByteArray("{\"success\":\"true\"}") << "İşlem başarısız";
    QTest::newRow("success as one") << 200 << QByteArray("{\"success\":1,\"message\":\"m\"}") << "m";
    QTest::newRow("missing success") << 200 << QByteArray("{\"message\":\"m\"}") << "m";
    // The envelope decides, not the status: a 500 that says success is true is returned as a
    // normal reply.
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
      const Json reply = testenv::await(client.get(this, "/x"));
      QCOMPARE(json::text(reply, "n"), QString("1"));  // the whole object comes back
      QVERIFY(reply.contains("success"));
      return;
    }
    const ApiException e = failureOf(client.get(this, "/x"));
    QCOMPARE(e.message, message);
    // The status accompanies the failure even when it is 200, so a caller cannot take its presence
    // for an HTTP error.
    QCOMPARE(e.statusCode, std::optional<int>(status));
  }

  void productionClientUsesTheFixedAddressAndWaits25Seconds() {
    // Built without arguments to pin the defaults. No request is made, so nothing has to listen at
    // that address.
    ApiClient client;
    QCOMPARE(client.baseUrl(), QString("http://127.0.0.1:8137/api"));
    QCOMPARE(client.timeoutMs(), 25000);
  }

  void rawReplies_data() {
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<QString>("message");  // empty: success
    QTest::addColumn<int>("status");       // -1: none
    const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n";
    // The body is 16 bytes long, so reading has to stop before EXTRA.
    QTest::newRow("length, bytes after it ignored") << head + "Content-Length: 16\r\n\r\n{\"success\":true}EXTRA"
                                                    << "" << 200;
    // The chunks hold 3 and d, that is 13, bytes, which join into the same 16 byte object. The
    // split falls inside a key, and the second size line carries an extension that has to be
    // skipped.
    QTest::newRow("chunked")
        << head + "Transfer-Encoding: chunked\r\n\r\n3\r\n{\"s\r\nd;x=y\r\nuccess\":true}\r\n0\r\n\r\n"
        << "" << 200;
    QTest::newRow("body until close") << head + "\r\n{\"success\":true}"
                                      << "" << 200;
    // Counts the length from the body, so a row cannot announce a wrong one by accident. The start
    // must end with a line break, because the header is appended directly to it.
    const auto withLength = [](const QByteArray& start, const QByteArray& body) {
      return start + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    };
    QTest::newRow("status without reason")
        << withLength("HTTP/1.1 422\r\n", "{\"success\":false,\"message\":\"Ad yok\"}") << "Ad yok" << 422;
    QTest::newRow("401 with a challenge is still a reply")
        << withLength("HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Bearer\r\nContent-Type: application/json\r\n",
                      "{\"success\":false,\"message\":\"Oturum geçersiz\"}")
        << "Oturum geçersiz" << 401;
    // The 302 is treated as the final reply. Its body is empty and therefore unreadable, and the
    // request count at the end of the test shows that the new address was not asked for.
    QTest::newRow("redirect is not followed")
        << QByteArray("HTTP/1.1 302 Found\r\nLocation: /api/elsewhere\r\nContent-Length: 0\r\n\r\n") << kUnreadable
        << 302;
    QTest::newRow("not http") << QByteArray("SMTP ready\r\n\r\n") << kNoConnection << -1;
    // A reply came, but its body cannot be decoded.
    QTest::newRow("encoding that does not inflate")
        << withLength(head + "Content-Encoding: gzip\r\n", "not gzip at all") << kUnreadable << 200;
    // 90 bytes are announced and 16 arrive. Those 16 would parse as a success, so the shortfall
    // has to be noticed. The status already received is not reported, since the reply never became
    // whole.
    QTest::newRow("closed inside the body")
        << head + "Content-Length: 90\r\n\r\n{\"success\":true}" << kNoConnection << -1;
    QTest::newRow("closed inside the head") << QByteArray("HTTP/1.1 200 OK\r\nContent-") << kNoConnection << -1;
  }
  void rawReplies() {
    QFETCH(QByteArray, raw);
    QFETCH(QString, message);
    QFETCH(int, status);
    FakeHttpServer server;
    FakeReply reply;
    reply.raw = raw;
    server.on("GET", "/api/x", reply);
    ApiClient client(std::nullopt, server.baseUrl());
    if (message.isEmpty()) {
      QCOMPARE(json::text(testenv::await(client.get(this, "/x")), "success"), QString("true"));
    } else {
      const ApiException e = failureOf(client.get(this, "/x"));
      QCOMPARE(e.message, message);
      QCOMPARE(e.statusCode, status < 0 ? std::optional<int>() : std::optional<int>(status));
    }
    // One request in the log means that the client neither followed the redirect nor tried again
    // after a broken reply.
    QCOMPARE(server.requests().size(), 1);
  }

  // A long list comes in many pieces, however the server sends it; the rows read from it keep each
  // record's bytes as sent, and the rest of the reply reads as well.
  void longListReadsWholeHoweverItArrives_data() {
    QTest::addColumn<QByteArray>("transfer");
    QTest::addColumn<int>("records");
    for (const char* transfer : {"length", "chunked", "close"})
      for (const int records : {0, 1, 60000})
        QTest::addRow("%s, %d records", transfer, records) << QByteArray(transfer) << records;
  }
  void longListReadsWholeHoweverItArrives() {
    QFETCH(QByteArray, transfer);
    QFETCH(int, records);
    // The same function builds the body and the expected rows, so a comparison covers every byte
    // of a record, including the two-byte ü.
    const auto record = [](int i) {
      return "{\"id\":" + QByteArray::number(i) + ",\"name\":\"Ürün " + QByteArray::number(i) + "\"}";
    };
    QByteArray body = R"({"success":true,"items":[)";
    for (int i = 0; i < records; ++i) body += (i ? "," : "") + record(i);
    // The total comes after the list, so it can be read only if reading resumes at the right byte
    // behind the last record.
    body += R"(],"total":)" + QByteArray::number(records) + "}";
    SentList sent(transfer, body);
    TableRowReader reader(nullptr);
    // The array under "items" goes to the reader, and the other members come back as the result.
    // The rows are then fetched with take().
    const Json rest = testenv::await(sent.client.get(this, "/x", std::nullopt, "items", reader));
    // The fallback of -1 keeps an absent total apart from the total of 0 in the rows without
    // records.
    QCOMPARE(json::integerOr(rest, "total", -1), records);
    const std::optional<TableRows> rows = reader.take();
    QVERIFY(rows);
    QCOMPARE(int(rows->size()), records);
    // Looks at the first, middle and last record. With no records the indexes are 0, 0 and -1, and
    // the check below skips all three. With one record, index 0 is looked at three times.
    for (const int row : {0, records / 2, records - 1}) {
      if (row < 0 || row >= records) continue;
      QCOMPARE(QByteArray(rows->bytes(row).data(), qsizetype(rows->bytes(row).size())), record(row));
    }
  }

  // The list is read where the reply's bytes were received, whose buffer keeps room after them: a
  // body whose end falls on a page, on that room's edge, past the readers kept between replies, or
  // that is empty reads as any other, however it arrives.
  void listReadsAtTheEdgesOfItsBuffer_data() {
    QTest::addColumn<QByteArray>("transfer");
    QTest::addColumn<int>("size");  // of the body; 0: empty
    // The sizes sit on both sides of three limits: a page less the padding, a whole page, and 8
    // MB. Being one byte off at any of them would show up as a failure in one of the rows.
    const int page = 4096, room = int(json::fast::kPadding), kept = 8 * 1024 * 1024;
    for (const char* transfer : {"length", "chunked", "close"})
      for (const int size : {0, page - room - 1, page - room, page - 1, page, page + 1, kept, kept + 1})
        QTest::addRow("%s, %d bytes", transfer, size) << QByteArray(transfer) << size;
  }
  void listReadsAtTheEdgesOfItsBuffer() {
    QFETCH(QByteArray, transfer);
    QFETCH(int, size);
    // Records up to `size`, then a member that pads the body to it exactly.
    const QByteArray open = R"({"success":true,"items":[)", close = R"(],"pad":"")" "}";
    QByteArray records;
    int count = 0;
    // Stops while 40 bytes or more are still free before each addition. A record here is a comma,
    // a few fixed characters and the digits of its number, much less than 40 bytes, so the body
    // cannot outgrow size and some padding is always left to fill.
    for (; open.size() + records.size() + close.size() + 40 < size; ++count)
      records += (count ? "," : "") + QByteArray(R"({"id":)") + QByteArray::number(count) + "}";
    QByteArray body = size ? open + records + close : QByteArray();
    // Two bytes before the end lies between the quotes of the empty pad value, so the letters land
    // inside that string and the JSON stays valid.
    if (size) body.insert(body.size() - 2, QByteArray(size - body.size(), 'x'));
    QCOMPARE(body.size(), size);
    SentList sent(transfer, body);
    TableRowReader reader(nullptr);
    // No bytes at all is not an empty list but an unreadable reply.
    if (!size) {
      QCOMPARE(failureOf(sent.client.get(this, "/x", std::nullopt, "items", reader)).message, kUnreadable);
      return;
    }
    const Json rest = testenv::await(sent.client.get(this, "/x", std::nullopt, "items", reader));
    // The pad has to come back with exactly as many letters as were inserted, which shows that the
    // end of the body was read correctly too.
    QCOMPARE(json::text(rest, "pad").size(), size - open.size() - records.size() - close.size());
    const std::optional<TableRows> rows = reader.take();
    QVERIFY(rows);
    QCOMPARE(int(rows->size()), count);
    // The last record is the one nearest the end of the buffer, so it is the one compared byte for
    // byte.
    if (count) QCOMPARE(std::string(rows->bytes(count - 1)), R"({"id":)" + std::to_string(count - 1) + "}");
  }

  void droppedConnectionReachesTheServerOnce_data() {
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<bool>("reset");
    for (const char* method : {"GET", "POST", "PUT", "PATCH", "DELETE"}) {
      QTest::addRow("%s, connection reset", method) << QByteArray(method) << true;
      QTest::addRow("%s, connection closed", method) << QByteArray(method) << false;
    }
  }
  void droppedConnectionReachesTheServerOnce() {
    QFETCH(QByteArray, method);
    QFETCH(bool, reset);
    FakeHttpServer server;
    FakeReply reply;
    // The two ways to lose a connection exclude each other: each row sets exactly one of the
    // flags.
    reply.drop = reset;
    reply.hangUp = !reset;
    server.on(method, "/api/x", reply);
    ApiClient client(std::nullopt, server.baseUrl());
    const ApiException e = failureOf(call(client, this, method, "/x"));
    QCOMPARE(e.message, kNoConnection);
    // No status, because no reply came. A caller can tell this from a refusal by the server.
    QVERIFY(!e.statusCode);
    // Qt sends again before it reports a failure, so a second request would be in the log by now;
    // a call on a new connection of the same client makes sure the loop has run past it.
    testenv::await(client.get(this, "/after"));
    QCOMPARE(server.requestsTo("/api/x").size(), 1);
    // Confirms that the later call really arrived, so the count above was taken after the loop had
    // moved on.
    QCOMPARE(server.requests().last().path(), QByteArray("/api/after"));
  }

  void connectionFailuresAreReportedAtOnce_data() {
    QTest::addColumn<QString>("scheme");
    QTest::newRow("http refused") << "http";
    QTest::newRow("https refused") << "https";
  }
  void connectionFailuresAreReportedAtOnce() {
    QFETCH(QString, scheme);
    if (scheme == "https") QVERIFY(QSslSocket::supportsSsl());  // https goes through Qt's TLS
    // The time-out of 20 seconds is far above the limit of one second checked below, so a call
    // that merely waited for it could not pass.
    ApiClient client(std::nullopt, QStringLiteral("%1://127.0.0.1:%2/api").arg(scheme).arg(testenv::closedPort()),
                     20000);
    QElapsedTimer clock;
    clock.start();
    const ApiException e = failureOf(client.get(this, "/x"));
    QVERIFY2(clock.elapsed() < 1000, "a refused connection is reported at once, not at the time-out");
    QCOMPARE(e.message, kNoConnection);
    QVERIFY(!e.statusCode);
  }

  void addressesOtherThanHttpAreRefused_data() {
    QTest::addColumn<QString>("baseUrl");
    QTest::newRow("file") << "file:///etc/api";
    QTest::newRow("ftp") << "ftp://127.0.0.1:8137/api";
    QTest::newRow("no scheme") << "127.0.0.1:8137/api";
    QTest::newRow("no host") << "http:///api";
  }
  void addressesOtherThanHttpAreRefused() {
    QFETCH(QString, baseUrl);
    ApiClient client(std::nullopt, baseUrl);
    const ApiException e = failureOf(client.post("/x"));
    // The text differs from kNoConnection, so an address of the wrong kind is not mistaken for a
    // network problem.
    QCOMPARE(e.message, QString("Sunucu adresi geçersiz: yalnızca http ve https adresleri kullanılabilir."));
    QVERIFY(!e.statusCode);
  }

  void replyBodyCappedAt64MB_data() {
    QTest::addColumn<qint64>("announced");  // Content-Length; -1: none, the body ends with the connection
    QTest::addColumn<qint64>("sent");       // body bytes the server writes
    QTest::addColumn<bool>("accepted");
    const qint64 cap = 64 * 1024 * 1024;
    QTest::newRow("exactly 64 MB with its length") << cap << cap << true;
    // Refused before the body: the server never sends it and keeps the connection open.
    QTest::newRow("length above 64 MB announced") << cap + 1 << qint64(1) << false;
    // With nothing announced, the limit can be noticed only by counting the bytes as they come in.
    QTest::newRow("no length, a byte more than 64 MB") << qint64(-1) << cap + 1 << false;
  }
  void replyBodyCappedAt64MB() {
    QFETCH(qint64, announced);
    QFETCH(qint64, sent);
    QFETCH(bool, accepted);
    FakeHttpServer server;
    FakeReply reply;
    reply.raw = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n";
    if (announced >= 0) reply.raw += "Content-Length: " + QByteArray::number(announced) + "\r\n";
    // A single byte stands for a body that is never completed. Larger sizes get an envelope that
    // reads as a success, so a refusal can be due to nothing but the size.
    reply.raw += "\r\n" + (sent > 1 ? paddedSuccess(sent) : QByteArray("{"));
    // True just for the row that announces 67108865 bytes and sends one. The connection then stays
    // open, so the client has to give up on the header alone. With -1 announced it must close, as
    // that is what ends the body.
    reply.keepOpen = announced > sent;
    server.on("GET", "/api/x", reply);
    ApiClient client(std::nullopt, server.baseUrl(), 60000);
    if (accepted) {
      QCOMPARE(json::text(testenv::await(client.get(this, "/x")), "success"), QString("true"));
      return;
    }
    const ApiException e = failureOf(client.get(this, "/x"));
    QCOMPARE(e.message, kNoConnection);
    QVERIFY(!e.statusCode);
  }

  void deeplyNestedReplyIsUnreadable() {
    FakeHttpServer server;
    // The JSON is well formed, with 200000 arrays opened and closed again, so the depth alone is
    // what makes it unreadable. The status stays 200 because the reply did arrive whole.
    const int depth = 200000;
    server.onJson("GET", "/api/x", "{\"success\":true,\"v\":" + QByteArray(depth, '[') + QByteArray(depth, ']') + "}");
    ApiClient client(std::nullopt, server.baseUrl());
    const ApiException e = failureOf(client.get(this, "/x"));
    QCOMPARE(e.message, kUnreadable);
    QCOMPARE(e.statusCode, std::optional<int>(200));
  }

  void timeOutEndsTheExchangeAndClosesItsConnection() {
    FakeHttpServer server;
    FakeReply reply;
    reply.delayMs = 900;
    reply.body = "{\"success\":false,\"message\":\"geç\"}";
    server.on("POST", "/api/x", reply);
    ApiClient client(std::nullopt, server.baseUrl(), 300);
    QElapsedTimer clock;
    clock.start();
    const ApiException e = failureOf(client.post("/x"));
    // The limit of 800 ms lies between the time-out of 300 and the reply at 900, so passing it
    // shows that the time-out ended the call and not the reply.
    QVERIFY(clock.elapsed() < 800);
    QCOMPARE(e.message, kTimeout);
    QVERIFY(!e.statusCode);
    // The client lets go of the connection at the time-out: it is closed before the late reply
    // could be written, and the next call reads its own reply.
    QTRY_COMPARE(server.closedConnections(), 1);
    // No reply was written, although the request had been received.
    QCOMPARE(server.answered(), 0);
    // Replaces the delayed reply with the default one, so the same client and path can be used
    // again. Reading success here and not "geç" shows that nothing of the first exchange was left
    // over.
    server.on("POST", "/api/x", FakeReply{});
    QCOMPARE(json::text(testenv::await(client.post("/x")), "success"), QString("true"));
    QCOMPARE(server.requests().size(), 2);
  }

  // Qt opens six connections to a host and queues the rest: calls that timed out must not keep them.
  void sixHungCallsLeaveTheNextCallItsConnection() {
    FakeHttpServer server;
    FakeReply hung;
    hung.delayMs = 60000;
    server.on("GET", "/api/hung", hung);
    ApiClient client(std::nullopt, server.baseUrl(), 500);
    // The six calls take up every connection Qt allows to this host, and the server's delay of 60
    // seconds far outlasts their time-out of 500 ms.
    const SixCalls hungCalls(client, this, "/hung");
    QTRY_VERIFY(hungCalls.allEnded());
    // An empty failure is turned into the word success, so a call that wrongly succeeded gives a
    // readable mismatch.
    for (const auto& failure : hungCalls.failures) QCOMPARE(failure ? failure->message : QString("success"), kTimeout);
    std::optional<ApiException> quick;
    bool answered = false;
    // Started through recordEnd so that a failure can be kept and explained below. If the
    // connections were still held, this call would reach its own time-out and leave a failure in
    // quick.
    recordEnd(client.get(this, "/quick"), &quick, &answered);
    QTRY_VERIFY(answered);
    QVERIFY2(!quick, "the call waited for a connection that a timed-out call still held");
    QCOMPARE(server.requestsTo("/api/quick").size(), 1);
  }

  // A write still waiting for a connection when its time is up is never sent: its caller has been
  // told to check and retry, so a later send could book or sell twice.
  void queuedWriteThatTimedOutNeverReachesTheServer() {
    FakeHttpServer server;
    FakeReply slow;
    slow.delayMs = 1500;
    server.on("GET", "/api/slow", slow);
    ApiClient client(std::nullopt, server.baseUrl(), 60000);
    const SixCalls slowCalls(client, this, "/slow");
    // Waits until the six reads have reached the server. Before that a connection could still be
    // free, and the write would go out instead of queueing.
    QVERIFY(server.waitForRequests(6));
    // Shortens the time for the write alone: the reads already under way take 1500 ms and are
    // expected to succeed further down.
    client.setTimeoutMs(300);
    QCOMPARE(failureOf(client.post("/book")).message, kTimeout);
    // The slow calls end and free their connections; a request still queued would go out now.
    QTRY_VERIFY(slowCalls.allEnded());
    for (const auto& failure : slowCalls.failures) QVERIFY(!failure);
    // A further call lets the loop run on and takes a freed connection, so a write still in the
    // queue would have had its chance to leave.
    testenv::await(client.get(this, "/after"));
    QVERIFY(server.requestsTo("/api/book").isEmpty());
    // Six reads and the call to /after make seven connections. An eighth would mean that the write
    // had opened one.
    QCOMPARE(server.connections(), 7);
  }

  // A read whose owner goes is aborted, whether it still waits for the reply or is taking a long one.
  void readEndsWithItsOwner_data() {
    QTest::addColumn<bool>("partial");
    QTest::newRow("no reply yet") << false;
    QTest::newRow("a large reply half read") << true;
  }
  void readEndsWithItsOwner() {
    QFETCH(bool, partial);
    FakeHttpServer server;
    FakeReply reply;
    if (partial) {
      // Announces 40000000 bytes and sends a little over 2 MB of them, then stays open, so the
      // client is left in the middle of the body.
      reply.raw =
          "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 40000000\r\n\r\n"
          "{\"success\":true,\"pad\":\"" +
          QByteArray(2 * 1024 * 1024, 'x');
      reply.keepOpen = true;
    } else {
      reply.delayMs = 60000;
    }
    server.on("GET", "/api/x", reply);
    ApiClient client(std::nullopt, server.baseUrl(), 60000);
    auto owner = std::make_unique<QObject>();
    std::optional<ApiException> failure;
    bool ended = false;
    recordEnd(client.get(owner.get(), "/x"), &failure, &ended);
    // The request has to be at the server before the owner goes, or the test would show only that
    // a call can be dropped before it starts.
    QVERIFY(server.waitForRequests(1));
    if (partial) QTRY_COMPARE(server.answered(), 1);
    // Destroying the owner is the only thing that can end the call here: the time-out is 60
    // seconds, and the server neither finishes its reply nor closes.
    owner.reset();
    QTRY_COMPARE(server.closedConnections(), 1);
    // The caller is not left hanging when its read is aborted: it gets the same exception as for a
    // lost connection.
    QTRY_VERIFY(ended);
    QVERIFY(failure);
    QCOMPARE(failure->message, kNoConnection);
    if (!partial) QCOMPARE(server.answered(), 0);
  }

  // Both ends of the call are due in the same pass of the loop: it ends once, and nothing of it runs
  // after the call has ended.
  void replyAndTimeOutDueTogetherEndTheCallOnce() {
    const int timeoutMs = 100;
    ThreadedServer server(
        "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 16\r\nConnection: close\r\n\r\n"
        "{\"success\":true}");
    // Declared outside the block below because the call writes to them, and they have to outlive
    // the client as well.
    std::optional<ApiException> failure;
    bool ended = false;
    {
      ApiClient client(std::nullopt, server.baseUrl(), timeoutMs);
      QElapsedTimer clock;
      clock.start();
      recordEnd(client.get(this, "/x"), &failure, &ended);
      // The loop runs during this wait, which is what gets the request sent. From here on it is
      // held still.
      QTRY_VERIFY(server.received());
      // The loop stands still until the reply is in and the time-out has passed.
      QElapsedTimer sinceAnswer;
      while (!server.answered()) QThread::yieldCurrentThread();
      // The waiting loop handles no events. It lasts until 300 ms after the start and 100 ms after
      // the reply was written, so the reply and the expired timer are both waiting when the event
      // loop runs again.
      sinceAnswer.start();
      while (clock.elapsed() < 3 * timeoutMs || sinceAnswer.elapsed() < timeoutMs) QThread::yieldCurrentThread();
      QTRY_VERIFY(ended);
      // Which of the two is handled first is left open, so success and the time-out are both
      // accepted. Another failure would mean that one ending had disturbed the other.
      QVERIFY(!failure || failure->message == kTimeout);
      // The call's leftovers run now, while the client lives, and once more after it has gone.
      QCoreApplication::processEvents();
    }
    QCoreApplication::sendPostedEvents();
    // Deferred deletions are requested by type because a plain sendPostedEvents() outside a
    // running event loop can leave them in the queue. Objects that were due for deletion are thus
    // destroyed within this test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  void callsInFlightFailWhenTheirClientGoes_data() {
    QTest::addColumn<bool>("partial");
    QTest::newRow("no reply yet") << false;
    QTest::newRow("half a reply") << true;
  }
  void callsInFlightFailWhenTheirClientGoes() {
    QFETCH(bool, partial);
    FakeHttpServer server;
    FakeReply reply;
    if (partial) {
      // The body stops after the colon, at 11 of the 100 bytes announced, so the call is waiting
      // for the rest when its client goes.
      reply.raw = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 100\r\n\r\n{\"success\":";
      reply.keepOpen = true;
    } else {
      reply.delayMs = 60000;
    }
    server.on("GET", "/api/x", reply);
    auto client = std::make_unique<ApiClient>(std::nullopt, server.baseUrl(), 60000);
    std::optional<ApiException> failure;
    bool ended = false;
    // The owner is the test object, which stays alive, so the end of the client is the only cause
    // of the failure checked below.
    recordEnd(client->get(this, "/x"), &failure, &ended);
    QVERIFY(server.waitForRequests(1));
    if (partial) QTRY_COMPARE(server.answered(), 1);
    // Destroys the client with the call still suspended. The flag is checked before the loop runs
    // again, so a call resumed during destruction would be caught by the next line.
    client.reset();
    QVERIFY2(!ended, "the call resumes from the event loop, not inside the client's destructor");
    QTRY_VERIFY(ended);
    QVERIFY(failure);
    QCOMPARE(failure->message, kNoConnection);
    QVERIFY(!failure->statusCode);
  }
};

TENVALO_TEST_GUILESS_MAIN(ApiClientTest)
#include "api_client.moc"
