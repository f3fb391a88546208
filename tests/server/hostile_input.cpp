// Bodies an attacker would send, and calls without a session: an envelope each time, nothing
// written, and the server still answering.
#include "support/runner/test_main.h"
#include "support/stand_in_test.h"

#include <store/database.h>
#include <http/router.h>

using nlohmann::ordered_json;
using namespace tenvalo::server;

namespace {

// Posts bodies that are too deep, too large, hold NUL bytes or have fields of the wrong type, and
// calls protected routes without a valid session. Each refusal is checked for its exact status and
// message. The helpers here build the bodies and turn a route into a path that can be called. For
// the body tests the row counts of several tables are compared before and after, followed by an
// ordinary call to show that the server still answers. The session and open-route tests take their
// routes from the router itself, so they follow what is registered there.
QByteArray repeated(const QByteArray& part, int times) { return part.repeated(times); }

// The text with each "<NUL>" as a NUL byte.
QByteArray withNul(QByteArray text) { return text.replace("<NUL>", QByteArray(1, '\0')); }

// n arrays inside each other around value: [[[1]]]
QByteArray deepArrays(int n, const QByteArray& value = "1") { return repeated("[", n) + value + repeated("]", n); }
// n objects inside each other around value: {"a":{"a":1}}
QByteArray deepObjects(int n, const QByteArray& value = "1") {
  return repeated(R"({"a":)", n) + value + repeated("}", n);
}

// These texts are compared in full, so a change of wording or of a limit on the server has to be
// made here too.
const QString tooDeep = QStringLiteral("İstek gövdesi en fazla 64 düzey iç içe olabilir.");
const QString tooLarge = QStringLiteral("İstek gövdesi en fazla 1 MB olabilir.");
const QString unreadable = QStringLiteral("İstek gövdesi geçerli bir JSON nesnesi değil.");
const QString sessionRefused = QStringLiteral("Oturumunuz geçersiz veya süresi dolmuş. Lütfen yeniden giriş yapın.");

// The rows a refused call must not have touched.
QList<qint64> rowCounts(Database& db) {
  QList<qint64> counts;
  // The order is fixed, so two results can be compared place by place. Sessions are included
  // because a refused login must not open one.
  for (const char* table : {"users", "sessions", "customers", "appointments", "customer_packages"})
    counts << rowCount(db, table);
  return counts;
}

// A path of the route with a number in each <name> segment.
QByteArray concretePath(const Router::Route& route) {
  QStringList segments;
  // For example, the segments media, gallery and <name> give /media/gallery/1. The 1 also passes
  // where a route wants a positive whole number.
  for (const QString& segment : route.segments) segments << (segment.startsWith(QLatin1Char('<')) ? "1" : segment);
  return "/" + segments.join(QLatin1Char('/')).toUtf8();
}

}  // namespace

class HostileInputTest : public QObject, public StandInTest {
  Q_OBJECT

 private slots:
  // Runs before the _data slots, one of which reads the router of the running server to build its
  // rows.
  void initTestCase() { startServer(); }
  void cleanupTestCase() { stopServer(); }

