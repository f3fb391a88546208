/*
 * Reads the app's C++ sources as text and fails when an include, a type name or a drop-down breaks
 * the layer rules. layerFaults derives a file's layer and area from its path relative to the
 * scanned root, then tests the file's lines against the rules for that place. The scan runs on the
 * real app folder, where no fault may remain, and on a small temporary tree per fixture row, where
 * exactly the listed lines must be refused. Both uses depend on the widget header names that
 * initTestCase collects from the installed Qt beforehand.
 */
#include "support/runner/test_main.h"
#include "support/source_code.h"
#include "support/test_env.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLibraryInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

namespace {

// One broken rule at one place; a file that could not be read carries its path alone, without a
// line number.
struct LayerFault {
  QString where;  // "core/stock/x.cpp:3"
  QString why;
};

// The names a widget header can be included by: Qt's QtWidgets folder holds every one of them.
QSet<QString> widgetHeaderNames() {
  QSet<QString> names;
  // Asking the installed Qt keeps the list in step with the version being built against. A missing
  // folder yields an empty set, which initTestCase turns into a failure.
  const QDir dir(QLibraryInfo::path(QLibraryInfo::HeadersPath) + QStringLiteral("/QtWidgets"));
  for (const QString& name : dir.entryList(QDir::Files)) names.insert(name);
  return names;
}

// Compares the file name up to its first dot with the area folder's name, so
// core/stock/stock_api.h and stock_api.cpp both pass while core/stock/customers_api.cpp does not.
// The first part is not checked here: the caller asks only for files in core/.
bool isAreaApiFile(const QStringList& parts) {
  // Must come first, since it also guards the reads of parts[1] and parts[2] below.
  if (parts.size() != 3) return false;  // core/<area>/<file>
  const QString stem = parts[2].section('.', 0, 0);
  return stem == parts[1] + QStringLiteral("_api");
}

// The layer rules over the app's sources below `appDir`:
// - config/, services/ and core/ (the library without widgets) include no widget header and nothing
//   of the module above them (theme/, ui/, views/);
// - views/<area> includes no other area's views, except views/shell, which puts the areas together;
// - in core/, only core/<area>/<area>_api.* reach the server client;
// - views/ and ui/ make no drop-down of their own: every one is the kit's ElidingComboBox.
QList<LayerFault> layerFaults(const QString& appDir, const QSet<QString>& widgetHeaders, int* filesRead = nullptr) {
  // Capture 1 is the opening delimiter, which decides whether a path may be relative; capture 2 is
  // the path itself. Spaces around the # are accepted.
  static const QRegularExpression include(QStringLiteral(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])"));
  static const QRegularExpression clientWord(QStringLiteral(R"(\b(ApiClient|AuthService)\b)"));
  // Matches creating, deriving from or declaring a QComboBox by value. A pointer such as
  // "QComboBox* c" or a use such as "&QComboBox::activated" passes, because the name must be
  // followed by whitespace and an identifier to count as a declaration.
  static const QRegularExpression plainCombo(QStringLiteral(R"(\bnew\s+QComboBox\b|\bpublic\s+QComboBox\b|\bQComboBox\s+\w+\s*[;({])"));
  QList<LayerFault> faults;
  const QDir root(appDir);
  int files = 0;
  // The iterator promises no order, so faults from different files may come in any sequence;
  // within one file they follow its lines.
  for (QDirIterator it(appDir, {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
    const QString path = it.next();
    const QString rel = root.relativeFilePath(path);
    const QStringList parts = rel.split('/');
    // A file directly in the root gets an empty layer, and none of the rules below then applies to
    // it.
    const QString layer = parts.size() > 1 ? parts[0] : QString();
    const bool withoutWidgets = layer == "config" || layer == "services" || layer == "core";
    const QString viewArea = layer == "views" && parts.size() > 2 ? parts[1] : QString();
    const bool clientAllowed = layer != "core" || isAreaApiFile(parts);
    // The files named ui/form_kit.* are exempt, as the one place allowed to build on the plain
    // QComboBox.
    const bool kitCombosOnly = (layer == "views" || layer == "ui") && !rel.startsWith(QStringLiteral("ui/form_kit."));
    const bool read = forEachCodeLine(path, rel, [&](const QString& where, const QString& line) {
      if (const QRegularExpressionMatch m = include.match(line); m.hasMatch()) {
        QString target = m.captured(2).trimmed();
        // A quoted include that does not start at app/ is found beside the including file.
        if (m.captured(1) == "\"" && (target.startsWith("./") || target.startsWith("../") || !target.contains('/')))
          target = QDir::cleanPath(QFileInfo(rel).path() + '/' + target);
        // From here the target reads as a path from the app root: "../calendar/calendar_grid.h" in
        // views/stock/brands_screen.h has become views/calendar/calendar_grid.h, so its top folder
        // and area can be compared directly.
        const QString top = target.section('/', 0, 0);
        if (withoutWidgets) {
          // The top folder catches <QtWidgets> and <QtWidgets/QMessageBox>; the last path part
          // catches bare names such as <QWidget> or <qpushbutton.h>.
          if (top == "QtWidgets" || widgetHeaders.contains(target.section('/', -1)))
            faults.append({where, QStringLiteral("widget header %1").arg(target)});
          else if (top == "theme" || top == "ui" || top == "views" || target == "tenvalo_app.h")
            faults.append({where, QStringLiteral("the widget module's %1").arg(target)});
        }
        if (!viewArea.isEmpty() && viewArea != "shell" && top == "views" && target.section('/', 1, 1) != viewArea)
          faults.append({where, QStringLiteral("another area's view %1").arg(target)});
        if (!clientAllowed && (target == "services/api_client.h" || target == "services/auth_service.h"))
          faults.append({where, QStringLiteral("the server client outside core/<area>/<area>_api")});
        // Leaves the lambda for this line only; the word searches below are meant for code, not
        // for include paths.
        return;
      }
      // Catches code that names the client without including its header, for instance through a
      // forward declaration.
      if (!clientAllowed && line.contains(clientWord))
        faults.append({where, QStringLiteral("the server client outside core/<area>/<area>_api")});
      if (kitCombosOnly && line.contains(plainCombo))
        faults.append({where, QStringLiteral("a drop-down of its own, not the kit's ElidingComboBox")});
    });
    // A file that cannot be read is a fault in itself, otherwise it would pass unexamined. It is
    // also left out of the count.
    if (!read)
      faults.append({rel, QStringLiteral("unreadable")});
    else
      ++files;
  }
  if (filesRead) *filesRead = files;
  return faults;
}

QString describe(const QList<LayerFault>& faults) {
  QStringList lines;
  for (const LayerFault& f : faults) lines << f.where + ": " + f.why;
  return lines.join('\n');
}

}  // namespace

class SourceLayersTest : public QObject {
  Q_OBJECT
 private slots:
  // QtTest runs this before the other tests and skips them if it fails, so they can rely on a
  // filled widgets_. With an empty set, an include such as <QWidget> in core/ would go unnoticed.
  void initTestCase() {
    widgets_ = widgetHeaderNames();
    // Both spellings of a widget header, so the scan knows what to look for.
    QVERIFY(widgets_.contains("QWidget"));
    QVERIFY(widgets_.contains("qpushbutton.h"));
    // QColor belongs to QtGui, which the lower layers may use; a set that held it would refuse
    // valid includes.
    QVERIFY(!widgets_.contains("QColor"));
  }

  void theAppKeepsItsLayers() {
    int files = 0;
    const QList<LayerFault> faults = layerFaults(QStringLiteral(TENVALO_SOURCE_DIR "/app"), widgets_, &files);
    // A wrong source path would give no files and therefore no faults, so the count proves that
    // the scan really read the app.
    QVERIFY(files > 50);
    QVERIFY2(faults.isEmpty(), qPrintable(describe(faults)));
  }

  // Each row becomes one run of fixtureFaults. Rows with an empty list matter as much as the
  // others: they pin down what the rules must let through.
  void fixtureFaults_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QStringList>("faulted");  // lines of `file` the scan must refuse, as "path:line"
    const QString widgetInclude = "#include <QLabel>\n";
    QTest::newRow("widget header in core") << "core/stock/stock_state.h" << "#include <QString>\n#include <QWidget>\n"
                                           << QStringList{"core/stock/stock_state.h:2"};
    QTest::newRow("widget module path in services")
        << "services/preferences.cpp" << "#include <QtWidgets/QMessageBox>\n" << QStringList{"services/preferences.cpp:1"};
    QTest::newRow("whole widget module in config") << "config/app_config.h" << "#  include <QtWidgets>\n"
                                                   << QStringList{"config/app_config.h:1"};
    QTest::newRow("lower-case widget header in core")
        << "core/money.cpp" << "#include <qpushbutton.h>\n" << QStringList{"core/money.cpp:1"};
    QTest::newRow("the kit from core") << "core/customers/customer_list.cpp" << "#include \"ui/buttons.h\"\n"
                                       << QStringList{"core/customers/customer_list.cpp:1"};
    QTest::newRow("gui and network headers in core")
        << "core/clock.cpp" << "#include <QColor>\n#include <QtGui/QImage>\n#include <QNetworkReply>\n" << QStringList{};
    QTest::newRow("widget header in the kit") << "ui/buttons.cpp" << widgetInclude << QStringList{};
    QTest::newRow("commented-out include") << "core/clock.h" << "// #include <QWidget>\n" << QStringList{};

    QTest::newRow("another area's view") << "views/stock/brands_screen.cpp"
                                         << "#include \"views/stock/named_record_screen.h\"\n"
                                            "#include \"views/customers/customers_screen.h\"\n"
                                         << QStringList{"views/stock/brands_screen.cpp:2"};
    // Only resolving the path against views/stock reveals the other area; the text of the include
    // never mentions views/.
    QTest::newRow("another area's view by a relative path")
        << "views/stock/brands_screen.h" << "#include \"../calendar/calendar_grid.h\"\n"
        << QStringList{"views/stock/brands_screen.h:1"};
    QTest::newRow("the shell from an area") << "views/calendar/notes_screen.cpp" << "#include \"views/shell/lock_view.h\"\n"
                                            << QStringList{"views/calendar/notes_screen.cpp:1"};
    QTest::newRow("own area and the kit")
        << "views/stock/brands_screen.cpp"
        << "#include \"named_record_screen.h\"\n#include \"views/stock/suppliers_screen.h\"\n#include \"ui/buttons.h\"\n"
        << QStringList{};
    QTest::newRow("the shell puts areas together") << "views/shell/page_factory.cpp"
                                                   << "#include \"views/stock/brands_screen.h\"\n" << QStringList{};

    QTest::newRow("client in an area's state") << "core/stock/named_records.cpp"
                                               << "#include \"core/json.h\"\n\nauto load(ApiClient& client) {}\n"
                                               << QStringList{"core/stock/named_records.cpp:3"};
    QTest::newRow("client header in core") << "core/customers/customer_list.h" << "#include \"services/api_client.h\"\n"
                                           << QStringList{"core/customers/customer_list.h:1"};
    QTest::newRow("session service in core") << "core/shell/dashboard_state.cpp"
                                             << "#include \"services/auth_service.h\"\n"
                                             << QStringList{"core/shell/dashboard_state.cpp:1"};
    QTest::newRow("another area's api file") << "core/stock/customers_api.cpp"
                                             << "#include \"services/api_client.h\"\n"
                                             << QStringList{"core/stock/customers_api.cpp:1"};
    // Two path parts instead of three, so the matching name earns no exemption.
    QTest::newRow("api file outside an area") << "core/stock_api.h" << "void f(ApiClient&);\n"
                                              << QStringList{"core/stock_api.h:1"};
    QTest::newRow("the area's api file") << "core/stock/stock_api.cpp"
                                         << "#include \"services/api_client.h\"\nauto f(ApiClient& c) { return c.get(); }\n"
                                         << QStringList{};
    QTest::newRow("client named in a comment") << "core/calendar/calendar_state.h"
                                               << "// what the day load asks ApiClient for\n" << QStringList{};
    QTest::newRow("client in services") << "services/auth_service.cpp" << "ApiClient& AuthService::client();\n"
                                        << QStringList{};
    QTest::newRow("plain drop-down in a view")
        << "views/stock/x_dialog.cpp" << "auto* a = new ElidingComboBox;\nauto* b = new QComboBox(this);\n"
        << QStringList{"views/stock/x_dialog.cpp:2"};
    QTest::newRow("drop-down class of its own in the kit")
        << "ui/x_filter.h" << "class XFilter : public QComboBox {\n  QComboBox box;\n};\n"
        << QStringList{"ui/x_filter.h:1", "ui/x_filter.h:2"};
    QTest::newRow("the kit's drop-down and its signals")
        << "views/stock/x_dialog.cpp"
        << "connect(c, &QComboBox::activated, this, f);\nQComboBox* c = box();\nclass XBox : public ElidingComboBox {};\n"
        << QStringList{};
  }
  void fixtureFaults() {
    QFETCH(QString, file);
    QFETCH(QString, code);
    QFETCH(QStringList, faulted);
    QTemporaryDir app;
    QVERIFY(app.isValid());
    // A sound neighbour, so a fault found there would show the scan reading the wrong file.
    QVERIFY(testenv::writeTree(app.path(),
                               {{QStringLiteral("core/json.h"), "#include <QString>\n"}, {file, code.toUtf8()}}));
    int files = 0;
    QStringList found;
    // Only the places are kept, so the wording of a fault can change without touching the rows.
    for (const LayerFault& f : layerFaults(app.path(), widgets_, &files)) found << f.where;
    // The neighbour plus the row's own file, or a single file if a row supplies core/json.h
    // itself. A lower count means that a file was missed or could not be read.
    QCOMPARE(files, file == "core/json.h" ? 1 : 2);
    // The whole lists are compared, so a missing, extra or repeated fault fails the row, and the
    // expected lines must be given in file order.
    QCOMPARE(found, faulted);
  }

 private:
  QSet<QString> widgets_;
};

TENVALO_TEST_GUILESS_MAIN(SourceLayersTest)
#include "source_layers.moc"
