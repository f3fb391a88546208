/*
 * Reads the sources under app/views and app/ui as text and reports each co_await that goes around
 * awaiting(widget, task). strayAwaitLines holds the rules: it takes the file without its comments
 * and texts, gathers the coroutines the file defines as class members, and judges each co_await by
 * the name that follows it. The data rows pin these rules on short snippets, and the last test
 * applies the same function to the real tree. A changed rule therefore has to satisfy both.
 */
#include "support/runner/test_main.h"
#include "support/source_code.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

namespace {

// The kit's modal helpers: they resume when their dialog finishes or goes, and touch only what they
// still hold through a QPointer. The kit's other modal helpers (confirm, date and time pickers,
// chooser) await them directly; their callers guard.
const QStringList kModalHelpers = {"openModal", "openModalOnce", "openDismissible", "dialogFinished"};

// The coroutines a file defines as members of its classes (`QCoro::Task<T> Class::name(`).
QSet<QString> memberTasks(const QString& code) {
  // The part in angle brackets may hold nested templates and line breaks but stops at a semicolon
  // or an opening brace, so a match cannot run on into another statement. "QCoro::Task<bool>
  // Page::openForm(" yields openForm; "QCoro::Task<Load> fetchBoth(" has no class before the name
  // and yields nothing.
  static const QRegularExpression defined(QStringLiteral(R"(\bTask<[^;{]*>\s+\w+::(\w+)\s*\()"));
  QSet<QString> names;
  // Only the bare name is kept, so a file with several classes pools the names of all of them.
  for (QRegularExpressionMatchIterator it = defined.globalMatch(code); it.hasNext();) names.insert(it.next().captured(1));
  return names;
}

// Lines of a views/ or ui/ file (`rel`, below app/) with a co_await that is not the entry point
// (`awaiting(widget, task)`), a member coroutine of the file's own classes, or, in the kit, one of
// its modal helpers. ui/modal.cpp is those helpers and awaits the dialog itself.
QList<int> strayAwaitLines(const QString& rel, const QString& source) {
  if (rel == QStringLiteral("ui/modal.cpp")) return {};
  // Group 1 is an optional "this->", group 2 the first name after it, group 3 the bracket if it
  // follows that name directly. For "co_await client.get(" the name is client and group 3 is
  // empty.
  static const QRegularExpression await(QStringLiteral(R"(\bco_await\s+(this\s*->\s*)?(\w+)\s*(\(?))"));
  // Line numbers are counted in this stripped text, so they fit the source only as long as
  // codeOnly keeps the line breaks.
  const QString code = codeOnly(source);
  const QSet<QString> members = memberTasks(code);
  const bool kit = rel.startsWith(QStringLiteral("ui/"));
  QList<int> lines;
  for (QRegularExpressionMatchIterator it = await.globalMatch(code); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    const QString name = m.captured(2);
    const bool throughThis = !m.captured(1).isEmpty();
    // `a.b(`, `a->b(` or `a::b(` is no call of the name itself.
    const bool call = !m.captured(3).isEmpty();
    // Starts as false, so a form that no branch below knows is reported.
    bool sound = false;
    // This branch settles the name awaiting for good: "this->awaiting(" is reported even if the
    // file had a member coroutine of that name.
    if (call && name == QStringLiteral("awaiting"))
      sound = !throughThis;
    else if (call && members.contains(name))
      sound = true;
    else if (call && kit && !throughThis && kModalHelpers.contains(name))
      sound = true;
    if (!sound) lines << int(code.left(m.capturedStart()).count('\n')) + 1;
  }
  return lines;
}

}  // namespace

