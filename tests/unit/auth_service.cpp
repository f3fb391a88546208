/*
 * Drives the sign-in service through restore at start, sign-in, sign-out, linked accounts, account
 * switch and password check. A test fills a sandbox's preference store as an earlier run would
 * have left it, programs the replies of a fake HTTP server, takes a service from the sandbox and
 * awaits its coroutines. The outcome is then read from the service's own state, from the stored
 * preferences and from the requests the server logged. What a restore should find has to be in the
 * store before init() is awaited. SessionServer goes further than fixed replies: it remembers
 * which tokens it issued and which of them are still good.
 */
#include "services/auth_service.h"
#include "core/async.h"
#include "services/token_protection.h"
#include "support/await.h"
#include "support/fake_http_server.h"
#include "support/runner/test_main.h"
#include "support/test_env.h"

#include <QSet>
#include <QSignalSpy>

namespace {

// Serves both as the user in server replies and as the stored auth_user. Its firm_id is the id of
// kFirm, so the two form one consistent account.
const QByteArray kUserB = R"({"id":2,"username":"bora","full_name":"Bora Kaya","role_label":"Sahip","firm_id":7})";
const QByteArray kFirm = R"({"id":7,"name":"Bora Salon","sms_credit":10})";

// The parts are spliced in as raw JSON. Passing "null" as the firm therefore gives a real JSON
// null, which is how an account without a business is made. The token is quoted but not escaped,
// so it must not contain a quote or a backslash.
QByteArray loginReply(const QByteArray& token, const QByteArray& user, const QByteArray& firm = kFirm) {
  return "{\"success\":true,\"token\":\"" + token + "\",\"user\":" + user + ",\"firm\":" + firm + "}";
}

// For tests in which a request has to fail without a reply, or in which the service must manage
// from its store alone.
QString closedPortUrl() { return QStringLiteral("http://127.0.0.1:%1/api").arg(testenv::closedPort()); }

// json::text gives a numeric id as text, so the expected lists are written as "1", "2" in the
// order of the accounts.
QStringList ids(const Json& accounts) {
  QStringList out;
  for (const auto& a : accounts) out << json::text(a, "id");
  return out;
}

// Stores a signed-in session the way a previous run of the app left it.
void storeSession(testenv::Sandbox& sandbox, const QString& token, const QByteArray& user) {
  // Only the token is protected; the user is stored as plain JSON text. The firm is not stored at
  // all, so a restored service has none until the server answers.
  Preferences prefs = sandbox.preferences();
  prefs.setString("auth_token", *TokenProtection::protect(token));
  prefs.setString("auth_user", QString::fromUtf8(user));
}

Json accountEntry(qint64 id, const QString& name, const QString& token);

// Drops the result of a task so that login and verifyPassword can be handed to recordEnd in the
// same form as the operations without a result. An exception from the inner task still passes
// through the co_await, so how the task ended is not hidden.
template <typename T>
QCoro::Task<void> ignoreResult(QCoro::Task<T> task) {
  co_await std::move(task);
}

// Stores linked accounts with protected tokens, as the service writes them.
void storeLinked(testenv::Sandbox& sandbox, const Json& plainList) {
  // The caller's list stays plain: the loop variable is a copy, and only that copy gets the
  // protected token. The whole array then goes into one preference as JSON text.
  Json stored = Json::array();
  for (auto a : plainList) {
    a["token"] = TokenProtection::protect(json::text(a, "token"))->toStdString();
    stored.push_back(a);
  }
  sandbox.preferences().setString("linked_accounts", json::qstr(stored.dump()));
}

// The label is made from the name, such as "bora firma", and so differs from the firm name in the
// replies. A test can then tell a label taken from the server ("Bora Salon") from the one it
// stored.
Json accountEntry(qint64 id, const QString& name, const QString& token) {
  Json a = Json::object();
  a["id"] = id;
  a["username"] = name.toStdString();
  a["label"] = (name + " firma").toStdString();
  a["token"] = token.toStdString();
  return a;
}

// A sign-in server that keeps its sessions: each sign-in issues a new token, a sign-out ends the
// token it carries, and /auth/me refuses a token it does not hold. "destek" has no business.
struct SessionServer {
  // The handlers below capture this, so an instance must stay where it was built and must not be
  // copied or moved.
  FakeHttpServer server;
  // Every token ever handed out, in order of issue; a sign-out does not take it from here.
  QList<QByteArray> issued;
  // The tokens that still stand for a session: added at sign-in, removed at sign-out.
  QSet<QByteArray> live;

