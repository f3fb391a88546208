// The customer groups page against a scripted server: its tiles, the bodies and paths of a save
// and a deletion, and what the page shows when a save is refused.
#include "views/customers/customer_groups_screen.h"

#include "core/async.h"
#include "support/fake_http_server.h"
#include "support/runner/test_main.h"
#include "support/test_env.h"
#include "support/ui/list_pages.h"
#include "support/ui/shot.h"
#include "support/ui/widgets.h"
#include "support/ui/snack_bars.h"
#include "tenvalo_app.h"
#include "ui/form_dialog_frame.h"
#include "ui/result_stack.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <memory>

namespace {

// Drives the customer groups page through real clicks and key presses against a scripted HTTP
// server, then checks what the page shows and which requests it sent. Each test builds its own
// page around a given list reply, and construction returns once the first load is over. Tests that
// go on to save or delete usually wait for the second list load to reach the server, let the page
// settle, and then read the logged writes. Tests that replace a scripted reply do so after
// construction, so the page starts from a good list.
struct Groups {
  // Members are destroyed in reverse order, so the screen goes first, while the auth service it
  // was given and the server behind it still exist.
  testenv::Sandbox sandbox;
  FakeHttpServer server;
  std::unique_ptr<AuthService> auth;
  std::unique_ptr<CustomerGroupsScreen> screen;
  // Counted by the callback handed to the screen, which captures this; a Groups must therefore
  // stay where it was built.
  int backs = 0;

  explicit Groups(const Json& groups) {
    // The list reply is scripted before the screen exists, so the first load, which settle() waits
    // for below, already finds it.
    server.onJson("GET", "/api/customer-groups", testenv::listReply("groups", groups));
    auth = sandbox.auth(server.baseUrl());
    screen = std::make_unique<CustomerGroupsScreen>(PageContext{PanelPage::customerGroups, *auth, [this] { ++backs; }});
    testenv::showAt(screen.get());
    settle();
  }
  void settle() {
    // Loading and saving must both be over, because a save can be followed by a reload. A timeout
    // ends the whole run: QVERIFY would only return from this helper and let the test go on with
    // an unfinished page.
    if (!testenv::waitFor([this] { return !screen->state().loading() && !screen->isSaving(); })) qFatal("no list");
  }
  RecordListView* list() const { return screen->list(); }
  // The load made during construction counts, so 1 means the list was not fetched again and 2
  // means it was reloaded once.
  int loads() const { return testenv::loadsOf(server, "/api/customer-groups").size(); }
  QList<LoggedRequest> writes() const { return testenv::writesTo(server); }
  FormDialogFrame* form() { return testenv::shownDialog<FormDialogFrame>(screen.get(), QStringLiteral("groupForm")); }
  FormDialogFrame* openNew() {
    QTest::mouseClick(screen->newButton(), Qt::LeftButton);
    return form();
  }
  // Waits for the screen to have no form at all. It also holds when none was ever opened, so
  // callers check first that the form appeared.
  bool formGone() {
    return testenv::waitFor([this] { return !screen->formDialog(); });
  }
  QString snack() const { return testenv::lastSnackBar(screen.get()); }
};

// The id and the flag are taken as JSON values, not as C++ types, so a test can send 12 or "12", 1
// or true. A discarded flag stands for a missing key.
Json group(Json id, const char* name, Json active) {
  Json g{{"id", std::move(id)}, {"name", name}};
  // A discarded value is not the same as null: null would still be written as a member, while
  // discarded leaves "is_active" out.
  if (!active.is_discarded()) g["is_active"] = std::move(active);
  return g;
}

}  // namespace

