// The service catalogue page against a scripted server: the tree it shows, the queries of its
// filter, what its changes send, and how it hands a service to the editor.
#include "views/catalogue/services_screen.h"

#include "core/async.h"
#include "support/fake_http_server.h"
#include "support/json_text.h"
#include "support/runner/test_main.h"
#include "support/test_env.h"
#include "support/ui/data_table.h"
#include "support/ui/list_pages.h"
#include "support/ui/shot.h"
#include "support/ui/widgets.h"
#include "support/ui/snack_bars.h"
#include "tenvalo_app.h"
#include "theme/app_theme.h"
#include "ui/buttons.h"
#include "ui/json_table.h"
#include "ui/list_page_frame.h"
#include "ui/result_stack.h"
#include "views/catalogue/service_editor_dialog.h"
#include "views/catalogue/service_template_dialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QToolButton>

#include <memory>

namespace services_page_test {

// The flag comes in three forms: a number, a boolean and a text. The page takes the first two as
// active. Cem Ak, with the text "1", is named in no table and offered in no editor, so a service
// held by him alone shows a dash.
const Json kStaff = Json::array({{{"id", 7}, {"full_name", "Ayşe Kaya"}, {"is_active", 1}},
                                 {{"id", 8}, {"full_name", "Burak Demir"}, {"is_active", true}},
                                 {{"id", 9}, {"full_name", "Cem Ak"}, {"is_active", "1"}}});

// Minutes, price and the rest are passed as Json so that a test can choose their type as well as
// their value. The price 250 shows as "250 ₺" and the text "150.50" shows as "150.50 ₺", digits
// kept.
Json service(qint64 id, const char* name, Json minutes, Json price, Json staffIds, Json categoryId) {
  return {{"id", id},           {"name", name},           {"duration_minutes", std::move(minutes)},
          {"price", std::move(price)}, {"staff_ids", std::move(staffIds)}, {"category_id", std::move(categoryId)}};
}

// Saç with two sub categories (one holding a service, one empty) and a service of its own; Cilt
// Bakım empty; one service without a category whose own category is not shown.
Json demoTree() {
  // Category 5 is in no branch of the tree, so this record tells whether the editor sends back the
  // service's own category. The zero flags and the text "Özel" are there to be told apart from
  // what the editor fills in by itself.
  Json loose = service(103, "Danışma", 15, 0, Json::array(), 5);
  loose["vat_included"] = 1;
  loose["online_bookable"] = 0;
  loose["remind_customer"] = 0;
  loose["remind_message_customer"] = "Özel";
  // The odd values are deliberate inputs. Kesim sits under category 1 while its record says parent
  // 99, which the rename test needs. Its service lists staff 8 before 7, which shows that names
  // follow the staff list. Boya's services are null, and Cilt Bakım has neither children nor
  // services.
  return {{"success", true},
          {"categories",
           Json::array({{{"id", 1},
                         {"name", "Saç"},
                         {"parent_id", nullptr},
                         {"children",
                          Json::array({{{"id", 11},
                                        {"name", "Kesim"},
                                        {"parent_id", 99},
                                        {"services", Json::array({service(101, "Kadın Kesim", 45, 250,
                                                                          Json::array({8, 7}), 11)})}},
                                       {{"id", 12}, {"name", "Boya"}, {"parent_id", 1}, {"services", nullptr}}})},
                         {"services", Json::array({service(102, "Fön", 30, "150.50", Json::array({9}), 1)})}},
                        {{"id", 2}, {"name", "Cilt Bakım"}, {"parent_id", nullptr}}})},
          {"uncategorized", Json::array({loose})}};
}

// One page with its own server, so that nothing carries over between tests. The usual course is:
// build, which also opens the page and waits for its load; act on widgets through the helpers;
// settle; then compare treeLoads, writes and what is shown. The screen holds a reference to the
// AuthService, so it is declared after it and destroyed before it.
struct Catalogue {
  testenv::Sandbox sandbox;
  FakeHttpServer server;
  std::unique_ptr<AuthService> auth;
  std::unique_ptr<ServicesScreen> screen;

