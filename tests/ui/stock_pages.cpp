// The three name-only stock pages (brands, product categories, warehouses) against a scripted
// server: their texts, rows, bodies and paths, and the checks the page makes after its dialog.
#include "support/runner/test_main.h"
#include "views/stock/brands_screen.h"
#include "views/stock/product_categories_screen.h"
#include "views/stock/warehouses_screen.h"

#include "support/fake_http_server.h"
#include "support/test_env.h"
#include "support/ui/list_pages.h"
#include "support/ui/shot.h"
#include "support/ui/widgets.h"
#include "support/ui/snack_bars.h"
#include "tenvalo_app.h"
#include "ui/form_dialog_frame.h"
#include "ui/list_page_frame.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QToolButton>

#include <memory>

namespace {

// One of the three pages against a scripted server that lists the given records.
struct NamedPage {
  // Members are destroyed in reverse order: the screen goes first, then the auth service it was
  // built with, then the server and the sandbox. Keep this order, or the screen could outlive what
  // it works with.
  testenv::Sandbox sandbox;
  FakeHttpServer server;
  std::unique_ptr<AuthService> auth;
  std::unique_ptr<NamedRecordScreen> screen;
  QByteArray path;  // "/api/brands"
  // Raised by the callback given to the screen. That callback holds this object's address, so a
  // NamedPage must stay where it was built.
  int backs = 0;

  // Builds the page, shows it and returns once its first list load is over, so loads() is 1 when a
  // test begins. Any name other than "brands" or "categories" gives the warehouses page, so a
  // misspelt name doesn't fail by itself.
  NamedPage(const QString& which, const Json& records, int listDelayMs = 0) {
    const auto& texts = which == "brands"       ? StockPages::brands()
                        : which == "categories" ? StockPages::productCategories()
                                                : StockPages::warehouses();
    // The path comes from the page's own texts, so the fake server follows a change there. The
    // tests that compare against a written-out path are the ones that would notice a wrong one.
    path = "/api" + texts.list.path.toUtf8();
    // Copied into a string that the handler owns, because the handler still runs after this
    // constructor has returned.
    const std::string key = texts.list.listKey;
    // Registered before the screen exists, so that its first load finds an answer. The same
    // records come back each time: a saved or deleted record never changes the list here, and a
    // reload shows only in the number of requests.
    server.onDynamic("GET", path, [key, records, listDelayMs](const LoggedRequest&) {
      return FakeReply{.body = testenv::listReply(key.c_str(), records), .delayMs = listDelayMs};
    });
    auth = sandbox.auth(server.baseUrl());
    const auto back = [this] { ++backs; };
    if (which == "brands")
      screen = std::make_unique<BrandsScreen>(PageContext{PanelPage::brands, *auth, back});
    else if (which == "categories")
      screen = std::make_unique<ProductCategoriesScreen>(PageContext{PanelPage::categories, *auth, back});
    else
      screen = std::make_unique<WarehousesScreen>(PageContext{PanelPage::warehouse, *auth, back});
    testenv::showAt(screen.get());
    settle();
  }
  // Until the list has loaded and no save is under way (a test never ends with a call in flight).
  void settle() {
    // Both conditions matter: a save is followed by a reload, so waiting for the list alone could
    // return while the save still runs. qFatal ends the whole run, where a QVERIFY would leave
    // only this function and let the test go on with a half-loaded page.
    if (!testenv::waitFor([this] { return !frame()->state().loading() && !screen->isSaving(); }))
      qFatal("the list did not load");
  }
  ListPageFrame* frame() const { return screen->frame(); }
  RecordListView* list() const { return frame()->list(); }
  // List requests seen so far, the first load included: 1 means that nothing was reloaded, 2 that
  // one reload followed.
  int loads() const { return testenv::loadsOf(server, path).size(); }
  QList<LoggedRequest> writes() const { return testenv::writesTo(server); }
  FormDialogFrame* openNew() {
    QTest::mouseClick(frame()->newButton(), Qt::LeftButton);
    return testenv::shownDialog<FormDialogFrame>(screen.get());
  }
  // Gives null when the row's edit action can't be clicked, so callers check the result before
  // they use the dialog.
  FormDialogFrame* openEdit(int row) {
    if (!testenv::clickRowAction(list(), row, RowAction::edit)) return nullptr;
    return testenv::shownDialog<FormDialogFrame>(screen.get());
  }
};

// Finds the field by its object name, and gives null if the dialog has no such child. Renaming the
// object in the dialog breaks the tests here without a compile error.
QLineEdit* nameField(FormDialogFrame* dialog) { return dialog->findChild<QLineEdit*>("nameField"); }
QCheckBox* activeBox(FormDialogFrame* dialog) { return dialog->findChild<QCheckBox*>("activeBox"); }

// Collects the texts of the labels at any depth below root and leaves out the empty ones. Callers
// ask only whether a text is among them, so the order doesn't matter.
QStringList labelTexts(QWidget* root) {
  QStringList out;
  for (QLabel* label : root->findChildren<QLabel*>())
    if (!label->text().isEmpty()) out << label->text();
  return out;
}

// One active and one passive record, with the id once as a number and once as text, so the rows
// are drawn from both forms.
Json twoRecords() {
  return Json::array({{{"id", 4}, {"name", "Lavanta Kozmetik"}, {"is_active", 1}},
                      {{"id", "9"}, {"name", "Eski Seri"}, {"is_active", 0}}});
}

}  // namespace

class StockPagesTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { TenvaloApp::prepareApplication(); }

  void pageTexts_data() {
    QTest::addColumn<QString>("which");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("newButton");
    QTest::addColumn<QStringList>("header");
    QTest::addColumn<QString>("newTitle");
    QTest::addColumn<QString>("editTitle");
    QTest::addColumn<QString>("fieldLabel");
    QTest::addColumn<QString>("hint");
    // Whether the dialog has a close button besides the icon in its header; of the three pages
    // only brands has one.
    QTest::addColumn<bool>("hasClose");
    QTest::newRow("brands") << "brands"
                            << "Markalar"
                            << "Yeni Marka Ekle" << QStringList{"Marka Adı", "İşlemler"} << "Marka Ekle"
                            << "Marka Düzenle"
                            << "Marka Adı"
                            << "Marka adı" << true;
    QTest::newRow("categories") << "categories"
                                << "Ürün Kategorisi"
                                << "Yeni Kategori Ekle" << QStringList{"Ürün Kategori Adı", "Durumu", "İşlemler"}
                                << "Ürün Kategorisi Ekle"
                                << "Ürün Kategorisi Düzenle"
                                << "Kategori Adı"
                                << "Kategori adı" << false;
    // The empty header list stands for a page without a column header; the test turns a missing
    // header into an empty list before it compares.
    QTest::newRow("warehouses") << "warehouses"
                                << "Depo"
                                << "Yeni Depo Ekle" << QStringList{} << "Depo Oluştur"
                                << "Depo Düzenle"
                                << "Depo Adı"
                                << "Depo adı" << false;
  }
  void pageTexts() {
    QFETCH(QString, which);
    QFETCH(QString, title);
    QFETCH(QString, newButton);
    QFETCH(QStringList, header);
    QFETCH(QString, newTitle);
    QFETCH(QString, editTitle);
    QFETCH(QString, fieldLabel);
    QFETCH(QString, hint);
    QFETCH(bool, hasClose);
    NamedPage page(which, twoRecords());

    QCOMPARE(page.frame()->titleLabel()->text(), title);
    QCOMPARE(page.frame()->backButton()->text(), QStringLiteral("Geri Dön"));
    QCOMPARE(page.frame()->newButton()->text(), newButton);
    QCOMPARE(page.frame()->columnHeader() ? page.frame()->columnHeader()->labels() : QStringList(), header);
    // Each row: the name, its state, "Düzenle"; the delete icon says "Sil".
    QCOMPARE(page.list()->rowTexts(0), (QStringList{"Lavanta Kozmetik", "Aktif", "Düzenle"}));
    QCOMPARE(page.list()->rowTexts(1), (QStringList{"Eski Seri", "Pasif", "Düzenle"}));
    // An empty rectangle would mean that the row has no delete icon. Row 1 is the passive record,
    // so this shows that passive records offer deletion too.
    QVERIFY(!page.list()->actionRect(1, RowAction::remove).isEmpty());
    testenv::shot(page.screen.get(), "stock_" + which + "_rows");

    FormDialogFrame* dialog = page.openNew();
    QVERIFY(dialog);
    QCOMPARE(dialog->title(), newTitle);
    QVERIFY(labelTexts(dialog).contains(fieldLabel));
    // The required mark is a label of its own, with a leading space, and not part of the field's
    // label.
    QVERIFY(labelTexts(dialog).contains(" *"));
    QCOMPARE(nameField(dialog)->placeholderText(), hint);
    QCOMPARE(activeBox(dialog)->text(), QStringLiteral("Aktif"));
    QVERIFY(activeBox(dialog)->isChecked());  // a new record starts active
    QCOMPARE(dialog->closeButton() != nullptr, hasClose);
    QCOMPARE(dialog->saveButton()->text(), QStringLiteral("Kaydet"));
    testenv::shot(dialog, "stock_" + which + "_dialog");
    QTest::mouseClick(dialog->headerCloseButton(), Qt::LeftButton);
    // openDialog() may still name the dialog right after the click, so the test waits for it to
    // clear before it opens the next one.
    QTRY_VERIFY(!page.screen->openDialog());

    dialog = page.openEdit(0);
    QVERIFY(dialog);
    QCOMPARE(dialog->title(), editTitle);
    QCOMPARE(nameField(dialog)->text(), QStringLiteral("Lavanta Kozmetik"));
    QTest::keyClick(dialog, Qt::Key_Escape);
    QTRY_VERIFY(!page.screen->openDialog());
    QVERIFY(page.writes().isEmpty());
    // Two dialogs were opened and closed without saving, so the only list request is still the one
    // from the start.
    QCOMPARE(page.loads(), 1);
  }

  // "Kaydet" sends the trimmed name to the page's path, then the list reloads. Enter in the field,
  // as in every dialog of the app, presses no button.
  void newRecordIsPostedTrimmedAndReloaded_data() {
    QTest::addColumn<QString>("which");
    QTest::addColumn<QByteArray>("path");
    QTest::newRow("brands") << "brands" << QByteArray("/api/brands");
    QTest::newRow("categories") << "categories" << QByteArray("/api/product-categories");
    QTest::newRow("warehouses") << "warehouses" << QByteArray("/api/warehouses");
  }
  void newRecordIsPostedTrimmedAndReloaded() {
    QFETCH(QString, which);
    QFETCH(QByteArray, path);
    NamedPage page(which, twoRecords());
    FormDialogFrame* dialog = page.openNew();
    QVERIFY(dialog);
    // Only the ends are trimmed: "  Nova  Saç " is sent as "Nova  Saç", with both inner spaces
    // kept.
    testenv::typeInto(nameField(dialog), "  Nova  Saç ");
    QTest::keyClick(nameField(dialog), Qt::Key_Return);
    QVERIFY(dialog->isVisible());
    QVERIFY(page.writes().isEmpty());
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);

    // The second list request shows that the reload has begun, not that it has ended; settle()
    // waits for the rest before the requests are examined.
    QTRY_COMPARE(page.loads(), 2);
    page.settle();
    QCOMPARE(page.writes().size(), 1);
    QCOMPARE(page.writes()[0].method, QByteArray("POST"));
    QCOMPARE(page.writes()[0].path(), path);
    // The body is compared byte by byte, so the order of the keys counts, and so does the state
    // being sent as the number 1 and not as true.
    QCOMPARE(page.writes()[0].body, QByteArray(R"({"name":"Nova  Saç","is_active":1})"));
    // The reload keeps the filter.
    QCOMPARE(page.server.requests().last().target, path + "?active=1");
  }

  // An edit goes to the page's path and the id's text form, with the box as it was left.
  void editSendsPutWithTheIdAndState_data() {
    QTest::addColumn<QString>("which");
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<bool>("toggle");
    QTest::addColumn<bool>("boxAtOpen");
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<QByteArray>("body");
    // The number 1 and true open the box ticked; 0 and the text "1" open it unticked. Whatever
    // form the record had, the body carries the box as the number 1 or 0, so the text "1" saved
    // untouched goes out as 0.
    QTest::newRow("brand unchanged") << "brands" << QByteArray(R"({"id":4,"name":"Lavanta","is_active":1})") << false
                                     << true << QByteArray("/api/brands/4")
                                     << QByteArray(R"({"name":"Lavanta","is_active":1})");
    QTest::newRow("category unticked") << "categories" << QByteArray(R"({"id":"15","name":"Saç","is_active":true})")
                                       << true << true << QByteArray("/api/product-categories/15")
                                       << QByteArray(R"({"name":"Saç","is_active":0})");
    QTest::newRow("text one opens unticked")
        << "warehouses" << QByteArray(R"({"id":7,"name":"Ana Depo","is_active":"1"})") << false << false
        << QByteArray("/api/warehouses/7") << QByteArray(R"({"name":"Ana Depo","is_active":0})");
    QTest::newRow("passive ticked again")
        << "brands" << QByteArray(R"({"id":8,"name":"Eski","is_active":0})") << true << false
        << QByteArray("/api/brands/8") << QByteArray(R"({"name":"Eski","is_active":1})");
  }
  void editSendsPutWithTheIdAndState() {
    QFETCH(QString, which);
    QFETCH(QByteArray, record);
    QFETCH(bool, toggle);
    QFETCH(bool, boxAtOpen);
    QFETCH(QByteArray, target);
    QFETCH(QByteArray, body);
    // The record is parsed from its JSON text so that its types survive: "15" stays text, and true
    // stays a boolean.
    NamedPage page(which, Json::array({Json::parse(record.toStdString())}));
    FormDialogFrame* dialog = page.openEdit(0);
    QVERIFY(dialog);
    QCOMPARE(activeBox(dialog)->isChecked(), boxAtOpen);
    // On the box itself, as a user would tick it.
    if (toggle) QTest::mouseClick(activeBox(dialog), Qt::LeftButton, {}, QPoint(8, activeBox(dialog)->height() / 2));
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);

    QTRY_COMPARE(page.loads(), 2);
    page.settle();
    QCOMPARE(page.writes().size(), 1);
    QCOMPARE(page.writes()[0].method, QByteArray("PUT"));
    QCOMPARE(page.writes()[0].target, target);
    QCOMPARE(page.writes()[0].body, body);
  }

  // A deletion asks with the page's texts and sends the id parsed as a number, then reloads.
  void deleteSendsTheParsedId_data() {
    QTest::addColumn<QString>("which");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QByteArray>("target");
    QTest::newRow("brands") << "brands"
                            << "Markayı sil"
                            << "Bu marka silinsin mi?" << QByteArray("/api/brands/9");
    QTest::newRow("categories") << "categories"
                                << "Kategoriyi sil"
                                << "Bu kategori silinsin mi?" << QByteArray("/api/product-categories/9");
    QTest::newRow("warehouses") << "warehouses"
                                << "Depoyu sil"
                                << "Bu depo silinsin mi?" << QByteArray("/api/warehouses/9");
  }
  void deleteSendsTheParsedId() {
    QFETCH(QString, which);
    QFETCH(QString, title);
    QFETCH(QString, question);
    QFETCH(QByteArray, target);
    // The id "09" tells the two forms apart: parsed as a number it gives a path ending in /9,
    // where its text form would give /09. An edit puts the id into the path as text.
    NamedPage page(which, Json::array({{{"id", "09"}, {"name", "Eski Seri"}, {"is_active", 1}}}));
    QVERIFY(testenv::clickRowAction(page.list(), 0, RowAction::remove));
    // The question is looked up and its texts are checked before it is answered, since the answer
    // closes it.
    QDialog* asked = testenv::confirmation(page.screen.get());
    QVERIFY(asked);
    QVERIFY(labelTexts(asked).contains(title));
    QVERIFY(labelTexts(asked).contains(question));
    testenv::answerConfirmation(page.screen.get(), true);
    QTRY_COMPARE(page.loads(), 2);
    page.settle();
    QCOMPARE(page.writes().size(), 1);
    QCOMPARE(page.writes()[0].method, QByteArray("DELETE"));
    QCOMPARE(page.writes()[0].target, target);
  }

  // The check follows the dialog: a blank name closes it, shows the page's message and sends nothing.
  void blankNameIsRefusedAfterTheDialog_data() {
    QTest::addColumn<QString>("which");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::newRow("brands empty") << "brands"
                                  << ""
                                  << "Marka adı gerekli";
    // Names made only of white space count as empty, because the name is trimmed before it is
    // checked.
    QTest::newRow("categories spaces") << "categories"
                                       << "   "
                                       << "Kategori adı gerekli";
    QTest::newRow("warehouses spaces") << "warehouses"
                                       << " \t "
                                       << "Depo adı gerekli";
  }
  void blankNameIsRefusedAfterTheDialog() {
    QFETCH(QString, which);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    NamedPage page(which, twoRecords());
    FormDialogFrame* dialog = page.openNew();
    QVERIFY(dialog);
    testenv::typeInto(nameField(dialog), typed);
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);

    // The message appears only once the page has resumed after its dialog, so the test waits for
    // it. By then the dialog must be gone, with nothing sent and the list not reloaded.
    QTRY_COMPARE(testenv::lastSnackBar(page.screen.get()), message);
    QVERIFY(!page.screen->openDialog());
    QVERIFY(page.writes().isEmpty());
    QCOMPARE(page.loads(), 1);
  }

  // "Kapat", the header's close icon and Escape leave without saving and without a reload.
  void closingSendsNothing_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("Kapat") << "close";
    QTest::newRow("close icon") << "icon";
    QTest::newRow("Escape") << "escape";
    QTest::newRow("dialog destroyed") << "destroyed";  // its fields are gone with it
  }
  void closingSendsNothing() {
    QFETCH(QString, how);
    // Brands is the page whose dialog has the "Kapat" button that the first row clicks; on the
    // other two closeButton() is null.
    NamedPage page("brands", twoRecords());
    FormDialogFrame* dialog = page.openEdit(0);
    QVERIFY(dialog);
    // The changed name makes the record differ from the stored one, so the test covers leaving
    // with unsaved input and not just an untouched dialog.
    testenv::typeInto(nameField(dialog), "Başka");
    if (how == "close")
      QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
    else if (how == "icon")
      QTest::mouseClick(dialog->headerCloseButton(), Qt::LeftButton);
    else if (how == "escape")
      QTest::keyClick(nameField(dialog), Qt::Key_Escape);
    else {
      // The page is still waiting for this dialog when it is destroyed. It must take that as a
      // plain close and must not read the name or the box, which no longer exist.
      delete dialog;
      QCoreApplication::processEvents();  // the awaiting page resumes from the event loop
    }
    QTRY_VERIFY(!page.screen->openDialog());
    QVERIFY(page.writes().isEmpty());
    QCOMPARE(page.loads(), 1);
  }

  void refusedSaveShowsTheServersMessage() {
    NamedPage page("brands", twoRecords());
    // The refusal carries its own message, and the page shows that text unchanged.
    page.server.onJson("POST", "/api/brands", R"({"success":false,"message":"Bu adla kayıtlı bir marka zaten var."})",
                       422);
    FormDialogFrame* dialog = page.openNew();
    testenv::typeInto(nameField(dialog), "Lavanta Kozmetik");
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);

    QTRY_COMPARE(testenv::lastSnackBar(page.screen.get()), QStringLiteral("Bu adla kayıtlı bir marka zaten var."));
    QCOMPARE(page.loads(), 1);  // nothing is reloaded
    // A refusal must also end the saving state, since the page opens no dialog while a save is
    // under way.
    QVERIFY(!page.screen->isSaving());
  }

  // While a save is under way the page takes no second one: its buttons open no dialog.
  void noSecondSaveWhileOneRuns() {
    NamedPage page("warehouses", twoRecords());
    // The delay keeps the save running while the two clicks below are made; with an instant answer
    // they could come after it and open a dialog. The reply has no body, yet the page takes it as
    // a success and reloads.
    page.server.on("POST", "/api/warehouses", FakeReply{.delayMs = 400});
    FormDialogFrame* dialog = page.openNew();
    testenv::typeInto(nameField(dialog), "Şube");
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    // The save starts only after the dialog has closed, so the test waits for it; a click made
    // earlier would not meet a running save.
    QTRY_VERIFY(page.screen->isSaving());

    QTest::mouseClick(page.frame()->newButton(), Qt::LeftButton);
    QTest::mouseClick(page.frame()->newButton(), Qt::LeftButton);
    QVERIFY(!page.screen->openDialog());
    // The single save goes on undisturbed: one reload follows it, and one write is all that the
    // server has seen.
    QTRY_COMPARE(page.loads(), 2);
    page.settle();
    QTRY_VERIFY(!page.screen->isSaving());
    QCOMPARE(page.writes().size(), 1);
  }

  void backRunsTheShellsAction() {
    NamedPage page("categories", twoRecords());
    QTest::mouseClick(page.frame()->backButton(), Qt::LeftButton);
    // The page doesn't navigate by itself: it calls the action from its context, once for each
    // click.
    QCOMPARE(page.backs, 1);
  }

  // The look of a list page with rows and with the empty-result banner, for a look by eye.
  void screenshots() {
    Json many = Json::array();
    const char* names[] = {"Lavanta Kozmetik", "Nova Saç Bakım", "Derma Plus", "Eski Seri",
                           "Çok uzun bir marka adı: Doğal İçerikli Profesyonel Saç ve Cilt Bakım Ürünleri Serisi"};
    // Ids run from 1 to 5, and only index 3, "Eski Seri", is passive. The bound must match the
    // number of names above.
    for (int i = 0; i < 5; ++i) many.push_back({{"id", i + 1}, {"name", names[i]}, {"is_active", i == 3 ? 0 : 1}});
    NamedPage rows("brands", many);
    testenv::shot(rows.screen.get(), "stock_brands_list");
    // An empty list is a successful answer: the page shows its banner in place of the records.
    // This is the one check here; the pictures themselves are compared with nothing.
    NamedPage empty("brands", Json::array());
    QCOMPARE(empty.frame()->shownResult(), empty.frame()->banner());
    testenv::shot(empty.screen.get(), "stock_brands_empty");
  }
};

TENVALO_TEST_MAIN(StockPagesTest)
#include "stock_pages.moc"
