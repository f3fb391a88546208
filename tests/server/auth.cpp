// Sign-in, the session token and what each business may see.
#include "support/runner/test_main.h"
#include "support/stand_in_test.h"

#include <store/records.h>
#include <store/scope.h>
#include <store/security.h>
#include <store/sessions.h>

#include <QRegularExpression>

using nlohmann::ordered_json;
using namespace tenvalo::server;

namespace {

// ordered_json keeps members in the order they were parsed, so comparing this list checks the
// order of a reply as well as which members it has.
std::vector<std::string> keysOf(const ordered_json& object) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : object.items()) keys.push_back(key);
  return keys;
}

ordered_json credentials(const char* username, const char* password) {
  return {{"username", username}, {"password", password}};
}

// Compared as text with the serialized reply, both after sign-in and from /auth/me. A changed
// member order, or a number that turns into a string, fails the tests.
const char* const demoUser =
    R"({"id":1,"username":"demo","full_name":"Ayşe Yılmaz","role":"owner","role_label":"İşletme Sahibi","firm_id":1,"email":"demo@tenvalo.local","phone":"0532 000 00 01"})";
// The whole business record, the one its own page reads too.
const char* const demoFirm =
    R"({"id":1,"name":"Demo Güzellik Salonu","email":"iletisim@demosalon.local","phone":"","business_field":"Kuaför",)"
    R"("tax_office":"Kadıköy","tax_number":"1234567890","address":"","description":"Saç, cilt ve tırnak bakımı.",)"
    R"("facebook_url":"","instagram_url":"https://instagram.com/demosalon","twitter_url":"","export_text":"",)"
    R"("logo":null,"city":"İstanbul","district":"Kadıköy","neighborhood":"Moda","working_hours":{)"
    R"("1":{"open":"09:00","close":"19:00","closed":false},"2":{"open":"09:00","close":"19:00","closed":false},)"
    R"("3":{"open":"09:00","close":"19:00","closed":false},"4":{"open":"09:00","close":"19:00","closed":false},)"
    R"("5":{"open":"09:00","close":"20:00","closed":false},"6":{"open":"10:00","close":"16:00","closed":false},)"
    R"("7":{"open":"09:00","close":"19:00","closed":1},"holiday":{"note":"Bayramlarda kapalı"}},)"
    R"("sms_credit":250,"whatsapp_credit":1200,"whatsapp_connected":1})";
// The sparsely filled business shows how unset values look: text members are "", while logo,
// working_hours and whatsapp_credit are null. whatsapp_connected is the number 0 and not false.
const char* const clinicFirm =
    R"({"id":2,"name":"Kuzey Klinik","email":"","phone":"","business_field":"","tax_office":"","tax_number":"",)"
    R"("address":"","description":"","facebook_url":"","instagram_url":"","twitter_url":"","export_text":"",)"
    R"("logo":null,"city":"Ankara","district":"","neighborhood":"","working_hours":null,"sms_credit":40,)"
    R"("whatsapp_credit":null,"whatsapp_connected":0})";

}  // namespace

// Follows a session from sign-in through /auth/me to expiry or sign-out, then checks that the firm
// bound to it limits what a route can read. The last tests go past HTTP to the database and the
// hash functions, to fix how secrets are stored. Users demo and kuzey belong to firms 1 and 2,
// destek to none.
class AuthTest : public QObject, public StandInTest {
  Q_OBJECT

 private slots:
  // No session is opened up front, so each test obtains the tokens it needs and can tell them
  // apart.
  void init() { startServer(SignIn::none); }
  void cleanup() { stopServer(); }

  void loginRepliesWithTokenUserAndFirm_data() {
    QTest::addColumn<QString>("username");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("firm");
    QTest::newRow("salon owner") << "demo" << demoUser << demoFirm;
    // The user name matches in any case, and the reply carries the stored spelling "demo". The
    // password gets no such leniency, as the refusal rows show.
    QTest::newRow("user name in other case") << "DEMO" << demoUser << demoFirm;
    QTest::newRow("clinic owner")
        << "kuzey"
        << R"({"id":2,"username":"kuzey","full_name":"Mehmet Kaya","role":"owner","role_label":"İşletme Sahibi","firm_id":2,"email":"kuzey@tenvalo.local","phone":"0532 000 00 02"})"
        << clinicFirm;
    // A user without a business still gets a firm member, with the value null. The key list in the
    // test requires it to be present.
    QTest::newRow("user without business")
        << "destek"
        << R"({"id":3,"username":"destek","full_name":"Destek Kullanıcısı","role":"support","role_label":"Destek","firm_id":null,"email":"destek@tenvalo.local","phone":"0850 222 00 00"})"
        << "null";
  }

