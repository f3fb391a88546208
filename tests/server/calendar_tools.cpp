// The appointment detail's changes (update, confirm, status), calendar blocks and the guard they
// put on booking, and the notebook.
#include "support/runner/test_main.h"
#include "support/stand_in_test.h"

#include <store/database.h>

using nlohmann::ordered_json;

namespace {

// Service 1 takes 45 minutes; staff 1 and 2 take appointments in the demo salon.
ordered_json booking(qint64 staffId, const char* startsAt) {
  // Each element is a pair that starts with a string, so the list becomes a JSON object. The
  // service and the customer are fixed at 1; tests vary only the member and the start.
  return {{"service_id", 1}, {"staff_id", staffId}, {"starts_at", startsAt}, {"customer_id", 1}};
}

}  // namespace

// Qt Test runs init and cleanup around every test function and every data row, so each row gets
// its own server start. Tests change things over HTTP and then mostly read the record back,
// comparing what is stored and not just the reply. The demo_ sign-in owns the records; clinic_
// belongs to another business and is used to show that its requests reach none of them.
class CalendarToolsTest : public QObject, public StandInTest {
  Q_OBJECT

  static QByteArray dumped(const ordered_json& value) { return QByteArray::fromStdString(value.dump()); }

  // Prepares an appointment that a test needs. QCOMPARE cannot be used here, because on failure it
  // returns without a value, so a refused booking ends the whole program through qFatal with the
  // server's message. Where a refusal is the expected result, post the booking directly instead.
  qint64 book(qint64 staffId, const char* startsAt) {
    const StandInReply reply = server_->post("/appointments", booking(staffId, startsAt), demo_);
    if (reply.status != 200) qFatal("booking refused: %s", qPrintable(reply.text("message")));
    return reply.member("appointment")["id"].get<qint64>();
  }
  // Reads the appointment again through its own request, so a comparison shows the stored state
  // after a change. The status is not checked here; tests that expect a 404 make the call
  // themselves.
  ordered_json detail(qint64 id) const {
    return call("GET", QStringLiteral("/appointments/%1").arg(id)).member("appointment");
  }
  // Hands the reply back unjudged, because callers expect both accepted and refused changes.
  StandInReply update(qint64 id, const ordered_json& body) const {
    return call("PUT", QStringLiteral("/appointments/%1").arg(id), dumped(body));
  }
  // Notes left out are sent as JSON null, not dropped from the body. The price of 350.5 differs
  // from the service's 350, so a saved price can be told apart from the list price.
  static ordered_json updateBody(qint64 staffId, const char* startsAt, const ordered_json& notes = nullptr) {
    return {{"service_id", 1}, {"staff_id", staffId}, {"starts_at", startsAt}, {"notes", notes}, {"price", 350.5}};
  }
  // Like update, this returns the reply as it is and leaves the verdict to the test.
  StandInReply block(const ordered_json& body) const { return call("POST", "/calendar-blocks", dumped(body)); }
  // The demo salon comes with closed time of its own.
  void clearBlocks() { server_->server().db().exec(QStringLiteral("DELETE FROM calendar_blocks")); }

 private slots:
  void init() { startServer(); }
  void cleanup() { stopServer(); }

  void detailCarriesWhatTheDialogShows() {
    const qint64 id = book(1, "2030-03-12 10:00:00");
    const ordered_json shown = detail(id);
    // The picked keys are compared as one text, so their order matters as well as their values.
    // The gender is copied from the reply, so the comparison fixes the other nine values and
    // leaves that one open.
    QCOMPARE(jsonText(picked(shown, {"id", "status", "staff_id", "starts_at", "price", "service_price",
                                     "customer_name", "customer_gender", "service_name", "source"})),
             QStringLiteral(R"({"id":%1,"status":"pending","staff_id":1,"starts_at":"2030-03-12 10:00:00",)"
                            R"("price":350,"service_price":350,"customer_name":"Ayşe Kaya","customer_gender":)")
                     .arg(id) +
                 jsonText(shown["customer_gender"]) + R"(,"service_name":"Kadın Saç Kesimi","source":"panel"})");
    // Only the presence of these two keys is required; their values may be anything, null
    // included.
    QVERIFY(shown.contains("service_vat_rate") && shown.contains("category_name"));
    // An id that does not exist and an id of another business get the same 404, so the reply does
    // not tell a stranger that the appointment exists.
    QCOMPARE(call("GET", "/appointments/999999").status, 404);
    QCOMPARE(call("GET", QStringLiteral("/appointments/%1").arg(id), {}, clinic_).status, 404);
  }