  // Cuts the seven characters of "Bearer " off the header. A request without the header gives an
  // empty token, which is never in the live set.
  static QByteArray bearer(const LoggedRequest& r) { return r.headers.value("authorization").mid(7); }

  SessionServer() {
    server.onDynamic("POST", "/api/auth/login", [this](const LoggedRequest& r) {
      // Numbered from the count before this one is added, so the first sign-in gets "t1" and the
      // second "t2". Tests rely on this to know which session is which.
      const QByteArray token = "t" + QByteArray::number(issued.size() + 1);
      issued << token;
      live.insert(token);
      FakeReply reply;
      // The match includes the quotes and has no space after the colon, so it depends on the
      // client sending compact JSON. It also sees the name as sent, after any trimming. Other
      // names fall through to bora.
      if (r.body.contains("\"username\":\"destek\""))
        reply.body = loginReply(token, R"({"id":9,"username":"destek","full_name":"D"})", "null");
      else if (r.body.contains("\"username\":\"ayse\""))
        reply.body = loginReply(token, R"({"id":1,"username":"ayse","full_name":"Ayşe","firm_id":3})",
                                R"({"id":3,"name":"Ayşe Kuaför"})");
      else
        reply.body = loginReply(token, kUserB);
      return reply;
    });
    server.onDynamic("POST", "/api/auth/logout", [this](const LoggedRequest& r) {
      // Signing out an unknown or already ended token changes nothing and gets the same reply.
      live.remove(bearer(r));
      return FakeReply{};
    });
    server.onDynamic("GET", "/api/auth/me", [this](const LoggedRequest& r) {
      // A live token gets bora's user whichever account it was issued for. That is enough for
      // accepts(), which looks only at whether the request was refused.
      return live.contains(bearer(r)) ? FakeReply{200, R"({"success":true,"user":)" + kUserB + "}"}
                                      : FakeReply{401, R"({"success":false,"message":"Oturum geçersiz"})"};
    });
  }

  // Whether the server takes the token, asked as the app would ask it.
  bool accepts(const QByteArray& token) {
    // A separate client carries the token, so asking about it does not disturb the service under
    // test.
    ApiClient client(QString::fromUtf8(token), server.baseUrl());
    // The request is made on behalf of this object. As a local it lives until the await has
    // returned, so the call cannot end early because its owner went.
    const QObject asking;
    try {
      testenv::await(client.get(&asking, "/auth/me"));
      return true;
    } catch (const ApiException&) {
      return false;
    }
  }
};

}  // namespace

// Qt Test runs each private slot as a test, except those ending in _data, which fill the table for
// the slot of the same name. The service is declared after the sandbox and the server, so it is
// destroyed before them.
class AuthServiceTest : public QObject {
  Q_OBJECT
 private slots:
  void emptyStoreSendsNothingAndEndsLoading() {
    testenv::Sandbox sandbox;
    FakeHttpServer server;
    auto auth = sandbox.auth(server.baseUrl());
    QSignalSpy changed(auth.get(), &AuthService::changed);
    // A new service counts as loading until init() has ended, even when there is nothing to
    // restore.
    QVERIFY(auth->loading());
    testenv::await(auth->init());
    QVERIFY(!auth->loading());
    QVERIFY(!auth->signedIn());
    // The end of loading is announced once, not once per value that was looked up.
    QCOMPARE(changed.count(), 1);
    QVERIFY(server.requests().isEmpty());
  }

  void tokenWithoutUserStaysSignedOutWithoutRequest() {
    testenv::Sandbox sandbox;
    FakeHttpServer server;
    // Half a session: the token is there but no user. The token is still read back, yet without a
    // user there is nothing to confirm, so the server is not asked.
    sandbox.preferences().setString("auth_token", *TokenProtection::protect("t1"));
    auto auth = sandbox.auth(server.baseUrl());
    testenv::await(auth->init());
    QCOMPARE(auth->token(), std::optional<QString>("t1"));
    QVERIFY(!auth->user());
    QVERIFY(server.requests().isEmpty());
  }

