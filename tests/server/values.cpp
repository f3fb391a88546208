// Money, record rows and request members as the routes read and write them.
#include "support/runner/test_main.h"
#include "support/stand_in_server.h"

#include <store/money.h>
#include <store/records.h>
#include <http/json.h>
#include <http/router.h>

using nlohmann::ordered_json;
using namespace tenvalo::server;

class ValuesTest : public QObject {
  Q_OBJECT

 private slots:
  void moneyIsWrittenInLiraWithAtMostTwoDecimals_data() {
    QTest::addColumn<qint64>("kurus");
    QTest::addColumn<QString>("written");
    QTest::newRow("zero") << qint64(0) << "0";
    QTest::newRow("whole lira") << qint64(120000) << "1200";
    QTest::newRow("one decimal") << qint64(1250) << "12.5";
    QTest::newRow("two decimals") << qint64(1999) << "19.99";
    QTest::newRow("one kuruş") << qint64(1) << "0.01";
    QTest::newRow("negative") << qint64(-7550) << "-75.5";
    // 1205 is 12 lira and 5 kuruş: the remainder needs its leading zero, or this would read 12.5,
    // the value of 1250.
    QTest::newRow("kuruş after a zero") << qint64(1205) << "12.05";
    // Dividing -5 by 100 in whole numbers gives 0, which has no sign, so the minus has to be
    // carried separately.
    QTest::newRow("negative kuruş") << qint64(-5) << "-0.05";
    QTest::newRow("just under the limit") << qint64(9999999999) << "99999999.99";
    QTest::newRow("the limit") << qint64(10000000000) << "100000000";
    QTest::newRow("large") << qint64(123456789012) << "1234567890.12";
  }

  // As the replies carry it: the text the server writes.
  void moneyIsWrittenInLiraWithAtMostTwoDecimals() {
    QFETCH(qint64, kurus);
    QFETCH(QString, written);
    QCOMPARE(QString::fromUtf8(dumpJson(moneyJson(kurus))), written);
    QCOMPARE(QString::fromStdString(liraText(kurus)), written);
  }

  void amountsAreReadIntoKurus_data() {
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QString>("read");  // kuruş, or why it is refused
    QTest::newRow("whole number") << QByteArray("12") << "1200";
    QTest::newRow("decimal number") << QByteArray("12.5") << "1250";
    // 0.29 * 100 in doubles is 28.999999999999996, so cutting off the fraction would give 28.
    QTest::newRow("two decimals") << QByteArray("0.29") << "29";
    QTest::newRow("negative") << QByteArray("-3.75") << "-375";
    QTest::newRow("text with comma") << QByteArray(R"("12,50")") << "1250";
    QTest::newRow("text with spaces") << QByteArray(R"(" 7.5 ")") << "750";
    QTest::newRow("exponent within the limit") << QByteArray("1.5e2") << "15000";
    QTest::newRow("the limit") << QByteArray("100000000") << "10000000000";
    // The limit itself is allowed on both sides of zero: 100000000 lira is 10000000000 kuruş. One
    // kuruş more is refused.
    QTest::newRow("the limit as text, negative") << QByteArray(R"("-100000000,00")") << "-10000000000";
    QTest::newRow("one kuruş past the limit") << QByteArray(R"("100000000.01")") << "beyond";
    QTest::newRow("past the limit") << QByteArray("100000001") << "beyond";
    QTest::newRow("far past the limit, as text") << QByteArray(R"("999999999999999.99")") << "beyond";
    // At this size doubles lie 0.125 apart, so the number is parsed as 1000000000000000, while the
    // text above keeps its .99. Both must count as beyond the limit, not as unreadable.
    QTest::newRow("far past the limit, as number") << QByteArray("999999999999999.99") << "beyond";
    // 1e30 does not fit in qint64, so the limit has to be checked before any conversion to it.
    QTest::newRow("exponent") << QByteArray("1e30") << "beyond";
    // 2^64 - 1 arrives as an unsigned JSON number; taken as signed it would be -1 and pass for
    // -100 kuruş.
    QTest::newRow("largest unsigned") << QByteArray("18446744073709551615") << "beyond";
    QTest::newRow("three decimals") << QByteArray("12.345") << "unreadable";
    QTest::newRow("text with three decimals") << QByteArray(R"("0.125")") << "unreadable";
    QTest::newRow("thousands dots") << QByteArray(R"("1.250,50")") << "unreadable";
    QTest::newRow("word") << QByteArray(R"("on iki")") << "unreadable";
    QTest::newRow("empty text") << QByteArray(R"("")") << "unreadable";
    QTest::newRow("flag") << QByteArray("true") << "unreadable";
    QTest::newRow("null") << QByteArray("null") << "unreadable";
  }

