// The service editor and the ready-made services dialog against a scripted server: what each
// sends, what each refuses before sending, and what the user sees while the server works.
#include "views/catalogue/service_editor_dialog.h"
#include "views/catalogue/service_template_dialog.h"

#include "core/async.h"
#include "support/fake_http_server.h"
#include "support/json_text.h"
#include "support/runner/test_main.h"
#include "support/sessions.h"
#include "support/test_env.h"
#include "support/ui/list_pages.h"
#include "support/ui/shot.h"
#include "support/ui/widgets.h"
#include "tenvalo_app.h"
#include "ui/buttons.h"
#include "ui/form_kit.h"
#include "ui/text_field.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>

#include <memory>

namespace service_dialogs_test {

// The second entry has a text id, and the editor is expected to leave it out: its boxes come out
// as Ayşe Kaya (7), Burak Demir (8) and Cem Ak (9). So index 2 of the staff boxes is Cem, not
// Burak, although he stands fourth here.
const Json kOffered = Json::array({{{"id", 7}, {"full_name", "Ayşe Kaya"}},
                                   {{"id", "x"}, {"full_name", "Kimliksiz"}},
                                   {{"id", 8}, {"full_name", "Burak Demir"}},
                                   {{"id", 9}, {"full_name", "Cem Ak"}}});

// A window the size of the app's, a session on a scripted server, and the dialog over it.
struct Desk {
  testenv::Sandbox sandbox;
  FakeHttpServer server;
  std::unique_ptr<AuthService> auth;
  // Declared last, so it is destroyed first, while the session and the server that its dialogs
  // were working with still exist. Keep this order when adding members.
  QWidget window;
  Desk() {
    // Made in the body rather than in an initializer, because the session needs the address of a
    // server that is already constructed.
    auth = sandbox.auth(server.baseUrl());
    testenv::showAt(&window);
  }
  // Loading the catalogue with GET does not count here, so a test that opened the templates dialog
  // can still expect an empty list.
  QList<LoggedRequest> writes() const { return testenv::writesTo(server); }
  // Opens without blocking, so the test goes on to drive the dialog. The dialog deletes itself on
  // close: once a save may have succeeded, the returned pointer must not be used again, and the
  // tests then look at the server's log instead. A dialog that never appears ends the run through
  // qFatal, since QVERIFY cannot be used in a function that returns a value.
  ServiceEditorDialog* editor(std::optional<qint64> category, std::optional<Json> existing = std::nullopt) {
    auto* dialog = new ServiceEditorDialog(*auth, kOffered, category, std::move(existing), &window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    if (!QTest::qWaitForWindowExposed(dialog)) qFatal("no editor");
    return dialog;
  }
  // Until nothing a dialog started is still under way.
  static void settle() {
    // Call this before checking that nothing was sent. Without it the check could pass merely
    // because a request was still on its way. After a successful save it also lets the reply be
    // handled before the desk is torn down.
    if (!testenv::waitFor([] { return runningDetached() == 0; })) qFatal("a call never ended");
  }
};

// Two sectors out of the alphabet's order, the business in the second.
QByteArray catalogue(const char* sector) {
  // The sector is pasted in as raw JSON, so a name has to bring its own quotes: R"("Berber")"
  // gives "sector":"Berber", while plain null gives "sector":null. "Çocuk" has an empty list,
  // which checks that a sector without services is still offered.
  return QByteArray(R"({"success":true,"catalog":{"Ünlü Stüdyo":[{"key":"u1","category":"Makyaj","name":"Gelin Makyajı",)"
                    R"("duration_minutes":90}],"Berber":[{"key":"b1","category":"Sakal","name":"Sakal Tıraşı",)"
                    R"("duration_minutes":20},{"key":"b2","category":"Saç","name":"Saç Kesimi","duration_minutes":30}],)"
                    R"("Çocuk":[]},"sector":)") +
         sector + "}";
}

// The catalogue reply is scripted in the constructor, so it is in place before open() creates the
// dialog. A test can replace it through desk.server, but a dialog that has already loaded sees the
// new reply only when it asks again.
struct Templates : Desk {
  // Null until open() is called. The helpers below use it without a check, so open() must come
  // first.
  ServiceTemplateDialog* dialog = nullptr;
  explicit Templates(const QByteArray& reply = catalogue(R"("Berber")"), int status = 200) {
    server.onJson("GET", "/api/services/templates", reply, status);
  }
  // Unlike the editor, this dialog is not given delete-on-close here, so its result and reply can
  // still be read after it has closed.
  ServiceTemplateDialog* open() {
    dialog = new ServiceTemplateDialog(*auth, &window);
    dialog->open();
    if (!QTest::qWaitForWindowExposed(dialog)) qFatal("no dialog");
    // Waits for the end of loading, not for its success, so the tests with a refused or empty
    // catalogue get through here as well.
    if (!testenv::waitFor([this] { return !dialog->isLoading(); })) qFatal("the catalogue did not load");
    return dialog;
  }
  QStringList sectors() const {
    QStringList out;
    for (int i = 0; i < dialog->sectorChoice()->count(); ++i) out << dialog->sectorChoice()->itemText(i);
    return out;
  }
  // Ticks before typing, because a card's fields are hidden until it is ticked. The card index
  // counts within the sector now shown, so the same number means another service after a change of
  // sector.
  void tick(int card, const QString& price) const {
    dialog->cards()[card]->tick()->setChecked(true);
    testenv::typeInto(dialog->cards()[card]->priceField(), price);
  }
  // Returns right after the click. What the dialog sets at once can be checked directly; what
  // depends on the server has to be waited for.
  void add() const { QTest::mouseClick(dialog->addButton(), Qt::LeftButton); }
};

}  // namespace service_dialogs_test

namespace sd = service_dialogs_test;

// Qt Test runs the private slots in order, and a slot whose name ends in _data supplies the rows
// for the slot of the same name, which then runs once per row. Each test after initTestCase builds
// its own Desk or Templates, so no server log or dialog carries over from one test or row to the
// next.
class ServiceDialogsTest : public QObject {
  Q_OBJECT
 private slots:
  // Qt Test calls this once, before the first test, so the application is prepared before any
  // dialog is built.
  void initTestCase() { TenvaloApp::prepareApplication(); }

