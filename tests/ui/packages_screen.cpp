// The packages page and the package dialog: their rows, failure and empty states, deletion refused
// while a package is sold, the services table and the exact body of a save, against the stand-in's
// demo salon; the odd replies (a package without counts, a tree fallback) against a scripted server.
#include "views/stock/packages_screen.h"

#include "support/fake_http_server.h"
#include "support/runner/test_main.h"
#include "support/sessions.h"
#include "support/ui/list_pages.h"
#include "support/ui/shot.h"
#include "support/ui/widgets.h"
#include "support/ui/snack_bars.h"
#include "tenvalo_app.h"
#include "ui/form_kit.h"
#include "ui/list_page_frame.h"
#include "views/stock/package_form_dialog.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

#include <memory>

namespace {

using tenvalo::server::Fault;

// Shared setup for the tests that run against the demo salon: a signed-in session, the page on top
// of it and short ways to its rows and dialogs. The session is declared before the screen and so
// outlives it, which matters because the page is built on the session's auth object.
struct PackagesDesk {
  testenv::DemoSession session;
  std::unique_ptr<PackagesScreen> screen;

  // Returns with the list loaded and the request log empty, so a test can read rows at once and
  // writes() starts from nothing.
  PackagesDesk() {
    screen = std::make_unique<PackagesScreen>(PageContext{PanelPage::packages, *session.auth, [] {}});
    testenv::showAt(screen.get());
    settle();
    session.server.clearRequests();  // the sign-in is no write of the page's
  }
  // Drops the page first and then lets the event loop settle while the session still exists. The
  // testenv:: prefix is needed, as the struct's own settle() would look at the screen just
  // removed.
  ~PackagesDesk() {
    screen.reset();
    testenv::settle();
  }
  // Waits until the list is loaded and no form is open. A test must therefore close its dialog
  // before calling this. A timeout ends the whole test program through qFatal, not just the
  // running test.
  void settle() {
    if (!testenv::waitFor([this] { return !frame()->state().loading() && !screen->isFormOpen(); }))
      qFatal("the packages did not load");
  }
  ListPageFrame* frame() const { return screen->frame(); }
  RecordListView* list() const { return frame()->list(); }
  // Finds the first record with exactly this name, or gives -1. The position in the records is
  // used as the row in the list, so this relies on both having the same order.
  int rowOf(const QString& name) const {
    const Json& records = frame()->state().records();
    for (size_t i = 0; i < records.size(); ++i)
      if (json::text(records[i], "name") == name) return int(i);
    return -1;
  }
  // One line per write, made of method, path and body, as in "POST /api/packages {...}".
  QStringList writes() const { return testenv::writeLines(session.server); }
  // Gives the dialog with its services already loaded, or null if it did not get that far.
  PackageFormDialog* openNew() {
    QTest::mouseClick(frame()->newButton(), Qt::LeftButton);
    return loaded(testenv::shownDialog<PackageFormDialog>(screen.get()));
  }
  // Null when the row's edit action could not be clicked, when no dialog came up or when its
  // loading did not end. Tests check the result once instead of each step.
  PackageFormDialog* openRow(int row) {
    if (!testenv::clickRowAction(list(), row, RowAction::edit)) return nullptr;
    return loaded(testenv::shownDialog<PackageFormDialog>(screen.get()));
  }
  // Passes a null dialog through and turns a load that never ends into null. It is static so that
  // treeFallback(), which has a scripted session and no desk, can use it as well.
  static PackageFormDialog* loaded(PackageFormDialog* dialog) {
    if (dialog && !testenv::waitFor([dialog] { return !dialog->isLoading(); })) return nullptr;
    return dialog;
  }
  // Asks the running server for the id, so no test depends on the numbers the demo data happens to
  // get. The request is a GET and adds nothing to writes(). An unknown name stops the program.
  qint64 serviceId(const QString& name) {
    const Json reply = testenv::await(session.auth->client().get(screen.get(), QStringLiteral("/services"), Query{}));
    for (const Json& s : reply["services"])
      if (json::text(s, "name") == name) return *json::id(s);
    qFatal("no such service");
  }
};

// The picker's entry that ends with the service's name.
bool pickService(PackageFormDialog* dialog, const QString& name) {
  // Entry 0 is the prompt and is skipped. An entry reads "Saç · Fön" with a category or just "Fön"
  // without one. Because the separator is part of the comparison, a name that merely ends in "Fön"
  // does not match.
  for (int i = 1; i < dialog->servicePicker()->count(); ++i)
    if (dialog->servicePicker()->itemText(i).endsWith(QStringLiteral(" · ") + name) ||
        dialog->servicePicker()->itemText(i) == name)
      return dialog->pick(dialog->servicePicker()->itemText(i));
  return false;
}

// Only clicks. Callers wait themselves for whatever they expect: the form closing, a message or no
// request at all.
void save(PackageFormDialog* dialog) { QTest::mouseClick(dialog->saveButton(), Qt::LeftButton); }

}  // namespace