  void amountsAreReadIntoKurus() {
    QFETCH(QByteArray, value);
    QFETCH(QString, read);
    const auto kurus = readKurus(ordered_json::parse(value.toStdString()));
    // Folds the three outcomes, an amount or either error, into one text, so that a single column
    // can state what is expected.
    const QString got = std::holds_alternative<qint64>(kurus) ? QString::number(std::get<qint64>(kurus))
                        : std::get<AmountError>(kurus) == AmountError::beyondLimit ? QStringLiteral("beyond")
                                                                                    : QStringLiteral("unreadable");
    QCOMPARE(got, read);
  }

  void rowsKeepColumnOrderAndWriteMoneyInLira() {
    StandInServer stand;
    Database& db = stand.server().db();
    db.exec(
        "CREATE TABLE probe (id INTEGER, name TEXT, price_kurus INTEGER, deposit_kurus INTEGER, ratio REAL, note "
        "TEXT)");
    db.exec("INSERT INTO probe VALUES (7, 'Saç Kesimi', 45050, NULL, 0.25, NULL)");

    // The columns are asked for in another order than the table has, since the members must follow
    // the SELECT. A _kurus column loses its suffix and is divided by 100, 45050 giving 450.5,
    // while NULL stays null and does not turn into 0.
    auto row = db.first("SELECT note, price_kurus, deposit_kurus, name, id, ratio FROM probe");

    QVERIFY(row);
    QCOMPARE(jsonText(rowJson(*row)),
             QString(R"({"note":null,"price":450.5,"deposit":null,"name":"Saç Kesimi","id":7,"ratio":0.25})"));
  }

  // A list written straight to text reads as the rows do, escapes and all.
  void writtenRowsAreTheRowsAsText() {
    StandInServer stand;
    Database& db = stand.server().db();
    db.exec("CREATE TABLE probe (id INTEGER, name TEXT, price_kurus INTEGER, deposit_kurus INTEGER, ratio REAL, note TEXT)");
    db.exec("INSERT INTO probe VALUES (7, :name, 45050, NULL, 0.25, NULL)", {{":name", QStringLiteral("Saç \"Kesimi\"\t")}});
    // Covers what the first row leaves out: an amount below one lira, a negative one, a character
    // outside the basic plane, a backslash and a control character without a short escape. The 20
    // goes into a REAL column, which stores it as 20.0, and so it is written.
    db.exec("INSERT INTO probe VALUES (8, :name, 1, -5, 20, :note)",
            {{":name", QStringLiteral("Emoji \U0001F600 \\ sonu \u0001")}, {":note", QStringLiteral("Satır\nsonu")}});
    const char* const select = "SELECT id, name, price_kurus, deposit_kurus, ratio, note FROM probe ORDER BY id";
    const QString expected = QStringLiteral(
        "[{\"id\":7,\"name\":\"Saç \\\"Kesimi\\\"\\t\",\"price\":450.5,\"deposit\":null,\"ratio\":0.25,\"note\":null},"
        "{\"id\":8,\"name\":\"Emoji 😀 \\\\ sonu \\u0001\",\"price\":0.01,\"deposit\":-0.05,\"ratio\":20.0,"
        "\"note\":\"Satır\\nsonu\"}]");

    // Two results of the same query, because reading a list moves through its result. Both are
    // held against the literal text, so a mistake common to both ways would still show.
    Rows written = db.exec(select);
    Rows built = db.exec(select);

    QCOMPARE(QString::fromUtf8(dumpJson(writtenRows(written))), expected);
    QCOMPARE(QString::fromUtf8(dumpJson(rowsJson(built))), expected);
  }

  // Lists are read from SQLite's statement without Qt's values; each kind of stored value, read as
  // a plain member, an amount and a flag, must come out as the values read through Qt do.
  void writtenRowsReadStoredValuesAsQtDoes_data() {
    QTest::addColumn<QString>("value");
    // 2^53 + 1, the first whole number a double cannot hold; a detour through one would give
    // 9007199254740992.
    QTest::newRow("whole number") << "9007199254740993";
    QTest::newRow("negative") << "-45050";
    QTest::newRow("real") << "0.1";
    QTest::newRow("whole real") << "1250.0";
    QTest::newRow("large real") << "1e300";
    QTest::newRow("text") << "'Saç \"Kesimi\" 😀'";
    QTest::newRow("empty text") << "''";
    // The length must be taken from SQLite, as a read up to the NUL would stop after the a.
    QTest::newRow("text with a NUL") << "'a' || char(0) || 'b'";
    QTest::newRow("text of a number") << "'12.5'";
    QTest::newRow("null") << "NULL";
    QTest::newRow("blob of UTF-8") << "X'C3A7'";
    // FF occurs nowhere in valid UTF-8, so the two ways must also agree on what they make of
    // undecodable bytes.
    QTest::newRow("blob not UTF-8") << "X'FF41'";
  }