  // With open set to false, the replies are registered and the screen is not yet made. A test
  // needs that when the very first load has to meet a different reply or must be watched while it
  // runs.
  explicit Catalogue(const Json& tree = demoTree(), bool open = true) {
    // Both replies are needed for one load: the tree carries only staff ids, and the names come
    // from the staff list. Registering the same path again later replaces the reply for the loads
    // that follow.
    server.onJson("GET", "/api/services/categories", bodyOf(tree));
    server.onJson("GET", "/api/staff", testenv::listReply("staff", kStaff));
    auth = sandbox.auth(server.baseUrl());
    // The parameter hides the method of the same name, hence the explicit this.
    if (open) this->open();
  }
  void open() {
    screen = std::make_unique<ServicesScreen>(PageContext{PanelPage::services, *auth, [] {}});
    testenv::showAt(screen.get());
    settle();
  }
  // Until the newest load has ended and nothing the page started is still under way.
  void settle() const {
    // The tree load and the detached work are waited for together, because a write ends before the
    // reload it causes. With nothing started the condition simply holds, which suits the tests
    // that expect no request. qFatal ends the run, whereas QFAIL would only leave this helper and
    // let the test go on with a half-loaded page.
    if (!testenv::waitFor([this] { return !screen->state().loading() && runningDetached() == 0; }))
      qFatal("the tree did not load");
  }
  // The count tells whether an action reloaded the tree: it is 1 after opening and 2 after one
  // change that went through.
  QList<LoggedRequest> treeLoads() const { return testenv::loadsOf(server, "/api/services/categories"); }
  QList<LoggedRequest> writes() const { return testenv::writesTo(server); }
  // No category stands for the uncategorized table. Where there is no table the list is empty, so
  // a comparison fails with a message instead of a crash. The cells are name, duration, price,
  // staff and "İşlem", columns 0 to 4.
  QStringList row(std::optional<qint64> category, int row) const {
    QTableView* table = screen->servicesTable(category);
    if (!table) return {};
    auto* model = qobject_cast<JsonTableModel*>(table->model());
    QStringList texts;
    for (int column = 0; column < model->columnCount(); ++column) texts << model->shown(row, column);
    return texts;
  }
  // Names such as renameButton occur in main and sub category headers alike, and sub category
  // blocks lie within their main block. Searching from this block's own header finds the button
  // that belongs to it.
  QToolButton* control(qint64 category, const char* name) const {
    return screen->block(category)->header()->findChild<QToolButton*>(QString::fromLatin1(name));
  }
  // Picks an entry of a category's menu, as a user does.
  void chooseInCategoryMenu(qint64 category, const QString& entry) const {
    QMenu* menu = control(category, "categoryMenu")->menu();
    // The text must match exactly, case included: the category menu says "Pasife al" and the
    // service menu "Pasife Al". The action is triggered without popping the menu up, and the
    // return ends the search at the first match.
    for (QAction* action : menu->actions())
      if (action->text() == entry) return action->trigger();
    // This marks the test as failed but returns from the helper only, so the caller's next lines
    // still run.
    QFAIL(qPrintable("no menu entry " + entry));
  }
  // Opens a service's "İşlem" and picks an entry.
  void chooseInServiceMenu(std::optional<qint64> category, int row, const QString& entry) const {
    QTableView* table = screen->servicesTable(category);
    QVERIFY(table);
    table->window()->activateWindow();
    // Column 4 is the "İşlem" cell. Its menu is looked up under the table only after the click,
    // and must also be visible before its entries are read.
    QVERIFY(testenv::clickCell(table, row, 4));
    QMenu* menu = nullptr;
    QVERIFY(testenv::waitFor([&] {
      menu = table->findChild<QMenu*>(QStringLiteral("serviceMenu"));
      return menu && menu->isVisible();
    }));
    QStringList entries;
    for (QAction* action : menu->actions()) entries << action->text();
    // The whole list is compared, so an entry added, renamed or moved fails each test that goes
    // through this menu.
    QCOMPARE(entries, (QStringList{"Düzenle (ad / süre / fiyat / personel)", "Hatırlatıcı / mesaj ayarları",
                                   "Pasife Al"}));
    for (QAction* action : menu->actions())
      if (action->text() == entry) {
        // Triggering an action from code does not close an open popup, so the menu is closed by
        // hand before the test turns to the dialog that follows.
        action->trigger();
        menu->close();
        return;
      }
  }
  // Pass 0 to ask whether the editor is on screen at this moment. The tests do so inside
  // QTRY_VERIFY while it closes, where the default of three seconds would hold up each poll.
  ServiceEditorDialog* editor(int waitMs = 3000) const {
    return testenv::shownDialog<ServiceEditorDialog>(screen.get(), {}, waitMs);
  }
  // The prompt is a plain QDialog, so its type does not tell it from other dialogs and the object
  // name is needed.
  QDialog* prompt(int waitMs = 3000) const {
    return testenv::shownDialog<QDialog>(screen.get(), QStringLiteral("categoryNamePrompt"), waitMs);
  }
  // Serves both the rename and the sub category question. The typed text takes the place of what
  // the field held, as the rename cases start from a filled field. The button is pressed rather
  // than Enter, because Enter does not answer the rename question.
  void answerPrompt(const QString& text) const {
    QDialog* dialog = prompt();
    QVERIFY(dialog);
    testenv::typeInto(dialog->findChild<QLineEdit*>(QStringLiteral("categoryNameField")), text);
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("promptAnswer")), Qt::LeftButton);
  }
  // Empty when no message was shown, which the cancelled ready-made dialog relies on.
  QString snack() const { return testenv::lastSnackBar(screen.get()); }
};

}  // namespace services_page_test

namespace sp = services_page_test;

