// The suppliers page and its dialog, which checks and sends a supplier itself.
#include "views/stock/suppliers_screen.h"

#include "support/fake_http_server.h"
#include "support/runner/test_main.h"
#include "support/test_env.h"
#include "support/ui/list_pages.h"
#include "support/ui/shot.h"
#include "support/ui/widgets.h"
#include "tenvalo_app.h"
#include "ui/list_page_frame.h"
#include "views/stock/supplier_form_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include <memory>

namespace {

// One suppliers page on its own fake server, built anew by each test. C++ destroys the members in
// reverse order, so the screen goes first, while the AuthService and the server it was set up with
// still exist. Keep that order when adding a member.
struct Suppliers {
  testenv::Sandbox sandbox;
  FakeHttpServer server;
  std::unique_ptr<AuthService> auth;
  std::unique_ptr<SuppliersScreen> screen;

  // The list reply has to be set before the screen is shown, because the constructor waits in
  // settle() for that first load. Saves and deletes get no reply here: unless a test sets one, the
  // server's answer for an unset route has to count as success.
  explicit Suppliers(const Json& records) {
    server.onJson("GET", "/api/suppliers", testenv::listReply("suppliers", records));
    auth = sandbox.auth(server.baseUrl());
    screen = std::make_unique<SuppliersScreen>(PageContext{PanelPage::suppliers, *auth, [] {}});
    testenv::showAt(screen.get());
    settle();
  }
  // Until the list has loaded (a test never ends with a call in flight).
  void settle() {
    // qFatal and not QVERIFY: a failed QVERIFY would only return from this helper, and the test
    // would go on with a page still loading.
    if (!testenv::waitFor([this] { return !screen->frame()->state().loading(); })) qFatal("no list");
  }
  RecordListView* list() const { return screen->frame()->list(); }
  // Counts from the start of the test, the constructor's own load included: 1 means no reload, 2
  // means one.
  int loads() const { return testenv::loadsOf(server, "/api/suppliers").size(); }
  QList<LoggedRequest> writes() const { return testenv::writesTo(server); }
  SupplierFormDialog* dialog() { return testenv::shownDialog<SupplierFormDialog>(screen.get()); }
  SupplierFormDialog* openNew() {
    QTest::mouseClick(screen->frame()->newButton(), Qt::LeftButton);
    return dialog();
  }
  // Looks at visibility and not at existence, as a closed dialog may stay a hidden child of the
  // screen until Qt deletes it.
  bool dialogGone() const {
    for (auto* d : screen->findChildren<SupplierFormDialog*>())
      if (d->isVisible()) return false;
    return true;
  }
};

// email and phone are Json so that a record can hold text, an empty string or null.
Json supplier(qint64 id, const char* name, Json email, Json phone, int active = 1) {
  return {{"id", id}, {"name", name}, {"email", std::move(email)}, {"phone", std::move(phone)}, {"is_active", active}};
}

}  // namespace