  void restoreReadsUserAndFirmAgain() {
    testenv::Sandbox sandbox;
    FakeHttpServer server;
    storeSession(sandbox, "t1", kUserB);
    // The reply says "Bora Yeni" while the store says "Bora Kaya", so the check on the name shows
    // that the server's answer replaced the stored user. The "extra" member is there to see
    // whether unknown members survive the write back to the store.
    server.onJson(
        "GET", "/api/auth/me",
        R"({"success":true,"user":{"id":2,"username":"bora","full_name":"Bora Yeni","extra":1},"firm":)" + kFirm + "}");
    auto auth = sandbox.auth(server.baseUrl());
    testenv::await(auth->init());
    QVERIFY(auth->signedIn());
    QCOMPARE(auth->user()->fullName, QString("Bora Yeni"));
    QCOMPARE(json::text(*auth->firm(), "name"), QString("Bora Salon"));
    QCOMPARE(server.requests()[0].headers.value("authorization"), QByteArray("Bearer t1"));
    // The whole user object is kept, not only what the session reads.
    QVERIFY(sandbox.preferences().getString("auth_user")->contains("\"extra\":1"));
  }

  void restoreWithServerDownKeepsTheSession() {
    testenv::Sandbox sandbox;
    storeSession(sandbox, "t1", kUserB);
    auto auth = sandbox.auth(closedPortUrl());
    // No reply is not a refusal: the stored user stays signed in and the failure appears only as
    // the text in error(). The firm is missing because it would have come with the reply.
    testenv::await(auth->init());
    QVERIFY(auth->signedIn());
    QCOMPARE(auth->user()->username, QString("bora"));
    QVERIFY(!auth->firm());
    QCOMPARE(*auth->error(), QString("Sunucuya ulaşılamadı. Oturumunuz korundu; bağlantınızı kontrol edin."));
  }

  void restoreRefusedWith401SignsOutLocally() {
    testenv::Sandbox sandbox;
    FakeHttpServer server;
    storeSession(sandbox, "t1", kUserB);
    // Two linked accounts, of which id 2 is the signed-in one. The refusal must remove that one
    // alone and leave id 1.
    Json accounts = Json::array();
    accounts.push_back(accountEntry(1, "ayse", "ta"));
    accounts.push_back(accountEntry(2, "bora", "t1"));
    storeLinked(sandbox, accounts);
    // Taken before the service exists; the checks below rely on it seeing what the service removes
    // later.
    Preferences prefs = sandbox.preferences();
    server.onJson("GET", "/api/auth/me", R"({"success":false,"message":"Oturum geçersiz"})", 401);

    auto auth = sandbox.auth(server.baseUrl());
    testenv::await(auth->init());
    QVERIFY(!auth->signedIn());
    QVERIFY(!prefs.getString("auth_token"));
    QVERIFY(!prefs.getString("auth_user"));
    // The server has already refused this token, so there is no session left there to end.
    QCOMPARE(server.requestsTo("/api/auth/logout").size(), 0);
    QCOMPARE(ids(auth->savedAccounts()), QStringList{"1"});
  }

  void loginTrimsTheNameOnlyAndStoresProtected() {
    testenv::Sandbox sandbox;
    FakeHttpServer server;
    server.onJson("POST", "/api/auth/login", loginReply("secret-token-123", kUserB));
    auto auth = sandbox.auth(server.baseUrl());
    testenv::await(auth->init());
    // Attached after init(), so its signal is not in the count.
    QSignalSpy changed(auth.get(), &AuthService::changed);
    QVERIFY(testenv::await(auth->login("  bora  ", " pw ")));
    // The name loses its outer spaces while the password keeps them, as they may be part of it.
    // Comparing the whole body also fixes the member order and the compact form that the fake
    // servers' text matches depend on.
    QCOMPARE(server.requests()[0].body, QByteArray(R"({"username":"bora","password":" pw "})"));
    QVERIFY(!server.requests()[0].headers.contains("authorization"));
    QCOMPARE(changed.count(), 2);  // at the start and at the end
    QVERIFY(auth->signedIn());
    QCOMPARE(*auth->token(), QString("secret-token-123"));
    // Looks at the raw bytes of the file, so a plain copy of the token under any key would be
    // found.
    QVERIFY(!sandbox.prefsFileBytes().contains("secret-token-123"));
    QVERIFY(sandbox.preferences().getString("auth_token")->startsWith("v1:"));
    // A second service reading the same store restores the same token.
    auto again = sandbox.auth(closedPortUrl());
    testenv::await(again->init());
    QCOMPARE(*again->token(), QString("secret-token-123"));
  }

