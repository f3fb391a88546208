// The service catalogue against the real stand-in: a service made in the editor is offered for
// booking with the staff ticked for it, ready-made services are added once and skipped after,
// and the filter's three states reach the server as the tree shows them.
#include "views/catalogue/services_screen.h"

#include "core/async.h"
#include "support/runner/test_main.h"
#include "support/sessions.h"
#include "support/ui/data_table.h"
#include "support/ui/list_pages.h"
#include "support/ui/widgets.h"
#include "support/ui/snack_bars.h"
#include "tenvalo_app.h"
#include "ui/buttons.h"
#include "ui/form_kit.h"
#include "ui/json_table.h"
#include "ui/list_page_frame.h"
#include "ui/text_field.h"
#include "views/calendar/appointment_create_dialog.h"
#include "views/calendar/appointments_screen.h"
#include "views/catalogue/service_editor_dialog.h"
#include "views/catalogue/service_template_dialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

namespace service_catalogue_e2e {

// Holds what each test needs: a login and the services page opened on it. The session is declared
// first because the screen's initialiser reads session.auth, and members are destroyed in reverse,
// so the screen goes first. The constructor returns only when the tree is loaded.
struct CataloguePage {
  testenv::DemoSession session;
  ServicesScreen screen{PageContext{PanelPage::services, *session.auth, [] {}}};
  CataloguePage() {
    testenv::showAt(&screen);
    settle();
  }
  // The loading flag alone is not enough: work started detached may still be running and begin
  // another load. A timeout ends the whole run through qFatal, because QVERIFY would merely return
  // from this helper and let the test go on with half a tree.
  void settle() const {
    if (!testenv::waitFor([this] { return !screen.state().loading() && runningDetached() == 0; }))
      qFatal("the tree did not load");
  }
  // Every service name the tree holds, in the categories' order; sub categories are opened.
  QStringList names() {
    // Only closed blocks are clicked, so names() can be called repeatedly without touching those
    // it opened before. The tables are gathered after this loop, when the opened categories can
    // show theirs.
    for (const Json& main : screen.state().mains())
      for (const Json& sub : ServiceTreeRecord::childrenOf(main))
        if (CategoryBlock* block = screen.block(*json::id(sub)); block && !block->isOpen())
          QTest::mouseClick(block->header(), Qt::LeftButton);
    QStringList out;
    for (QTableView* table : screen.findChildren<QTableView*>(QStringLiteral("servicesTable"))) {
      auto* model = qobject_cast<JsonTableModel*>(table->model());
      for (int row = 0; row < model->rowCount(); ++row) out << model->shown(row, 0);
    }
    return out;
  }
  // Returns 0 when no main category has the name, so the tests can put the result straight into
  // QVERIFY.
  qint64 mainNamed(const QString& name) const {
    for (const Json& main : screen.state().mains())
      if (json::text(main, "name") == name) return *json::id(main);
    return 0;
  }
  QString snack() const { return testenv::lastSnackBar(const_cast<ServicesScreen*>(&screen)); }

  // Ticks the named ready-made services of the business's sector, each at that price, and adds them.
  void addReadyMade(const QStringList& names, const QString& price) {
    QTest::mouseClick(screen.templatesButton(), Qt::LeftButton);
    auto* dialog = testenv::shownDialog<ServiceTemplateDialog>(&screen);
    QVERIFY(dialog);
    QTRY_VERIFY(!dialog->isLoading());
    QCOMPARE(dialog->sectorChoice()->currentText(), QStringLiteral("Güzellik Merkezi"));
    // A name without a card is passed over silently here; the callers notice it from the number of
    // added services in the snack bar.
    for (TemplateRowCard* card : dialog->cards())
      if (names.contains(card->tick()->text())) {
        card->tick()->setChecked(true);
        testenv::typeInto(card->priceField(), price);
      }
    QTest::mouseClick(dialog->addButton(), Qt::LeftButton);
    // The dialog must be gone before settle() is asked, since the tree could look idle while the
    // services are still being added.
    QTRY_VERIFY(!testenv::shownDialog<ServiceTemplateDialog>(&screen, {}, 0));
    settle();
  }
};

}  // namespace service_catalogue_e2e

