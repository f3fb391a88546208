#include "views/calendar/notes_screen.h"

#include "core/async.h"
#include "support/runner/test_main.h"
#include "support/sessions.h"
#include "support/ui/list_pages.h"
#include "support/ui/shot.h"
#include "support/ui/widgets.h"
#include "support/ui/snack_bars.h"
#include "tenvalo_app.h"
#include "ui/buttons.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QUrlQuery>

using namespace testenv;

namespace {

// One row for each case: a full note whose body overflows the preview, a note with blank texts and
// a null updated_at, and a row whose id is a string and which has no body or dates. The second
// row's created_at has a "T" between date and time, so both spellings of a date are parsed.
const QByteArray kNotes = R"({"success":true,"notes":[
  {"id":1,"title":"Alışveriş","body":"Şampuan, saç boyası, havlu ve daha pek çok şey alınacak; bu satır iki satırdan uzun olsun diye yazıldı ve devam ediyor ediyor ediyor ediyor.","updated_at":"2030-01-07 09:05:00","created_at":"2030-01-01 08:00:00"},
  {"id":2,"title":"","body":"","created_at":"2030-01-02T10:00:00","updated_at":null},
  {"id":"x","title":"Kimliksiz"}
]})";

// The search text of a logged request, with percent escapes decoded so that Turkish letters
// compare as they were typed. A request without "q" gives an empty string too, so a test for its
// absence has to look at the target instead.
QString queryOf(const LoggedRequest& r) {
  return QUrlQuery(QString::fromUtf8(r.query())).queryItemValue("q", QUrl::FullyDecoded);
}

}  // namespace

class NotesScreenTest : public QObject {
  Q_OBJECT

  std::unique_ptr<NotesScreen> screen_;
  // Counts the calls of the back callback handed to the page; init() sets it to zero before each
  // test.
  int backs_ = 0;

