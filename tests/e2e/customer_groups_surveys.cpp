// The customer groups and surveys pages through the shell against the real stand-in: what a page
// sends is what the stand-in keeps, and a survey's whole question tree reads back as it was sent.
#include "views/shell/shell_screen.h"

#include "support/runner/test_main.h"
#include "support/sessions.h"
#include "support/ui/list_pages.h"
#include "support/ui/widgets.h"
#include "tenvalo_app.h"
#include "ui/form_dialog_frame.h"
#include "views/customers/customer_groups_screen.h"
#include "views/customers/survey_form_dialog.h"
#include "views/customers/surveys_screen.h"
#include "views/shell/panel_sidebar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <memory>

namespace {

using nlohmann::ordered_json;

// Members are built in the order they are declared, so the session exists before the token and the
// shell that draw on it, and they are torn down in reverse, which removes the shell before the
// auth object it refers to. Keep that order when adding a member.
struct CareShellDesk {
  testenv::DemoSession session;
  StandInServer& server = session.server;
  // Lets a case query the server directly and compare what is stored there with what the page
  // shows.
  QString token = server.tokenFor(QStringLiteral("demo"));
  std::unique_ptr<ShellScreen> shell = std::make_unique<ShellScreen>(*session.auth);

  CareShellDesk() { testenv::showAt(shell.get()); }

  // Goes to a page as a user does, clicking the sidebar tile first and then the entry under it.
  // Callers check the result with QVERIFY, because null comes back both when another kind of page
  // is showing and when loading does not end within the wait.
  template <typename Page>
  Page* open(const char* tile, const char* entry) {
    QTest::mouseClick(shell->sidebar()->tile(QString::fromUtf8(tile)), Qt::LeftButton);
    QTest::mouseClick(shell->sidebar()->subRow(QString::fromUtf8(entry)), Qt::LeftButton);
    // The cast gives null for a page of another type. The test on page below then skips the wait,
    // and that null is what the caller receives.
    auto* page = qobject_cast<Page*>(shell->pageView());
    if (page && !testenv::waitFor([page] { return !page->frame()->state().loading(); })) return nullptr;
    return page;
  }
};

QList<QStringList> tileTexts(RecordListView* list) {
  QList<QStringList> out;
  for (int row = 0; row < list->model()->rowCount(); ++row) out << list->rowTexts(row);
  return out;
}

// Matches the whole first text of a row, so a renamed record is no longer found under its old
// name. The result is -1 when no row matches, which the deletion checks wait for.
int tileRow(RecordListView* list, const QString& title) {
  for (int row = 0; row < list->model()->rowCount(); ++row)
    if (list->rowTexts(row).value(0) == title) return row;
  return -1;
}

// Setting the index from code does not make Qt emit activated, which it keeps for a choice made by
// the user. Emitting it by hand runs the handlers connected to that signal as well.
void pickEntry(QComboBox* combo, int index) {
  combo->setCurrentIndex(index);
  emit combo->activated(index);
}

// The stored value of `stored` reduced to the keys of `sent`, level by level: what the stand-in
// keeps of what was sent, without the keys it adds (ids, counts).
ordered_json asSent(const ordered_json& sent, const ordered_json& stored) {
  // Elements are paired by position. A stored value that is no array gives an empty array, and a
  // shorter stored array gives a shorter result, so either one differs from a longer sent array.
  if (sent.is_array()) {
    ordered_json out = ordered_json::array();
    for (size_t i = 0; i < sent.size() && stored.is_array() && i < stored.size(); ++i)
      out.push_back(asSent(sent[i], stored[i]));
    // Surplus stored elements are kept, so that a question or option which should have been
    // replaced shows up as a difference. With [1] sent and [1,2] stored the result is [1,2].
    if (stored.is_array())
      for (size_t i = sent.size(); i < stored.size(); ++i) out.push_back(stored[i]);
    return out;
  }
  // A leaf returns the stored value, not the sent one, so a changed value reaches the comparison.
  if (!sent.is_object()) return stored;
  ordered_json out = ordered_json::object();
  // Walking the sent keys gives the result their order, which a comparison as text needs. With
  // {"a":1,"b":null} sent and {"id":7,"a":1} stored, the id is dropped and b becomes "<missing>",
  // so a lost key is not taken for a stored null.
  for (auto it = sent.begin(); it != sent.end(); ++it)
    out[it.key()] = stored.contains(it.key()) ? asSent(it.value(), stored[it.key()]) : ordered_json("<missing>");
  return out;
}

// Each match overwrites the one before, so the body of the last matching request in the list is
// returned. Without a match the result is a JSON null.
ordered_json lastBody(const StandInServer& server, const QString& method, const QString& target) {
  ordered_json body;
  for (const auto& r : server.requests())
    if (r.method == method && r.target == target) body = ordered_json::parse(r.body.toStdString());
  return body;
}

}  // namespace

