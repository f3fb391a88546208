// The service editor: the fields a new or stored service starts with, the body of a save and the
// typed numbers it refuses.
#include "core/catalogue/service_editor.h"

#include "support/runner/test_main.h"

namespace {

// The member whose id is "x" cannot be offered, so the tests below work with 7 and 8.
const Json kEditorStaff = Json::parse(R"([
  {"id": 7, "full_name": "Ayşe"}, {"id": "x", "full_name": "Kimliksiz"}, {"id": 8, "full_name": "Burak"}
])");

// Taking the state by non-const reference matters: a successful beginSave marks it as saving, so a
// second call on the same state gives an empty string. A refusal gives the same empty string,
// which then fails the comparison with the expected body.
QString editorBody(ServiceEditorDialogState& state) {
  const auto body = state.beginSave();
  return body ? QString::fromStdString(body->dump()) : QString();
}

}  // namespace

class ServiceEditorTest : public QObject {
  Q_OBJECT
 private slots:
  void newServiceBody() {
    ServiceEditorDialogState state(kEditorStaff, 4, std::nullopt);
    QVERIFY(!state.isEdit());
    QCOMPARE(state.offeredStaff().size(), size_t(2));
    state.name = QStringLiteral("  Kaş alımı ");
    // Comparing the dumped text also pins the order of the keys and the type of each value:
    // switches go as 1 or 0 and not as booleans, prices as 0.0 and durations as whole numbers. A
    // new service starts with every offered member ticked, hence [7,8], and its name is trimmed.
    QCOMPARE(editorBody(state),
             QStringLiteral(R"({"category_id":4,"name":"Kaş alımı","duration_minutes":30,"price":0.0,"vat_rate":0.0,)"
                            R"("vat_included":1,"online_bookable":1,"staff_ids":[7,8],"remind_customer":1,"remind_staff":1,)"
                            R"("remind_hours_before":24,)"
                            R"("remind_message_customer":"Sayın {customer_name}, {date} saat {time} randevunuz vardır.",)"
                            R"("remind_message_staff":"Randevu hatırlatma: {customer_name} — {date} {time} / {service_name}",)"
                            R"("is_active":1})"));
    QVERIFY(state.saving());
    QCOMPARE(state.savePath(), QStringLiteral("/services"));
    // A second tap while the save runs sends nothing.
    QVERIFY(!state.beginSave());
  }