// Qt Test feeds a slot from the rows of the slot with the same name plus _data. No page is kept
// between tests.
class SuppliersScreenTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { TenvaloApp::prepareApplication(); }

  // The records cover both contacts, a null e-mail, and an empty e-mail with a null telephone. A
  // missing part takes its separator with it, so the third summary is just "Aktif".
  void rowsShowNameOverTheSummary() {
    Suppliers page(Json::array({supplier(1, "Yıldız Kozmetik", "satis@yildiz.example", "+90 212 555 10 20"),
                                supplier(2, "Anadolu Tedarik", nullptr, "+90 312 444 55 66", 0),
                                supplier(3, "Ege Ambalaj", "", nullptr)}));
    QCOMPARE(page.screen->frame()->titleLabel()->text(), QStringLiteral("Tedarikçiler"));
    QCOMPARE(page.screen->frame()->newButton()->text(), QStringLiteral("Yeni Tedarikçi Ekle"));
    QVERIFY(!page.screen->frame()->columnHeader());
    QCOMPARE(page.list()->rowTexts(0),
             (QStringList{"Yıldız Kozmetik", "satis@yildiz.example · +90 212 555 10 20 · Aktif"}));
    QCOMPARE(page.list()->rowTexts(1), (QStringList{"Anadolu Tedarik", "+90 312 444 55 66 · Pasif"}));
    QCOMPARE(page.list()->rowTexts(2), (QStringList{"Ege Ambalaj", "Aktif"}));
    QVERIFY(!page.list()->actionRect(0, RowAction::edit).isEmpty());
    QVERIFY(!page.list()->actionRect(0, RowAction::remove).isEmpty());
    testenv::shot(page.screen.get(), "suppliers_list");
  }

  // Empty e-mail and telephone go as null; the telephone gets single spaces and "+90 " unless it
  // starts with "+"; every key is there, in this order.
  void newSupplierBody_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("name only") << "Ege Ambalaj"
                               << ""
                               << "" << QByteArray(R"({"name":"Ege Ambalaj","email":null,"phone":null,"is_active":1})");
    // Outer spaces go from all three fields. In the telephone the inner runs also shrink to one
    // space, giving "532 111 22 33"; with no leading "+" it then gets "+90 " in front.
    QTest::newRow("spaced national number")
        << " Anadolu "
        << " info@anadolu.example "
        << " 532   111  22 33 "
        << QByteArray(R"({"name":"Anadolu","email":"info@anadolu.example","phone":"+90 532 111 22 33","is_active":1})");
    QTest::newRow("own country code")
        << "Berlin GmbH"
        << ""
        << "+49 30 1234567"
        << QByteArray(R"({"name":"Berlin GmbH","email":null,"phone":"+49 30 1234567","is_active":1})");
  }
  // Return in the last field must not submit; the mouse click must. The one request is then
  // compared byte for byte, so the key order and spacing of the JSON count.
  void newSupplierBody() {
    QFETCH(QString, name);
    QFETCH(QString, email);
    QFETCH(QString, phone);
    QFETCH(QByteArray, body);
    Suppliers page(Json::array());
    SupplierFormDialog* dialog = page.openNew();
    QVERIFY(dialog);
    QCOMPARE(dialog->title(), QStringLiteral("Tedarikçi Oluştur"));
    testenv::typeInto(dialog->nameField(), name);
    testenv::typeInto(dialog->emailField(), email);
    testenv::typeInto(dialog->phoneField(), phone);
    QTest::keyClick(dialog->phoneField(), Qt::Key_Return);  // presses no button
    QVERIFY(dialog->isVisible());
    QVERIFY(page.writes().isEmpty());
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);

    // The second load is the reload after the save. It is counted when the request arrives, with
    // the reply perhaps still on its way, hence the settle() that follows.
    QTRY_COMPARE(page.loads(), 2);
    page.settle();
    QVERIFY(page.dialogGone());
    QCOMPARE(page.writes().size(), 1);
    QCOMPARE(page.writes()[0].method, QByteArray("POST"));
    QCOMPARE(page.writes()[0].target, QByteArray("/api/suppliers"));
    QCOMPARE(page.writes()[0].body, body);
  }

  // A stored number opens without its country code and goes back with "+90 " in front; a passive
  // supplier is saved active.
  void editRoundTrip_data() {
    // stored and sentPhone are JSON text, quotes included, so that a row can hold a string or a
    // bare null. field is the plain text expected in the dialog.
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QByteArray>("sentPhone");
    QTest::newRow("plus ninety") << QByteArray(R"("+905321112233")") << "5321112233"
                                 << QByteArray(R"("+90 5321112233")");
    QTest::newRow("plus ninety spaced") << QByteArray(R"("+90 532 111 22 33")") << "532 111 22 33"
                                        << QByteArray(R"("+90 532 111 22 33")");
    QTest::newRow("ninety, long") << QByteArray(R"("905321112233")") << "5321112233"
                                  << QByteArray(R"("+90 5321112233")");
    // Here 90 opens a number of just ten digits, so it belongs to the number and stays, while the
    // twelve digits above lose it. Sending adds a country code, giving "+90 9053211122".
    QTest::newRow("ninety, ten long") << QByteArray(R"("9053211122")") << "9053211122"
                                      << QByteArray(R"("+90 9053211122")");
    QTest::newRow("none") << QByteArray("null") << "" << QByteArray("null");
  }
  void editRoundTrip() {
    QFETCH(QByteArray, stored);
    QFETCH(QString, field);
    QFETCH(QByteArray, sentPhone);
    Suppliers page(Json::array({supplier(12, "Marmara", "m@marmara.example", Json::parse(stored.toStdString()), 0)}));
    QVERIFY(testenv::clickRowAction(page.list(), 0, RowAction::edit));
    SupplierFormDialog* dialog = page.dialog();
    QVERIFY(dialog);
    QCOMPARE(dialog->title(), QStringLiteral("Tedarikçi Düzenle"));
    QCOMPARE(dialog->phoneField()->text(), field);
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);

    QTRY_COMPARE(page.loads(), 2);
    page.settle();
    QCOMPARE(page.writes()[0].method, QByteArray("PUT"));
    QCOMPARE(page.writes()[0].target, QByteArray("/api/suppliers/12"));
    QCOMPARE(page.writes()[0].body,
             R"({"name":"Marmara","email":"m@marmara.example","phone":)" + sentPhone + R"(,"is_active":1})");
  }

  void tappingTheRowEdits() {
    Suppliers page(Json::array({supplier(5, "Ege Ambalaj", nullptr, nullptr)}));
    testenv::clickRow(page.list(), 0);
    SupplierFormDialog* dialog = page.dialog();
    QVERIFY(dialog);
    QCOMPARE(dialog->nameField()->text(), QStringLiteral("Ege Ambalaj"));
  }

  // The id comes as text with spaces around it. It must be parsed to 14 before it goes into the
  // path; pasted as it is, the spaces would end up in the address.
  void deleteSendsTheParsedId() {
    Suppliers page(Json::array({{{"id", " 14 "}, {"name", "Ege Ambalaj"}, {"is_active", 1}}}));
    QVERIFY(testenv::clickRowAction(page.list(), 0, RowAction::remove));
    testenv::answerConfirmation(page.screen.get(), true);
    QTRY_COMPARE(page.loads(), 2);
    page.settle();
    QCOMPARE(page.writes().value(0).target, QByteArray("/api/suppliers/14"));
  }

  // Three spaces are nothing after trimming, so the dialog refuses them itself. The telephone must
  // stay as typed, without the "+90 " that belongs to the sent body.
  void blankNameStaysInTheDialog() {
    Suppliers page(Json::array());
    SupplierFormDialog* dialog = page.openNew();
    testenv::typeInto(dialog->nameField(), "   ");
    testenv::typeInto(dialog->phoneField(), "532 000 00 00");
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    QCOMPARE(dialog->error(), QStringLiteral("Tedarikçi adı gerekli"));
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->phoneField()->text(), QStringLiteral("532 000 00 00"));
    QVERIFY(page.writes().isEmpty());

    // Corrected, the next "Kaydet" clears the message and saves.
    testenv::typeInto(dialog->nameField(), "Ege");
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    QCOMPARE(dialog->error(), QString());
    QTRY_COMPARE(page.loads(), 2);
    page.settle();
    QCOMPARE(page.writes().size(), 1);
  }

  // The server's refusal shows in red inside the dialog, which keeps the input; "Kaydet" works again.
  void refusalShowsInTheDialog() {
    Suppliers page(Json::array());
    page.server.on("POST", "/api/suppliers",
                   FakeReply{.status = 422,
                             .body = R"({"success":false,"message":"Geçerli bir telefon numarası girin."})",
                             .delayMs = 300});
    SupplierFormDialog* dialog = page.openNew();
    testenv::typeInto(dialog->nameField(), "Ege");
    testenv::typeInto(dialog->phoneField(), "abc");
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    QTRY_COMPARE(dialog->saveButton()->text(), QStringLiteral("…"));
    // Taps while the save runs do nothing.
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    QTest::keyClick(dialog->nameField(), Qt::Key_Return);

    QTRY_COMPARE(dialog->error(), QStringLiteral("Geçerli bir telefon numarası girin."));
    QCOMPARE(dialog->errorLabel()->property("role").toString(), QStringLiteral("error"));
    QCOMPARE(dialog->saveButton()->text(), QStringLiteral("Kaydet"));
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->nameField()->text(), QStringLiteral("Ege"));
    // One request in spite of the extra click and Return, and no reload after a refusal.
    QCOMPARE(page.writes().size(), 1);
    QCOMPARE(page.loads(), 1);
    testenv::shot(dialog, "supplier_dialog_refused");

    // Replaces the refusal. The default FakeReply has to count as success, as the dialog then
    // closes and the list reloads.
    page.server.on("POST", "/api/suppliers", FakeReply{});
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    QTRY_COMPARE(page.loads(), 2);
    page.settle();
    QVERIFY(page.dialogGone());
  }

  // "Kapat" while a save runs closes the dialog with false: no reload, even when the save succeeds.
  void closingDuringASaveDoesNotReload() {
    Suppliers page(Json::array());
    page.server.on("POST", "/api/suppliers", FakeReply{.delayMs = 300});
    SupplierFormDialog* dialog = page.openNew();
    testenv::typeInto(dialog->nameField(), "Ege");
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    // Without this wait the close could come before the save has begun, and the test would prove
    // nothing about a late reply.
    QTRY_VERIFY(dialog->isSaving());
    QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
    QTRY_VERIFY(page.dialogGone());
    QTRY_COMPARE(page.server.answered(), 2);  // the list, then the save's late success
    // A load of its own, after that reply: only it may reach the server.
    page.screen->frame()->filter()->choose(QStringLiteral("Pasif"));
    QTRY_VERIFY(!page.screen->frame()->state().loading());
    // The first load and the filter's load. A reload set off by the late success would make it 3.
    QCOMPARE(page.loads(), 2);
    QCOMPARE(page.writes().size(), 1);
  }
};

TENVALO_TEST_MAIN(SuppliersScreenTest)
#include "suppliers_screen.moc"
