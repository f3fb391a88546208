/*
 * Checks the editing state behind the survey form, from a new or loaded survey to the JSON body of
 * a save. The state holds question drafts by pointer and each question holds its options the same
 * way, so the tests edit the drafts in place and then ask beginSave() for the body. A successful
 * beginSave() also marks the state as saving, and further calls give nothing until failSave()
 * releases it. A refused save leaves an error text and can be tried again. Most bodies are
 * compared as dumped text, so the order of keys and the form of numbers count as well as the
 * values.
 */
#include "core/customers/survey_editor.h"
#include "support/json_text.h"
#include "support/runner/test_main.h"

namespace {

// The first question is regular except for points given as the text "2,5" with a decimal comma.
// The second mixes in values the form has to cope with: numbers sent as text, codes the selectors
// do not list and an empty option list.
const char* kLoaded = R"({"id":8,"title":"Memnuniyet","description":"Kısa","sort_order":3,"is_active":1,
  "question_count":2,"questions":[
  {"question_text":"Nasıldı?","sort_order":1,"question_type":"satisfaction","answer_type":"choice","is_required":1,
   "options":[{"label":"İyi","sort_order":1,"points":10},{"label":"Orta","sort_order":2,"points":"2,5"},
              {"label":"Kötü","sort_order":3,"points":null}]},
  {"question_text":"Eski tip","sort_order":"2","question_type":"legacy_nps","answer_type":"stars","is_required":"1",
   "options":[]}]})";

}  // namespace

class SurveyEditorTest : public QObject {
  Q_OBJECT
 private slots:
  void newSurveyStartsWithOneQuestion() {
    SurveyFormDialogState state;
    QVERIFY(!state.isEdit());
    QCOMPARE(state.dialogTitle(), QStringLiteral("Yeni Anket"));
    QCOMPARE(state.order, QStringLiteral("1"));
    QVERIFY(state.active);
    QCOMPARE(state.questions().size(), size_t(1));
    const QDraft& q = *state.questions()[0];
    QCOMPARE(SurveyFormDialogState::caption(0), QStringLiteral("Soru 1"));
    QCOMPARE(q.order, QStringLiteral("1"));
    // The index points into the list of selector entries, so looking up its label ties the default
    // code to what the user sees.
    QCOMPARE(surveyQuestionTypes()[q.questionTypeIndex()].label, QStringLiteral("Genel"));
    QCOMPARE(surveyAnswerTypes()[q.answerTypeIndex()].label, QStringLiteral("Seçenekli"));
    QVERIFY(!q.required);
    QCOMPARE(q.options().size(), size_t(1));
    QCOMPARE(q.options()[0]->order, QStringLiteral("1"));
    QVERIFY(q.options()[0]->label.isEmpty());
    QCOMPARE(state.savePath(), QStringLiteral("/surveys"));
  }

  // The whole nested body: key order, 1/0 flags, points as numbers or null.
  void exactNestedBody() {
    SurveyFormDialogState state;
    state.title = QStringLiteral("  Hizmet Anketi ");
    // A description of blanks only is sent as null, not as an empty string.
    state.desc = QStringLiteral("   ");
    state.order = QStringLiteral(" 2 ");
    state.active = false;
    QDraft& q = *state.questions()[0];
    q.text = QStringLiteral(" Memnun kaldınız mı? ");
    q.chooseQuestionType(QStringLiteral("service"));
    q.required = true;
    q.options()[0]->label = QStringLiteral(" Evet ");
    q.options()[0]->points = QStringLiteral("10");
    // The new draft is edited through the returned reference. Adding another option later does not
    // move it, because the list holds pointers.
    OptDraft& second = q.addOption();
    second.label = QStringLiteral("Kısmen");
    // Points accept a decimal comma and blanks around it, so this is sent as the number 2.5.
    second.points = QStringLiteral(" 2,5 ");
    OptDraft& third = q.addOption();
    third.label = QStringLiteral("Hayır");
    // An order has to be a whole number. "1.5" is not rounded and does not go back to the 3 the
    // option was created with; it is sent as 1.
    third.order = QStringLiteral("1.5");
    QDraft& text = state.addQuestion();
    text.text = QStringLiteral("Önerileriniz");
    // Choosing text answers hides the options but does not delete them. The untouched first option
    // is therefore still in the expected body, with an empty label, order 1 and null points.
    text.chooseAnswerType(QStringLiteral("text"));
    QVERIFY(!text.showsOptions());

    const std::optional<Json> body = state.beginSave();
    QVERIFY(body);
    // Building the body and entering the saving state happen in the same call.
    QVERIFY(state.saving());
    QCOMPARE(dumped(*body),
             QStringLiteral(
                 R"({"title":"Hizmet Anketi","description":null,"sort_order":2,"is_active":0,"questions":[)"
                 R"({"question_text":"Memnun kaldınız mı?","sort_order":1,"question_type":"service","answer_type":"choice","is_required":1,"options":[)"
                 R"({"label":"Evet","sort_order":1,"points":10},{"label":"Kısmen","sort_order":2,"points":2.5},{"label":"Hayır","sort_order":1,"points":null}]},)"
                 R"({"question_text":"Önerileriniz","sort_order":2,"question_type":"general","answer_type":"text","is_required":0,"options":[)"
                 R"({"label":"","sort_order":1,"points":null}]}]})"));
  }

