// The customer pages against the real stand-in: a customer created in the form is found by a
// folded name and by its national number, edited, and the edit shows in the list.
#include "views/customers/customers_screen.h"

#include "support/runner/test_main.h"
#include "support/sessions.h"
#include "support/ui/list_pages.h"
#include "support/ui/widgets.h"
#include "tenvalo_app.h"
#include "ui/buttons.h"
#include "views/customers/customer_form_screen.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QHeaderView>

namespace {

// Lists the names in row order, so a position in this list is also the row number in the model.
QStringList names(const CustomersScreen& screen) {
  QStringList out;
  for (int row = 0; row < screen.model()->rowCount(); ++row) out << CustomerRecord::row(screen.model()->record(row)).name;
  return out;
}

// Gives -1 when the name is not listed. Only the full name matches, not a part of it.
int rowOf(const CustomersScreen& screen, const QString& name) { return int(names(screen).indexOf(name)); }

}  // namespace

class CustomersEndToEndTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { TenvaloApp::prepareApplication(); }

  void createFindEditAndSeeTheEdit() {
    testenv::DemoSession session;
    // The page runs without the shell, so the callback in its context does nothing.
    CustomersScreen screen(PageContext{PanelPage::customers, *session.auth, [] {}});
    testenv::showAt(&screen);
    QTRY_VERIFY(!screen.state().loading());
    // Return starts the search, and the wait keeps the caller from reading the rows of the
    // previous result.
    const auto search = [&](const QString& text) {
      testenv::typeInto(screen.searchField(), text);
      QTest::keyClick(screen.searchField(), Qt::Key_Return);
      QTRY_VERIFY(!screen.state().loading());
    };

    QTest::mouseClick(screen.newButton(), Qt::LeftButton);
    auto* form = testenv::shownDialog<CustomerFormScreen>(&screen);
    QVERIFY(form);
    testenv::typeInto(form->nameField(), "İrem Aksoy");
    testenv::typeInto(form->phoneField(), "5321112233");
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    // Two waits are needed: the form closes first, and the list may then still be reloading.
    QTRY_VERIFY(!testenv::shownDialog<CustomerFormScreen>(&screen, {}, 50));
    QTRY_VERIFY(!screen.state().loading());
    QVERIFY(names(screen).contains("İrem Aksoy"));

    // A plain lower-case i has to find the capital İ, which shows that the search folds Turkish
    // letters.
    search("irem");
    QVERIFY(names(screen).contains("İrem Aksoy"));
    // The national number is enough to find her, although the stored one starts with +90.
    search("5321112233");
    QVERIFY(names(screen).contains("İrem Aksoy"));

    screen.openRow(rowOf(screen, "İrem Aksoy"));
    form = testenv::shownDialog<CustomerFormScreen>(&screen);
    QVERIFY(form);
    // Polled because the form may still be filling in the customer when it appears. The phone can
    // then be compared directly.
    QTRY_COMPARE(form->nameField()->text(), QStringLiteral("İrem Aksoy"));
    QCOMPARE(form->phoneField()->text(), QStringLiteral("5321112233"));
    testenv::typeInto(form->nameField(), "İrem Aksoy Yıldız");
    form->specialDaysBox()->setChecked(true);
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    QTRY_VERIFY(!testenv::shownDialog<CustomerFormScreen>(&screen, {}, 50));
    QTRY_VERIFY(!screen.state().loading());
    // The search for the phone number still applies after the save. The number did not change, so
    // the renamed customer stays in the result.
    const int row = rowOf(screen, "İrem Aksoy Yıldız");
    QVERIFY(row >= 0);
    // The list compares whole names, so the longer new name does not count as the old one.
    QVERIFY(!names(screen).contains("İrem Aksoy"));
    // The form showed 5321112233, while the record holds the number with its country code.
    QCOMPARE(CustomerRecord::row(screen.model()->record(row)).phone, QStringLiteral("+905321112233"));

    // What the stand-in now holds for her.
    const QString id = QString::number(*CustomerRecord::row(screen.model()->record(row)).id);
    const StandInReply stored = session.server.get("/customers/" + id, session.server.tokenFor("demo"));
    QCOMPARE(jsonText(picked(stored.member("customer"), {"full_name", "notify_special_days", "is_active"})),
             QString(R"({"full_name":"İrem Aksoy Yıldız","notify_special_days":true,"is_active":true})"));
  }
};

TENVALO_TEST_MAIN(CustomersEndToEndTest)
#include "customers.moc"