class CustomerGroupsSurveysEndToEndTest : public QObject {
  Q_OBJECT
 private slots:
  // Qt Test runs this slot once before the first case, so the application setup is done before a
  // shell is built.
  void initTestCase() { TenvaloApp::prepareApplication(); }

  void groupsAddedEditedAndDeleted() {
    CareShellDesk desk;
    auto* page = desk.open<CustomerGroupsScreen>("MÜŞTERİ", "MÜŞTERİ GRUBU");
    QVERIFY(page);
    QCOMPARE(
        tileTexts(page->list()),
        (QList<QStringList>{{"Sadık Müşteriler", "Aktif"}, {"Gelin Paketi", "Aktif"}, {"Eski Müşteriler", "Pasif"}}));
    // Waits for the load and the save to end together. The next step clicks on the page again and
    // looks up rows by number, and a reload still running could replace those rows.
    const auto settled = [page] {
      return testenv::waitFor([page] { return !page->state().loading() && !page->isSaving(); });
    };

    // A new passive group.
    QTest::mouseClick(page->newButton(), Qt::LeftButton);
    auto* form = testenv::shownDialog<FormDialogFrame>(page, QStringLiteral("groupForm"));
    QVERIFY(form);
    // The spaces around the name are deliberate: the row is looked up below without them, so the
    // case also proves that they are trimmed on the way.
    testenv::typeInto(page->nameField(), " Düğün ");
    // Space toggles the box. A new form starts as active, so one press makes the group passive,
    // and the row reads "Pasif" below.
    QTest::keyClick(page->activeBox(), Qt::Key_Space);
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    // Saving and reloading go through the event loop, so the row is polled for instead of being
    // expected right after the click.
    QTRY_VERIFY(tileRow(page->list(), "Düğün") >= 0);
    QVERIFY(settled());
    QCOMPARE(page->list()->rowTexts(tileRow(page->list(), "Düğün")), (QStringList{"Düğün", "Pasif"}));

    // The passive group renamed and made active.
    QVERIFY(testenv::clickRowAction(page->list(), tileRow(page->list(), "Eski Müşteriler"), RowAction::edit));
    // Fetched afresh, because the dialog opened for this edit need not be the object that the
    // earlier pointer refers to.
    form = testenv::shownDialog<FormDialogFrame>(page, QStringLiteral("groupForm"));
    QVERIFY(form);
    // Shows that the form took over the passive state of the row. It also fixes the meaning of the
    // Space press below, which must turn the box on.
    QVERIFY(!page->activeBox()->isChecked());
    testenv::typeInto(page->nameField(), "Eski Dostlar");
    QTest::keyClick(page->activeBox(), Qt::Key_Space);
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    QTRY_VERIFY(tileRow(page->list(), "Eski Dostlar") >= 0);
    QVERIFY(settled());

    const StandInReply stored = desk.server.get(QStringLiteral("/customer-groups"), desk.token);
    // The renamed group keeps its third place and the new one stands last, so the edit changed the
    // existing record and did not add another.
    QCOMPARE(column(stored, "groups", "name"), QStringLiteral("Sadık Müşteriler|Gelin Paketi|Eski Dostlar|Düğün"));
    QCOMPARE(column(stored, "groups", "is_active"), QStringLiteral("true|true|true|false"));

    // "İptal" keeps it, "Sil" removes it.
    QVERIFY(testenv::clickRowAction(page->list(), tileRow(page->list(), "Düğün"), RowAction::remove));
    testenv::answerConfirmation(page, false);
    // Pending requests are given time to finish before the row is checked, since a deletion sent
    // despite the "İptal" answer would otherwise not yet show in the list.
    testenv::requestsAnswered();
    QVERIFY(tileRow(page->list(), "Düğün") >= 0);
    QVERIFY(testenv::clickRowAction(page->list(), tileRow(page->list(), "Düğün"), RowAction::remove));
    testenv::answerConfirmation(page, true);
    QTRY_COMPARE(tileRow(page->list(), "Düğün"), -1);
    QVERIFY(settled());
    QCOMPARE(column(desk.server.get(QStringLiteral("/customer-groups"), desk.token), "groups", "name"),
             QStringLiteral("Sadık Müşteriler|Gelin Paketi|Eski Dostlar"));

    // "Geri Dön" leads to the customer list.
    QTest::mouseClick(page->backButton(), Qt::LeftButton);
    QCOMPARE(desk.shell->state().page, PanelPage::customers);
  }