  // A refused sign-in shows the server's own message. The two replies with status 200 fail on
  // their content instead: one has no token, the other has text where the user object belongs.
  void loginFailures_data() {
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("error");
    QTest::newRow("refused") << QByteArray(R"({"success":false,"message":"Kullanıcı adı veya şifre hatalı"})") << 401
                             << "Kullanıcı adı veya şifre hatalı";
    QTest::newRow("no token") << QByteArray(R"({"success":true,"user":{"id":1}})") << 200
                              << "Bağlantı hatası: yanıtta oturum anahtarı yok";
    QTest::newRow("user not an object") << QByteArray(R"({"success":true,"token":"t","user":"x"})") << 200
                                        << "Bağlantı hatası: kullanıcı bilgisi okunamadı";
  }
  void loginFailures() {
    QFETCH(QByteArray, reply);
    QFETCH(int, status);
    QFETCH(QString, error);
    testenv::Sandbox sandbox;
    FakeHttpServer server;
    server.onJson("POST", "/api/auth/login", reply, status);
    auto auth = sandbox.auth(server.baseUrl());
    testenv::await(auth->init());
    // A failed login gives false and leaves its text in error(). linkAccount, unlinkAccount and
    // switchAccount report by throwing an ApiException, so their tests need a try block.
    QVERIFY(!testenv::await(auth->login("a", "b")));
    QCOMPARE(*auth->error(), error);
    QVERIFY(!auth->token());  // nothing half-set
    QVERIFY(!sandbox.preferences().getString("auth_token"));
  }

  void logoutWithServerDownSignsOutLocally() {
    testenv::Sandbox sandbox;
    FakeHttpServer server;
    server.onJson("POST", "/api/auth/login", loginReply("t1", kUserB));
    FakeReply drop;
    drop.drop = true;
    server.on("POST", "/api/auth/logout", drop);
    auto auth = sandbox.auth(server.baseUrl());
    testenv::await(auth->login("bora", "x"));
    // The result is not needed. Reading the list while signed in puts bora in it, so the last
    // check is about an account that was there and left.
    auth->savedAccounts();
    testenv::await(auth->logout());
    QVERIFY(!auth->signedIn());
    // The request has to carry the token that the sign-out goes on to clear, even though its reply
    // never arrives.
    QCOMPARE(server.requestsTo("/api/auth/logout")[0].headers.value("authorization"), QByteArray("Bearer t1"));
    QVERIFY(!sandbox.preferences().getString("auth_token"));
    QVERIFY(!sandbox.preferences().getString("auth_user"));
    QVERIFY(ids(auth->savedAccounts()).isEmpty());  // the signed-in account left the list
  }

  void savedAccountsPutsTheSignedInAccountLast() {
    testenv::Sandbox sandbox;
    FakeHttpServer server;
    server.onJson("POST", "/api/auth/login", loginReply("tb-new", kUserB));
    // The signed-in account sits in the middle with an old token and an old label. Signing in must
    // replace that entry, not add a second one, and move it to the end: 1, 2, 3 becomes 1, 3, 2.
    Json list = Json::array();
    list.push_back(accountEntry(1, "ayse", "ta"));
    list.push_back(accountEntry(2, "bora", "tb-old"));
    list.push_back(accountEntry(3, "cem", "tc"));
    storeLinked(sandbox, list);
    auto auth = sandbox.auth(server.baseUrl());
    testenv::await(auth->login("bora", "x"));
    const Json accounts = auth->savedAccounts();
    QCOMPARE(ids(accounts), (QStringList{"1", "3", "2"}));
    QCOMPARE(json::text(accounts[2], "token"), QString("tb-new"));
    QCOMPARE(json::text(accounts[2], "label"), QString("Bora Salon"));
    QCOMPARE(json::text(accounts[0], "token"), QString("ta"));  // plain in memory
    const QByteArray file = sandbox.prefsFileBytes();
    // The two short tokens are searched for with their quotes, as two letters alone could turn up
    // by chance inside protected text.
    for (const char* token : {"\"ta\"", "\"tc\"", "tb-new"}) QVERIFY2(!file.contains(token), token);
    // A new service that has not run init() gives the same order, so the order was written to the
    // store and not just built in memory.
    QCOMPARE(ids(sandbox.auth(closedPortUrl())->savedAccounts()), (QStringList{"1", "3", "2"}));
  }