  void writtenRowsReadStoredValuesAsQtDoes() {
    QFETCH(QString, value);
    StandInServer stand;
    Database& db = stand.server().db();
    // arg fills in every %1, so one value is read under three column names; the endings _kurus and
    // _flag choose the conversion, and plain has none.
    const QString select = QStringLiteral("SELECT %1 AS plain, %1 AS amount_kurus, %1 AS shown_flag").arg(value);

    Rows written = db.exec(select);
    Rows read = db.exec(select + QStringLiteral(" WHERE 1"));
    const RowWriter writer(read.record());
    std::string throughQt = "[";
    while (read.next()) {
      if (throughQt.size() > 1) throughQt += ',';
      writer.append(throughQt, read);
    }
    throughQt += ']';

    QCOMPARE(QString::fromUtf8(dumpJson(writtenRows(written))), QString::fromStdString(throughQt));
  }

  // Long texts of every kind of character come out as the tree of the same rows writes them,
  // however their written form falls across the writer's chunks.
  void writtenRowsWriteLongTextsWhole_data() {
    QTest::addColumn<QString>("piece");
    QTest::addColumn<int>("count");
    // Written out, a piece takes 3 bytes for abc, 9 for the a with its two escapes, and 6 for ş
    // and the emoji. At 341 pieces that makes 1023, 3069 and 2046 bytes, each just short of a
    // multiple of 1024, and at 342 pieces each is just past it.
    for (const int count : {340, 341, 342, 1700}) {
      QTest::addRow("ASCII, %d", count) << QStringLiteral("abc") << count;
      QTest::addRow("escapes, %d", count) << QStringLiteral("a\"\u0001") << count;
      QTest::addRow("Turkish and emoji, %d", count) << QStringLiteral("ş\U0001F600") << count;
    }
  }

  void writtenRowsWriteLongTextsWhole() {
    QFETCH(QString, piece);
    QFETCH(int, count);
    StandInServer stand;
    Database& db = stand.server().db();
    const Params text = {{":text", piece.repeated(count)}};

    Rows written = db.exec(QStringLiteral("SELECT :text AS note"), text);
    Rows read = db.exec(QStringLiteral("SELECT :text AS note WHERE 1"), text);

    QCOMPARE(QString::fromUtf8(dumpJson(writtenRows(written))), QString::fromUtf8(dumpJson(rowsJson(read))));
  }

  // Every row once and in order, the first one too, which the driver reads ahead.
  void writtenRowsHoldEveryRowOnce_data() {
    QTest::addColumn<int>("count");
    for (const int count : {0, 1, 2, 1000}) QTest::addRow("%d rows", count) << count;
  }

