// The customer list page against a scripted server: its loads and their queries, what the table
// shows, the error and empty states, stale replies, and the way into the customer form.
#include "views/customers/customers_screen.h"

#include "support/fake_http_server.h"
#include "support/runner/test_main.h"
#include "support/test_env.h"
#include "support/ui/data_table.h"
#include "support/ui/list_pages.h"
#include "support/ui/shot.h"
#include "support/ui/widgets.h"
#include "tenvalo_app.h"
#include "ui/buttons.h"
#include "views/customers/customer_form_screen.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QHeaderView>
#include <QToolButton>

#include <memory>
#include <optional>

namespace {

// id, balance and active are Json values so that a test can send the same member as a number, a
// text, a bool or null; the identity number, phone and e-mail are the same for each customer.
Json customer(Json id, const char* name, Json balance, Json active) {
  return {{"id", std::move(id)}, {"full_name", name},        {"identity_no", "12345678901"},
          {"phone", "+90 532 111 22 33"}, {"email", "a@b.example"}, {"balance", std::move(balance)},
          {"is_active", std::move(active)}};
}

// One list page with its own server and session. Members are destroyed in reverse order, so the
// screen goes before the auth it refers to, and both go before the server and the sandbox.
struct Customers {
  testenv::Sandbox sandbox;
  FakeHttpServer server;
  std::unique_ptr<AuthService> auth;
  std::unique_ptr<CustomersScreen> screen;

  // The reply has to be scripted before the screen is built and shown, because the page loads by
  // itself. A given first reply takes the place of the list for the same path and stays in force
  // until a test calls reply() again.
  explicit Customers(const Json& list, bool openNew = false, std::optional<FakeReply> first = std::nullopt) {
    reply(list);
    if (first) server.on("GET", "/api/customers", *first);
    auth = sandbox.auth(server.baseUrl());
    // openNew changes only the page the screen is told it is: customerNew makes it open the form
    // after its first load, customers does not.
    screen = std::make_unique<CustomersScreen>(
        PageContext{openNew ? PanelPage::customerNew : PanelPage::customers, *auth, [] {}});
    testenv::showAt(screen.get());
  }
  // Scripts the answer to the list request. Calling it again changes what later loads receive,
  // which is how a test turns a failing server into a working one, or a slow one into a quick one.
  void reply(const Json& list, int delayMs = 0) {
    FakeReply r;
    r.body = testenv::listReply("customers", list);
    r.delayMs = delayMs;
    server.on("GET", "/api/customers", r);
  }
  // Waits for the running load to end, whether it succeeded or failed. It returns at once when no
  // load is running, so after a click or a key the tests first wait for the request count to rise.
  // It stops with qFatal because a QVERIFY in a helper would leave only the helper, and the test
  // would go on.
  void settle() {
    if (!testenv::waitFor([this] { return !screen->state().loading(); })) qFatal("no list");
  }
  QList<LoggedRequest> loads() const { return testenv::loadsOf(server, "/api/customers"); }
  // The empty result covers the time before any request is logged, as last() must not be called on
  // an empty list.
  QByteArray lastQuery() const { return loads().isEmpty() ? QByteArray() : loads().last().query(); }
  QString cell(int row, int column) const {
    return screen->model()->index(row, column).data().toString();
  }
  CustomerFormScreen* form() { return testenv::shownDialog<CustomerFormScreen>(screen.get()); }
  // Goes by visibility and not by existence: a closed form may still be a child of the screen, and
  // it counts as gone once it is hidden. With no form at all the answer is also true.
  bool formGone() const {
    for (auto* d : screen->findChildren<CustomerFormScreen*>())
      if (d->isVisible()) return false;
    return true;
  }
};

}  // namespace

