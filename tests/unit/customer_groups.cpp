/*
 * Checks how a customer group is read from its record, edited in a form and written back.
 * CustomerGroupForm::from turns a record, or nothing for a new group, into a name and an active
 * flag, and body() turns these into the JSON to send, or nothing when the name is blank.
 * CustomerGroupRecord supplies the list's subtitle and the delete path, and the path for saving is
 * derived from the page's list path.
 */
#include "core/customers/customer_groups.h"
#include "support/json_text.h"
#include "support/list_saves.h"
#include "support/runner/test_main.h"

class CustomerGroupsTest : public QObject {
  Q_OBJECT
 private slots:
  void stateReading_data() {
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("subtitle");
    QTest::newRow("number 1") << R"({"id":1,"name":"VIP","is_active":1})" << "Aktif";
    QTest::newRow("true") << R"({"id":1,"name":"VIP","is_active":true})" << "Aktif";
    QTest::newRow("number 0") << R"({"id":1,"name":"VIP","is_active":0})" << "Pasif";
    QTest::newRow("false") << R"({"id":1,"name":"VIP","is_active":false})" << "Pasif";
    // Stricter than the customer form, where the text "1" counts as active: for a group the number
    // 1 and true count, the text does not.
    QTest::newRow("text 1") << R"({"id":1,"name":"VIP","is_active":"1"})" << "Pasif";
    QTest::newRow("missing") << R"({"id":1,"name":"VIP"})" << "Pasif";
  }
  void stateReading() {
    QFETCH(QString, group);
    QFETCH(QString, subtitle);
    const Json record = parsed(group.toUtf8().constData());
    QCOMPARE(CustomerGroupRecord::subtitle(record), subtitle);
    // The form opens ticked exactly for the groups the list shows as active.
    QCOMPARE(CustomerGroupForm::from(record).active, subtitle == QLatin1String("Aktif"));
  }

  void bodies_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("active");
    QTest::addColumn<QString>("body");  // empty: refused, nothing sent
    QTest::newRow("trimmed, active as true") << "  VIP Müşteriler " << true << R"({"name":"VIP Müşteriler","is_active":true})";
    QTest::newRow("passive as false, never 0") << "Eski" << false << R"({"name":"Eski","is_active":false})";
    QTest::newRow("blanks only") << "   " << true << "";
    QTest::newRow("empty") << "" << false << "";
  }
  void bodies() {
    QFETCH(QString, name);
    QFETCH(bool, active);
    QFETCH(QString, body);
    // body() trims the name and gives nothing when no text is left, whatever the flag is.
    const std::optional<Json> sent = CustomerGroupForm{name, active}.body();
    QCOMPARE(sent ? dumped(*sent) : QString(), body);
  }

  void newGroupStartsActiveAndUnnamed() {
    const CustomerGroupForm form = CustomerGroupForm::from(std::nullopt);
    QVERIFY(form.active);
    QVERIFY(form.name.isEmpty());
    // A null name must read as empty text, so the form opens with a blank field.
    QCOMPARE(CustomerGroupForm::from(parsed(R"({"id":3,"name":null,"is_active":1})")).name, QString());
    QCOMPARE(CustomerGroupTexts::nameRequired, QStringLiteral("Grup adı gerekli"));
  }

  void paths_data() {
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("put");
    QTest::addColumn<QString>("del");
    QTest::newRow("number") << R"({"id":12})" << "/customer-groups/12" << "/customer-groups/12";
    QTest::newRow("text of digits") << R"({"id":"7"})" << "/customer-groups/7" << "/customer-groups/7";
    // The save path takes the id as text, so x1 stays. The delete path reads it as a whole number
    // and falls back to 0.
    QTest::newRow("not a whole number") << R"({"id":"x1"})" << "/customer-groups/x1" << "/customer-groups/0";
    QTest::newRow("missing") << R"({})" << "/customer-groups/" << "/customer-groups/0";
  }
  void paths() {
    QFETCH(QString, group);
    QFETCH(QString, put);
    QFETCH(QString, del);
    const Json record = parsed(group.toUtf8().constData());
    const QString& list = customerGroupsPage().path;
    QCOMPARE(testenv::pageSavePath(list, record), put);
    QCOMPARE(CustomerGroupRecord::deletePath(record), del);
    // Without a record the save goes to the list path itself, with no id.
    QCOMPARE(testenv::pageSavePath(list, std::nullopt), QStringLiteral("/customer-groups"));
  }
};

TENVALO_TEST_APPLESS_MAIN(CustomerGroupsTest)
#include "customer_groups.moc"
