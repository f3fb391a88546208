// The sign-in screen against the real stand-in server.
#include "support/runner/test_main.h"
#include "views/session/login_screen.h"
#include "support/stand_in_server.h"
#include "support/test_env.h"
#include "support/ui/list_pages.h"
#include "support/ui/shot.h"
#include "support/ui/widgets.h"
#include "support/ui/snack_bars.h"
#include "tenvalo_app.h"
#include "ui/buttons.h"
#include "ui/spinner.h"
#include "ui/text_field.h"
#include "views/session/password_reset_dialog.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

namespace {

// Runs the whole app window up to its sign-in screen and checks layout, keyboard and mouse
// handling, the login bodies sent and what is shown after each outcome. A test first starts a
// local server, then builds a fixture on that server's address, which shows the window and waits
// for the gate to reach the sign-in view. Input goes in through the real widgets, and results are
// read from the screen, the gate and the server's request log. A sign-in runs asynchronously, so a
// test waits for the screen to stop being busy, or for the gate to move on, before it reads the
// outcome.
const QString kLoginTarget = QStringLiteral("/api/auth/login");

// The app on a window of its own, waiting on its sign-in screen.
struct SignInFixture {
  // The default width of 1280 is above the 900 limit, so a test that passes no size runs in the
  // wide layout.
  explicit SignInFixture(const QString& baseUrl, QSize size = {1280, 720}) : app(sandbox.auth(baseUrl)) {
    app.resize(size);
    app.show();
  }

  // Null when the gate does not reach its sign-in view in time, or when its current widget is of
  // another type. Callers verify the pointer before they use it.
  LoginScreen* screen() {
    if (!testenv::waitFor([&] { return app.gate().view() == AuthGate::View::SignIn; })) return nullptr;
    return qobject_cast<LoginScreen*>(app.gate().current());
  }

  // The sign-in screen with both fields typed in; null when it did not show.
  LoginScreen* filled(const QString& username, const QString& password) {
    LoginScreen* shown = screen();
    if (!shown) return nullptr;
    testenv::typeInto(shown->usernameField(), username);
    testenv::typeInto(shown->passwordField(), password);
    return shown;
  }

  // The order of these two matters: the app is built from what the sandbox hands out, so the
  // sandbox has to be constructed first, and it is destroyed last.
  testenv::Sandbox sandbox;
  testenv::AppUnderTest app;
};

// Raw bodies of the login POSTs in the order of the server's log. Other requests are left out, so
// the list's size is the number of sign-in attempts, and comparing bytes also pins the order of
// the JSON members.
QList<QByteArray> loginBodies(const StandInServer& server) {
  QList<QByteArray> bodies;
  for (const auto& request : server.requests())
    if (request.method == QStringLiteral("POST") && request.target == kLoginTarget) bodies << request.body;
  return bodies;
}

}  // namespace

class LoginScreenTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { TenvaloApp::prepareApplication(); }

  // The limit itself is still narrow: 900 gives false and 901 gives true.
  void wideLayoutOnlyAbove900_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("wide");
    QTest::newRow("800") << 800 << false;
    QTest::newRow("900") << 900 << false;
    QTest::newRow("901") << 901 << true;
    QTest::newRow("1280") << 1280 << true;
  }

  void wideLayoutOnlyAbove900() {
    QFETCH(int, width);
    QFETCH(bool, wide);
    QCOMPARE(LoginScreen::isWide(width), wide);

    StandInServer server;
    SignInFixture f(server.baseUrl(), QSize(width, 720));
    LoginScreen* screen = f.screen();
    QVERIFY(screen);
    // The window system may apply the size late, and the positions below are worked out from this
    // width, so they are read only once it holds.
    QTRY_COMPARE(screen->width(), width);
    QCOMPARE(screen->brandPanel()->isVisible(), wide);
    QCoreApplication::sendPostedEvents();  // the halves settle on the next layout pass
    // The card is found as the direct parent of the user name field; putting a further container
    // around the field would change what is measured here.
    auto* card = screen->usernameField()->parentWidget();
    QVERIFY(card->width() <= 400);
    if (wide) {
      // Two equal halves (an odd width leaves one pixel over).
      const int half = screen->brandPanel()->width();
      // At 901 the integer half is 450, so a panel of 450 or 451 passes.
      QVERIFY(qAbs(half - width / 2) <= 1);
      // The card is centred in the right half.
      const int rightCentre = half + (width - half) / 2;
      // At 1280 the panel takes 640 and the centre is expected at 640 + 640 / 2 = 960. The two
      // pixels of tolerance absorb integer rounding in the halves and in the rectangle's centre.
      QVERIFY(qAbs(card->mapTo(screen, card->rect().center()).x() - rightCentre) <= 2);
    } else {
      QVERIFY(qAbs(card->mapTo(screen, card->rect().center()).x() - width / 2) <= 2);
    }
    // 360 is half of the window height of 720 that the fixture was given.
    QVERIFY(qAbs(card->mapTo(screen, card->rect().center()).y() - 360) <= 2);
  }

  // From the narrowest wide window up, the panel's tagline is its own two lines, none cut.
  void taglineKeepsItsTwoLines_data() {
    QTest::addColumn<int>("width");
    QTest::newRow("901") << 901;
    QTest::newRow("1280") << 1280;
  }
  void taglineKeepsItsTwoLines() {
    QFETCH(int, width);
    StandInServer server;
    SignInFixture f(server.baseUrl(), QSize(width, 720));
    LoginScreen* screen = f.screen();
    QVERIFY(screen);
    QTRY_COMPARE(screen->width(), width);
    QCoreApplication::sendPostedEvents();  // the halves settle on the next layout pass
    auto* tagline = screen->brandPanel()->findChild<QLabel*>(QStringLiteral("tagline"));
    QVERIFY(tagline && tagline->isVisible());
    QCOMPARE(tagline->text(), QStringLiteral("Windows ve mobil için ortak işletme paneli.\n"
                                             "Randevu, adisyon, stok ve personel tek yerde."));
    const QFontMetrics metrics(tagline->font());
    const QRect room = tagline->contentsRect();
    // Lays the text out again at the label's real width, with a height too large to limit it. The
    // text holds one line break, so a line that wraps makes the result three lines tall.
    const QRect drawn = metrics.boundingRect(QRect(0, 0, room.width(), 10000), Qt::TextWordWrap, tagline->text());
    // Dividing by the line spacing gives the line count; rounding absorbs the leading that the
    // measured height may lack. With a spacing of 20, a height of 38 still counts as 2, while 60
    // counts as 3.
    QCOMPARE(qRound(double(drawn.height()) / metrics.lineSpacing()), 2);
    // Word wrap breaks only between words, so a single word too wide for the label would show up
    // here and not in the line count.
    QVERIFY(drawn.width() <= room.width());
    QVERIFY(room.height() >= drawn.height());
    testenv::shot(&f.app, QStringLiteral("signin_%1").arg(width));
  }

  void goodSignInShowsTheShell() {
    StandInServer server;
    SignInFixture f(server.baseUrl());
    LoginScreen* screen = f.filled(QStringLiteral("demo"), QStringLiteral("demo12345"));
    QVERIFY(screen);
    QTest::keyClick(screen->passwordField()->lineEdit(), Qt::Key_Return);
    QTRY_COMPARE(f.app.gate().view(), AuthGate::View::Shell);
    QCOMPARE(loginBodies(server).size(), 1);
    // Looked up on the window, since the gate has left the sign-in screen by now.
    QCOMPARE(testenv::lastSnackBar(&f.app), QString());
  }

  // The user name goes out trimmed and the password exactly as typed; empty fields still go out.
  void refusalShowsTheServersMessageAndKeepsTheFields_data() {
    QTest::addColumn<QString>("username");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("shown");
    QTest::newRow("spaces") << "  demo  "
                            << " pw " << QByteArray(R"({"username":"demo","password":" pw "})")
                            << QStringLiteral("Kullanıcı adı veya şifre hatalı");
    // One character short of the password that the successful sign-in uses.
    QTest::newRow("wrong password") << "demo"
                                    << "demo1234" << QByteArray(R"({"username":"demo","password":"demo1234"})")
                                    << QStringLiteral("Kullanıcı adı veya şifre hatalı");
    QTest::newRow("empty fields") << ""
                                  << "" << QByteArray(R"({"username":"","password":""})")
                                  << QStringLiteral("Kullanıcı adı ve şifre girin.");
  }

  void refusalShowsTheServersMessageAndKeepsTheFields() {
    QFETCH(QString, username);
    QFETCH(QString, password);
    QFETCH(QByteArray, body);
    QFETCH(QString, shown);
    StandInServer server;
    SignInFixture f(server.baseUrl());
    LoginScreen* screen = f.filled(username, password);
    QVERIFY(screen);
    QTest::mouseClick(screen->submitButton(), Qt::LeftButton);
    // Read straight after the click, so the screen has to turn busy within the click itself.
    // Otherwise the wait on the next line could end before the attempt had begun.
    QVERIFY(screen->busy());
    QTRY_VERIFY(!screen->busy());

    // Comparing the whole list checks both that one request went out and what it held.
    QCOMPARE(loginBodies(server), QList<QByteArray>{body});
    QCOMPARE(testenv::lastSnackBar(screen), shown);
    if (QTest::currentDataTag() == QByteArray("spaces")) testenv::shot(&f.app, QStringLiteral("signin_refused"));
    QCOMPARE(f.app.gate().view(), AuthGate::View::SignIn);
    // The same object has to stay: a newly built screen would have lost what was typed.
    QCOMPARE(f.app.gate().current(), screen);
    // The field keeps its blanks even though the name was sent trimmed: "  demo  " stays while
    // "demo" went out.
    QCOMPARE(screen->usernameField()->text(), username);
    QCOMPARE(screen->passwordField()->text(), password);
    QVERIFY(screen->submitButton()->isEnabled());
    QCOMPARE(screen->submitButton()->text(), QStringLiteral("Giriş Yap"));
  }

  void twoFastEntersSendOneRequest() {
    StandInServer server;
    SignInFixture f(server.baseUrl());
    // A wrong password keeps the gate on this screen, so its button and spinner can still be read
    // after the attempt.
    LoginScreen* screen = f.filled(QStringLiteral("demo"), QStringLiteral("yanlis-sifre"));
    QVERIFY(screen);
    QTest::keyClick(screen->passwordField()->lineEdit(), Qt::Key_Return);
    QTest::keyClick(screen->passwordField()->lineEdit(), Qt::Key_Return);
    QTest::mouseClick(screen->submitButton(), Qt::LeftButton);

    // While the attempt runs the button is off and shows a white spinner instead of its label.
    QVERIFY(screen->busy());
    QVERIFY(!screen->submitButton()->isEnabled());
    QCOMPARE(screen->submitButton()->text(), QString());
    QVERIFY(screen->submitButton()->spinner()->isVisible());
    testenv::shot(screen->submitButton()->parentWidget(), QStringLiteral("signin_busy"));

    QTRY_VERIFY(!screen->busy());
    // A second attempt would have been sent while the first one ran.
    QCOMPARE(loginBodies(server).size(), 1);
    QVERIFY(!screen->submitButton()->spinner()->isVisible());
  }

  void refusedConnectionShowsTheConnectionText() {
    // Nothing listens on this port, so the attempt fails at the connection and no server reply is
    // involved.
    SignInFixture f(QStringLiteral("http://127.0.0.1:%1/api").arg(testenv::closedPort()));
    LoginScreen* screen = f.filled(QStringLiteral("demo"), QStringLiteral("demo12345"));
    QVERIFY(screen);
    QTest::keyClick(screen->passwordField()->lineEdit(), Qt::Key_Return);
    QTRY_VERIFY(!screen->busy());
    QCOMPARE(testenv::lastSnackBar(screen), QStringLiteral("Bağlantı kurulamadı. İnternet bağlantınızı kontrol edin."));
    QCOMPARE(screen->passwordField()->text(), QStringLiteral("demo12345"));
  }

  void enterInUserNameMovesToPassword() {
    StandInServer server;
    SignInFixture f(server.baseUrl());
    LoginScreen* screen = f.screen();
    QVERIFY(screen);
    // Qt reports a focus widget only while one of the application's windows is active, so the
    // focus check below depends on this.
    QApplication::setActiveWindow(&f.app);
    QVERIFY(QTest::qWaitForWindowActive(&f.app));
    screen->usernameField()->lineEdit()->setFocus();
    QTest::keyClicks(screen->usernameField()->lineEdit(), QStringLiteral("demo"));
    QTest::keyClick(screen->usernameField()->lineEdit(), Qt::Key_Return);
    QTRY_COMPARE(QApplication::focusWidget(), screen->passwordField()->lineEdit());
    QVERIFY(!screen->busy());  // no sign-in started
    // The log has to be empty of every request, not just logins, so starting the app up to this
    // screen must not call the server either.
    QVERIFY(server.requests().empty());
  }

  void eyeButtonInvertsObscure() {
    StandInServer server;
    SignInFixture f(server.baseUrl());
    LoginScreen* screen = f.screen();
    QVERIFY(screen);
    QLineEdit* edit = screen->passwordField()->lineEdit();
    QVERIFY(screen->obscure());
    QCOMPARE(edit->echoMode(), QLineEdit::Password);
    QCOMPARE(edit->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, edit), 0x2022);
    testenv::typeInto(screen->passwordField(), QStringLiteral("gizli"));
    // Five bullets for the five letters of "gizli"; the style hint above names the same character.
    QCOMPARE(edit->displayText(), QString(5, QChar(0x2022)));
    QAction* eye = screen->passwordField()->eyeAction();
    QVERIFY(eye);
    QCOMPARE(eye->property("iconName").toString(), QStringLiteral("visibility"));
    // The eye sits at the end of the field.
    const QList<QAction*> trailing = edit->actions();
    QVERIFY(trailing.contains(eye));
    // The icon shows what the next press does: "visibility" while the text is hidden,
    // "visibility_off" while it can be read.
    eye->trigger();
    QVERIFY(!screen->obscure());
    QCOMPARE(edit->echoMode(), QLineEdit::Normal);
    QCOMPARE(eye->property("iconName").toString(), QStringLiteral("visibility_off"));
    eye->trigger();
    QVERIFY(screen->obscure());
  }

  void forgotPasswordOpensTheResetDialog() {
    StandInServer server;
    SignInFixture f(server.baseUrl());
    LoginScreen* screen = f.screen();
    QVERIFY(screen);
    QCOMPARE(screen->forgotButton()->text(), QStringLiteral("Şifremi unuttum"));
    QTest::mouseClick(screen->forgotButton(), Qt::LeftButton);
    PasswordResetDialog* dialog = screen->resetDialog();
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->isVisible());
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Şifre yenile"));
    QVERIFY(dialog->isModal() || dialog->windowModality() != Qt::NonModal);
    QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
    // Closing has to make the screen forget the dialog, which may happen only after further
    // events; the dialog pointer is not used past the click.
    QTRY_VERIFY(!screen->resetDialog());
  }

  void screenshots() {
    StandInServer server;
    // One size on each side of the 900 limit. Both windows can share the server because the fields
    // are filled but never submitted.
    for (const auto& [size, name] : {std::pair{QSize(1280, 720), QStringLiteral("signin_wide")},
                                     std::pair{QSize(800, 720), QStringLiteral("signin_narrow")}}) {
      SignInFixture f(server.baseUrl(), size);
      QVERIFY(f.filled(QStringLiteral("demo"), QStringLiteral("demo12345")));
      testenv::shot(&f.app, name);
    }
  }
};

TENVALO_TEST_MAIN(LoginScreenTest)
#include "login_screen.moc"