  void damagedStoredTokenCountsAsAbsent() {
    testenv::Sandbox sandbox;
    // Has the prefix of a protected token but cannot be turned back into one. The stored user
    // alone does not make a session: init() removes the token and asks the server nothing.
    sandbox.preferences().setString("auth_token", "v1:AAAA");
    sandbox.preferences().setString("auth_user", QString::fromUtf8(kUserB));
    FakeHttpServer server;
    auto auth = sandbox.auth(server.baseUrl());
    testenv::await(auth->init());
    QVERIFY(!auth->token());
    QVERIFY(!sandbox.preferences().getString("auth_token"));
    QVERIFY(server.requests().isEmpty());
  }

  void linkAccountWithoutFirmIsRefused() {
    testenv::Sandbox sandbox;
    FakeHttpServer server;
    // The server grants a session to both names, so the refusal comes from the service, which
    // finds no firm in the reply.
    server.onDynamic("POST", "/api/auth/login", [](const LoggedRequest& r) {
      FakeReply reply;
      reply.body = r.body.contains("destek")
                       ? loginReply("td", R"({"id":9,"username":"destek","full_name":"D"})", "null")
                       : loginReply("tb", kUserB);
      return reply;
    });
    auto auth = sandbox.auth(server.baseUrl());
    testenv::await(auth->login("bora", "x"));
    const Json before = auth->savedAccounts();
    try {
      testenv::await(auth->linkAccount(" destek ", "pw"));
      QFAIL("linking an account without a business must fail");
    } catch (const ApiException& e) {
      QCOMPARE(e.message, QString("İşletme hesabıyla giriş yapın."));
      // No status code: the failure was raised on this side and is not an HTTP error.
      QVERIFY(!e.statusCode);
    }
    QCOMPARE(ids(auth->savedAccounts()), ids(before));
    QVERIFY(server.requestsTo("/api/auth/login").last().body.contains("\"username\":\"destek\""));
  }

  // Linking signs in; a session that this machine does not keep afterwards is ended on the server.
  void linkingLeavesNoSessionThatNobodyHolds_data() {
    QTest::addColumn<QString>("username");
    QTest::addColumn<QString>("refusal");  // empty: the link is made
    QTest::newRow("account without a business") << "destek"
                                                << "İşletme hesabıyla giriş yapın.";
    QTest::newRow("the signed-in account") << "bora"
                                           << "";
    QTest::newRow("an account linked before") << "ayse"
                                              << "";
  }
  // Three sign-ins happen in each row: bora gets t1, ayse gets t2 and the account of the row gets
  // t3. For "bora" t3 is surplus, for "destek" the link is refused, and for "ayse" two tokens
  // exist for one entry.
  void linkingLeavesNoSessionThatNobodyHolds() {
    QFETCH(QString, username);
    QFETCH(QString, refusal);
    testenv::Sandbox sandbox;
    SessionServer sessions;
    auto auth = sandbox.auth(sessions.server.baseUrl());
    QVERIFY(testenv::await(auth->login("bora", "x")));
    testenv::await(auth->linkAccount("ayse", "pw"));
    try {
      testenv::await(auth->linkAccount(username, "pw"));
      QVERIFY2(refusal.isEmpty(), "the link was expected to be refused");
    } catch (const ApiException& e) {
      // In the rows where the link is to be made the refusal is empty, so an exception with a
      // message fails here.
      QCOMPARE(e.message, refusal);
    }
    QCOMPARE(sessions.issued.size(), 3);
    // Surplus sessions are signed out by detached coroutines that may outlast linkAccount. Without
    // this wait the server could still accept a token whose sign-out is on its way.
    QTRY_COMPARE(runningDetached(), 0);
    // Every session the server issued is one the machine holds, or the server refuses its token.
    QSet<QByteArray> held{auth->token()->toUtf8()};
    for (const Json& entry : auth->savedAccounts()) held.insert(json::text(entry, "token").toUtf8());
    // Checked in both directions: a held token must still work, and a token that is not held must
    // be refused.
    for (const QByteArray& token : sessions.issued)
      QVERIFY2(sessions.accepts(token) == held.contains(token), token.constData());
    // Linking the signed-in account again does not swap the token in use.
    QCOMPARE(*auth->token(), QString("t1"));
    QCOMPARE(ids(auth->savedAccounts()), (QStringList{"1", "2"}));
  }

