// The firm's record: what a reply fills in, and the exact body of a save.
#include "core/settings/firm_info.h"

#include "support/json_text.h"
#include "support/runner/test_main.h"

// The tests fill a FirmInfoState through applyReply or by writing its fields, then read back the
// body a save would send or the flags around that save. Loading keeps values as they came;
// trimming, defaults and the null for a blank logo show up in body. beginSave gives out that body
// only when the firm has a usable id, loading is off and no other save runs, so a test that wants
// to save clears loading by hand after the reply. Bodies are compared as text, so the order of
// their keys counts too.
class FirmInfoTest : public QObject {
  Q_OBJECT
 private slots:
  void body() {
    FirmInfoState state;
    // Hours are merged onto the defaults field by field: day 3 brings only its opening, so it
    // closes at the default 19:00, and its closed 1 counts as true. Day 5 is a text and changes
    // nothing. Day 9 lies outside the week but is kept, with 09:00 filled in.
    QVERIFY(state.applyReply(Json::parse(R"({"firm": {"id": "12", "name": "  Ege Kuaför ", "phone": 5321112233,)"
        R"("email": "ege@example.com", "logo": "   ", "sms_credit": 40, "tax_number": null,)"
        R"("working_hours": {"3": {"open": "10:00", "closed": 1}, "9": {"close": "12:00"}, "5": "bozuk",)"
        R"("7": {"open": "11:00", "close": "15:00", "closed": false}}}})")));
    QCOMPARE(state.firmPath(), QString("/firms/12"));
    QCOMPARE(state.text("name"), QString("  Ege Kuaför "));
    QCOMPARE(state.text("phone"), QString("5321112233"));
    QCOMPARE(firmDayName("3"), QString("Çarşamba"));
    // text and day return references, so assigning to them edits the state itself, as typing on
    // the page would.
    state.text("city") = " İzmir ";
    state.day("1").open = "08:30";
    state.day("1").close = "17:30";
    // sms_credit came with the reply but is not sent back, while texts without a value go out as
    // "".
    QCOMPARE(dumped(state.body()),
             QString(R"({"name":"Ege Kuaför","email":"ege@example.com","phone":"5321112233","business_field":"",)"
                     R"("city":"İzmir","district":"","neighborhood":"","tax_office":"","tax_number":"","address":"",)"
                     R"("description":"","facebook_url":"","instagram_url":"","twitter_url":"","export_text":"",)"
                     R"("logo":null,"working_hours":{)"
                     R"("1":{"open":"08:30","close":"17:30","closed":false},)"
                     R"("2":{"open":"09:00","close":"19:00","closed":false},)"
                     R"("3":{"open":"10:00","close":"19:00","closed":true},)"
                     R"("4":{"open":"09:00","close":"19:00","closed":false},)"
                     R"("5":{"open":"09:00","close":"19:00","closed":false},)"
                     R"("6":{"open":"09:00","close":"19:00","closed":false},)"
                     R"("7":{"open":"11:00","close":"15:00","closed":false},)"
                     R"("9":{"open":"09:00","close":"12:00","closed":false}}})"));
  }

  void replyWithoutAFirm_data() {
    QTest::addColumn<QString>("reply");
    QTest::addColumn<bool>("read");
    QTest::newRow("no firm") << R"({})" << true;
    QTest::newRow("null firm") << R"({"firm": null})" << true;
    // A list of hours is ignored as a whole: its 01:00 reaches no day, yet the reply still counts
    // as read.
    QTest::newRow("hours as a list") << R"({"firm": {"id": 3, "working_hours": [{"open": "01:00"}]}})" << true;
    QTest::newRow("firm a list") << R"({"firm": []})" << false;
    QTest::newRow("firm a text") << R"({"firm": "x"})" << false;
  }
  // Defaults stay: every day 09:00 to 19:00, Sunday closed.
  void replyWithoutAFirm() {
    QFETCH(QString, reply);
    QFETCH(bool, read);
    FirmInfoState state;
    QCOMPARE(state.applyReply(Json::parse(reply.toStdString())), read);
    // Checked after a refused reply too, so a failed read has to leave the default week intact.
    const Json week = state.body()["working_hours"];
    QCOMPARE(week.size(), size_t(7));
    for (int d = 1; d <= 7; ++d)
      QCOMPARE(dumped(week[std::to_string(d)]),
               QString(R"({"open":"09:00","close":"19:00","closed":%1})").arg(d == 7 ? "true" : "false"));
  }

  void noIdNoSave_data() {
    QTest::addColumn<QString>("firm");
    QTest::newRow("missing") << R"({"name": "A"})";
    QTest::newRow("not whole") << R"({"id": "1.5"})";
    QTest::newRow("letters") << R"({"id": "abc"})";
  }
  void noIdNoSave() {
    QFETCH(QString, firm);
    FirmInfoState state;
    QVERIFY(state.applyReply(Json{{"firm", Json::parse(firm.toStdString())}}));
    QVERIFY(!state.firmPath());
    // With loading off, the unusable id is the only reason left for beginSave to refuse. The reply
    // itself was accepted, so the problem shows only in the absent firmPath.
    state.loading = false;
    QCOMPARE(state.beginSave(), std::nullopt);
    QVERIFY(!state.saving());
  }

  // A save sends nothing while the firm loads or a save runs; a failed one keeps what was typed
  // and the page may save again.
  void saveOneAtATime() {
    FirmInfoState state;
    QVERIFY(state.applyReply(Json::parse(R"({"firm": {"id": 3, "name": "Ece"}})")));
    // applyReply does not end the loading, so this first attempt is refused although id and name
    // are there.
    QCOMPARE(state.beginSave(), std::nullopt);
    state.loading = false;
    state.text("name") = "Ece Güzellik";
    const std::optional<Json> body = state.beginSave();
    QVERIFY(body);
    QCOMPARE(json::text(*body, "name"), QString("Ece Güzellik"));
    QVERIFY(state.saving());
    QVERIFY(state.requestKey().isEmpty());
    QCOMPARE(state.beginSave(), std::nullopt);
    state.failSave(QStringLiteral("Sunucu hatası"), 500);
    QVERIFY(!state.saving());
    QCOMPARE(state.text("name"), QString("Ece Güzellik"));
    // Equal to the first body, so the failure changed no field. This call also starts the save
    // that saved() ends below.
    QCOMPARE(state.beginSave(), body);
    state.saved();
    QVERIFY(!state.saving());
    QCOMPARE(state.error(), std::nullopt);
  }

  void logoAndExportLabel() {
    FirmInfoState state;
    state.text("logo") = "  https://cdn.example.com/l.png ";
    QCOMPARE(dumped(state.body()["logo"]), QString("\"https://cdn.example.com/l.png\""));
    QCOMPARE(FirmInfoTexts::exportLabel(3000), QString("Dışa Aktarım Metni (3000/3000)"));
  }
};

TENVALO_TEST_APPLESS_MAIN(FirmInfoTest)
#include "firm_info.moc"