  // Codes the selectors do not list, flags and points come back as they went out.
  void loadedSurveyRoundTrip() {
    SurveyFormDialogState state(parsed(kLoaded));
    QVERIFY(state.isEdit());
    QCOMPARE(state.dialogTitle(), QStringLiteral("Anket Düzenle"));
    QCOMPARE(state.order, QStringLiteral("3"));
    QCOMPARE(state.savePath(), QStringLiteral("/surveys/8"));
    const QDraft& legacy = *state.questions()[1];
    // -1 means the selector has no entry for the code. The code itself stays in the draft, which
    // is how legacy_nps and stars reach the body below unchanged.
    QCOMPARE(legacy.questionTypeIndex(), -1);
    QCOMPARE(legacy.answerTypeIndex(), -1);
    QVERIFY(!legacy.required);  // the text "1" is no flag
    QCOMPARE(legacy.options().size(), size_t(1));  // an empty list opens with one option
    // The field shows the text as it was loaded, comma included; it becomes the number 2.5 only
    // when the body is built.
    QCOMPARE(state.questions()[0]->options()[1]->points, QStringLiteral("2,5"));

    const std::optional<Json> body = state.beginSave();
    QVERIFY(body);
    // The orders and the flag differ in strictness: the second question's sort_order "2" is read
    // as 2, while its is_required "1" goes out as 0. Its body also gains the blank option that was
    // added on loading.
    QCOMPARE(dumped(*body),
             QStringLiteral(
                 R"({"title":"Memnuniyet","description":"Kısa","sort_order":3,"is_active":1,"questions":[)"
                 R"({"question_text":"Nasıldı?","sort_order":1,"question_type":"satisfaction","answer_type":"choice","is_required":1,"options":[)"
                 R"({"label":"İyi","sort_order":1,"points":10},{"label":"Orta","sort_order":2,"points":2.5},{"label":"Kötü","sort_order":3,"points":null}]},)"
                 R"({"question_text":"Eski tip","sort_order":2,"question_type":"legacy_nps","answer_type":"stars","is_required":0,"options":[)"
                 R"({"label":"","sort_order":1,"points":null}]}]})"));
  }

  void loadedDefaults() {
    // Almost everything is left out, so each check below shows the value a missing member gets.
    // The id is given as text.
    SurveyFormDialogState state(parsed(R"({"id":"5","questions":[{"options":[{"label":"A"}]}]})"));
    QCOMPARE(state.order, QStringLiteral("1"));
    QVERIFY(!state.active);  // a missing flag is passive
    const QDraft& q = *state.questions()[0];
    QCOMPARE(q.order, QStringLiteral("1"));
    QCOMPARE(q.questionType, QStringLiteral("general"));
    QCOMPARE(q.answerType, QStringLiteral("choice"));
    QCOMPARE(q.options()[0]->order, QStringLiteral("1"));
    QCOMPARE(q.options()[0]->points, QString());
    // A loaded survey with an empty question list opens with one question, as a new one does.
    QCOMPARE(SurveyFormDialogState(parsed(R"({"id":1,"questions":[]})")).questions().size(), size_t(1));
  }

  void typedOrdersAndPoints_data() {
    QTest::addColumn<QString>("order");
    QTest::addColumn<QString>("points");
    QTest::addColumn<QString>("option");  // the option as sent; empty: the save is refused
    QTest::newRow("whole numbers") << "4" << "10" << R"({"label":"","sort_order":4,"points":10})";
    QTest::newRow("blanks around") << " 4 " << " 7,25 " << R"({"label":"","sort_order":4,"points":7.25})";
    // Blank points mean none and are sent as null, unlike a typed 0 in the next row. A blank order
    // becomes 1.
    QTest::newRow("blank order and points") << "" << "  " << R"({"label":"","sort_order":1,"points":null})";
    // An unreadable order never refuses the save in these rows, it becomes 1; unreadable points do
    // refuse it.
    QTest::newRow("fraction and letters as order") << "2,5" << "0" << R"({"label":"","sort_order":1,"points":0})";
    QTest::newRow("letters as order") << "ikinci" << "-1" << R"({"label":"","sort_order":1,"points":-1})";
    QTest::newRow("points with letters") << "1" << "10 puan" << "";
    QTest::newRow("points with two separators") << "1" << "1,2,3" << "";
    // Number parsers commonly accept "inf", but JSON has no way to write it, so it has to be
    // refused before the body is built.
    QTest::newRow("points that are not finite") << "1" << "inf" << "";
  }
  void typedOrdersAndPoints() {
    QFETCH(QString, order);
    QFETCH(QString, points);
    QFETCH(QString, option);
    SurveyFormDialogState state;
    state.title = QStringLiteral("Anket");
    // The reference is kept so that its address can be compared with unreadablePoints() below.
    OptDraft& typed = *state.questions()[0]->options()[0];
    typed.order = order;
    typed.points = points;
    const std::optional<Json> body = state.beginSave();
    if (option.isEmpty()) {
      QVERIFY(!body);
      QVERIFY(!state.saving());  // "Kaydet" works again
      // Positions in the message count from 1, so question 0 and option 0 are named as the first
      // ones.
      QCOMPARE(state.error(), std::optional<QString>("1. soru, 1. seçenek puanı: Geçerli bir sayı girin."));
      // The state points at the very draft that was refused, not at a copy, so the form can find
      // the matching field.
      QCOMPARE(state.unreadablePoints(), &typed);
      return;
    }
    QVERIFY(body);
    QCOMPARE(dumped((*body)["questions"][0]["options"][0]), option);
  }