  // Saving an unmoved appointment must not collide with itself; its length and status stay.
  void unchangedUpdateDoesNotOverlapItself() {
    // The appointment holds 10:00 to 10:45, exactly the span the update asks for again. The
    // overlap check has to leave out the row being changed, or every save of the dialog without a
    // new time would be refused.
    const qint64 id = book(1, "2030-03-12 10:00:00");
    const StandInReply reply = update(id, updateBody(1, "2030-03-12 10:00:00", "  kısa not "));
    QCOMPARE(reply.status, 200);
    // The end is still 10:45, which is the start plus the service's 45 minutes. The note comes
    // back without its outer spaces, and the price is the 350.5 from the body, not the service's
    // 350.
    QCOMPARE(jsonText(picked(reply.member("appointment"), {"starts_at", "ends_at", "status", "notes", "price"})),
             QString(R"({"starts_at":"2030-03-12 10:00:00","ends_at":"2030-03-12 10:45:00","status":"pending",)"
                     R"("notes":"kısa not","price":350.5})"));
  }

  // Works with two appointments of member 1: the first is moved around while the second stays at
  // 12:00 to 12:45 as the obstacle. The steps build on each other, so their order matters.
  void movedUpdateKeepsItsLengthAndMeetsTheGuard() {
    const qint64 first = book(1, "2030-03-12 10:00:00");
    book(1, "2030-03-12 12:00:00");
    // The new span of 11:00 to 11:45 ends before the obstacle at 12:00, so the move is accepted
    // and the end moves along with the start.
    QCOMPARE(jsonText(picked(update(first, updateBody(1, "2030-03-12 11:00:00")).member("appointment"), {"ends_at"})),
             QString(R"({"ends_at":"2030-03-12 11:45:00"})"));
    // Puts the appointment back at 10:00, the start that the check after the refusal expects to
    // find.
    QCOMPARE(update(first, updateBody(1, "2030-03-12 10:00:00")).status, 200);
    // Moved onto the other appointment's time of the same member: refused, nothing changed.
    const StandInReply refused = update(first, updateBody(1, "2030-03-12 11:45:00"));
    // A start at 11:45 means an end at 12:30, which is 30 minutes into the other appointment. The
    // start itself is free, so this only fails if the guard compares whole spans.
    QVERIFY(refused.refused());
    QCOMPARE(refused.text("message"), QString("Seçilen saat dolu, başka bir saat seçin."));
    // Read back with a new request: a refused update must leave the old start in place.
    QCOMPARE(jsonText(picked(detail(first), {"starts_at"})), QString(R"({"starts_at":"2030-03-12 10:00:00"})"));
    // Another member of the same business takes it over; an unknown one does not.
    QCOMPARE(jsonText(picked(update(first, updateBody(2, "2030-03-12 12:00:00")).member("appointment"), {"staff_id"})),
             QString(R"({"staff_id":2})"));
    // The appointment now belongs to member 2 at 12:00. The message names the member as the
    // problem, not the time, so an unknown id is not mistaken for an occupied slot.
    const StandInReply unknown = update(first, updateBody(999, "2030-03-12 12:00:00"));
    QCOMPARE(unknown.text("message"), QString("Personel bulunamadı."));
  }

  // Confirming is a single step from pending to confirmed and cannot be repeated: the second call
  // finds the status already changed and is refused, not quietly accepted.
  void confirmOnlyFromPending() {
    const qint64 id = book(1, "2030-03-12 10:00:00");
    QCOMPARE(call("POST", QStringLiteral("/appointments/%1/confirm").arg(id)).status, 200);
    QCOMPARE(jsonText(picked(detail(id), {"status"})), QString(R"({"status":"confirmed"})"));
    const StandInReply again = call("POST", QStringLiteral("/appointments/%1/confirm").arg(id));
    QVERIFY(again.refused());
    QCOMPARE(again.text("message"), QString("Yalnızca onay bekleyen randevu onaylanabilir."));
  }