  void surveyWrittenEditedAndReadBack() {
    CareShellDesk desk;
    auto* page = desk.open<SurveysScreen>("ÜRÜN / HİZMET", "ANKET");
    QVERIFY(page);
    const auto settled = [page] { return testenv::waitFor([page] { return !page->frame()->state().loading(); }); };
    // The tiles are read as texts on every call, so the same lambda serves before and after each
    // change.
    const auto counters = [page] {
      return QStringList{page->tileValue(0)->text(), page->tileValue(1)->text(), page->tileValue(2)->text()};
    };
    QCOMPARE(counters(), (QStringList{"3", "2", "6"}));
    QCOMPARE(page->list()->rowTexts(0).value(0), QStringLiteral("Hizmet Sonrası Memnuniyet"));
    // The third entry leaves just the passive survey in the list.
    pickEntry(page->filter(), 2);
    QVERIFY(settled());
    QCOMPARE(tileTexts(page->list()),
             (QList<QStringList>{{"Yaz Kampanyası Geri Bildirimi", "Sıra: 3 · 1 soru · Pasif"}}));
    // The tiles stay at 3, 2 and 6 although one row is listed, so they count all surveys and not
    // the filtered rows.
    QCOMPARE(counters(), (QStringList{"3", "2", "6"}));
    // Back to the first entry, because the survey added next is active and would not appear under
    // the passive filter.
    pickEntry(page->filter(), 0);
    QVERIFY(settled());

    // A new survey: a choice question with three options, a text question.
    QTest::mouseClick(page->newButton(), Qt::LeftButton);
    auto* editor = testenv::shownDialog<SurveyFormDialog>(page);
    QVERIFY(editor);
    testenv::typeInto(editor->titleField(), "Fön Memnuniyeti");
    testenv::typeInto(editor->orderField(), "4");
    // A new editor already holds one question card with one option row, so both are filled without
    // being added first.
    QuestionCard* first = editor->cards()[0];
    testenv::typeInto(first->textField(), "Fön nasıldı?");
    pickEntry(first->typeChoice(), 1);
    QTest::keyClick(first->requiredBox(), Qt::Key_Space);
    testenv::typeInto(first->optionRows()[0]->labelField(), "Harika");
    testenv::typeInto(first->optionRows()[0]->pointsField(), "10");
    // Two clicks add to the row already there and make three options.
    first->addOptionButton()->click();
    first->addOptionButton()->click();
    testenv::typeInto(first->optionRows()[1]->labelField(), "İdare eder");
    // Typed with a decimal comma. The reopened editor below shows the same value as 2.5.
    testenv::typeInto(first->optionRows()[1]->pointsField(), "2,5");
    // This option gets no points. It reads back as an empty field and is sent as null, not as 0.
    testenv::typeInto(first->optionRows()[2]->labelField(), "Kötü");
    editor->addQuestionButton()->click();
    testenv::typeInto(editor->cards()[1]->textField(), "Yorumunuz");
    pickEntry(editor->cards()[1]->answerChoice(), 1);
    QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
    // The editor closing is the sign that the save went through, so this polls until no such
    // dialog is shown.
    QTRY_VERIFY(!testenv::shownDialog<SurveyFormDialog>(page, {}, 50));
    QVERIFY(settled());
    // One active survey with two questions was added, so the tiles go from 3, 2, 6 to 3+1, 2+1 and
    // 6+2.
    QCOMPARE(counters(), (QStringList{"4", "3", "8"}));
    const int row = tileRow(page->list(), "Fön Memnuniyeti");
    QCOMPARE(page->list()->rowTexts(row).value(1), QStringLiteral("Sıra: 4 · 2 soru · Aktif"));

    // Opened again, it shows what was sent; its tree changes and is sent again whole.
    testenv::clickRow(page->list(), row);
    editor = testenv::shownDialog<SurveyFormDialog>(page);
    QVERIFY(editor);
    QCOMPARE(editor->titleField()->text(), QStringLiteral("Fön Memnuniyeti"));
    QCOMPARE(editor->cards().size(), 2);
    // The earlier pointer belonged to a card of the first editor session, so it is taken again
    // from the editor now open.
    first = editor->cards()[0];
    QCOMPARE(first->typeChoice()->currentText(), QStringLiteral("Memnuniyet"));
    QVERIFY(first->requiredBox()->isChecked());
    QStringList points;
    for (SurveyOptionRow* option : first->optionRows()) points << option->pointsField()->text();
    QCOMPARE(points, (QStringList{"10", "2.5", ""}));
    QCOMPARE(editor->cards()[1]->answerChoice()->currentText(), QStringLiteral("Metin"));
    // Removes the middle option. The last one keeps its sort order of 3, as the sent body below
    // shows.
    first->optionRows()[1]->removeButton()->click();
    editor->addQuestionButton()->click();
    // The new card is at index 2 only until the second card is removed below, which moves it to
    // index 1. Fill it before that removal.
    testenv::typeInto(editor->cards()[2]->textField(), "Tekrar gelir misiniz?");
    testenv::typeInto(editor->cards()[2]->optionRows()[0]->labelField(), "Evet");
    editor->cards()[1]->removeButton()->click();
    QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
    QTRY_VERIFY(!testenv::shownDialog<SurveyFormDialog>(page, {}, 50));
    QVERIFY(settled());

    const QString id = QString::number(
        json::integerOr(page->list()->recordModel()->record(tileRow(page->list(), "Fön Memnuniyeti")), "id", 0));
    // Recorded targets carry the /api prefix, while the get and post helpers of the server take
    // the path without it.
    const ordered_json sent = lastBody(desk.server, QStringLiteral("PUT"), QStringLiteral("/api/surveys/") + id);
    // Sort orders are not renumbered after a removal. The question added third keeps 3 although
    // two remain, and the options keep 1 and 3.
    QCOMPARE(jsonText(sent["questions"]),
             QStringLiteral(R"([{"question_text":"Fön nasıldı?","sort_order":1,"question_type":"satisfaction",)"
                            R"("answer_type":"choice","is_required":1,"options":[{"label":"Harika","sort_order":1,)"
                            R"("points":10},{"label":"Kötü","sort_order":3,"points":null}]},)"
                            R"({"question_text":"Tekrar gelir misiniz?","sort_order":3,"question_type":"general",)"
                            R"("answer_type":"choice","is_required":0,"options":[{"label":"Evet","sort_order":1,)"
                            R"("points":null}]}])"));
    const StandInReply stored = desk.server.get(QStringLiteral("/surveys/") + id, desk.token);
    // Compares only the keys that were sent, at every level, so ids added by the server do not
    // matter while a leftover question or option does.
    QCOMPARE(jsonText(asSent(sent, stored.member("survey"))), jsonText(sent));
    // One question was removed and one added, so the total is still 8.
    QCOMPARE(counters(), (QStringList{"4", "3", "8"}));

    // Deleted after its question, with its questions.
    QVERIFY(testenv::clickRowAction(page->list(), tileRow(page->list(), "Fön Memnuniyeti"), RowAction::remove));
    testenv::answerConfirmation(page, true);
    QTRY_COMPARE(tileRow(page->list(), "Fön Memnuniyeti"), -1);
    QVERIFY(settled());
    // Deleting the survey takes its two questions along, so 4, 3, 8 returns to 3, 2, 6.
    QCOMPARE(counters(), (QStringList{"3", "2", "6"}));
    QCOMPARE(desk.server.get(QStringLiteral("/surveys/") + id, desk.token).status, 404);
  }