  void hostileBodiesAreRefusedWithAnEnvelope_data() {
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");  // empty: any text of the server's own
    const QByteArray login = "/api/auth/login";
    const QByteArray book = "/api/appointments";
    // Left without its closing brace so that rows can add members and close it themselves. Some
    // rows repeat a name it already has, such as staff_id, and expect the later value to be the
    // one that is judged.
    const QByteArray booking =
        R"({"service_id":1,"staff_id":1,"starts_at":"2030-03-12 10:00:00","status":"pending","customer_id":1)";

    // 100,000 deep is about 200 KB: well inside the size limit.
    QTest::newRow("login: arrays 100,000 deep as the user name")
        << login << R"({"username":)" + deepArrays(100000) + R"(,"password":"x"})" << 400 << tooDeep;
    // Each level adds six bytes, {"a": and }, so this is about 600 KB and still under the size
    // limit; the depth alone is what gets it refused.
    QTest::newRow("login: objects 100,000 deep as the user name")
        << login << R"({"username":)" + deepObjects(100000) + R"(,"password":"x"})" << 400 << tooDeep;
    QTest::newRow("login: arrays 100,000 deep as the whole body") << login << deepArrays(100000) << 400 << tooDeep;
    // The credentials are right, so the depth has to be refused before the sign-in is carried out;
    // a session opened anyway would show in the row counts.
    QTest::newRow("login: nesting after the right credentials")
        << login << R"({"username":"demo","password":"demo12345","x":)" + deepArrays(100000) + "}" << 400 << tooDeep;
    // The object is level 1 and the 64 arrays inside it reach level 65. With 63 arrays the same
    // body is read, as nestingUpToTheLimitIsRead shows.
    QTest::newRow("login: one level past the limit")
        << login << R"({"username":"demo","password":"demo12345","x":)" + deepArrays(64) + "}" << 400 << tooDeep;
    // Getting 401 means the body was read and the sign-in tried. Counting brackets without regard
    // to quotes would give 400.
    QTest::newRow("login: brackets inside a text do not count")
        << login << "{\"username\":\"" + repeated("[", 100000) + "\",\"password\":\"x\"}" << 401
        << "Kullanıcı adı veya şifre hatalı";
    QTest::newRow("login: 2 MB body")
        << login << "{\"username\":\"demo\",\"password\":\"" + repeated("x", 2 * 1024 * 1024) + "\"}" << 413
        << tooLarge;
    QTest::newRow("login: NUL byte inside a text")
        << login << withNul(R"({"username":"de<NUL>mo","password":"demo12345"})") << 400 << unreadable;
    // Text handling that stops at the first NUL would see a complete, correct object here.
    QTest::newRow("login: NUL byte after the object")
        << login << withNul(R"({"username":"demo","password":"demo12345"}<NUL>)") << 400 << unreadable;
    // Written as an escape, the NUL is valid JSON, so the name reaches the sign-in. It must not be
    // cut there to "demo", which would match the password.
    QTest::newRow("login: escaped NUL in the user name")
        << login << QByteArray(R"({"username":"demo\u0000","password":"demo12345"})") << 401
        << "Kullanıcı adı veya şifre hatalı";
    QTest::newRow("login: password as an object")
        << login << QByteArray(R"({"username":"demo","password":{"a":1}})") << 422 << "Şifre geçersiz.";
    // 1e400 is beyond what a double can hold, about 1.8e308, so the body already fails as JSON and
    // never gets to the type check with its 422.
    QTest::newRow("login: user name as a number")
        << login << QByteArray(R"({"username":1e400,"password":"demo12345"})") << 400 << unreadable;

    QTest::newRow("booking: new customer 100,000 deep")
        << book << booking + R"(,"customer_id":null,"new_customer":)" + deepObjects(100000) + "}" << 400 << tooDeep;
    QTest::newRow("booking: arrays 100,000 deep as the price")
        << book << booking + R"(,"price":)" + deepArrays(100000) + "}" << 400 << tooDeep;
    // The letter takes two bytes in UTF-8, so 1024 * 1024 of them make 2 MB.
    QTest::newRow("booking: 2 MB note")
        << book << booking + ",\"notes\":\"" + repeated("ş", 1024 * 1024) + "\"}" << 413 << tooLarge;
    QTest::newRow("booking: NUL byte in the start")
        << book << withNul(booking + R"(,"starts_at":"2030-03-12 10:00<NUL>"})") << 400 << unreadable;
    QTest::newRow("booking: escaped NUL in the start")
        << book << booking + R"(,"starts_at":"2030-03-12 10:00:00\u0000"})" << 422
        << "Randevu saati geçersiz, yyyy-MM-dd HH:mm:ss biçiminde olmalı.";
    QTest::newRow("booking: new customer as a list")
        << book << booking + R"(,"customer_id":null,"new_customer":[{"full_name":"Nazlı"}]})" << 422
        << "Yeni müşteri geçersiz.";
    // Twenty digits, while the largest signed 64-bit number, 9223372036854775807, has nineteen. It
    // is sent as text, so the JSON itself is valid.
    QTest::newRow("booking: staff id past 64 bits")
        << book << booking + R"(,"staff_id":"99999999999999999999"})" << 422 << "Personel geçersiz.";
    QTest::newRow("booking: price as an object") << book << booking + R"(,"price":{"tl":5}})" << 422
                                                 << "Fiyat geçersiz.";
    QTest::newRow("booking: duration as a flag") << book << booking + R"(,"duration_minutes":true})" << 422
                                                 << "Randevu süresi geçersiz.";
    // The "}]" closes both the booking and the list around it: valid JSON, refused because the
    // outermost value is no object.
    QTest::newRow("booking: list as the whole body") << book << "[" + booking + "}]" << 400 << unreadable;
  }

