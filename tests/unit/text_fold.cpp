// The app's one case rule for the filters it runs itself, the server's: what a typed text finds.
#include "text_fold.h"

#include "support/runner/test_main.h"

// Each row goes through the path a filter takes: the typed text is folded first, then looked for
// in the unfolded text, which holds() must fold by the same rule.
class TextFoldTest : public QObject {
  Q_OBJECT
 private slots:
  void aTypedTextFinds_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("found");
    QTest::newRow("lower finds dotted capitals") << "SAÇ KESİMİ ÖZEL" << "kesim" << true;
    QTest::newRow("capitals find dotted capitals") << "SAÇ KESİMİ ÖZEL" << "KESİM" << true;
    QTest::newRow("dotted capital in the text") << "İrem Yılmaz" << "irem" << true;
    QTest::newRow("plain capital typed") << "İrem Yılmaz" << "IREM" << true;
    QTest::newRow("dotted capital typed") << "irem" << "İREM" << true;
    // The combining dot stands between i and r, so folding has to drop it or "irem" would not be
    // found.
    QTest::newRow("combining dot after i") << QString::fromUtf8("i\u0307rem") << "irem" << true;
    QTest::newRow("letters beyond ASCII") << "ÇAĞLA ŞAHİN" << "çağla şahin" << true;
    QTest::newRow("Greek") << "ΣΑΛΌΝΙ" << "σαλόνι" << true;
    QTest::newRow("beyond the basic plane") << QString::fromUtf8("\U00010400") << QString::fromUtf8("\U00010428") << true;
    QTest::newRow("dotless i stays its own letter") << "IŞIK" << "ışık" << false;
    QTest::newRow("other text") << "Manikür" << "pedikür" << false;
  }
  void aTypedTextFinds() {
    QFETCH(QString, text);
    QFETCH(QString, typed);
    QFETCH(bool, found);
    QCOMPARE(textfold::holds(text, textfold::folded(typed)), found);
  }
};

TENVALO_TEST_APPLESS_MAIN(TextFoldTest)
#include "text_fold.moc"