  // An edit keeps what the form holds of the stored service; missing switches of the first tab
  // start off, missing reminders on; a member ticked before but no longer offered stays.
  void editedServiceBody() {
    // The stored values mix types on purpose: the id and one staff id are text, vat_included is a
    // boolean and remind_staff a number. Member 9 is not in the offered list.
    const Json stored = Json::parse(R"({"id": "15", "category_id": 3, "name": "Manikür", "duration_minutes": 40,
      "price": 250.5, "vat_rate": 20, "vat_included": true, "staff_ids": [9, "8"], "remind_staff": 0,
      "remind_hours_before": 2, "remind_message_customer": "", "remind_message_staff": null, "is_active": 0})");
    ServiceEditorDialogState state(kEditorStaff, 3, stored);
    QVERIFY(state.isEdit());
    QVERIFY(state.vatIncluded);
    QVERIFY(!state.online);
    QVERIFY(state.remindCustomer);
    QVERIFY(!state.remindStaff);
    // An empty customer message is kept as a deliberate choice, while the null staff message falls
    // back to the default text. The text id "8" goes out as the number 8, and is_active goes out
    // as 1 although the stored value is 0.
    QCOMPARE(editorBody(state),
             QStringLiteral(R"({"category_id":3,"name":"Manikür","duration_minutes":40,"price":250.5,"vat_rate":20.0,)"
                            R"("vat_included":1,"online_bookable":0,"staff_ids":[9,8],"remind_customer":1,"remind_staff":0,)"
                            R"("remind_hours_before":2,"remind_message_customer":"",)"
                            R"("remind_message_staff":"Randevu hatırlatma: {customer_name} — {date} {time} / {service_name}",)"
                            R"("is_active":1})"));
    QCOMPARE(state.savePath(), QStringLiteral("/services/15"));
  }

  void staffOrderAsTicked() {
    // A stored empty staff list means nobody is ticked; it does not fall back to the full list a
    // new service starts with.
    ServiceEditorDialogState state(kEditorStaff, std::nullopt, Json{{"id", 2}, {"name", "A"}, {"staff_ids", Json::array()}});
    QVERIFY(state.staffIds().isEmpty());
    state.setTicked(8, true);
    state.setTicked(7, true);
    // Ticking 8 again neither adds it twice nor moves it behind 7.
    state.setTicked(8, true);
    QCOMPARE(state.staffIds(), (QList<qint64>{8, 7}));
    const auto body = state.beginSave();
    QCOMPARE(QString::fromStdString((*body)["staff_ids"].dump()), QStringLiteral("[8,7]"));
    QVERIFY((*body)["category_id"].is_null());
    ServiceEditorDialogState none(kEditorStaff, std::nullopt, std::nullopt);
    none.name = QStringLiteral("B");
    none.setTicked(7, false);
    none.setTicked(8, false);
    // With everybody unticked the key is still sent, as an empty array.
    QCOMPARE(QString::fromStdString((*none.beginSave())["staff_ids"].dump()), QStringLiteral("[]"));
  }

  void typedNumbers_data() {
    // The field column doubles as the key looked up in the save body, so it must match the JSON
    // name exactly.
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("sent");  // empty: refused with "Geçerli bir sayı girin."
    QTest::newRow("price decimal comma") << "price" << "12,5" << "12.5";
    // With a decimal comma the dot groups thousands, so 1.250,50 becomes 1250.5. In 1.2,5 the dot
    // does not separate a group of three digits, and the text is refused.
    QTest::newRow("price display form") << "price" << "1.250,50" << "1250.5";
    QTest::newRow("price empty keeps 0") << "price" << " " << "0.0";
    // The form checks that the text is a number, not its range: -3, a duration of 0 and -5 hours
    // all go out as typed.
    QTest::newRow("price negative as typed") << "price" << "-3" << "-3.0";
    QTest::newRow("price letters refused") << "price" << "on iki" << "";
    QTest::newRow("price dot and comma refused") << "price" << "1.2,5" << "";
    QTest::newRow("vat comma") << "vat_rate" << "8,5" << "8.5";
    QTest::newRow("vat letters refused") << "vat_rate" << "%20" << "";
    QTest::newRow("duration") << "duration_minutes" << " 45 " << "45";
    QTest::newRow("duration zero as typed") << "duration_minutes" << "0" << "0";
    // An emptied field falls back to the value a new service starts with: 30 minutes here, 24
    // hours and a price of 0.0 in the other cases.
    QTest::newRow("duration empty keeps 30") << "duration_minutes" << "" << "30";
    // Minutes and hours must be whole numbers; a fraction is refused, not rounded.
    QTest::newRow("duration fraction refused") << "duration_minutes" << "30.5" << "";
    QTest::newRow("duration letters refused") << "duration_minutes" << "yarım saat" << "";
    QTest::newRow("hours negative as typed") << "remind_hours_before" << "-5" << "-5";
    QTest::newRow("hours empty keeps 24") << "remind_hours_before" << "" << "24";
    QTest::newRow("hours fraction refused") << "remind_hours_before" << "1,5" << "";
  }
  void typedNumbers() {
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, sent);
    ServiceEditorDialogState state(kEditorStaff, std::nullopt, std::nullopt);
    // A valid name is needed first, as a blank one is refused with a different message.
    state.name = QStringLiteral("Hizmet");
    // A field name that none of these lines know would leave the state at its defaults, so a new
    // field needs its own line here.
    if (field == QLatin1String("price")) state.price = typed;
    if (field == QLatin1String("vat_rate")) state.vat = typed;
    if (field == QLatin1String("duration_minutes")) state.duration = typed;
    if (field == QLatin1String("remind_hours_before")) state.remindHours = typed;
    const auto body = state.beginSave();
    if (sent.isEmpty()) {
      QVERIFY(!body);
      QCOMPARE(state.error(), std::optional<QString>(QStringLiteral("Geçerli bir sayı girin.")));
      // A refusal must not leave the state saving, or the corrected form could not be sent.
      QVERIFY(!state.saving());
      return;
    }
    QVERIFY(body);
    QCOMPARE(QString::fromStdString((*body)[field.toStdString()].dump()), sent);
  }

  void blankNameRefused() {
    ServiceEditorDialogState state(kEditorStaff, std::nullopt, std::nullopt);
    state.name = QStringLiteral("   ");
    state.tab = 1;
    QVERIFY(!state.beginSave());
    QCOMPARE(state.error(), std::optional<QString>(QStringLiteral("Hizmet adı gerekli")));
    // The refusal leaves the open tab as it was.
    QCOMPARE(state.tab, 1);
    state.name = QStringLiteral("A");
    QVERIFY(state.beginSave());
    // An accepted save clears the earlier message.
    QVERIFY(!state.error());
    // failSave both stores the message and ends the running save; without the latter the last
    // beginSave would be turned away.
    state.failSave(QStringLiteral("Reddedildi"));
    QVERIFY(!state.saving());
    QCOMPARE(state.error(), std::optional<QString>(QStringLiteral("Reddedildi")));
    QVERIFY(state.beginSave());
  }
};

TENVALO_TEST_GUILESS_MAIN(ServiceEditorTest)
#include "service_editor.moc"
