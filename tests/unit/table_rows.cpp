// A long list read from its reply's bytes into table rows reads to what its tree reads to: the same
// cells, the same record behind each row, the same rest of the reply, the same refusal. A record
// keeps its own bytes as the server wrote them.
#include "core/json_fast.h"
#include "core/table_rows.h"
#include "services/api_client.h"
#include "support/json_text.h"
#include "support/runner/test_main.h"

#include <QStringList>

#include <functional>

namespace {

// Cells of the kinds a table reads: texts, a whole number, an amount, a flag as a tone and a tick,
// and the row's ground from a nested member.
std::shared_ptr<const TableRows::Shape> shape() {
  auto s = std::make_shared<TableRows::Shape>();
  s->members = {"id", "name", "price", "is_active", "group"};
  s->cells = 4;
  s->fill = [](const Json& r, TableCell* cells, qint8& rowTone) {
    cells[0].shown = json::text(r, "name");
    cells[1].shown = json::text(r, "id");
    cells[1].raw = json::integer(r, "id") ? QVariant(*json::integer(r, "id")) : QVariant();
    cells[2].shown = QString::number(json::decimalOr(r, "price", 0), 'f', 2);
    cells[3].tone = json::flag(r, "is_active") ? 1 : 2;
    cells[3].checked = json::flag(r, "is_active", true);
    if (json::member(r, "group").is_object()) rowTone = qint8(json::integerOr(json::member(r, "group"), "tone", 0));
  };
  return s;
}

// Every cell, ground and record of the rows, a line a row. Read backwards (the last row first, its
// ground before its cells, the last cell first), the rows must still say the same: a row's cells
// are read when first asked for, whichever comes first.
QString described(const Json& rest, const TableRows& rows, bool backwards = false) {
  QStringList lines(qsizetype(rows.size()));
  for (int i = 0; i < int(rows.size()); ++i) {
    const int row = backwards ? int(rows.size()) - 1 - i : i;
    const QString ground = QString::number(backwards ? rows.rowTone(row).value_or(-1) : -1);
    QStringList cells(rows.cellCount() * 4);
    for (int k = 0; k < rows.cellCount(); ++k) {
      const int c = backwards ? rows.cellCount() - 1 - k : k;
      const TableCell* cell = rows.cell(row, c);
      cells[c * 4] = cell->shown;
      cells[c * 4 + 1] = cell->raw.toString();
      cells[c * 4 + 2] = QString::number(cell->tone);
      cells[c * 4 + 3] = cell->checked ? "x" : "-";
    }
    cells << (backwards ? ground : QString::number(rows.rowTone(row).value_or(-1))) << dumped(rows.record(row));
    lines[row] = cells.join(QLatin1Char('|'));
  }
  lines.prepend(dumped(rest));
  return lines.join(QLatin1Char('\n'));
}

QString refusal(const ApiException& e) {
  return QStringLiteral("refused: %1 (%2)").arg(e.message).arg(e.statusCode.value_or(0));
}

QString byTree(const QByteArray& body, const QByteArray& contentType) {
  try {
    Json reply = ApiClient::parse(200, contentType, body);
    const Json& list = json::member(reply, "items");
    if (!list.is_null() && !list.is_array()) return QStringLiteral("not a list");
    const TableRows rows = TableRows::fromList(shape(), list);
    reply.erase("items");
    return described(reply, rows);
  } catch (const ApiException& e) {
    return refusal(e);
  }
}

// How the rows get their shape: while they are read, or after (read bare, or through another shape
// whose cells were already asked for).
enum class Shaped { whileRead, afterBare, afterOther };

QString byBytes(const QByteArray& body, const QByteArray& contentType, bool backwards = false,
                Shaped shaped = Shaped::whileRead) {
  try {
    std::shared_ptr<const TableRows::Shape> first;
    if (shaped == Shaped::whileRead) first = shape();
    if (shaped == Shaped::afterOther) {
      auto other = std::make_shared<TableRows::Shape>();
      other->members = {"name"};
      other->cells = 1;
      other->fill = [](const Json& r, TableCell* cells, qint8& rowTone) {
        cells[0].shown = QStringLiteral("other ") + json::text(r, "name");
        rowTone = 9;
      };
      first = other;
    }
    TableRowReader reader(first);
    const Json rest = ApiClient::parse(200, contentType, body, "items", reader);
    std::optional<TableRows> rows = reader.take();
    if (rows && shaped != Shaped::whileRead) {
      for (int row = 0; row < int(rows->size()); ++row) (void)rows->rowTone(row);
      rows->setShape(shape());
    }
    return rows ? described(rest, *rows, backwards) : QStringLiteral("not a list");
  } catch (const ApiException& e) {
    return refusal(e);
  }
}

}  // namespace

