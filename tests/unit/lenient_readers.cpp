/*
 * Pins down how loosely typed JSON fields and typed form input are turned into texts, numbers,
 * flags, record lists and money. The JSON readers answer a missing or unfit field with an empty
 * result instead of failing, and parsing itself refuses text nested too deeply. Money is held as
 * whole kuruş, rounded half away from zero, and formatted from there with Turkish separators.
 * Typed input comes back with a status that tells an empty field from an invalid one.
 */
#include "core/json.h"
#include "core/money.h"
#include "support/runner/test_main.h"

#include <limits>

class LenientReaders : public QObject {
  Q_OBJECT
 private slots:
  // A number's text form has neither a needless fraction nor an exponent: 12.0 gives "12" and
  // 0.00001 is written out. Null and a missing field both give an empty text, so a caller cannot
  // tell them apart here.
  void textForm_data() {
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("expected");
    QTest::newRow("text") << R"({"v":"Ayşe"})"
                          << "Ayşe";
    QTest::newRow("integer") << R"({"v":42})"
                             << "42";
    QTest::newRow("negative") << R"({"v":-7})"
                              << "-7";
    QTest::newRow("whole float") << R"({"v":12.0})"
                                 << "12";
    QTest::newRow("decimal") << R"({"v":0.1})"
                             << "0.1";
    QTest::newRow("tiny decimal no exponent") << R"({"v":0.00001})"
                                              << "0.00001";
    QTest::newRow("true") << R"({"v":true})"
                          << "true";
    QTest::newRow("null") << R"({"v":null})"
                          << "";
    QTest::newRow("missing") << R"({})"
                             << "";
  }
  void textForm() {
    QFETCH(QString, json);
    QFETCH(QString, expected);
    QCOMPARE(json::text(*json::parse(json.toUtf8()), "v"), expected);
  }

  // A number sent as text counts as a number, but a fraction is never cut down to an integer: 3.5
  // and "12.5" are decimals only. A boolean is neither.
  void integersAndDecimals_data() {
    QTest::addColumn<QString>("json");
    QTest::addColumn<bool>("isInteger");
    QTest::addColumn<qint64>("integer");
    QTest::addColumn<bool>("isDecimal");
    QTest::addColumn<double>("decimal");
    QTest::newRow("number") << R"({"v":5})" << true << qint64(5) << true << 5.0;
    QTest::newRow("text of number") << R"({"v":"25"})" << true << qint64(25) << true << 25.0;
    QTest::newRow("decimal text") << R"({"v":"12.5"})" << false << qint64(0) << true << 12.5;
    QTest::newRow("float is not whole") << R"({"v":3.5})" << false << qint64(0) << true << 3.5;
    QTest::newRow("word") << R"({"v":"abc"})" << false << qint64(0) << false << 0.0;
    QTest::newRow("null") << R"({"v":null})" << false << qint64(0) << false << 0.0;
    QTest::newRow("boolean") << R"({"v":true})" << false << qint64(0) << false << 0.0;
  }
  void integersAndDecimals() {
    QFETCH(QString, json);
    QFETCH(bool, isInteger);
    QFETCH(qint64, integer);
    QFETCH(bool, isDecimal);
    QFETCH(double, decimal);
    const Json v = *json::parse(json.toUtf8());
    QCOMPARE(json::integer(v, "v").has_value(), isInteger);
    // The reader is dereferenced only where a value is expected; the zeros in the other rows are
    // fillers.
    if (isInteger) QCOMPARE(*json::integer(v, "v"), integer);
    QCOMPARE(json::decimal(v, "v").has_value(), isDecimal);
    if (isDecimal) QCOMPARE(*json::decimal(v, "v"), decimal);
  }

  // By default only true and the number 1 set a flag. The third argument also admits the text "1",
  // but not the text "true".
  void flags_data() {
    QTest::addColumn<QString>("json");
    QTest::addColumn<bool>("plain");
    QTest::addColumn<bool>("textOneCounts");
    QTest::newRow("true") << R"({"v":true})" << true << true;
    QTest::newRow("one") << R"({"v":1})" << true << true;
    QTest::newRow("text one") << R"({"v":"1"})" << false << true;
    QTest::newRow("zero") << R"({"v":0})" << false << false;
    QTest::newRow("two") << R"({"v":2})" << false << false;
    QTest::newRow("text true") << R"({"v":"true"})" << false << false;
    QTest::newRow("missing") << R"({})" << false << false;
  }
  void flags() {
    QFETCH(QString, json);
    QFETCH(bool, plain);
    QFETCH(bool, textOneCounts);
    const Json v = *json::parse(json.toUtf8());
    QCOMPARE(json::flag(v, "v"), plain);
    QCOMPARE(json::flag(v, "v", true), textOneCounts);
  }

