// The password-reset dialog against the stand-in server, in and out of its test mode.
#include "services/auth_service.h"
#include "support/await.h"
#include "support/fake_http_server.h"
#include "support/runner/test_main.h"
#include "support/stand_in_server.h"
#include "support/test_env.h"
#include "support/ui/list_pages.h"
#include "support/ui/shot.h"
#include "tenvalo_app.h"
#include "ui/text_field.h"
#include "views/session/password_reset_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The account behind this address signs in as "demo"; the test-mode test resets its password by
// address and then logs in under that name.
const QString kDemoEmail = QStringLiteral("demo@tenvalo.local");

// The dialog open over a window, with a session pointed at a server.
struct ResetFixture {
  // auth can be built from sandbox in the initializer list because sandbox is declared before it.
  // The window is shown first so that the dialog has a visible window to open over, and open()
  // returns at once, unlike exec(), so the test can go on driving the dialog.
  explicit ResetFixture(const QString& baseUrl) : auth(sandbox.auth(baseUrl)) {
    window.resize(900, 700);
    window.show();
    dialog = new PasswordResetDialog(*auth, &window);
    dialog->open();
  }

  void send() {
    QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
    // These three checks run straight after the click, before the event loop turns, so the dialog
    // has to go busy and lock both buttons inside the click itself. QTRY_VERIFY then spins the
    // loop until the answer has been handled.
    QVERIFY(dialog->busy());
    QVERIFY(!dialog->submitButton()->isEnabled());
    QVERIFY(!dialog->closeButton()->isEnabled());
    QTRY_VERIFY(!dialog->busy());
    QVERIFY(dialog->submitButton()->isEnabled());
    QVERIFY(dialog->closeButton()->isEnabled());
    // No answer closes the dialog, whether it is a success, a refusal or an unreadable reply.
    QVERIFY(dialog->isVisible());
  }

  // Text left in a hidden label counts as no message, so an empty result means that the user sees
  // none.
  QString shownMessage() const {
    return dialog->messageLabel()->isVisible() ? dialog->messageLabel()->text() : QString();
  }

  // The order matters: auth is made from sandbox, and destruction runs backwards, so window goes
  // before auth and auth before sandbox.
  testenv::Sandbox sandbox;
  std::unique_ptr<AuthService> auth;
  QWidget window;
  PasswordResetDialog* dialog;
};

// Compares the whole target, so a request with a query string would not match; when nothing
// matches, the list is empty.
QList<QByteArray> bodiesTo(const StandInServer& server, const QString& target) {
  QList<QByteArray> bodies;
  for (const auto& request : server.requests())
    if (request.target == target) bodies << request.body;
  return bodies;
}

const QString kRequest = QStringLiteral("/api/password-reset/request");
const QString kComplete = QStringLiteral("/api/password-reset/complete");

}  // namespace