  void hostileBodiesAreRefusedWithAnEnvelope() {
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(QString, message);
    // Read directly from the server's database, so the counts don't depend on the routes under
    // test.
    Database& db = server_->server().db();
    const QList<qint64> before = rowCounts(db);

    // Carries a valid session, so that booking rows are refused for their body and not for a
    // missing sign-in.
    const StandInReply reply = StandInServer::sendRaw(server_->port(), StandInServer::rawRequest("POST", path, body, demo_));

    QVERIFY(reply.answered);
    QCOMPARE(reply.status, status);
    QCOMPARE(reply.header("Content-Type"), QByteArray("application/json"));
    // Cut to 200 bytes to keep the failure output readable.
    QVERIFY2(reply.refused(), reply.body.left(200).constData());
    QCOMPARE(reply.text("message"), message);
    QCOMPARE(rowCounts(db), before);
    QCOMPARE(server_->get("/auth/me", demo_).status, 200);
  }

  // 64 levels (the body itself and 63 inside it) are read as usual.
  void nestingUpToTheLimitIsRead() {
    const QByteArray body = R"({"username":"demo","password":"demo12345","x":)" + deepArrays(63) + "}";
    const StandInReply reply = StandInServer::exchange("POST", server_->url("/auth/login"), body);
    QCOMPARE(reply.status, 200);
    QCOMPARE(reply.dumped("success"), QString("true"));
  }

  // Every route that is not open, read from the router so a new one is covered as it is added.
  void protectedRoutesRefuseCallsWithoutASession_data() {
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("token");
    int routes = 0;
    for (const auto& route : server_->server().router().routes()) {
      if (route->options.access != Access::session) continue;
      ++routes;
      const QByteArray method = methodName(route->method);
      const QByteArray path = concretePath(*route);
      // The row name holds method and path, so a failure shows which route let the call through.
      const auto row = [&](const char* what) -> QTestData& {
        return QTest::addRow("%s %s, %s", method.constData(), path.constData(), what);
      };
      row("nothing") << method << path << QByteArray() << QString();
      // Holds a word where a date belongs, escapes for a byte that is not UTF-8 and for NUL, and a
      // negative id. The expected 401 leaves no room for a complaint about them.
      row("query of every kind") << method << path + "?from=2030-01-01&to=x&q=%FF%00&customer_id=-1" << QByteArray()
                                 << QString();
      row("broken body") << method << path << QByteArray(R"({"service_id":)") << QString();
      // With a session this depth gets 400; without one the answer has to be 401, so the session
      // is judged ahead of the body.
      row("deep body") << method << path << deepArrays(100000) << QString();
      row("unknown token") << method << path << QByteArray("{}") << QStringLiteral("bilinmeyen-oturum");
    }
    // If the router listed no protected routes the table would be empty and nothing would be
    // checked, so a minimum is required.
    QVERIFY(routes >= 8);
  }

  void protectedRoutesRefuseCallsWithoutASession() {
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, body);
    QFETCH(QString, token);

    const StandInReply reply = StandInServer::sendRaw(server_->port(), StandInServer::rawRequest(method, path, body, token));

    // The same status and text for each row, so the reply tells nothing about the route or what
    // was wrong with the body.
    verifyRefused(reply, 401, sessionRefused);
  }

  // The test fixtures are open too, and exist only in test mode.
  void onlySignInPasswordResetHealthAndPicturesAreOpen() {
    const auto openRoutes = [](StandInServer& server) {
      QStringList open;
      for (const auto& route : server.server().router().routes()) {
        if (route->options.access == Access::open) open << routeName(*route);
      }
      return open;
    };
    // Compared as ordered lists, so these names have to stand in the order in which the router
    // lists its routes.
    const QStringList always = {"GET /api/health", "POST /api/auth/login", "POST /api/password-reset/request",
                                "POST /api/password-reset/complete", "GET /media/gallery/<name>"};
    // A second server outside test mode, to show which routes are open when the fixtures are
    // absent.
    StandInServer live(StandInServer::Options{.testMode = false});

    const QStringList fixtures = {"GET /__test/requests", "DELETE /__test/requests", "POST /__test/reset",
                                  "POST /__test/fault", "DELETE /__test/fault"};
    QCOMPARE(openRoutes(live), always);
    QCOMPARE(openRoutes(*server_), always + fixtures);
  }

  void healthAnswersWithoutASession() {
    const StandInReply reply = server_->get("/health");
    QCOMPARE(reply.status, 200);
    // Compared as whole text, so an added member or another order of members fails too.
    QCOMPARE(jsonText(reply.json), QString(R"({"success":true,"message":"","status":"ok"})"));
  }
};

TENVALO_TEST_GUILESS_MAIN(HostileInputTest)
#include "hostile_input.moc"
