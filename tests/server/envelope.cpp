// Whatever arrives, the answer is one JSON envelope and the server keeps running.
#include "support/runner/test_main.h"
#include "support/stand_in_test.h"

using nlohmann::ordered_json;

class EnvelopeTest : public QObject, public StandInTest {
  Q_OBJECT

 private slots:
  // Runs once before the first test, so a request that left the server broken would also show in
  // the rows after it.
  void initTestCase() { startServer(SignIn::none); }
  void cleanupTestCase() { stopServer(); }

  // The rows fall into three groups: 400 when the body can't be read as a JSON object, 422 when it
  // is an object but a field is missing or of the wrong type, and 404 or 405 when the path or the
  // method finds no route.
  void badRequestsGetARefusalEnvelope_data() {
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");

    const QByteArray login = "/api/auth/login";
    QTest::newRow("form text, not JSON") << QByteArray("POST") << login << QByteArray("username=demo&password=x")
                                         << 400;
    QTest::newRow("JSON cut short") << QByteArray("POST") << login << QByteArray(R"({"username": "demo", )") << 400;
    // Well-formed JSON with the right credentials inside, yet 400: the outermost value has to be
    // an object.
    QTest::newRow("array body") << QByteArray("POST") << login
                                << QByteArray(R"([{"username":"demo","password":"demo12345"}])") << 400;
    QTest::newRow("bare text body") << QByteArray("POST") << login << QByteArray(R"("demo")") << 400;
    QTest::newRow("null body") << QByteArray("POST") << login << QByteArray("null") << 400;
    // The bytes FF and FE never occur in UTF-8, so the whole body is refused although its quotes
    // and braces match.
    QTest::newRow("invalid UTF-8") << QByteArray("POST") << login
                                   << QByteArray("{\"username\":\"\xff\xfe\",\"password\":\"x\"}") << 400;
    // An empty object passes the body check, so the refusal moves on to the fields and becomes
    // 422.
    QTest::newRow("empty object") << QByteArray("POST") << login << QByteArray("{}") << 422;
    QTest::newRow("missing password") << QByteArray("POST") << login << QByteArray(R"({"username":"demo"})") << 422;
    // A null counts as a refused field here and not as an unreadable body.
    QTest::newRow("null password") << QByteArray("POST") << login
                                   << QByteArray(R"({"username":"demo","password":null})") << 422;
    QTest::newRow("user name as list") << QByteArray("POST") << login
                                       << QByteArray(R"({"username":["demo"],"password":"demo12345"})") << 422;
    QTest::newRow("password as number") << QByteArray("POST") << login
                                        << QByteArray(R"({"username":"demo","password":12345})") << 422;
    QTest::newRow("reset e-mail as object")
        << QByteArray("POST") << QByteArray("/api/password-reset/request") << QByteArray(R"({"email":{}})") << 422;
    QTest::newRow("reset without token") << QByteArray("POST") << QByteArray("/api/password-reset/complete")
                                         << QByteArray(R"({"password":"yeni-sifre-123"})") << 422;
    QTest::newRow("unknown api path") << QByteArray("GET") << QByteArray("/api/no-such-thing") << QByteArray() << 404;
    // Guards against matching by prefix: /api/auth/me is a route, the same path with one more
    // segment is not.
    QTest::newRow("unknown path below a known one")
        << QByteArray("GET") << QByteArray("/api/auth/me/extra") << QByteArray() << 404;
    QTest::newRow("path outside api") << QByteArray("GET") << QByteArray("/") << QByteArray() << 404;
    // The path exists for POST, so the answer is 405 and not 404.
    QTest::newRow("known path, other method") << QByteArray("GET") << login << QByteArray() << 405;
    QTest::newRow("unusual method") << QByteArray("OPTIONS") << QByteArray("/api/auth/me") << QByteArray() << 405;
  }

  void badRequestsGetARefusalEnvelope() {
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, body);
    QFETCH(int, status);

    // A raw path is written with its /api prefix, while the get call at the end of this test names
    // its path without it.
    const StandInReply reply = StandInServer::sendRaw(server_->port(), StandInServer::rawRequest(method, path, body));

    // Checked first, so that a dropped connection is reported as such and not as a wrong status.
    QVERIFY(reply.answered);
    QCOMPARE(reply.status, status);
    QCOMPARE(reply.header("Content-Type"), QByteArray("application/json"));
    QVERIFY(reply.json.is_object());
    // Exactly two members, so a refusal that carried extra data would fail here.
    QCOMPARE(reply.json.size(), size_t(2));
    QVERIFY2(reply.refused(), reply.body.constData());

