// A day's list read entry by entry while its reply is parsed reads to what the whole tree reads to:
// the same records, the same rest of the reply, the same refusal.
#include "support/day_reading.h"
#include "support/runner/test_main.h"

// Each row is read twice, by dayreading::byTree and by dayreading::streamed, and the two result
// texts must be equal, refusals included. The tree reading is the reference, so a change to what a
// record holds must reach both.
class StreamedDayList : public QObject {
  Q_OBJECT
 private slots:
  void readsAsTheWholeTree_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("contentType");
    // The number of records expected, or -1 when the reply must be refused. It keeps a row from
    // passing because both readers went wrong in the same way.
    QTest::addColumn<int>("records");
    const QByteArray json = "application/json";
    // A full record, whose extra member holds an appointments list of its own and deeper nesting.
    // A reader that went by the key alone would take that for the day's list.
    const QByteArray record =
        R"({"id":7,"customer_id":1,"staff_id":2,"service_id":3,"starts_at":"2026-12-16 09:00:00",)"
        R"("ends_at":"2026-12-16 09:45:00","status":"booked","price":350.5,)"
        "\"notes\":\"K\u0131sa \\\"not\\\"\","  // escaped quotes inside the text
        R"("source":"panel","customer_package_id":null,"customer_name":"\u0130rem Kaya",)"
        R"("customer_phone":"0532 111 22 33","service_name":"Fön","service_color":"#EC4899",)"
        R"("staff_name":"Zeynep","staff_color":"#E91E63","created_at":"2026-12-16 08:00:00",)"
        R"("extra":{"appointments":[1,2],"deep":[[{"x":null}]]}})";
    const auto reply = [](const QByteArray& members) { return R"({"success":true,"message":"",)" + members + "}"; };
    QTest::newRow("records among the other members")
        << reply(R"("before":{"a":[1,{"b":2}]},"appointments":[)" + record + "," + record + R"(],"after":[true])")
        << json << 2;
    // Of the seven entries only the objects count, so {} and the full record make two. The object
    // inside the inner array is not an entry of the list.
    QTest::newRow("entries that are no records")
        << reply(R"("appointments":[1,"x",null,[],[{"id":1}],{},)" + record + "]") << json << 2;
    // A value of an unexpected kind spoils neither the record nor the reply; the entry still
    // counts as one.
    QTest::newRow("members of other shapes under the read keys")
        << reply(R"("appointments":[{"id":"12","staff_id":3.0,"customer_name":{"a":1},"price":[1,2],)"
                 R"("notes":true,"status":null,"service_color":null,)"
                 "\"staff_color\":\"#123\"}]")
        << json << 1;
    // The ids sit at the edges of 64 bits: 9223372036854775807 is the largest signed value, the
    // one after it fits only unsigned, and 18446744073709551615 is the largest unsigned one.
    QTest::newRow("ids of every kind of number")
        << reply(R"("appointments":[{"id":-5,"staff_id":18446744073709551615},)"
                 R"({"id":9223372036854775807,"staff_id":9223372036854775808},{"id":2.0,"staff_id":true}])")
        << json << 3;
    // The times carry long runs of spaces, a no-break space or leading blanks, or are no texts at
    // all, so a shortcut for short plain times cannot handle them alone.
    QTest::newRow("times beyond plain short text")
        << reply("\"appointments\":[{\"starts_at\":\"2026-12-16 09:00:00" + QByteArray(40, ' ') +
                 "\",\"ends_at\":\"2026-12-16 09:45:00 \u00a0\"},{\"starts_at\":\"2026-12-16 09:00Â \","
                 "\"ends_at\":\" 2026-12-16 10:00\"},{\"starts_at\":20261216,\"ends_at\":null}]")
        << json << 3;
    // The same word appears as status, note and name. A reader that reuses repeated texts must
    // still keep each one under its own member.
    QTest::newRow("texts repeated from record to record, and a text kept apart from its kind")
        << reply(R"("appointments":[{"status":"pending","customer_name":"Ayşe","service_name":"Ayşe",)"
                 R"("notes":"pending"},{"status":"pending","customer_name":"Ayşe","customer_phone":"Ayşe"},)"
                 R"({"status":"Ayşe","staff_name":"pending","notes":""},{"status":"","notes":5}])")
        << json << 4;
    QTest::newRow("a member given twice in a record: the later one")
        << reply(R"("appointments":[{"status":"pending","id":1,"status":"cancelled"}])") << json << 1;
    // The later records lack notes or price. If one record object is refilled from entry to entry,
    // the old values must be cleared or they would show up here.
    QTest::newRow("a record without members the one before had")
        << reply(R"("appointments":[{"id":1,"notes":"Uzun bir not, on beş harften uzun","status":"pending",)"
                 R"("price":10},{"id":"2","status":"no_show"},{"notes":"kısa","id":3}])")
        << json << 3;
    // The id 5 and status "x" lie inside customer_name and must not be taken for the record's own;
    // its id is the 4 that follows.
    QTest::newRow("read keys inside a read member's value")
        << reply(R"("appointments":[{"customer_name":{"id":5,"status":"x","notes":[{"id":6}]},"id":4}])") << json
        << 1;
    // The outer object and the list count: 126 more arrays reach the limit, 127 go past it.
    QTest::newRow("nested to the limit")
        << reply("\"appointments\":[" + QByteArray(126, '[') + QByteArray(126, ']') + "]") << json << 0;
    // Two levels are open already, so 126 arrays make 128 and 127 make 129.
    QTest::newRow("nested one past the limit")
        << reply("\"appointments\":[" + QByteArray(127, '[') + QByteArray(127, ']') + "]") << json << -1;
    // A missing list is an empty day, not a refusal. The same goes for null, an object or a text
    // in its place.
    QTest::newRow("no list") << reply(R"("other":[1])") << json << 0;
    QTest::newRow("empty list") << reply(R"("appointments":[])") << json << 0;
    QTest::newRow("null") << reply(R"("appointments":null)") << json << 0;
    QTest::newRow("an object") << reply(R"("appointments":{"id":1,"x":[{"id":2}]})") << json << 0;
    QTest::newRow("a text") << reply(R"("appointments":"[]")") << json << 0;
    // The second list replaces the first. Appending would give two records, not one.
    QTest::newRow("the list given twice: the later one")
        << reply(R"("appointments":[)" + record + R"(],"appointments":[{"id":9}])") << json << 1;
    // The record has already been read when the null arrives, and it must be discarded again.
    QTest::newRow("a list, then null") << reply(R"("appointments":[)" + record + R"(],"appointments":null)")
                                       << json << 0;
    QTest::newRow("the key deeper down only")
        << reply(R"("data":{"appointments":[)" + record + "]}") << json << 0;
    // The charset in the content type decides how the byte FC is read. The last row sends the same
    // bytes without a charset and is refused, as they are not valid UTF-8.
    QTest::newRow("latin-1 text") << reply("\"appointments\":[{\"customer_name\":\"G\xfcl\"}]")
                                  << QByteArray("application/json; charset=iso-8859-1") << 1;
    // success comes after the list, so records may already have been gathered when the refusal is
    // met. It must still win over them.
    QTest::newRow("refused with its message")
        << QByteArray(R"({"appointments":[)" + record + R"(],"success":false,"message":"Yetkisiz"})") << json << -1;
    QTest::newRow("success as text") << QByteArray(R"({"success":"true","appointments":[]})") << json << -1;
    QTest::newRow("no message") << QByteArray(R"({"success":0,"message":null})") << json << -1;
    QTest::newRow("not an object") << QByteArray("[" + record + "]") << json << -1;
    // One whole record comes before the cut, but a reply that ends early is refused as a whole and
    // gives no partial day.
    QTest::newRow("cut in the list") << reply("\"appointments\":[" + record + ",{\"id\":") << json << -1;
    QTest::newRow("text after the value") << reply(R"("appointments":[])") + "x" << json << -1;
    QTest::newRow("nested too deep")
        << reply("\"appointments\":[" + QByteArray(200, '[') + QByteArray(200, ']') + "]") << json << -1;
    QTest::newRow("not UTF-8") << reply("\"appointments\":[{\"customer_name\":\"G\xfcl\"}]") << json << -1;
  }
  void readsAsTheWholeTree() {
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, contentType);
    QFETCH(int, records);
    // The result is one text that either starts with "refused: " or has one line break per record,
    // which is what the count at the end relies on.
    const QString whole = dayreading::byTree(body, contentType);
    QCOMPARE(dayreading::streamed(body, contentType), whole);
    // The case shows what it names: refused, or read to that many records.
    if (records < 0)
      QVERIFY2(whole.startsWith(QStringLiteral("refused: ")), qPrintable(whole));
    else
      QCOMPARE(whole.count(QLatin1Char('\n')), records);
  }
};

TENVALO_TEST_GUILESS_MAIN(StreamedDayList)
#include "streamed_day_list.moc"
