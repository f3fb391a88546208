/*
 * Checks the state behind the notes screen without any window or network: loading and selecting
 * notes, searching, creating and editing. A load takes a number from begin(), hands it back to
 * finish() or fail(), and settle() then decides what the editors show. Creating and editing are
 * two separate save actions in that state; a create carries a request key that may survive a
 * failure, an edit has none. Each test builds its own NotesScreenState, so nothing carries over
 * between them.
 */
#include "core/calendar/notes_state.h"

#include "support/json_text.h"
#include "support/runner/test_main.h"

namespace {

// One id is a number and the other text, and both must be found by number. The trailing "x" is no
// object and must not count as a note.
const char* kTwo = R"({"notes":[{"id":1,"title":"A","body":"a"},{"id":"2","title":"B","body":"b"},"x"]})";

// A load that ends with this reply, and the selection it settles.
EditorFill loaded(NotesScreenState& s, const char* reply, std::optional<qint64> keep = std::nullopt) {
  // begin() has to come first, since its number ties the reply to this load.
  const int load = s.load().begin();
  // read() gives an optional, and value() throws when it is empty, so this helper is for readable
  // replies. {"notes":null} is one of them and stands for an empty list.
  s.load().finish(load, NotesScreenState::read(parsed(reply)).value());
  // settle() looks the id up among the loaded notes, so it must follow finish().
  return s.settle(keep);
}
}  // namespace

class NotesStateTest : public QObject {
  Q_OBJECT

 private slots:
  void rowFallbacksAndDates_data() {
    QTest::addColumn<QByteArray>("note");
    QTest::addColumn<QStringList>("row");  // title, body, date
    // The last change wins over the creation date. Dates are accepted with "T" or a space in the
    // middle and shown as day.month.year hour:minute.
    QTest::newRow("full") << QByteArray(R"({"title":"Liste","body":"süt","updated_at":"2030-01-07T09:05:00",)"
                                        R"("created_at":"2029-01-01 00:00:00"})")
                          << QStringList{"Liste", "süt", "07.01.2030 09:05"};
    // An empty title counts as missing, like null in the next row. With updated_at null the
    // creation date is shown.
    QTest::newRow("created only") << QByteArray(R"({"title":"","created_at":"2030-02-01 10:00:00","updated_at":null})")
                                  << QStringList{"Yeni Not", "İçerik yok", "01.02.2030 10:00"};
    QTest::newRow("no dates") << QByteArray(R"({"title":null,"body":""})")
                              << QStringList{"Yeni Not", "İçerik yok", ""};
    // A body of spaces is not replaced by "İçerik yok"; that text is for an empty or missing one.
    // A date that cannot be parsed shows as nothing.
    QTest::newRow("unreadable") << QByteArray(R"({"body":"  ","updated_at":"dün"})")
                                << QStringList{"Yeni Not", "  ", ""};
  }
  void rowFallbacksAndDates() {
    QFETCH(QByteArray, note);
    QFETCH(QStringList, row);
    const Json n = parsed(note.constData());
    QCOMPARE((QStringList{NotesScreenState::rowTitle(n), NotesScreenState::rowBody(n), NotesScreenState::dateOf(n)}),
             row);
  }

  void searchQueryOnlyForText() {
    NotesScreenState s;
    QCOMPARE(s.query(), std::nullopt);
    // Blank text must give no query at all rather than an empty "q". Otherwise the text is
    // trimmed, so " süt " searches for "süt".
    s.searchText = QStringLiteral("   ");
    QCOMPARE(s.query(), std::nullopt);
    s.searchText = QStringLiteral(" süt ");
    QCOMPARE(s.query(), std::optional<Query>(Query{{"q", "süt"}}));
  }

