/*
 * Checks that a ClampedLabel limited to three lines, at a width of 300 pixels, shows a fitting
 * text whole and ends a longer one with an ellipsis, while fullText() keeps the original and the
 * height follows the lines shown.
 */
#include "support/runner/test_main.h"
#include "tenvalo_app.h"
#include "ui/elided_label.h"

class ClampedLabelTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { TenvaloApp::prepareApplication(); }

  void atMostThreeLinesTheLastCut_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("cut");
    const QString word = QStringLiteral("kelime ");
    QTest::newRow("short") << "14.03.2025 09:05\nŞampuan al" << 2 << false;
    QTest::newRow("an empty first line") << "\nŞampuan al" << 2 << false;
    QTest::newRow("long text wraps and is cut") << "14.03.2025 09:05\n" + word.repeated(80) << 3 << true;
    QTest::newRow("many short lines") << "a\nb\nc\nd\ne" << 3 << true;
    QTest::newRow("exactly three") << "a\nb\nc" << 3 << false;
  }
  void atMostThreeLinesTheLastCut() {
    QFETCH(QString, text);
    QFETCH(int, lines);
    QFETCH(bool, cut);
    ClampedLabel label(text, 3);
    label.resize(300, 100);
    label.show();
    QVERIFY(QTest::qWaitForWindowExposed(&label));
    // text() holds the lines as shown, and these settle only once the label has its size, hence
    // the wait.
    QTRY_COMPARE(label.text().split('\n').size(), lines);
    QCOMPARE(label.text().endsWith(QChar(0x2026)), cut);
    QCOMPARE(label.fullText(), text);
    for (const QString& line : label.text().split('\n')) QVERIFY(label.fontMetrics().horizontalAdvance(line) <= 300);
    QCOMPARE(label.heightForWidth(300), lines * label.fontMetrics().lineSpacing());
    // Shown lines keep the text's own line breaks: none takes in what follows a break.
    for (const QString& line : label.text().split('\n')) {
      // The ellipsis is not in the source text, so it is taken off before the search. An empty
      // first line passes, since every string contains the empty one.
      const QString bare = line.endsWith(QChar(0x2026)) ? line.chopped(1) : line;
      QVERIFY2(text.contains(bare), qPrintable(bare));
    }
  }
};

TENVALO_TEST_MAIN(ClampedLabelTest)
#include "clamped_label.moc"