  // ------------------------------------------------------------------------------------ the editor

  void newServiceStartsWithTheDefaults() {
    sd::Desk desk;
    ServiceEditorDialog* editor = desk.editor(4);
    QCOMPARE(editor->title(), QStringLiteral("Yeni Hizmet"));
    // A light blue header, its title in heavy dark type; a text button "Kapat", a filled "Kaydet".
    const QImage drawn = editor->grab().toImage();
    // One pixel near the top edge, at mid-width, stands for the header. The bounds accept a range
    // of light bluish shades, so a small change of the colour does not break the test.
    const QColor header = drawn.pixelColor(editor->width() / 2, 4);
    QVERIFY2(header.blue() > header.red() && header.lightness() > 200, qPrintable(header.name()));
    QLabel* title = editor->findChild<QLabel*>(QStringLiteral("dialogTitle"));
    QVERIFY(title->font().weight() >= QFont::ExtraBold);
    QVERIFY(title->palette().color(title->foregroundRole()).lightness() < 100);
    QCOMPARE(editor->closeButton()->property("role").toString(), QStringLiteral("text"));
    QCOMPARE(editor->closeButton()->text(), QStringLiteral("Kapat"));
    QCOMPARE(editor->saveButton()->property("role").toString(), QStringLiteral("filled"));
    QCOMPARE(editor->saveButton()->text(), QStringLiteral("Kaydet"));
    QVERIFY(isChosen(editor->serviceTabButton()));
    QCOMPARE(editor->durationField()->text(), QStringLiteral("30"));
    QCOMPARE(editor->priceField()->text(), QStringLiteral("0"));
    QCOMPARE(editor->vatField()->text(), QStringLiteral("0"));
    QVERIFY(editor->vatIncludedBox()->isChecked() && editor->onlineBox()->isChecked());
    QStringList staff;
    // Joins name, order and tick into one comparable list. The same comparison shows that the
    // entry with the text id got no box.
    for (QCheckBox* box : editor->staffBoxes()) staff << box->text() + (box->isChecked() ? "+" : "-");
    QCOMPARE(staff, (QStringList{"Ayşe Kaya+", "Burak Demir+", "Cem Ak+"}));
    QVERIFY(editor->remindCustomerBox()->isChecked() && editor->remindStaffBox()->isChecked());
    QCOMPARE(editor->hoursField()->text(), QStringLiteral("24"));
    QCOMPARE(editor->customerMessageField()->toPlainText(),
             QStringLiteral("Sayın {customer_name}, {date} saat {time} randevunuz vardır."));
    QVERIFY(editor->height() <= ServiceEditorDialog::kMostHeight);
    testenv::shot(editor, "service_editor_new");
  }