// Each test builds its own Catalogue, so the tests do not depend on their order. The slots ending
// in _data supply the rows for the slot of the same name.
class ServicesScreenTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { TenvaloApp::prepareApplication(); }

  void treeOfMainsSubsServicesAndUncategorized() {
    sp::Catalogue page;
    QCOMPARE(page.treeLoads().size(), 1);
    QCOMPARE(page.treeLoads().first().query(), QByteArray("with_services=1&active=1"));
    // The target is compared whole, so this also proves that the staff are asked for without a
    // query. Telling active from passive members is left to the page.
    QCOMPARE(testenv::loadsOf(page.server, "/api/staff").first().target, QByteArray("/api/staff"));
    ServicesScreen& screen = *page.screen;
    QCOMPARE(testenv::named<QLabel>(&screen, "pageTitle")->text(), QStringLiteral("Şirket Hizmetleri"));
    QCOMPARE(screen.filter()->currentText(), QStringLiteral("Aktif"));
    QVERIFY(screen.newMainButton()->isVisible());
    QVERIFY(!screen.mainInput()->isVisible());

    // Every main category open, every sub category closed.
    QVERIFY(screen.block(1)->isOpen() && screen.block(2)->isOpen());
    QVERIFY(!screen.block(11)->isOpen() && !screen.block(12)->isOpen());
    QCOMPARE(screen.block(11)->nameLabel()->text(), QStringLiteral("Kesim"));
    // The hint is for a main category without sub categories. Category 1 has two, so it gets none,
    // but it does get the label above its own service, Fön. Category 2 is empty and shows the
    // hint.
    QVERIFY(!screen.block(1)->findChild<QLabel*>(QStringLiteral("emptyMainHint")));
    QVERIFY(screen.block(1)->findChild<QLabel*>(QStringLiteral("directServices"))->isVisible());
    QLabel* hint = screen.block(2)->findChild<QLabel*>(QStringLiteral("emptyMainHint"));
    QVERIFY(hint && hint->isVisible());
    QCOMPARE(hint->text(), QStringLiteral("Önce alt kategori ekleyin, sonra hizmet tanımlayın."));

    // Staff named in the staff list's order; a member whose flag is the text "1" is passive.
    QCOMPARE(page.row(1, 0), (QStringList{"Fön", "30 dk", "150.50 ₺", "—", "İşlem"}));
    QVERIFY(screen.uncategorized()->isVisible());
    QCOMPARE(screen.uncategorized()->findChild<QLabel*>(QStringLiteral("uncategorizedTitle"))->text(),
             QStringLiteral("Kategorisiz hizmetler"));
    // A price of 0 is shown as a price and not left blank. The dash here comes from an empty staff
    // list, while Fön's comes from a member who is passive.
    QCOMPARE(page.row(std::nullopt, 0), (QStringList{"Danışma", "15 dk", "0 ₺", "—", "İşlem"}));
    testenv::shot(&screen, "services_tree");

    // A press on a header outside its controls opens or closes its block.
    QTest::mouseClick(screen.block(11)->header(), Qt::LeftButton);
    QVERIFY(screen.block(11)->isOpen());
    // The record lists staff 8 and then 7, yet Ayşe Kaya (7) comes first, because the names are
    // taken in the order of the staff list.
    QCOMPARE(page.row(11, 0), (QStringList{"Kadın Kesim", "45 dk", "250 ₺", "Ayşe Kaya, Burak Demir", "İşlem"}));
    QVERIFY(page.screen->servicesTable(11)->isVisible());
    {
      // "İşlem": a small blue box, its label white, named again under the pointer.
      QTableView* table = page.screen->servicesTable(11);
      const QModelIndex menuCell = table->model()->index(0, 4);
      QCOMPARE(menuCell.data(Qt::ToolTipRole).toString(), QStringLiteral("İşlem"));
      // Only the cell's own rectangle is drawn, so blue elsewhere in the table cannot count
      // towards the box.
      const QImage drawn = table->viewport()->grab(table->visualRect(menuCell)).toImage();
      int blue = 0;
      QRect box;
      for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
          if (drawn.pixelColor(x, y) == AppTheme::light().primary) {
            ++blue;
            // Uniting one-pixel rectangles gives the smallest rectangle around the blue pixels. It
            // starts as a null rectangle, which leaves the first union equal to that first pixel.
            box |= QRect(x, y, 1, 1);
          }
      // The comparison is on the exact colour, so blended edge pixels do not count and the limit
      // has to be met by plain filled area. The count is printed on failure. With no blue at all
      // the test stops here, before the empty box is used.
      QVERIFY2(blue > 150, qPrintable(QString::number(blue)));
      // Label pixels are sought within the blue box only, since the cell's background around it
      // could have the same colour. Each comparison adds 0 or 1.
      int white = 0;
      for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) white += drawn.pixelColor(x, y) == AppTheme::light().onPrimary;
      QVERIFY(white > 10);
    }
    QTest::mouseClick(screen.block(1)->header(), Qt::LeftButton);
    QVERIFY(!screen.block(1)->isOpen());
    // Block 11 was opened above and has not been closed itself. Its table is hidden because the
    // main block around it is.
    QVERIFY(!page.screen->servicesTable(11)->isVisible());
    // An empty sub category holds only its "Hizmet ekle".
    QTest::mouseClick(screen.block(1)->header(), Qt::LeftButton);
    // Block 1 has to be open again by now: isVisible is true only when the parents are visible
    // too, and block 12 lies inside block 1.
    QTest::mouseClick(screen.block(12)->header(), Qt::LeftButton);
    // Without services there is no table object at all, not a hidden one. Boya's services are null
    // in the reply, and that counts as none.
    QVERIFY(!screen.servicesTable(12));
    QVERIFY(screen.block(12)->findChild<QPushButton*>(QStringLiteral("addServiceToTable"))->isVisible());
  }

  void withoutMainCategoriesTheFieldShowsAtOnce() {
    sp::Catalogue page({{"success", true}, {"categories", Json::array()}, {"uncategorized", nullptr}});
    QVERIFY(page.screen->mainInput()->isVisible());
    QVERIFY(!page.screen->newMainButton()->isVisible());
    QCOMPARE(page.screen->mainField()->placeholderText(), QStringLiteral("Ana kategori adı (örn: Cilt Bakım)"));
    // Null in place of the list gives no uncategorized frame, so the pointer itself is null.
    QVERIFY(!page.screen->uncategorized());
  }

  void filterQueries_data() {
    QTest::addColumn<QString>("label");
    QTest::addColumn<QByteArray>("query");
    QTest::newRow("Pasif") << "Pasif" << QByteArray("with_services=1&active=0");
    QTest::newRow("Tümü keeps the key, empty") << "Tümü" << QByteArray("with_services=1&active");
  }
  void filterQueries() {
    QFETCH(QString, label);
    QFETCH(QByteArray, query);
    sp::Catalogue page;
    page.screen->filter()->choose(label);
    page.settle();
    QCOMPARE(page.treeLoads().size(), 2);
    // The raw query is compared, which keeps an empty "active" key apart from one that was left
    // out.
    QCOMPARE(page.treeLoads().last().query(), query);
    // A filter change loads the staff again together with the tree, although the filter does not
    // touch the staff query.
    QCOMPARE(testenv::loadsOf(page.server, "/api/staff").size(), 2);
  }

  // The first load answers last; the newer load's tree stays.
  void staleReplyDropped() {
    // The page is opened by hand further down, because open() would wait for the slow first load
    // to finish and leave nothing to overtake.
    sp::Catalogue page(sp::demoTree(), false);
    Json newer = sp::demoTree();
    newer["categories"][0]["name"] = "Yeni Saç";
    // The handler tells the two loads apart by their query. The opening load asks for active=1 and
    // gets "Saç" after 600 ms; the one for "Tümü" ends in a bare "active" and gets "Yeni Saç" at
    // once.
    page.server.onDynamic("GET", "/api/services/categories", [newer](const LoggedRequest& request) {
      FakeReply reply;
      reply.body = bodyOf(request.query().endsWith("active=1") ? sp::demoTree() : newer);
      if (request.query().endsWith("active=1")) reply.delayMs = 600;
      return reply;
    });
    page.screen = std::make_unique<ServicesScreen>(PageContext{PanelPage::services, *page.auth, [] {}});
    testenv::showAt(page.screen.get());
    // The first load's two requests, tree and staff, must have reached the server before the
    // filter changes. Otherwise there might be no older reply to drop.
    QVERIFY(page.server.waitForRequests(2));
    page.screen->filter()->choose(QStringLiteral("Tümü"));
    // This waits for the newest load only. settle() would also wait for detached work and could
    // hide a page that shows the new tree too late.
    QTRY_VERIFY(!page.screen->state().loading());
    QCOMPARE(page.screen->block(1)->nameLabel()->text(), QStringLiteral("Yeni Saç"));
    // The slow reply has come and gone.
    QTRY_COMPARE(page.server.answered(), 4);
    page.settle();
    QCOMPARE(page.screen->block(1)->nameLabel()->text(), QStringLiteral("Yeni Saç"));
    QCOMPARE(page.screen->filter()->currentText(), QStringLiteral("Tümü"));
  }

  // Enter twice before the server answered sends one category; once it is there the field closes.
  void doubleEnterSendsOneMainCategory() {
    sp::Catalogue page({{"success", true}, {"categories", Json::array()}, {"uncategorized", Json::array()}});
    bool added = false;
    // The two handlers share the flag: the POST sets it and the tree reply changes with it. Until
    // then the tree has no category, so the input field is open from the start and the test can
    // type without pressing a button first.
    page.server.onDynamic("GET", "/api/services/categories", [&added](const LoggedRequest&) {
      FakeReply reply;
      reply.body = added ? bodyOf(Json{{"success", true},
                                   {"categories", Json::array({{{"id", 3}, {"name", "Cilt Bakım"}}})},
                                   {"uncategorized", Json::array()}})
                         : bodyOf(Json{{"success", true}, {"categories", Json::array()}});
      return reply;
    });
    page.server.onDynamic("POST", "/api/services/categories", [&added](const LoggedRequest&) {
      // The flag is set when the request arrives, while the reply waits 300 ms. That wait is the
      // gap in which the second Enter falls.
      added = true;
      return FakeReply{.body = R"({"success":true,"category_id":3})", .delayMs = 300};
    });
    testenv::typeInto(page.screen->mainField(), QStringLiteral(" Cilt Bakım "));
    QTest::keyClick(page.screen->mainField(), Qt::Key_Return);
    QTest::keyClick(page.screen->mainField(), Qt::Key_Return);
    QTRY_COMPARE(page.snack(), QStringLiteral("Ana kategori eklendi"));
    page.settle();
    QCOMPARE(page.writes().size(), 1);
    // The spaces around the typed name are cut off before sending, and no parent_id goes with a
    // new main category.
    QCOMPARE(page.writes().first().body, QByteArray(R"({"name":"Cilt Bakım"})"));
    QVERIFY(page.screen->mainField()->text().isEmpty());
    QVERIFY(!page.screen->mainInput()->isVisible());
    QVERIFY(page.screen->newMainButton()->isVisible());
    // The new category takes the id from the reloaded tree and, like other main categories, starts
    // open.
    QVERIFY(page.screen->block(3)->isOpen());
  }

  void blankMainCategorySendsNothing() {
    sp::Catalogue page;
    QTest::mouseClick(page.screen->newMainButton(), Qt::LeftButton);
    QVERIFY(page.screen->mainInput()->isVisible());
    testenv::typeInto(page.screen->mainField(), QStringLiteral("   "));
    QTest::mouseClick(page.screen->mainAddButton(), Qt::LeftButton);
    // Button and Enter are both tried, so neither way in can skip the check for a blank name.
    QTest::keyClick(page.screen->mainField(), Qt::Key_Return);
    page.settle();
    QVERIFY(page.writes().isEmpty());
  }

  void refusedMainCategoryKeepsTheText() {
    sp::Catalogue page;
    page.server.onJson("POST", "/api/services/categories", R"({"success":false,"message":"Kategori adı gerekli"})",
                       422);
    QTest::mouseClick(page.screen->newMainButton(), Qt::LeftButton);
    testenv::typeInto(page.screen->mainField(), QStringLiteral("Saç"));
    QTest::keyClick(page.screen->mainField(), Qt::Key_Return);
    QTRY_COMPARE(page.snack(), QStringLiteral("Kategori adı gerekli"));
    QCOMPARE(page.screen->mainField()->text(), QStringLiteral("Saç"));
    QVERIFY(page.screen->mainInput()->isVisible());
    // A refusal does not reload the tree, which leaves the typed text and the open field as they
    // were.
    QCOMPARE(page.treeLoads().size(), 1);
  }

  // A main category keeps the parent its record holds; a sub category sends the main category it
  // is shown under, whatever its own record says; the same name sends nothing.
  void renameBodies_data() {
    QTest::addColumn<qint64>("category");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("main") << qint64(1) << " Saç Tasarım " << QByteArray(R"({"name":"Saç Tasarım","parent_id":null})");
    QTest::newRow("sub") << qint64(11) << "Kesim ve Fön" << QByteArray(R"({"name":"Kesim ve Fön","parent_id":1})");
    // An empty body in this column means that no request is expected. " Kesim " equals the present
    // name once its spaces are cut.
    QTest::newRow("same name") << qint64(11) << " Kesim " << QByteArray();
  }
  void renameBodies() {
    QFETCH(qint64, category);
    QFETCH(QString, typed);
    QFETCH(QByteArray, body);
    sp::Catalogue page;
    QTest::mouseClick(page.control(category, "renameButton"), Qt::LeftButton);
    QDialog* prompt = page.prompt();
    QVERIFY(prompt);
    auto* field = prompt->findChild<QLineEdit*>(QStringLiteral("categoryNameField"));
    // The field must start with the present name, as the tree shows it.
    QCOMPARE(field->text(), category == 1 ? QStringLiteral("Saç") : QStringLiteral("Kesim"));
    // Enter does not answer this question.
    QTest::keyClick(field, Qt::Key_Return);
    QVERIFY(prompt->isVisible());
    page.answerPrompt(typed);
    page.settle();
    if (body.isEmpty()) {
      QVERIFY(page.writes().isEmpty());
      return;
    }
    QCOMPARE(page.writes().size(), 1);
    QCOMPARE(page.writes().first().method, QByteArray("PUT"));
    // The id goes into the path and is not repeated in the body.
    QCOMPARE(page.writes().first().target, "/api/services/categories/" + QByteArray::number(category));
    QCOMPARE(page.writes().first().body, body);
    QCOMPARE(page.treeLoads().size(), 2);
    QCOMPARE(page.snack(), QStringLiteral("Kategori adı güncellendi"));
  }

  // Enter answers the sub category's question; the new sub category is opened.
  void subCategoryAdded() {
    sp::Catalogue page;
    // The tree reply stays the same, so the id in this answer has to be one it already holds. 12
    // is Boya, closed after loading; finding it open at the end proves that the page opens the id
    // the server returned, while 11 stays closed.
    page.server.onJson("POST", "/api/services/categories", R"({"success":true,"category_id":12})");
    page.chooseInCategoryMenu(2, QStringLiteral("Alt kategori ekle"));
    QDialog* prompt = page.prompt();
    QVERIFY(prompt);
    auto* field = prompt->findChild<QLineEdit*>(QStringLiteral("categoryNameField"));
    QCOMPARE(field->placeholderText(), QStringLiteral("Örn: Yüz bakımı, Lazer…"));
    testenv::typeInto(field, QStringLiteral(" Yüz bakımı "));
    QTest::keyClick(field, Qt::Key_Return);
    QTRY_COMPARE(page.snack(), QStringLiteral("Alt kategori eklendi"));
    page.settle();
    QCOMPARE(page.writes().size(), 1);
    QCOMPARE(page.writes().first().body, QByteArray(R"({"name":"Yüz bakımı","parent_id":2})"));
    QVERIFY(page.screen->block(12)->isOpen());
    QVERIFY(!page.screen->block(11)->isOpen());
  }

  void subCategoryQuestionClosedSendsNothing() {
    sp::Catalogue page;
    QTest::mouseClick(page.control(1, "addSubButton"), Qt::LeftButton);
    QDialog* prompt = page.prompt();
    QVERIFY(prompt);
    QTest::mouseClick(prompt->findChild<QPushButton*>(QStringLiteral("promptCancel")), Qt::LeftButton);
    // The cancelled prompt must be gone before the next one is opened, or answerPrompt could find
    // the old dialog and type into that.
    QTRY_VERIFY(!page.prompt(0));
    QTest::mouseClick(page.control(1, "addSubButton"), Qt::LeftButton);
    // The second way to send nothing: the question is answered, but with blanks only.
    page.answerPrompt(QStringLiteral("  "));
    page.settle();
    QVERIFY(page.writes().isEmpty());
  }

  // Making passive asks first; "Vazgeç" sends nothing and reloads nothing.
  void makingPassive_data() {
    QTest::addColumn<bool>("isService");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QByteArray>("target");
    QTest::newRow("service") << true << true << QByteArray("/api/services/102");
    QTest::newRow("service, Vazgeç") << true << false << QByteArray();
    QTest::newRow("category") << false << true << QByteArray("/api/services/categories/2");
  }
  void makingPassive() {
    QFETCH(bool, isService);
    QFETCH(bool, yes);
    QFETCH(QByteArray, target);
    sp::Catalogue page;
    if (isService)
      page.chooseInServiceMenu(1, 0, QStringLiteral("Pasife Al"));
    else
      page.chooseInCategoryMenu(2, QStringLiteral("Pasife al"));
    QDialog* question = testenv::confirmation(page.screen.get());
    QVERIFY(question);
    QCOMPARE(question->windowTitle(), isService ? QStringLiteral("Hizmeti pasife al") : QStringLiteral("Kategoriyi pasife al"));
    // The sentence is looked for among the texts of all the dialog's labels, so the test does not
    // depend on which label holds it.
    QStringList texts;
    for (const QLabel* label : question->findChildren<QLabel*>()) texts << label->text();
    QVERIFY(texts.contains(isService ? QStringLiteral("\"Fön\" pasife alınsın mı?")
                                     : QStringLiteral("\"Cilt Bakım\" pasife alınsın mı?")));
    // The answer comes before settling because the request waits for it: until then there is
    // nothing to send.
    testenv::answerConfirmation(page.screen.get(), yes);
    page.settle();
    if (!yes) {
      QVERIFY(page.writes().isEmpty());
      QCOMPARE(page.treeLoads().size(), 1);
      return;
    }
    QCOMPARE(page.writes().size(), 1);
    QCOMPARE(page.writes().first().method, QByteArray("DELETE"));
    QCOMPARE(page.writes().first().target, target);
    QCOMPARE(page.treeLoads().size(), 2);
  }

  // From the uncategorized table the editor gets the service's own category; the whole record is
  // handed on, so the flags and templates it holds go back as they were.
  void editingAnUncategorizedService_data() {
    QTest::addColumn<QString>("entry");
    QTest::newRow("Düzenle") << "Düzenle (ad / süre / fiyat / personel)";
    QTest::newRow("reminders, on the first tab too") << "Hatırlatıcı / mesaj ayarları";
  }
  void editingAnUncategorizedService() {
    QFETCH(QString, entry);
    sp::Catalogue page;
    page.chooseInServiceMenu(std::nullopt, 0, entry);
    ServiceEditorDialog* editor = page.editor();
    QVERIFY(editor);
    QCOMPARE(editor->title(), QStringLiteral("Hizmeti Düzenle"));
    QCOMPARE(editor->pages()->currentIndex(), 0);
    QCOMPARE(editor->nameField()->text(), QStringLiteral("Danışma"));
    // Saved with nothing touched, so every value in the body comes from the record or from the
    // editor's defaults.
    QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
    QTRY_VERIFY(!page.editor(0));
    page.settle();
    QCOMPARE(page.writes().size(), 1);
    QCOMPARE(page.writes().first().method, QByteArray("PUT"));
    QCOMPARE(page.writes().first().target, QByteArray("/api/services/103"));
    // From the record come category 5, both zero flags, vat_included 1 and "Özel"; the price 0
    // goes out as 0.0. The record has no vat_rate, remind_staff, remind_hours_before, staff
    // message or is_active, so the values here for those are the editor's own defaults.
    QCOMPARE(page.writes().first().body,
             QByteArray(R"({"category_id":5,"name":"Danışma","duration_minutes":15,"price":0.0,"vat_rate":0.0,)"
                        R"("vat_included":1,"online_bookable":0,"staff_ids":[],"remind_customer":0,"remind_staff":1,)"
                        R"("remind_hours_before":24,"remind_message_customer":"Özel","remind_message_staff":)"
                        R"("Randevu hatırlatma: {customer_name} — {date} {time} / {service_name}","is_active":1})"));
    QCOMPARE(page.treeLoads().size(), 2);
  }

  // The editor of a new service in a sub category offers the active staff only, all ticked.
  void newServiceInASubCategory() {
    sp::Catalogue page;
    QTest::mouseClick(page.screen->block(11)->header(), Qt::LeftButton);
    QTest::mouseClick(page.control(11, "addServiceButton"), Qt::LeftButton);
    ServiceEditorDialog* editor = page.editor();
    QVERIFY(editor);
    QCOMPARE(editor->title(), QStringLiteral("Yeni Hizmet"));
    QStringList offered;
    // The sign after each name records the tick, so one comparison covers who is offered, in what
    // order and whether ticked.
    for (QCheckBox* box : editor->staffBoxes()) offered << box->text() + (box->isChecked() ? "+" : "-");
    QCOMPARE(offered, (QStringList{"Ayşe Kaya+", "Burak Demir+"}));
    testenv::typeInto(editor->nameField(), QStringLiteral("Sakal"));
    QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
    QTRY_VERIFY(!page.editor(0));
    page.settle();
    // Only the start of the body matters here: the new service belongs to the sub category whose
    // button was pressed, 11, and not to its main category.
    QVERIFY(page.writes().first().body.startsWith(R"({"category_id":11,"name":"Sakal",)"));
  }

  void closingTheEditorReloadsNothing() {
    sp::Catalogue page;
    QTest::mouseClick(page.control(2, "addServiceButton"), Qt::LeftButton);
    ServiceEditorDialog* editor = page.editor();
    QVERIFY(editor);
    testenv::typeInto(editor->nameField(), QStringLiteral("Peeling"));
    // Closed with a name already typed: the text is dropped without a request.
    QTest::mouseClick(editor->closeButton(), Qt::LeftButton);
    QTRY_VERIFY(!page.editor(0));
    page.settle();
    QVERIFY(page.writes().isEmpty());
    QCOMPARE(page.treeLoads().size(), 1);
  }

  // A refused save, on a slow server, shows inside the dialog and in view; one tap while it runs.
  void refusedSaveOnASlowServerStaysInView() {
    sp::Catalogue page;
    // The 400 ms keep the save under way long enough to see the waiting button and to press it a
    // second time.
    page.server.on("POST", "/api/services",
                   {.status = 422, .body = R"({"success":false,"message":"Bu adla bir hizmet zaten var."})",
                    .delayMs = 400});
    QTest::mouseClick(page.control(2, "addServiceButton"), Qt::LeftButton);
    ServiceEditorDialog* editor = page.editor();
    QVERIFY(editor);
    testenv::typeInto(editor->nameField(), QStringLiteral("Fön"));
    QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
    // Checked straight after the click without waiting, so the button has to change before the
    // reply arrives.
    QCOMPARE(editor->saveButton()->text(), QStringLiteral("…"));
    QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
    QTRY_COMPARE(editor->error(), QStringLiteral("Bu adla bir hizmet zaten var."));
    QCOMPARE(page.writes().size(), 1);
    QCOMPARE(editor->saveButton()->text(), QStringLiteral("Kaydet"));
    QCOMPARE(editor->nameField()->text(), QStringLiteral("Fön"));
    // Dialog and error line within the 1280 x 720 window.
    const QRect window = page.screen->window()->geometry();
    QVERIFY(editor->height() <= ServiceEditorDialog::kMostHeight);
    QVERIFY(window.contains(editor->geometry()));
    // The label's place is converted to the dialog's coordinates, as it may lie deeper in nested
    // widgets, and can then be compared with the dialog's own rectangle.
    const QRect error(editor->errorLabel()->mapTo(editor, QPoint(0, 0)), editor->errorLabel()->size());
    QVERIFY(editor->rect().contains(error));
    testenv::shot(editor, "service_editor_refused");
    QCOMPARE(page.treeLoads().size(), 1);
  }

  // What the ready-made dialog added is told, the filter goes back to "Aktif" and the tree reloads.
  void readyMadeServicesAdded() {
    sp::Catalogue page;
    page.server.onJson("GET", "/api/services/templates",
                       R"({"success":true,"catalog":{"Kuaför":[{"key":"k1","category":"Saç","name":"Fön",)"
                       R"("duration_minutes":30}]},"sector":"Kuaför"})");
    page.server.onJson("POST", "/api/services/templates", R"({"success":true,"created":3,"skipped":1})");
    // The filter is moved away from "Aktif" first. Without this step its return at the end would
    // prove nothing.
    page.screen->filter()->choose(QStringLiteral("Tümü"));
    page.settle();
    QTest::mouseClick(page.screen->templatesButton(), Qt::LeftButton);
    auto* dialog = testenv::shownDialog<ServiceTemplateDialog>(page.screen.get());
    QVERIFY(dialog);
    // The dialog appears before its catalogue has been read, so the card is waited for.
    QTRY_COMPARE(dialog->cards().size(), 1);
    dialog->cards().first()->tick()->setChecked(true);
    testenv::typeInto(dialog->cards().first()->priceField(), QStringLiteral("100"));
    QTest::mouseClick(dialog->addButton(), Qt::LeftButton);
    // The numbers are those of the server's answer, created 3 and skipped 1, and not the single
    // card that was ticked.
    QTRY_COMPARE(page.snack(), QStringLiteral("3 hizmet eklendi; 1 mevcut hizmet korundu."));
    page.settle();
    QCOMPARE(page.screen->filter()->currentText(), QStringLiteral("Aktif"));
    // The three loads are the opening, the change to "Tümü" and the reload after adding. Resetting
    // the filter and reloading must therefore cost one load together, not two.
    QCOMPARE(page.treeLoads().size(), 3);
    QCOMPARE(page.treeLoads().last().query(), QByteArray("with_services=1&active=1"));
  }

  void readyMadeDialogCancelledDoesNothing() {
    sp::Catalogue page;
    page.server.onJson("GET", "/api/services/templates", R"({"success":true,"catalog":{},"sector":null})");
    QTest::mouseClick(page.screen->templatesButton(), Qt::LeftButton);
    auto* dialog = testenv::shownDialog<ServiceTemplateDialog>(page.screen.get());
    QVERIFY(dialog);
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    // The short wait keeps each poll brief while the dialog closes.
    QTRY_VERIFY(!testenv::shownDialog<ServiceTemplateDialog>(page.screen.get(), {}, 50));
    page.settle();
    QVERIFY(page.snack().isEmpty());
    QCOMPARE(page.treeLoads().size(), 1);
  }

  void failedLoadShowsTheMessage() {
    sp::Catalogue page(sp::demoTree(), false);
    // Only the staff list fails here and the tree is fine. One failed half is enough to put the
    // whole page into its error state, with the message of the request that failed.
    page.server.onJson("GET", "/api/staff", R"({"success":false,"message":"Personel listesi alınamadı"})", 500);
    page.open();
    QCOMPARE(page.screen->content()->state(), ResultState::error);
    QCOMPARE(page.screen->content()->errorLabel()->text(), QStringLiteral("Personel listesi alınamadı"));
  }

  // A save's reload builds again only the blocks whose records came back changed; the others keep
  // their widgets. The staff named in every table rebuild them all.
  void aSaveRebuildsOnlyWhatChanged_data() {
    QTest::addColumn<QString>("changed");
    QTest::addColumn<bool>("sacKept");
    QTest::addColumn<bool>("ciltKept");
    QTest::addColumn<bool>("looseKept");
    QTest::addColumn<int>("category");  // the table that shows the change; 0: the uncategorized
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("shown");
    // The price goes from 250 to 300 in sub category 11. That block lies inside main category 1,
    // so the main block is built again as a whole, while Cilt Bakım and the uncategorized table
    // are kept.
    QTest::newRow("a service of a sub category") << "service" << false << true << true << 11 << 2 << "300 ₺";
    QTest::newRow("a service without a category") << "loose" << true << true << false << 0 << 1 << "20 dk";
    QTest::newRow("a staff member's name") << "staff" << false << false << false << 11 << 3
                                           << "Ayşe Kaya Demir, Burak Demir";
  }
  void aSaveRebuildsOnlyWhatChanged() {
    QFETCH(QString, changed);
    QFETCH(bool, sacKept);
    QFETCH(bool, ciltKept);
    QFETCH(bool, looseKept);
    QFETCH(int, category);
    QFETCH(int, column);
    QFETCH(QString, shown);
    sp::Catalogue page;
    ServicesScreen& screen = *page.screen;
    // The addresses are remembered to be compared after the reload. They must not be used for
    // anything else then, as a rebuilt block's old widget may be gone.
    CategoryBlock* const sac = screen.block(1);
    CategoryBlock* const cilt = screen.block(2);
    QFrame* const loose = screen.uncategorized();
    Json tree = sp::demoTree();
    Json staff = sp::kStaff;
    if (changed == "service") tree["categories"][0]["children"][0]["services"][0]["price"] = 300;
    else if (changed == "loose") tree["uncategorized"][0]["duration_minutes"] = 20;
    else staff[0]["full_name"] = "Ayşe Kaya Demir";
    // The changed replies are put in place before the save, so the reload that follows it is the
    // first to meet them.
    page.server.onJson("GET", "/api/services/categories", bodyOf(tree));
    page.server.onJson("GET", "/api/staff", testenv::listReply("staff", staff));

    // The service saved is the same in each case and goes back unedited. It only serves to cause a
    // reload; the difference comes from the replies above.
    page.chooseInServiceMenu(std::nullopt, 0, QStringLiteral("Düzenle (ad / süre / fiyat / personel)"));
    ServiceEditorDialog* editor = page.editor();
    QVERIFY(editor);
    QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
    QTRY_VERIFY(!page.editor(0));
    page.settle();
    QCOMPARE(page.treeLoads().size(), 2);
    QCOMPARE(screen.block(1) == sac, sacKept);
    QCOMPARE(screen.block(2) == cilt, ciltKept);
    QCOMPARE(screen.uncategorized() == loose, looseKept);
    // Kept or new, the blocks are in the tree in the reply's order, and what changed shows.
    QVERIFY(screen.block(1)->isVisible() && screen.block(2)->isVisible() && screen.uncategorized()->isVisible());
    // The layout may place rebuilt blocks a little later, so their order from top to bottom is
    // waited for.
    QTRY_VERIFY(screen.block(1)->y() < screen.block(2)->y() && screen.block(2)->y() < screen.uncategorized()->y());
    const std::optional<qint64> table = category ? std::optional<qint64>(category) : std::nullopt;
    // A click on a header toggles its block, so it is sent only to a closed one; on an open block
    // it would hide the table again.
    if (table && !screen.block(*table)->isOpen()) QTest::mouseClick(screen.block(*table)->header(), Qt::LeftButton);
    QCOMPARE(page.row(table, 0).value(column), shown);
  }

  // Sixty main categories with their sub categories in the 1280 x 720 window: the tree scrolls to
  // its last block, and the controls above it stay where they were. What an open main category
  // holds is made once it comes into view.
  void longTree() {
    // Sub category ids are 1000 + m * 10 + s, so the first is 1011 and the first one of category
    // 60 is 1601. They stay clear of the main ids 1 to 60. In all there are 120 sub categories
    // with three services each.
    Json mains = Json::array();
    for (int m = 1; m <= 60; ++m) {
      Json children = Json::array();
      for (int s = 1; s <= 2; ++s) {
        Json services = Json::array();
        for (int k = 1; k <= 3; ++k)
          services.push_back(sp::service(m * 100 + s * 10 + k, "Hizmet", 30, 100, Json::array({7}), m * 10 + s));
        children.push_back({{"id", 1000 + m * 10 + s}, {"name", "Alt"}, {"parent_id", m}, {"services", services}});
      }
      mains.push_back({{"id", m}, {"name", "Ana " + std::to_string(m)}, {"children", children}});
    }
    sp::Catalogue page({{"success", true}, {"categories", mains}, {"uncategorized", Json::array()}});
    ServicesScreen& screen = *page.screen;
    QScrollBar* bar = screen.treeArea()->verticalScrollBar();
    QVERIFY(bar->maximum() > 0);
    QVERIFY(screen.block(60)->isOpen());
    // Category 60 is open but out of view, so its sub category blocks do not exist yet, while
    // those of category 1 do.
    QVERIFY(screen.block(1011) && !screen.block(1601));
    const QPoint templatesAt = screen.templatesButton()->mapTo(&screen, QPoint(0, 0));
    // Scrolling and checking are done together on each try. Blocks coming into view are filled and
    // grow, which can push the last one out of view again, so a single scroll may not be enough.
    const auto lastInView = [&] {
      screen.treeArea()->ensureWidgetVisible(screen.block(60));
      const QPoint top = screen.block(60)->mapTo(screen.treeArea()->viewport(), QPoint(0, 0));
      return screen.treeArea()->viewport()->rect().contains(top);
    };
    QTRY_VERIFY(lastInView());
    // Reaching block 60 must also be the end of the scroll range, with no empty stretch left below
    // it.
    QCOMPARE(bar->value(), bar->maximum());
    QCOMPARE(screen.templatesButton()->mapTo(&screen, QPoint(0, 0)), templatesAt);
    // By now block 1601 has been made, because its main category came into view; before the
    // scrolling this lookup would have given null.
    QTest::mouseClick(screen.block(1601)->header(), Qt::LeftButton);
    QVERIFY(screen.block(1601)->isOpen());
    testenv::shot(&screen, "services_long_tree");
  }
};

TENVALO_TEST_MAIN(ServicesScreenTest)
#include "services_screen.moc"
