#include "support/runner/test_main.h"
#include "support/sessions.h"
#include "support/ui/shot.h"
#include "support/ui/widgets.h"
#include "support/ui/snack_bars.h"
#include "tenvalo_app.h"
#include "ui/text_field.h"
#include "views/session/account_menu_screen.h"
#include "views/session/account_sections.h"
#include "views/shell/shell_screen.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

using testenv::DemoSession;
using testenv::FakeSession;
using testenv::named;

namespace {

// The page with one section, in a window; counts its way back.
struct Page {
  // A template so that both FakeSession and DemoSession fit; all it needs of them is an auth
  // member that can be dereferenced.
  template <typename Session>
  Page(Session& session, PanelPage entry) {
    // The way back captures this, so a Page has to stay where it was built.
    screen = std::make_unique<AccountMenuScreen>(PageContext{entry, *session.auth, [this] { ++backs; }});
    testenv::showAt(screen.get(), {1020, 664});
    screen->activateWindow();
    // Widgets get keyboard focus only in an active window, so the tests that press keys can start
    // right after this.
    if (!QTest::qWaitForWindowActive(screen.get())) qFatal("page not active");
  }
  template <typename T>
  T* section() const {
    // Null when the page shows a section of another type, so a non-null result also proves that
    // the entry led to the right section.
    return qobject_cast<T*>(screen->sectionView());
  }
  QString snack() const { return testenv::lastSnackBar(screen.get()); }
  std::unique_ptr<AccountMenuScreen> screen;
  int backs = 0;
};

// Sets the texts directly, without key events, so blanks and empty texts reach the form unchanged.
void fill(ChangePasswordForm& form, const QString& current, const QString& fresh, const QString& repeat) {
  form.currentField()->setText(current);
  form.newField()->setText(fresh);
  form.repeatField()->setText(repeat);
}

QStringList passwordTexts(const ChangePasswordForm& form) {
  return {form.currentField()->text(), form.newField()->text(), form.repeatField()->text()};
}

// Raw JSON that is spliced into a login reply. The profile test expects these values in the form
// and the same e-mail and phone in what it sends.
const QByteArray kProfileUser =
    R"({"id":7,"username":"ece","full_name":"Ece Yılmaz","role_label":"İşletme Sahibi","email":"ece@ornek.com","phone":"0532 000 00 07"})";

}  // namespace