namespace sc = service_catalogue_e2e;

class ServiceCatalogueEndToEndTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { TenvaloApp::prepareApplication(); }

  void serviceFromTheEditorIsOfferedForBooking() {
    sc::CataloguePage page;
    // An id of 0 would mean the category is missing, so it is checked before block() is asked for
    // it.
    const qint64 skin = page.mainNamed(QStringLiteral("Cilt Bakımı"));
    QVERIFY(skin);
    // The button is searched inside this category's header, as the other blocks may have one of
    // the same name. It decides the category of the new service, which the booking dialog must
    // later give as "Cilt Bakımı".
    QTest::mouseClick(page.screen.block(skin)->header()->findChild<QToolButton*>(QStringLiteral("addServiceButton")),
                      Qt::LeftButton);
    auto* editor = testenv::shownDialog<ServiceEditorDialog>(&page.screen);
    QVERIFY(editor);
    // With fewer than two people, unticking all but the first would prove nothing.
    QVERIFY(editor->staffBoxes().size() >= 2);
    testenv::typeInto(editor->nameField(), QStringLiteral("Altın Maske"));
    testenv::typeInto(editor->durationField(), QStringLiteral("50"));
    // Typed the Turkish way, with a dot for thousands and a comma for decimals; the booking dialog
    // must give it back as 1200.
    testenv::typeInto(editor->priceField(), QStringLiteral("1.200,00"));
    // mid(1) leaves out the first box, so only that person stays ticked for the service.
    for (QCheckBox* box : editor->staffBoxes().mid(1)) box->setChecked(false);
    // Read before Save, because the editor closes afterwards. The first offered person belongs to
    // the first box.
    const qint64 performer = *json::id(editor->state().offeredStaff().front());
    QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
    QTRY_VERIFY(!testenv::shownDialog<ServiceEditorDialog>(&page.screen, {}, 0));
    page.settle();
    QVERIFY(page.names().contains(QStringLiteral("Altın Maske")));

    AppointmentsScreen calendar(PageContext{PanelPage::appointments, *page.session.auth, [] {}});
    testenv::showAt(&calendar);
    // The calendar starts its loads detached, so the booking dialog is opened only when none is
    // running.
    QTRY_VERIFY(runningDetached() == 0);
    QTest::mouseClick(calendar.newButton(), Qt::LeftButton);
    auto* booking = testenv::shownDialog<AppointmentCreateDialog>(&calendar);
    QVERIFY(booking);
    QTRY_VERIFY(!booking->isLoading());
    // Points into the booking dialog's own list, so it is used only while that dialog is open.
    const Json* offered = nullptr;
    for (const Json& service : booking->state().services)
      if (json::text(service, "name") == QStringLiteral("Altın Maske")) offered = &service;
    QVERIFY(offered);
    QCOMPARE(json::text(*offered, "category_name"), QStringLiteral("Cilt Bakımı"));
    QCOMPARE(json::text(*offered, "duration_minutes"), QStringLiteral("50"));
    QCOMPARE(json::text(*offered, "price"), QStringLiteral("1200"));
    // The whole array is compared: if the performer's id is 7 it must be [7], so a person who was
    // unticked would show up as a failure.
    QCOMPARE(QString::fromStdString(json::member(*offered, "staff_ids").dump()), QString("[%1]").arg(performer));
    booking->reject();
    // Lets the detached work end before the dialog, the calendar and the session are destroyed.
    QTRY_VERIFY(runningDetached() == 0);
  }

  // A second run of the same ready-made services creates nothing; the first put them in main
  // categories named after their catalogue categories, closed to online booking.
  void readyMadeServicesSkippedTheSecondTime() {
    sc::CataloguePage page;
    const QStringList chosen{QStringLiteral("Hydrafacial"), QStringLiteral("Lazer Epilasyon (Tüm Vücut)")};
    page.addReadyMade(chosen, QStringLiteral("750"));
    QCOMPARE(page.snack(), QStringLiteral("2 hizmet eklendi; 0 mevcut hizmet korundu."));
    QVERIFY(page.mainNamed(QStringLiteral("Epilasyon")));
    QVERIFY(page.names().contains(QStringLiteral("Hydrafacial")));
    // The price differs from the first run on purpose: were the existing services overwritten, the
    // 750 checked at the end would have become 800.
    page.addReadyMade(chosen, QStringLiteral("800"));
    QCOMPARE(page.snack(), QStringLiteral("0 hizmet eklendi; 2 mevcut hizmet korundu."));
    // The snack bar only reports counts; this makes sure the tree holds no second row of the same
    // name.
    QCOMPARE(page.names().count(QStringLiteral("Hydrafacial")), 1);

    // Asks the server directly, so the check covers what was stored and not just what the page
    // shows.
    const StandInReply services = page.session.server.get("/services", page.session.server.tokenFor("demo"));
    for (const auto& service : services.member("services"))
      if (service["name"] == "Hydrafacial") {
        // picked() narrows the service to three keys, so its other fields cannot disturb the text
        // comparison.
        QCOMPARE(jsonText(picked(service, {"category_name", "online_bookable", "staff_ids"})),
                 QStringLiteral(R"({"category_name":"Cilt Bakımı","online_bookable":0,"staff_ids":[]})"));
        QCOMPARE(json::text(service, "price"), QStringLiteral("750"));
      }
  }

  // A service made passive leaves the active tree and shows under "Pasif" and "Tümü".
  void passiveServiceByFilter() {
    sc::CataloguePage page;
    QVERIFY(page.names().contains(QStringLiteral("Kadın Saç Kesimi")));
    // Each category has its own table, so the service is located by table and row together, as
    // openServiceMenu() needs both. The names() call above has already opened the sub categories.
    QTableView* table = nullptr;
    int row = -1;
    for (QTableView* t : page.screen.findChildren<QTableView*>(QStringLiteral("servicesTable"))) {
      auto* model = qobject_cast<JsonTableModel*>(t->model());
      for (int r = 0; r < model->rowCount(); ++r)
        if (model->shown(r, 0) == QStringLiteral("Kadın Saç Kesimi")) table = t, row = r;
    }
    QVERIFY(table);
    QMenu* menu = page.screen.openServiceMenu(table, row);
    QVERIFY(menu);
    // The last entry is the one that makes the service passive. It is triggered directly and not
    // clicked, so the menu is closed by hand before the confirmation is answered.
    menu->actions().constLast()->trigger();
    menu->close();
    testenv::answerConfirmation(&page.screen, true);
    page.settle();
    // No filter has been chosen yet, so this is the page's initial view, which leaves passive
    // services out.
    QVERIFY(!page.names().contains(QStringLiteral("Kadın Saç Kesimi")));
    // Each filter change loads the tree again, so settle() has to come before names() reads it.
    page.screen.filter()->choose(QStringLiteral("Pasif"));
    page.settle();
    QVERIFY(page.names().contains(QStringLiteral("Kadın Saç Kesimi")));
    page.screen.filter()->choose(QStringLiteral("Tümü"));
    page.settle();
    const QStringList all = page.names();
    QVERIFY(all.contains(QStringLiteral("Kadın Saç Kesimi")));
    // More than one name shows that "Tümü" lists the active services beside the passive one.
    QVERIFY(all.size() > 1);
  }
};

TENVALO_TEST_MAIN(ServiceCatalogueEndToEndTest)
#include "service_catalogue.moc"
