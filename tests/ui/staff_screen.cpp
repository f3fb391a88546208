// The staff page and its form against a scripted server: the filter's queries, the member rows,
// the fetch before editing, making a member passive, and the form's body, checklist, login box
// and refusals in a 1280 x 720 window.
#include "views/staff/staff_screen.h"

#include "support/fake_http_server.h"
#include "support/runner/test_main.h"
#include "support/test_env.h"
#include "support/ui/list_pages.h"
#include "support/ui/shot.h"
#include "support/ui/widgets.h"
#include "support/ui/snack_bars.h"
#include "tenvalo_app.h"
#include "ui/list_page_frame.h"
#include "views/staff/staff_form_dialog.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTableView>

#include <memory>

namespace {

// Builds one row of the staff list reply. The colour is taken as Json, not as text, so a test can
// pass null as well as a string. The phone, e-mail and role are the same for each member, which
// lets a test write out the row's full text.
Json member(qint64 id, const char* name, Json color, int active = 1) {
  return {{"id", id},         {"full_name", name},           {"color", std::move(color)}, {"role_name", "staff"},
          {"role_label", "Personel"}, {"phone", "+90 532 111 22 33"}, {"email", "ece@salon.example"},
          {"is_active", active}};
}

// Four services that differ in what the checklist must decide: "Kesim" is active, "Boya" has no
// is_active key, "Bakım" is inactive and alone in its category, and "Masaj" has no category. The
// ids 11, 12 and 31 are the ones a form can offer; tests use other ids, such as 99, for services
// it can't show.
const QByteArray kTree = R"({"success":true,"categories":[)"
                         R"({"name":"Saç","services":[{"id":11,"name":"Kesim","is_active":1},{"id":12,"name":"Boya"}]},)"
                         R"({"name":"Cilt","services":[{"id":21,"name":"Bakım","is_active":0}]}],)"
                         R"("uncategorized":[{"id":31,"name":"Masaj"}]})";

// One staff page with its own server and login. The screen is a child of window, so the raw
// pointer owns nothing. Members are destroyed in reverse order, so auth and server, declared
// before window, outlive the screen that uses them.
struct StaffPage {
  testenv::Sandbox sandbox;
  FakeHttpServer server;
  std::unique_ptr<AuthService> auth;
  std::unique_ptr<QWidget> window;
  StaffScreen* screen = nullptr;