  // Entries that are not objects are dropped and the rest move up, so index 1 holds the record
  // with id 3, which stood fifth. A null, a lone object or a missing field gives an empty list.
  void listsSkipWhatIsNotARecord() {
    const Json v = *json::parse(R"({"a":[{"id":1},2,"x",null,{"id":3}],"b":null,"c":{"id":1}})");
    QCOMPARE(json::objects(v, "a").size(), size_t(2));
    QCOMPARE(json::text(json::objects(v, "a")[1], "id"), QString("3"));
    QVERIFY(json::objects(v, "b").empty());
    QVERIFY(json::objects(v, "c").empty());
    QVERIFY(json::objects(v, "missing").empty());
    // Taken from a reply no longer needed, the same records come out.
    QCOMPARE(json::dump(json::objects(Json(v), "a")), json::dump(json::objects(v, "a")));
    QVERIFY(json::objects(Json(v), "b").empty());
    QVERIFY(json::objects(Json(v), "c").empty());
    QVERIFY(json::objects(Json::array(), "a").empty());
  }

  // Asking an array or a bare text for a field gives the same empty result as a missing field.
  void readersToleratesNonObjects() {
    QCOMPARE(json::text(Json::array(), "v"), QString());
    QVERIFY(!json::integer(Json("x"), "v"));
  }