  // Runs once per row with the same password for all users. The 43 characters in the token pattern
  // follow from 256 bits at six bits per character: 42.67, rounded up, with no padding sign.
  void loginRepliesWithTokenUserAndFirm() {
    QFETCH(QString, username);
    QFETCH(QString, user);
    QFETCH(QString, firm);

    const StandInReply reply = server_->post("/auth/login", credentials(username.toUtf8().constData(), "demo12345"));

    QCOMPARE(reply.status, 200);
    QCOMPARE(reply.header("Content-Type"), QByteArray("application/json"));
    QCOMPARE(keysOf(reply.json), (std::vector<std::string>{"success", "message", "token", "user", "firm"}));
    QCOMPARE(reply.dumped("success"), QString("true"));
    QCOMPARE(reply.dumped("user"), user);
    QCOMPARE(reply.dumped("firm"), firm);
    // 256 random bits, base64url
    QVERIFY(QRegularExpression("^[A-Za-z0-9_-]{43}$").match(reply.text("token")).hasMatch());
  }

  // A second sign-in must not end the first, so one user can stay signed in on several devices.
  void eachLoginIssuesItsOwnToken() {
    const auto first = server_->post("/auth/login", credentials("demo", "demo12345"));
    const auto second = server_->post("/auth/login", credentials("demo", "demo12345"));
    QVERIFY(first.text("token") != second.text("token"));
    QCOMPARE(server_->get("/auth/me", first.text("token")).status, 200);
    QCOMPARE(server_->get("/auth/me", second.text("token")).status, 200);
  }

  // The statuses split the cases: 401 when the fields are filled but do not match, 422 when one of
  // them is empty or blank.
  void loginRefusesWrongCredentials_data() {
    const QString wrong = QStringLiteral("Kullanıcı adı veya şifre hatalı");
    QTest::addColumn<QString>("username");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");  // empty: any Turkish text of the server's own
    // The stored password with one more character, so a comparison that stops at the stored length
    // would fail here.
    QTest::newRow("wrong password") << "demo"
                                    << "demo123456" << 401 << wrong;
    QTest::newRow("password in other case") << "demo"
                                            << "DEMO12345" << 401 << wrong;
    // The blank in front is part of the password and is not trimmed away. A user name made of
    // blanks, by contrast, counts as empty below.
    QTest::newRow("password with a space") << "demo"
                                           << " demo12345" << 401 << wrong;
    // Same status and same text as for a wrong password, so the reply does not tell whether a user
    // name exists.
    QTest::newRow("unknown user") << "nobody"
                                  << "demo12345" << 401 << wrong;
    QTest::newRow("another user's name") << "kuzey"
                                         << "wrong-one-42" << 401 << wrong;
    QTest::newRow("empty user name") << ""
                                     << "demo12345" << 422 << QString();
    QTest::newRow("blank user name") << "   "
                                     << "demo12345" << 422 << QString();
    QTest::newRow("empty password") << "demo"
                                    << "" << 422 << QString();
  }

  void loginRefusesWrongCredentials() {
    QFETCH(QString, username);
    QFETCH(QString, password);
    QFETCH(int, status);
    QFETCH(QString, message);

    const StandInReply reply =
        server_->post("/auth/login", credentials(username.toUtf8().constData(), password.toUtf8().constData()));

    verifyRefused(reply, status);
    // The 422 rows leave the message empty, which skips this comparison and leaves their wording
    // free.
    if (!message.isEmpty()) QCOMPARE(reply.text("message"), message);
    QVERIFY(reply.member("token").is_null());
  }

  // The reply matches that of sign-in except for the token: asking who is signed in hands out no
  // new one.
  void meAnswersWithTheSessionsUserAndFirm() {
    const QString token = server_->post("/auth/login", credentials("demo", "demo12345")).text("token");

    const StandInReply reply = server_->get("/auth/me", token);

    QCOMPARE(reply.status, 200);
    QCOMPARE(keysOf(reply.json), (std::vector<std::string>{"success", "message", "user", "firm"}));
    QCOMPARE(reply.dumped("success"), QString("true"));
    QCOMPARE(reply.dumped("user"), QString(demoUser));
    QCOMPARE(reply.dumped("firm"), QString(demoFirm));
  }

  // The rows hold keywords, not tokens, because a real token exists only once the server of that
  // row is running. The test turns each keyword into a header.
  void meRefusesTokenNotAccepted_data() {
    QTest::addColumn<QString>("spoil");
    QTest::newRow("unknown token") << "unknown";
    QTest::newRow("revoked by logout") << "revoked";
    QTest::newRow("no authorization header") << "missing";
    QTest::newRow("other scheme") << "basic";
    QTest::newRow("token cut short") << "truncated";
  }