  explicit StaffPage(const Json& members, const QByteArray& tree = kTree) {
    // The replies are registered before the screen is made, so its first load finds them. That
    // load is over when the constructor returns, which is why a test that expects one reload
    // compares the number of loads with 2.
    server.onJson("GET", "/api/staff", testenv::listReply("staff", members));
    server.onJson("GET", "/api/services/categories", tree);
    // Empty unless a test registers another reply for this path. It must do so before it opens the
    // form, because the form loads its services on opening.
    server.onJson("GET", "/api/services", R"({"success":true,"services":[]})");
    auth = sandbox.auth(server.baseUrl());
    // The page in the app's window size, so what a dialog shows must fit there.
    window = std::make_unique<QWidget>();
    screen = new StaffScreen(PageContext{PanelPage::staff, *auth, [] {}}, window.get());
    window->resize(1280, 720);
    screen->resize(1280, 720);
    testenv::showAt(window.get());
    settle();
  }
  // Deleting the window deletes the screen with it. The server is still alive during this body,
  // since members are destroyed only after it ends.
  ~StaffPage() {
    screen = nullptr;
    window.reset();
    // Qualified on purpose: the member settle() would go through screen, which is null by now.
    testenv::settle();
  }
  // Waits until the list is no longer loading, so call it after the load has been started. A
  // timeout ends the whole run through qFatal, because a QVERIFY here would only leave this helper
  // and let the test go on with a half-loaded page.
  void settle() {
    if (!testenv::waitFor([this] { return !screen->frame()->state().loading(); })) qFatal("no list");
  }
  RecordListView* list() const { return screen->frame()->list(); }
  QList<LoggedRequest> writes() const { return testenv::writesTo(server); }
  StaffFormDialog* dialog() { return testenv::shownDialog<StaffFormDialog>(screen); }
  // Returns null if no form appears, so callers check the result first. The result of the wait for
  // the services is dropped: if they never arrive, the form is still returned and the test's own
  // comparisons fail.
  StaffFormDialog* openNew() {
    QTest::mouseClick(screen->frame()->newButton(), Qt::LeftButton);
    StaffFormDialog* form = dialog();
    if (form) (void)testenv::waitFor([form] { return !form->state().servicesLoading; });
    return form;
  }
  // The form opens only after the member has been fetched, so the reply for /api/staff/<id> must
  // be registered before this call. Like openNew(), it then waits for the services and may return
  // null.
  StaffFormDialog* openRow(int row) {
    testenv::clickRow(list(), row);
    StaffFormDialog* form = dialog();
    if (form) (void)testenv::waitFor([form] { return !form->state().servicesLoading; });
    return form;
  }
  // Looks at visibility and not at existence, since a closed dialog can stay a child of the screen
  // until it is deleted.
  bool formGone() const {
    for (auto* d : screen->findChildren<StaffFormDialog*>())
      if (d->isVisible()) return false;
    return true;
  }
};

// The services table's rows as "title | name | state".
QStringList checklistRows(const StaffFormDialog* form) {
  const QAbstractItemModel* model = form->servicesModel();
  QStringList out;
  for (int row = 0; row < model->rowCount(); ++row) {
    // The state is printed as Qt's number: 0 is unchecked, 1 partly checked and 2 checked. A group
    // row has an empty name, so a group with some of its services chosen reads "SAÇ |  | 1".
    const auto check = model->index(row, 2).data(Qt::CheckStateRole).value<Qt::CheckState>();
    out << model->index(row, 0).data().toString() + " | " + model->index(row, 1).data().toString() + " | " +
               QString::number(int(check));
  }
  return out;
}

// A key of a sent body as JSON text.
QString sentKey(const LoggedRequest& request, const char* key) {
  // dump() keeps the JSON form, so a string comes back with its quotes, as "\"staff\"", and a
  // floating-point 20 as 20.0. A comparison therefore also checks the type that was sent.
  return QString::fromStdString(Json::parse(request.body.toStdString())[key].dump());
}

void clickCell(QTableView* table, int row, int column) {
  // visualRect() is in the viewport's coordinates, so the click goes to the viewport and not to
  // the table, whose origin differs by its frame and headers.
  const QRect cell = table->visualRect(table->model()->index(row, column));
  QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
}

// Clicks a cell's check box where the style draws it.
void clickCheck(QTableView* table, int row) {
  const QRect cell = table->visualRect(table->model()->index(row, 2));
  QStyleOptionViewItem option;
  option.rect = cell;
  // Without this feature flag the style takes the item to have no check box and gives no useful
  // rectangle for it. The box need not lie at the cell's centre, so a plain clickCell() could miss
  // it.
  option.features |= QStyleOptionViewItem::HasCheckIndicator;
  const QRect box = table->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, table);
  QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, box.center());
}

}  // namespace