  void linkThenUnlinkAndSwitch() {
    testenv::Sandbox sandbox;
    FakeHttpServer server;
    server.onDynamic("POST", "/api/auth/login", [](const LoggedRequest& r) {
      FakeReply reply;
      reply.body = r.body.contains("ayse")
                       ? loginReply("ta", R"({"id":1,"username":"ayse","full_name":"Ayşe","firm_id":3})",
                                    R"({"id":3,"name":"Ayşe Kuaför"})")
                       : loginReply("tb", kUserB);
      return reply;
    });
    auto auth = sandbox.auth(server.baseUrl());
    testenv::await(auth->login("bora", "x"));
    testenv::await(auth->linkAccount("ayse", "pw"));
    // The linked account comes first and the signed-in one last, so accounts[0] is ayse and
    // accounts[1] is bora.
    Json accounts = auth->savedAccounts();
    QCOMPARE(ids(accounts), (QStringList{"1", "2"}));
    QCOMPARE(json::text(accounts[0], "label"), QString("Ayşe Kuaför"));

    // The signed-in account cannot be unlinked.
    try {
      testenv::await(auth->unlinkAccount(accounts[1]));
      QFAIL("unlinking the signed-in account must fail");
    } catch (const ApiException& e) {
      QCOMPARE(e.message, QString("Aktif hesaptan çıkmak için Çıkış yap seçeneğini kullanın."));
    }

    // A switch refused by the server keeps the signed-in user.
    server.onJson("GET", "/api/auth/me", R"({"success":false,"message":"Oturum süresi doldu"})", 401);
    try {
      testenv::await(auth->switchAccount(accounts[0]));
      QFAIL("a refused switch must fail");
    } catch (const ApiException& e) {
      QCOMPARE(e.statusCode, std::optional<int>(401));
    }
    QCOMPARE(auth->user()->id, qint64(2));
    QCOMPARE(*auth->token(), QString("tb"));

    // An accepted switch replaces user, token, firm and store.
    server.onJson(
        "GET", "/api/auth/me",
        R"({"success":true,"user":{"id":1,"username":"ayse","full_name":"Ayşe","firm_id":3},"firm":{"name":"Ayşe Kuaför"}})");
    // Attached only now, so the refused switch is not counted. The accepted one must announce
    // itself once, not once per replaced value.
    QSignalSpy changed(auth.get(), &AuthService::changed);
    testenv::await(auth->switchAccount(accounts[0]));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(auth->user()->id, qint64(1));
    // The check with the server is made with the token of the account being switched to;
    // afterwards the shared client carries it too.
    QCOMPARE(server.requestsTo("/api/auth/me").last().headers.value("authorization"), QByteArray("Bearer ta"));
    QCOMPARE(auth->client().token(), std::optional<QString>("ta"));

    // Unlinking another account removes it even when its sign-out fails.
    FakeReply drop;
    drop.drop = true;
    server.on("POST", "/api/auth/logout", drop);
    // The signed-in account is last in the list, so after the switch the first entry is bora, the
    // one to unlink.
    testenv::await(auth->unlinkAccount(auth->savedAccounts()[0]));
    QCOMPARE(ids(auth->savedAccounts()), QStringList{"1"});
  }