  // In a low window the dialog keeps 24 from its top and bottom; its tabs scroll.
  void editorFitsALowWindow() {
    sd::Desk desk;
    desk.window.resize(1280, 560);
    // The new size has to have arrived before the editor opens, since the editor is expected to
    // fit itself to the window's height.
    QTRY_COMPARE(desk.window.height(), 560);
    ServiceEditorDialog* editor = desk.editor(1);
    // With 24 kept above and below, a window of 560 leaves at most 512 for the dialog.
    QVERIFY(editor->height() <= 560 - 2 * 24);
    QVERIFY(editor->saveButton()->isVisible());
  }

  // The body in its order, from both tabs, with the staff in the order they were ticked.
  void newServiceBody() {
    sd::Desk desk;
    ServiceEditorDialog* editor = desk.editor(4);
    testenv::typeInto(editor->nameField(), QStringLiteral(" Manikür "));
    testenv::typeInto(editor->durationField(), QStringLiteral("40"));
    // Turkish notation: the dot groups thousands and the comma marks decimals, so this is sent as
    // 1250.5.
    testenv::typeInto(editor->priceField(), QStringLiteral("1.250,50"));
    testenv::typeInto(editor->vatField(), QStringLiteral("20"));
    editor->onlineBox()->click();
    // The ids start as 7, 8, 9. Unticking Ayşe leaves 8, 9, unticking Cem leaves 8, and ticking
    // Ayşe again appends 7. The body must therefore carry [8,7], which neither the order of the
    // boxes nor the order of the ids would give.
    editor->staffBoxes()[0]->setChecked(false);  // Ayşe
    editor->staffBoxes()[2]->setChecked(false);  // Cem
    editor->staffBoxes()[0]->setChecked(true);   // Ayşe again, after Burak
    QTest::mouseClick(editor->remindTabButton(), Qt::LeftButton);
    QCOMPARE(editor->pages()->currentIndex(), 1);
    editor->remindStaffBox()->click();
    testenv::typeInto(editor->hoursField(), QStringLiteral("3"));
    editor->customerMessageField()->setPlainText(QStringLiteral("  Merhaba {customer_name}  "));
    // Typed values survive a change of tab.
    QTest::mouseClick(editor->serviceTabButton(), Qt::LeftButton);
    QCOMPARE(editor->nameField()->text(), QStringLiteral(" Manikür "));
    QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
    QTRY_COMPARE(desk.writes().size(), 1);
    sd::Desk::settle();
    QCOMPARE(desk.writes().first().method, QByteArray("POST"));
    QCOMPARE(desk.writes().first().target, QByteArray("/api/services"));
    // Compared byte for byte, so the order of the keys and the form of the numbers count too:
    // flags go as 1 or 0, and the VAT rate as 20.0. Name and customer message are sent without
    // their outer spaces, while the staff message, never touched, goes out with its default text.
    QCOMPARE(desk.writes().first().body,
             QByteArray(R"({"category_id":4,"name":"Manikür","duration_minutes":40,"price":1250.5,"vat_rate":20.0,)"
                        R"("vat_included":1,"online_bookable":0,"staff_ids":[8,7],"remind_customer":1,)"
                        R"("remind_staff":0,"remind_hours_before":3,"remind_message_customer":"Merhaba {customer_name}",)"
                        R"("remind_message_staff":"Randevu hatırlatma: {customer_name} — {date} {time} / {service_name}",)"
                        R"("is_active":1})"));
  }

  // A save whose reply does not come in time may have made the service: "Kaydet" again sends the
  // same body with the first key; once the name changed it is another service, with a new key.
  void aTimedOutSaveIsRetriedWithItsKey() {
    sd::Desk desk;
    ServiceEditorDialog* editor = desk.editor(4);
    testenv::typeInto(editor->nameField(), QStringLiteral("Manikür"));
    // The loop value is the total number of writes expected after that pass. The second pass thus
    // waits for a request of its own and cannot be satisfied by the first.
    for (int count : {1, 2}) {
      // Has to be set up before each click, as it affects just the next call to this route.
      testenv::timeOutNextCall(desk.server, *desk.auth, "POST", "/api/services");
      QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
      QTRY_COMPARE(desk.writes().size(), count);
      QTRY_COMPARE(editor->error(), ApiTexts::timeout);
    }
    testenv::typeInto(editor->nameField(), QStringLiteral("Pedikür"));
    // No timeout is set up for this third save, so the editor may close on its reply. From here on
    // the test reads the server's log alone.
    QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
    QTRY_COMPARE(desk.writes().size(), 3);
    sd::Desk::settle();
    const QList<LoggedRequest> sent = desk.writes();
    const QByteArray first = sent[0].headers.value("idempotency-key");
    QCOMPARE(first.size(), 32);
    // The equal key is what lets a server recognise the second request as a repeat of the first,
    // so that one service is not made twice.
    QCOMPARE(sent[1].headers.value("idempotency-key"), first);
    QCOMPARE(sent[1].body, sent[0].body);
    QVERIFY(sent[2].body.contains("Pedikür"));
    QCOMPARE(sent[2].headers.value("idempotency-key").size(), 32);
    QVERIFY(sent[2].headers.value("idempotency-key") != first);
  }