  // Replies for the notes list must be registered before this call, because the page's first load
  // is awaited here. A timeout marks the test failed but returns only from this helper, so the
  // caller's next lines still run.
  void openWith(AuthService& auth, QSize size = {1280, 720}) {
    screen_ = std::make_unique<NotesScreen>(PageContext{PanelPage::notes, auth, [this] { ++backs_; }});
    showAt(screen_.get(), size);
    QTRY_VERIFY(!screen_->state().loading());
  }
  // Titles as the rows display them, in list order, so a blank title appears as its fallback text.
  QStringList titles() const {
    QStringList out;
    for (int i = 0; i < screen_->list()->model()->rowCount(); ++i) out << screen_->rowTexts(i).value(0);
    return out;
  }
  // The click goes to the viewport because that is the widget that takes an item view's mouse
  // events, and visualRect() is in its coordinates. Nothing is scrolled here, so the row must
  // already be in view.
  void clickRowAt(int row) {
    QListView* list = screen_->list();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(row, 0)).center());
  }
  // A save is followed by a reload of the list, so both flags must be down before rows or editors
  // are compared.
  void waitIdle() { QTRY_VERIFY(!screen_->state().loading() && !screen_->state().editing.saving()); }

 private slots:
  void initTestCase() { TenvaloApp::prepareApplication(); }
  void init() { backs_ = 0; }
  // Runs after a failed test as well, so the next one never starts with a leftover page.
  void cleanup() {
    screen_.reset();
    settle();
  }

  // The texts of a row come as title, body preview and date. The second note falls back to
  // created_at because its updated_at is null; the third has neither date and shows an empty one.
  void rowsShowTheirFallbacksAndDates() {
    FakeSession session;
    session.server.onJson("GET", "/api/notes", kNotes);
    openWith(*session.auth);
    QCOMPARE(screen_->list()->model()->rowCount(), 3);
    const QStringList first = screen_->rowTexts(0);
    QCOMPARE(first.value(0), QString("Alışveriş"));
    QCOMPARE(first.value(1).count('\n'), 1);  // two lines
    QVERIFY(first.value(1).endsWith(QStringLiteral("…")));
    QCOMPARE(first.value(2), QString("07.01.2030 09:05"));
    QCOMPARE(screen_->rowTexts(1), (QStringList{"Yeni Not", "İçerik yok", "02.01.2030 10:00"}));
    QCOMPARE(screen_->rowTexts(2), (QStringList{"Kimliksiz", "İçerik yok", ""}));
    // Nothing selected yet: the editor's placeholder.
    QVERIFY(screen_->placeholder()->isVisible());
    QCOMPARE(screen_->placeholder()->findChildren<QLabel*>().last()->text(),
             QString("Sol panelden bir not seçerek içeriğini görüntüleyebilir ve düzenleyebilirsiniz."));
    // A row without a whole-number id selects nothing.
    clickRowAt(2);
    QVERIFY(!screen_->state().selectedId);
    clickRowAt(1);
    // Row 1 is the second note, whose id is 2: the selection is kept by id, not by row number.
    QCOMPARE(screen_->state().selectedId, std::optional<qint64>(2));
    QCOMPARE(screen_->dateLine()->text(), QString("02.01.2030 10:00"));
    shot(screen_.get(), "notes_screen");
    QTest::mouseClick(screen_->backButton(), Qt::LeftButton);
    QCOMPARE(backs_, 1);
  }

  // The limit is inclusive: 900 pixels still puts the panels side by side, 899 stacks them.
  void breakpointAt900_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("sideBySide");
    QTest::newRow("1280") << 1280 << true;
    QTest::newRow("900") << 900 << true;
    QTest::newRow("899") << 899 << false;
  }
  void breakpointAt900() {
    QFETCH(int, width);
    QFETCH(bool, sideBySide);
    FakeSession session;
    session.server.onJson("GET", "/api/notes", kNotes);
    openWith(*session.auth, {width, 720});
    QCOMPARE(screen_->sideBySide(), sideBySide);
    QWidget* list = screen_->findChild<QWidget*>("notesListPanel");
    QWidget* editor = screen_->findChild<QWidget*>("notesEditorPanel");
    if (sideBySide) {
      // The list keeps the same width at 1280 and at 900, so the editor takes up the difference.
      QCOMPARE(list->width(), 320);
      QVERIFY(editor->geometry().left() > list->geometry().right());
    } else {
      QCOMPARE(list->height(), 280);
      // QRect's bottom() is the last row of pixels inside the rectangle, so the strict comparison
      // accepts panels that touch and rejects any overlap.
      QVERIFY(editor->geometry().top() > list->geometry().bottom());
      shot(screen_.get(), "notes_screen_narrow");
    }
  }

  void searchRunsOnlyWhenSubmitted() {
    FakeSession session;
    session.server.onJson("GET", "/api/notes", kNotes);
    openWith(*session.auth);
    QVERIFY(!screen_->searchField()->isVisible());
    QTest::mouseClick(screen_->filterButton(), Qt::LeftButton);
    QVERIFY(screen_->searchField()->isVisible());
    QCOMPARE(screen_->searchField()->placeholderText(), QString("Notlarda ara..."));
    typeInto(screen_->searchField(), QStringLiteral("şampuan"));
    // Still only the load from opening the page: typing alone has sent nothing.
    QCOMPARE(loadsOf(session.server, "/api/notes").size(), 1);
    QTest::keyClick(screen_->searchField(), Qt::Key_Return);
    QTRY_COMPARE(loadsOf(session.server, "/api/notes").size(), 2);
    QCOMPARE(queryOf(loadsOf(session.server, "/api/notes").last()), QString("şampuan"));
    waitIdle();
    typeInto(screen_->searchField(), QStringLiteral("   "));
    QTest::mouseClick(screen_->searchButton(), Qt::LeftButton);
    QTRY_COMPARE(loadsOf(session.server, "/api/notes").size(), 3);
    // Submitting blanks does reload, but the parameter is left out altogether instead of being
    // sent empty.
    QVERIFY(!loadsOf(session.server, "/api/notes").last().target.contains("q="));
    waitIdle();
    // Closing the row keeps the text in force; the refresh sends it again.
    typeInto(screen_->searchField(), QStringLiteral("saç"));
    QTest::keyClick(screen_->searchField(), Qt::Key_Enter);
    QTRY_COMPARE(loadsOf(session.server, "/api/notes").size(), 4);
    waitIdle();
    QTest::mouseClick(screen_->filterButton(), Qt::LeftButton);
    QVERIFY(!screen_->searchField()->isVisible());
    // Hiding the search row starts no load of its own.
    QCOMPARE(loadsOf(session.server, "/api/notes").size(), 4);
    QTest::mouseClick(screen_->refreshButton(), Qt::LeftButton);
    QTRY_COMPARE(loadsOf(session.server, "/api/notes").size(), 5);
    QCOMPARE(queryOf(loadsOf(session.server, "/api/notes").last()), QString("saç"));
  }

  // Title trimmed (or "Yeni Not"), body as typed; the editors then hold the server's copy.
  void savingTrimsTheTitleOnly_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("storedTitle");
    QTest::newRow("trimmed") << "  Liste  " << "  süt\n  ekmek " << "Liste";
    // Blanks count as no title and give the default, while a body of blanks is stored unchanged.
    QTest::newRow("blank title") << "   " << "   " << "Yeni Not";
  }
  void savingTrimsTheTitleOnly() {
    QFETCH(QString, title);
    QFETCH(QString, body);
    QFETCH(QString, storedTitle);
    DemoSession demo;
    openWith(*demo.auth);
    QTest::mouseClick(screen_->newButton(), Qt::LeftButton);
    QTRY_VERIFY(screen_->state().selectedId && screen_->titleEditor()->isVisible());
    waitIdle();
    QCOMPARE(screen_->titleEditor()->text(), QString("Yeni Not"));
    typeInto(screen_->titleEditor(), title);
    QTest::keyClick(screen_->titleEditor(), Qt::Key_Return);  // Enter saves nothing
    screen_->bodyEditor()->setPlainText(body);
    QTest::mouseClick(screen_->saveButton(), Qt::LeftButton);
    QTRY_COMPARE(testenv::lastSnackBar(screen_.get()), QString("Not kaydedildi"));
    waitIdle();
    QCOMPARE(screen_->titleEditor()->text(), storedTitle);
    QCOMPARE(screen_->bodyEditor()->toPlainText(), body);
    QCOMPARE(titles(), QStringList{storedTitle});
    // Read back from the server itself, since the editor would hold the typed body even if
    // something else had been stored.
    const StandInReply stored = demo.server.get("/notes", demo.server.tokenFor("demo"));
    QCOMPARE(column(stored, "notes", "body"), body);
    // Locals are destroyed before cleanup() runs, so the page is dropped here while the demo
    // session it was given still exists.
    screen_.reset();
  }

  // A search the new note does not match: it is selected all the same, with empty editors and
  // no date, and saving it works.
  void newNoteOutsideTheSearchIsSelected() {
    DemoSession demo;
    const QString token = demo.server.tokenFor("demo");
    demo.server.post("/notes", {{"title", "Alışveriş"}, {"body", "şampuan"}}, token);
    openWith(*demo.auth);
    QTest::mouseClick(screen_->filterButton(), Qt::LeftButton);
    // Upper case on purpose: the stored body has "şampuan", so the match must ignore case for the
    // Turkish letter too.
    typeInto(screen_->searchField(), QStringLiteral("ŞAMPUAN"));
    QTest::keyClick(screen_->searchField(), Qt::Key_Return);
    QTRY_COMPARE(titles(), QStringList{"Alışveriş"});
    waitIdle();
    QTest::mouseClick(screen_->newButton(), Qt::LeftButton);
    QTRY_VERIFY(screen_->state().selectedId && screen_->titleEditor()->isVisible());
    waitIdle();
    // The new note does not match the search still in force, so it has no row although it is
    // selected; that is why the editors and the date below are empty.
    QCOMPARE(titles(), QStringList{"Alışveriş"});
    QCOMPARE(screen_->titleEditor()->text(), QString());
    QCOMPARE(screen_->bodyEditor()->toPlainText(), QString());
    QCOMPARE(screen_->dateLine()->text(), QString());
    typeInto(screen_->titleEditor(), QStringLiteral("Şampuan siparişi"));
    QTest::mouseClick(screen_->saveButton(), Qt::LeftButton);
    QTRY_COMPARE(testenv::lastSnackBar(screen_.get()), QString("Not kaydedildi"));
    waitIdle();
    // The new title contains the search word, so the reload after the save now lists the note,
    // ahead of the older one.
    QCOMPARE(titles(), (QStringList{"Şampuan siparişi", "Alışveriş"}));
    QCOMPARE(screen_->titleEditor()->text(), QString("Şampuan siparişi"));
    screen_.reset();
  }

  void deletingTheOnlyNoteShowsTheEmptyStates() {
    DemoSession demo;
    demo.server.post("/notes", {{"title", "Tek"}, {"body", ""}}, demo.server.tokenFor("demo"));
    openWith(*demo.auth);
    clickRowAt(0);
    QVERIFY(screen_->titleEditor()->isVisible());
    QTest::mouseClick(screen_->deleteButton(), Qt::LeftButton);
    QDialog* question = confirmation(screen_.get());
    QVERIFY(question);
    QCOMPARE(question->windowTitle(), QString("Notu sil"));
    answerConfirmation(screen_.get(), false);
    // Declining leaves the note selected, so the same button can ask again.
    QVERIFY(screen_->state().selectedId);
    QTest::mouseClick(screen_->deleteButton(), Qt::LeftButton);
    answerConfirmation(screen_.get(), true);
    QTRY_VERIFY(screen_->emptyState()->isVisible());
    waitIdle();
    // With no note left, the list shows its empty state and the editor panel goes back to its
    // placeholder.
    QVERIFY(screen_->placeholder()->isVisible());
    QVERIFY(buttonWithText(screen_->emptyState(), "+ İlk Notu Oluştur"));
    QVERIFY(screen_->emptyState()->findChildren<QLabel*>().first()->text() == QString("Henüz hiç not girilmedi"));
    shot(screen_.get(), "notes_screen_empty");
    // The first note from the empty state.
    QTest::mouseClick(screen_->firstNoteButton(), Qt::LeftButton);
    QTRY_COMPARE(titles(), QStringList{"Yeni Not"});
    screen_.reset();
  }

  // The note stays saved and "Not kaydedildi" shows; the list shows the reload's failure.
  void failedReloadAfterASave() {
    FakeSession session;
    int loads = 0;
    // The first load succeeds and later ones get a body that is not JSON, so the reload after the
    // save fails while the save itself does not.
    session.server.onDynamic("GET", "/api/notes", [&loads](const LoggedRequest&) {
      return ++loads == 1 ? FakeReply{.body = kNotes} : FakeReply{.body = "<html>"};
    });
    openWith(*session.auth);
    clickRowAt(0);
    typeInto(screen_->titleEditor(), QStringLiteral("Yeni başlık"));
    QTest::mouseClick(screen_->saveButton(), Qt::LeftButton);
    QTRY_COMPARE(testenv::lastSnackBar(screen_.get()), QString("Not kaydedildi"));
    waitIdle();
    QCOMPARE(writesTo(session.server).size(), 1);
    // The expected body is put through the same JSON encoder so that its escapes match, and the
    // bytes are compared whole: title first, then body, and no other field.
    QCOMPARE(writesTo(session.server)[0].body, QByteArray(R"({"title":"Yeni başlık","body":)") +
                                                   QByteArray::fromStdString(Json(json::str(screen_->bodyEditor()->toPlainText())).dump()) + "}");
    QVERIFY(screen_->listError()->isVisible());
    QCOMPARE(screen_->listError()->text(), QString("Sunucu yanıtı okunamadı"));
    QVERIFY(screen_->titleEditor()->isVisible());
    // A failed reload must not wipe the editors; they keep the text that was just saved.
    QCOMPARE(screen_->titleEditor()->text(), QString("Yeni başlık"));
    QVERIFY(screen_->saveButton()->isEnabled());
    shot(screen_.get(), "notes_screen_failed_reload");
  }

  void failedSaveKeepsEverything() {
    FakeSession session;
    session.server.onJson("GET", "/api/notes", kNotes);
    session.server.onJson("PUT", "/api/notes/1", R"({"success":false,"message":"Not bulunamadı."})", 404);
    openWith(*session.auth);
    clickRowAt(0);
    typeInto(screen_->titleEditor(), QStringLiteral("Değişti"));
    QTest::mouseClick(screen_->saveButton(), Qt::LeftButton);
    QTRY_COMPARE(testenv::lastSnackBar(screen_.get()), QString("Not bulunamadı."));
    waitIdle();
    QCOMPARE(screen_->titleEditor()->text(), QString("Değişti"));
    // A refused save triggers no reload, which could have replaced the typed title with the stored
    // one.
    QCOMPARE(loadsOf(session.server, "/api/notes").size(), 1);
  }

  // One tap, one note: further taps while the creation runs are dropped.
  void newNoteIsCreatedOncePerRequest() {
    FakeSession session;
    session.server.onJson("GET", "/api/notes", kNotes);
    // The delay keeps the first creation running when the second click arrives. The returned id 1
    // is that of a note in the list, so the page can select it and fill the editors from that row.
    session.server.on("POST", "/api/notes", FakeReply{.body = R"({"success":true,"note":{"id":1}})", .delayMs = 300});
    openWith(*session.auth);
    QTest::mouseClick(screen_->newButton(), Qt::LeftButton);
    QTest::mouseClick(screen_->newButton(), Qt::LeftButton);
    QTRY_COMPARE(screen_->state().selectedId, std::optional<qint64>(1));
    waitIdle();
    QCOMPARE(writesTo(session.server).size(), 1);
    QCOMPARE(writesTo(session.server)[0].body, QByteArray(R"({"title":"Yeni Not","body":""})"));
    QCOMPARE(screen_->titleEditor()->text(), QString("Alışveriş"));
  }

  // The server's message goes to the list's error label; the editor panel keeps its placeholder,
  // and refresh stays enabled for another try.
  void loadFailureShowsInTheListOnly() {
    FakeSession session;
    session.server.onJson("GET", "/api/notes", R"({"success":false,"message":"Yetki yok"})", 403);
    openWith(*session.auth);
    QVERIFY(screen_->listError()->isVisible());
    QCOMPARE(screen_->listError()->text(), QString("Yetki yok"));
    QVERIFY(screen_->placeholder()->isVisible());
    QVERIFY(screen_->refreshButton()->isEnabled());
  }

  // Both kinds of cut are covered: a one-line title too long for its row, 46 characters for the
  // first note, and a body of three short lines, of which two remain with the ellipsis right after
  // the second.
  void longListScrolls() {
    FakeSession session;
    Json notes = Json::array();
    for (int i = 0; i < 60; ++i)
      notes.push_back({{"id", i + 1},
                       {"title", json::str(QStringLiteral("Not %1 ").arg(i + 1) + QString(40, QLatin1Char('x')))},
                       {"body", "satır bir\nsatır iki\nsatır üç"},
                       {"updated_at", "2030-01-07 09:05:00"}});
    session.server.onJson("GET", "/api/notes", listReply("notes", notes));
    openWith(*session.auth);
    QCOMPARE(screen_->list()->model()->rowCount(), 60);
    QVERIFY(screen_->rowTexts(0).value(0).endsWith(QStringLiteral("…")));
    QCOMPARE(screen_->rowTexts(0).value(1), QString("satır bir\nsatır iki…"));
    clickRowAt(1);
    shot(screen_.get(), "notes_screen_long");
  }
};

// The test class is declared in a source file and uses Q_OBJECT, so the code moc generates for it
// has to be included after it, as the next line does.
TENVALO_TEST_MAIN(NotesScreenTest)
#include "notes_screen.moc"