class TableRowsReading : public QObject {
  Q_OBJECT
 private slots:
  void readsAsTheTree_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<int>("rows");
    const QByteArray json = "application/json";
    const QByteArray record =
        "{\"id\":7,\"name\":\"K\\u0131sa \\\"ad\\\"\",\"price\":350.5,\"is_active\":1,"  // escapes in the name
        R"("note":{"items":[1,{"id":2}]},)"
        R"("group":{"tone":3,"name":"A"},"created_at":"2026-12-16 08:00:00"})";
    const auto reply = [](const QByteArray& members) { return R"({"success":true,"message":"",)" + members + "}"; };
    QTest::newRow("records among the other members") << reply(R"("before":{"a":[1,{"b":2}]},"items":[)" + record + "," +
                                                              record + R"(],"after":[true],"stats":{"n":2})")
                                                     << json << 2;
    QTest::newRow("entries that are no records")
        << reply(R"("items":[1,"x",null,[],[{"id":1}],{},)" + record + "]") << json << 2;
    QTest::newRow("numbers as texts, nulls, missing members")
        << reply(R"("items":[{"id":"12","price":"1250.50","is_active":"1"},{"id":null,"name":null,"price":null},)"
                 R"({"name":"Yalnız ad"}])")
        << json << 3;
    QTest::newRow("numbers of every form")
        << reply(R"("items":[{"id":3.0,"price":1e2,"is_active":1.0},{"id":-4,"price":-0.5,"is_active":true},)"
                 R"({"id":18446744073709551615,"price":0.1,"is_active":0},{"id":9223372036854775807,"price":-0}])")
        << json << 4;
    QTest::newRow("a number beyond every integer")
        << reply(R"("items":[{"id":123456789012345678901234567890,"price":1}])") << json << 1;
    QTest::newRow("nested values under the read members")
        << reply(R"("items":[{"name":{"a":1},"price":[1,2],"id":{"id":5},"is_active":[1],"group":[{"tone":1}]}])")
        << json << 1;
    QTest::newRow("a member given twice: the later one")
        << reply(R"("items":[{"name":"önce","id":1,"name":"sonra","group":{"tone":1},"group":null}])") << json << 1;
    QTest::newRow("escaped member names") << reply(R"("items":[{"n\u0061me":"kaçışlı","\u0069d":5}])") << json << 1;
    QByteArray many;  // more rows than one block of cells holds, read from either end
    for (int i = 0; i < 150; ++i)
      many += (i ? "," : "") + QByteArray(i % 7 ? record : R"({"id":)" + QByteArray::number(i) + "}");
    QTest::newRow("rows over several blocks") << reply(R"("items":[)" + many + "]") << json << 150;
    QTest::newRow("the list's key escaped") << reply(R"("\u0069tems":[{"id":1}])") << json << 1;
    QTest::newRow("brackets, quotes and back slashes in texts")
        << reply("\"x\":\"]}\\\\\",\"items\":[{\"id\":1,\"name\":\"a\\\"}],[{\\\\\",\"note\":\"\\\\\\\\\"},{\"id\":2,\"name\":\"]\"}]") << json << 2;
    QByteArray shifted;  // an escaped quote and back slash at every place of an eight-byte word
    for (int i = 0; i < 17; ++i)
      shifted += (i ? "," : "") + QByteArray("{\"id\":") + QByteArray::number(i) + ",\"name\":\"" + QByteArray(i, 'a') +
                 "\\\\\\\"}]\\\\\",\"" + QByteArray(16 - i, 'b') + "\":\"{\\\\\"}";
    QTest::newRow("escapes at every place of a word") << reply(R"("items":[)" + shifted + "]") << json << 17;
    QTest::newRow("white space between every token")
        << QByteArray(" {\n \"success\" : true ,\t\"items\" : [ {\"id\" : 1 } , 2 ,\r\n{\"id\":3}\n] } ") << json << 2;
    QTest::newRow("no list") << reply(R"("other":[1])") << json << 0;
    QTest::newRow("empty list") << reply(R"("items":[])") << json << 0;
    QTest::newRow("null") << reply(R"("items":null)") << json << 0;
    QTest::newRow("an object") << reply(R"("items":{"id":1})") << json << -1;
    QTest::newRow("a text") << reply(R"("items":"[]")") << json << -1;
    QTest::newRow("the list given twice: the later one")
        << reply(R"("items":[)" + record + R"(],"items":[{"id":9}])") << json << 1;
    QTest::newRow("a list, then null") << reply(R"("items":[)" + record + R"(],"items":null)") << json << 0;
    QTest::newRow("an object, then a list") << reply(R"("items":{"id":1},"items":[{"id":2}])") << json << 1;
    QTest::newRow("the key deeper down only") << reply(R"("data":{"items":[)" + record + "]}") << json << 0;
    QTest::newRow("latin-1 text") << reply("\"items\":[{\"name\":\"G\xfcl\"}]")
                                  << QByteArray("application/json; charset=iso-8859-1") << 1;
    QTest::newRow("nested to the limit") << reply("\"items\":[{\"name\":" + QByteArray(125, '[') +
                                                  QByteArray(125, ']') + "}]")
                                         << json << 1;
    QTest::newRow("nested one past the limit")
        << reply("\"items\":[{\"name\":" + QByteArray(126, '[') + QByteArray(126, ']') + "}]") << json << -2;
    // An innermost array that is not empty counts a level more to simdjson than an empty one.
    QTest::newRow("nested to the limit, the innermost not empty")
        << reply("\"items\":[{\"name\":" + QByteArray(125, '[') + "1" + QByteArray(125, ']') + "}]") << json << 1;
    QTest::newRow("nested to the limit in another member")
        << reply("\"x\":" + QByteArray(126, '[') + "{}" + QByteArray(126, ']') + R"(,"items":[{"id":1}])") << json << 1;
    QTest::newRow("nested one past the limit in another member")
        << reply("\"x\":" + QByteArray(128, '[') + QByteArray(128, ']') + R"(,"items":[{"id":1}])") << json << -2;
    QTest::newRow("nested one past the limit in an entry that is no record")
        << reply("\"items\":[{\"id\":1}," + QByteArray(127, '[') + QByteArray(127, ']') + "]") << json << -2;
    QTest::newRow("names that are not ASCII") << reply("\"ad\xc4\xb1\":\"\xc3\xa7\",\"items\":[{\"id\":1}]") << json << 1;
    QByteArray longLast = "{\"id\":2,\"name\":\"" + QByteArray(2 * json::fast::kPadding, 'u') + "\"}";
    QTest::newRow("the last record at the text's end")
        << QByteArray(R"({"success":true,"items":[{"id":1},)" + longLast + "]}") << json << 2;
    QTest::newRow("a bad byte between records") << reply(R"("items":[{"id":1} x {"id":2}])") << json << -2;
    QTest::newRow("a form feed between records") << reply("\"items\":[{\"id\":1},\f{\"id\":2}]") << json << -2;
    QTest::newRow("a colon between records") << reply(R"("items":[{"id":1}:{"id":2}])") << json << -2;
    QTest::newRow("records without a comma") << reply(R"("items":[{"id":1}{"id":2}])") << json << -2;
    QTest::newRow("a trailing comma in the list") << reply(R"("items":[{"id":1},])") << json << -2;
    QTest::newRow("a comma before the first record") << reply(R"("items":[,{"id":1}])") << json << -2;
    QTest::newRow("a trailing comma in the reply") << QByteArray(R"({"success":true,"items":[{"id":1}],})") << json << -2;
    QTest::newRow("a member without its colon") << QByteArray(R"({"success" true,"items":[{"id":1}]})") << json << -2;
    QTest::newRow("a bad escape in a record") << reply(R"("items":[{"id":1,"name":"a\qb"}])") << json << -2;
    QTest::newRow("a bad escape in a name") << reply(R"("\qx":1,"items":[{"id":1}])") << json << -2;
    QTest::newRow("a bad escape in another member") << reply(R"("x":"\u12","items":[{"id":1}])") << json << -2;
    QTest::newRow("not UTF-8 between records") << reply("\"items\":[{\"id\":1},\xff{\"id\":2}]") << json << -2;
    QTest::newRow("not UTF-8 in a name") << reply("\"n\xffme\":1,\"items\":[{\"id\":1}]") << json << -2;
    QTest::newRow("a control character in a name") << reply("\"a\tb\":1,\"items\":[{\"id\":1}]") << json << -2;
    QTest::newRow("refused with its message")
        << QByteArray(R"({"items":[)" + record + R"(],"success":false,"message":"Yetkisiz"})") << json << -2;
    QTest::newRow("success as text") << QByteArray(R"({"success":"true","items":[]})") << json << -2;
    QTest::newRow("not an object") << QByteArray("[" + record + "]") << json << -2;
    QTest::newRow("cut in the list") << reply("\"items\":[" + record + ",{\"id\":") << json << -2;
    QTest::newRow("text after the value") << reply(R"("items":[])") + "x" << json << -2;
    QTest::newRow("a bad word in a member no cell reads") << reply(R"("items":[{"id":1,"note":tru}])") << json << -2;
    QTest::newRow("a bad number in a member no cell reads") << reply(R"("items":[{"id":1,"note":01}])") << json << -2;
    QTest::newRow("a control character in a text") << reply("\"items\":[{\"id\":1,\"note\":\"a\tb\"}]") << json << -2;
    QTest::newRow("not UTF-8") << reply("\"items\":[{\"name\":\"G\xfcl\"}]") << json << -2;
    QTest::newRow("a lone surrogate") << reply(R"("items":[{"name":"\ud800"}])") << json << -2;
  }
  void readsAsTheTree() {
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, contentType);
    QFETCH(int, rows);
    const QString whole = byTree(body, contentType);
    QCOMPARE(byBytes(body, contentType), whole);
    QCOMPARE(byBytes(body, contentType, true), whole);
    QCOMPARE(byBytes(body, contentType, false, Shaped::afterBare), whole);
    QCOMPARE(byBytes(body, contentType, true, Shaped::afterOther), whole);
    // As after a page is let go: the next reply reads with readers made again.
    json::fast::releaseReaders();
    QCOMPARE(byBytes(body, contentType), whole);
    // Read where it lies, with room after it that holds more of a reply, and from a copy when it
    // has no room: the room is never read as text.
    QByteArray roomy = body + R"(,"items":[{"id":99}],"success":false})" + QByteArray(json::fast::kPadding, '{');
    roomy.truncate(body.size());
    QCOMPARE(byBytes(roomy, contentType), whole);
    QCOMPARE(byBytes(QByteArray(body.constData(), body.size()), contentType), whole);
    // The case shows what it names: refused (-2), not a list (-1), or read to that many rows.
    if (rows == -2)
      QVERIFY2(whole.startsWith(QStringLiteral("refused: ")), qPrintable(whole));
    else if (rows == -1)
      QCOMPARE(whole, QStringLiteral("not a list"));
    else
      QCOMPARE(whole.count(QLatin1Char('\n')), rows);
  }

  // Each record the fast reader passes on reads again by itself, later, to the members its tree
  // holds: what was checked with the whole reply cannot fail or differ when a row is first shown.
  void recordsReadAgainAsTheirTrees_data() { readsAsTheTree_data(); }
  void recordsReadAgainAsTheirTrees() {
    QFETCH(QByteArray, body);
    TableRowReader reader(shape());
    if (!json::fast::parse(body, "items", reader)) return;  // declined whole: the library's parser reads it
    const std::optional<TableRows> rows = reader.take();
    if (!rows) return;  // not a list: no rows
    const auto reads = [](std::string_view member) { return shape()->reads(member); };
    for (int row = 0; row < int(rows->size()); ++row) {
      const std::optional<Json> read = json::fast::members(rows->bytes(row), reads);
      QVERIFY2(read, rows->bytes(row).data());
      const Json record = rows->record(row);
      Json tree = Json::object();
      for (const auto& [member, value] : record.items())
        if (reads(member)) tree[member] = value;
      QCOMPARE(dumped(*read), dumped(tree));
    }
  }

  // What the fast reader takes, the library's parser takes too; what it declines, it declines
  // before the sink hears of anything, and that parser reads it afresh.
  void takesOnlyWhatTheLibraryTakes_data() { readsAsTheTree_data(); }
  void takesOnlyWhatTheLibraryTakes() {
    QFETCH(QByteArray, body);
    struct Heard : json::ListSink {
      int calls = 0;
      bool readsBytes() const override { return true; }
      void restart() override { ++calls; }
      void add(Json&&) override { ++calls; }
      void expect(std::size_t, std::size_t) override { ++calls; }
      void entry(std::string_view) override { ++calls; }
      void entriesIn(const QByteArray&) override { ++calls; }
      void notAList() override { ++calls; }
    };
    for (const QByteArray& text : {body, QByteArray(body.constData(), body.size())}) {
      Heard sink;
      if (json::fast::parse(text, "items", sink))
        QVERIFY(json::parse(text));
      else
        QCOMPARE(sink.calls, 0);
    }
  }

  void membersOfWhatIsNoObjectAreAbsent_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("a list") << QByteArray("[1]");
    QTest::newRow("a bad word") << QByteArray(R"({"id":tru})");
    QTest::newRow("cut") << QByteArray(R"({"id":1)");
    QTest::newRow("two values") << QByteArray(R"({"id":1}{"id":2})");
    QTest::newRow("nothing") << QByteArray();
  }
  void membersOfWhatIsNoObjectAreAbsent() {
    QFETCH(QByteArray, bytes);
    QVERIFY(!json::fast::members(std::string_view(bytes.constData(), size_t(bytes.size())),
                                 [](std::string_view) { return true; }));
  }

  // A row's cells are read when it is first asked for, once; rows never asked for are never read.
  // Rows built from whole records are read as they are added.
  void cellsAreReadOnFirstAsking() {
    auto counted = std::make_shared<TableRows::Shape>(*shape());
    auto reads = std::make_shared<int>(0);
    counted->fill = [fill = counted->fill, reads](const Json& r, TableCell* cells, qint8& tone) {
      ++*reads;
      fill(r, cells, tone);
    };
    QByteArray body = R"({"success":true,"items":[)";
    for (int i = 0; i < 50; ++i)
      body += QByteArray(i ? "," : "") + "{\"id\":" + QByteArray::number(i) + ",\"name\":\"Ürün " + QByteArray::number(i) + "\"}";
    body += "]}";
    TableRowReader reader(counted);
    ApiClient::parse(200, "application/json", body, "items", reader);
    const std::optional<TableRows> rows = reader.take();
    QVERIFY(rows);
    QCOMPARE(int(rows->size()), 50);
    QCOMPARE(*reads, 0);
    QCOMPARE(rows->cell(40, 1)->shown, QStringLiteral("40"));
    QVERIFY(!rows->rowTone(40));
    QCOMPARE(rows->cell(40, 0)->shown, QStringLiteral("Ürün 40"));
    QCOMPARE(*reads, 1);
    QCOMPARE(rows->cell(3, 1)->raw, QVariant(qint64(3)));
    QCOMPARE(rows->cell(40, 1)->shown, QStringLiteral("40"));
    QCOMPARE(*reads, 2);
    QCOMPARE(rows->cell(50, 0), nullptr);
    QCOMPARE(*reads, 2);

    const TableRows whole = TableRows::fromList(counted, parsed(R"([{"id":1},{"id":2}])"));
    QCOMPARE(*reads, 4);
    QCOMPARE(whole.cell(1, 1)->shown, QStringLiteral("2"));
    QCOMPARE(*reads, 4);
  }

  // The bytes a row keeps are the record as the server wrote it, white space and escapes included,
  // and they are all a record is opened from.
  void rowsKeepTheirRecordsBytes() {
    const QByteArray first = R"({ "id" : 1, "name" : "A\u00e7ık",  "extra" : [ 1 , 2 ] })";
    const QByteArray second = "{\"id\":2,\n \"note\":\"\\/\"}";
    const QByteArray body = R"({"success":true,"items":[ )" + first + " ,\n" + second + " ]}";
    TableRowReader reader(shape());
    ApiClient::parse(200, "application/json", body, "items", reader);
    const std::optional<TableRows> rows = reader.take();
    QVERIFY(rows);
    QCOMPARE(int(rows->size()), 2);
    QCOMPARE(QByteArray(rows->bytes(0).data(), qsizetype(rows->bytes(0).size())), first);
    QCOMPARE(QByteArray(rows->bytes(1).data(), qsizetype(rows->bytes(1).size())), second);
    QCOMPARE(dumped(rows->record(0)), QStringLiteral(R"({"id":1,"name":"Açık","extra":[1,2]})"));
    QCOMPARE(rows->cell(0, 0)->shown, QStringLiteral("Açık"));
    QVERIFY(rows->record(2).is_null());
    QCOMPARE(rows->cell(2, 0), nullptr);
  }

  // Rows read from a reply hold its text themselves: the reply changed or dropped afterwards, and
  // a record added whole after them, they read as before.
  void rowsOutliveTheirReplysText() {
    QByteArray body = R"({"success":true,"items":[{"id":1,"name":"Ayşe"},{"id":2,"name":"Can"}]})";
    std::optional<TableRows> rows;
    {
      TableRowReader reader(shape());
      ApiClient::parse(200, "application/json", body, "items", reader);
      rows = reader.take();
    }
    QVERIFY(rows);
    body.fill('x');
    body.clear();
    rows->add(parsed(R"({"id":3,"name":"Ece"})"));
    QCOMPARE(int(rows->size()), 3);
    const QStringList expected{R"({"id":1,"name":"Ayşe"})", R"({"id":2,"name":"Can"})", R"({"id":3,"name":"Ece"})"};
    for (int row = 0; row < 3; ++row) {
      QCOMPARE(QString::fromUtf8(rows->bytes(row).data(), qsizetype(rows->bytes(row).size())), expected[row]);
      QCOMPARE(dumped(rows->record(row)), expected[row]);
    }
    QCOMPARE(rows->cell(1, 0)->shown, QStringLiteral("Can"));
  }

  // Rows share the reply they were read from, whether it was read where it lies (room after it) or
  // through the reader's kept copy (none), and the next reply read through that copy leaves them be.
  void rowsShareTheReplyTheyWereReadIn_data() {
    QTest::addColumn<bool>("room");
    QTest::newRow("room after the reply") << true;
    QTest::newRow("no room") << false;
  }
  void rowsShareTheReplyTheyWereReadIn() {
    QFETCH(bool, room);
    const QByteArray first = R"({"id":1,"name":"Bir"})", second = R"({"id":2,"name":"İki"})";
    const QByteArray sent = R"({"success":true,"items":[)" + first + "," + second + "]}";
    QByteArray body(sent.constData(), sent.size());
    if (room) body.reserve(body.size() + json::fast::kPadding);
    TableRowReader reader(shape());
    QVERIFY(json::fast::parse(body, "items", reader));
    const std::optional<TableRows> rows = reader.take();
    QVERIFY(rows);
    const auto lies = [&](int row) {
      const std::less_equal<const char*> notAfter;
      const std::string_view bytes = rows->bytes(row);
      return notAfter(body.constData(), bytes.data()) && notAfter(bytes.data() + bytes.size(), body.constEnd());
    };
    QVERIFY(lies(0));
    QVERIFY(lies(1));

    const QByteArray next = R"({"success":true,"items":[{"id":3,"name":"Üç başka bir kayıt, daha uzun"}]})";
    TableRowReader nextReader(shape());
    QVERIFY(json::fast::parse(QByteArray(next.constData(), next.size()), "items", nextReader));
    body.fill('x');
    QCOMPARE(QByteArray(rows->bytes(0).data(), qsizetype(rows->bytes(0).size())), first);
    QCOMPARE(QByteArray(rows->bytes(1).data(), qsizetype(rows->bytes(1).size())), second);
    QCOMPARE(rows->cell(1, 0)->shown, QStringLiteral("İki"));
  }
};

TENVALO_TEST_GUILESS_MAIN(TableRowsReading)
#include "table_rows.moc"