  // Each row starts from a pending appointment. The accepted rows show that cancelled, no_show and
  // arrived can be set from there directly, without a confirmation first.
  void statusTakesOnlyTheSixAndNeverDeletes_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("taken");
    QTest::newRow("cancelled") << QByteArray(R"({"status":"cancelled"})") << true;
    QTest::newRow("no_show") << QByteArray(R"({"status":"no_show"})") << true;
    QTest::newRow("arrived") << QByteArray(R"({"status":"arrived"})") << true;
    QTest::newRow("unknown") << QByteArray(R"({"status":"deleted"})") << false;
    // A body without the key is refused like an unknown value; it does not count as "leave the
    // status as it is".
    QTest::newRow("missing") << QByteArray(R"({})") << false;
  }
  void statusTakesOnlyTheSixAndNeverDeletes() {
    QFETCH(QByteArray, body);
    QFETCH(bool, taken);
    const qint64 id = book(1, "2030-03-12 10:00:00");
    const StandInReply reply = call("PATCH", QStringLiteral("/appointments/%1/status").arg(id), body);
    // A refused status is answered with 422.
    QCOMPARE(reply.status, taken ? 200 : 422);
    // The detail must still be found afterwards, also for a cancelled appointment: cancelling
    // changes the status and keeps the row.
    const ordered_json after = detail(id);
    QVERIFY(after.is_object());
    // An accepted row expects the status it sent, a refused one the pending it started with. The
    // body is parsed only for accepted rows, because the empty object has no status and converting
    // the resulting null to a string would throw.
    const QString expected = taken ? QString::fromStdString(ordered_json::parse(body.toStdString())["status"])
                                   : QStringLiteral("pending");
    QCOMPARE(jsonText(picked(after, {"status"})), QStringLiteral(R"({"status":"%1"})").arg(expected));
  }

  void blockIsListedWithItsStaffName() {
    // The lists below are compared in full, so the salon's own blocks have to go first.
    clearBlocks();
    QCOMPARE(block({{"staff_id", 1},
                    {"starts_at", "2030-03-12 09:00:00"},
                    {"ends_at", "2030-03-12 13:00:00"},
                    {"reason", "İzin"}})
                 .status,
             200);
    // A null staff_id closes the whole business. This block is posted second but starts a day
    // earlier, so the list can show which order it uses.
    QCOMPARE(block({{"staff_id", nullptr},
                    {"starts_at", "2030-03-11 09:00:00"},
                    {"ends_at", "2030-03-11 18:00:00"},
                    {"reason", ""}})
                 .status,
             200);
    const StandInReply list = call("GET", "/calendar-blocks");
    // The block of 11 March comes first although it was created last, so the list is ordered by
    // start. It belongs to no member, and its missing name shows as null in the joined column.
    QCOMPARE(column(list, "blocks", "staff_name"), QString("null|Zeynep Arslan"));
    QCOMPARE(column(list, "blocks", "starts_at"), QString("2030-03-11 09:00:00|2030-03-12 09:00:00"));
    QCOMPARE(column(call("GET", "/calendar-blocks", {}, clinic_), "blocks", "id"), QString());
    // Takes the first id of the joined column, which is the whole-business block of 11 March.
    const QString id = column(list, "blocks", "id").section(QLatin1Char('|'), 0, 0);
    // The foreign delete has to come before the owner's: once the block is gone, a 404 would no
    // longer show that another business is kept out.
    QCOMPARE(call("DELETE", "/calendar-blocks/" + id, {}, clinic_).status, 404);
    QCOMPARE(call("DELETE", "/calendar-blocks/" + id).status, 200);
    QCOMPARE(column(call("GET", "/calendar-blocks"), "blocks", "staff_name"), QString("Zeynep Arslan"));
  }

  void blockBodyIsChecked_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("message");
    // Start and end are both empty here, and the message about the start wins, so this row also
    // fixes the order of the checks. The null staff_id is not at fault, since it stands for the
    // whole business.
    QTest::newRow("all empty") << QByteArray(R"({"staff_id":null,"starts_at":"","ends_at":"","reason":""})")
                               << "Başlangıç zamanı seçin.";
    QTest::newRow("no end") << QByteArray(R"({"staff_id":null,"starts_at":"2030-03-12 09:00:00","ends_at":""})")
                            << "Bitiş zamanı seçin.";
    QTest::newRow("end first")
        << QByteArray(R"({"staff_id":null,"starts_at":"2030-03-12 09:00:00","ends_at":"2030-03-12 08:00:00"})")
        << "Bitiş zamanı başlangıçtan sonra olmalı.";
    // A missing key is not the same as null. Null chooses the whole business on purpose, while
    // leaving the key out is refused, so a forgotten member cannot close everyone's calendar.
    QTest::newRow("staff key missing")
        << QByteArray(R"({"starts_at":"2030-03-12 09:00:00","ends_at":"2030-03-12 10:00:00"})")
        << "Personel ya da tüm işletme seçin.";
    QTest::newRow("other business's staff")
        << QByteArray(R"({"staff_id":999,"starts_at":"2030-03-12 09:00:00","ends_at":"2030-03-12 10:00:00"})")
        << "Personel bulunamadı.";
    // The reason has 201 characters, one over the limit of 200. The first literal stops inside the
    // open string; the filler and the closing quote and brace are appended to it.
    QTest::newRow("long reason") << QByteArray(R"({"staff_id":null,"starts_at":"2030-03-12 09:00:00",)"
                                               R"("ends_at":"2030-03-12 10:00:00","reason":")") +
                                        QByteArray(201, 'a') + "\"}"
                                 << "Açıklama en fazla 200 karakter olabilir.";
  }
  // Each row must be refused with exactly its message and must leave nothing behind. Because the
  // table is emptied first, the empty list at the end proves that no block was stored.
  void blockBodyIsChecked() {
    clearBlocks();
    QFETCH(QByteArray, body);
    QFETCH(QString, message);
    const StandInReply reply = call("POST", "/calendar-blocks", body);
    QVERIFY(reply.refused());
    QCOMPARE(reply.text("message"), message);
    QCOMPARE(column(call("GET", "/calendar-blocks"), "blocks", "id"), QString());
  }

  // A member's block refuses that member's bookings only; a whole-business block refuses every one.
  // Neither touches the appointments already in the span.
  void blocksRefuseBookings_data() {
    // Holds a piece of JSON, not a number, because it is pasted into the body as it stands: 1 for
    // a member, null for the whole business.
    QTest::addColumn<QByteArray>("staffId");
    QTest::addColumn<bool>("otherMemberRefused");
    QTest::newRow("member") << QByteArray("1") << false;
    QTest::newRow("whole business") << QByteArray("null") << true;
  }
  void blocksRefuseBookings() {
    QFETCH(QByteArray, staffId);
    QFETCH(bool, otherMemberRefused);
    // This has to be booked before the block exists, because afterwards 16:00 lies in closed time
    // and book would end the program. The block below is accepted all the same, with the
    // appointment inside its span.
    const qint64 existing = book(1, "2030-03-12 16:00:00");
    QCOMPARE(call("POST", "/calendar-blocks",
                  R"({"staff_id":)" + staffId +
                      R"(,"starts_at":"2030-03-12 09:00:00","ends_at":"2030-03-12 18:00:00","reason":"Tatil"})")
                 .status,
             200);
    // Posted directly, since book treats a refusal as fatal.
    const StandInReply mine = server_->post("/appointments", booking(1, "2030-03-12 10:00:00"), demo_);
    QVERIFY(mine.refused());
    // The wording differs from that of an occupied slot, so this shows that the block refused the
    // booking and not another appointment.
    QCOMPARE(mine.text("message"), QString("Seçilen saat takvimde kapalı, başka bir saat seçin."));
    // The same time for member 2, who has no appointment then: only a whole-business block can
    // refuse it.
    const StandInReply other = server_->post("/appointments", booking(2, "2030-03-12 10:00:00"), demo_);
    QCOMPARE(other.refused(), otherMemberRefused);
    // The block ends at 18:00 and a booking may start at 18:00, so the end does not belong to the
    // closed span.
    QCOMPARE(server_->post("/appointments", booking(1, "2030-03-12 18:00:00"), demo_).status, 200);
    // Moving an appointment into the block is refused too; the one inside keeps its status.
    QVERIFY(update(existing, updateBody(1, "2030-03-12 15:00:00")).refused());
    // Still pending at 16:00: neither the new block nor the refused move to 15:00 has altered it.
    QCOMPARE(jsonText(picked(detail(existing), {"status", "starts_at"})),
             QString(R"({"status":"pending","starts_at":"2030-03-12 16:00:00"})"));
  }

  // A text left out or null is empty text (an untitled note's title its default), on creation and
  // on a change alike.
  void missingTextsAreStoredEmpty_data() {
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("stored");
    // Has no outer braces, so that each row can add its own reason, or none, before closing the
    // object.
    const QByteArray span = R"("staff_id":null,"starts_at":"2030-03-12 09:00:00","ends_at":"2030-03-12 10:00:00")";
    QTest::newRow("block without reason") << QByteArray("POST") << "{" + span + "}"
                                          << R"({"reason":""})";
    QTest::newRow("block with null reason") << QByteArray("POST") << "{" + span + R"(,"reason":null})"
                                            << R"({"reason":""})";
    QTest::newRow("note from nothing") << QByteArray("POST") << QByteArray("{}") << R"({"title":"Yeni Not","body":""})";
    QTest::newRow("note with null body") << QByteArray("POST") << QByteArray(R"({"title":"Liste","body":null})")
                                         << R"({"title":"Liste","body":""})";
    // The PUT rows change a note that already has a title and a body. Nothing of the old texts may
    // remain, so a change replaces both fields and does not merge with what was stored.
    QTest::newRow("note changed to nothing")
        << QByteArray("PUT") << QByteArray("{}") << R"({"title":"Yeni Not","body":""})";
    QTest::newRow("note changed without body")
        << QByteArray("PUT") << QByteArray(R"({"title":"Liste"})") << R"({"title":"Liste","body":""})";
  }
  void missingTextsAreStoredEmpty() {
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, body);
    QFETCH(QString, stored);
    // The kind of record is read off the body: every block row contains the span and no note row
    // does. A new row has to keep to that, or it is sent to the wrong path.
    const bool block = body.contains("starts_at");
    QString path = block ? "/calendar-blocks" : "/notes";
    // A change needs an existing note, so one is created with texts that differ from every
    // expected result, and its id completes the path.
    if (method == "PUT") path += "/" + call("POST", "/notes", R"({"title":"Eski","body":"Eski metin"})").dumped("id");

    const StandInReply reply = call(method, path, body);

    QCOMPARE(reply.status, 200);
    const ordered_json record = reply.member(block ? "block" : "note");
    QCOMPARE(jsonText(block ? picked(record, {"reason"}) : picked(record, {"title", "body"})), stored);
  }

  void notesAreCreatedSearchedAndOrderedByChange() {
    const StandInReply created = call("POST", "/notes", R"({"title":"Yeni Not","body":""})");
    QCOMPARE(created.status, 200);
    const qint64 first = created.member("note")["id"].get<qint64>();
    // The spaces around the title are dropped on saving, as the list below shows.
    const qint64 second = call("POST", "/notes", R"({"title":"  Alışveriş ","body":"Şampuan al"})")
                              .member("note")["id"]
                              .get<qint64>();
    // The note created later comes first, even when both carry the same second.
    QCOMPARE(column(call("GET", "/notes"), "notes", "title"), QString("Alışveriş|Yeni Not"));
    // A save moves the note to the top and keeps the body as typed.
    // Both were written within the same second: make the older change plainly older.
    server_->server().db().exec(QStringLiteral("UPDATE notes SET updated_at = '2020-01-01 00:00:00'"));
    // A title of spaces alone becomes the default title, while the body keeps its leading spaces
    // and its line break. With both rows set back to 2020, this save is plainly the newest change.
    QCOMPARE(call("PUT", QStringLiteral("/notes/%1").arg(first), R"({"title":"   ","body":"  ilk satır\n"})").status,
             200);
    const StandInReply all = call("GET", "/notes");
    // The first note now leads, the reverse of the order after creation.
    QCOMPARE(column(all, "notes", "id"), QStringLiteral("%1|%2").arg(first).arg(second));
    QCOMPARE(column(all, "notes", "body"), QString("  ilk satır\n|Şampuan al"));
    QCOMPARE(column(all, "notes", "title"), QString("Yeni Not|Alışveriş"));
    // Search over title and body, case aside beyond ASCII too.
    QCOMPARE(column(call("GET", "/notes?q=%C5%9EAMPUAN"), "notes", "id"), QString::number(second));
    QCOMPARE(column(call("GET", "/notes?q=al%C4%B1%C5%9F"), "notes", "id"), QString::number(second));
    // A search without a hit returns an empty list.
    QCOMPARE(column(call("GET", "/notes?q=yok"), "notes", "id"), QString());
    // Another business sees none of them and cannot change them.
    QCOMPARE(column(call("GET", "/notes", {}, clinic_), "notes", "id"), QString());
    QCOMPARE(call("PUT", QStringLiteral("/notes/%1").arg(first), R"({"title":"x"})", clinic_).status, 404);
    // Tried before the owner's delete, while the note still exists, so the 404 can only come from
    // the wrong business.
    QCOMPARE(call("DELETE", QStringLiteral("/notes/%1").arg(first), {}, clinic_).status, 404);
    QCOMPARE(call("DELETE", QStringLiteral("/notes/%1").arg(first)).status, 200);
    QCOMPARE(column(call("GET", "/notes"), "notes", "id"), QString::number(second));
  }
};

// The class with Q_OBJECT is defined in this source file, so the moc output has to be included
// here, after the definition.
TENVALO_TEST_GUILESS_MAIN(CalendarToolsTest)
#include "calendar_tools.moc"