// Each test builds its own StaffPage, so the loads and writes it counts start from that page's
// opening and don't depend on the order of the tests.
class StaffScreenTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { TenvaloApp::prepareApplication(); }

  // "Aktif" and "Pasif" send their code; "Tümü" sends no query at all.
  void filterQueries() {
    StaffPage page(Json::array({member(1, "Ece Yılmaz", "#42a5f5")}));
    QCOMPARE(page.screen->frame()->titleLabel()->text(), QStringLiteral("Personel"));
    QCOMPARE(page.screen->frame()->newButton()->text(), QStringLiteral("Yeni Personel Ekle"));
    QVERIFY(!page.screen->frame()->columnHeader());
    // The page opens on the active members, so "Pasif" comes first to make a real change. Settling
    // after each choice keeps the loads apart and their order fixed: one from opening and three
    // from the choices give the four targets below.
    for (const char* label : {"Pasif", "Tümü", "Aktif"}) {
      page.screen->frame()->filter()->choose(QString::fromUtf8(label));
      page.settle();
    }
    QStringList targets;
    for (const LoggedRequest& load : testenv::loadsOf(page.server, "/api/staff")) targets << load.target;
    QCOMPARE(targets, (QStringList{"/api/staff?active=1", "/api/staff?active=0", "/api/staff", "/api/staff?active=1"}));
  }

  // The avatar's colour by the colour rule, its letter, the name over role · phone · e-mail ·
  // state; the edit and "Pasife Al" icons.
  void rowsShowTheMember_data() {
    // The colour is raw JSON text with its own quotes, so that null, an empty string and a word
    // can all be told apart once parsed.
    QTest::addColumn<QByteArray>("color");
    QTest::addColumn<QString>("ground");  // as #AARRGGBB
    QTest::newRow("six digits with #") << QByteArray("\"#42a5f5\"") << "#ff42a5f5";
    QTest::newRow("six digits") << QByteArray("\"42a5f5\"") << "#ff42a5f5";
    QTest::newRow("eight digits") << QByteArray("\"FF42A5F5\"") << "#ff42a5f5";
    // The three digits are read as one number, 0x00000FFF, and not doubled as in CSS: alpha 00,
    // red 00, green 0F, blue FF. Zero alpha makes the colour fully transparent.
    QTest::newRow("three digits are transparent") << QByteArray("\"FFF\"") << "#00000fff";
    QTest::newRow("a word gives the default blue") << QByteArray("\"blue\"") << "#ff2f6bff";
    QTest::newRow("empty gives the default blue") << QByteArray("\"\"") << "#ff2f6bff";
    QTest::newRow("null gives the default blue") << QByteArray("null") << "#ff2f6bff";
  }
  void rowsShowTheMember() {
    QFETCH(QByteArray, color);
    QFETCH(QString, ground);
    StaffPage page(Json::array({member(1, "ilkay Demir", Json::parse(color.toStdString()))}));
    const RowPaint& row = page.list()->rowPaint(0);
    // The letter for "ilkay" is the plain capital I, not the Turkish dotted one, while the name
    // itself keeps its small letter.
    QCOMPARE(row.texts(),
             (QStringList{"I", "ilkay Demir", "Personel · +90 532 111 22 33 · ece@salon.example · Aktif"}));
    // HexArgb is needed because the default name leaves out the alpha, and the transparent case
    // could not be told from an opaque one.
    QCOMPARE(row.parts[0].ground.name(QColor::HexArgb), ground);
    QVERIFY(!page.list()->actionRect(0, RowAction::edit).isEmpty());
    QVERIFY(!page.list()->actionRect(0, RowAction::remove).isEmpty());
    QCOMPARE(row.parts.last().tooltip, QStringLiteral("Pasife Al"));
    testenv::shot(page.window.get(), "staff_page");
  }

  // A tap on the row fetches the whole record and the form shows it, the list's copy unused.
  void editOpensTheFetchedRecord() {
    StaffPage page(Json::array({member(5, "Ece Yılmaz", "#42a5f5")}));
    // The fetched name differs from the one in the list, so the name field shows which of the two
    // the form used. Service 12 is in the tree and 99 is not, yet the counter has to reach 2.
    page.server.onJson("GET", "/api/staff/5",
                       R"({"success":true,"staff":{"id":5,"full_name":"Ece Yılmaz Kaya","phone":"+90 532 111 22 33",)"
                       R"("salary":15000.5,"commission_service":15,"identity_no":"12345678901","service_ids":[12,99]}})");
    StaffFormDialog* form = page.openRow(0);
    QVERIFY(form);
    QCOMPARE(form->title(), QStringLiteral("Personel Düzenle"));
    QCOMPARE(form->nameField()->text(), QStringLiteral("Ece Yılmaz Kaya"));
    // The country code is not part of the field's text; saving puts "+90 " back in front of it.
    QCOMPARE(form->phoneField()->text(), QStringLiteral("532 111 22 33"));
    QCOMPARE(form->salaryField()->text(), QStringLiteral("15000.5"));
    QCOMPARE(form->tcField()->text(), QStringLiteral("12345678901"));
    QCOMPARE(form->rateChoices()[0]->currentText(), QStringLiteral("%0"));  // 15 is not offered
    // 99 is shown by no group but counts and stays chosen.
    QCOMPARE(form->counterLabel()->text(), QStringLiteral("2 hizmet seçildi"));
    form->reject();
    QTRY_VERIFY(page.formGone());
    // Only loads of the list count here; the fetch of /api/staff/5 is a different path.
    QCOMPARE(testenv::loadsOf(page.server, "/api/staff").size(), 1);  // closing reloads nothing
  }

  // A failed fetch shows its message and opens nothing; so does a reply without the record.
  void failedFetchOpensNothing_data() {
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("snack");
    QTest::newRow("refused") << QByteArray("{\"success\":false,\"message\":\"Personel bulunamadı.\"}") << 404
                             << "Personel bulunamadı.";
    QTest::newRow("no record") << QByteArray("{\"success\":true}") << 200 << "";
  }
  void failedFetchOpensNothing() {
    QFETCH(QByteArray, reply);
    QFETCH(int, status);
    QFETCH(QString, snack);
    StaffPage page(Json::array({member(5, "Ece Yılmaz", "#42a5f5")}));
    page.server.onJson("GET", "/api/staff/5", reply, status);
    // The spy is made before the click so that it is connected in time. formDone is also sent when
    // the fetch fails, which gives the test a definite moment to check that no dialog was opened.
    QSignalSpy done(page.screen, &StaffScreen::formDone);
    testenv::clickRow(page.list(), 0);
    QVERIFY(done.wait());
    QVERIFY(!page.screen->openDialog());
    QCOMPARE(testenv::lastSnackBar(page.screen), snack);
  }

  // "Pasife Al" asks first, with its own button; yes sends DELETE /staff/<id> and reloads, a
  // tap outside sends nothing, a refusal shows its message and reloads nothing.
  void deactivateAsksFirst() {
    StaffPage page(Json::array({member(5, "Ece Yılmaz", "#42a5f5", 0)}));
    QVERIFY(testenv::clickRowAction(page.list(), 0, RowAction::remove));
    QDialog* question = testenv::confirmation(page.screen);
    QVERIFY(question);
    QVERIFY(question->findChild<QLabel*>() && testenv::buttonWithText(question, "Pasife Al"));
    QVERIFY(testenv::buttonWithText(question, "Vazgeç"));
    // All label texts are collected, so the test depends neither on the labels' order nor on their
    // object names.
    QStringList texts;
    for (QLabel* label : question->findChildren<QLabel*>()) texts << label->text();
    QVERIFY(texts.contains("Personeli pasife al") && texts.contains("Bu personel pasife alınsın mı?"));
    question->reject();  // as a tap outside does
    // The first question must be gone before the next one is opened, or the search for a shown
    // confirmation could find the old one.
    QTRY_VERIFY(testenv::questionGone(page.screen));
    QVERIFY(page.writes().isEmpty());

    QVERIFY(testenv::clickRowAction(page.list(), 0, RowAction::remove));
    testenv::answerConfirmation(page.screen, true);
    // The second load is the reload that follows the DELETE, so once it is seen the write is on
    // record. settle() then lets it finish before the row is clicked again.
    QTRY_COMPARE(testenv::loadsOf(page.server, "/api/staff").size(), 2);
    page.settle();
    QCOMPARE(page.writes().size(), 1);
    QCOMPARE(page.writes()[0].method, QByteArray("DELETE"));
    QCOMPARE(page.writes()[0].target, QByteArray("/api/staff/5"));

    page.server.onJson("DELETE", "/api/staff/5", R"({"success":false,"message":"Yetkiniz yok"})", 403);
    QVERIFY(testenv::clickRowAction(page.list(), 0, RowAction::remove));
    testenv::answerConfirmation(page.screen, true);
    QTRY_COMPARE(testenv::lastSnackBar(page.screen), QStringLiteral("Yetkiniz yok"));
    QCOMPARE(testenv::loadsOf(page.server, "/api/staff").size(), 2);
  }

  // Typed as a user types, Enter in every field pressing nothing: the 20 keys in their order.
  void newMemberBodyAndLoginBox() {
    StaffPage page(Json::array());
    // The username and the temporary password in the reply are what bring up the login box; a save
    // answered without them closes the form directly.
    page.server.onJson("POST", "/api/staff",
                       R"({"success":true,"staff":{"id":9},"username":"gul.sahin","temp_password":"Ab3dE6gH9kLm"})");
    StaffFormDialog* form = page.openNew();
    QVERIFY(form);
    QCOMPARE(form->title(), QStringLiteral("Personel Ekle"));
    // The values are picked for what saving makes of them: the spaces around the name are cut, the
    // emptied identity number becomes null, the emptied colour becomes "#42a5f5", and "12500,75"
    // with its decimal comma becomes 12500.75.
    const QList<QPair<QWidget*, QString>> typed{{form->nameField(), " Gül Şahin "},
                                               {form->phoneField(), "532 111 22 33"},
                                               {form->emailField(), "gul@salon.example"},
                                               {form->tcField(), ""},
                                               {form->colorField(), ""},
                                               {form->titleField(), "Uzman"},
                                               {form->jobField(), "Saç kesimi"},
                                               {form->salaryField(), "12500,75"}};
    for (const auto& [field, text] : typed) {
      testenv::typeInto(field, text);
      // Enter is sent only to single-line fields, because in a multi-line text it would add a line
      // break to what was typed.
      if (qobject_cast<QLineEdit*>(field)) QTest::keyClick(field, Qt::Key_Return);
      QVERIFY(form->isVisible());
    }
    QVERIFY(page.writes().isEmpty());
    clickCheck(form->servicesTable(), 1);  // "Kesim"
    testenv::shot(form, "staff_form_new");
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    QDialog* box = testenv::shownDialog<QDialog>(form, "noticeDialog");
    QVERIFY(box);
    QStringList texts;
    for (QLabel* label : box->findChildren<QLabel*>()) texts << label->text();
    QVERIFY(texts.contains("Personel oluşturuldu"));
    QVERIFY(texts.contains("Kullanıcı: gul.sahin\nGeçici şifre: Ab3dE6gH9kLm"));
    QVERIFY(form->isVisible());  // the form waits for the box
    QTest::mouseClick(testenv::buttonWithText(box, "Tamam"), Qt::LeftButton);
    QTRY_VERIFY(page.formGone());
    QTRY_COMPARE(testenv::loadsOf(page.server, "/api/staff").size(), 2);
    QCOMPARE(page.writes().size(), 1);
    QCOMPARE(page.writes()[0].target, QByteArray("/api/staff"));
    // The body is compared byte for byte, so the order of the keys matters as well as their
    // values. Fields left alone go out with the form's starting values, such as the days 1 to 6
    // and the rates as 0.0. The 11 is "Kesim", checked in row 1 below its group.
    QCOMPARE(page.writes()[0].body,
             QByteArray(R"({"full_name":"Gül Şahin","phone":"+90 532 111 22 33","email":"gul@salon.example",)"
                        R"("identity_no":null,"birth_date":null,"gender":"unspecified","role":"staff","title":"Uzman",)"
                        R"("job_description":"Saç kesimi","color":"#42a5f5","salary":12500.75,"commission_service":0.0,)"
                        R"("commission_product":0.0,"commission_package":0.0,"work_days":["1","2","3","4","5","6"],)"
                        R"("work_start":"09:00:00","work_end":"19:00:00","is_active":1,"can_take_appointments":1,)"
                        R"("service_ids":[11]})"));
  }

  // An edit saved without a password in the reply closes at once, without the box; the rate
  // picked is sent, the others as held.
  void editedMemberSavesWithoutBox() {
    StaffPage page(Json::array({member(5, "Ece Yılmaz", "#42a5f5", 0)}));
    // This record holds values the form has no entry for: a rate of 15 and the gender "robot".
    // Both must survive a save that doesn't touch them. The role "admin" is different: it shows as
    // "Personel" and is sent as "staff".
    page.server.onJson("GET", "/api/staff/5",
                       R"({"success":true,"staff":{"id":5,"full_name":"Ece","phone":"5321112233","commission_product":15,)"
                       R"("gender":"robot","role_name":"admin","work_days":["1","3"]}})");
    page.server.onJson("PUT", "/api/staff/5", R"({"success":true})");
    StaffFormDialog* form = page.openRow(0);
    QVERIFY(form);
    QCOMPARE(form->genderChoice()->currentIndex(), -1);  // an unknown gender shows no entry
    QCOMPARE(form->roleChoice()->currentText(), QStringLiteral("Personel"));
    QList<bool> chosen;
    for (QPushButton* chip : form->dayChips()) chosen << chip->isChecked();
    // A chip's day is its index plus one: days "1" and "3" check chips 0 and 2, and the click on
    // chip 6 below adds "7".
    QCOMPARE(chosen, (QList<bool>{true, false, true, false, false, false, false}));
    QTest::mouseClick(form->dayChips()[6], Qt::LeftButton);
    form->rateChoices()[0]->setCurrentIndex(2);
    // QComboBox sends activated only for a choice made by the user, not for setCurrentIndex(), so
    // the test sends it by hand. Entry 2 is the rate of 20 that is checked in the body.
    emit form->rateChoices()[0]->activated(2);
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    QTRY_VERIFY(page.formGone());
    QVERIFY(!testenv::shownDialog<QDialog>(page.screen, "noticeDialog", 100));
    QCOMPARE(page.writes().size(), 1);
    QCOMPARE(page.writes()[0].method, QByteArray("PUT"));
    const LoggedRequest sent = page.writes()[0];
    QCOMPARE(sentKey(sent, "phone"), QStringLiteral("\"+90 5321112233\""));
    QCOMPARE(sentKey(sent, "gender"), QStringLiteral("\"robot\""));
    QCOMPARE(sentKey(sent, "role"), QStringLiteral("\"staff\""));
    QCOMPARE(sentKey(sent, "commission_service"), QStringLiteral("20.0"));
    QCOMPARE(sentKey(sent, "commission_product"), QStringLiteral("15.0"));
    QCOMPARE(sentKey(sent, "work_days"), QStringLiteral("[\"1\",\"3\",\"7\"]"));
    // The list's copy says 0 and the fetched record has no is_active, so the 1 shows that the
    // list's value was not carried into the form.
    QCOMPARE(sentKey(sent, "is_active"), QStringLiteral("1"));
  }

  // The groups' boxes are three-state; a tap on a group row chooses or drops it whole; "Tümü Seç
  // / Kaldır" empties a full choice and else chooses exactly what is shown.
  void checklistGroups() {
    StaffPage page(Json::array());
    StaffFormDialog* form = page.openNew();
    QVERIFY(form);
    QCOMPARE(form->shownChecklist(), form->servicesTable()->parentWidget());
    QCOMPARE(checklistRows(form), (QStringList{"SAÇ |  | 0", "Saç | Kesim | 0", "Saç | Boya | 0", "DIĞER |  | 0",
                                               "Diğer | Masaj | 0"}));
    clickCheck(form->servicesTable(), 1);
    QCOMPARE(checklistRows(form).value(0), QStringLiteral("SAÇ |  | 1"));  // mixed
    // From the mixed state a tap completes the group (1 to 2) instead of clearing it; only the
    // next tap, on a full group, empties it (2 to 0).
    clickCell(form->servicesTable(), 0, 0);
    QCOMPARE(checklistRows(form).mid(0, 3), (QStringList{"SAÇ |  | 2", "Saç | Kesim | 2", "Saç | Boya | 2"}));
    clickCheck(form->servicesTable(), 0);
    QCOMPARE(checklistRows(form).value(0), QStringLiteral("SAÇ |  | 0"));
    QCOMPARE(form->counterLabel()->text(), QStringLiteral("0 hizmet seçildi"));
    // Nothing is chosen at this point, so the first click takes the three services shown, "Kesim",
    // "Boya" and "Masaj", and the second finds the choice full and empties it.
    QTest::mouseClick(form->selectAllButton(), Qt::LeftButton);
    QCOMPARE(form->counterLabel()->text(), QStringLiteral("3 hizmet seçildi"));
    QTest::mouseClick(form->selectAllButton(), Qt::LeftButton);
    QCOMPARE(form->counterLabel()->text(), QStringLiteral("0 hizmet seçildi"));
    form->reject();
  }

  // An empty tree falls back on the plain list grouped by category name; when that fails too the
  // checklist says there are no services and the message stands at the foot.
  void servicesFallback() {
    {
      // The block ends this page, with its server and window, before the second case builds its
      // own. The tree reply is a success with no categories, so the fallback depends on the empty
      // list and not on a failed request.
      StaffPage page(Json::array(), R"({"success":true,"categories":[]})");
      page.server.onJson("GET", "/api/services",
                         R"({"success":true,"services":[{"id":1,"name":"Kesim","category_name":"Saç"},)"
                         R"({"id":2,"name":"Masaj","category_name":""}]})");
      StaffFormDialog* form = page.openNew();
      QVERIFY(form);
      // In the plain list a service with an empty category name goes under "Genel", not under the
      // "Diğer" that the tree uses.
      QCOMPARE(checklistRows(form),
               (QStringList{"SAÇ |  | 0", "Saç | Kesim | 0", "GENEL |  | 0", "Genel | Masaj | 0"}));
      // value(0) gives an empty request if none was made, so the comparison fails with a message
      // where an index into the empty list would stop the run.
      QCOMPARE(testenv::loadsOf(page.server, "/api/services").value(0).target, QByteArray("/api/services?active=1"));
      form->reject();
    }
    StaffPage page(Json::array(), R"({"success":true,"categories":[]})");
    page.server.onJson("GET", "/api/services", R"({"success":false,"message":"Bakımda"})", 503);
    StaffFormDialog* form = page.openNew();
    QVERIFY(form);
    QCOMPARE(form->shownChecklist()->objectName(), QStringLiteral("noServicesText"));
    QCOMPARE(form->error(), QStringLiteral("Hizmetler yüklenemedi: Bakımda"));
    form->reject();
  }

  // Refusals stand at the foot, scrolled into view in the app's window: the required fields, a
  // salary that does not read, and the server's own; one save at a time.
  void refusedSavesShowInView() {
    StaffPage page(Json::array());
    // The delay keeps the first save running long enough for the second click and for the checks
    // of the busy state; an immediate answer could end it before they are made.
    page.server.on("POST", "/api/staff",
                   FakeReply{.status = 422, .body = R"({"success":false,"message":"Bu telefon kayıtlı"})", .delayMs = 300});
    StaffFormDialog* form = page.openNew();
    QVERIFY(form);
    QVERIFY(form->height() <= 720 - 40 && form->width() <= 860);
    auto* body = form->findChild<QScrollArea*>();
    QVERIFY(body);
    // isVisible() stays true for a label that is scrolled out of sight, so its rectangle is also
    // mapped into the scroll area's viewport and must lie wholly inside it.
    const auto inView = [form, body] {
      QLabel* error = form->errorLabel();
      const QRect shown(error->mapTo(body->viewport(), QPoint()), error->size());
      return error->isVisible() && body->viewport()->rect().contains(shown);
    };
    // The checks stop at the first fault: with everything empty only the name is reported, then
    // the phone, then the salary. None of these attempts sends anything, which the single write
    // counted at the end confirms.
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    QCOMPARE(form->error(), QStringLiteral("Adı soyadı gerekli"));
    QTRY_VERIFY(inView());
    testenv::typeInto(form->nameField(), "Gül Şahin");
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    QCOMPARE(form->error(), QStringLiteral("Telefon numarası gerekli"));
    testenv::typeInto(form->phoneField(), "5321112233");
    testenv::typeInto(form->salaryField(), "onbin");
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    QCOMPARE(form->error(), QStringLiteral("Maaş Miktarı: Geçerli bir sayı girin."));
    QTRY_VERIFY(form->salaryField()->hasFocus());
    // The point groups thousands and the comma marks the decimals, so this text has to reach the
    // server as 15000.5.
    testenv::typeInto(form->salaryField(), "15.000,50");
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);  // while the first one runs
    QVERIFY(form->state().saving());
    QCOMPARE(form->saveButton()->text(), QStringLiteral("…"));
    QTRY_COMPARE(form->error(), QStringLiteral("Bu telefon kayıtlı"));
    QCOMPARE(form->saveButton()->text(), QStringLiteral("Kaydet"));
    QTRY_VERIFY(inView());
    QVERIFY(form->isVisible());
    QCOMPARE(form->nameField()->text(), QStringLiteral("Gül Şahin"));
    QCOMPARE(page.writes().size(), 1);
    QCOMPARE(sentKey(page.writes()[0], "salary"), QStringLiteral("15000.5"));
    testenv::shot(form, "staff_form_refused");
    form->reject();
  }

  // The swatch follows every change of the colour text; a section's header closes and opens it.
  void swatchAndSections() {
    StaffPage page(Json::array());
    StaffFormDialog* form = page.openNew();
    QVERIFY(form);
    QCOMPARE(form->colorField()->text(), QStringLiteral("#42a5f5"));
    QCOMPARE(form->birthDateButton()->text(), QStringLiteral("Seçiniz"));
    // Eight digits carry the alpha first, here 80. The word comes after that entry, so its result
    // can't be a leftover of the previous colour. Its fallback is the form's own #42a5f5, not the
    // #2f6bff that the list uses for an unreadable colour.
    const QList<QPair<QString, QString>> swatches{
        {"#42a5f5", "#ff42a5f5"}, {"8042A5F5", "#8042a5f5"}, {"kırmızı", "#ff42a5f5"}};
    for (const auto& [typed, shown] : swatches) {
      testenv::typeInto(form->colorField(), typed);
      QCOMPARE(form->swatchColor().name(QColor::HexArgb), shown);
    }
    // findChildren() returns direct siblings in the order they were added, and the first header
    // belongs to the section that holds the title field.
    const QList<QPushButton*> headers = form->findChildren<QPushButton*>("sectionHeader");
    QCOMPARE(headers.size(), 3);
    QVERIFY(form->titleField()->isVisible());
    QTest::mouseClick(headers[0], Qt::LeftButton);
    QVERIFY(!form->titleField()->isVisible());
    QCOMPARE(headers[0]->findChild<QLabel*>("sectionSign")->text(), QStringLiteral("+"));
    // isVisibleTo(form) asks only whether the field or a parent below the form is hidden, which is
    // what closing a section changes.
    QVERIFY(form->salaryField()->isVisibleTo(form));  // the other sections stay open
    QTest::mouseClick(headers[0], Qt::LeftButton);
    QVERIFY(form->titleField()->isVisibleTo(form));
    QCOMPARE(headers[0]->findChild<QLabel*>("sectionSign")->text(), QStringLiteral("−"));
    form->reject();
  }

  // A long list scrolls and its last row still acts.
  void longList() {
    Json members = Json::array();
    // Ids start at 1 and rows at 0, so the last row, 299, is member 300. The text behind
    // qPrintable() lives until the end of the statement, long enough for member() to use it.
    for (int i = 1; i <= 300; ++i) members.push_back(member(i, qPrintable(QStringLiteral("Personel %1").arg(i)), "#42a5f5"));
    StaffPage page(members);
    QCOMPARE(page.list()->model()->rowCount(), 300);
    RecordListView* list = page.list();
    // Rows are laid out in batches: the end moves until all are.
    QTRY_VERIFY((list->scrollToBottom(), list->viewport()->rect().contains(list->actionRect(299, RowAction::edit))));
    QSignalSpy done(page.screen, &StaffScreen::formDone);
    // A refusal is enough to prove that the click reached the right member, and it leaves no form
    // to close.
    page.server.onJson("GET", "/api/staff/300", "{\"success\":false,\"message\":\"Personel bulunamadı.\"}", 404);
    QVERIFY(testenv::clickRowAction(list, 299, RowAction::edit));
    QVERIFY(done.wait());
    QCOMPARE(testenv::loadsOf(page.server, "/api/staff/300").size(), 1);
  }
};

TENVALO_TEST_MAIN(StaffScreenTest)
#include "staff_screen.moc"