  void meRefusesTokenNotAccepted() {
    QFETCH(QString, spoil);
    const QString token = server_->tokenFor("demo");
    // Starts as a header that would be accepted. One branch then spoils one thing, so the 401 can
    // be put down to that. For "truncated", 43 characters become 42.
    QByteArray header = "Bearer " + token.toUtf8();
    if (spoil == "unknown")
      header = "Bearer " + newToken().toUtf8();
    else if (spoil == "revoked")
      QCOMPARE(server_->post("/auth/logout", ordered_json::object(), token).status, 200);
    else if (spoil == "missing")
      header.clear();
    else if (spoil == "basic")
      header = "Basic " + token.toUtf8();
    else if (spoil == "truncated")
      header.chop(1);

    // Written by hand because the test needs full control of the Authorization line, including its
    // absence and another scheme. The path therefore needs the /api prefix that the helper calls
    // elsewhere leave out.
    QByteArray raw = "GET /api/auth/me HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n";
    // With no header the line is left out altogether instead of being sent empty. The blank line
    // that ends the request head is added afterwards, so this one must come before it.
    if (!header.isEmpty()) raw += "Authorization: " + header + "\r\n";
    const StandInReply reply = StandInServer::sendRaw(server_->port(), raw + "\r\n");

    verifyRefused(reply, 401);
    QVERIFY(reply.member("user").is_null());
  }

  // The shifts add up: first to 60 seconds before the end, then 61 more, one second past it. The
  // accepted request in between also shows that use does not extend a session, since a renewed one
  // would survive those 61 seconds.
  void tokenExpiresAfterThirtyDays() {
    const QString token = server_->tokenFor("demo");
    server_->server().shiftClock(sessionLifetimeSeconds - 60);
    QCOMPARE(server_->get("/auth/me", token).status, 200);
    server_->server().shiftClock(61);
    verifyRefused(server_->get("/auth/me", token), 401);
  }

  // Both tokens belong to the same user, so ending sessions by user instead of by token would fail
  // the last check.
  void logoutRevokesOnlyThePresentedToken() {
    const QString kept = server_->tokenFor("demo");
    const QString ended = server_->tokenFor("demo");

    const StandInReply reply = server_->post("/auth/logout", ordered_json::object(), ended);

    QCOMPARE(reply.dumped("success"), QString("true"));
    verifyRefused(server_->get("/auth/me", ended), 401);
    QCOMPARE(server_->get("/auth/me", kept).status, 200);
  }

  // Like every route but sign-in, password reset and health, sign-out needs the session it ends.
  void logoutRefusesATokenNotAccepted_data() {
    QTest::addColumn<QString>("token");
    QTest::newRow("no token") << QString();
    QTest::newRow("unknown token") << "not-a-session";
  }

  // The refused request must have no side effect: a session of a real user, opened beforehand,
  // still works afterwards.
  void logoutRefusesATokenNotAccepted() {
    QFETCH(QString, token);
    const QString kept = server_->tokenFor("demo");
    verifyRefused(server_->post("/auth/logout", ordered_json::object(), token), 401);
    QCOMPARE(server_->get("/auth/me", kept).status, 200);
  }

  // Besides the ids, the whole body is searched for the other firm's name, which catches a leak in
  // a member that the test does not know about.
  void meShowsOnlyTheTokensOwnFirm() {
    const StandInReply reply = server_->get("/auth/me", server_->tokenFor("kuzey"));

    QCOMPARE(jsonText(reply.member("user")["firm_id"]), QString("2"));
    QCOMPARE(jsonText(reply.member("firm")["id"]), QString("2"));
    QCOMPARE(jsonText(reply.member("firm")["name"]), QString("\"Kuzey Klinik\""));
    QVERIFY(!reply.body.contains("Demo Güzellik Salonu"));
  }

  // A route as an area module would add it: the firm comes from the token, never from the request.
  void routesReadTheirFirmFromTheToken_data() {
    QTest::addColumn<QString>("username");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("seen");
    QTest::newRow("salon owner") << "demo" << 200 << R"(["demo"])";
    QTest::newRow("clinic owner") << "kuzey" << 200 << R"(["kuzey"])";
    // The session is valid but has no firm to limit the query to, hence 403. Without a session the
    // answer is 401.
    QTest::newRow("user without business") << "destek" << 403 << QString();
    QTest::newRow("no session") << QString() << 401 << QString();
  }