class ViewAwaitsTest : public QObject {
  Q_OBJECT
 private slots:
  // The path in each row matters as much as the code, since it decides whether the modal helpers
  // are allowed.
  void strayAwaits_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QList<int>>("faulted");
    const QString member = "QCoro::Task<void> Page::load() {}\nQCoro::Task<bool> Page::openForm(int id) {}\n";
    QTest::newRow("the entry point") << "views/stock/brands_screen.cpp"
                                     << "x();\nconst bool saved = co_await awaiting(this, showForm(auth_, this));"
                                     << QList<int>{};
    QTest::newRow("the entry point on a later line")
        << "views/stock/brands_screen.cpp" << "const Outcome<Json> reply =\n    co_await\n  awaiting(this, std::move(t));"
        << QList<int>{};
    QTest::newRow("the widget's own coroutines")
        << "views/stock/brands_screen.cpp"
        << member + "QCoro::Task<void> Page::start() {\n  co_await load();\n  if (a) co_await this->openForm(1);\n}"
        << QList<int>{};
    QTest::newRow("the former guard") << "views/stock/brands_screen.cpp"
                                      << "co_await guarded(this, load());" << QList<int>{1};
    QTest::newRow("a bare call of the client")
        << "views/sales/invoices_screen.cpp" << member + "co_await load();\nconst Json r = co_await client.get(this, p);"
        << QList<int>{4};
    QTest::newRow("a task kept in a local") << "ui/form_save.h" << "x();\nco_await std::move(sending);"
                                            << QList<int>{2};
    QTest::newRow("a child's coroutine") << "views/staff/staff_screen.cpp"
                                         << member + "co_await frame_->load();" << QList<int>{3};
    // The rule reads the name before the dot, here dialog, so sharing the name load with a member
    // does not excuse it.
    QTest::newRow("another object's coroutine of the same name")
        << "views/staff/staff_screen.cpp" << member + "co_await dialog.load();" << QList<int>{3};
    QTest::newRow("a free coroutine of the file") << "views/calendar/appointments_screen.cpp"
                                                  << "QCoro::Task<Load> fetchBoth(ApiClient& c) {}\n"
                                                     "co_await fetchBoth(client);"
                                                  << QList<int>{2};
    QTest::newRow("a modal helper in a view") << "views/stock/named_record_screen.cpp"
                                              << "const int result = co_await openModal(dialog);" << QList<int>{1};
    QTest::newRow("a modal helper in the kit") << "ui/confirm_dialog.cpp"
                                               << "co_return co_await openDismissible(dialog) == QDialog::Accepted;"
                                               << QList<int>{};
    QTest::newRow("the modal helpers themselves")
        << "ui/modal.cpp" << "co_return co_await DialogAwaiter(dialog);\nco_await std::move(finished);" << QList<int>{};
    QTest::newRow("words in comments and texts")
        << "views/stock/brands_screen.cpp"
        << "// co_await guarded(this, load());\nshow(QStringLiteral(\u0022co_await x\u0022));" << QList<int>{};
    QTest::newRow("the entry point through another object")
        << "views/stock/brands_screen.cpp" << "co_await this->awaiting(this, load());" << QList<int>{1};
  }
  void strayAwaits() {
    QFETCH(QString, file);
    QFETCH(QString, code);
    QFETCH(QList<int>, faulted);
    QCOMPARE(strayAwaitLines(file, code), faulted);
  }

  void theViewsAwaitOnlyThroughTheEntryPoint() {
    const QDir app(QStringLiteral(TENVALO_SOURCE_DIR "/app"));
    QStringList found;
    int awaiting = 0;
    for (const char* dir : {"views", "ui"}) {
      for (QDirIterator it(app.filePath(dir), {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories);
           it.hasNext();) {
        const QString path = it.next();
        // Relative to app/, because strayAwaitLines tests for the "ui/" prefix and the exact path
        // "ui/modal.cpp".
        const QString rel = app.relativeFilePath(path);
        QFile file(path);
        // A file that cannot be opened fails the test instead of passing as one without strays.
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
        const QString source = QString::fromUtf8(file.readAll());
        if (source.contains(QStringLiteral("co_await"))) ++awaiting;
        for (int line : strayAwaitLines(rel, source)) found << QStringLiteral("%1:%2").arg(rel).arg(line);
      }
    }
    // Keeps the test from passing on nothing: with a wrong folder or filter no file would be read
    // and found would stay empty.
    QVERIFY(awaiting > 40);
    // The strays of all files are gathered first, so one failed run lists every one of them as
    // path and line.
    QVERIFY2(found.isEmpty(), qPrintable(found.join('\n')));
  }
};

TENVALO_TEST_GUILESS_MAIN(ViewAwaitsTest)
#include "view_awaits.moc"