  // A stored service: its flags and templates as stored, a member no longer offered kept, and the
  // record's id in the path as the server wrote it.
  void editedServiceBody() {
    sd::Desk desk;
    // The record mixes the forms a field may take: id and price as text, flags as 0 or as true and
    // false, one message empty and one null, and remind_staff absent. Text "150.5" is sent as the
    // number 150.5 and true as 1. The empty message stays empty, whereas the null one and the
    // absent flag fall back to the defaults of a new service.
    const Json stored = parsed(R"({"id":"31","category_id":2,"name":"Fön","duration_minutes":30,"price":"150.5",)"
                               R"("vat_rate":8,"vat_included":0,"online_bookable":true,"staff_ids":[44,8],)"
                               R"("remind_customer":false,"remind_hours_before":2,"remind_message_customer":"",)"
                               R"("remind_message_staff":null,"is_active":0})");
    // The category sent is the one passed here, not the one in the record: the record says 2,
    // nullopt is passed, and the body carries null.
    ServiceEditorDialog* editor = desk.editor(std::nullopt, stored);
    QCOMPARE(editor->title(), QStringLiteral("Hizmeti Düzenle"));
    QStringList staff;
    for (QCheckBox* box : editor->staffBoxes()) staff << box->text() + (box->isChecked() ? "+" : "-");
    // Member 44 is in the record but not among those offered, so no box stands for it. The body
    // below must still list it, in its stored place before 8; otherwise saving an unrelated change
    // would drop that member from the service.
    QCOMPARE(staff, (QStringList{"Ayşe Kaya-", "Burak Demir+", "Cem Ak-"}));
    QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
    QTRY_COMPARE(desk.writes().size(), 1);
    sd::Desk::settle();
    QCOMPARE(desk.writes().first().method, QByteArray("PUT"));
    QCOMPARE(desk.writes().first().target, QByteArray("/api/services/31"));
    QCOMPARE(desk.writes().first().body,
             QByteArray(R"({"category_id":null,"name":"Fön","duration_minutes":30,"price":150.5,"vat_rate":8.0,)"
                        R"("vat_included":0,"online_bookable":1,"staff_ids":[44,8],"remind_customer":0,)"
                        R"("remind_staff":1,"remind_hours_before":2,"remind_message_customer":"",)"
                        R"("remind_message_staff":"Randevu hatırlatma: {customer_name} — {date} {time} / {service_name}",)"
                        R"("is_active":1})"));
  }