  // After a load: the kept (or current) id when listed fills the editors; an empty list clears
  // the selection; otherwise nothing changes.
  void loadSettlesTheSelection_data() {
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("selectedBefore");  // 0: none
    QTest::addColumn<int>("keep");            // 0: none
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("selectedAfter");
    QTest::addColumn<QString>("title");
    // The id to keep goes before the current one: 2 is filled although 1 was selected.
    QTest::newRow("kept is listed") << QByteArray(kTwo) << 1 << 2 << int(EditorFill::fill) << 2 << "B";
    QTest::newRow("current is listed") << QByteArray(kTwo) << 1 << 0 << int(EditorFill::fill) << 1 << "A";
    // The selection stays on 9 and the editors are left alone; the title is empty because a "keep"
    // answer carries no text.
    QTest::newRow("not listed") << QByteArray(kTwo) << 9 << 0 << int(EditorFill::keep) << 9 << "";
    // There is no falling back to the current note: 9 is missing from the list, so nothing is
    // filled even though 1 is listed.
    QTest::newRow("kept not listed") << QByteArray(kTwo) << 1 << 9 << int(EditorFill::keep) << 1 << "";
    QTest::newRow("nothing selected") << QByteArray(kTwo) << 0 << 0 << int(EditorFill::keep) << 0 << "";
    QTest::newRow("empty list") << QByteArray(R"({"notes":null})") << 1 << 1 << int(EditorFill::clear) << 0 << "";
  }
  void loadSettlesTheSelection() {
    QFETCH(QByteArray, reply);
    QFETCH(int, selectedBefore);
    QFETCH(int, keep);
    QFETCH(int, kind);
    QFETCH(int, selectedAfter);
    QFETCH(QString, title);
    NotesScreenState s;
    // The table uses 0 for "none". It becomes an unset optional here and for keep, and value_or(0)
    // turns it back for the comparison.
    if (selectedBefore) s.selectedId = selectedBefore;
    const EditorFill fill = loaded(s, reply.constData(), keep ? std::optional<qint64>(keep) : std::nullopt);
    QCOMPARE(int(fill.kind), kind);
    QCOMPARE(fill.title, title);
    QCOMPARE(s.selectedId.value_or(0), qint64(selectedAfter));
    QVERIFY(!s.loading());
  }

  void selectingAnUnlistedNoteEmptiesTheEditors() {
    NotesScreenState s;
    loaded(s, kTwo);
    QCOMPARE(s.select(2).body, QString("b"));
    const EditorFill unlisted = s.select(7);
    // The answer is "fill" with empty texts, not "keep", so the previous note's text does not stay
    // in the editors under the newly selected id.
    QCOMPARE(int(unlisted.kind), int(EditorFill::fill));
    QCOMPARE(unlisted.title + unlisted.body, QString());
    // The id is still selected although no note belongs to it, so selectedPath() works while
    // selected() is null.
    QVERIFY(s.selected().is_null());
    QCOMPARE(s.selectedPath(), QString("/notes/7"));
  }

  void failedLoadKeepsTheNotes() {
    NotesScreenState s;
    loaded(s, kTwo);
    const int load = s.load().begin();
    // The number from the latest begin() is the newest one at once, before any reply, so an
    // earlier number is already out of date.
    QVERIFY(s.load().isNewest(load));
    QVERIFY(!s.load().isNewest(load - 1));
    // The failure ends the load and sets the error, but the two notes from the first load stay on
    // show.
    s.load().fail(load, QStringLiteral("Sunucu yanıtı okunamadı"));
    QCOMPARE(s.notes().size(), size_t(2));
    QCOMPARE(s.error(), std::optional<QString>("Sunucu yanıtı okunamadı"));
    QVERIFY(!s.loading());
  }