  void nestingDeeperThan128IsRefused_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("parses");
    const auto arrays = [](int depth) { return QByteArray(depth, '[') + QByteArray(depth, ']'); };
    // A depth of 2 gives {"a":{"a":1}}; the innermost value adds no level.
    const auto objects = [](int depth) { return QByteArray("{\"a\":").repeated(depth) + "1" + QByteArray(depth, '}'); };
    QTest::newRow("128 arrays") << arrays(128) << true;
    QTest::newRow("129 arrays") << arrays(129) << false;
    QTest::newRow("128 objects") << objects(128) << true;
    QTest::newRow("129 objects") << objects(129) << false;
    // The object around 128 arrays is level 1, which brings the depth to 129.
    QTest::newRow("arrays and objects count together") << "{\"a\":" + arrays(128) + "}" << false;
    QTest::newRow("200000 arrays") << arrays(200000) << false;
    // Depth is the deepest point, not a sum: the outer array plus 127 makes exactly 128, although
    // the text opens 255 arrays.
    QTest::newRow("side by side is not deeper") << "[" + arrays(127) + "," + arrays(127) + "]" << true;
    QTest::newRow("brackets inside a text do not count") << "{\"v\":\"" + QByteArray(1000, '[') + "\"}" << true;
    QTest::newRow("an escaped quote does not end the text") << "{\"v\":\"\\\"" + QByteArray(1000, '{') + "\"}" << true;
  }
  void nestingDeeperThan128IsRefused() {
    QFETCH(QByteArray, text);
    QFETCH(bool, parses);
    QCOMPARE(json::parse(text).has_value(), parses);
  }

  void liraFormat_data() {
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("expected");
    QTest::newRow("grouping and two decimals") << 1234.5 << "₺1.234,50";
    QTest::newRow("zero") << 0.0 << "₺0,00";
    QTest::newRow("negative") << -75.0 << "-₺75,00";
    QTest::newRow("million") << 1000000.0 << "₺1.000.000,00";
    QTest::newRow("twelve") << 12.0 << "₺12,00";
    QTest::newRow("rounds down") << 1234567.891 << "₺1.234.567,89";
    // The nearest double to 2.675 lies slightly below it, so rounding the stored value would give
    // 2,67. The expected result follows the decimal as written; 1.005 is the same case.
    QTest::newRow("half away from zero") << 2.675 << "₺2,68";
    QTest::newRow("half of a cent as written") << 1.005 << "₺1,01";
    QTest::newRow("negative half") << -0.125 << "-₺0,13";
    QTest::newRow("carry into thousands") << 999.999 << "₺1.000,00";
    // A negative amount that rounds to zero loses its minus sign.
    QTest::newRow("negative rounds to zero") << -0.001 << "₺0,00";
    QTest::newRow("negative thousands") << -1234.5 << "-₺1.234,50";
  }
  void liraFormat() {
    QFETCH(double, amount);
    QFETCH(QString, expected);
    QCOMPARE(lira(amount), expected);
    // The leading :: is needed because this slot has the same name as the function and would hide
    // it. The call returns a formatter for the given number of decimals, and with 2 it must agree
    // with lira().
    QCOMPARE(::liraFormat(2)(amount), expected);
    // Read into kuruş first, an amount shows the same.
    QCOMPARE(lira(kurusOf(amount)), expected);
  }

  void kurusOfLira_data() {
    QTest::addColumn<double>("lira");
    QTest::addColumn<qint64>("kurus");
    QTest::newRow("whole lira") << 12.0 << qint64(1200);
    QTest::newRow("two decimals") << 1234567.89 << qint64(123456789);
    QTest::newRow("half away from zero") << 2.675 << qint64(268);
    QTest::newRow("half as written, not as stored") << 1.005 << qint64(101);
    QTest::newRow("negative half away from zero") << -0.125 << qint64(-13);
    QTest::newRow("below half a kuruş") << 0.004999 << qint64(0);
    QTest::newRow("negative below half a kuruş") << -0.001 << qint64(0);
    // NaN and the infinities have no kuruş value and become 0, whereas a finite amount too large
    // for 64 bits stops at the nearest limit.
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << qint64(0);
    QTest::newRow("infinite") << -std::numeric_limits<double>::infinity() << qint64(0);
    QTest::newRow("beyond kuruş") << 1e30 << std::numeric_limits<qint64>::max();
    QTest::newRow("beyond kuruş below zero") << -1e30 << std::numeric_limits<qint64>::min();
  }
  void kurusOfLira() {
    QFETCH(double, lira);
    QFETCH(qint64, kurus);
    // The column variable hides the lira() function inside this slot.
    QCOMPARE(kurusOf(lira).value, kurus);
  }

  void percentOfKurus_data() {
    QTest::addColumn<qint64>("amount");
    QTest::addColumn<double>("rate");
    QTest::addColumn<qint64>("part");
    QTest::newRow("whole") << qint64(15075) << 20.0 << qint64(3015);
    QTest::newRow("rounds down") << qint64(1999) << 18.0 << qint64(360);
    // 10 percent of 35 kuruş is 3.5, which goes up to 4; the negative row mirrors it to -4. In the
    // last row 8.5 percent of 1250 is 106.25, which gives 106.
    QTest::newRow("half a kuruş up") << qint64(35) << 10.0 << qint64(4);
    QTest::newRow("half a kuruş away from zero") << qint64(-35) << 10.0 << qint64(-4);
    QTest::newRow("rate with decimals") << qint64(1250) << 8.5 << qint64(106);
  }
  void percentOfKurus() {
    QFETCH(qint64, amount);
    QFETCH(double, rate);
    QFETCH(qint64, part);
    QCOMPARE(percentOf(Kurus(amount), rate).value, part);
  }

  void liraFormatOfKurus_data() {
    QTest::addColumn<int>("decimals");
    QTest::addColumn<qint64>("kurus");
    QTest::addColumn<QString>("expected");
    QTest::newRow("twelve") << 2 << qint64(1200) << "₺12,00";
    QTest::newRow("millions") << 2 << qint64(123456789) << "₺1.234.567,89";
    QTest::newRow("one kuruş") << 2 << qint64(1) << "₺0,01";
    QTest::newRow("negative") << 2 << qint64(-7500) << "-₺75,00";
    QTest::newRow("zero") << 2 << qint64(0) << "₺0,00";
    // The lowest 64-bit value has no positive counterpart in qint64, so simply negating it before
    // printing the digits would overflow.
    QTest::newRow("lowest kuruş") << 2 << std::numeric_limits<qint64>::min() << "-₺92.233.720.368.547.758,08";
    // -250 kuruş is -2.5 lira, and the half goes away from zero to -3. The next row, -0.49 lira,
    // becomes a plain zero without a sign.
    QTest::newRow("no decimals, half away from zero") << 0 << qint64(-250) << "-₺3";
    QTest::newRow("no decimals, below half") << 0 << qint64(-49) << "₺0";
    // Digits finer than a kuruş are filled with zeros: 1 kuruş is 0,010.
    QTest::newRow("three decimals") << 3 << qint64(1) << "₺0,010";
  }
  void liraFormatOfKurus() {
    QFETCH(int, decimals);
    QFETCH(qint64, kurus);
    QFETCH(QString, expected);
    QCOMPARE(::liraFormat(decimals)(Kurus(kurus)), expected);
    // lira() has a fixed form with two decimals, so only those rows can be compared with it.
    if (decimals == 2) QCOMPARE(lira(Kurus(kurus)), expected);
  }

  void typedAmounts_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("status");
    QTest::addColumn<double>("value");
    QTest::newRow("empty keeps the default") << "  " << int(TypedAmount::Empty) << 0.0;
    QTest::newRow("plain") << "150" << int(TypedAmount::Ok) << 150.0;
    QTest::newRow("comma decimals") << " 12,5 " << int(TypedAmount::Ok) << 12.5;
    QTest::newRow("dot decimals") << "12.5" << int(TypedAmount::Ok) << 12.5;
    // Once a comma is present it marks the decimals and the dots are grouping: "1.250,50" is
    // 1250.5.
    QTest::newRow("display form") << "1.250,50" << int(TypedAmount::Ok) << 1250.5;
    QTest::newRow("display form millions") << "1.000.000,00" << int(TypedAmount::Ok) << 1000000.0;
    // Without a comma a dot is the decimal point, so "15.000" reads as 15, not fifteen thousand.
    QTest::newRow("dots only keep the plain rule") << "15.000" << int(TypedAmount::Ok) << 15.0;
    QTest::newRow("letters refused") << "12a" << int(TypedAmount::Invalid) << 0.0;
    QTest::newRow("two commas refused") << "1,2,3" << int(TypedAmount::Invalid) << 0.0;
    QTest::newRow("currency sign refused") << "₺100" << int(TypedAmount::Invalid) << 0.0;
  }
  void typedAmounts() {
    QFETCH(QString, typed);
    QFETCH(int, status);
    QFETCH(double, value);
    const TypedAmount a = readTypedAmount(typed);
    QCOMPARE(int(a.status), status);
    // The value is checked only for an accepted amount; what it holds otherwise is left open here.
    if (a.status == TypedAmount::Ok) QCOMPARE(a.value, value);
  }

  // Whole numbers take no separators at all: "1.440" is refused rather than read as 1440 or 1.44.
  // Spaces around the digits are ignored and a minus sign is accepted, so limiting the range is up
  // to the caller.
  void typedWholes_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("status");
    QTest::addColumn<qint64>("value");
    QTest::newRow("empty keeps the default") << " " << int(TypedAmount::Empty) << qint64(0);
    QTest::newRow("digits") << " 45 " << int(TypedAmount::Ok) << qint64(45);
    QTest::newRow("zero") << "0" << int(TypedAmount::Ok) << qint64(0);
    QTest::newRow("negative sent as typed") << "-5" << int(TypedAmount::Ok) << qint64(-5);
    QTest::newRow("fraction refused") << "30.5" << int(TypedAmount::Invalid) << qint64(0);
    QTest::newRow("comma fraction refused") << "30,5" << int(TypedAmount::Invalid) << qint64(0);
    QTest::newRow("thousands dot refused") << "1.440" << int(TypedAmount::Invalid) << qint64(0);
    QTest::newRow("letters refused") << "45dk" << int(TypedAmount::Invalid) << qint64(0);
  }
  void typedWholes() {
    QFETCH(QString, typed);
    QFETCH(int, status);
    QFETCH(qint64, value);
    const TypedWhole w = readTypedWhole(typed);
    QCOMPARE(int(w.status), status);
    // Unlike the amounts above, the value is compared for every status, so an empty or refused
    // input must leave it at 0.
    QCOMPARE(w.value, value);
  }

  // Outer blanks go and inner ones stay. A text of blanks alone, tabs included, becomes JSON null
  // rather than an empty text.
  void optionalTexts() {
    QVERIFY(json::trimmedOrNull(QStringLiteral("  a b ")) == Json("a b"));
    QVERIFY(json::trimmedOrNull(QStringLiteral(" \t ")).is_null());
  }
};

TENVALO_TEST_GUILESS_MAIN(LenientReaders)
#include "lenient_readers.moc"