// Each test builds its own Customers, so the request counts start from nothing and can be compared
// exactly: the first load is 1, and each later action adds a known number.
class CustomersScreenTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { TenvaloApp::prepareApplication(); }

  // The first view is the progress indicator with no count; one request with the status only.
  void opensWithOneLoad() {
    Customers page(Json::array({customer(1, "Ayşe Kaya", 0, 1)}));
    // This check and the next stand before settle(): once the load ends, the table replaces the
    // progress view and the count appears.
    QCOMPARE(page.screen->content()->currentWidget(), page.screen->progressView());
    QVERIFY(!page.screen->countLabel()->isVisible());
    page.settle();
    QCOMPARE(page.loads().size(), 1);
    // The page starts with the active customers only, and filters that are not in use are left out
    // of the query instead of being sent empty.
    QCOMPARE(page.lastQuery(), QByteArray("status=active"));
    QCOMPARE(page.screen->countLabel()->text(), QStringLiteral("(1)"));
    QVERIFY(page.screen->countLabel()->isVisible());
    QCOMPARE(page.screen->content()->currentWidget(), page.screen->table());
  }

  // Each control loads again with every filter as it stands; typing alone sends nothing.
  void filtersMakeTheQuery() {
    Customers page(Json::array());
    page.settle();
    QLineEdit* search = page.screen->searchField();
    testenv::typeInto(search, "  irem ");
    // Without this wait a request started by the typing might not be logged yet, and the count of
    // 1 below would prove nothing.
    testenv::requestsAnswered();
    QCOMPARE(page.loads().size(), 1);
    QTest::keyClick(search, Qt::Key_Return);
    QTRY_COMPARE(page.loads().size(), 2);
    // The blanks around the typed name are cut: "  irem " is sent as q=irem.
    QCOMPARE(page.lastQuery(), QByteArray("status=active&q=irem"));
    page.settle();

    QComboBox* status = page.screen->statusChoice();
    status->setCurrentIndex(status->findText("Tümü"));
    // setCurrentIndex() called from code does not send activated(), which Qt keeps for a choice
    // made by the user, so the test sends it by hand.
    emit status->activated(status->currentIndex());
    QTRY_COMPARE(page.loads().size(), 3);
    QCOMPARE(page.lastQuery(), QByteArray("status=all&q=irem"));
    page.settle();

    QTest::mouseClick(page.screen->balanceChip(), Qt::LeftButton);
    QTRY_COMPARE(page.loads().size(), 4);
    // The chip adds its own parameter and keeps the status and the search of the steps before.
    QCOMPARE(page.lastQuery(), QByteArray("status=all&q=irem&with_balance=1"));
    page.settle();

    // A field of blanks counts as no search. The effect is read after the next step, where the
    // query has no q left.
    testenv::typeInto(search, "   ");
    QTest::keyClick(search, Qt::Key_Return);
    QTRY_COMPARE(page.loads().size(), 5);
    page.settle();
    // The second press turns the chip off again, so with_balance disappears together with q and
    // only status=all remains.
    QTest::mouseClick(page.screen->balanceChip(), Qt::LeftButton);
    QTRY_COMPARE(page.loads().size(), 6);
    QCOMPARE(page.lastQuery(), QByteArray("status=all"));
    page.settle();
  }

  // A reload from a filter or "Tekrar Dene" searches for what the field shows, also when that was
  // typed after the last Enter: the list always matches the box.
  void aReloadSearchesWhatTheFieldShows_data() {
    // The expected queries all carry q=kaya, the text that is typed but not confirmed with Enter;
    // they differ only in the filter that the trigger itself changes.
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<QByteArray>("query");
    QTest::newRow("status") << "status" << QByteArray("status=passive&q=kaya");
    QTest::newRow("balance chip") << "balance" << QByteArray("status=active&q=kaya&with_balance=1");
    QTest::newRow("Tekrar Dene") << "retry" << QByteArray("status=active&q=kaya");
  }
  void aReloadSearchesWhatTheFieldShows() {
    QFETCH(QString, trigger);
    QFETCH(QByteArray, query);
    Customers page(Json::array());
    page.settle();
    QLineEdit* search = page.screen->searchField();
    // The retry button belongs to the error view, so for this case the second load has to fail.
    // The refusal is scripted after the first load has settled and before Enter starts the next
    // one.
    if (trigger == "retry") {
      FakeReply refused;
      refused.status = 500;
      refused.body = R"({"success":false,"message":"Yetkiniz yok"})";
      page.server.on("GET", "/api/customers", refused);
    }
    testenv::typeInto(search, "irem");
    QTest::keyClick(search, Qt::Key_Return);
    QTRY_COMPARE(page.loads().size(), 2);
    page.settle();
    QCOMPARE(page.lastQuery(), QByteArray("status=active&q=irem"));

    // Typed over "irem" without Enter. From here the field and the last query differ, and the
    // trigger below must send the field's text.
    testenv::typeInto(search, "kaya");
    if (trigger == "status") {
      QComboBox* status = page.screen->statusChoice();
      status->setCurrentIndex(status->findText("Pasif"));
      emit status->activated(status->currentIndex());
    } else if (trigger == "balance") {
      QTest::mouseClick(page.screen->balanceChip(), Qt::LeftButton);
    } else {
      // Typing alone has not left the error view, so the retry button is still there to press.
      QCOMPARE(page.screen->content()->currentWidget(), page.screen->errorView());
      page.reply(Json::array());
      QTest::mouseClick(page.screen->retryButton(), Qt::LeftButton);
    }
    QTRY_COMPARE(page.loads().size(), 3);
    QCOMPARE(page.lastQuery(), query);
    page.settle();
  }

  // Balances as numbers or texts, the lenient active flag, the columns in order.
  void tableShowsTheCustomers() {
    // The rows pair each form of a value with its reading: 250 and "250" give the same balance,
    // while "12,5" with a comma does not read as a number and shows as zero. For the flag, 1, "1"
    // and true are active; 0 and null are passive.
    Customers page(Json::array({customer(1, "Ayşe Kaya", 250, 1), customer(2, "Banu Er", "250", "1"),
                                customer(3, "Cem Ak", "12,5", true), customer(4, "Deniz Su", -75, 0),
                                customer(5, "Ece Tan", 1234.5, nullptr)}));
    page.settle();
    QCOMPARE(page.screen->model()->columnCount(), 7);
    QStringList heads;
    for (int i = 0; i < 7; ++i) heads << page.screen->model()->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
    QCOMPARE(heads, (QStringList{"Adı Soyadı", "TC Kimlik No", "Telefon Numarası", "E-Posta Adresi", "Bakiye",
                                 "Durumu", "İşlemler"}));
    QCOMPARE(page.cell(0, 0), QStringLiteral("Ayşe Kaya"));
    QCOMPARE(page.cell(0, 2), QStringLiteral("+90 532 111 22 33"));
    QStringList balances, states;
    // Columns 4 and 5 are "Bakiye" and "Durumu" in the heading order checked above.
    for (int row = 0; row < 5; ++row) {
      balances << page.cell(row, 4);
      states << page.cell(row, 5);
    }
    QCOMPARE(balances, (QStringList{"₺250,00", "₺250,00", "₺0,00", "-₺75,00", "₺1.234,50"}));
    QCOMPARE(states, (QStringList{"Aktif", "Aktif", "Aktif", "Pasif", "Pasif"}));
    // The default section size of the vertical header is the height of a row.
    QCOMPARE(page.screen->table()->verticalHeader()->defaultSectionSize(), 56);
    testenv::shot(page.screen.get(), "customers_list");
  }

  // Odd records read into the table's rows as their columns read them from the tree: numbers as
  // texts, nulls, missing and nested members, a member given twice, flags and balances in other
  // forms; a row opens with its whole record.
  void rowsReadAsTheirRecords() {
    // Six entries, of which five become rows: the bare text "x" is no record and is left out,
    // while the empty object keeps its row.
    const QByteArray list =
        R"([{"id":1,"full_name":"Ayşe","identity_no":12345678901,"phone":null,"email":"a@b.example",)"
        R"("balance":"1250.50","is_active":"1","groups":[{"id":2,"name":"VIP"}],"notes":"uzun bir not"},)"
        R"({"id":"2","full_name":{"ad":"Banu"},"balance":[1],"is_active":1.0,"phone":905321112233},)"
        R"({"id":3,"full_name":"Cem","full_name":"Cem Ak","balance":-0.005,"is_active":true,"email":false},)"
        R"("x",{},{"id":5,"balance":"12,5","is_active":"true","identity_no":"  7 "}])";
    Customers page(*json::parse(list));
    page.settle();
    // A second model with the same columns is filled from the fully parsed tree and serves as the
    // measure. rowsUnlikeTree() lists the differences, so the empty list below means that both
    // models agree.
    JsonTableModel tree(page.screen->model()->columns());
    tree.setRecords(std::make_shared<const Json>(*CustomersScreenState::read(Json{{"customers", *json::parse(list)}})));
    QCOMPARE(page.screen->model()->rowCount(), 5);
    QCOMPARE(testenv::rowsUnlikeTree(*page.screen->model(), tree), QStringList());
    // No column shows "groups", so reading it here proves that the row gives back members beyond
    // those the table needs.
    QCOMPARE(json::text(json::member(page.screen->model()->record(0), "groups")[0], "name"), QStringLiteral("VIP"));
  }

  // Both replies have status 500. A body that parses gives its own message; one that does not
  // gives a fixed text.
  void errorAndRetry_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("shown");
    QTest::newRow("refusal") << QByteArray(R"({"success":false,"message":"Yetkiniz yok"})") << "Yetkiniz yok";
    QTest::newRow("unreadable") << QByteArray("<html>") << "Sunucu yanıtı okunamadı";
  }
  void errorAndRetry() {
    QFETCH(QByteArray, body);
    QFETCH(QString, shown);
    FakeReply broken;
    broken.status = 500;
    broken.body = body;
    Customers page(Json::array(), false, broken);
    page.settle();
    QCOMPARE(page.screen->content()->currentWidget(), page.screen->errorView());
    QCOMPARE(page.screen->errorLabel()->text(), shown);
    // A failed load still sets the count, to zero.
    QCOMPARE(page.screen->countLabel()->text(), QStringLiteral("(0)"));
    testenv::shot(page.screen.get(), "customers_error");
    // The working reply must be in place before the click, or the retry would meet the same error
    // again.
    page.reply(Json::array({customer(1, "Ayşe Kaya", 0, 1)}));
    QTest::mouseClick(page.screen->retryButton(), Qt::LeftButton);
    QTRY_COMPARE(page.loads().size(), 2);
    page.settle();
    QCOMPARE(page.screen->content()->currentWidget(), page.screen->table());
    QCOMPARE(page.screen->model()->rowCount(), 1);
  }

  // Here "customers" is an object where a list belongs. The page takes that as an empty list and
  // not as an error, so the "nothing found" view shows.
  void emptyListShowsNothingFound() {
    FakeReply odd;
    odd.body = R"({"success":true,"customers":{"a":1}})";
    Customers page(Json::array(), false, odd);
    page.settle();
    QCOMPARE(page.screen->content()->currentWidget(), page.screen->nothingView());
    QCOMPARE(page.screen->nothingView()->text(), QStringLiteral("Müşteri bulunamadı"));
  }

  // A slow reply of an older load arrives after the newer one: it is dropped.
  void staleReplyIsDropped() {
    Customers page(Json::array({customer(1, "Eski Liste", 0, 1)}));
    page.reply(Json::array({customer(1, "Eski Liste", 0, 1)}), 600);
    page.settle();
    // The older load gets two rows and a delay of 600 ms, so if its reply were taken the row count
    // would give it away.
    page.reply(Json::array({customer(1, "Eski Liste", 0, 1), customer(2, "Eski İki", 0, 1)}), 600);
    QTest::keyClick(page.screen->searchField(), Qt::Key_Return);
    // The second request must have reached the server before the script changes, otherwise it
    // would be answered with the new list.
    QTRY_COMPARE(page.loads().size(), 2);
    page.reply(Json::array({customer(9, "Yeni Liste", 0, 0)}));
    QTest::mouseClick(page.screen->balanceChip(), Qt::LeftButton);
    QTRY_COMPARE(page.loads().size(), 3);
    QTRY_COMPARE(page.cell(0, 0), QStringLiteral("Yeni Liste"));
    // The new list is already on show here. Waiting for the third answer makes sure that the late
    // one was really sent, and processEvents() then lets the page handle it before the last
    // checks.
    QTRY_COMPARE(page.server.answered(), 3);
    QCoreApplication::processEvents();
    QCOMPARE(page.screen->model()->rowCount(), 1);
    QCOMPARE(page.cell(0, 0), QStringLiteral("Yeni Liste"));
    QVERIFY(!page.screen->state().loading());
  }

  // The new-customer entry opens the form once after its first load, even a failed one; later
  // loads do not open it again.
  void newEntryOpensTheFormOnce() {
    FakeReply failed;
    failed.status = 500;
    failed.body = R"({"success":false,"message":"Hata"})";
    // openNew is true and the first load fails: the form must open all the same, with the error
    // text standing on the page behind it.
    Customers page(Json::array(), true, failed);
    CustomerFormScreen* form = page.form();
    QVERIFY(form);
    QCOMPARE(form->titleLabel()->text(), QStringLiteral("Yeni Müşteri Ekle"));
    QCOMPARE(page.screen->errorLabel()->text(), QStringLiteral("Hata"));
    QTest::mouseClick(form->closeIcon(), Qt::LeftButton);
    QTRY_VERIFY(page.formGone());
    QCOMPARE(page.loads().size(), 1);  // closing without a save does not reload
    page.reply(Json::array());
    QTest::mouseClick(page.screen->retryButton(), Qt::LeftButton);
    QTRY_COMPARE(page.loads().size(), 2);
    page.settle();
    // The second load has ended well. This wait gives a form that would wrongly open after it the
    // time to appear.
    testenv::requestsAnswered();
    QVERIFY(page.formGone());

    // The list page never opens it; a new-customer page built anew opens it again.
    Customers list(Json::array());
    list.settle();
    testenv::requestsAnswered();
    QVERIFY(list.formGone());
    Customers again(Json::array(), true);
    QVERIFY(again.form());
  }

  // "Düzenle" and the name open the form of the row's customer; a row whose id does not read
  // opens nothing.
  void rowsOpenTheirCustomer() {
    // The second row has the id "x7", which does not read as a number. It stays in the list but
    // cannot be opened.
    Customers page(Json::array({customer(7, "Ayşe Kaya", 0, 1), customer("x7", "Bozuk Kayıt", 0, 1)}));
    // The form asks the server for its customer by id, so the full record needs a script of its
    // own next to the list.
    page.server.onJson("GET", "/api/customers/7",
                       R"({"success":true,"customer":{"id":7,"full_name":"Ayşe Kaya","phone":"5321112233"}})");
    page.settle();
    page.screen->openRow(1);
    testenv::requestsAnswered();
    QVERIFY(page.formGone());
    QVERIFY(testenv::clickCell(page.screen->table(), 0, 6));  // "Düzenle"
    CustomerFormScreen* form = page.form();
    QVERIFY(form);
    QCOMPARE(form->titleLabel()->text(), QStringLiteral("Müşteri Bilgilerini Güncelle"));
    // The name arrives with the form's own request, after the dialog is already visible, hence the
    // wait.
    QTRY_COMPARE(form->nameField()->text(), QStringLiteral("Ayşe Kaya"));
    QCOMPARE(page.server.requestsTo("/api/customers/7").size(), 1);

    // Saving reloads the list with the filters as they stand.
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    // The form closes itself after the save. Unlike the plain close in the test above, this one
    // brings a second load of the list.
    QTRY_VERIFY(page.formGone());
    QTRY_COMPARE(page.loads().size(), 2);
    QCOMPARE(page.lastQuery(), QByteArray("status=active"));
    page.settle();
  }

  // Ten thousand rows show without a widget per cell.
  void longListStaysOneView() {
    Json list = Json::array();
    // The odd and even values of i alternate active and passive customers, and the balance grows
    // with the row.
    for (int i = 0; i < 10000; ++i) list.push_back(customer(i + 1, "Müşteri", i, i % 2));
    Customers page(list);
    page.settle();
    QCOMPARE(page.screen->model()->rowCount(), 10000);
    QCOMPARE(page.screen->countLabel()->text(), QStringLiteral("(10000)"));
    // The "Düzenle" cells must not be buttons of their own: with one widget per row this list
    // would hold ten thousand of them.
    QVERIFY(page.screen->table()->findChildren<QPushButton*>().isEmpty());
    page.screen->table()->scrollToBottom();
    testenv::shot(page.screen.get(), "customers_long_list");
  }
};

TENVALO_TEST_MAIN(CustomersScreenTest)
#include "customers_screen.moc"
