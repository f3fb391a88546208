// The staff pages against the real stand-in: a member made in the form gets a login that signs in
// with the password the box showed once; made passive, the member leaves the calendar's columns
// and its login no longer signs in.
#include "views/staff/staff_screen.h"

#include "support/runner/test_main.h"
#include "support/sessions.h"
#include "support/ui/list_pages.h"
#include "support/ui/widgets.h"
#include "tenvalo_app.h"
#include "ui/list_page_frame.h"
#include "views/calendar/appointments_screen.h"
#include "views/staff/staff_form_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

namespace {

// Follows one staff member from creation to being made passive, checking each stage in the staff
// list, in the calendar and at sign-in. The list is driven through its widgets, and the login
// shown in the notice box is the only source of the credentials used later. Rows are looked up by
// name each time they are needed, because reloading the list can move or drop them. The calendar
// is opened anew for each check, and sign-ins go through separate auth services on the same
// server.
int rowNamed(const StaffScreen& screen, const QString& name) {
  const ListPageFrame* frame = screen.frame();
  for (int row = 0; row < frame->list()->model()->rowCount(); ++row)
    if (json::text(frame->record(row), "full_name") == name) return row;
  // Callers use the sign as the answer: zero or above means listed, below zero means absent.
  return -1;
}

// Makes a new calendar screen on each call, so the columns come from a new load and not from what
// an earlier screen held.
QStringList calendarColumns(AuthService& auth) {
  AppointmentsScreen calendar(PageContext{PanelPage::appointments, auth, [] {}});
  testenv::showAt(&calendar);
  if (!testenv::waitFor([&] { return !calendar.loading(); })) return {"(no load)"};
  QStringList names;
  for (const auto& member : calendar.visibleStaff()) names << json::text(member, "full_name");
  return names;
}

}  // namespace

class StaffEndToEndTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { TenvaloApp::prepareApplication(); }

  void newMemberSignsInUntilMadePassive() {
    testenv::DemoSession session;
    StaffScreen screen(PageContext{PanelPage::staff, *session.auth, [] {}});
    testenv::showAt(&screen);
    QTRY_VERIFY(!screen.frame()->state().loading());

    QTest::mouseClick(screen.frame()->newButton(), Qt::LeftButton);
    auto* form = testenv::shownDialog<StaffFormDialog>(&screen);
    QVERIFY(form);
    // The form loads the services on its own after it opens, so filling it in waits until that has
    // ended.
    QTRY_VERIFY(!form->state().servicesLoading);
    testenv::typeInto(form->nameField(), "Gül Şahin");
    testenv::typeInto(form->phoneField(), "532 444 55 66");
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    QDialog* box = testenv::shownDialog<QDialog>(form, "noticeDialog", 10000);
    QVERIFY(box);
    QString login;
    for (QLabel* label : box->findChildren<QLabel*>())
      if (label->text().startsWith("Kullanıcı: ")) login = label->text();
    // The anchors require the label to hold exactly two lines, and each value must be free of
    // blanks. On a mismatch the check below prints the label that was found.
    const QRegularExpressionMatch shown =
        QRegularExpression(QStringLiteral("^Kullanıcı: (\\S+)\nGeçici şifre: (\\S+)$")).match(login);
    QVERIFY2(shown.hasMatch(), qPrintable(login));
    const QString username = shown.captured(1);
    const QString password = shown.captured(2);
    // The username is derived from the full name: "Gül Şahin" loses its Turkish marks and
    // capitals, and the blank becomes a dot.
    QCOMPARE(username, QStringLiteral("gul.sahin"));
    QVERIFY(password.size() >= 10);
    QTest::mouseClick(testenv::buttonWithText(box, "Tamam"), Qt::LeftButton);
    // The form must close by itself once the box is confirmed. The short limit keeps each probe
    // brief while the outer check repeats it.
    QTRY_VERIFY(!testenv::shownDialog<StaffFormDialog>(&screen, {}, 50));
    QTRY_VERIFY(rowNamed(screen, "Gül Şahin") >= 0);
    QVERIFY(calendarColumns(*session.auth).contains("Gül Şahin"));

    // A separate sandbox and auth service sign the member in, so the demo session that drives the
    // staff screen is not replaced.
    testenv::Sandbox other;
    std::unique_ptr<AuthService> member = other.auth(session.server.baseUrl());
    QVERIFY(testenv::await(member->login(username, password)));

    QVERIFY(testenv::clickRowAction(screen.frame()->list(), rowNamed(screen, "Gül Şahin"), RowAction::remove));
    testenv::answerConfirmation(&screen, true);
    // The list shows the active ones.
    QTRY_VERIFY(rowNamed(screen, "Gül Şahin") < 0 && !screen.frame()->state().loading());
    QVERIFY(!calendarColumns(*session.auth).contains("Gül Şahin"));
    // A third, unused sandbox ensures that the refusal concerns this password login and not
    // anything left from the earlier sign-in.
    testenv::Sandbox later;
    std::unique_ptr<AuthService> refused = later.auth(session.server.baseUrl());
    QVERIFY(!testenv::await(refused->login(username, password)));
  }
};

TENVALO_TEST_MAIN(StaffEndToEndTest)
#include "staff.moc"