    // Still serving afterwards.
    QCOMPARE(server_->get("/auth/me", server_->tokenFor("demo")).status, 200);
  }

  void fieldRefusalsNameTheField_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing") << QByteArray(R"({"username":"demo"})") << "Şifre gerekli.";
    // The password has the right type in this row, so the message has to single out the user name.
    QTest::newRow("wrong type") << QByteArray(R"({"username":true,"password":"x"})") << "Kullanıcı adı geçersiz.";
  }

  void fieldRefusalsNameTheField() {
    QFETCH(QByteArray, body);
    QFETCH(QString, message);
    const StandInReply reply = StandInServer::exchange("POST", server_->url("/auth/login"), body);
    QCOMPARE(reply.text("message"), message);
  }

  void queryIsReadAsTheClientEncodesIt_data() {
    QTest::addColumn<QByteArray>("query");
    QTest::addColumn<QString>("value");  // JSON text of what the route read for "q"
    QTest::newRow("plus is a space") << QByteArray("q=a+b") << R"("a b")";
    QTest::newRow("UTF-8 escapes") << QByteArray("q=%C5%9Fifre") << R"("şifre")";
    QTest::newRow("escaped plus") << QByteArray("q=1%2B1") << R"("1+1")";
    // A name without "=" counts as present with an empty text, which differs from the null
    // expected for an absent name.
    QTest::newRow("name alone") << QByteArray("x=1&q") << R"("")";
    QTest::newRow("first of two") << QByteArray("q=ilk&q=ikinci") << R"("ilk")";
    // "qq" begins with "q" but must not be taken for it.
    QTest::newRow("absent") << QByteArray("qq=1") << "null";
  }

  void queryIsReadAsTheClientEncodesIt() {
    QFETCH(QByteArray, query);
    QFETCH(QString, value);
    // Built anew for each row, because the probe route stays in the router it is added to.
    StandInServer stand;
    stand.server().router().get(
        "/api/probe/query",
        [](tenvalo::server::Request& req) {
          const auto q = req.queryValue("q");
          // An absent name leaves q without a value and is written as null; an empty value is
          // written as "". That keeps the two cases apart in the reply.
          return tenvalo::server::ok({{"q", q ? ordered_json(q->toStdString()) : ordered_json()}});
        },
        tenvalo::server::openRoute);

    // Sent raw so that the escapes in the row reach the server as written, with no client encoding
    // them again.
    const StandInReply reply =
        StandInServer::sendRaw(stand.port(), StandInServer::rawRequest("GET", "/api/probe/query?" + query, QByteArray()));

    QCOMPARE(reply.dumped("q"), value);
  }

  // The id column is JSON text: 42 without quotes means the route returned a number, and "null"
  // stands for a refusal, which has no id member.
  void pathIdsAreWholeNumbers_data() {
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("id");
    QTest::newRow("number") << QByteArray("/api/probe/items/42/notes") << 200 << "42";
    QTest::newRow("word") << QByteArray("/api/probe/items/abc/notes") << 404 << "null";
    // Zero and -3 are whole numbers too, but an id has to be positive.
    QTest::newRow("zero") << QByteArray("/api/probe/items/0/notes") << 404 << "null";
    QTest::newRow("negative") << QByteArray("/api/probe/items/-3/notes") << 404 << "null";
    // Four segments where the route has five, so "notes" must not be taken for the id.
    QTest::newRow("segment missing") << QByteArray("/api/probe/items/notes") << 404 << "null";
  }

  void pathIdsAreWholeNumbers() {
    QFETCH(QByteArray, path);
    QFETCH(int, status);
    QFETCH(QString, id);
    StandInServer stand;
    // The handler checks nothing itself, so the 404 for a bad id has to come from the router or
    // from req.id.
    stand.server().router().get(
        "/api/probe/items/<item>/notes",
        [](tenvalo::server::Request& req) { return tenvalo::server::ok({{"id", req.id("item")}}); },
        tenvalo::server::openRoute);

    const StandInReply reply = StandInServer::sendRaw(stand.port(), StandInServer::rawRequest("GET", path, QByteArray()));

    QCOMPARE(reply.status, status);
    QCOMPARE(reply.dumped("id"), id);
  }

  void emptyBodyCountsAsEmptyObject() {
    // The client sends "{}" for a call without a body; nothing at all reads the same.
    const StandInReply reply = StandInServer::sendRaw(
        server_->port(), StandInServer::rawRequest("POST", "/api/auth/logout", QByteArray(""), server_->tokenFor("demo")));
    QCOMPARE(reply.status, 200);
    QCOMPARE(reply.dumped("success"), QString("true"));
  }

  void trailingSlashNamesTheSamePath() {
    const StandInReply reply = server_->get("/auth/me/", server_->tokenFor("demo"));
    QCOMPARE(reply.status, 200);
    // The name is compared as well, since a status of 200 alone would not show that the right
    // route answered.
    QCOMPARE(reply.member("user")["username"].get<std::string>(), std::string("demo"));
  }

  void eachReplyClosesItsConnection() {
    // Sent without a token: the status doesn't matter here, just that the reply ends with the
    // connection.
    const StandInReply reply = StandInServer::sendRaw(server_->port(), StandInServer::rawRequest("GET", "/api/auth/me", QByteArray()));
    QVERIFY(reply.answered);  // sendRaw only returns a reply once the server has closed
    QCOMPARE(reply.header("Connection"), QByteArray("close"));
  }
};

// The .moc include below has to stay: the Q_OBJECT class is declared in this .cpp and not in a
// header, so its generated code is compiled here.
TENVALO_TEST_GUILESS_MAIN(EnvelopeTest)
#include "envelope.moc"
