// The test-mode routes: request log, reset, injected faults; and that none of it exists otherwise.
#include "support/json_text.h"
#include "support/runner/test_main.h"
#include "support/stand_in_test.h"

#include <QElapsedTimer>

using nlohmann::ordered_json;

namespace {
}  // namespace

// Drives the server's /__test routes over HTTP and checks the effect both in the replies and in
// the server object itself. init and cleanup start and stop the server around each test function
// and data row, so log entries, faults and database edits belong to one case. The reset and fault
// cases first put something in place, then send ordinary requests such as /auth/me or a sign-in to
// see what changed. The case without the flag runs a second server with test mode off.
class TestModeTest : public QObject, public StandInTest {
  Q_OBJECT

 private slots:
  void init() { startServer(SignIn::none); }
  void cleanup() { stopServer(); }

  void requestLogKeepsWhatArrived() {
    const QByteArray body = R"({"username":"demo","password":"demo12345"})";
    // The + and the valueless bos must come back untouched; a log that decoded the query would
    // show a space for the +. The token abc comes from no sign-in and is only looked for in the
    // Authorization header.
    StandInServer::exchange("POST", server_->url("/auth/login?kaynak=a+b&bos"), body, "abc");
    // Reading the log before counting gives the count its meaning: were this GET logged, the size
    // below would be 2.
    StandInServer::exchange("GET", server_->rootUrl("/__test/requests"));

    QCOMPARE(server_->requests().size(), size_t(1));  // test routes are not logged
    const auto& logged = server_->requests().front();
    QCOMPARE(logged.method, QString("POST"));
    QCOMPARE(logged.target, QString("/api/auth/login?kaynak=a+b&bos"));
    QCOMPARE(logged.body, body);

    const StandInReply log = StandInServer::exchange("GET", server_->rootUrl("/__test/requests"));
    const ordered_json entry = log.member("requests").at(0);
    QCOMPARE(jsonText(entry["method"]), QString(R"("POST")"));
    QCOMPARE(jsonText(entry["path"]), QString(R"("/api/auth/login?kaynak=a+b&bos")"));
    QCOMPARE(jsonText(entry["headers"]["Content-Type"]), QString(R"("application/json")"));
    QCOMPARE(jsonText(entry["headers"]["Authorization"]), QString(R"("Bearer abc")"));
    // The log carries the body as a JSON string with its quotes escaped; get undoes the escaping,
    // so the bytes can be compared with those sent.
    QCOMPARE(QByteArray::fromStdString(entry["body"].get<std::string>()), body);
  }

  void requestLogCanBeEmptied() {
    server_->get("/auth/me");
    QCOMPARE(StandInServer::exchange("DELETE", server_->rootUrl("/__test/requests")).status, 200);
    QCOMPARE(jsonText(StandInServer::exchange("GET", server_->rootUrl("/__test/requests")).member("requests")),
             QString("[]"));
  }

  void testRoutesDoNotExistWithoutTheFlag_data() {
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::newRow("request log") << QByteArray("GET") << "/__test/requests";
    QTest::newRow("emptying the log") << QByteArray("DELETE") << "/__test/requests";
    QTest::newRow("reset") << QByteArray("POST") << "/__test/reset";
    QTest::newRow("fault") << QByteArray("POST") << "/__test/fault";
    QTest::newRow("clearing faults") << QByteArray("DELETE") << "/__test/fault";
  }

  void testRoutesDoNotExistWithoutTheFlag() {
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    StandInServer live(StandInServer::Options{.testMode = false});
    // Taken before the call because a reset ends sessions: had the reset row worked, the 200 at
    // the end would be a 401.
    const QString session = live.tokenFor("demo");

    // The body is a complete fault for /auth/me whichever row runs; had the fault route taken it,
    // the /auth/me request below would be refused.
    const StandInReply reply =
        StandInServer::exchange(method, live.rootUrl(path), bodyOf({{"path", "/auth/me"}, {"refuse", true}}));

    QCOMPARE(reply.status, 404);
    QCOMPARE(reply.dumped("success"), QString("false"));
    QVERIFY(live.requests().empty());                     // nothing is logged either
    QCOMPARE(live.get("/auth/me", session).status, 200);  // no reset, no fault took effect
  }