  void verifyPassword() {
    testenv::Sandbox sandbox;
    FakeHttpServer server;
    server.onDynamic("POST", "/api/auth/login", [](const LoggedRequest& r) {
      FakeReply reply;
      // "x" is accepted so that the first sign-in works. "right" gets a token of its own, "probe",
      // which lets the log tell the check's session from the real one.
      if (r.body.contains("\"password\":\"right\"") || r.body.contains("\"password\":\"x\""))
        reply.body = loginReply(r.body.contains("right") ? "probe" : "tb", kUserB);
      else
        reply = FakeReply{401, R"({"success":false,"message":"Kullanıcı adı veya şifre hatalı"})"};
      return reply;
    });
    auto auth = sandbox.auth(server.baseUrl());
    testenv::await(auth->login("bora", "x"));
    // Leaves the sign-in out of the log, so the counts below start from zero.
    server.clearLog();

    QVERIFY(!testenv::await(auth->verifyPassword("")));
    QVERIFY(server.requests().isEmpty());
    // A 401 here means a wrong password and gives false; it does not throw and does not end the
    // session.
    QVERIFY(!testenv::await(auth->verifyPassword("wrong")));
    QVERIFY(testenv::await(auth->verifyPassword("right")));
    // The probe's own session is signed out at once; the session itself is untouched.
    QVERIFY(server.waitForRequests(3));
    const auto logout = server.requestsTo("/api/auth/logout");
    QCOMPARE(logout.size(), 1);
    QCOMPARE(logout[0].headers.value("authorization"), QByteArray("Bearer probe"));
    QCOMPARE(*auth->token(), QString("tb"));
  }

  // The path names the request that is held back in each row. The password check is itself a
  // sign-in, so it shares the login path.
  void aSessionThatGoesDuringACallIsLeftAlone_data() {
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QByteArray>("path");
    QTest::newRow("sign-in, own client") << "login" << QByteArray("/api/auth/login");
    QTest::newRow("password check, own client") << "verify" << QByteArray("/api/auth/login");
    QTest::newRow("account switch, own client") << "switch" << QByteArray("/api/auth/me");
    QTest::newRow("refresh, shared client") << "refresh" << QByteArray("/api/auth/me");
    QTest::newRow("sign-out, shared client") << "logout" << QByteArray("/api/auth/logout");
  }
  void aSessionThatGoesDuringACallIsLeftAlone() {
    QFETCH(QString, operation);
    QFETCH(QByteArray, path);
    testenv::Sandbox sandbox;
    FakeHttpServer server;
    server.onJson("POST", "/api/auth/login", loginReply("tb", kUserB));
    auto auth = sandbox.auth(server.baseUrl(), 20000);
    QVERIFY(testenv::await(auth->login("bora", "x")));
    // The reply comes after the session has gone.
    FakeReply late;
    late.delayMs = 300;
    late.body = loginReply("late", kUserB);
    // Replaces the quick reply only after the first sign-in is done; set earlier, it would delay
    // that one as well.
    server.on(path == "/api/auth/me" ? "GET" : "POST", path, late);
    // Without this the first sign-in would satisfy the wait for one request below, and the service
    // could go before the call under test was sent.
    server.clearLog();

    testenv::Ended ended = testenv::Ended::notYet;
    if (operation == "login") testenv::recordEnd(ignoreResult(auth->login("bora", "x")), &ended);
    if (operation == "verify") testenv::recordEnd(ignoreResult(auth->verifyPassword("x")), &ended);
    if (operation == "switch") testenv::recordEnd(auth->switchAccount(accountEntry(2, "bora", "tb")), &ended);
    if (operation == "refresh") testenv::recordEnd(auth->refreshMe(), &ended);
    if (operation == "logout") testenv::recordEnd(auth->logout(), &ended);
    // The call must be under way when the service goes, or the test would not cover a reply that
    // arrives too late.
    QVERIFY(server.waitForRequests(1));
    auth.reset();
    QTRY_VERIFY(ended != testenv::Ended::notYet);
    // The coroutine has to end because its object went, not with a value and not with another
    // failure.
    QCOMPARE(ended, testenv::Ended::viewGone);
  }
};

TENVALO_TEST_GUILESS_MAIN(AuthServiceTest)
#include "auth_service.moc"
