// The packages page against the real stand-in: a package saved in its dialog is listed, and the
// new-appointment dialog offers it under "Pakete Dönüştür" for its service.
#include "views/stock/packages_screen.h"

#include "core/calendar/day_appointments.h"
#include "support/runner/test_main.h"
#include "support/sessions.h"
#include "support/ui/list_pages.h"
#include "support/ui/widgets.h"
#include "tenvalo_app.h"
#include "ui/form_kit.h"
#include "ui/list_page_frame.h"
#include "views/calendar/appointment_create_dialog.h"
#include "views/stock/package_form_dialog.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>

class PackagesEndToEndTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { TenvaloApp::prepareApplication(); }

  void savedPackageIsOfferedForItsService() {
    testenv::DemoSession session;
    PackagesScreen screen(PageContext{PanelPage::packages, *session.auth, [] {}});
    testenv::showAt(&screen);
    // The first load must be over before the dialog opens; otherwise the later wait could not be
    // told apart from it.
    QTRY_VERIFY(!screen.frame()->state().loading());

    QTest::mouseClick(screen.frame()->newButton(), Qt::LeftButton);
    auto* dialog = testenv::shownDialog<PackageFormDialog>(&screen);
    QVERIFY(dialog);
    // The dialog loads data of its own, and pick() below can only find the service once that is
    // there.
    QTRY_VERIFY(!dialog->isLoading());
    testenv::typeInto(dialog->nameField(), QStringLiteral("Kaş Kartı 4+1"));
    testenv::typeInto(dialog->priceField(), QStringLiteral("400"));
    testenv::typeInto(dialog->sessionsField(), QStringLiteral("5"));
    QVERIFY(dialog->pick(QStringLiteral("Kaş Tasarımı")));
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    // The order matters: the form closes once the save is done, and only then does the wait for
    // loading cover the list that holds the new package.
    QTRY_VERIFY(!screen.isFormOpen());
    QTRY_VERIFY(!screen.frame()->state().loading());
    QStringList listed;
    for (const Json& p : screen.frame()->state().records()) listed << json::text(p, "name");
    QVERIFY2(listed.contains(QStringLiteral("Kaş Kartı 4+1")), qPrintable(listed.join(", ")));

    // The desk books the service and turns the booking into a package sale.
    const Json staff = testenv::await(session.auth->client().get(this, QStringLiteral("/staff")))["staff"];
    // A week ahead at 11:00 is in the future at whatever hour the test runs, and the empty day
    // list puts no other booking in the way.
    AppointmentCreateDialog booking(*session.auth, staff, DayList::fromList(Json::array()), json::id(staff[0]),
                                    QDateTime(QDate::currentDate().addDays(7), QTime(11, 0)));
    booking.show();
    QTRY_VERIFY(!booking.isLoading());
    auto* services = booking.findChild<QComboBox*>(QStringLiteral("serviceCombo"));
    const int row = services->findText(QStringLiteral("Kaş Tasarımı"));
    QVERIFY(row >= 0);
    services->setCurrentIndex(row);
    // setCurrentIndex() does not emit activated(), so the dialog would not learn of the service
    // without this.
    emit services->activated(row);
    // Started without waiting for its end, because the package choice has to be inspected while it
    // is open.
    startDetached(booking.openPackageMode());
    QDialog* choice = nullptr;
    // The lookup is repeated on each poll, as the choice may not exist at first; a null result
    // stops the condition before isVisible() is called.
    QTRY_VERIFY((choice = booking.findChild<QDialog*>(QStringLiteral("packageChoice"))) && choice->isVisible());
    QStringList offered;
    auto* list = choice->findChild<QListWidget*>();
    for (int i = 0; i < list->count(); ++i) offered << list->item(i)->text();
    // The whole list is compared, so a package that belongs to another service would fail the test
    // too.
    QCOMPARE(offered, QStringList{QStringLiteral("Kaş Kartı 4+1")});
    // Closes the choice without taking a package, so no sale is made.
    choice->reject();
  }
};

TENVALO_TEST_MAIN(PackagesEndToEndTest)
#include "packages.moc"