// Each test function sets up its own PackagesDesk or scripted session, so data changed in one,
// such as a deleted package, does not reach the next.
class PackagesScreenTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { TenvaloApp::prepareApplication(); }

  void rowsOfTheDemoSalon() {
    PackagesDesk desk;
    QCOMPARE(desk.frame()->titleLabel()->text(), QStringLiteral("Paketler"));
    QCOMPARE(desk.frame()->newButton()->text(), QStringLiteral("Yeni Paket Ekle"));
    QCOMPARE(desk.frame()->filter()->width(), 120);
    const int facial = desk.rowOf(QStringLiteral("10 Seans Cilt Bakımı"));
    // The middle text joins price, session count and number of services, with the price in Turkish
    // form: a dot for thousands and a comma for decimals.
    QCOMPARE(desk.list()->rowTexts(facial),
             (QStringList{"10 Seans Cilt Bakımı", "₺6.500,00 · 10 seans · 1 hizmet", "Aktif"}));
    const int nails = desk.rowOf(QStringLiteral("Manikür + Pedikür Paketi"));
    QCOMPARE(desk.list()->rowTexts(nails),
             (QStringList{"Manikür + Pedikür Paketi", "₺2.200,00 · 5 seans · 2 hizmet", "Aktif"}));
    // An empty rectangle would mean that the row offers no delete action.
    QVERIFY(!desk.list()->actionRect(nails, RowAction::remove).isEmpty());
    testenv::shot(desk.screen.get(), "packages_list");
  }

  // A package without counts; the page's own failure texts, each with "Yeniden Dene".
  void scriptedReplies_data() {
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("shown");
    // The price text "1250,5" with its comma is not accepted as a number and shows as ₺0,00. The
    // missing session count falls back to 1 and the missing services count as 0.
    QTest::newRow("no counts") << QByteArray(R"({"success":true,"packages":[{"id":3,"name":"Deneme","price":"1250,5"}]})")
                               << 200 << "₺0,00 · 1 seans · 0 hizmet";
    // The server's own message is shown word for word, without the page's prefix.
    QTest::newRow("refused") << QByteArray(R"({"success":false,"message":"Paketler şu anda alınamıyor."})") << 422
                             << "Paketler şu anda alınamıyor.";
    // The status is 200 and success is true, yet packages is an object where a list is expected.
    // That has to end as a failure and not as an empty list.
    QTest::newRow("unreadable list") << QByteArray(R"({"success":true,"packages":{"id":3}})") << 200
                                     << "Paketler yüklenemedi: Sunucu yanıtı okunamadı";
  }
  void scriptedReplies() {
    QFETCH(QByteArray, reply);
    QFETCH(int, status);
    QFETCH(QString, shown);
    testenv::FakeSession session;
    session.server.onJson("GET", "/api/packages", reply, status);
    PackagesScreen screen(PageContext{PanelPage::packages, *session.auth, [] {}});
    testenv::showAt(&screen);
    QVERIFY(testenv::waitFor([&] { return !screen.frame()->state().loading(); }));
    // The status alone cannot tell the cases apart, since the unreadable list also comes with 200.
    // The expected text can: both failure texts begin with "Paketler", while the row text begins
    // with the price.
    if (status == 200 && !shown.startsWith(QStringLiteral("Paketler"))) {
      QCOMPARE(screen.frame()->list()->rowTexts(0).value(1), shown);
      return;
    }
    QCOMPARE(screen.frame()->errorLabel()->text(), shown);
    QPushButton* retry = screen.frame()->content()->retryButton();
    QVERIFY(retry && retry->isVisible());
    QCOMPARE(retry->text(), QStringLiteral("Yeniden Dene"));
    // Replaces the reply before the click, so the retry succeeds and leads to the empty notice.
    session.server.onJson("GET", "/api/packages", R"({"success":true,"packages":[]})");
    QTest::mouseClick(retry, Qt::LeftButton);
    QVERIFY(testenv::waitFor([&] { return screen.emptyNotice()->isVisible(); }));
    // The first load and the retry, and no others in between.
    QCOMPARE(testenv::loadsOf(session.server, "/api/packages").size(), 2);
  }

  // With none to show, the notice says how to begin and its button opens a new package.
  void emptyNoticeOffersTheFirstPackage() {
    PackagesDesk desk;
    desk.frame()->filter()->choose(QStringLiteral("Pasif"));
    desk.settle();
    // The demo salon has a passive package, so this filter is not empty yet.
    QVERIFY(desk.rowOf(QStringLiteral("Fön Kartı")) >= 0);
    // Changes the data behind the page's back. With all packages active, the passive filter has
    // nothing left to show.
    desk.session.server.server().db().exec(QStringLiteral("UPDATE packages SET is_active = 1"));
    // The same entry is chosen again. That has to load again, or the old row would stay and the
    // notice would not appear.
    desk.frame()->filter()->choose(QStringLiteral("Pasif"));
    desk.settle();
    QVERIFY(desk.screen->emptyNotice()->isVisible());
    QCOMPARE(desk.screen->emptyText()->text(),
             QStringLiteral("Henüz paket yok. “Yeni Paket Ekle” ile 5+1 gibi seans paketleri tanımlayın."));
    // Every line of the notice shows, wide or narrow.
    for (const int width : {1280, 620}) {
      desk.screen->resize(width, 720);
      // A narrow page wraps the text into more lines, and a label that did not grow with them
      // would cut some off.
      QVERIFY2(testenv::showsAllLines(desk.screen->emptyText()), qPrintable(QString::number(width)));
    }
    desk.screen->resize(1280, 720);
    QTest::mouseClick(desk.screen->emptyNewButton(), Qt::LeftButton);
    PackageFormDialog* dialog = desk.loaded(testenv::shownDialog<PackageFormDialog>(desk.screen.get()));
    QVERIFY(dialog);
    QCOMPARE(dialog->title(), QStringLiteral("Paket Ekle"));
    // The form must be closed first, because settle() waits for that.
    QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
    desk.settle();
  }

  // The question first; "Vazgeç" sends nothing, a sold package is refused with the server's
  // message, an unsold one goes passive.
  void deletion() {
    PackagesDesk desk;
    const int nails = desk.rowOf(QStringLiteral("Manikür + Pedikür Paketi"));
    QVERIFY(testenv::clickRowAction(desk.list(), nails, RowAction::remove));
    QDialog* question = testenv::confirmation(desk.screen.get());
    QVERIFY(question);
    QVERIFY(question->findChildren<QLabel*>().size() > 0);
    bool asks = false;
    // The question may stand in any of the dialog's labels, so all of them are searched and one
    // match is enough.
    for (QLabel* label : question->findChildren<QLabel*>()) asks = asks || label->text() == QStringLiteral("Bu paket silinsin mi?");
    QVERIFY(asks);
    testenv::answerConfirmation(desk.screen.get(), false);
    QCOMPARE(desk.writes(), QStringList());

    desk.session.server.clearRequests();
    QVERIFY(testenv::clickRowAction(desk.list(), desk.rowOf(QStringLiteral("10 Seans Cilt Bakımı")), RowAction::remove));
    testenv::answerConfirmation(desk.screen.get(), true);
    // The refusal comes from the server after the answer, so the message is awaited before its
    // text is compared.
    QVERIFY(testenv::waitFor([&] { return !testenv::lastSnackBar(desk.screen.get()).isEmpty(); }));
    QCOMPARE(testenv::lastSnackBar(desk.screen.get()),
             QStringLiteral("Bu paket müşterilere satıldığı için silinemez."));
    QVERIFY(desk.rowOf(QStringLiteral("10 Seans Cilt Bakımı")) >= 0);

    QVERIFY(testenv::clickRowAction(desk.list(), desk.rowOf(QStringLiteral("Manikür + Pedikür Paketi")), RowAction::remove));
    testenv::answerConfirmation(desk.screen.get(), true);
    // Waits on the row itself: the package has to leave the list shown, which takes a reload after
    // the deletion.
    QVERIFY(testenv::waitFor([&] { return desk.rowOf(QStringLiteral("Manikür + Pedikür Paketi")) < 0; }));
    desk.settle();
  }

  // "Seans" 6, two services (the second after "Seans" changed), a repeated pick and a removal; the
  // body in its order, each entry with the count it was added with.
  void newPackageBody() {
    PackagesDesk desk;
    PackageFormDialog* dialog = desk.openNew();
    QVERIFY(dialog);
    QVERIFY(dialog->noEntriesText()->isVisible());
    testenv::typeInto(dialog->nameField(), QStringLiteral("  5+1 Kesim  "));
    testenv::typeInto(dialog->priceField(), QStringLiteral("1.500,50"));
    testenv::typeInto(dialog->sessionsField(), QStringLiteral("6"));
    // Not a whole number, so the body below carries validity_days as null instead of 3.
    testenv::typeInto(dialog->validityField(), QStringLiteral("3x"));
    QVERIFY(pickService(dialog, QStringLiteral("Erkek Saç Kesimi")));
    // The second pick of the same service adds nothing. Four picks are made in all, and three rows
    // are counted further down.
    QVERIFY(pickService(dialog, QStringLiteral("Erkek Saç Kesimi")));
    // After a pick the box goes back to its prompt and is ready for the next service.
    QCOMPARE(dialog->servicePicker()->currentIndex(), 0);
    QVERIFY(pickService(dialog, QStringLiteral("Kadın Saç Kesimi")));
    // Affects only services picked from now on. The rows already there keep their 6.
    testenv::typeInto(dialog->sessionsField(), QStringLiteral("4"));
    QVERIFY(pickService(dialog, QStringLiteral("Fön")));
    QCOMPARE(dialog->entryRows().size(), 3);
    QCOMPARE(dialog->entryRows().value(0).value(1), QStringLiteral("Erkek Saç Kesimi"));
    // Row 1 is "Kadın Saç Kesimi". Taking out the middle one shows that the right row goes and the
    // order of the others stays.
    QTest::mouseClick(dialog->removeButton(1), Qt::LeftButton);
    QCOMPARE(dialog->entryRows().size(), 2);
    QCOMPARE(dialog->entryRows().value(1).value(1), QStringLiteral("Fön"));
    testenv::shot(dialog, "package_dialog_new");
    desk.session.server.clearRequests();
    save(dialog);
    QVERIFY(testenv::waitFor([&] { return !desk.screen->isFormOpen(); }));
    const qint64 cut = desk.serviceId(QStringLiteral("Erkek Saç Kesimi"));
    const qint64 blow = desk.serviceId(QStringLiteral("Fön"));
    // The package's own session_count is the field's last value, 4, while the entries keep 6 and
    // 4. service_id repeats the first service, and "1.500,50" becomes 1500.5. arg() replaces each
    // occurrence of its marker, so the two ids fill all six places.
    QCOMPARE(desk.writes().value(0),
             QStringLiteral("POST /api/packages {\"name\":\"5+1 Kesim\",\"description\":null,\"is_active\":1,"
                            "\"price\":1500.5,\"session_count\":4,\"validity_days\":null,\"service_id\":%1,"
                            "\"service_ids\":[%1,%2],\"services\":[{\"service_id\":%1,\"session_count\":6},"
                            "{\"service_id\":%2,\"session_count\":4}]}")
                 .arg(cut)
                 .arg(blow));
    desk.settle();
    // The list shows the package's own count of 4, not the 6 of the first entry or a sum.
    QCOMPARE(desk.list()->rowTexts(desk.rowOf(QStringLiteral("5+1 Kesim"))).value(1),
             QStringLiteral("₺1.500,50 · 4 seans · 2 hizmet"));
  }

  // The keys on the closed service picker open its list and add nothing, and neither does moving
  // through the list; the service taken from it is added, once.
  void pickerAddsOnlyTheServiceTaken() {
    PackagesDesk desk;
    PackageFormDialog* dialog = desk.openNew();
    QVERIFY(dialog);
    ElidingComboBox* picker = dialog->servicePicker();
    // The third entry, index 2, is taken further down, so it has to exist.
    QVERIFY(picker->count() > 2);
    // Key events and focus are reliable only in an active window.
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    picker->setFocus(Qt::TabFocusReason);
    for (Qt::Key key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_End, Qt::Key_PageDown}) {
      QTest::keyClick(picker, key);
      QCOMPARE(dialog->entryRows().size(), 0);
      QCOMPARE(picker->currentIndex(), 0);
      QTRY_VERIFY(picker->view()->isVisible());
      // Closed again so that the next key also meets a closed picker.
      picker->hidePopup();
    }
    // Turning the wheel over a closed combo box normally changes its choice, which here would add
    // a service nobody picked.
    testenv::turnWheel(picker);
    QCOMPARE(dialog->entryRows().size(), 0);
    picker->showPopup();
    QAbstractItemView* list = picker->view();
    QTRY_VERIFY(list->isVisible());
    // Starts the highlight at the prompt. Two presses of Down then bring it to row 2, the entry
    // whose text is read below.
    list->setCurrentIndex(list->model()->index(0, 0));
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(dialog->entryRows().size(), 0);
    // Read before Return is pressed, since the picker returns to its prompt once a service is
    // taken.
    const QString taken = picker->itemText(2);
    QTest::keyClick(list, Qt::Key_Return);
    QCOMPARE(dialog->entryRows().size(), 1);
    // The picker's text may carry the category in front while the row holds just the service's
    // name, hence the comparison of endings.
    QVERIFY2(taken.endsWith(dialog->entryRows().value(0).value(1)), qPrintable(taken));
  }

  // The edit starts from the package; removing every service is refused, a blank name first.
  void editRefusals() {
    PackagesDesk desk;
    PackageFormDialog* dialog = desk.openRow(desk.rowOf(QStringLiteral("Manikür + Pedikür Paketi")));
    QVERIFY(dialog);
    QCOMPARE(dialog->title(), QStringLiteral("Paket Düzenle"));
    QCOMPARE(dialog->sessionsField()->text(), QStringLiteral("5"));
    QCOMPARE(dialog->validityField()->text(), QStringLiteral("90"));
    QCOMPARE(dialog->entryRows().size(), 2);
    QTest::mouseClick(dialog->removeButton(0), Qt::LeftButton);
    // Index 0 again: once the first row is gone, the second has moved up into its place.
    QTest::mouseClick(dialog->removeButton(0), Qt::LeftButton);
    QVERIFY(dialog->noEntriesText()->isVisible());
    testenv::typeInto(dialog->nameField(), QStringLiteral("  "));
    desk.session.server.clearRequests();
    // Both faults are present now, a blank name and no service. The name is reported, and the
    // missing service only after the name is filled in.
    save(dialog);
    QCOMPARE(dialog->error(), QStringLiteral("Paket adı gerekli"));
    testenv::typeInto(dialog->nameField(), QStringLiteral("Manikür"));
    save(dialog);
    QCOMPARE(dialog->error(), QStringLiteral("En az bir hizmet seçin"));
    // Gives any request that was sent after all the time to show up before the writes are found
    // empty.
    testenv::requestsAnswered();
    QCOMPARE(desk.writes(), QStringList());
    // A refusal of the server keeps what was typed.
    QVERIFY(pickService(dialog, QStringLiteral("Fön")));
    // The pattern covers the path of a single package, which is where an edit is saved, so the
    // form's own checks pass and the refusal comes from the server.
    desk.session.server.server().testHooks().setFault(
        "/packages/*", Fault{.answer = Fault::Answer::refusal, .status = 422, .message = QStringLiteral("Paket kaydedilemedi.")});
    save(dialog);
    QVERIFY(testenv::waitFor([dialog] { return !dialog->state().saving(); }));
    QCOMPARE(dialog->error(), QStringLiteral("Paket kaydedilemedi."));
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->nameField()->text(), QStringLiteral("Manikür"));
    // isVisible() is also true for a label scrolled out of sight. The visible region is empty in
    // that case, so this checks that the message can really be seen, waiting if the scrolling
    // takes a moment.
    QVERIFY(!dialog->errorLabel()->visibleRegion().isEmpty() ||
            testenv::waitFor([dialog] { return !dialog->errorLabel()->visibleRegion().isEmpty(); }));
    QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
    desk.settle();
  }

  // When the plain list holds none, the services directly under each main category are offered
  // with its name; a sub-category's services are not.
  void treeFallback() {
    testenv::FakeSession session;
    session.server.onJson("GET", "/api/packages", R"({"success":true,"packages":[]})");
    session.server.onJson("GET", "/api/services", R"({"success":true,"services":[]})");
    // "Fön" lies directly under "Saç", while the service "Kesim" lies one level deeper in a
    // sub-category. Only the first may be offered.
    session.server.onJson("GET", "/api/services/categories",
                          R"({"success":true,"categories":[{"name":"Saç","services":[{"id":4,"name":"Fön"}],)"
                          R"("children":[{"name":"Kesim","services":[{"id":5,"name":"Kesim"}]}]}]})");
    PackagesScreen screen(PageContext{PanelPage::packages, *session.auth, [] {}});
    testenv::showAt(&screen);
    QVERIFY(testenv::waitFor([&] { return !screen.frame()->state().loading(); }));
    QTest::mouseClick(screen.frame()->newButton(), Qt::LeftButton);
    PackageFormDialog* dialog = PackagesDesk::loaded(testenv::shownDialog<PackageFormDialog>(&screen));
    QVERIFY(dialog);
    QStringList offered;
    for (int i = 0; i < dialog->servicePicker()->count(); ++i) offered << dialog->servicePicker()->itemText(i);
    // The prompt and one service with its category in front. Comparing the whole list shows that
    // nothing from the sub-category slipped in.
    QCOMPARE(offered, (QStringList{"Hizmet seçin...", "Saç · Fön"}));
    QCOMPARE(testenv::loadsOf(session.server, "/api/services/categories").value(0).query(),
             QByteArray("with_services=1&active=1"));
    QCOMPARE(dialog->error(), QString());
    // Neither list holds one: both red texts.
    session.server.onJson("GET", "/api/services/categories", R"({"success":true,"categories":[]})");
    // The new reply takes effect at the next opening, because each opening of the form asks for
    // the services afresh.
    QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
    QVERIFY(testenv::waitFor([&] { return !screen.isFormOpen(); }));
    QTest::mouseClick(screen.frame()->newButton(), Qt::LeftButton);
    dialog = PackagesDesk::loaded(testenv::shownDialog<PackageFormDialog>(&screen));
    QVERIFY(dialog);
    QCOMPARE(dialog->error(), QStringLiteral("Önce Hizmetler menüsünden en az bir hizmet ekleyin"));
    QVERIFY(dialog->noServicesText()->isVisible());
    QCOMPARE(dialog->noServicesText()->text(),
             QStringLiteral("Hizmet listesi boş. Önce Ürün/Hizmet → Hizmetler’den hizmet ekleyin."));
    QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
    QVERIFY(testenv::waitFor([&] { return !screen.isFormOpen(); }));
  }

  // While the services are slow the picker shows its progress indicator; the fields can be typed.
  void slowServicesShowProgress() {
    PackagesDesk desk;
    // Set after the desk has loaded its list, so the delay meets only the services asked for by
    // the dialog.
    desk.session.server.server().testHooks().setFault("/services", Fault{.delayMs = 600});
    // openNew() is not used here: it waits until the loading is over, and the state to be checked
    // would have passed.
    QTest::mouseClick(desk.frame()->newButton(), Qt::LeftButton);
    auto* dialog = testenv::shownDialog<PackageFormDialog>(desk.screen.get());
    QVERIFY(dialog);
    QVERIFY(dialog->isLoading());
    QVERIFY(!dialog->servicePicker()->isVisible());
    // An empty picker is no proof of missing services while the reply is still out, so the red
    // text has to wait.
    QVERIFY(!dialog->noServicesText()->isVisible());
    testenv::typeInto(dialog->nameField(), QStringLiteral("Yavaş"));
    QVERIFY(testenv::waitFor([dialog] { return !dialog->isLoading(); }));
    QVERIFY(dialog->servicePicker()->isVisible());
    // The arriving services must fill the picker without resetting what was typed in the meantime.
    QCOMPARE(dialog->nameField()->text(), QStringLiteral("Yavaş"));
    QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
    desk.settle();
  }

  // Enter in any field sends nothing and closes nothing; the dialog keeps to its window.
  void enterInEveryField() {
    PackagesDesk desk;
    PackageFormDialog* dialog = desk.openRow(desk.rowOf(QStringLiteral("Manikür + Pedikür Paketi")));
    QVERIFY(dialog);
    QCOMPARE(dialog->width(), 720);
    // 85 percent of a height of 720, which is 612.
    QCOMPARE(dialog->height(), int(720 * 0.85));
    QVERIFY(desk.screen->window()->geometry().contains(dialog->geometry()));
    desk.session.server.clearRequests();
    for (QLineEdit* field : dialog->findChildren<QLineEdit*>()) {
      // Fields below the fold are scrolled into view first, so each gets focus and the key as it
      // would from a user.
      dialog->bodyScroll()->ensureWidgetVisible(field);
      field->setFocus();
      QTest::keyClick(field, Qt::Key_Return);
    }
    // Only after this is an empty list of writes meaningful; a request still under way could
    // otherwise be missed.
    testenv::requestsAnswered();
    QVERIFY(dialog->isVisible());
    QCOMPARE(desk.writes(), QStringList());
    QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
    desk.settle();
  }
};

TENVALO_TEST_MAIN(PackagesScreenTest)
#include "packages_screen.moc"
