// The nesting scan the app runs before parsing a reply and the stand-in runs before parsing a body.
#include "json_nesting.h"

#include "support/runner/test_main.h"

// The scan works on raw bytes and counts open brackets and braces outside quoted texts. The answer
// is true only once the depth passes the limit; reaching it is still allowed.
class JsonNestingTest : public QObject {
  Q_OBJECT
 private slots:
  void deeperThanTheLimit_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("limit");
    QTest::addColumn<bool>("deeper");
    QTest::newRow("empty text") << QByteArray() << 0 << false;
    QTest::newRow("a bare value at limit 0") << QByteArray("12") << 0 << false;
    QTest::newRow("one array at limit 0") << QByteArray("[]") << 0 << true;
    // Array, object, array make depth 3, equal to the limit. The next row adds one array and
    // reaches 4.
    QTest::newRow("at the limit") << QByteArray("[{\"a\":[1]}]") << 3 << false;
    QTest::newRow("one past the limit") << QByteArray("[{\"a\":[[1]]}]") << 3 << true;
    QTest::newRow("siblings do not add up") << QByteArray("[[1],[2],{\"a\":3}]") << 2 << false;
    QTest::newRow("an unclosed nesting counts") << QByteArray("[[[") << 2 << true;
    QTest::newRow("brackets in a text") << QByteArray("[\"[[[{{{\"]") << 1 << false;
    QTest::newRow("an escaped quote keeps the text open") << QByteArray("[\"\\\"[[[[\"]") << 1 << false;
    // The bytes hold two backslashes and then a quote, so the quote closes the text and the arrays
    // after it count: depth 3 against 2.
    QTest::newRow("an escaped backslash ends the text") << QByteArray("[\"\\\\\",[[1]]]") << 2 << true;
    QTest::newRow("stray closers do not go below zero") << QByteArray("]]][[") << 1 << true;
    // Were the count to fall to -5 on the closers, six openers would only reach 1 and slip under
    // the limit of 5.
    QTest::newRow("stray closers buy no room") << QByteArray("}}}}}" + QByteArray(6, '[')) << 5 << true;
    QTest::newRow("100000 deep") << QByteArray(100000, '[') + QByteArray(100000, ']') << 128 << true;
  }
  void deeperThanTheLimit() {
    QFETCH(QByteArray, text);
    QFETCH(int, limit);
    QFETCH(bool, deeper);
    QCOMPARE(jsonnesting::deeperThan(text, limit), deeper);
  }
};

TENVALO_TEST_APPLESS_MAIN(JsonNestingTest)
#include "json_nesting.moc"
