#include "core/async.h"
#include "support/runner/test_main.h"
#include "support/sessions.h"
#include "support/ui/shot.h"
#include "support/ui/widgets.h"
#include "tenvalo_app.h"
#include "ui/text_field.h"
#include "views/session/linked_accounts_screen.h"
#include "views/shell/dashboard_screen.h"
#include "views/shell/shell_screen.h"

#include <store/database.h>

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

using testenv::DemoSession;
using testenv::FakeSession;
using testenv::kDemoPassword;

namespace {

// The page as its rows read: "label / username / button [x]", the x for an unlink icon.
QStringList rowsOf(const LinkedAccountsScreen& page) {
  QStringList rows;
  // The unlink button may be null, which reads as a row without "[x]"; the row button is used
  // unchecked, so every row has to have one.
  for (int i = 0; i < page.rowCount(); ++i)
    rows << page.rowTitle(i) + " / " + page.rowSubtitle(i) + " / " + page.rowButton(i)->text() +
                (page.unlinkButton(i) ? " [x]" : "");
  return rows;
}

const QString kClinicRow = QStringLiteral("Kuzey Klinik / kuzey / Geçiş yap [x]");
const QString kSalonActive = QStringLiteral("Demo Güzellik Salonu / demo / Aktif");

// Adds an account through the form as the front desk would: the name, Enter, the password, Enter.
void addThroughTheForm(LinkedAccountsScreen& page, const QString& username, const QString& password) {
  // Sets the text whole instead of typing it, so spaces around a user name reach the page as
  // given.
  page.usernameField()->lineEdit()->setText(username);
  QTest::keyClick(page.usernameField()->lineEdit(), Qt::Key_Return);
  // Enter in the first field has to move the focus on by itself. A failed check here leaves only
  // this helper; the calling test goes on to its own checks.
  QVERIFY(page.passwordField()->lineEdit()->hasFocus());
  page.passwordField()->lineEdit()->setText(password);
  QTest::keyClick(page.passwordField()->lineEdit(), Qt::Key_Return);
  // Runs the event loop until the add has ended, in success or refusal, so callers can read the
  // outcome at once.
  QTRY_VERIFY(!page.state().busy);
}

// A third business with its own owner, for lists of three.
void addThirdBusiness(StandInServer& server) {
  // Writes straight to the server's database. The firm goes in first because the user row needs
  // its id, and the hash comes from the server itself so that a sign-in with kDemoPassword
  // succeeds.
  auto& db = server.server().db();
  const qint64 firm = db.insert("INSERT INTO firms (name, city) VALUES ('Üçüncü Stüdyo', 'İzmir')");
  db.insert("INSERT INTO users (firm_id, username, password_hash, full_name) VALUES (:firm, 'ucuncu', :hash, 'Can')",
            {{":firm", firm}, {":hash", server.server().hashPassword(kDemoPassword)}});
}

// The page works on the caller's AuthService, so callers declare the session before the page,
// which is then destroyed first.
std::unique_ptr<LinkedAccountsScreen> showPage(AuthService& auth) {
  auto page = std::make_unique<LinkedAccountsScreen>(PageContext{PanelPage::changeFirm, auth});
  testenv::showAt(page.get(), {1020, 664});
  page->activateWindow();
  // A widget has keyboard focus only in the active window, and the form helper checks focus. The
  // function returns a value, so QVERIFY cannot be used here and a failure aborts the run.
  if (!QTest::qWaitForWindowActive(page.get())) qFatal("page not active");
  return page;
}

}  // namespace