  // Codes the editor does not offer are stored, shown as no choice, and come back unchanged.
  void unknownCodesSurviveAnEdit() {
    CareShellDesk desk;
    // Posted straight to the server, since these codes cannot be picked in the editor. It has to
    // happen before the page opens so that the first load already contains the survey.
    const StandInReply made = desk.server.post(
        QStringLiteral("/surveys"),
        ordered_json::parse(R"({"title":"Yeni Tip","sort_order":5,"is_active":1,"questions":[{"question_text":"NPS",)"
                            R"("sort_order":1,"question_type":"nps","answer_type":"scale","is_required":0,)"
                            R"("options":[{"label":"0-10","sort_order":1,"points":null}]}]})"),
        desk.token);
    QVERIFY(!made.refused());
    auto* page = desk.open<SurveysScreen>("ÜRÜN / HİZMET", "ANKET");
    QVERIFY(page);
    const int row = tileRow(page->list(), "Yeni Tip");
    QVERIFY(row >= 0);
    const QString id = QString::number(json::integerOr(page->list()->recordModel()->record(row), "id", 0));
    QVERIFY(testenv::clickRowAction(page->list(), row, RowAction::edit));
    auto* editor = testenv::shownDialog<SurveyFormDialog>(page);
    QVERIFY(editor);
    // An index of -1 means that no entry is selected. The combo must not fall back to its first
    // entry, or the save below would overwrite the stored code.
    QCOMPARE(editor->cards()[0]->typeChoice()->currentIndex(), -1);
    QCOMPARE(editor->cards()[0]->answerChoice()->currentIndex(), -1);
    // Only the text is changed, so both codes have to travel through the editor untouched.
    testenv::typeInto(editor->cards()[0]->textField(), "Bizi önerir misiniz?");
    QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
    QTRY_VERIFY(!testenv::shownDialog<SurveyFormDialog>(page, {}, 50));
    const StandInReply stored = desk.server.get(QStringLiteral("/surveys/") + id, desk.token);
    const ordered_json question = stored.member("survey")["questions"][0];
    QCOMPARE(jsonText(picked(question, {"question_text", "question_type", "answer_type"})),
             QStringLiteral(R"({"question_text":"Bizi önerir misiniz?","question_type":"nps","answer_type":"scale"})"));
  }
};

// The moc include below must follow the class, because the generated code for a Q_OBJECT class
// declared in a source file needs the full declaration.
TENVALO_TEST_MAIN(CustomerGroupsSurveysEndToEndTest)
#include "customer_groups_surveys.moc"