  void saveRefusalsAndRetry() {
    SurveyFormDialogState state;
    state.title = QStringLiteral("   ");
    QVERIFY(!state.beginSave());
    QCOMPARE(state.error(), std::optional<QString>("Anket başlığı gerekli"));
    QVERIFY(!state.saving());
    state.title = QStringLiteral("Anket");
    // A save that succeeds in building its body also clears the error of the refused one before
    // it.
    QVERIFY(state.beginSave());
    QVERIFY(!state.error());
    QVERIFY(!state.beginSave());  // one save at a time
    // A failed save ends the saving state and shows the server's text, but keeps what was typed so
    // that the same save can be sent again.
    state.failSave(QStringLiteral("Sunucu hatası"));
    QVERIFY(!state.saving());
    QCOMPARE(state.error(), std::optional<QString>("Sunucu hatası"));
    QCOMPARE(state.title, QStringLiteral("Anket"));
    QVERIFY(state.beginSave());
  }

  // Adding and removing touches only the one draft: the others keep their address and their texts.
  void incrementalEdits() {
    SurveyFormDialogState state;
    state.addQuestion();
    state.addQuestion();
    // Plain addresses of the drafts are taken here to prove later that adding and removing does
    // not replace them.
    QDraft* first = state.questions()[0].get();
    QDraft* middle = state.questions()[1].get();
    QDraft* last = state.questions()[2].get();
    first->text = QStringLiteral("yazılıyor");
    QDraft& fourth = state.addQuestion();
    QCOMPARE(fourth.order, QStringLiteral("4"));
    QCOMPARE(state.questions()[0].get(), first);
    QCOMPARE(first->text, QStringLiteral("yazılıyor"));
    QCOMPARE(state.countText(), QStringLiteral("4 Soru Eklendi"));

    // Removal returns the position the draft had. The second call finds nothing and gives -1, and
    // from here on the pointer is used only as an address to look up, not to read from.
    QCOMPARE(state.removeQuestion(middle), 1);
    QCOMPARE(state.removeQuestion(middle), -1);
    // The last draft moves from position 2 to 1, so its caption becomes "Soru 2" while its typed
    // order stays 3.
    QCOMPARE(state.indexOf(last), 1);
    QCOMPARE(state.caption(state.indexOf(last)), QStringLiteral("Soru 2"));
    QCOMPARE(last->order, QStringLiteral("3"));  // nothing renumbered

    OptDraft* option = first->options()[0].get();
    option->label = QStringLiteral("Evet");
    QCOMPARE(first->addOption().order, QStringLiteral("2"));
    QCOMPARE(first->addOption().order, QStringLiteral("3"));
    QCOMPARE(first->options()[0].get(), option);
    QCOMPARE(first->removeOption(option), 0);
    // The list moves up after each removal, so position 0 is now the option added second, and in
    // the next line the one added third.
    QCOMPARE(first->removeOption(first->options()[0].get()), 0);
    QCOMPARE(first->removeOption(first->options()[0].get()), 0);
    QVERIFY(first->options().empty());  // a question may keep no option

    // These three are what is left after the middle one went, so the form ends up with no
    // question.
    for (QDraft* q : {first, last, &fourth}) state.removeQuestion(q);
    state.title = QStringLiteral("Boş");
    const auto body = state.beginSave();
    QVERIFY(body);
    // The blank question is added only on opening. A list emptied by the user is sent as an empty
    // array.
    QCOMPARE(dumped((*body)["questions"]), QStringLiteral("[]"));
  }

  void selectorChoicesWithoutValue() {
    QDraft q;
    // Values other than the defaults are set first, so that the reset is visible.
    q.chooseQuestionType(QStringLiteral("satisfaction"));
    q.chooseAnswerType(QStringLiteral("rating"));
    // A selector choice without a value goes back to the default code; it does not keep the
    // previous one.
    q.chooseQuestionType(std::nullopt);
    q.chooseAnswerType(std::nullopt);
    QCOMPARE(q.questionType, QStringLiteral("general"));
    QCOMPARE(q.answerType, QStringLiteral("choice"));
  }
};

TENVALO_TEST_APPLESS_MAIN(SurveyEditorTest)
#include "survey_editor.moc"