// Qt Test runs the private slots in order of declaration, and a slot ending in _data supplies the
// rows for the slot named before that ending. Each test builds its own session, so no server log
// or stored user carries over.
class AccountMenuScreenTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { TenvaloApp::prepareApplication(); }

  void differingNewPasswordsSendNothing() {
    FakeSession session;
    Page page(session, PanelPage::changePassword);
    auto* form = page.section<ChangePasswordForm>();
    QVERIFY(form);
    // The repeat differs by a trailing blank alone, so a comparison that trimmed its texts would
    // let it through.
    fill(*form, "eski", "yeni-sifre", "yeni-sifre ");
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    // Compared without a wait: the mismatch has to be found within the click itself, before any
    // call starts.
    QCOMPARE(page.snack(), QString("Yeni şifreler eşleşmiyor"));
    QVERIFY(session.server.requestsTo("/api/auth/change-password").isEmpty());
    QVERIFY(form->saveButton()->isEnabled());
  }

  // Empty passwords match each other and are sent all the same, so the form leaves that judgement
  // to the server. The repeated password is compared but is not part of the body.
  void passwordsGoExactlyAsTyped_data() {
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("all empty") << QStringList{"", "", ""}
                               << QByteArray(R"({"current_password":"","new_password":""})");
    QTest::newRow("blanks kept") << QStringList{" eski ", " yeni şifre ", " yeni şifre "}
                                 << QByteArray(R"({"current_password":" eski ","new_password":" yeni şifre "})");
  }
  void passwordsGoExactlyAsTyped() {
    QFETCH(QStringList, typed);
    QFETCH(QByteArray, body);
    FakeSession session;
    Page page(session, PanelPage::changePassword);
    auto* form = page.section<ChangePasswordForm>();
    fill(*form, typed[0], typed[1], typed[2]);
    // Enter in the last field saves.
    QTest::keyClick(form->repeatField()->lineEdit(), Qt::Key_Return);
    // The key press only starts the call; the log has its entry once the server has read the
    // request.
    QTRY_COMPARE(session.server.requestsTo("/api/auth/change-password").size(), 1);
    const LoggedRequest sent = session.server.requestsTo("/api/auth/change-password").first();
    QCOMPARE(sent.method, QByteArray("POST"));
    // A comparison of bytes: the order of the keys and the lack of spaces between them count as
    // well.
    QCOMPARE(sent.body, body);
    QCOMPARE(sent.headers.value("authorization"), QByteArray("Bearer session-token"));
  }

  void aRefusalKeepsTheFields() {
    FakeSession session;
    // The 300 ms delay keeps the call under way while the busy state is checked below.
    session.server.on("POST", "/api/auth/change-password",
                      FakeReply{.status = 422, .body = R"({"success":false,"message":"Mevcut şifre hatalı."})",
                                .delayMs = 300});
    Page page(session, PanelPage::changePassword);
    auto* form = page.section<ChangePasswordForm>();
    fill(*form, "yanlis", "yepyeni-sifre", "yepyeni-sifre");
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    // Busy: disabled, its label unchanged, and another Enter sends nothing.
    QVERIFY(!form->saveButton()->isEnabled());
    QCOMPARE(form->saveButton()->text(), QString("Güncelle"));
    QTest::keyClick(form->repeatField()->lineEdit(), Qt::Key_Return);
    QTRY_VERIFY(!form->busy());
    // The snack bar shows the message from the reply's body, not a text of the form's own.
    QCOMPARE(page.snack(), QString("Mevcut şifre hatalı."));
    QCOMPARE(passwordTexts(*form), (QStringList{"yanlis", "yepyeni-sifre", "yepyeni-sifre"}));
    QVERIFY(form->saveButton()->isEnabled());
    // Counted only after the reply is in: one request in all means that the second Enter was
    // dropped and not queued.
    QCOMPARE(session.server.requestsTo("/api/auth/change-password").size(), 1);
  }

  // No reply is scripted here, so the success is the one that FakeSession provides by itself.
  void aChangeEmptiesTheFields() {
    FakeSession session;
    Page page(session, PanelPage::changePassword);
    auto* form = page.section<ChangePasswordForm>();
    QVERIFY(form->currentField()->isObscured());
    fill(*form, "eski-sifre", "yepyeni-sifre", "yepyeni-sifre");
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    QTRY_COMPARE(page.snack(), QString("Şifre güncellendi"));
    // Not waited for: by the time the snack bar appears, the fields must already be empty.
    QCOMPARE(passwordTexts(*form), (QStringList{"", "", ""}));
    QVERIFY(form->saveButton()->isEnabled());
    QCOMPARE(named<QLabel>(form, "pageTitle")->text(), QString("Şifre Değiştir"));
    testenv::shot(page.screen.get(), "account_change_password");
  }

  void everySocialRowSaysItsOwnName() {
    FakeSession session;
    Page page(session, PanelPage::social);
    auto* social = page.section<SocialInfo>();
    QVERIFY(social);
    QStringList said;
    for (QPushButton* row : social->rows()) {
      QTest::mouseClick(row, Qt::LeftButton);
      // Read straight after each click. A row that showed nothing would repeat the text of the row
      // before it, and the comparison of the whole list would fail.
      said << page.snack();
    }
    QCOMPARE(said, (QStringList{"Instagram bağlantısı yakında eklenecek", "Facebook bağlantısı yakında eklenecek",
                                "TikTok bağlantısı yakında eklenecek", "YouTube bağlantısı yakında eklenecek"}));
    // The rows only announce their links, and opening this section loads nothing either.
    QVERIFY(session.server.requests().isEmpty());
    testenv::shot(page.screen.get(), "account_social");
    QTest::mouseClick(page.screen->backButton(), Qt::LeftButton);
    // The page does not close itself: the button runs the callback from its context, which is what
    // backs counts.
    QCOMPARE(page.backs, 1);
    QCOMPARE(page.screen->backButton()->text(), QString("Geri Dön"));
  }

  // The shell builds the page anew for each of its entries: a section shown again starts empty.
  void aSectionShownAgainStartsEmpty() {
    FakeSession session;
    ShellScreen shell(*session.auth);
    testenv::showAt(&shell, {1280, 720});
    shell.go(PanelPage::changePassword);
    // The casts follow the nesting: the shell holds the page, and the page holds the section's
    // form.
    auto* form = qobject_cast<ChangePasswordForm*>(qobject_cast<AccountMenuScreen*>(shell.pageView())->sectionView());
    fill(*form, "a", "b", "c");
    shell.go(PanelPage::social);
    auto* page = qobject_cast<AccountMenuScreen*>(shell.pageView());
    // Checks that the shell really went to the other section in between; otherwise the emptied
    // form below would prove nothing about a return.
    QCOMPARE(page->section(), AccountSection::social);
    shell.go(PanelPage::changePassword);
    // The earlier pointer belongs to a page that has been replaced, so the form is looked up again
    // before it is read.
    form = qobject_cast<ChangePasswordForm*>(qobject_cast<AccountMenuScreen*>(shell.pageView())->sectionView());
    QCOMPARE(passwordTexts(*form), (QStringList{"", "", ""}));
    // In the shell the way back is the shell's own, and it leads to the home page.
    QTest::mouseClick(testenv::named<QPushButton>(shell.pageView(), "backButton"), Qt::LeftButton);
    QCOMPARE(shell.state().page, PanelPage::home);
  }

  // The e-mail and phone start from the stored user, so a save of the name alone keeps them.
  void theProfileStartsFromTheStoredUser() {
    FakeSession session;
    // The form reads the session's user when it is built, so this login has to be finished before
    // the Page is made.
    session.server.onJson("POST", "/api/auth/login",
                          R"({"success":true,"token":"session-token","user":)" + kProfileUser + R"(,"firm":null})");
    QVERIFY(testenv::await(session.auth->login("ece", "secret")));
    session.server.clearLog();
    // The reply names another username and role than the ones stored, so the lines checked below
    // can only have come from the reply.
    session.server.onJson("PUT", "/api/auth/profile",
                          R"({"success":true,"user":{"id":7,"username":"ece2","full_name":"Ece Demir",)"
                          R"("role_label":"Yönetici","email":"ece@ornek.com","phone":"0532 000 00 07"}})");
    Page page(session, PanelPage::account);
    auto* form = page.section<AccountForm>();
    QVERIFY(form);
    QCOMPARE(form->usernameLine()->text(), QString("Kullanıcı: ece"));
    QCOMPARE(form->roleLine()->text(), QString("Rol: İşletme Sahibi"));
    QCOMPARE(form->nameField()->text(), QString("Ece Yılmaz"));
    QCOMPARE(form->emailField()->text(), QString("ece@ornek.com"));
    QCOMPARE(form->phoneField()->text(), QString("0532 000 00 07"));

    // The blanks around the name tell the two texts apart: the request carries "Ece Demir", while
    // the field keeps what was typed.
    form->nameField()->setText("  Ece Demir ");
    QTest::keyClick(form->nameField()->lineEdit(), Qt::Key_Return);
    QTRY_COMPARE(page.snack(), QString("Hesap güncellendi"));
    const auto sent = session.server.requestsTo("/api/auth/profile");
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().body,
             QByteArray(R"({"full_name":"Ece Demir","email":"ece@ornek.com","phone":"0532 000 00 07"})"));
    // The lines follow the reply's user; the fields stay as they were set.
    QCOMPARE(form->usernameLine()->text(), QString("Kullanıcı: ece2"));
    QCOMPARE(form->roleLine()->text(), QString("Rol: Yönetici"));
    QCOMPARE(session.auth->user()->fullName, QString("Ece Demir"));
    QCOMPARE(form->nameField()->text(), QString("  Ece Demir "));
    // The new user has to reach the stored preferences too, not just the session in memory.
    QVERIFY(session.sandbox.preferences().getString("auth_user")->contains("ece2"));
  }

  // Two ways to fail: a 422 whose message is shown as it came, and a 200 without a user, for which
  // the client supplies its own text.
  void aRefusedProfileKeepsItsFields_data() {
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("snack");
    QTest::newRow("refused") << QByteArray(R"({"success":false,"message":"Ad soyad boş olamaz."})") << 422
                             << "Ad soyad boş olamaz.";
    QTest::newRow("no user in the reply") << QByteArray(R"({"success":true})") << 200 << "Sunucu yanıtı okunamadı";
  }
  void aRefusedProfileKeepsItsFields() {
    QFETCH(QByteArray, reply);
    QFETCH(int, status);
    QFETCH(QString, snack);
    FakeSession session;
    session.server.onJson("PUT", "/api/auth/profile", reply, status);
    Page page(session, PanelPage::account);
    auto* form = page.section<AccountForm>();
    // An empty name does not stop the form from sending; in the first row it is the scripted
    // server that refuses it.
    form->nameField()->setText("");
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    QTRY_COMPARE(page.snack(), snack);
    QVERIFY(form->saveButton()->isEnabled());
    QVERIFY(form->nameField()->text().isEmpty());
    // The session still holds the user it started with, so a failed save has not changed it.
    QCOMPARE(session.auth->user()->fullName, QString("Ece Yılmaz"));
  }

  void notesListAddAndRemove() {
    FakeSession session;
    int gets = 0;
    // The first load has three entries and every later one none, so the number of loads tells
    // which list the panel should show.
    session.server.onDynamic("GET", "/api/notes", [&](const LoggedRequest&) {
      ++gets;
      return FakeReply{.body = gets == 1
                                   ? QByteArray(R"({"success":true,"notes":[{"id":5,"title":"","body":"Boya siparişi",)"
                                                R"("created_at":"2025-03-14 09:05:00"},"x",{"id":6,"title":"Kasa",)"
                                                R"("body":"Sayım","created_at":"dün"}]})")
                                   : QByteArray(R"({"success":true,"notes":[]})")};
    });
    Page page(session, PanelPage::notes);
    auto* notes = page.section<NotesPanel>();
    QVERIFY(notes);
    QTRY_VERIFY(!notes->loading());
    // Three entries give two rows, because "x" is not an object and is skipped.
    QCOMPARE(notes->rowCount(), 2);
    // An empty title falls back to "Not". The time 2025-03-14 09:05:00 is shown as 14.03.2025
    // 09:05, while "dün" cannot be read as a time and leaves the first line of its subtitle empty.
    QCOMPARE(notes->rowTitle(0), QString("Not"));
    QCOMPARE(notes->rowSubtitle(0), QString("14.03.2025 09:05\nBoya siparişi"));
    QCOMPARE(notes->rowTitle(1), QString("Kasa"));
    QCOMPARE(notes->rowSubtitle(1), QString("\nSayım"));
    testenv::shot(page.screen.get(), "account_notes");

    // The bin removes at once, without a question, and the list loads again.
    QTest::mouseClick(notes->removeButton(0), Qt::LeftButton);
    // The second load is awaited before loading() is asked: right after the click loading() could
    // still be false, and the old rows would be checked.
    QTRY_COMPARE(gets, 2);
    QTRY_VERIFY(!notes->loading());
    QCOMPARE(session.server.requestsTo("/api/notes/5").first().method, QByteArray("DELETE"));
    QCOMPARE(notes->rowCount(), 0);
    QVERIFY(notes->emptyLabel()->isVisible());
    QCOMPARE(notes->emptyLabel()->text(), QString("Henüz not yok."));

    // "Not Ekle": the dialog, then the trimmed texts are sent and the list loads again.
    QTest::mouseClick(notes->addButton(), Qt::LeftButton);
    QDialog* dialog = nullptr;
    // The lookup is repeated on each try, since the dialog may not exist yet when the click
    // returns; it must also be visible before it is filled.
    QTRY_VERIFY((dialog = page.screen->findChild<QDialog*>("newNoteDialog")) && dialog->isVisible());
    testenv::named<TextField>(dialog, "noteTitle")->setText("  Tedarik ");
    // A line break counts as a blank at the end: the body sent is "Şampuan al", without it.
    testenv::named<QPlainTextEdit>(dialog, "noteBody")->setPlainText(" Şampuan al \n");
    QTest::keyClick(testenv::named<TextField>(dialog, "noteTitle")->lineEdit(), Qt::Key_Return);
    QVERIFY(dialog->isVisible());  // Enter presses no button
    QTest::mouseClick(testenv::buttonWithText(dialog, "Kaydet"), Qt::LeftButton);
    QTRY_COMPARE(gets, 3);
    const auto posted = session.server.requestsTo("/api/notes");
    // The path's log holds load, load, POST, load, so of four entries the one at index 2 is the
    // POST. The DELETE is logged under /api/notes/5 and does not count here.
    QCOMPARE(posted[posted.size() - 2].method, QByteArray("POST"));
    QCOMPARE(posted[posted.size() - 2].body, QByteArray(R"({"title":"Tedarik","body":"Şampuan al"})"));
  }

  // A note dialog destroyed while open (as with its page) sends nothing, and a new one opens.
  void aDestroyedNoteDialogSendsNothing() {
    FakeSession session;
    session.server.onJson("GET", "/api/notes", R"({"success":true,"notes":[]})");
    Page page(session, PanelPage::notes);
    auto* notes = page.section<NotesPanel>();
    QTRY_VERIFY(!notes->loading());
    QTest::mouseClick(notes->addButton(), Qt::LeftButton);
    QDialog* dialog = nullptr;
    QTRY_VERIFY((dialog = page.screen->findChild<QDialog*>("newNoteDialog")) && dialog->isVisible());
    // With a title filled in, a save that went ahead by mistake would have something to send.
    testenv::named<TextField>(dialog, "noteTitle")->setText("Tedarik");
    delete dialog;
    QCoreApplication::processEvents();  // the awaiting add resumes from the event loop
    QTest::mouseClick(notes->addButton(), Qt::LeftButton);
    // The old pointer dangles after the delete; the lookup overwrites it before it is read.
    QTRY_VERIFY((dialog = page.screen->findChild<QDialog*>("newNoteDialog")) && dialog->isVisible());
    // Loads and additions share this path, so a single entry rules out a POST.
    QCOMPARE(session.server.requestsTo("/api/notes").size(), 1);  // the load only
    dialog->reject();
  }

  void aFailedRemovalSaysNothing() {
    FakeSession session;
    session.server.onJson("GET", "/api/notes", R"({"success":true,"notes":[{"id":5,"title":"A","body":"b"}]})");
    // The refusal carries a message, so the empty snack bar expected below is not for want of a
    // text.
    session.server.onJson("DELETE", "/api/notes/5", R"({"success":false,"message":"Not bulunamadı"})", 404);
    Page page(session, PanelPage::notes);
    auto* notes = page.section<NotesPanel>();
    QTRY_VERIFY(!notes->loading());
    QTest::mouseClick(notes->removeButton(0), Qt::LeftButton);
    QTRY_COMPARE(session.server.requestsTo("/api/notes/5").size(), 1);
    QTRY_COMPARE(session.server.requestsTo("/api/notes").size(), 1);  // no reload
    // The row is kept, as a row goes only when a new load no longer has it.
    QCOMPARE(notes->rowCount(), 1);
    QVERIFY(page.snack().isEmpty());
  }

  // The front desk changes the password from the account menu, against the stand-in, in the shell.
  void aPasswordChangeThroughTheShell() {
    DemoSession demo;
    ShellScreen shell(*demo.auth);
    testenv::showAt(&shell, {1280, 720});
    shell.go(PanelPage::changePassword);
    auto* form = qobject_cast<ChangePasswordForm*>(qobject_cast<AccountMenuScreen*>(shell.pageView())->sectionView());
    QVERIFY(form);
    // The new password and its repeat agree, so the form lets them pass and the server judges the
    // current one.
    fill(*form, "yanlis-sifre", "yepyeni-sifre", "yepyeni-sifre");
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    // Each of the three attempts expects another text. The record keeps old snack bars, so with
    // equal texts a wait could end on the attempt before.
    QTRY_COMPARE(testenv::lastSnackBar(&shell), QString("Mevcut şifre hatalı."));
    // The current password is right this time, and "kisa" has 4 characters where 10 are asked for.
    fill(*form, testenv::kDemoPassword, "kisa", "kisa");
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    QTRY_COMPARE(testenv::lastSnackBar(&shell), QString("Yeni şifre en az 10 karakter olmalıdır."));
    // A refusal for the new password keeps all three fields, just as one for the current password
    // does.
    QCOMPARE(passwordTexts(*form), (QStringList{testenv::kDemoPassword, "kisa", "kisa"}));
    fill(*form, testenv::kDemoPassword, "yepyeni-sifre", "yepyeni-sifre");
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    QTRY_COMPARE(testenv::lastSnackBar(&shell), QString("Şifre güncellendi"));
    QCOMPARE(passwordTexts(*form), (QStringList{"", "", ""}));
    // The session goes on, and the lock now takes the new password.
    QVERIFY(testenv::await(demo.auth->verifyPassword("yepyeni-sifre")));
    // The old password must fail as well, or the check before it would pass with a server that
    // accepts any.
    QVERIFY(!testenv::await(demo.auth->verifyPassword(testenv::kDemoPassword)));
  }

  void aProfileSaveKeepsTheStoredContactDetails() {
    DemoSession demo;
    Page page(demo, PanelPage::account);
    auto* form = page.section<AccountForm>();
    QCOMPARE(form->emailField()->text(), QString("demo@tenvalo.local"));
    QCOMPARE(form->phoneField()->text(), QString("0532 000 00 01"));
    // Only the name is touched, so e-mail and phone have to be sent along from the values the form
    // started with.
    form->nameField()->setText("Ayşe Demir");
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    QTRY_COMPARE(page.snack(), QString("Hesap güncellendi"));
    // Asked of the server directly with the session's token, so the client's own copy of the user
    // cannot hide a lost value.
    const StandInReply me = demo.server.get("/auth/me", *demo.auth->token());
    QCOMPARE(jsonText(picked(me.member("user"), {"full_name", "email", "phone"})),
             QString(R"({"full_name":"Ayşe Demir","email":"demo@tenvalo.local","phone":"0532 000 00 01"})"));
  }

  void theActiveBusinessCard() {
    // The second argument is the firm as JSON; its city becomes the end of the card's subtitle.
    FakeSession session("\"Ece\"", R"({"name":"Kuzey Klinik","city":"Ankara"})");
    Page page(session, PanelPage::changeFirm);
    auto* card = page.section<ChangeFirm>();
    QVERIFY(card);
    QCOMPARE(card->nameLabel()->text(), QString("Kuzey Klinik"));
    QCOMPARE(card->subtitleLabel()->text(), QString("Aktif işletme · Ankara"));
    // The card is filled from the session alone, so opening it asks the server nothing.
    QVERIFY(session.server.requests().isEmpty());
  }
};

// The Q_OBJECT class is defined in a .cpp file, so the moc output has to be included here for its
// slots to be found and run.
TENVALO_TEST_MAIN(AccountMenuScreenTest)
#include "account_menu_screen.moc"