  void routesReadTheirFirmFromTheToken() {
    QFETCH(QString, username);
    QFETCH(int, status);
    QFETCH(QString, seen);
    // Added to the running server before the request is sent. The handler never checks for a
    // session or a firm itself, so the 401 and 403 rows show that this happens without its help.
    server_->server().router().get("/api/probe/users", [](Request& req) {
      ordered_json names = ordered_json::array();
      // The handler names :firm_id but binds no value to it; the scope supplies the firm of the
      // session. The ORDER BY keeps the expected list stable.
      Rows rows = req.scope().query("SELECT username FROM users WHERE firm_id = :firm_id ORDER BY id");
      while (rows.next()) names.push_back(rows.value(0).toString().toStdString());
      return ok({{"users", names}});
    });
    const QString token = username.isEmpty() ? QString() : server_->tokenFor(username);

    // Every row asks for firm 1 in the address. The clinic owner must still see ["kuzey"], so the
    // parameter has no effect on the scope.
    const StandInReply reply = StandInServer::exchange("GET", server_->url("/probe/users?firm_id=1"), {}, token);

    QCOMPARE(reply.status, status);
    if (status == 200)
      QCOMPARE(reply.dumped("users"), seen);
    else
      verifyRefused(reply, status);
  }

  // A row of another firm and an id that does not exist both give false, so a caller cannot tell
  // the two apart.
  void firmScopeOwnsOnlyItsFirmsRows() {
    Database& db = server_->server().db();
    const FirmScope salon(db, 1);
    const FirmScope clinic(db, 2);
    // Reads the id of the seeded user demo, who belongs to firm 1. The result is used without a
    // check, so that user has to exist.
    const qint64 ayse = db.first("SELECT id FROM users WHERE username = 'demo'")->value(0).toLongLong();

    QVERIFY(salon.owns("users", ayse));
    QVERIFY(!clinic.owns("users", ayse));
    QVERIFY(!salon.owns("users", 999));
  }

  // A query that does not name the firm parameter is treated as a programming error and throws,
  // instead of returning rows of all firms.
  void firmScopeRefusesSqlWithoutTheFirm() {
    const FirmScope salon(server_->server().db(), 1);
    QVERIFY_THROWS_EXCEPTION(std::logic_error, salon.query("SELECT username FROM users"));
    // ":firm_idx" begins with ":firm_id", so a plain text search would accept it. The name has to
    // match as a whole.
    QVERIFY_THROWS_EXCEPTION(std::logic_error, salon.query("SELECT username FROM users WHERE firm_id = :firm_idx"));
    // SQL cannot bind a table name as a parameter, so owns() has to refuse a text that is not a
    // plain name.
    QVERIFY_THROWS_EXCEPTION(std::logic_error, salon.owns("users; DROP TABLE users", 1));
  }

  void secretsAreStoredOnlyAsHashes() {
    const QString token = server_->post("/auth/login", credentials("demo", "demo12345")).text("token");
    Database& db = server_->server().db();

    // The highest id is the session that the sign-in above has just created.
    auto session = db.first("SELECT token_hash FROM sessions ORDER BY id DESC LIMIT 1");
    QVERIFY(session);
    QCOMPARE(session->value(0).toString(), tokenHash(token));
    QVERIFY(session->value(0).toString() != token);
    // Looks for the raw token inside any stored hash. A "_" in the token is a wildcard for LIKE,
    // which can widen the match but never hide a real one.
    QVERIFY(!db.first("SELECT 1 FROM sessions WHERE token_hash LIKE :t", {{":t", "%" + token + "%"}}));

    // The hash is read as text because its prefix names the algorithm.
    const QString stored = db.first("SELECT password_hash FROM users WHERE username = 'demo'")->value(0).toString();
    QVERIFY(stored.startsWith("$argon2id$"));
    QVERIFY(!stored.contains("demo12345"));
  }

  // The stored form of a token never changes: sessions in a database outlive a new build.
  void aTokensStoredHashIsItsDigestInLowerCaseHex_data() {
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("stored");
    // The expected values are fixed texts and not computed, so a change of algorithm, length or
    // letter case shows up here. Such a change would leave the stored sessions unmatched and sign
    // their users out.
    QTest::newRow("ascii") << "abc" << "bddd813c634239723171ef3fee98579b94964e3bb1cb3e427262c8c068d52319";
    // Fixes the encoding too: "ş" and "ı" take two bytes each in UTF-8, so these 12 characters are
    // hashed as 14 bytes. Another encoding would give another digest.
    QTest::newRow("utf-8") << QString::fromUtf8("şifre-tokenı")
                           << "eaad2ce09e30a159d9b43e3501832201fc679664370aade94388eb2b10d81414";
  }

  void aTokensStoredHashIsItsDigestInLowerCaseHex() {
    QFETCH(QString, token);
    QFETCH(QString, stored);
    QCOMPARE(tokenHash(token), stored);
  }
};

TENVALO_TEST_GUILESS_MAIN(AuthTest)
#include "auth.moc"
