// The survey editor against a scripted server: the nested body it sends, codes it does not know
// kept as they came, edits that leave the other editors alone, and its refusals.
#include "views/customers/survey_form_dialog.h"

#include "support/fake_http_server.h"
#include "support/runner/test_main.h"
#include "support/test_env.h"
#include "support/ui/list_pages.h"
#include "support/ui/shot.h"
#include "support/ui/widgets.h"
#include "tenvalo_app.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

#include <memory>

namespace {

// Opens the survey editor dialog on a fake HTTP server and checks what it shows, the exact JSON it
// sends and when it closes. Each test builds its own Editor, which wires the server, an
// AuthService pointed at it and the dialog together, then waits for the window. A test types or
// clicks into the cards, scripts a reply with server.on() where a save has to go through, and
// presses save(). That click returns before the reply is in, so saved() has to come before the
// test reads writes().
struct Editor {
  testenv::Sandbox sandbox;
  FakeHttpServer server;
  std::unique_ptr<AuthService> auth;
  QWidget host;
  // Becomes null if the dialog is destroyed some other way, so the delete in the destructor then
  // does nothing.
  QPointer<SurveyFormDialog> dialog;

  // Without a survey the dialog starts a new one and saves by POST; with one it edits that survey
  // and saves by PUT to its id.
  explicit Editor(std::optional<Json> survey = std::nullopt) {
    auth = sandbox.auth(server.baseUrl());
    testenv::showAt(&host);
    dialog = new SurveyFormDialog(*auth, std::move(survey), &host);
    dialog->open();
    // Aborts instead of using QVERIFY, which would normally just return from the constructor and
    // let the test go on with a dialog that is not showing.
    if (!QTest::qWaitForWindowExposed(dialog)) qFatal("no editor");
    // Focus checks through QApplication::focusWidget() need an active window. The result of the
    // wait below is dropped, so a window that does not become active does not stop the tests that
    // never look at focus.
    dialog->activateWindow();
    (void)QTest::qWaitForWindowActive(dialog);
  }
  // Runs before the members are destroyed, so the dialog goes while its parent host and the
  // AuthService it was given still exist.
  ~Editor() { delete dialog; }
  // Looks the card up by its present position on every call, so after a removal the same index can
  // mean another question. An index past the end gives null.
  QuestionCard* card(int i) const { return dialog->cards().value(i); }
  QList<LoggedRequest> writes() const { return testenv::writesTo(server); }
  void save() { QTest::mouseClick(dialog->saveButton(), Qt::LeftButton); }
  // Saved and closed with true.
  bool saved() {
    // The dialog hides once the reply has been handled, so the result is read after that wait. If
    // it is still visible when the wait runs out, the result is not looked at and the answer is
    // false.
    return testenv::waitFor([this] { return !dialog->isVisible(); }) && dialog->result() == QDialog::Accepted;
  }
};

// Stands in for a user's pick: setCurrentIndex() alone does not emit activated(). The index is set
// first, so a slot that reads the combo box sees the new entry.
void pickChoice(QComboBox* combo, int index) {
  combo->setCurrentIndex(index);
  emit combo->activated(index);
}

QStringList captions(const SurveyFormDialog& dialog) {
  QStringList out;
  for (QuestionCard* card : dialog.cards()) out << card->caption()->text();
  return out;
}

// Reads the text in the fields, not the parsed state, so it shows what a user would see.
QStringList orders(const SurveyFormDialog& dialog) {
  QStringList out;
  for (QuestionCard* card : dialog.cards()) out << card->orderField()->text();
  return out;
}

}  // namespace

class SurveyFormDialogTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { TenvaloApp::prepareApplication(); }

  void newSurveyStartsWithOneQuestion() {
    Editor e;
    SurveyFormDialog& d = *e.dialog;
    QCOMPARE(d.title(), QStringLiteral("Yeni Anket"));
    QCOMPARE(d.width(), 900);
    // 720 * 0.88 is 633.6 and int() cuts the fraction, so the expected height is 633.
    QCOMPARE(d.height(), int(720 * 0.88));
    // Asks the dialog for its own focus child, which does not depend on the window being active.
    QCOMPARE(d.focusWidget(), d.titleField());
    QCOMPARE(d.titleField()->placeholderText(), QStringLiteral("Örn: Müşteri Memnuniyeti Araştırması 2024"));
    QCOMPARE(d.orderField()->text(), QStringLiteral("1"));
    QVERIFY(d.activeBox()->isChecked());
    QCOMPARE(d.countLabel()->text(), QStringLiteral("1 Soru Eklendi"));
    QCOMPARE(captions(d), QStringList{"Soru 1"});
    QuestionCard* q = e.card(0);
    QCOMPARE(q->orderField()->text(), QStringLiteral("1"));
    QCOMPARE(q->typeChoice()->currentText(), QStringLiteral("Genel"));
    QCOMPARE(q->answerChoice()->currentText(), QStringLiteral("Seçenekli"));
    QVERIFY(!q->requiredBox()->isChecked());
    QVERIFY(q->optionsSection()->isVisible());
    // A new question comes with one blank option, so the list is not empty even before "add
    // option" is pressed.
    QCOMPARE(q->optionRows().size(), 1);
    QCOMPARE(q->optionRows()[0]->labelField()->text(), QString());
    QCOMPARE(q->optionRows()[0]->orderField()->text(), QStringLiteral("1"));
    QCOMPARE(q->optionRows()[0]->pointsField()->text(), QString());
    QVERIFY(!d.errorLabel()->isVisible());
    testenv::shot(e.dialog, "survey_editor_new");
  }

  // Keys in order, flags 1/0, orders as whole numbers (1 when not one), points a number or null,
  // a hidden option list sent all the same, a blank description as null.
  void bodyOfANewSurvey() {
    Editor e;
    SurveyFormDialog& d = *e.dialog;
    // The blanks around the title, the order, the question text, the option label and the points
    // are all absent from the body expected below.
    testenv::typeInto(d.titleField(), " Memnuniyet 2024 ");
    testenv::typeInto(d.orderField(), " 2 ");
    // The box starts checked, so one press of Space turns it off and the body carries
    // "is_active":0.
    QTest::keyClick(d.activeBox(), Qt::Key_Space);
    testenv::typeInto(d.descriptionField(), "   ");

    QuestionCard* first = e.card(0);
    testenv::typeInto(first->textField(), " Nasıldı? ");
    // "x" is not a whole number, so this order goes out as 1.
    testenv::typeInto(first->orderField(), "x");
    // Entry 1 of the type selector is sent as "satisfaction"; the second question keeps entry 0,
    // which is sent as "general".
    pickChoice(first->typeChoice(), 1);
    QTest::keyClick(first->requiredBox(), Qt::Key_Space);
    testenv::typeInto(first->optionRows()[0]->labelField(), " İyi ");
    // A comma works as the decimal separator: " 2,5 " is sent as the number 2.5.
    testenv::typeInto(first->optionRows()[0]->pointsField(), " 2,5 ");
    // One option is there from the start, so two clicks make three, and the new rows get the
    // orders 2 and 3 from their position.
    QTest::mouseClick(first->addOptionButton(), Qt::LeftButton);
    QTest::mouseClick(first->addOptionButton(), Qt::LeftButton);
    QCOMPARE(first->optionRows().size(), 3);
    QCOMPARE(first->optionRows()[1]->orderField()->text(), QStringLiteral("2"));
    QCOMPARE(first->optionRows()[2]->orderField()->text(), QStringLiteral("3"));
    testenv::typeInto(first->optionRows()[1]->labelField(), "Kötü");
    testenv::typeInto(first->optionRows()[2]->labelField(), "Orta");
    // "1.5" reads as a number but not as a whole one, so it falls back to 1. That ties with the
    // first option, yet "Orta" stays last in the body, because options are sent in row order and
    // not sorted by their order field.
    testenv::typeInto(first->optionRows()[2]->orderField(), "1.5");
    testenv::typeInto(first->optionRows()[2]->pointsField(), "10");

    QTest::mouseClick(d.addQuestionButton(), Qt::LeftButton);
    QuestionCard* second = e.card(1);
    QCOMPARE(second->orderField()->text(), QStringLiteral("2"));
    // Entry 1 of the answer selector is "text", which hides the options without dropping them: the
    // blank option still appears in the body.
    pickChoice(second->answerChoice(), 1);
    QVERIFY(!second->optionsSection()->isVisible());
    QCOMPARE(d.countLabel()->text(), QStringLiteral("2 Soru Eklendi"));

    // The reply has to be scripted before the click, or the save would find no answer prepared for
    // this route.
    e.server.on("POST", "/api/surveys", FakeReply{});
    e.save();
    QVERIFY(e.saved());
    // Checked before the first write is indexed, and it also shows that one click sends one
    // request.
    QCOMPARE(e.writes().size(), 1);
    QCOMPARE(e.writes()[0].target, QByteArray("/api/surveys"));
    // Compares raw bytes, so the order of the keys and the form of the numbers count too: 10 must
    // not turn into 10.0.
    QCOMPARE(e.writes()[0].body,
             QByteArray(R"({"title":"Memnuniyet 2024","description":null,"sort_order":2,"is_active":0,"questions":[)"
                        R"({"question_text":"Nasıldı?","sort_order":1,"question_type":"satisfaction",)"
                        R"("answer_type":"choice","is_required":1,"options":[)"
                        R"({"label":"İyi","sort_order":1,"points":2.5},{"label":"Kötü","sort_order":2,"points":null},)"
                        R"({"label":"Orta","sort_order":1,"points":10}]},)"
                        R"({"question_text":"","sort_order":2,"question_type":"general","answer_type":"text",)"
                        R"("is_required":0,"options":[{"label":"","sort_order":1,"points":null}]}]})"));
  }

  // Codes the selectors do not list show no entry and go back as they came, with the rest of the
  // survey as it was read.
  void unknownCodesGoBackUnchanged() {
    // "nps" and "scale" are codes the selectors do not list. The flags arrive as true and must
    // leave as 1, the form a new survey uses.
    Editor e(Json::parse(R"({"id":5,"title":"Eski","description":"Kısa","sort_order":3,"is_active":true,)"
                         R"("questions":[{"question_text":"Puanınız","sort_order":4,"question_type":"nps",)"
                         R"("answer_type":"scale","is_required":true,"options":[{"label":"A","sort_order":2,)"
                         R"("points":3}]}]})"));
    SurveyFormDialog& d = *e.dialog;
    QCOMPARE(d.title(), QStringLiteral("Anket Düzenle"));
    QCOMPARE(d.orderField()->text(), QStringLiteral("3"));
    QuestionCard* q = e.card(0);
    // Index -1 means that no entry is selected. Falling back to entry 0 instead would show, and
    // later save, a code the survey never had.
    QCOMPARE(q->typeChoice()->currentIndex(), -1);
    QCOMPARE(q->answerChoice()->currentIndex(), -1);
    // An unknown answer type hides the options like "text" does, though the option row exists and
    // is sent back.
    QVERIFY(!q->optionsSection()->isVisible());
    QCOMPARE(q->optionRows()[0]->pointsField()->text(), QStringLiteral("3"));
    e.server.on("PUT", "/api/surveys/5", FakeReply{});
    e.save();
    QVERIFY(e.saved());
    QCOMPARE(e.writes()[0].method, QByteArray("PUT"));
    // The id goes into the path; the body expected below has no "id" key.
    QCOMPARE(e.writes()[0].target, QByteArray("/api/surveys/5"));
    QCOMPARE(e.writes()[0].body,
             QByteArray(R"({"title":"Eski","description":"Kısa","sort_order":3,"is_active":1,"questions":[)"
                        R"({"question_text":"Puanınız","sort_order":4,"question_type":"nps","answer_type":"scale",)"
                        R"("is_required":1,"options":[{"label":"A","sort_order":2,"points":3}]}]})"));
  }

  // What a loaded survey lacks is filled in: a question when there is none, an option when a
  // question has none, the order 1 when it is missing.
  void loadedSurveyGapsAreFilled() {
    // Here the survey and its question both lack "sort_order", and the question's option list is
    // empty.
    Editor e(Json::parse(R"({"id":2,"title":"A","is_active":0,"questions":[{"question_text":"B","options":[]}]})"));
    QCOMPARE(e.dialog->orderField()->text(), QStringLiteral("1"));
    QVERIFY(!e.dialog->activeBox()->isChecked());
    QCOMPARE(e.card(0)->orderField()->text(), QStringLiteral("1"));
    QCOMPARE(e.card(0)->optionRows().size(), 1);
    // Filling in a question happens on loading only: removingQuestions() ends with an editor that
    // has none and saves it that way.
    Editor empty(Json::parse(R"({"id":3,"title":"C","questions":[]})"));
    QCOMPARE(captions(*empty.dialog), QStringList{"Soru 1"});
  }

  // Typing goes on in the same field, with its caret, while questions and options come and go
  // elsewhere.
  void editsLeaveTheFieldBeingTypedIn() {
    Editor e;
    SurveyFormDialog& d = *e.dialog;
    // A QPointer, so a rebuilt card would show up as null at the QVERIFY below and not as a
    // dangling pointer.
    QPointer<QLineEdit> field = e.card(0)->textField();
    field->setFocus();
    QTest::keyClicks(field, "Ne sik");
    // Puts the caret after "Ne ", so that typing "kadar" later gives "Ne kadarsik". A caret that
    // had jumped to the end would give "Ne sikkadar".
    field->setCursorPosition(3);
    // Uses click() and not a mouse event, because a real press could move the focus to the button,
    // and the test is about the focus staying put.
    d.addQuestionButton()->click();
    d.addQuestionButton()->click();
    e.card(1)->addOptionButton()->click();
    e.card(0)->addOptionButton()->click();
    // Empties the third question's options first; removing the second question then moves that
    // card to index 1, where the last check finds it without options.
    e.card(2)->optionRows()[0]->removeButton()->click();
    e.card(1)->removeButton()->click();
    QVERIFY(field);
    QCOMPARE(e.card(0)->textField(), field.data());
    QCOMPARE(QApplication::focusWidget(), field.data());
    QCOMPARE(field->cursorPosition(), 3);
    QTest::keyClicks(field, "kadar");
    QCOMPARE(field->text(), QStringLiteral("Ne kadarsik"));
    // The state behind the form has to follow the typing as well, not just the widget.
    QCOMPARE(e.dialog->state().questions()[0]->text, QStringLiteral("Ne kadarsik"));
    QCOMPARE(e.card(0)->optionRows().size(), 2);
    QVERIFY(e.card(1)->optionRows().isEmpty());
  }

  // Tab runs down the form as shown, through questions and options added after it opened, and
  // only then to "Kapat" and "Kaydet".
  void tabFollowsWhatWasAdded() {
    Editor e;
    SurveyFormDialog& d = *e.dialog;
    d.addQuestionButton()->click();
    e.card(0)->addOptionButton()->click();
    // Tab passes over hidden widgets, so the added card and option row have to be visible before
    // the walk starts.
    QTRY_VERIFY(e.card(1)->isVisible() && e.card(0)->optionRows().last()->isVisible());
    // Sends Tab to whatever has the focus now, so each call carries on from where the last one
    // ended.
    const auto tabToNext = [] {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      return QApplication::focusWidget();
    };
    // Walks past stops that are not line edits, such as the selectors and check boxes, until it
    // meets a line edit or the close button. Eight presses are the limit, so a broken tab order
    // ends in null and a failed comparison, not an endless loop.
    const auto nextField = [&]() -> QWidget* {
      for (int i = 0; i < 8; ++i)
        if (QWidget* w = tabToNext(); qobject_cast<QLineEdit*>(w) || w == d.closeButton()) return w;
      return nullptr;
    };
    e.card(0)->optionRows().last()->pointsField()->setFocus();
    QCOMPARE(nextField(), e.card(1)->textField());
    QCOMPARE(nextField(), e.card(1)->orderField());
    QCOMPARE(nextField(), e.card(1)->optionRows()[0]->labelField());
    // Jumps to the last input of the form, from where the next stop that counts has to be the
    // close button.
    e.card(1)->optionRows()[0]->pointsField()->setFocus();
    QCOMPARE(nextField(), static_cast<QWidget*>(d.closeButton()));
    // A single Tab this time, so nothing may sit between the two buttons.
    QCOMPARE(tabToNext(), static_cast<QWidget*>(d.saveButton()));
  }

  // Removing a question renumbers only the captions; removing all sends an empty list.
  void removingQuestions() {
    Editor e;
    SurveyFormDialog& d = *e.dialog;
    testenv::typeInto(d.titleField(), "Anket");
    d.addQuestionButton()->click();
    d.addQuestionButton()->click();
    QCOMPARE(orders(d), (QStringList{"1", "2", "3"}));
    // Taking out the middle question leaves the orders 1 and 3 as they were, while the captions
    // close up to 1 and 2.
    QTest::mouseClick(e.card(1)->removeButton(), Qt::LeftButton);
    QCOMPARE(captions(d), (QStringList{"Soru 1", "Soru 2"}));
    QCOMPARE(orders(d), (QStringList{"1", "3"}));
    QCOMPARE(d.countLabel()->text(), QStringLiteral("2 Soru Eklendi"));
    d.addQuestionButton()->click();
    // A new question takes the count plus one as its order: two are left, so it gets 3, and the
    // duplicate 3 is accepted. The highest order plus one would have given 4.
    QCOMPARE(orders(d), (QStringList{"1", "3", "3"}));
    while (!d.cards().isEmpty()) QTest::mouseClick(e.card(0)->removeButton(), Qt::LeftButton);
    // The loop above removes index 0 each time because the cards move up as the list shrinks.
    QCOMPARE(d.countLabel()->text(), QStringLiteral("0 Soru Eklendi"));
    e.save();
    QVERIFY(e.saved());
    QCOMPARE(e.writes()[0].body,
             QByteArray(R"({"title":"Anket","description":null,"sort_order":1,"is_active":1,"questions":[]})"));
  }

  // A blank title and unreadable points are refused in red; nothing is sent and "Kaydet" works again.
  void refusedBeforeSending_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("points");
    QTest::addColumn<QString>("error");
    // The points stay empty in this row, so the title is the sole reason for the refusal.
    QTest::newRow("blank title") << "   "
                                 << ""
                                 << "Anket başlığı gerekli";
    QTest::newRow("letters") << "Anket"
                             << "iyi"
                             << "1. soru, 1. seçenek puanı: Geçerli bir sayı girin.";
    // One comma is a decimal separator, as in "2,5"; a second one makes the text unreadable, and
    // it is refused rather than cut to 2.5.
    QTest::newRow("two separators") << "Anket"
                                    << "2,5,1"
                                    << "1. soru, 1. seçenek puanı: Geçerli bir sayı girin.";
  }
  void refusedBeforeSending() {
    QFETCH(QString, title);
    QFETCH(QString, points);
    QFETCH(QString, error);
    Editor e;
    SurveyFormDialog& d = *e.dialog;
    testenv::typeInto(d.titleField(), title);
    QLineEdit* pointsField = e.card(0)->optionRows()[0]->pointsField();
    testenv::typeInto(pointsField, points);
    e.save();
    // Read without waiting, since the dialog refuses within the click itself and no reply is
    // involved.
    QCOMPARE(d.error(), error);
    QVERIFY(d.errorLabel()->isVisible());
    QCOMPARE(d.errorLabel()->property("role").toString(), QStringLiteral("error"));
    QCOMPARE(d.saveButton()->text(), QStringLiteral("Kaydet"));
    QVERIFY(d.isVisible());
    QCOMPARE(d.titleField()->text(), title);
    // Both sides are booleans: the mark has to be there exactly when the row gave points, so a
    // blank title must not mark the points field.
    QCOMPARE(pointsField->property("hasError").toString() == "true", !points.isEmpty());
    if (!points.isEmpty()) QCOMPARE(QApplication::focusWidget(), pointsField);
    // Comes before the check for no writes, which could otherwise pass merely because a request
    // was still on its way.
    testenv::requestsAnswered();
    QVERIFY(e.writes().isEmpty());

    // Mended, the next "Kaydet" sends.
    testenv::typeInto(d.titleField(), "Anket");
    testenv::typeInto(pointsField, "4");
    // Typing clears the mark by itself, before the next save checks the value again.
    QCOMPARE(pointsField->property("hasError").toString(), QStringLiteral("false"));
    e.save();
    QVERIFY(e.saved());
    // The count runs from the start of the test, so one write also proves that the refused attempt
    // sent nothing.
    QCOMPARE(e.writes().size(), 1);
  }

  // The server's refusal shows in red and keeps every input; taps during the save send nothing.
  void refusedSaveKeepsTheInput() {
    Editor e;
    SurveyFormDialog& d = *e.dialog;
    // The delay keeps the save open for 300 ms, so the second click and the Return key below fall
    // in the middle of it.
    e.server.on(
        "POST", "/api/surveys",
        FakeReply{.status = 422,
                  .body = R"({"success":false,"message":"1. soru: 1. seçenek: Puan bir sayı ya da boş olmalı."})",
                  .delayMs = 300});
    testenv::typeInto(d.titleField(), "Anket");
    testenv::typeInto(e.card(0)->textField(), "Nasıldı?");
    e.save();
    // The caption changes within the click, which makes it a sign that the save is running.
    QCOMPARE(d.saveButton()->text(), QStringLiteral("…"));
    e.save();
    QTest::keyClick(d.titleField(), Qt::Key_Return);
    QTRY_COMPARE(d.error(), QStringLiteral("1. soru: 1. seçenek: Puan bir sayı ya da boş olmalı."));
    QVERIFY(d.errorLabel()->isVisible());
    QCOMPARE(d.saveButton()->text(), QStringLiteral("Kaydet"));
    QCOMPARE(e.writes().size(), 1);
    QCOMPARE(d.titleField()->text(), QStringLiteral("Anket"));
    QCOMPARE(e.card(0)->textField()->text(), QStringLiteral("Nasıldı?"));
    QVERIFY(d.isVisible());

    // Takes the place of the refusal scripted for the same route, so the same dialog can now save.
    e.server.on("POST", "/api/surveys", FakeReply{});
    e.save();
    QVERIFY(e.saved());
    // One refused write and one accepted; the taps during the first save added none.
    QCOMPARE(e.writes().size(), 2);
  }

  // Enter and Escape close nothing; "Kapat" and × close with false and send nothing.
  void onlyTheCloseButtonsClose_data() {
    QTest::addColumn<bool>("icon");
    QTest::newRow("Kapat") << false;
    QTest::newRow("close icon") << true;
  }
  void onlyTheCloseButtonsClose() {
    QFETCH(bool, icon);
    Editor e;
    SurveyFormDialog& d = *e.dialog;
    // Some input is present, so a key that closed or reset the form would lose it and be noticed.
    testenv::typeInto(d.titleField(), "Anket");
    // The casts give the braced list one element type, which the loop needs to deduce it from
    // different widget classes.
    for (QWidget* field : {static_cast<QWidget*>(d.titleField()), static_cast<QWidget*>(d.orderField()),
                           static_cast<QWidget*>(e.card(0)->textField()),
                           static_cast<QWidget*>(e.card(0)->optionRows()[0]->pointsField())}) {
      QTest::keyClick(field, Qt::Key_Return);
      QTest::keyClick(field, Qt::Key_Escape);
    }
    QVERIFY(d.isVisible());
    QCOMPARE(d.titleField()->text(), QStringLiteral("Anket"));
    QTest::mouseClick(icon ? static_cast<QWidget*>(d.headerCloseButton()) : d.closeButton(), Qt::LeftButton);
    // A dialog that was never finished already has the result 0, which equals Rejected, so the
    // result means something only after the dialog is gone.
    QTRY_VERIFY(!d.isVisible());
    QCOMPARE(d.result(), int(QDialog::Rejected));
    QVERIFY(e.writes().isEmpty());
  }
};

// The .moc include below is needed because the Q_OBJECT class is declared in this .cpp file and
// not in a header.
TENVALO_TEST_MAIN(SurveyFormDialogTest)
#include "survey_form_dialog.moc"
