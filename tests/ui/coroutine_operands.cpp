/*
 * Finds co_await operands of a risky shape by reading source text, and fails when the project's
 * own sources hold one. Comments and literals are dropped first; then the scan walks on from each
 * co_await, counting brackets, until the operand ends or a risky character turns up. One test
 * feeds the scan small snippets with the lines it must report, which pins down where an operand
 * ends. The other runs it over the .cpp and .h files of three source directories.
 */
#include "support/runner/test_main.h"
#include "support/source_code.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

namespace {

// Lines of `source` whose co_await operand holds a conditional, a braced list or a lambda: GCC 12
// frees the temporaries of such an operand twice or too early. The operand is read to the end of its
// statement or of the bracket it stands in.
QList<int> riskyAwaitLines(const QString& source) {
  static const QRegularExpression await(QStringLiteral(R"(\bco_await\b)"));
  const QString code = codeOnly(source);
  QList<int> lines;
  for (QRegularExpressionMatchIterator it = await.globalMatch(code); it.hasNext();) {
    const qsizetype start = it.next().capturedEnd();
    int depth = 0;
    bool risky = false;
    for (qsizetype k = start; k < code.size(); ++k) {
      const QChar c = code[k];
      if (c == '(' || c == '[') {
        ++depth;
      } else if (c == ')' || c == ']' || c == '}') {
        // Below zero means that the bracket the await itself stands in has closed. For `!co_await
        // loadDay(day)) { show(a ? b : c); }` the depth goes 1, 0, -1, so the scan stops before
        // the brace and the conditional.
        if (--depth < 0) break;
      } else if (c == '{' || c == '?') {
        risky = true;
        break;
      } else if (depth == 0 && (c == ';' || c == ',')) {
        // A comma ends the operand at depth 0 alone: it does in `f(co_await a(x), b ? c : d)`,
        // while those inside `guarded(this, ...)` are passed over.
        break;
      }
    }
    // The line is that of the co_await, counted from 1, even if the `?` or brace comes lines
    // later. codeOnly has to keep the line breaks for it to fit the source.
    if (risky) lines << int(code.left(start).count('\n')) + 1;
  }
  return lines;
}

}  // namespace

class CoroutineOperandsTest : public QObject {
  Q_OBJECT
 private slots:
  void riskyOperands_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QList<int>>("faulted");
    QTest::newRow("conditional choosing a task")
        << "co_await guarded(this, existing ? client.put(p, b) : client.post(p, b));" << QList<int>{1};
    QTest::newRow("conditional argument on a later line") << "const auto day = co_await guarded(\n"
                                                             "    this, chooseDate(this, first ? from : to));"
                                                          << QList<int>{1};
    QTest::newRow("braced list") << "x();\nco_await guarded(this, client.post(path, {{\u0022k\u0022, v}}));"
                                 << QList<int>{2};
    QTest::newRow("aggregate") << "co_await f(Foo{1, name});" << QList<int>{1};
    QTest::newRow("lambda") << "const bool paid = co_await pay(this, state_, [this] { refresh(); });" << QList<int>{1};
    QTest::newRow("built first") << "QCoro::Task<Json> request = existing ? put() : post();\n"
                                    "const Foo foo{1, name};\n"
                                    "co_await guarded(this, outcomeOf(std::move(request)));\n"
                                    "co_await f(foo);"
                                 << QList<int>{};
    QTest::newRow("question mark in a text")
        << "co_await confirm(this, QStringLiteral(\u0022Silinsin mi? {x}\u0022), '?');" << QList<int>{};
    QTest::newRow("conditional in a comment")
        << "co_await load(); /* a ? b : c */ co_await f(a); // {x}" << QList<int>{};
    QTest::newRow("await inside a condition") << "if (!co_await loadDay(day)) { show(a ? b : c); }" << QList<int>{};
    // The conditional picks by the awaited value, but the scan knows no operator precedence, so
    // the line is reported all the same.
    QTest::newRow("conditional on the awaited value") << "co_return co_await open(d) == 1 ? 2 : 3;" << QList<int>{1};
    QTest::newRow("second await of a call") << "f(co_await a(x), b ? c : d);" << QList<int>{};
  }
  void riskyOperands() {
    QFETCH(QString, code);
    QFETCH(QList<int>, faulted);
    QCOMPARE(riskyAwaitLines(code), faulted);
  }

  // What new code keeps to as well: a conditional, braced or lambda argument is a named local
  // before the await.
  void theSourcesBuildRiskyOperandsFirst() {
    QStringList found;
    int awaiting = 0;
    for (const char* dir : {"app", "server", "tests"}) {
      const QString root = QStringLiteral(TENVALO_SOURCE_DIR "/") + dir;
      for (QDirIterator it(root, {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString path = it.next();
        // The compiler's reproducer writes them on purpose.
        if (path.endsWith(QStringLiteral("tests/unit/coawait_operands.cpp"))) continue;
        QFile file(path);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
        const QString source = QString::fromUtf8(file.readAll());
        if (source.contains(QStringLiteral("co_await"))) ++awaiting;
        // sizeof counts the terminating zero, which makes up for the slash after the root: for
        // "/src" it is 5, and /src/app/a.cpp is listed as app/a.cpp.
        for (int line : riskyAwaitLines(source))
          found << QStringLiteral("%1:%2").arg(path.mid(qsizetype(sizeof(TENVALO_SOURCE_DIR)))).arg(line);
      }
    }
    // Without this, a source directory in which nothing is found would pass the test.
    QVERIFY(awaiting > 50);
    QVERIFY2(found.isEmpty(), qPrintable(found.join('\n')));
  }
};

TENVALO_TEST_GUILESS_MAIN(CoroutineOperandsTest)
#include "coroutine_operands.moc"