  void writtenRowsHoldEveryRowOnce() {
    QFETCH(int, count);
    StandInServer stand;
    Database& db = stand.server().db();
    // The recursion yields 1 before it looks at the count, so with 0 the outer WHERE is what
    // removes that row. Both uses of :count take the one bound value.
    const QString select = QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < :count)"
        " SELECT i AS id, 'Müşteri ' || i AS name FROM n WHERE i <= :count ORDER BY i");
    // Twice through the statement the connection keeps: a list read before leaves nothing behind.
    for (int round = 0; round < 2; ++round) {
      Rows rows = db.exec(select, {{":count", count}});
      const ordered_json list = ordered_json::parse(dumpJson(writtenRows(rows)).toStdString());
      QCOMPARE(int(list.size()), count);
      for (int i = 0; i < count; ++i) {
        // Row i must hold id i + 1: together with the size, this rules out a skipped, repeated or
        // swapped row.
        QCOMPARE(list[size_t(i)]["id"].get<int>(), i + 1);
        QCOMPARE(list[size_t(i)]["name"].get<std::string>(), "Müşteri " + std::to_string(i + 1));
      }
    }
  }

  void bodyMembersAreReadByKind_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("read");  // the value read, or the refusal's message
    QTest::newRow("text") << QByteArray(R"({"v":"Ayşe"})") << "text"
                          << "Ayşe";
    QTest::newRow("text missing") << QByteArray(R"({})") << "text"
                                  << "Değer gerekli.";
    QTest::newRow("text as number") << QByteArray(R"({"v":5})") << "text"
                                    << "Değer geçersiz.";
    QTest::newRow("optional text null") << QByteArray(R"({"v":null})") << "optionalText"
                                        << "absent";
    // A null QString is stored as NULL: what textOr reads is text, also when nothing was sent.
    QTest::newRow("text or empty, missing") << QByteArray(R"({})") << "textOr"
                                            << "[]";
    QTest::newRow("text or empty, null") << QByteArray(R"({"v":null})") << "textOr"
                                         << "[]";
    QTest::newRow("text or empty, empty") << QByteArray(R"({"v":""})") << "textOr"
                                          << "[]";
    QTest::newRow("text or empty, blanks trimmed") << QByteArray(R"({"v":"   "})") << "textOr trimmed"
                                                   << "[]";
    QTest::newRow("text or empty, text") << QByteArray(R"({"v":"Ayşe"})") << "textOr"
                                         << "[Ayşe]";
    QTest::newRow("text or fallback, missing") << QByteArray(R"({})") << "textOr pending"
                                               << "[pending]";
    // Even a null QString as fallback has to come back as empty text, so textOr cannot simply hand
    // the fallback through.
    QTest::newRow("text or a null fallback, missing") << QByteArray(R"({})") << "textOr null fallback"
                                                      << "[]";
    QTest::newRow("text or empty, number") << QByteArray(R"({"v":5})") << "textOr"
                                           << "Değer geçersiz.";
    QTest::newRow("integer") << QByteArray(R"({"v":42})") << "integer"
                             << "42";
    QTest::newRow("integer as text") << QByteArray(R"({"v":" 42 "})") << "integer"
                                     << "42";
    QTest::newRow("integer with fraction") << QByteArray(R"({"v":4.5})") << "integer"
                                           << "Değer geçersiz.";
    QTest::newRow("integer too large") << QByteArray(R"({"v":18446744073709551615})") << "integer"
                                       << "Değer geçersiz.";
    QTest::newRow("optional integer missing") << QByteArray(R"({})") << "optionalInteger"
                                              << "absent";
    QTest::newRow("flag true") << QByteArray(R"({"v":true})") << "flag"
                               << "true";
    QTest::newRow("flag one") << QByteArray(R"({"v":1})") << "flag"
                              << "true";
    QTest::newRow("flag missing keeps fallback") << QByteArray(R"({})") << "flag"
                                                 << "false";
    // Flags take true or the number 1 but not text, although integer does accept " 42 " as text.
    QTest::newRow("flag as text") << QByteArray(R"({"v":"1"})") << "flag"
                                  << "Değer geçersiz.";
    QTest::newRow("amount") << QByteArray(R"({"v":"12,5"})") << "kurus"
                            << "1250";
    QTest::newRow("amount refused") << QByteArray(R"({"v":"12,555"})") << "kurus"
                                    << "Değer geçersiz.";
  }

  void bodyMembersAreReadByKind() {
    QFETCH(QByteArray, body);
    QFETCH(QString, kind);
    QFETCH(QString, read);
    const FieldLabels labels = {{"v", "Değer"}};
    const Body members(ordered_json::parse(body.toStdString()), labels);
    const auto shown = [](const auto& value) { return value ? QString::number(*value) : QStringLiteral("absent"); };
    QString got;
    try {
      if (kind == "text")
        got = members.text("v");
      else if (kind == "optionalText")
        got = members.optionalText("v").value_or(QStringLiteral("absent"));
      else if (kind.startsWith("textOr")) {
        QString text = kind == "textOr pending"         ? members.textOr("v", "pending")
                       : kind == "textOr null fallback" ? members.textOr("v", QString())
                                                        : members.textOr("v");
        if (kind == "textOr trimmed") text = text.trimmed();
        // A null QString compares equal to an empty one, so the last comparison could not tell
        // them apart. The brackets turn empty text into [] and leave null as the word null.
        got = text.isNull() ? QStringLiteral("null") : "[" + text + "]";
      } else if (kind == "integer")
        got = QString::number(members.integer("v"));
      else if (kind == "optionalInteger")
        got = shown(members.optionalInteger("v"));
      else if (kind == "flag")
        got = members.flag("v", false) ? "true" : "false";
      else if (kind == "kurus")
        got = QString::number(members.kurus("v"));
    } catch (const ApiError& error) {
      // A refusal becomes the value compared, so a row expecting a message fails when the member
      // is read after all, and the reverse. The status is checked here because the message alone
      // does not show it.
      QCOMPARE(error.status, 422);
      got = error.message;
    }
    QCOMPARE(got, read);
  }
};

TENVALO_TEST_GUILESS_MAIN(ValuesTest)
#include "values.moc"