  // A failed "Yeni Not" keeps its key only while the note may have been made; a second tap while
  // it runs sends nothing.
  void createKeyFollowsTheOutcome_data() {
    QTest::addColumn<int>("status");  // 0: no reply
    QTest::addColumn<bool>("sameKey");
    // Without a reply, or with 409 while the first request still runs, the note may exist, so the
    // retry repeats the key. After 422 or 500 the retry gets a new one.
    QTest::newRow("time-out") << 0 << true;
    QTest::newRow("still running") << 409 << true;
    QTest::newRow("refused") << 422 << false;
    QTest::newRow("server error") << 500 << false;
  }
  void createKeyFollowsTheOutcome() {
    QFETCH(int, status);
    QFETCH(bool, sameKey);
    NotesScreenState s;
    QVERIFY(s.beginCreate());
    QVERIFY(s.creating.saving());
    const QByteArray first = s.creating.requestKey();
    QCOMPARE(first.size(), 32);
    // A second begin while saving is refused and must not replace the key of the request already
    // under way.
    QCOMPARE(s.beginCreate(), std::nullopt);
    QCOMPARE(s.creating.requestKey(), first);
    s.creating.failSave(QStringLiteral("Bağlantı kurulamadı"), status ? std::optional<int>(status) : std::nullopt);
    QVERIFY(!s.creating.saving());
    // The keys are compared after the retry has begun, because that is the key the retry would
    // send.
    QVERIFY(s.beginCreate());
    QCOMPARE(s.creating.requestKey() == first, sameKey);
  }

  void createdNoteEndsTheAction() {
    NotesScreenState s;
    QVERIFY(s.beginCreate());
    const QByteArray first = s.creating.requestKey();
    s.creating.endSave();
    QVERIFY(!s.creating.saving());
    // The next note is a separate request. With the old key it could be taken for a repeat of the
    // one just made.
    QVERIFY(s.beginCreate());
    QVERIFY(s.creating.requestKey() != first);
  }

  // The PUT of the selected note to its own path: no key, one at a time, and the page may save
  // again after a failure; without a selection nothing is sent.
  void editSavesOneAtATime() {
    NotesScreenState s;
    // Without a selection there is no path to save to, so the edit is refused and the action never
    // becomes busy.
    QCOMPARE(s.beginEdit("Liste", "süt"), std::nullopt);
    QVERIFY(!s.editing.saving());
    s.selectedId = 7;
    const Json body = NotesScreenState::saveBody("Liste", "süt");
    QCOMPARE(s.beginEdit("Liste", "süt"), std::optional<Json>(body));
    QVERIFY(s.editing.saving());
    QVERIFY(s.editing.isEdit());
    QCOMPARE(s.editing.savePath(), QString("/notes/7"));
    QVERIFY(s.editing.requestKey().isEmpty());
    // The two actions do not block each other: a running edit leaves creating free.
    QVERIFY(!s.creating.saving());
    QCOMPARE(s.beginEdit("Liste", "süt"), std::nullopt);
    s.editing.failSave(QStringLiteral("Sunucu hatası"), 500);
    QVERIFY(!s.editing.saving());
    // The path is taken from the selection when the edit begins, so the save after this change
    // goes to /notes/9.
    s.selectedId = 9;
    QCOMPARE(s.beginEdit("Liste", "süt"), std::optional<Json>(body));
    QCOMPARE(s.editing.savePath(), QString("/notes/9"));
    s.editing.endSave();
    QVERIFY(!s.editing.saving());
  }

  void bodies() {
    QCOMPARE(dumped(NotesScreenState::createBody()), QString(R"({"title":"Yeni Not","body":""})"));
    // The title is trimmed, but the body keeps its spaces and line breaks exactly as typed.
    QCOMPARE(dumped(NotesScreenState::saveBody("  Liste ", "  süt\n ")), QString(R"({"title":"Liste","body":"  süt\n "})"));
    // A blank title is sent as "Yeni Not", while a blank body is sent unchanged.
    QCOMPARE(dumped(NotesScreenState::saveBody("   ", "   ")), QString(R"({"title":"Yeni Not","body":"   "})"));
    // An id given as text is read as a number. A reply without a note gives no id instead of 0.
    QCOMPARE(NotesScreenState::createdId(parsed(R"({"note":{"id":"12"}})")), std::optional<qint64>(12));
    QCOMPARE(NotesScreenState::createdId(parsed(R"({"success":true})")), std::nullopt);
  }
};

TENVALO_TEST_GUILESS_MAIN(NotesStateTest)
#include "notes_state.moc"