// Each test builds its own server before its fixture, so the server outlives the session that
// talks to it and no password change leaks into the next test.
class PasswordResetTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { TenvaloApp::prepareApplication(); }

  void opensOnTheRequestForm() {
    StandInServer server;
    ResetFixture f(server.baseUrl());
    QCOMPARE(f.dialog->windowTitle(), QStringLiteral("Şifre yenile"));
    QCOMPARE(f.dialog->emailField()->label(), QStringLiteral("Hesabınızın e-posta adresi"));
    // The server is in its default test mode here, yet the form stays hidden: it takes an answer
    // carrying a token to bring it up.
    QVERIFY(!f.dialog->testForm()->isVisible());
    QCOMPARE(f.shownMessage(), QString());
    QCOMPARE(f.dialog->submitButton()->text(), QStringLiteral("Bağlantı gönder"));
    QCOMPARE(f.dialog->closeButton()->text(), QStringLiteral("Kapat"));
    QCOMPARE(f.dialog->emailField()->width(), 400);
  }

  // Outside test mode the server only answers with its message; the new-password field never shows.
  void requestAnswersOnlyWithTheMessage_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("known, with spaces") << "  demo@tenvalo.local  "
                                        << "E-posta adresi kayıtlıysa şifre yenileme bağlantısı gönderildi.";
    // The same text as for the known address, so the dialog does not reveal whether an account
    // exists.
    QTest::newRow("unknown") << "kimse@ornek.com"
                             << "E-posta adresi kayıtlıysa şifre yenileme bağlantısı gönderildi.";
    QTest::newRow("not an address") << "   "
                                    << "Geçerli bir e-posta adresi girin.";
  }

  void requestAnswersOnlyWithTheMessage() {
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    StandInServer::Options options;
    // Test mode is on by default, so it has to be switched off before the server is built from
    // these options.
    options.testMode = false;
    StandInServer server(options);
    ResetFixture f(server.baseUrl());
    testenv::typeInto(f.dialog->emailField(), typed);
    f.send();

    QCOMPARE(f.shownMessage(), shown);
    QVERIFY(!f.dialog->testToken());
    QVERIFY(!f.dialog->testForm()->isVisible());
    QCOMPARE(f.dialog->submitButton()->text(), QStringLiteral("Bağlantı gönder"));
    // The field keeps the spaces around the address; trimming affects only what is sent.
    QCOMPARE(f.dialog->emailField()->text(), typed);
  }

  // Walks one dialog through three sends: the request that brings the token, a password that is
  // refused, and one that is accepted. Each step relies on the state the one before it left.
  void testModeSetsTheNewPasswordInTheDialog() {
    StandInServer server;
    ResetFixture f(server.baseUrl());
    testenv::typeInto(f.dialog->emailField(), QStringLiteral("  ") + kDemoEmail + QStringLiteral(" "));
    f.send();
    // Exactly one request went out, with the typed padding gone from the address.
    QCOMPARE(bodiesTo(server, kRequest), QList<QByteArray>{QByteArray(R"({"email":"demo@tenvalo.local"})")});
    // A reset asks with no session token.
    for (const auto& request : server.requests())
      for (const auto& header : request.headers) QVERIFY(header.first.toLower() != "authorization");
    QVERIFY(f.dialog->testToken());
    QVERIFY(f.dialog->testForm()->isVisible());
    QCOMPARE(f.dialog->submitButton()->text(), QStringLiteral("Test şifresini yenile"));
    QCOMPARE(f.shownMessage(), QStringLiteral("E-posta adresi kayıtlıysa şifre yenileme bağlantısı gönderildi."));
    QStringList labels;
    // findChildren also returns hidden labels, so those are filtered out before the text is looked
    // for.
    for (QLabel* label : f.dialog->testForm()->findChildren<QLabel*>())
      if (label->isVisible()) labels << label->text();
    QVERIFY(labels.contains(QStringLiteral("TEST ORTAMI: e-posta yerine burada yeni şifreyi deneyebilirsiniz.")));
    QCOMPARE(f.dialog->newPasswordField()->label(), QStringLiteral("Yeni şifre (en az 10 karakter)"));
    QCOMPARE(f.dialog->newPasswordField()->lineEdit()->echoMode(), QLineEdit::Password);
    // The system's hidden text is "•" (U+2022), not the style's larger disc.
    testenv::typeInto(f.dialog->newPasswordField(), QStringLiteral("abc"));
    QCOMPARE(f.dialog->newPasswordField()->lineEdit()->displayText(), QString(3, QChar(0x2022)));
    testenv::shot(f.dialog, QStringLiteral("password_reset_test_form"));

    // Too short: the dialog sends it as typed, shows the refusal and keeps the test form.
    const QString token = *f.dialog->testToken();
    // Six characters with its spaces, below the minimum of 10. Unlike the address, a password goes
    // out untrimmed, which the body below confirms.
    testenv::typeInto(f.dialog->newPasswordField(), QStringLiteral(" kisa "));
    f.send();
    const QList<QByteArray> completes = bodiesTo(server, kComplete);
    // Checked before first(), which must not be called on an empty list.
    QCOMPARE(completes.size(), 1);
    QCOMPARE(completes.first(), QStringLiteral(R"({"token":"%1","password":" kisa "})").arg(token).toUtf8());
    QCOMPARE(f.shownMessage(), QStringLiteral("Yeni şifre en az 10 karakter olmalıdır."));
    // The refusal leaves the token in place, so the next send can use it without a new request.
    QCOMPARE(f.dialog->testToken(), std::optional<QString>(token));
    QVERIFY(f.dialog->testForm()->isVisible());

    // Long enough: back to the request form, the dialog stays open with the server's message.
    const QString fresh = QStringLiteral("yeni-sifre-2026");
    testenv::typeInto(f.dialog->newPasswordField(), fresh);
    f.send();
    QCOMPARE(f.shownMessage(), QStringLiteral("Şifreniz yenilendi. Yeni şifrenizle giriş yapabilirsiniz."));
    QVERIFY(!f.dialog->testToken());
    QVERIFY(!f.dialog->testForm()->isVisible());
    QCOMPARE(f.dialog->submitButton()->text(), QStringLiteral("Bağlantı gönder"));
    QCOMPARE(f.dialog->emailField()->text(), QStringLiteral("  ") + kDemoEmail + QStringLiteral(" "));
    // Hiding the test form does not clear its field.
    QCOMPARE(f.dialog->newPasswordField()->text(), fresh);
    testenv::shot(f.dialog, QStringLiteral("password_reset_request_form"));

    // The message alone would not prove the change: the new password has to log in and the old one
    // has to fail.
    QVERIFY(testenv::await(f.auth->login(QStringLiteral("demo"), fresh)));
    QVERIFY(!testenv::await(f.auth->login(QStringLiteral("demo"), QStringLiteral("demo12345"))));
  }

  void onlyKapatCloses() {
    StandInServer server;
    ResetFixture f(server.baseUrl());
    int finished = 0;
    // Counts closings, so that a dialog that finished and came back would be noticed as well as
    // one that vanished.
    connect(f.dialog, &QDialog::finished, [&] { ++finished; });
    // A plain QDialog rejects itself on Escape and on close(); this one has to ignore both.
    QTest::keyClick(f.dialog, Qt::Key_Escape);
    QVERIFY(f.dialog->isVisible());
    f.dialog->close();
    QVERIFY(f.dialog->isVisible());
    // A window-modal dialog: presses on the window behind it do not reach the window.
    QCOMPARE(f.dialog->windowModality(), Qt::WindowModal);
    QCOMPARE(finished, 0);
    QTest::mouseClick(f.dialog->closeButton(), Qt::LeftButton);
    QVERIFY(!f.dialog->isVisible());
    QCOMPARE(finished, 1);
  }

  // The shape of the answers is ours here: a reply without a message shows nothing, a failure
  // that is no refusal shows its own text, and a failure keeps the form.
  void odd_answers_data() {
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<QString>("shown");
    // An empty expected text also marks the row as a success, which the test reads back to decide
    // whether the form should close.
    QTest::newRow("success without message") << FakeReply{200, R"({"success":true})"} << QString();
    QTest::newRow("not json") << FakeReply{502, "<html>bad gateway</html>", "text/html"}
                              << QStringLiteral("Sunucu yanıtı okunamadı");
    QTest::newRow("refusal without message")
        << FakeReply{500, R"({"success":false})"} << QStringLiteral("İşlem başarısız");
  }

  void odd_answers() {
    QFETCH(FakeReply, reply);
    QFETCH(QString, shown);
    FakeHttpServer server;
    // The canned token "t-1" is what opens the test form; without it there would be no password to
    // send to the second path.
    server.onJson("POST", "/api/password-reset/request",
                  R"({"success":true,"message":"Gönderildi","test_token":"t-1"})");
    ResetFixture f(server.baseUrl());
    testenv::typeInto(f.dialog->emailField(), kDemoEmail);
    f.send();
    QCOMPARE(f.shownMessage(), QStringLiteral("Gönderildi"));
    QVERIFY(f.dialog->testForm()->isVisible());

    server.on("POST", "/api/password-reset/complete", reply);
    testenv::typeInto(f.dialog->newPasswordField(), QStringLiteral("yeni-sifre-2026"));
    f.send();
    QCOMPARE(f.shownMessage(), shown);
    // For the 200 row, shown is empty, so the form must be hidden; for the 502 and 500 rows it
    // holds text, so the form must still be visible.
    const bool succeeded = shown.isEmpty();
    QCOMPARE(f.dialog->testForm()->isVisible(), !succeeded);
    // The typed password survives both outcomes, so a failed attempt can be repeated without
    // retyping.
    QCOMPARE(f.dialog->newPasswordField()->text(), QStringLiteral("yeni-sifre-2026"));
  }
};

// The moc include has to follow because the Q_OBJECT class is defined in this source file and not
// in a header.
TENVALO_TEST_MAIN(PasswordResetTest)
#include "password_reset.moc"