  void resetBringsBackTheDemoData() {
    const QString session = server_->tokenFor("demo");
    server_->server().db().exec("UPDATE firms SET name = 'Değişti' WHERE id = 1");
    server_->server().db().exec("DELETE FROM users WHERE username = 'kuzey'");
    // Left in place, this would refuse both sign-ins below, so their success shows that a reset
    // clears faults along with the data.
    addFault(bodyOf({{"path", "/auth/login"}, {"refuse", true}}));

    const StandInReply reply = StandInServer::exchange("POST", server_->rootUrl("/__test/reset"));

    QCOMPARE(reply.dumped("success"), QString("true"));
    QCOMPARE(server_->get("/auth/me", session).status, 401);
    const StandInReply demo = login("demo", "demo12345");
    QCOMPARE(jsonText(demo.member("firm")["name"]), QString(R"("Demo Güzellik Salonu")"));
    QCOMPARE(jsonText(demo.member("firm")["id"]), QString("1"));
    QCOMPARE(login("kuzey", "demo12345").dumped("success"),
             QString("true"));
    QCOMPARE(server_->requests().size(), size_t(3));  // the log started again: me and the two sign-ins
  }

  void faultRefusesItsPathOnly_data() {
    QTest::addColumn<QString>("faultPath");
    QTest::newRow("path under the base address") << "/auth/login";
    QTest::newRow("full path") << "/api/auth/login";
    QTest::newRow("without leading slash, with query") << "auth/login?x=1";
  }

  void faultRefusesItsPathOnly() {
    QFETCH(QString, faultPath);
    const ordered_json fault = {
        {"path", faultPath.toStdString()}, {"refuse", true}, {"status", 503}, {"message", "Bakım çalışması var"}};
    QCOMPARE(addFault(bodyOf(fault)).dumped("success"),
             QString("true"));

    // The credentials are right, so the 503 can only come from the fault. The query differs from
    // the one in the third row, which shows that queries play no part in the match.
    const StandInReply refused =
        server_->post("/auth/login?tekrar=1", {{"username", "demo"}, {"password", "demo12345"}});

    QCOMPARE(refused.status, 503);
    QCOMPARE(jsonText(refused.json), QString(R"({"success":false,"message":"Bakım çalışması var"})"));
    // tokenFor has to yield a session while /auth/login is refused, so it cannot depend on that
    // route.
    QCOMPARE(server_->get("/auth/me", server_->tokenFor("demo")).status, 200);

    QCOMPARE(clearFaults().status, 200);
    QCOMPARE(login("demo", "demo12345").dumped("success"),
             QString("true"));
  }

  void faultDelaysTheAnswer() {
    const QString session = server_->tokenFor("demo");
    addFault(bodyOf({{"path", "/auth/me"}, {"delay_ms", 300}}));

    QElapsedTimer clock;
    clock.start();
    const StandInReply slow = server_->get("/auth/me", session);

    QVERIFY2(clock.elapsed() >= 300, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(slow.status, 200);
    QCOMPARE(jsonText(slow.member("user")["username"]), QString(R"("demo")"));
  }

  void delayedRequestIsCarriedOutAfterTheClientGaveUp() {
    const QString session = server_->tokenFor("demo");
    addFault(bodyOf({{"path", "/auth/logout"}, {"delay_ms", 300}}));

    // The client waits 50 ms and the server 300, which leaves about 250 ms with the logout still
    // pending; the session must be valid in that gap and end afterwards.
    const StandInReply abandoned = StandInServer::exchange("POST", server_->url("/auth/logout"), "{}", session, 50);
    QVERIFY(!abandoned.answered);
    QVERIFY(server_->server().authenticate(session).has_value());

    // Retries while the event loop runs, up to Qt's default of five seconds, as there is no reply
    // left to wait for.
    QTRY_VERIFY(!server_->server().authenticate(session).has_value());
    QCOMPARE(server_->get("/auth/me", server_->tokenFor("demo")).status, 200);
  }

  void faultSettingsAreChecked_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("no path") << QByteArray(R"({"refuse":true})");
    QTest::newRow("empty path") << QByteArray(R"({"path":" ","refuse":true})");
    QTest::newRow("negative delay") << QByteArray(R"({"path":"/auth/me","delay_ms":-1})");
    QTest::newRow("endless delay") << QByteArray(R"({"path":"/auth/me","delay_ms":999999999})");
    QTest::newRow("status no HTTP knows") << QByteArray(R"({"path":"/auth/me","refuse":true,"status":299})");
    QTest::newRow("refuse as text") << QByteArray(R"({"path":"/auth/me","refuse":"yes"})");
    QTest::newRow("not an object") << QByteArray(R"(["/auth/me"])");
  }

  void faultSettingsAreChecked() {
    QFETCH(QByteArray, body);

    const StandInReply reply = addFault(body);

    QVERIFY2(reply.refused(), reply.body.constData());
    // A rejected setting must leave nothing behind: the rows with a usable path name /auth/me, so
    // a fault stored in part would show in this request.
    QCOMPARE(server_->get("/auth/me", server_->tokenFor("demo")).status, 200);
  }
};

TENVALO_TEST_GUILESS_MAIN(TestModeTest)
#include "test_mode.moc"