  // Every field is bound: a number that does not read, in any of them, is refused in the dialog
  // and sends nothing; so is a blank name, also from the second tab. The refusal names the number
  // and the tab it stands on when another was shown, brings that tab forward, and marks, shows
  // and focuses the field.
  void refusedBeforeSending_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("error");
    // The tab expected to be in front after the refusal. Each save starts from tab 1, so 0 means
    // the dialog had to switch, and those rows also expect the tab's name in the text. The hours
    // field is on tab 1 already, so its text names no tab.
    QTest::addColumn<int>("shownTab");
    QTest::newRow("duration with a fraction") << "durationField"
                                              << "30.5"
                                              << "Süre (Hizmet sekmesinde): Geçerli bir sayı girin." << 0;
    QTest::newRow("price in words") << "priceField"
                                    << "on iki"
                                    << "Fiyat (Hizmet sekmesinde): Geçerli bir sayı girin." << 0;
    QTest::newRow("VAT with a sign") << "vatField"
                                     << "%20"
                                     << "KDV oranı (Hizmet sekmesinde): Geçerli bir sayı girin." << 0;
    QTest::newRow("hours with a comma") << "hoursField"
                                        << "1,5"
                                        << "Hatırlatma süresi: Geçerli bir sayı girin." << 1;
    // A blank name is handled differently from a bad number: its message names no tab, and the
    // dialog stays on the tab it was showing.
    QTest::newRow("blank name") << "nameField"
                                << "   "
                                << "Hizmet adı gerekli" << 1;
  }
  void refusedBeforeSending() {
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, error);
    QFETCH(int, shownTab);
    sd::Desk desk;
    ServiceEditorDialog* editor = desk.editor(1);
    // A valid name is needed in the number rows, or the missing name could be what stops the save.
    if (field != QStringLiteral("nameField")) testenv::typeInto(editor->nameField(), QStringLiteral("Fön"));
    // Fields are looked up by object name, so the first column of the rows must match the names
    // the editor gives its fields.
    auto* edit = editor->findChild<QLineEdit*>(field);
    QVERIFY(edit);
    editor->showTab(field == QStringLiteral("hoursField") ? 1 : 0);
    testenv::typeInto(edit, typed);
    // Brings the second tab forward before saving, so that a mistake on the first tab is out of
    // sight at the moment of the click.
    editor->showTab(1);
    QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
    QCOMPARE(editor->error(), error);
    QCOMPARE(editor->pages()->currentIndex(), shownTab);
    QVERIFY(isChosen(editor->findChild<QPushButton*>(shownTab == 0 ? "serviceTab" : "remindTab")));
    QVERIFY(editor->isVisible());
    // The name row skips this part, since its field stays on the hidden first tab.
    if (field != QStringLiteral("nameField")) {
      QCOMPARE(edit->property("hasError").toString(), QStringLiteral("true"));
      QTRY_VERIFY(edit->hasFocus());
      QTRY_VERIFY(testenv::wholeInView(edit));
      // "2" reads as a number in all four fields. Typing it must clear the mark at once, without
      // another save.
      testenv::typeInto(edit, QStringLiteral("2"));
      QCOMPARE(edit->property("hasError").toString(), QStringLiteral("false"));
    }
    sd::Desk::settle();
    QVERIFY(desk.writes().isEmpty());
  }

  // Enter in any field of either tab presses nothing: the dialog stays and sends nothing.
  void enterInEveryFieldSendsNothing() {
    sd::Desk desk;
    ServiceEditorDialog* editor = desk.editor(1);
    // With a name filled in, the form would pass its checks, so an Enter that did reach "Kaydet"
    // would show up as a request and not be hidden by a refusal.
    testenv::typeInto(editor->nameField(), QStringLiteral("Fön"));
    for (int tab = 0; tab < 2; ++tab) {
      editor->showTab(tab);
      // Collects single-line fields only; the message boxes are plain text edits, where Enter is
      // ordinary input. Return and the keypad's Enter are separate keys in Qt, so both are
      // pressed.
      for (QLineEdit* edit : editor->pages()->currentWidget()->findChildren<QLineEdit*>()) {
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_Return);
        QTest::keyClick(edit, Qt::Key_Enter);
      }
    }
    QVERIFY(editor->isVisible());
    sd::Desk::settle();
    QVERIFY(desk.writes().isEmpty());
  }

  // ------------------------------------------------------------------------- ready-made services

  void sectorsInTheServersOrderWithTheBusinessChosen() {
    sd::Templates desk;
    ServiceTemplateDialog* dialog = desk.open();
    QCOMPARE(desk.sectors(), (QStringList{"Ünlü Stüdyo", "Berber", "Çocuk"}));
    QCOMPARE(dialog->sectorChoice()->currentText(), QStringLiteral("Berber"));
    QCOMPARE(dialog->cards().size(), 2);
    TemplateRowCard* first = dialog->cards().first();
    QCOMPARE(first->tick()->text(), QStringLiteral("Sakal Tıraşı"));
    QVERIFY(!first->tick()->isChecked());
    // An unticked card shows its name alone. Ticking it reveals the fields, filled with the
    // catalogue's name and duration; the price stays empty because the user has to give one.
    QVERIFY(!first->fields()->isVisible());
    first->tick()->setChecked(true);
    QVERIFY(first->fields()->isVisible());
    QCOMPARE(first->nameField()->text(), QStringLiteral("Sakal Tıraşı"));
    QCOMPARE(first->durationField()->text(), QStringLiteral("20"));
    QVERIFY(first->priceField()->text().isEmpty());
    QVERIFY(dialog->width() <= ServiceTemplateDialog::kMostWidth);
    QVERIFY(dialog->height() <= int(720 * ServiceTemplateDialog::kMostHeightShare));
    testenv::shot(dialog, "service_templates");
  }

  // A long name wraps inside its card: the card stays within the list, and the price field and its
  // hint can be seen and reached.
  void aLongNameKeepsItsCardInTheList_data() {
    QTest::addColumn<int>("length");
    QTest::newRow("85") << 85;
    QTest::newRow("150") << 150;
  }
  void aLongNameKeepsItsCardInTheList() {
    QFETCH(int, length);
    // The phrase has 22 characters, so eight copies make 176, enough to cut to 85 or to 150. The
    // longer one is the most the name check accepts, which makes it the widest valid case.
    const QString name = QStringLiteral("Keratin bakımı ve fön ").repeated(8).left(length);
    Json catalogue = Json::parse(R"({"success":true,"catalog":{"Berber":[{"key":"b1","category":"Saç","duration_minutes":20}]},"sector":"Berber"})");
    // Set through the JSON object rather than pasted into the text, so that quoting and encoding
    // are left to the library.
    catalogue["catalog"]["Berber"][0]["name"] = name.toStdString();
    sd::Templates desk(QByteArray::fromStdString(catalogue.dump()));
    ServiceTemplateDialog* dialog = desk.open();
    TemplateRowCard* card = dialog->cards().first();
    card->tick()->setChecked(true);
    // Ticking has just shown more fields, and Qt posts the layout work that follows. It is
    // delivered here so that the measurements below see the new sizes.
    QCoreApplication::sendPostedEvents();
    // The three steps lead from the card to the list's content widget, to the viewport and to the
    // scroll area. If the card is nested differently one day, the cast gives null and the next
    // line fails instead of measuring the wrong widget.
    auto* list = qobject_cast<QScrollArea*>(card->parentWidget()->parentWidget()->parentWidget());
    QVERIFY(list);
    QTRY_VERIFY(card->width() <= list->viewport()->width());
    QCOMPARE(list->horizontalScrollBar()->maximum(), 0);
    QCOMPARE(card->tick()->text(), name);
    // A check box cut to one line would be lower than the height its text needs at this width.
    QVERIFY(card->tick()->height() >= card->tick()->heightForWidth(card->tick()->width()));
    for (QWidget* shown : {static_cast<QWidget*>(card->priceField()), card->priceField()->parentWidget()}) {
      const QRect box(shown->mapTo(list->viewport(), QPoint(0, 0)), shown->size());
      // Positions are relative to the viewport, so 0 is its left edge. QRect::right() is the last
      // pixel inside the box, hence the strict comparison with the width.
      QVERIFY(box.left() >= 0 && box.right() < list->viewport()->width());
    }
    for (QLabel* hint : card->priceField()->parentWidget()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
      QVERIFY(testenv::showsAllLines(hint));
    // A press on the wrapped name unticks it.
    QTest::mouseClick(card->tick(), Qt::LeftButton, {}, QPoint(card->tick()->width() / 2, card->tick()->height() - 3));
    // The press landed 3 pixels above the bottom edge, so the last wrapped line has to belong to
    // the check box as well.
    QVERIFY(!card->tick()->isChecked());
    testenv::shot(dialog, "service_templates_long_name");
  }

  // A business without a sector and one whose sector the catalogue lacks must end alike: nothing
  // chosen, no cards, and no silent fallback to the first sector.
  void noSectorChosenStopsTheSave_data() {
    QTest::addColumn<QByteArray>("sector");
    QTest::newRow("null") << QByteArray("null");
    QTest::newRow("not in the catalogue") << QByteArray(R"("Veteriner")");
  }
  void noSectorChosenStopsTheSave() {
    QFETCH(QByteArray, sector);
    sd::Templates desk(sd::catalogue(sector));
    ServiceTemplateDialog* dialog = desk.open();
    QCOMPARE(dialog->sectorChoice()->currentIndex(), -1);
    QVERIFY(dialog->cards().isEmpty());
    desk.add();
    QVERIFY(dialog->sectorError()->isVisible());
    QCOMPARE(dialog->sectorError()->text(), QStringLiteral("İşletme türü seçin."));
    sd::Desk::settle();
    QVERIFY(desk.writes().isEmpty());
  }

  // Each check's text under its field; nothing is sent while one fails.
  void rowChecksShowUnderTheirFields_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("duration");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QStringList>("errors");
    // An empty price is refused, while the 0 in the next row is accepted: a free service is
    // allowed, but it has to be stated.
    QTest::newRow("empty price") << "Sakal" << "20" << "" << QStringList{"", "", "Geçerli fiyat girin."};
    QTest::newRow("4 minutes, blank name") << "  " << "4" << "0"
                                           << QStringList{"1–150 karakter girin.", "5–1440 dakika girin.", ""};
  }
  void rowChecksShowUnderTheirFields() {
    QFETCH(QString, name);
    QFETCH(QString, duration);
    QFETCH(QString, price);
    QFETCH(QStringList, errors);
    sd::Templates desk;
    ServiceTemplateDialog* dialog = desk.open();
    desk.tick(0, price);
    TemplateRowCard* card = dialog->cards().first();
    testenv::typeInto(card->nameField(), name);
    testenv::typeInto(card->durationField(), duration);
    desk.add();
    // All three errors are compared together, so a message under the wrong field fails as surely
    // as a missing one.
    QCOMPARE((QStringList{card->nameField()->error(), card->durationField()->error(), card->priceField()->error()}),
             errors);
    sd::Desk::settle();
    QVERIFY(desk.writes().isEmpty());
    QVERIFY(dialog->isVisible());
  }

  // Ticks of another sector are never sent; they survive a change of sector and back.
  void onlyTheChosenSectorIsSent() {
    sd::Templates desk;
    ServiceTemplateDialog* dialog = desk.open();
    desk.tick(1, QStringLiteral("75"));
    dialog->sectorChoice()->setCurrentIndex(0);
    // QComboBox emits activated when a user picks an entry, not when setCurrentIndex is called.
    // The test emits it by hand so that the dialog reacts as it would to a real choice.
    emit dialog->sectorChoice()->activated(0);
    QCOMPARE(dialog->cards().size(), 1);
    desk.add();
    // The sector now shown has one card and it is not ticked. The tick left behind in "Berber"
    // must not count, so the dialog reports that no service is chosen.
    QTRY_COMPARE(dialog->errorLabel()->text(), QStringLiteral("En az bir hizmet seçin."));
    QVERIFY(dialog->errorLabel()->isVisible());
    QVERIFY(desk.writes().isEmpty());
    dialog->sectorChoice()->setCurrentIndex(1);
    emit dialog->sectorChoice()->activated(1);
    QVERIFY(!dialog->errorLabel()->isVisible());
    QVERIFY(dialog->cards()[1]->tick()->isChecked());
    QCOMPARE(dialog->cards()[1]->priceField()->text(), QStringLiteral("75"));
  }

  // While the save runs nothing can be changed or closed; the reply closes the dialog and is
  // handed back whole.
  void savedItemsAndTheCountsHandedBack() {
    sd::Templates desk;
    // The delay keeps the save running long enough for the checks below to look at the dialog
    // while it is busy.
    desk.server.on("POST", "/api/services/templates",
                   {.body = R"({"success":true,"created":1,"skipped":1})", .delayMs = 400});
    ServiceTemplateDialog* dialog = desk.open();
    desk.tick(0, QStringLiteral("1.250,50"));
    desk.tick(1, QStringLiteral("0"));
    testenv::typeInto(dialog->cards()[1]->nameField(), QStringLiteral(" Çocuk Kesimi "));
    // The label follows the name exactly as typed, spaces included; trimming shows only in the
    // body that is sent.
    QCOMPARE(dialog->cards()[1]->tick()->text(), QStringLiteral(" Çocuk Kesimi "));
    desk.add();
    // Checked without waiting: the dialog has to lock itself within the click, before the event
    // loop runs again, or a quick second click could send the items twice.
    QVERIFY(dialog->addButton()->isBusy());
    QCOMPARE(dialog->addButton()->text(), QStringLiteral("Ekleniyor…"));
    QVERIFY(!dialog->cancelButton()->isEnabled());
    QVERIFY(!dialog->sectorChoice()->isEnabled());
    QVERIFY(!dialog->cards()[0]->tick()->isEnabled());
    // Escape normally rejects a QDialog. Here it must be ignored, since closing now would lose the
    // reply with its counts.
    QTest::keyClick(dialog, Qt::Key_Escape);
    QVERIFY(dialog->isVisible());
    QTRY_VERIFY(!dialog->isVisible());
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    QCOMPARE(bodyOf(*dialog->reply()), QByteArray(R"({"success":true,"created":1,"skipped":1})"));
    QCOMPARE(desk.writes().size(), 1);
    // The renamed service keeps its key "b2", so the server can still tell which template it came
    // from. The price typed as 1.250,50 goes as 1250.5 and the 0 as 0.0.
    QCOMPARE(desk.writes().first().body,
             QByteArray(R"({"sector":"Berber","items":[{"key":"b1","name":"Sakal Tıraşı","duration_minutes":20,)"
                        R"("price":1250.5},{"key":"b2","name":"Çocuk Kesimi","duration_minutes":30,"price":0.0}]})"));
  }

  // A refused save keeps every tick and value; a second try sends them again.
  void refusedSaveKeepsEverything() {
    sd::Templates desk;
    desk.server.onJson("POST", "/api/services/templates", R"({"success":false,"message":"Geçersiz hizmet"})", 422);
    ServiceTemplateDialog* dialog = desk.open();
    desk.tick(0, QStringLiteral("10"));
    desk.add();
    QTRY_COMPARE(dialog->errorLabel()->text(), QStringLiteral("Geçersiz hizmet"));
    QVERIFY(dialog->isVisible());
    QVERIFY(!dialog->addButton()->isBusy());
    QVERIFY(dialog->cards()[0]->tick()->isChecked());
    desk.add();
    // The server refuses the second try in the same way, so the error text cannot tell the tries
    // apart; the number of writes can.
    QTRY_COMPARE(desk.writes().size(), 2);
    sd::Desk::settle();
    QCOMPARE(desk.writes()[1].body, desk.writes()[0].body);
    // The reply is handed over on success only, so after two refusals there is still none to read.
    QVERIFY(!dialog->reply());
  }

  // An empty catalogue, or a failed load, offers only "Tekrar dene"; nothing can be added.
  void emptyOrFailedLoadOffersARetry_data() {
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("error");
    // A valid answer with no sectors is not an error, so the retry button stands without a
    // message.
    QTest::newRow("no sector") << QByteArray(R"({"success":true,"catalog":{},"sector":null})") << 200 << "";
    QTest::newRow("refused") << QByteArray(R"({"success":false,"message":"Oturum süresi doldu"})") << 500
                             << "Oturum süresi doldu";
    // The status is 200 but the catalogue is a list where an object is expected. That counts as a
    // failed load, and with no message from the server the dialog shows its own general text.
    QTest::newRow("another shape") << QByteArray(R"({"success":true,"catalog":[]})") << 200
                                   << "Hazır hizmetler yüklenemedi. Bağlantınızı kontrol edin.";
  }
  void emptyOrFailedLoadOffersARetry() {
    QFETCH(QByteArray, reply);
    QFETCH(int, status);
    QFETCH(QString, error);
    sd::Templates desk(reply, status);
    ServiceTemplateDialog* dialog = desk.open();
    QVERIFY(dialog->retryButton()->isVisible());
    // A hidden label counts as no error, whatever text it may still hold.
    QCOMPARE(dialog->errorLabel()->isVisible() ? dialog->errorLabel()->text() : QString(), error);
    QVERIFY(!dialog->addButton()->isEnabled());
    // Replaces the scripted reply before the click, so the retry gets a good catalogue. "Berber"
    // then brings its two cards, which shows that the dialog recovers without being reopened.
    desk.server.onJson("GET", "/api/services/templates", sd::catalogue(R"("Berber")"));
    QTest::mouseClick(dialog->retryButton(), Qt::LeftButton);
    QTRY_COMPARE(dialog->cards().size(), 2);
    QVERIFY(!dialog->errorLabel()->isVisible());
    QVERIFY(dialog->addButton()->isEnabled());
  }

  // The ticked card has a valid price, so an Enter that pressed the add button would really send
  // something and be caught by the last check. Keys go to the inner line edit, because that is
  // where the user's focus sits inside a TextField.
  void enterInTheRowFieldsClosesNothing() {
    sd::Templates desk;
    ServiceTemplateDialog* dialog = desk.open();
    desk.tick(0, QStringLiteral("10"));
    for (TextField* field : dialog->cards()[0]->findChildren<TextField*>()) {
      field->lineEdit()->setFocus();
      QTest::keyClick(field->lineEdit(), Qt::Key_Return);
    }
    QVERIFY(dialog->isVisible());
    sd::Desk::settle();
    QVERIFY(desk.writes().isEmpty());
  }
};

// The moc include that follows has to stay at the end of the file: the test class is defined in a
// .cpp, and its generated code must see the full definition.
TENVALO_TEST_MAIN(ServiceDialogsTest)
#include "service_dialogs.moc"