// Holds no members: each test builds its own session and page.
class LinkedAccountsScreenTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { TenvaloApp::prepareApplication(); }

  void theSignedInAccountComesLastAndCannotBeUnlinked() {
    DemoSession demo;
    auto page = showPage(*demo.auth);
    QCOMPARE(rowsOf(*page), QStringList{kSalonActive});
    addThroughTheForm(*page, "  kuzey ", kDemoPassword);
    QVERIFY2(!page->state().error, qPrintable(page->state().error.value_or("")));
    QCOMPARE(rowsOf(*page), (QStringList{kClinicRow, kSalonActive}));
    // The password goes, the user name stays.
    QVERIFY(page->passwordField()->text().isEmpty());
    // The row reads "kuzey" although the field keeps its spaces, so the name is trimmed for the
    // sign-in and not in the field.
    QCOMPARE(page->usernameField()->text(), QString("  kuzey "));
    // Linking an account does not switch to it: the demo user stays signed in.
    QCOMPARE(demo.auth->user()->id, 1);
    testenv::shot(page.get(), "linked_accounts");

    // Tokens are held plain in memory only: the store has neither of them in the clear.
    const QByteArray stored = demo.sandbox.prefsFileBytes();
    // Shows that the list was written at all; without it the search for tokens below would pass on
    // a file that never held them.
    QVERIFY(stored.contains("linked_accounts"));
    for (const Json& entry : page->state().accounts) {
      const QByteArray token = json::text(entry, "token").toUtf8();
      // A missing token would read as an empty or very short text, whose search in the file proves
      // nothing.
      QVERIFY(token.size() > 20);
      QVERIFY2(!stored.contains(token), token.constData());
    }
  }

  void anAccountWithoutABusinessIsRefused() {
    DemoSession demo;
    auto page = showPage(*demo.auth);
    addThroughTheForm(*page, "destek", kDemoPassword);
    QCOMPARE(page->errorLabel()->text(), QString("İşletme hesabıyla giriş yapın."));
    QVERIFY(page->errorLabel()->isVisible());
    QCOMPARE(rowsOf(*page), QStringList{kSalonActive});
    // After a refusal the password stays for another try, whereas a successful add empties the
    // field.
    QCOMPARE(page->passwordField()->text(), kDemoPassword);
  }

  void aWrongPasswordShowsTheServersMessage() {
    DemoSession demo;
    auto page = showPage(*demo.auth);
    addThroughTheForm(*page, "kuzey", "yanlis-sifre");
    QCOMPARE(page->errorLabel()->text(), QString("Kullanıcı adı veya şifre hatalı"));
    QCOMPARE(page->passwordField()->text(), QString("yanlis-sifre"));
    QCOMPARE(rowsOf(*page), QStringList{kSalonActive});
  }

  // A repeated add makes no second row. The account moves to the end of the linked ones, still
  // ahead of the signed-in one: kuzey, ucuncu, demo becomes ucuncu, kuzey, demo.
  void addingAStoredAccountAgainMovesItsRow() {
    DemoSession demo;
    addThirdBusiness(demo.server);
    auto page = showPage(*demo.auth);
    addThroughTheForm(*page, "kuzey", kDemoPassword);
    addThroughTheForm(*page, "ucuncu", kDemoPassword);
    const QString third = QStringLiteral("Üçüncü Stüdyo / ucuncu / Geçiş yap [x]");
    QCOMPARE(rowsOf(*page), (QStringList{kClinicRow, third, kSalonActive}));
    addThroughTheForm(*page, "kuzey", kDemoPassword);
    QCOMPARE(rowsOf(*page), (QStringList{third, kClinicRow, kSalonActive}));
  }

  void unlinkingRemovesTheRowEvenWithTheServerDown() {
    FakeSession session;
    // Answers every sign-in alike without looking at the request, so the password used below does
    // not matter.
    session.server.onDynamic("POST", "/api/auth/login", [](const LoggedRequest&) {
      return FakeReply{.body = R"({"success":true,"token":"clinic-token","user":{"id":2,"username":"kuzey",)"
                               R"("full_name":"Mehmet Kaya","firm_id":2},"firm":{"name":"Kuzey Klinik"}})"};
    });
    auto page = showPage(*session.auth);
    addThroughTheForm(*page, "kuzey", "secret");
    QCOMPARE(rowsOf(*page), (QStringList{kClinicRow, "Ece Kuaför / ece / Aktif"}));
    session.server.on("POST", "/api/auth/logout", FakeReply{.drop = true});
    // Forgets the requests made so far, so the count below covers the unlink alone.
    session.server.clearLog();
    QTest::mouseClick(page->unlinkButton(0), Qt::LeftButton);
    QTRY_VERIFY(!page->state().busy);
    QCOMPARE(rowsOf(*page), QStringList{"Ece Kuaför / ece / Aktif"});
    QVERIFY(!page->state().error);
    // The sign-out was tried with the unlinked account's own token.
    const auto logouts = session.server.requestsTo("/api/auth/logout");
    QCOMPARE(logouts.size(), 1);
    QCOMPARE(logouts.first().headers.value("authorization"), QByteArray("Bearer clinic-token"));
  }

  // A switch replaces the shell while the page's action is still running: the new account gets a
  // new shell on its home page, and the old page ends without touching anything.
  void switchingBuildsANewShellForTheOtherAccount() {
    DemoSession demo;
    // The link has to be complete before the next line moves the AuthService into the app; from
    // then on demo.auth is null and the test asks app.auth() instead. The demo object still owns
    // the server and the store, and outlives the app.
    testenv::await(demo.auth->linkAccount("kuzey", kDemoPassword));
    testenv::AppUnderTest app(std::move(demo.auth));
    testenv::showAt(&app, {1280, 720});
    QTRY_COMPARE(app.gate().view(), AuthGate::View::Shell);
    // A QPointer turns null when its object is destroyed, which lets the waits below see the old
    // shell and page go.
    QPointer<ShellScreen> before = qobject_cast<ShellScreen*>(app.gate().current());
    before->go(PanelPage::changeFirm);
    QPointer<LinkedAccountsScreen> page = qobject_cast<LinkedAccountsScreen*>(before->pageView());
    QVERIFY(page);
    QCOMPARE(rowsOf(*page), (QStringList{kClinicRow, kSalonActive}));
    // Written again with fresh nonces whenever it is written, so equal text means untouched.
    const QString storedList = *demo.sandbox.preferences().getString("linked_accounts");
    QTest::mouseClick(page->rowButton(0), Qt::LeftButton);
    // The gate is asked for its current view only after the old shell is gone, so the pointer
    // taken then belongs to the new one.
    QTRY_VERIFY(!before);
    QTRY_VERIFY(!page);
    auto* after = qobject_cast<ShellScreen*>(app.gate().current());
    QVERIFY(after);
    QCOMPARE(app.auth().user()->id, 2);
    QCOMPARE(after->state().page, PanelPage::home);
    QVERIFY(qobject_cast<DashboardScreen*>(after->pageView()));
    // A switch does not write the list of accounts.
    QCOMPARE(*demo.sandbox.preferences().getString("linked_accounts"), storedList);
  }

  void aTokenTheServerNoLongerTakesKeepsTheSession() {
    DemoSession demo;
    auto page = showPage(*demo.auth);
    addThroughTheForm(*page, "kuzey", kDemoPassword);
    const QString clinicToken = json::text(page->state().accounts[0], "token");
    // Signs the token out at the server behind the page's back, so the page still lists an account
    // whose token is refused.
    QCOMPARE(demo.server.post("/auth/logout", Json::object(), clinicToken).status, 200);
    QTest::mouseClick(page->rowButton(0), Qt::LeftButton);
    QTRY_VERIFY(!page->state().busy);
    QCOMPARE(page->errorLabel()->text(),
             QString("Oturumunuz geçersiz veya süresi dolmuş. Lütfen yeniden giriş yapın."));
    QCOMPARE(demo.auth->user()->id, 1);
    // The refused account keeps its row and its unlink button, and the demo user stays signed in.
    QCOMPARE(rowsOf(*page), (QStringList{kClinicRow, kSalonActive}));
  }

  void whileAnActionRunsEveryControlIsDisabled() {
    DemoSession demo;
    auto page = showPage(*demo.auth);
    addThroughTheForm(*page, "kuzey", kDemoPassword);
    // Set only after the first add, which needs no delay. Half a second of waiting on the second
    // sign-in leaves time to look at the page while it is busy.
    demo.server.server().testHooks().setFault("/auth/login", tenvalo::server::Fault{.delayMs = 500});
    demo.server.clearRequests();
    page->usernameField()->lineEdit()->setText("kuzey");
    page->passwordField()->lineEdit()->setText(kDemoPassword);
    QTest::mouseClick(page->addButton(), Qt::LeftButton);
    // Checked without waiting: the flag has to be set within the click itself, or a second action
    // could start before it.
    QVERIFY(page->state().busy);
    QVERIFY(!page->addButton()->isEnabled());
    QVERIFY(!page->rowButton(0)->isEnabled());
    QVERIFY(!page->rowButton(1)->isEnabled());
    QVERIFY(!page->unlinkButton(0)->isEnabled());
    // Enter in the password field and a press on a row start nothing more.
    QTest::keyClick(page->passwordField()->lineEdit(), Qt::Key_Return);
    // Called directly, past the disabled buttons, so the methods themselves have to turn the call
    // away while busy.
    page->switchTo(1);
    page->unlink(0);
    QTRY_VERIFY(!page->state().busy);
    // The sign-out of the replaced session may outlast the busy flag, so the log is read only once
    // no detached task is left.
    QTRY_COMPARE(runningDetached(), 0);
    // The add's sign-in and the sign-out of the session that the re-added account held; nothing else.
    QStringList calls;
    for (const auto& r : demo.server.requests())
      if (r.target.startsWith("/api/")) calls << r.method + QLatin1Char(' ') + r.target;
    QCOMPARE(calls, (QStringList{"POST /api/auth/login", "POST /api/auth/logout"}));
    QVERIFY(page->addButton()->isEnabled());
    QVERIFY(page->rowButton(0)->isEnabled());
    QVERIFY(page->unlinkButton(0)->isEnabled());
  }

  // Nothing clears an error but a new page.
  void anErrorStaysAfterALaterSuccess() {
    DemoSession demo;
    auto page = showPage(*demo.auth);
    addThroughTheForm(*page, "kuzey", "yanlis-sifre");
    QCOMPARE(page->errorLabel()->text(), QString("Kullanıcı adı veya şifre hatalı"));
    QTest::mouseClick(page->rowButton(0), Qt::LeftButton);  // "Aktif": the same account again
    QTRY_VERIFY(!page->state().busy);
    QCOMPARE(demo.auth->user()->id, 1);
    QCOMPARE(page->errorLabel()->text(), QString("Kullanıcı adı veya şifre hatalı"));
    QCOMPARE(rowsOf(*page), QStringList{kSalonActive});
  }
};

// The test class is declared in a .cpp file, so its moc output is included after it, at the very
// end.
TENVALO_TEST_MAIN(LinkedAccountsScreenTest)
#include "linked_accounts_screen.moc"
