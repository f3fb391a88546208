/*
 * Checks which view the app puts in its window as the session changes: a loading view, the login
 * screen or the shell. The choice itself is a plain function of three flags and is tested as a
 * table; the other tests run the whole app on sandboxed preferences and a fake server. Stored
 * values and scripted replies must be in place before AppUnderTest is built, because it starts to
 * restore the session by itself.
 */
#include "support/runner/test_main.h"
#include "views/session/login_screen.h"
#include "views/shell/shell_screen.h"
#include "services/token_protection.h"
#include "support/await.h"
#include "support/fake_http_server.h"
#include "support/test_env.h"
#include "support/ui/widgets.h"
#include "tenvalo_app.h"

#include <QPointer>

namespace {
// The user id matters: the gate keeps or replaces the shell by user, and 2 is the id that the
// later switch to 5 is set against.
const QByteArray kLogin =
    R"({"success":true,"token":"tb","user":{"id":2,"username":"bora","full_name":"Bora"},"firm":{"name":"B"}})";
}

class AuthGateTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { TenvaloApp::prepareApplication(); }

  void decisionOrder_data() {
    QTest::addColumn<bool>("loading");
    QTest::addColumn<bool>("token");
    QTest::addColumn<bool>("user");
    QTest::addColumn<int>("view");
    // Token and user are both present here, so nothing but the loading flag can keep the shell
    // from opening.
    QTest::newRow("loading wins") << true << true << true << int(AuthGate::View::Loading);
    // A user left behind without a token is not a session; both are needed for the shell.
    QTest::newRow("no token") << false << false << true << int(AuthGate::View::SignIn);
    QTest::newRow("token without user") << false << true << false << int(AuthGate::View::SignIn);
    QTest::newRow("signed in") << false << true << true << int(AuthGate::View::Shell);
  }
  void decisionOrder() {
    QFETCH(bool, loading);
    QFETCH(bool, token);
    QFETCH(bool, user);
    QFETCH(int, view);
    QCOMPARE(int(AuthGate::decide(loading, token, user)), view);
  }

  void emptyStoreShowsSignInOnceTheStoreIsRead() {
    testenv::Sandbox sandbox;
    FakeHttpServer server;
    testenv::AppUnderTest app(sandbox.auth(server.baseUrl()));
    QTRY_COMPARE(app.gate().view(), AuthGate::View::SignIn);
    QVERIFY(qobject_cast<LoginScreen*>(app.gate().current()));
    // With no token there is nothing to ask the server about, so the login screen comes up without
    // any request.
    QVERIFY(server.requests().isEmpty());
  }

  void tokenWithoutUserShowsSignInWithoutRequest() {
    testenv::Sandbox sandbox;
    // The token is stored in its protected form, the way the auth service expects to read it back.
    sandbox.preferences().setString("auth_token", *TokenProtection::protect("t"));
    FakeHttpServer server;
    testenv::AppUnderTest app(sandbox.auth(server.baseUrl()));
    QTRY_COMPARE(app.gate().view(), AuthGate::View::SignIn);
    QVERIFY(server.requests().isEmpty());
  }

  void restoreWaitsOnTheLoadingViewThenOpensTheShell() {
    testenv::Sandbox sandbox;
    sandbox.preferences().setString("auth_token", *TokenProtection::protect("tb"));
    sandbox.preferences().setString("auth_user", R"({"id":2,"username":"bora"})");
    FakeHttpServer server;
    FakeReply me{200, R"({"success":true,"user":{"id":2,"username":"bora"},"firm":null})"};
    // The delay holds the restore open, so the loading view can be seen directly after the app is
    // built. The null firm in the reply does not keep the shell from opening.
    me.delayMs = 300;
    server.on("GET", "/api/auth/me", me);
    testenv::AppUnderTest app(sandbox.auth(server.baseUrl()));
    QCOMPARE(app.gate().view(), AuthGate::View::Loading);
    QTRY_COMPARE(app.gate().view(), AuthGate::View::Shell);
  }

  void sameUserKeepsTheShellAnotherUserGetsANewOne() {
    testenv::Sandbox sandbox;
    FakeHttpServer server;
    server.onJson("POST", "/api/auth/login", kLogin);
    testenv::AppUnderTest app(sandbox.auth(server.baseUrl()));
    QTRY_COMPARE(app.gate().view(), AuthGate::View::SignIn);
    QVERIFY(testenv::await(app.auth().login("bora", "x")));
    QCOMPARE(app.gate().view(), AuthGate::View::Shell);
    // A QPointer turns null when its widget is deleted, so the old shell can be compared now and
    // its end observed below.
    QPointer<QWidget> first = app.gate().current();
    QVERIFY(qobject_cast<ShellScreen*>(first));

    testenv::await(app.auth().refreshMe());  // notifies for the same user
    QCOMPARE(app.gate().current(), first.data());

    // Scripted before the switch: the account is handed over with an id and a token, and the
    // matching user and firm come from this reply.
    server.onJson("GET", "/api/auth/me", R"({"success":true,"user":{"id":5,"username":"cem"},"firm":{"name":"C"}})");
    Json other = Json::object();
    other["id"] = 5;
    other["token"] = "tc";
    testenv::await(app.auth().switchAccount(other));
    QVERIFY(app.gate().current() != first.data());
    QVERIFY(qobject_cast<ShellScreen*>(app.gate().current()));
    // Polled, because the old shell may be deleted a little after the new one has taken its place.
    QTRY_VERIFY(first.isNull());
  }

  // The first view is made before the window is shown and comes up with it, at the window's size; a
  // view that replaces another in a shown window is on screen at once and the old one gone from it.
  void aViewComesUpWithTheWindowAndReplacesTheOneOnScreen() {
    testenv::Sandbox sandbox;
    FakeHttpServer server;
    server.onJson("POST", "/api/auth/login", kLogin);
    testenv::AppUnderTest app(sandbox.auth(server.baseUrl()));
    QCOMPARE(app.gate().view(), AuthGate::View::SignIn);
    QPointer<QWidget> signIn = app.gate().current();
    testenv::showAt(&app);
    QVERIFY(signIn->isVisible());
    auto* login = qobject_cast<LoginScreen*>(signIn.data());
    QVERIFY(login && login->brandPanel()->isVisible());
    QCOMPARE(login->size(), app.size());

    login->usernameField()->lineEdit()->setText("bora");
    login->passwordField()->lineEdit()->setText("x");
    login->passwordField()->lineEdit()->setFocus();
    // Return in the password field submits the form, so the login takes the same path as a user's
    // and not a direct call to the service.
    QTest::keyClick(login->passwordField()->lineEdit(), Qt::Key_Return);
    QTRY_COMPARE(app.gate().view(), AuthGate::View::Shell);
    QWidget* shell = app.gate().current();
    QVERIFY(shell->isVisible());
    QCOMPARE(shell->geometry(), app.gate().rect());
    // The replaced view may be deleted already or just hidden; either way it is no longer on
    // screen.
    QVERIFY(signIn.isNull() || !signIn->isVisible());
  }
};

TENVALO_TEST_MAIN(AuthGateTest)
#include "auth_gate.moc"
