// The tests wait for what they check, on the suite's one limit (support/wait_limit.h): a test that
// sleeps a fixed time, or waits on a limit of its own, passes on a quiet machine and fails on a
// loaded one.
#include "support/runner/test_main.h"
#include "support/source_code.h"
#include "support/test_env.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// The waits the tests' folders refuse, "path:line what", below `testsDir`:
// - a fixed sleep (QTest::qWait, qSleep), anywhere;
// - a QTRY_* with a limit of its own, anywhere but in the header that sets the suite's limit;
// - QTest::qWaitFor in a test file (the support helpers pass their limit on; tests use testenv::waitFor).
// The benchmarks time code and the Windows host's tests run in a process of their own: not read.
QStringList waitFaults(const QString& testsDir, int* filesRead = nullptr) {
  static const QRegularExpression sleep(QStringLiteral(R"(\b(qWait|qSleep)\s*\()"));
  static const QRegularExpression ownLimit(QStringLiteral(R"(\bQTRY_\w+_WITH_TIMEOUT\s*\()"));
  static const QRegularExpression rawWaitFor(QStringLiteral(R"(\bqWaitFor\s*\()"));
  QStringList faults;
  const QDir root(testsDir);
  int files = 0;
  for (QDirIterator it(testsDir, {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
    const QString path = it.next();
    const QString rel = root.relativeFilePath(path);
    const QString folder = rel.section('/', 0, 0);
    if (folder == "bench" || folder == "host" || !rel.contains('/')) continue;
    const bool limitHeader = rel == "support/wait_limit.h";
    const bool testFile = folder != "support";
    const bool read = forEachCodeLine(path, rel, [&](const QString& where, const QString& line) {
      if (sleep.match(line).hasMatch()) faults << where + QStringLiteral(" a fixed sleep");
      if (!limitHeader && ownLimit.match(line).hasMatch()) faults << where + QStringLiteral(" a limit of its own");
      if (testFile && rawWaitFor.match(line).hasMatch()) faults << where + QStringLiteral(" QTest::qWaitFor");
    });
    if (!read)
      faults << rel + QStringLiteral(" unreadable");
    else
      ++files;
  }
  if (filesRead) *filesRead = files;
  return faults;
}

}  // namespace

class TestWaitsTest : public QObject {
  Q_OBJECT
 private slots:
  void theTestsWaitOnTheSuiteLimit() {
    int files = 0;
    const QStringList faults = waitFaults(QStringLiteral(TENVALO_SOURCE_DIR "/tests"), &files);
    QVERIFY(files > 100);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
  }

  void fixtureFaults_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QStringList>("faulted");
    // The refused names are split here, so this file does not refuse itself.
    const QString qWait = QStringLiteral("QTest::q") + "Wait";
    const QString withTimeout = QStringLiteral("QTRY_VERIFY_WITH") + "_TIMEOUT";
    const QString waitFor = QStringLiteral("QTest::q") + "WaitFor";
    QTest::newRow("a sleep in a ui test") << "ui/notes_screen.cpp"
                                          << "  x();\n  " + qWait + "(50);\n"
                                          << QStringList{"ui/notes_screen.cpp:2 a fixed sleep"};
    QTest::newRow("a sleep in support") << "support/ui/soak.cpp" << qWait + " (10);\n"
                                        << QStringList{"support/ui/soak.cpp:1 a fixed sleep"};
    QTest::newRow("a short limit of its own") << "e2e/cash_desk.cpp" << withTimeout + "(!sale,\n    10000);\n"
                                              << QStringList{"e2e/cash_desk.cpp:1 a limit of its own"};
    QTest::newRow("the suite's own limit") << "support/wait_limit.h"
                                           << "#define QTRY_VERIFY(expr) " + withTimeout + "(expr, limit)\n"
                                           << QStringList{};
    QTest::newRow("a raw wait in a test") << "unit/api_client.cpp"
                                          << "QVERIFY(" + waitFor + "([] { return x; }));\n"
                                          << QStringList{"unit/api_client.cpp:1 QTest::qWaitFor"};
    QTest::newRow("a raw wait in support") << "support/test_env.cpp" << waitFor + "(done, timeoutMs);\n"
                                           << QStringList{};
    QTest::newRow("waits that hold") << "server/cli.cpp"
                                     << "QTRY_COMPARE(x, 1);\ntestenv::waitFor([] { return y; });\n"
                                        "QVERIFY(" +
                                            qWait + "ForWindowExposed(&w));\n"
                                     << QStringList{};
    QTest::newRow("a sleep in a comment") << "ui/view_kit.cpp"
                                          << "// no " + qWait + "(50) here\n"
                                          << QStringList{};
    QTest::newRow("a benchmark's pause") << "bench/startup.cpp" << qWait + "(100);\n" << QStringList{};
  }
  void fixtureFaults() {
    QFETCH(QString, file);
    QFETCH(QString, code);
    QFETCH(QStringList, faulted);
    QTemporaryDir tests;
    QVERIFY(tests.isValid());
    // A sound neighbour, so a fault found there would show the scan reading the wrong file.
    QVERIFY(testenv::writeTree(
        tests.path(), {{QStringLiteral("ui/login_screen.cpp"), "QTRY_VERIFY(shown);\n"}, {file, code.toUtf8()}}));
    int files = 0;
    QCOMPARE(waitFaults(tests.path(), &files), faulted);
    QCOMPARE(files, file.startsWith("bench/") ? 1 : 2);
  }
};

TENVALO_TEST_GUILESS_MAIN(TestWaitsTest)
#include "test_waits.moc"