// Qt Test runs a test once for each row of its _data function. Since each run builds its own
// Groups, requests and replies do not carry over from one row to the next.
class CustomerGroupsScreenTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { TenvaloApp::prepareApplication(); }

  // Only the number 1 and true are active, on the tile and in the form's box.
  void tilesAndFormReadTheFlag_data() {
    QTest::addColumn<QByteArray>("flag");  // empty: no such key
    QTest::addColumn<QString>("subtitle");
    QTest::newRow("one") << QByteArray("1") << "Aktif";
    QTest::newRow("true") << QByteArray("true") << "Aktif";
    QTest::newRow("zero") << QByteArray("0") << "Pasif";
    QTest::newRow("false") << QByteArray("false") << "Pasif";
    // The quotes are part of the JSON, so the page receives a string here and not the number of
    // the first row; it must read as passive.
    QTest::newRow("text one") << QByteArray(R"("1")") << "Pasif";
    QTest::newRow("missing") << QByteArray() << "Pasif";
  }
  void tilesAndFormReadTheFlag() {
    QFETCH(QByteArray, flag);
    QFETCH(QString, subtitle);
    // Parsing empty text would throw, so the "missing" row gets a discarded value, which group()
    // turns into an absent key. The other rows are parsed and keep their JSON type.
    const Json active = flag.isEmpty() ? Json(Json::value_t::discarded) : Json::parse(flag.toStdString());
    Groups page(Json::array({group(3, "VIP Müşteriler", active)}));
    QCOMPARE(page.list()->rowTexts(0), (QStringList{"VIP Müşteriler", subtitle}));
    QVERIFY(!page.list()->actionRect(0, RowAction::edit).isEmpty());
    QVERIFY(!page.list()->actionRect(0, RowAction::remove).isEmpty());

    QVERIFY(testenv::clickRowAction(page.list(), 0, RowAction::edit));
    FormDialogFrame* form = page.form();
    QVERIFY(form);
    QCOMPARE(form->title(), QStringLiteral("Müşteri Grubu Güncelle"));
    QCOMPARE(page.screen->nameField()->text(), QStringLiteral("VIP Müşteriler"));
    // The tile's expected subtitle also decides the box, so the list and the form cannot read the
    // same flag differently.
    QCOMPARE(page.screen->activeBox()->isChecked(), subtitle == "Aktif");
    QTest::mouseClick(form->closeButton(), Qt::LeftButton);
    QVERIFY(page.formGone());
  }

  void pageTexts() {
    Groups page(Json::array({group(1, "Düğün", 1)}));
    // The list has no active filter: its load sends no query.
    QVERIFY(!page.screen->frame()->filter());
    QCOMPARE(testenv::loadsOf(page.server, "/api/customer-groups")[0].target, QByteArray("/api/customer-groups"));
    QCOMPARE(page.screen->backButton()->text(), QStringLiteral("Geri Dön"));
    QCOMPARE(page.screen->newButton()->text(), QStringLiteral("Yeni Müşteri Grubu"));
    QVERIFY(page.screen->findChild<QLabel*>("pageTitle"));
    QCOMPARE(page.screen->findChild<QLabel*>("pageTitle")->text(), QStringLiteral("Müşteri Grupları"));
    // A tap on the tile itself opens nothing.
    testenv::clickRow(page.list(), 0);
    testenv::requestsAnswered();
    QVERIFY(!page.screen->formDialog());
    QTest::mouseClick(page.screen->backButton(), Qt::LeftButton);
    QCOMPARE(page.backs, 1);
    testenv::shot(page.screen.get(), "customer_groups");
  }

  // The flag goes as a JSON boolean, the name trimmed; a new group is active unless cleared.
  void newGroupBody_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("clear");
    QTest::addColumn<QByteArray>("body");
    // The spaces around the name are typed into the field but must be gone from the body.
    QTest::newRow("active") << " Düğün " << false << QByteArray(R"({"name":"Düğün","is_active":true})");
    QTest::newRow("cleared") << "Kurumsal" << true << QByteArray(R"({"name":"Kurumsal","is_active":false})");
  }
  void newGroupBody() {
    QFETCH(QString, name);
    QFETCH(bool, clear);
    QFETCH(QByteArray, body);
    Groups page(Json::array());
    FormDialogFrame* form = page.openNew();
    QVERIFY(form);
    QCOMPARE(form->title(), QStringLiteral("Müşteri Grubu Ekle"));
    QCOMPARE(page.screen->nameField()->placeholderText(), QStringLiteral("Grup adı"));
    // Asks the form for its own focus child, which does not depend on the window being active on
    // the desktop.
    QCOMPARE(form->focusWidget(), page.screen->nameField());
    QVERIFY(page.screen->activeBox()->isChecked());
    testenv::typeInto(page.screen->nameField(), name);
    // Space toggles a focused check box wherever its indicator is drawn. The box starts checked,
    // so one press clears it.
    if (clear) QTest::keyClick(page.screen->activeBox(), Qt::Key_Space);
    QTest::keyClick(page.screen->nameField(), Qt::Key_Return);  // presses no button
    QVERIFY(form->isVisible());
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    QVERIFY(page.formGone());
    // The second load is awaited before settle(): between the end of the save and the start of the
    // reload the page could look idle, and settle() alone might return too early.
    QTRY_COMPARE(page.loads(), 2);
    page.settle();
    // A single write also shows that the Return key pressed earlier did not save anything by
    // itself.
    QCOMPARE(page.writes().size(), 1);
    QCOMPARE(page.writes()[0].method, QByteArray("POST"));
    QCOMPARE(page.writes()[0].target, QByteArray("/api/customer-groups"));
    // The bodies are compared byte by byte, so the order of the keys and the lack of spaces
    // between them matter too.
    QCOMPARE(page.writes()[0].body, body);
    QCOMPARE(page.snack(), QString());
  }

  // The update's path holds the id's text as it came.
  void editPathAndBody_data() {
    QTest::addColumn<QByteArray>("id");
    QTest::addColumn<QByteArray>("target");
    QTest::newRow("number") << QByteArray("12") << QByteArray("/api/customer-groups/12");
    // A text id must reach the path without its JSON quotes, giving the same target as the number
    // 12.
    QTest::newRow("text") << QByteArray(R"("12")") << QByteArray("/api/customer-groups/12");
  }
  void editPathAndBody() {
    QFETCH(QByteArray, id);
    QFETCH(QByteArray, target);
    Groups page(Json::array({group(Json::parse(id.toStdString()), "Kurumsal", true)}));
    QVERIFY(testenv::clickRowAction(page.list(), 0, RowAction::edit));
    FormDialogFrame* form = page.form();
    QVERIFY(form);
    QTest::keyClick(page.screen->activeBox(), Qt::Key_Space);
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    QTRY_COMPARE(page.loads(), 2);
    page.settle();
    QCOMPARE(page.writes().size(), 1);
    QCOMPARE(page.writes()[0].method, QByteArray("PUT"));
    QCOMPARE(page.writes()[0].target, target);
    // The name was not touched, yet it is sent along with the changed flag: an update carries both
    // fields, not just the difference.
    QCOMPARE(page.writes()[0].body, QByteArray(R"({"name":"Kurumsal","is_active":false})"));
  }

  // A blank name, "Kapat", × and a click outside: nothing is sent; only the blank name says so.
  void formsThatSendNothing_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("snack");
    QTest::newRow("blank name") << "blank"
                                << "Grup adı gerekli";
    QTest::newRow("Kapat") << "close"
                           << "";
    QTest::newRow("close icon") << "icon"
                                << "";
  }
  void formsThatSendNothing() {
    QFETCH(QString, how);
    QFETCH(QString, snack);
    Groups page(Json::array());
    FormDialogFrame* form = page.openNew();
    QVERIFY(form);
    // Three spaces are a name that is empty once trimmed. The other rows type a usable name, so
    // closing the form is shown to discard real input.
    testenv::typeInto(page.screen->nameField(), how == "blank" ? "   " : "Yazıldı");
    // A click outside the form leaves it open.
    QTest::mouseClick(page.screen->windowHandle(), Qt::LeftButton, {}, QPoint(6, 6));
    testenv::requestsAnswered();
    QVERIFY(form->isVisible());
    if (how == "blank") QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    if (how == "close") QTest::mouseClick(form->closeButton(), Qt::LeftButton);
    if (how == "icon") QTest::mouseClick(form->headerCloseButton(), Qt::LeftButton);
    // This holds for the blank name as well: pressing save closes the form and does not keep it
    // open for a correction.
    QVERIFY(page.formGone());
    testenv::requestsAnswered();
    QCOMPARE(page.snack(), snack);
    QVERIFY(page.writes().isEmpty());
    // Only the load from construction: without a write there is no reload.
    QCOMPARE(page.loads(), 1);
  }

  // A save whose connection dropped may have made the group: the same group saved again from a new
  // form sends the first key; another name is another group, with a key of its own.
  void aDroppedSaveIsRetriedWithItsKey() {
    Groups page(Json::array());
    FakeReply dropped;
    // The connection is cut without an answer, so the page cannot tell whether the group was
    // created.
    dropped.drop = true;
    page.server.on("POST", "/api/customer-groups", dropped);
    // The first two rounds save the same name and must share a key; the third changes the name and
    // must get a new one.
    for (const char* name : {"Düğün", "Düğün", "Kurumsal"}) {
      FormDialogFrame* form = page.openNew();
      QVERIFY(form);
      testenv::typeInto(page.screen->nameField(), name);
      QTest::mouseClick(form->saveButton(), Qt::LeftButton);
      QVERIFY(page.formGone());
      // The next round needs the failed save to be finished, and settle() also waits for
      // isSaving() to clear.
      page.settle();
    }
    const QList<LoggedRequest> sent = page.writes();
    // One request per press of the save button: a dropped save is not repeated by the page on its
    // own.
    QCOMPARE(sent.size(), 3);
    const QByteArray first = sent[0].headers.value("idempotency-key");
    // The length check gives the next comparison its meaning, since two missing headers would also
    // be equal.
    QCOMPARE(first.size(), 32);
    QCOMPARE(sent[1].headers.value("idempotency-key"), first);
    // Checked before the inequality, because a missing key would differ from the first one too.
    QCOMPARE(sent[2].headers.value("idempotency-key").size(), 32);
    QVERIFY(sent[2].headers.value("idempotency-key") != first);
  }

  // The server's refusal shows in a snack bar; the list is not loaded again.
  void refusedSaveShowsTheMessage() {
    Groups page(Json::array({group(1, "Düğün", 1)}));
    page.server.onJson("POST", "/api/customer-groups", R"({"success":false,"message":"Bu grup zaten var."})", 422);
    FormDialogFrame* form = page.openNew();
    testenv::typeInto(page.screen->nameField(), "Düğün");
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    QTRY_COMPARE(page.snack(), QStringLiteral("Bu grup zaten var."));
    page.settle();
    // The scripted list is unchanged, so a reload would show the same tile; only the count of
    // loads can reveal one.
    QCOMPARE(page.loads(), 1);
    QCOMPARE(page.list()->rowTexts(0), (QStringList{"Düğün", "Aktif"}));
  }

  // The question's cancel button is "İptal"; the deletion sends the id's text as a whole number.
  void deletionAsksFirst_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QByteArray>("target");  // empty: nothing deleted
    QTest::newRow("İptal") << "cancel" << QByteArray();
    QTest::newRow("outside") << "outside" << QByteArray();
    QTest::newRow("Sil") << "yes" << QByteArray("/api/customer-groups/14");
  }
  void deletionAsksFirst() {
    QFETCH(QString, answer);
    QFETCH(QByteArray, target);
    // The id is text with spaces around it: " 14 " has to become 14 in the path of the deletion.
    Groups page(Json::array({group(" 14 ", "Düğün", 1)}));
    QVERIFY(testenv::clickRowAction(page.list(), 0, RowAction::remove));
    QDialog* question = testenv::confirmation(page.screen.get());
    QVERIFY(question);
    QCOMPARE(question->windowTitle(), QStringLiteral("Grubu sil"));
    QVERIFY(testenv::buttonWithText(question, "İptal"));
    QVERIFY(testenv::buttonWithText(question, "Sil"));
    QVERIFY(question->findChild<QLabel*>() != nullptr);
    // Unlike the form, which stays open on such a click, the question is dismissed by it, and that
    // counts as a no.
    if (answer == "outside")
      QTest::mouseClick(page.screen->windowHandle(), Qt::LeftButton, {}, QPoint(6, 6));
    else
      testenv::answerConfirmation(page.screen.get(), answer == "yes");
    QVERIFY(testenv::questionGone(page.screen.get()));
    // Without a deletion there is no second load, so these rows must leave before the wait below,
    // which would time out.
    if (target.isEmpty()) {
      testenv::requestsAnswered();
      QVERIFY(page.writes().isEmpty());
      return;
    }
    QTRY_COMPARE(page.loads(), 2);
    page.settle();
    QCOMPARE(page.writes().size(), 1);
    QCOMPARE(page.writes()[0].method, QByteArray("DELETE"));
    QCOMPARE(page.writes()[0].target, target);
  }

  // The empty strip closes to the bare card and comes back with the next load.
  void emptyStripClosesUntilTheNextLoad() {
    Groups page(Json::array());
    EmptyResultBanner* banner = page.screen->content()->banner();
    QCOMPARE(page.screen->content()->shown(), banner);
    QCOMPARE(banner->text(), QStringLiteral("Gösterilecek Sonuç Bulunamadı!"));
    QTest::mouseClick(banner->closeButton(), Qt::LeftButton);
    QCOMPARE(page.screen->content()->shown(), page.screen->content()->nothingView());
    // Saving a group serves here as the way to cause another load. The scripted list stays empty,
    // so the strip is due again even after the save.
    FormDialogFrame* form = page.openNew();
    testenv::typeInto(page.screen->nameField(), "Düğün");
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    QTRY_COMPARE(page.loads(), 2);
    page.settle();
    QCOMPARE(page.screen->content()->shown(), banner);
  }

  // The reply's "groups": null is none, entries that are no objects are skipped, and a member of
  // another kind cannot be read.
  void listReplies_data() {
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("error");
    QTest::newRow("null") << QByteArray(R"({"success":true,"groups":null})") << 0 << "";
    // The 5 between the two groups must take up no row, which leaves two rows with B directly
    // after A.
    QTest::newRow("no objects skipped")
        << QByteArray(R"({"success":true,"groups":[{"id":1,"name":"A"},5,{"id":2,"name":"B"}]})") << 2 << "";
    QTest::newRow("an object") << QByteArray(R"({"success":true,"groups":{"id":1}})") << 0
                               << "Sunucu yanıtı okunamadı";
  }
  void listReplies() {
    QFETCH(QByteArray, reply);
    QFETCH(int, rows);
    QFETCH(QString, error);
    // The page starts from a well-formed empty list; the reply under test is scripted afterwards
    // and fetched by a load started by hand.
    Groups page(Json::array());
    page.server.onJson("GET", "/api/customer-groups", reply);
    startDetached(page.screen->load());
    page.settle();
    QCOMPARE(page.list()->model()->rowCount(), rows);
    // Row 1 being B proves that the 5 left no gap, and without "is_active" the group reads as
    // passive. The rows with no tiles have nothing to check here.
    if (rows) QCOMPARE(page.list()->rowTexts(1), (QStringList{"B", "Pasif"}));
    QCOMPARE(page.screen->state().error().value_or(QString()), error);
    // An error wins over everything else; without one, the row count chooses between the list and
    // the banner. The "null" row thus expects the banner, "an object" the error view.
    QCOMPARE(page.screen->content()->shown(), error.isEmpty() ? rows ? page.screen->content()->contentView()
                                                                      : page.screen->content()->banner()
                                                              : page.screen->content()->errorView());
  }

  // A failed load shows its message in place of the list; "Yeni Müşteri Grubu" stays usable.
  void failedLoadShowsTheMessage() {
    // One group is on show before the failure, so the error has to replace a list that was already
    // visible.
    Groups page(Json::array({group(1, "Düğün", 1)}));
    page.server.onJson("GET", "/api/customer-groups", R"({"success":false,"message":"Yetkiniz yok."})", 403);
    startDetached(page.screen->load());
    page.settle();
    QCOMPARE(page.screen->content()->shown(), page.screen->content()->errorView());
    QCOMPARE(page.screen->content()->errorLabel()->text(), QStringLiteral("Yetkiniz yok."));
    // This refusal offers no retry button, so the pointer is expected to be null.
    QVERIFY(!page.screen->content()->retryButton());
    QVERIFY(page.screen->newButton()->isEnabled());
  }
};

// The test class with Q_OBJECT is defined in this .cpp, so its moc code is included after it;
// without that, the class's meta-object would be undefined at link time.
TENVALO_TEST_MAIN(CustomerGroupsScreenTest)
#include "customer_groups_screen.moc"
