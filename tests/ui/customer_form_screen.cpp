// The customer form against a scripted server: the body of a new and of an edited customer, the
// checks before saving, a failed load that cannot save, and the custom questions tab.
#include "views/customers/customer_form_screen.h"

#include "core/async.h"
#include "support/fake_http_server.h"
#include "support/runner/test_main.h"
#include "support/test_env.h"
#include "support/ui/list_pages.h"
#include "support/ui/shot.h"
#include "support/ui/widgets.h"
#include "support/ui/snack_bars.h"
#include "tenvalo_app.h"
#include "ui/buttons.h"
#include "ui/form_kit.h"
#include "views/customers/form_items_tab.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>

#include <memory>

namespace {

// One customer form open over an empty page, with its own server and the answer it closes with.
// The coroutine in open() uses auth and page and writes result, so they have to outlive it; the
// destructor waits for that. form is a QPointer because the dialog can be gone while a test still
// holds this struct.
struct Form {
  testenv::Sandbox sandbox;
  FakeHttpServer server;
  std::unique_ptr<AuthService> auth;
  std::unique_ptr<QWidget> page;
  std::optional<bool> result;
  QPointer<CustomerFormScreen> form;

  // With an id, the server is first given `stored` and `status` as its answer, and the constructor
  // returns once the load has ended. Without one, nothing is scripted and there is no load to wait
  // for.
  explicit Form(std::optional<qint64> id, const QByteArray& stored = {}, int status = 200) {
    if (id) server.onJson("GET", "/api/customers/" + QByteArray::number(*id), stored, status);
    auth = sandbox.auth(server.baseUrl());
    page = std::make_unique<QWidget>();
    testenv::showAt(page.get());
    // Not awaited: the task ends when the form closes, and the constructor has to go on and find
    // the form while it is open.
    startDetached(open(id));
    form = testenv::shownDialog<CustomerFormScreen>(page.get());
    // QVERIFY would only return from this constructor and let the test go on with a null form;
    // qFatal ends the program.
    if (!form) qFatal("no form");
    // Leaving the loading view is enough, whether for the form or for the error view, so tests of
    // a failed load get through here too.
    if (id && !testenv::waitFor([this] { return form->views()->currentWidget() != form->loadingView(); }))
      qFatal("no load");
  }
  // result stays empty as long as the form is open, then holds true after a save and false after
  // the close icon.
  QCoro::Task<void> open(std::optional<qint64> id) {
    result = co_await CustomerFormScreen::showAsDialog(*auth, page.get(), id);
  }
  // Closes a form the test left open, then lets events run until open() has written result.
  // Otherwise the coroutine could resume on members already destroyed.
  ~Form() {
    if (form) form->reject();
    (void)testenv::waitFor([this] { return result.has_value(); });
  }
  QList<LoggedRequest> writes() const { return testenv::writesTo(server); }
  void pressEnterEverywhere() {
    for (QLineEdit* field : form->findChildren<QLineEdit*>()) {
      // Fields on the tabs not in front are hidden and skipped, so a caller who means every field
      // goes through the tabs one by one.
      if (!field->isVisibleTo(form)) continue;
      QTest::keyClick(field, Qt::Key_Return);
    }
  }
};

}  // namespace

class CustomerFormScreenTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { TenvaloApp::prepareApplication(); }

  // Only a name and a phone: the defaults of a new customer, in the body's order. Enter in any
  // field presses nothing.
  void newCustomerBody() {
    Form f(std::nullopt);
    QCOMPARE(f.form->titleLabel()->text(), QStringLiteral("Yeni Müşteri Ekle"));
    QCOMPARE(f.form->saveButton()->label(), QStringLiteral("Kaydet"));
    QCOMPARE(f.form->tabs()->count(), 5);
    QCOMPARE(f.form->tabs()->tabText(3), QStringLiteral("Müşteri Formu"));
    QVERIFY(f.form->activeBox()->isChecked());
    QVERIFY(f.form->smsBox()->isChecked() && f.form->whatsappBox()->isChecked() && f.form->emailBox()->isChecked());
    QVERIFY(!f.form->specialDaysBox()->isChecked());
    // The outer blanks are typed on purpose: the body below has the name without them.
    testenv::typeInto(f.form->nameField(), " Ece Demir ");
    // The letter is dropped and the digits 5321112233999 are cut to 5321112233; the body puts +90
    // before them.
    testenv::typeInto(f.form->phoneField(), "532a1112233999");  // digits only, ten at most
    QCOMPARE(f.form->phoneField()->text(), QStringLiteral("5321112233"));
    for (int tab = 0; tab < 5; ++tab) {
      f.form->tabs()->setCurrentIndex(tab);
      f.pressEnterEverywhere();
    }
    QVERIFY(f.form->isVisible());
    QVERIFY(f.writes().isEmpty());
    f.form->tabs()->setCurrentIndex(0);
    testenv::shot(f.form, "customer_form_new");
    QTest::mouseClick(f.form->saveButton(), Qt::LeftButton);
    QTRY_VERIFY(f.result.has_value());
    QVERIFY(*f.result);
    QCOMPARE(f.writes().size(), 1);
    QCOMPARE(f.writes()[0].method, QByteArray("POST"));
    QCOMPARE(f.writes()[0].target, QByteArray("/api/customers"));
    // Compared as bytes, so a change in the order of the keys fails as well. A city and district
    // nobody chose go out as null, while text fields left blank go out as empty strings.
    QCOMPARE(f.writes()[0].body,
             QByteArray(R"({"full_name":"Ece Demir","phone":"+905321112233","identity_no":"","customer_code":"",)"
                        R"("email":"","gender":"unspecified","city":null,"district":null,"tax_office":"",)"
                        R"("tax_number":"","address":"","notes":"","private_notes":"","notify_sms":true,)"
                        R"("notify_whatsapp":true,"notify_email":true,"notify_special_days":false,)"
                        R"("is_active":true,"form_schema":[]})"));
    QCOMPARE(testenv::lastSnackBar(f.page.get()), QStringLiteral("Müşteri kaydedildi"));
  }

  // The name is checked first, then the phone; either sends nothing and shows the first tab.
  void refusedSaves_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QString>("message");
    QTest::newRow("nothing") << "" << "" << "Ad ve soyad gerekli";
    // Three blanks count as no name, although the field is not empty.
    QTest::newRow("blank name") << "   " << "5321112233" << "Ad ve soyad gerekli";
    QTest::newRow("no phone") << "Ece" << "" << "Telefon numarası gerekli";
  }
  void refusedSaves() {
    QFETCH(QString, name);
    QFETCH(QString, phone);
    QFETCH(QString, message);
    Form f(std::nullopt);
    testenv::typeInto(f.form->nameField(), name);
    testenv::typeInto(f.form->phoneField(), phone);
    // Starts from another tab, as index 0 afterwards would otherwise prove nothing.
    f.form->tabs()->setCurrentIndex(2);
    QTest::mouseClick(f.form->saveButton(), Qt::LeftButton);
    QCOMPARE(testenv::lastSnackBar(f.form), message);
    QCOMPARE(f.form->tabs()->currentIndex(), 0);
    QVERIFY(f.form->isVisible());
    // An empty list right after the click could also mean a request still on its way, so the test
    // waits before it looks.
    testenv::requestsAnswered();
    QVERIFY(f.writes().isEmpty());
    testenv::shot(f.form, "customer_form_refused");
  }

  // What was stored goes back as it was: text "1" flags, a city outside the tables, a foreign
  // phone nobody edited, a note longer than the box takes; "Ek Bilgi" starts empty.
  void editedCustomerKeepsWhatWasStored() {
    const std::string longNote(1200, 'n');
    // Flags come as the text "1", the number 0 and a real boolean; notify_special_days and several
    // text fields are left out. The body at the end has true or false for each flag, and an empty
    // string for the null identity number and the missing texts.
    const Json stored = {{"id", 7},
                         {"full_name", "Hans Müller"},
                         {"phone", "+49 151 2345678"},
                         {"identity_no", nullptr},
                         {"email", "hans@example.de"},
                         {"gender", "male"},
                         {"city", "Trabzon"},
                         {"district", "Ortahisar"},
                         {"notes", longNote},
                         {"private_notes", "Gizli"},
                         {"notify_sms", "1"},
                         {"notify_whatsapp", 0},
                         {"notify_email", true},
                         {"is_active", "1"},
                         {"form_schema", Json::array({{{"title", "Alerji?"}, {"answer_type", "Evet/Hayır"}, {"required", true}}})}};
    Form f(7, QByteArray(R"({"success":true,"customer":)") + json::dump(stored) + "}");
    QCOMPARE(f.form->views()->currentWidget(), f.form->formView());
    QCOMPARE(f.form->titleLabel()->text(), QStringLiteral("Müşteri Bilgilerini Güncelle"));
    QCOMPARE(f.form->saveButton()->label(), QStringLiteral("Güncelle"));
    // The field shows the number without its blanks, while the save below sends the stored text
    // with them, since nobody touched the field.
    QCOMPARE(f.form->phoneField()->text(), QStringLiteral("+491512345678"));
    // The limit of 1000 holds for typing and pasting; a stored note of 1200 is loaded whole, or
    // saving would shorten it.
    QCOMPARE(f.form->noteBox()->toPlainText().size(), 1200);
    QCOMPARE(f.form->counterLabel()->text(), QStringLiteral("Karakter Sayısı : 1200"));
    // No entry of the list fits Trabzon, so nothing is selected; the save must still send the
    // stored city and district, not the empty choice.
    QCOMPARE(f.form->cityChoice()->currentIndex(), -1);
    QCOMPARE(f.form->genderChoice()->currentText(), QStringLiteral("Erkek"));
    QVERIFY(f.form->activeBox()->isChecked());
    QVERIFY(f.form->smsBox()->isChecked());
    QVERIFY(!f.form->specialDaysBox()->isChecked());
    QCOMPARE(FormItemsTab::tileTexts(f.form->formItemsTab()->tiles().value(0)),
             (QStringList{"Alerji?", "Evet/Hayır · Zorunlu"}));

    // The chip switches the box to the private note and the counter follows it.
    QTest::mouseClick(f.form->privateNoteChip(), Qt::LeftButton);
    QCOMPARE(f.form->noteBox()->toPlainText(), QStringLiteral("Gizli"));
    QCOMPARE(f.form->counterLabel()->text(), QStringLiteral("Karakter Sayısı : 5"));
    // Both notes are in the body below, so switching the box back and forth must keep the text of
    // the one not shown.
    QTest::mouseClick(f.form->noteChip(), Qt::LeftButton);
    testenv::shot(f.form, "customer_form_edit");

    QTest::mouseClick(f.form->saveButton(), Qt::LeftButton);
    QTRY_VERIFY(f.result.has_value());
    QCOMPARE(f.writes().size(), 1);
    QCOMPARE(f.writes()[0].method, QByteArray("PUT"));
    QCOMPARE(f.writes()[0].target, QByteArray("/api/customers/7"));
    // The question comes back with "is_heading":false added, and the customer's id stands in the
    // target, not in the body.
    QCOMPARE(f.writes()[0].body,
             QByteArray(R"({"full_name":"Hans Müller","phone":"+49 151 2345678","identity_no":"","customer_code":"",)"
                        R"("email":"hans@example.de","gender":"male","city":"Trabzon","district":"Ortahisar",)"
                        R"("tax_office":"","tax_number":"","address":"","notes":")") +
                 QByteArray::fromStdString(longNote) +
                 QByteArray(R"(","private_notes":"Gizli","notify_sms":true,"notify_whatsapp":false,)"
                            R"("notify_email":true,"notify_special_days":false,"is_active":true,)"
                            R"("form_schema":[{"is_heading":false,"title":"Alerji?","answer_type":"Evet/Hayır",)"
                            R"("required":true}]})"));
  }

  // A city change clears the district and offers the city's districts.
  void cityChoosesItsDistricts() {
    Form f(std::nullopt);
    f.form->tabs()->setCurrentIndex(1);
    ElidingComboBox* city = f.form->cityChoice();
    city->setCurrentIndex(city->findText("Ankara"));
    // setCurrentIndex() does not emit activated, which Qt keeps for a choice made by the user, so
    // the test emits it after each change.
    emit city->activated(city->currentIndex());
    ElidingComboBox* district = f.form->districtChoice();
    QCOMPARE(district->count(), 5);
    district->setCurrentIndex(district->findText("Keçiören"));
    emit district->activated(district->currentIndex());
    QCOMPARE(*f.form->state().fields.district, QStringLiteral("Keçiören"));
    city->setCurrentIndex(city->findText("Konya"));
    emit city->activated(city->currentIndex());
    // Konya's list replaces the five entries of Ankara's. Keçiören has to leave the state too, not
    // just the box, or it could be saved under the wrong city.
    QCOMPARE(district->count(), 1);
    QVERIFY(!f.form->state().fields.district);
    QCOMPARE(*f.form->state().fields.city, QStringLiteral("Konya"));
  }

  // A failed load shows its message with "Tekrar Dene" and "Kapat" only; nothing can be saved.
  void failedLoadCannotSave_data() {
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("shown");
    QTest::newRow("refusal") << QByteArray(R"({"success":false,"message":"Müşteri bulunamadı"})") << 404
                             << "Müşteri bulunamadı";
    // A status of 200 is not enough: the customer must be an object, and a form_schema given as
    // text must be JSON. A save sends the whole customer, so one made from a half-read record
    // would put blanks over stored values.
    QTest::newRow("no customer object") << QByteArray(R"({"success":true,"customer":"yok"})") << 200
                                        << "Sunucu yanıtı okunamadı";
    QTest::newRow("schema text no JSON")
        << QByteArray(R"({"success":true,"customer":{"full_name":"A","form_schema":"nope"}})") << 200
        << "Sunucu yanıtı okunamadı";
  }
  void failedLoadCannotSave() {
    QFETCH(QByteArray, reply);
    QFETCH(int, status);
    QFETCH(QString, shown);
    Form f(9, reply, status);
    QCOMPARE(f.form->views()->currentWidget(), f.form->errorView());
    QCOMPARE(f.form->errorLabel()->text(), shown);
    QVERIFY(f.form->retryButton()->isVisible());
    QVERIFY(f.form->errorCloseButton()->isVisible());
    QVERIFY(!f.form->saveButton()->isVisible());
    // The button is hidden, so save() is called directly to show that it sends nothing by itself
    // while no customer is loaded.
    startDetached(f.form->save());
    testenv::requestsAnswered();
    QVERIFY(f.writes().isEmpty());

    // The same request now gets a good answer, so the retry leads to the form. The leading zero of
    // 05321112233 is not shown in the field.
    f.server.onJson("GET", "/api/customers/9", R"({"success":true,"customer":{"full_name":"Ayla","phone":"05321112233"}})");
    QTest::mouseClick(f.form->retryButton(), Qt::LeftButton);
    QTRY_COMPARE(f.form->views()->currentWidget(), f.form->formView());
    QCOMPARE(f.form->phoneField()->text(), QStringLiteral("5321112233"));
  }

  // A refused save shows the server's message on the form, which stays open with what was typed
  // and gets its button back for another try. The form is still open when the test ends; ~Form
  // closes it.
  void failedSaveKeepsTheForm() {
    Form f(std::nullopt);
    f.server.onJson("POST", "/api/customers", R"({"success":false,"message":"Kayıt reddedildi"})", 422);
    testenv::typeInto(f.form->nameField(), "Ece");
    testenv::typeInto(f.form->phoneField(), "5321112233");
    QTest::mouseClick(f.form->saveButton(), Qt::LeftButton);
    QTRY_COMPARE(testenv::lastSnackBar(f.form), QStringLiteral("Kayıt reddedildi"));
    QTRY_VERIFY(f.form->saveButton()->isEnabled());
    QVERIFY(f.form->isVisible());
    QCOMPARE(f.form->nameField()->text(), QStringLiteral("Ece"));
  }

  // Headings and questions go on the end of the list, tile by tile; the question dialog offers the
  // headings there were when it opened; a deletion asks nothing; the save writes the list.
  void customQuestionsAreAddedAndRemoved() {
    Form f(std::nullopt);
    testenv::typeInto(f.form->nameField(), "Ece");
    testenv::typeInto(f.form->phoneField(), "5321112233");
    f.form->tabs()->setCurrentIndex(3);
    FormItemsTab* tab = f.form->formItemsTab();
    QVERIFY(tab->emptyView()->isVisible());

    QTest::mouseClick(tab->addHeadingButton(), Qt::LeftButton);
    auto* heading = testenv::shownDialog<HeadingDialog>(tab);
    QVERIFY(heading);
    QTRY_VERIFY(heading->titleField()->hasFocus());
    testenv::typeInto(heading->titleField(), "  Saç  ");
    // Return in the title field must not save; the mouse click below does. The blanks typed around
    // the heading are gone in its tile.
    QTest::keyClick(heading->titleField(), Qt::Key_Return);
    QVERIFY(heading->isVisible());
    QTest::mouseClick(heading->saveButton(), Qt::LeftButton);
    QTRY_COMPARE(tab->tiles().size(), 1);
    // A QPointer turns null when its tile is deleted, so the comparison after the second entry
    // fails if the list was rebuilt, even if a new tile got the old address.
    QPointer<QWidget> first = tab->tiles()[0];
    QCOMPARE(FormItemsTab::tileTexts(first), (QStringList{"Saç", "Başlık"}));
    QVERIFY(!tab->emptyView()->isVisible());

    QTest::mouseClick(tab->addQuestionButton(), Qt::LeftButton);
    auto* question = testenv::shownDialog<QuestionDialog>(tab);
    QVERIFY(question);
    QComboBox* headings = question->headingChoice();
    QStringList offered;
    for (int i = 0; i < headings->count(); ++i) offered << headings->itemText(i);
    QCOMPARE(offered, (QStringList{"Başlık Seçiniz", "Saç"}));
    QCOMPARE(question->answerTypeChoice()->currentText(), QStringLiteral("Metin"));
    testenv::typeInto(question->questionField(), "Boyalı mı?");
    // Index 2 is "Evet/Hayır", as the tile shows later, and index 1 of the headings is "Saç",
    // behind the placeholder at 0.
    question->answerTypeChoice()->setCurrentIndex(2);
    headings->setCurrentIndex(1);
    question->requiredBox()->setChecked(true);
    testenv::shot(question, "customer_form_question");
    QTest::mouseClick(question->saveButton(), Qt::LeftButton);
    QTRY_COMPARE(tab->tiles().size(), 2);
    QCOMPARE(tab->tiles()[0], first.data());  // the first tile was not rebuilt
    QCOMPARE(FormItemsTab::tileTexts(tab->tiles()[1]), (QStringList{"Boyalı mı?", "Evet/Hayır · Zorunlu"}));
    testenv::shot(f.form, "customer_form_questions");

    // The heading is deleted while a question names it. The saved question keeps "heading":"Saç"
    // all the same: it holds the heading's text, not a link to the entry.
    QTest::mouseClick(FormItemsTab::tileDeleteButton(first), Qt::LeftButton);
    QTRY_COMPARE(tab->tiles().size(), 1);
    QVERIFY(!testenv::shownDialog<QDialog>(f.form, "confirmDialog", 100));

    QTest::mouseClick(f.form->saveButton(), Qt::LeftButton);
    QTRY_VERIFY(f.result.has_value());
    const Json body = *json::parse(f.writes().value(0).body);
    QCOMPARE(QString::fromUtf8(json::dump(body["form_schema"])),
             QStringLiteral(R"([{"is_heading":false,"title":"Boyalı mı?","answer_type":"Evet/Hayır",)"
                            R"("heading":"Saç","required":true}])"));
  }

  // "İptal", the close icon and a click outside add nothing, whatever was typed.
  void cancelledDialogsAddNothing_data() {
    QTest::addColumn<bool>("questionDialog");
    QTest::addColumn<QString>("how");
    for (const bool q : {false, true})
      for (const char* how : {"cancel", "close", "outside"})
        QTest::newRow(qPrintable(QString(q ? "question " : "heading ") + how)) << q << QString(how);
  }
  void cancelledDialogsAddNothing() {
    QFETCH(bool, questionDialog);
    QFETCH(QString, how);
    Form f(std::nullopt);
    f.form->tabs()->setCurrentIndex(3);
    FormItemsTab* tab = f.form->formItemsTab();
    QTest::mouseClick(questionDialog ? tab->addQuestionButton() : tab->addHeadingButton(), Qt::LeftButton);
    SmallFormDialog* dialog = testenv::shownDialog<SmallFormDialog>(tab);
    QVERIFY(dialog);
    QLineEdit* field = dialog->findChild<QLineEdit*>();
    testenv::typeInto(field, "Yazıldı");
    // The click outside goes to the window at (4, 4), near its corner, and Qt hands it to whatever
    // lies there. Sending it to a chosen widget would not show that a click at that place closes
    // the dialog.
    if (how == "cancel")
      QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    else if (how == "close")
      QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
    else
      QTest::mouseClick(f.form->windowHandle(), Qt::LeftButton, {}, QPoint(4, 4));
    QTRY_VERIFY(!dialog->isVisible() || !testenv::shownDialog<SmallFormDialog>(tab, {}, 50));
    QTRY_VERIFY(!f.form->findChild<QWidget*>("dismissCover"));
    testenv::requestsAnswered();
    QVERIFY(tab->tiles().isEmpty());
    // The state is checked besides the tiles, as an entry could be in one without the other.
    QVERIFY(f.form->state().fields.schema.isEmpty());
    QVERIFY(f.form->isVisible());
  }

  // Typing stops at 1000 characters in the note box.
  void noteBoxTakesAThousand() {
    Form f(std::nullopt);
    f.form->noteBox()->setFocus();
    // 999 characters are set at once and three are typed: "b" takes the last place, "c" and "d"
    // are refused.
    f.form->noteBox()->setPlainText(QString(999, 'a'));
    QTest::keyClicks(f.form->noteBox(), "bcd");
    QCOMPARE(f.form->noteBox()->toPlainText().size(), 1000);
    QCOMPARE(f.form->counterLabel()->text(), QStringLiteral("Karakter Sayısı : 1000"));
  }

  // A paste goes through the same filter as typing: digits only, at most ten (eleven), and a
  // pasted number's country code is not taken for part of it.
  void pasteIntoDigitFieldsKeepsDigits_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("shown");
    // The digits are 905321234567, and the first ten of them would be 9053212345, so the 90 has to
    // go before the cut to ten.
    QTest::newRow("phone with country code") << "phone" << "+90 532 123 45 67" << "5321234567";
    QTest::newRow("phone with trunk zero") << "phone" << "0532 123 45 67" << "5321234567";
    QTest::newRow("phone too long") << "phone" << "53212345679999" << "5321234567";
    QTest::newRow("identity spaced") << "identity" << "123 456 789 01" << "12345678901";
    QTest::newRow("identity too long") << "identity" << "1234567890123" << "12345678901";
  }
  void pasteIntoDigitFieldsKeepsDigits() {
    QFETCH(QString, field);
    QFETCH(QString, pasted);
    QFETCH(QString, shown);
    Form f(std::nullopt);
    testenv::typeInto(f.form->nameField(), "Ece Demir");
    QLineEdit* edit = field == "phone" ? f.form->phoneField() : f.form->identityField();
    // The identity rows need a phone as well, or the save would stop at the phone check and send
    // nothing.
    if (field != "phone") testenv::typeInto(f.form->phoneField(), "5321112233");
    QGuiApplication::clipboard()->setText(pasted);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(edit->text(), shown);
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::mouseClick(f.form->saveButton(), Qt::LeftButton);
    QTRY_COMPARE(f.writes().size(), 1);
    // The field holds the number without +90, which the body adds. The closing quote is part of
    // the text looked for, so a number with extra digits at its end does not match.
    const QString key = field == "phone" ? QStringLiteral("\"phone\":\"+90") : QStringLiteral("\"identity_no\":\"");
    const QByteArray sent = (key + shown + QLatin1Char('"')).toUtf8();
    QVERIFY2(f.writes()[0].body.contains(sent), f.writes()[0].body.constData());
  }

  // A paste that would take the note past 1000 characters is cut there, not dropped.
  void notePasteIsCutAtAThousand() {
    Form f(std::nullopt);
    QPlainTextEdit* note = f.form->noteBox();
    note->setFocus();
    QTest::keyClicks(note, "Alerji: ");
    QGuiApplication::clipboard()->setText(QString(1200, 'x'));
    QTest::keyClick(note, Qt::Key_V, Qt::ControlModifier);
    // "Alerji: " takes 8 of the 1000 places, so 992 of the 1200 pasted characters remain.
    QCOMPARE(note->toPlainText(), QStringLiteral("Alerji: ") + QString(992, 'x'));
    QCOMPARE(note->textCursor().position(), 1000);
    QCOMPARE(f.form->state().fields.note.size(), 1000);
    QCOMPARE(f.form->counterLabel()->text(), QStringLiteral("Karakter Sayısı : 1000"));
  }

  // Escape, in a field or on the form, closes nothing: only the close icon does.
  void escapeKeepsTheFormOpen() {
    Form f(std::nullopt);
    testenv::typeInto(f.form->nameField(), "Ece");
    // A QDialog rejects itself on Escape by default, so the key is tried both in a field and on
    // the form itself.
    QTest::keyClick(f.form->nameField(), Qt::Key_Escape);
    QTest::keyClick(f.form, Qt::Key_Escape);
    // Lets a close that was only queued happen before the checks.
    QCoreApplication::processEvents();
    QVERIFY(f.form->isVisible());
    QVERIFY(!f.result.has_value());
    QCOMPARE(f.form->nameField()->text(), QStringLiteral("Ece"));
    QTest::mouseClick(f.form->closeIcon(), Qt::LeftButton);
    QTRY_VERIFY(f.result.has_value());
    QVERIFY(!*f.result);
  }
};

TENVALO_TEST_MAIN(CustomerFormScreenTest)
#include "customer_form_screen.moc"
