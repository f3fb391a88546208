/*
 * Checks the application's theme from two sides: what AppTheme returns (filled style sheet,
 * palette colours, fonts, icon pixmaps) and how the sources under app/ use it. The source checks
 * are text scans: appSources reads the files, lookNamesIn pulls out the role and tone names, and
 * lookNamesOfTheSheet gives the set they must belong to. The icon tests share the fonts AppTheme
 * holds between draws, so those that compare fresh loads or exact counts call releaseIconFonts
 * first. One test starts this same executable again, under a second entry name, to see how a
 * process ends while icon fonts are held.
 */
#include "support/runner/test_main.h"
#include "tenvalo_app.h"
#include "theme/app_theme.h"

#include <QApplication>
#include <QComboBox>
#include <QDirIterator>
#include <QFile>
#include <QFrame>
#include <QProcess>
#include <QSet>
#include <QRegularExpression>

#include <cstdlib>

namespace {
// Kept outside the test class because a Qt message handler is a plain function and has no object
// to write to.
QStringList warnings;

// A second entry of the runner, started by the test below as a process of its own.
constexpr const char* kEndedByExit = "app_theme_ended_by_exit";
// Not zero, so a child that ends in the ordinary way without reaching std::exit cannot pass for
// one that did.
constexpr int kEndedByExitCode = 3;
// Draws at two different sizes so that icon fonts are held, then leaves by std::exit. That call
// does not unwind the stack, so the local QApplication is never destroyed, while objects of static
// storage still are; this is the order of events the parent test is about.
int drawIconsThenExit(int argc, char** argv) {
  QApplication app(argc, argv);
  AppTheme::iconPixmap("lock", Qt::black, 22);
  AppTheme::iconPixmap("home", Qt::black, 40, 2.0);
  std::exit(kEndedByExitCode);
}
// The initialiser matters for its side effect alone: it adds the entry during static
// initialisation, and nothing reads the bool afterwards.
[[maybe_unused]] const bool endedByExitRegistered = testmain::add(kEndedByExit, drawIconsThenExit);
// Message handler for styleSheetParses. It keeps warnings and drops messages of other types, so it
// should stay installed only as long as that test needs it.
void collect(QtMsgType type, const QMessageLogContext&, const QString& text) {
  if (type == QtWarningMsg) warnings << text;
}

// Looks a role up by its exact, case-sensitive token. Returns null for an unknown token, so
// callers must check before using the result.
const AppTheme::ColorRole* roleNamed(const char* token) {
  for (const AppTheme::ColorRole& role : AppTheme::colorRoles())
    if (qstrcmp(role.token, token) == 0) return &role;
  return nullptr;
}

// The arguments of a call whose opening parenthesis is at `open`, split at top-level commas
// (parentheses and string literals kept whole); empty when the call is not closed.
QStringList callArguments(const QString& code, qsizetype open) {
  QStringList args;
  QString current;
  int depth = 0;
  // Depth counts only the parentheses opened after the call's own one, so a closing one met at
  // depth 0 ends the call.
  for (qsizetype i = open + 1; i < code.size(); ++i) {
    const QChar ch = code.at(i);
    if (ch == '"') {
      // A string is copied up to its closing quote in one go, so a comma or parenthesis in a
      // label's text neither splits an argument nor changes the depth.
      const qsizetype end = code.indexOf('"', i + 1);
      if (end < 0) return {};
      current += code.mid(i, end - i + 1);
      i = end;
    } else if (ch == '(') {
      ++depth;
      current += ch;
    } else if (ch == ')' && depth > 0) {
      --depth;
      current += ch;
    } else if (ch == ')') {
      // The last argument has no comma after it and is added here. A call with nothing between its
      // parentheses therefore gives one empty argument, not an empty list.
      args << current.trimmed();
      return args;
    } else if (ch == ',' && depth == 0) {
      args << current.trimmed();
      current.clear();
    } else {
      current += ch;
    }
  }
  // The text ended before the call did. What was gathered is thrown away, so callers never see
  // half of an argument list.
  return {};
}

// The look names a source file gives widgets, as "role:name" and "tone:name": the literals of
// the calls that set a "role" or "tone" property, of setRole/setTone, of a label's role argument
// and of the buttons' role helpers.
QStringList lookNamesIn(const QString& code) {
  // The pattern ends with the opening parenthesis, so the end of a match minus one is the position
  // callArguments expects. Declarations of these functions match too, but a parameter such as
  // "const QString& role" holds no string literal and so gives no name.
  static const QRegularExpression call(QStringLiteral(R"(\b(setProperty|setStyleProperty|setRole|setTone|plainLabel|withRole|flatOfRole)\s*\()"));
  // The raw string needs its own delimiter because the pattern itself contains a parenthesis
  // followed by a quote, which would end a plain one.
  static const QRegularExpression literal(QStringLiteral(R"re("([A-Za-z][A-Za-z0-9]*)")re"));
  QStringList names;
  for (auto it = call.globalMatch(code); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    const QString function = m.captured(1);
    const QStringList args = callArguments(code, m.capturedEnd() - 1);
    QString kind;
    QString value;
    // Handles calls that name the property themselves: the name is argument `at` and the value the
    // one after it. The arguments are source text, so the name is compared with its quotes on. For
    // another property, such as "hasError", kind stays empty and the call is skipped below.
    const auto property = [&](int at) {
      if (args.size() <= at + 1) return;
      for (const char* name : {"role", "tone"})
        if (args.at(at) == QLatin1String("\"%1\"").arg(QLatin1String(name))) kind = QLatin1String(name);
      value = args.at(at + 1);
    };
    // setStyleProperty takes the widget first, which moves the property name to argument 1. The
    // size checks in the other branches keep shorter calls, such as a plainLabel without a role,
    // from being read past their end.
    if (function == "setProperty") property(0);
    else if (function == "setStyleProperty") property(1);
    else if (args.size() >= 2 && (function == "setRole" || function == "withRole")) kind = "role", value = args.at(1);
    else if (args.size() >= 2 && function == "setTone") kind = "tone", value = args.at(1);
    else if (args.size() >= 3 && function == "plainLabel") kind = "role", value = args.at(2);
    else if (args.size() >= 1 && function == "flatOfRole") kind = "role", value = args.at(0);
    if (kind.isEmpty()) continue;
    // Every literal in the value counts, so both sides of a ternary are taken: `on ?
    // QStringLiteral("teal") : QStringLiteral("danger")` under "tone" gives "tone:teal" and
    // "tone:danger". A value with no literal, such as a variable or QString(), gives nothing.
    for (auto lit = literal.globalMatch(value); lit.hasNext();) names << kind + ':' + lit.next().captured(1);
  }
  return names;
}

// The role and tone names the style sheet selects on, as lookNamesIn gives them.
QSet<QString> lookNamesOfTheSheet() {
  // Matches only the quoted form [role="card"]; the two captures are joined with a colon so that
  // they compare directly with the names found in code.
  static const QRegularExpression selector(QStringLiteral(R"re(\[(role|tone)="([A-Za-z0-9]+)"\])re"));
  QSet<QString> names;
  const QString sheet = AppTheme::styleSheetTemplate();
  for (auto it = selector.globalMatch(sheet); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    names.insert(m.captured(1) + ':' + m.captured(2));
  }
  return names;
}

// The app's C++ sources with their paths under app/, comments left in.
QList<QPair<QString, QString>> appSources() {
  const QString app = QStringLiteral(TENVALO_SOURCE_DIR "/app");
  QList<QPair<QString, QString>> sources;
  for (QDirIterator it(app, {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
    const QString path = it.next();
    QFile file(path);
    // The extra 1 drops the slash after app/, giving paths such as "ui/buttons.cpp", which
    // buttonsAreMadeByTheKitAlone compares against. A file that cannot be opened is left out of
    // the list.
    if (file.open(QIODevice::ReadOnly)) sources.append({path.mid(app.size() + 1), QString::fromUtf8(file.readAll())});
  }
  return sources;
}
}  // namespace

// Qt Test runs the private slots in the order they are declared, and a slot ending in _data
// supplies the rows for the slot of the same name. All of them share one process, so application
// style and held icon fonts carry over from one test to the next.
class AppThemeTest : public QObject {
  Q_OBJECT
 private slots:
  void styleSheetParses() {
    // Warnings are cleared and the handler installed before the application is prepared, so that
    // nothing said while the sheet is set or parsed is missed.
    warnings.clear();
    const auto previous = qInstallMessageHandler(collect);
    TenvaloApp::prepareApplication();
    QComboBox box;  // polishing a widget is what makes Qt parse the sheet
    box.addItem("12:00 - Boş");
    box.show();
    QApplication::processEvents();
    // The old handler goes back before the checks, because a failing QVERIFY2 returns from the
    // slot at once and would leave collect installed for the tests that follow.
    qInstallMessageHandler(previous);
    // Only warnings that mention the style sheet fail the test; the full list is printed to show
    // what came with them.
    QVERIFY2(!warnings.join('\n').contains("stylesheet"), qPrintable(warnings.join('\n')));
    QCOMPARE(qApp->styleSheet(), AppTheme::styleSheet());
  }

  void theSheetFillsEveryToken() {
    // Works on the sheet before filling. Finding "@primary@" in it first shows that there are
    // tokens to fill, without which the checks below would prove little.
    const QString sheet = AppTheme::styleSheetTemplate();
    QVERIFY(sheet.contains("@primary@"));
    QStringList unknown;
    const QString filled = AppTheme::fillTokens(sheet, &unknown);
    QVERIFY2(unknown.isEmpty(), qPrintable(unknown.join(", ")));
    QVERIFY(!filled.contains(QRegularExpression("@[A-Za-z]")));
    QVERIFY(filled.contains("background: #2f6bff;"));
    QVERIFY(filled.contains("border-radius: 12px;"));
    // A name the theme does not know is reported, not dropped.
    unknown.clear();
    QCOMPARE(AppTheme::fillTokens("a { color: @nope@; b: @radius.md@; }", &unknown),
             QString("a { color: @nope@; b: 8px; }"));
    QCOMPARE(unknown, QStringList{"nope"});
  }

  void atSignsOutsideTokensStay_data() {
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QString>("filled");
    QTest::addColumn<QStringList>("unknown");
    QTest::newRow("image name") << "url(a@2x.png)" << "url(a@2x.png)" << QStringList{};
    // The first at-sign cannot open a name, since another follows it directly. It stays as text
    // and the second one opens the token, giving "@8px".
    QTest::newRow("doubled opener") << "@@radius.md@" << "@8px" << QStringList{};
    QTest::newRow("side by side") << "@space.xs@@space.lg@" << "4px12px" << QStringList{};
    // A space cannot be part of a token name, so the first pair of at-signs is plain text and is
    // not reported as unknown either.
    QTest::newRow("space inside") << "@radius md@ @space.xs@" << "@radius md@ 4px" << QStringList{};
    QTest::newRow("unclosed at the end") << "a: @radius.md" << "a: @radius.md" << QStringList{};
    QTest::newRow("lone at-signs") << "@ @" << "@ @" << QStringList{};
    // The at-sign after x1 closes the unknown token and is not used again to open the next one.
    // What remains, "radius.md@", has no opener and stays as it is.
    QTest::newRow("unknown then known") << "@x1@radius.md@" << "@x1@radius.md@" << QStringList{"x1"};
    // Names are ASCII only, so this is ordinary text: left alone and not reported.
    QTest::newRow("non-ASCII letter") << "@çizgi@ @space.xs@" << "@çizgi@ 4px" << QStringList{};
  }

  void atSignsOutsideTokensStay() {
    QFETCH(QString, sheet);
    QFETCH(QString, filled);
    QFETCH(QStringList, unknown);
    QStringList reported;
    QCOMPARE(AppTheme::fillTokens(sheet, &reported), filled);
    QCOMPARE(reported, unknown);
  }

  // The size comparison counts the palette's members without naming them, and relies on Palette
  // holding nothing but QColor values. Adding a member makes Palette larger by one QColor, while
  // the left side grows only when the role is listed too.
  void everyRoleIsListedAndSet() {
    const auto& roles = AppTheme::colorRoles();
    // A role added to the palette but not to the list would have no token.
    QCOMPARE(roles.size() * sizeof(QColor), sizeof(AppTheme::Palette));
    QSet<QString> tokens;
    for (const AppTheme::ColorRole& role : roles) {
      // A default-constructed QColor is invalid, so this catches a role that is listed but was
      // never given a colour.
      QVERIFY2((AppTheme::light().*role.color).isValid(), role.token);
      // Two roles with one token would make the token ambiguous, and a lookup by name such as
      // roleNamed would reach only the first.
      QVERIFY2(!tokens.contains(role.token), role.token);
      tokens.insert(role.token);
    }
  }

  // Expected values are written as #AARRGGBB, with alpha first, to match QColor::HexArgb; a change
  // in opacity alone therefore fails as well.
  void rolesHaveTheSystemsColours_data() {
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("argb");
    QTest::newRow("primary blue") << "primary"
                                  << "#ff2f6bff";
    QTest::newRow("dark blue") << "primaryStrong"
                               << "#ff1e4fd6";
    QTest::newRow("dark text") << "text"
                               << "#ff1e293b";
    QTest::newRow("grey text") << "mutedText"
                               << "#ff64748b";
    QTest::newRow("line") << "border"
                          << "#ffe2e8f0";
    QTest::newRow("page background") << "page"
                                     << "#fff3f5f9";
    QTest::newRow("panel background") << "panel"
                                      << "#fff7f9fc";
    QTest::newRow("selection") << "selection"
                               << "#ffe8f0ff";
    QTest::newRow("danger") << "danger"
                            << "#ffdc2626";
    QTest::newRow("cards") << "card"
                           << "#ffffffff";
    QTest::newRow("WhatsApp icon") << "whatsapp"
                                   << "#ff25d366";
    QTest::newRow("tooltip box") << "inverse"
                                 << "#ff1e293b";
    QTest::newRow("pending") << "statusPending"
                             << "#fff97316";
    QTest::newRow("confirmed") << "statusConfirmed"
                               << "#ff16a34a";
    QTest::newRow("completed") << "statusCompleted"
                               << "#ff0f766e";
    QTest::newRow("closed") << "statusClosed"
                            << "#ffe0e0e0";
    QTest::newRow("cells") << "amberFillSoft"
                           << "#fffff8e8";
    // The one row that is not opaque: black with alpha 0x8a, which is 138 of 255.
    QTest::newRow("strike") << "statusClosedStrike"
                            << "#8a000000";
    QTest::newRow("required mark") << "dangerMark"
                                   << "#ffef4444";
    QTest::newRow("registered fill") << "infoFill"
                                     << "#fff0f9ff";
    QTest::newRow("registered border") << "infoBorder"
                                       << "#ff7dd3fc";
    QTest::newRow("registered icon") << "infoIcon"
                                     << "#ff0284c7";
    QTest::newRow("new customer fill") << "warningFill"
                                       << "#fffff7ed";
    QTest::newRow("new customer border") << "warningBorder"
                                         << "#fffdba74";
    QTest::newRow("new customer icon") << "warningIcon"
                                       << "#ffea580c";
    QTest::newRow("new customer text") << "warningInk"
                                       << "#ffc2410c";
    // Some rows check a role already listed above. The row's label names the place that uses the
    // colour, so a failure tells what would look different.
    QTest::newRow("day's appointments card") << "primary"
                                             << "#ff2f6bff";
    QTest::newRow("day's new customers card") << "accentGreen"
                                              << "#ff22c55e";
    QTest::newRow("day's takings card") << "amber"
                                        << "#fff59e0b";
    QTest::newRow("account page's way back") << "amberInk"
                                             << "#ffb45309";
    QTest::newRow("account page's way back, ground") << "amberFill"
                                                     << "#fffff3cd";
  }
  void rolesHaveTheSystemsColours() {
    QFETCH(QString, role);
    QFETCH(QString, argb);
    const AppTheme::ColorRole* found = roleNamed(role.toLatin1().constData());
    // Must come before the comparison: an unknown token gives null, which the next line would
    // dereference.
    QVERIFY(found);
    QCOMPARE((AppTheme::light().*found->color).name(QColor::HexArgb), argb);
  }

  // A role that changes while the widget shows takes effect at once.
  void aToneChangedAtRunTimeShows() {
    TenvaloApp::prepareApplication();
    QFrame card;
    card.setProperty("role", QStringLiteral("toneCard"));
    AppTheme::setStyleProperty(&card, "tone", QStringLiteral("info"));
    card.resize(120, 60);
    card.show();
    // The card has to be on screen before the tone changes, since the test is about a widget that
    // is already showing.
    QVERIFY(QTest::qWaitForWindowExposed(&card));
    // Samples the fill near the middle of the 120 by 60 card, away from its border. Each call
    // grabs the card anew, so the second comparison sees the new tone. The expected values are
    // those of infoFill and warningFill in the table above.
    const auto middle = [&card] { return card.grab().toImage().pixelColor(60, 30).name(); };
    QCOMPARE(middle(), QString("#f0f9ff"));
    AppTheme::setStyleProperty(&card, "tone", QStringLiteral("warning"));
    QCOMPARE(middle(), QString("#fff7ed"));
  }

  // The scan finds the names each way of setting a look gives, ternaries included; a text that is
  // not a look (a label's text, another property) is not taken for one.
  void lookNamesAreFoundInCode_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("property") << R"(w->setProperty("role", QStringLiteral("card"));)" << QStringList{"role:card"};
    QTest::newRow("tone by condition")
        << R"(b->setProperty("tone", on ? QStringLiteral("teal") : QStringLiteral("danger"));)"
        << QStringList{"tone:teal", "tone:danger"};
    // The widget comes first here, and QString() on the other side of the ternary holds no
    // literal, so only one name is expected.
    QTest::newRow("re-polished tone")
        << R"(AppTheme::setStyleProperty(tabs_[i], "tone", i == tab ? QStringLiteral("selected") : QString());)"
        << QStringList{"tone:selected"};
    QTest::newRow("label role") << R"(plainLabel(QStringLiteral("Aktif Et"), this, QStringLiteral("accent"));)"
                                << QStringList{"role:accent"};
    // Two arguments mean no role was given; the label's text must not be taken for one.
    QTest::newRow("label without role") << R"(plainLabel(QStringLiteral("Kaydet"), this);)" << QStringList{};
    QTest::newRow("role helpers") << R"(setRole(w, QStringLiteral("page")); withRole(b, "filled");)"
                                  << QStringList{"role:page", "role:filled"};
    QTest::newRow("flat kind") << R"(return flatOfRole("tab", text, parent);)" << QStringList{"role:tab"};
    QTest::newRow("other property") << R"(w->setProperty("hasError", QStringLiteral("true"));)" << QStringList{};
  }
  void lookNamesAreFoundInCode() {
    QFETCH(QString, code);
    QFETCH(QStringList, names);
    QCOMPARE(lookNamesIn(code), names);
  }

  // A role or tone the code gives a widget but the sheet does not know leaves the widget unstyled
  // without a word; so does a name misspelt on either side.
  void everyLookNamedInCodeIsInTheSheet() {
    const QSet<QString> sheet = lookNamesOfTheSheet();
    // Two names known to be in use show that the selector pattern still finds something in the
    // sheet.
    QVERIFY(sheet.contains("role:card") && sheet.contains("tone:danger"));
    QStringList missing;
    int found = 0;
    for (const auto& [path, code] : appSources())
      for (const QString& name : lookNamesIn(code)) {
        ++found;
        if (!sheet.contains(name)) missing << path + ": " + name;
      }
    // A floor, not an exact count: if the folder were not found or the call pattern stopped
    // matching, the missing list would be empty and the test would pass without having looked at
    // anything.
    QVERIFY(found > 50);
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join('\n')));
  }

  // QFont gives -1 as point size when its size was set in pixels, so the last check shows that the
  // pixel sizes are not converted from points.
  void typeScaleIsInPixels() {
    QCOMPARE(AppTheme::font(AppTheme::Type::label).pixelSize(), 12);
    QCOMPARE(AppTheme::font(AppTheme::Type::caption).pixelSize(), 11);
    QCOMPARE(AppTheme::font(AppTheme::Type::label).pointSize(), -1);
  }

  // Each button kind has one look, made in one place: a push or tool button built anywhere else
  // would be a second copy of a look (or a look of its own).
  void buttonsAreMadeByTheKitAlone() {
    // Two forms count as making a button: `new QPushButton`, and a variable of the type itself
    // followed by a parenthesis, brace or semicolon. A pointer declaration has a star after the
    // type and does not match. The three checks below try the pattern on one line of each sort
    // before it is used.
    static const QRegularExpression made(QStringLiteral(R"(\bnew\s+Q(Push|Tool)Button\b|\bQ(Push|Tool)Button\s+\w+\s*[({;])"));
    QVERIFY(QString("auto* b = new QPushButton(text);").contains(made));
    QVERIFY(QString("QToolButton close(this);").contains(made));
    QVERIFY(!QString("QPushButton* b = filledButton(text);").contains(made));
    QStringList found;
    for (const auto& [path, code] : appSources()) {
      if (path == "ui/buttons.cpp") continue;
      int number = 0;
      // Goes line by line to report a line number. Comments are still in the text, so a button
      // made in commented-out code is reported too.
      for (const QString& line : code.split('\n')) {
        ++number;
        if (line.contains(made)) found << QString("%1:%2: %3").arg(path).arg(number).arg(line.trimmed());
      }
    }
    QVERIFY2(found.isEmpty(), qPrintable(found.join('\n')));
  }

  // Colours come from the theme: no literal anywhere else in the app's sources.
  void noColourLiteralOutsideTheTheme() {
    const QString app = QStringLiteral(TENVALO_SOURCE_DIR "/app");
    // The two raw strings join into one pattern: the group of Qt colour names opens in the first
    // and closes in the second. It covers six-digit hex colours, QColor built from numbers, the
    // listed Qt names, rgb( and rgba( calls, 0x numbers of six to eight digits and initialised
    // QRgb variables.
    static const QRegularExpression literal(
        QStringLiteral(R"(#[0-9A-Fa-f]{6}\b|QColor\s*[({]\s*(0x|\d)|\bQt::(white|black|red|green|blue|gray|grey)"
                       R"(|lightGray|darkGray)\b|\brgba?\s*\(|0x[0-9A-Fa-f]{6,8}\b|QRgb\s+\w+\s*=)"));
    static const QRegularExpression comment(QStringLiteral("//.*$"));
    QStringList found;
    int files = 0;
    for (QDirIterator it(app, {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
      const QString path = it.next();
      // The theme folder is where the literals belong. The slash at the end keeps the exception to
      // that folder, not to others whose names merely begin the same way.
      if (path.startsWith(app + "/theme/")) continue;
      ++files;
      QFile file(path);
      QVERIFY(file.open(QIODevice::ReadOnly));
      int number = 0;
      for (const QString& line : QString::fromUtf8(file.readAll()).split('\n')) {
        ++number;
        // The comment is cut from a copy, so a colour mentioned in a comment does not count, while
        // the report still shows the whole line.
        QString code = line;
        code.remove(comment);
        if (code.contains(literal)) found << QString("%1:%2: %3").arg(path.mid(app.size() + 1)).arg(number).arg(line);
      }
    }
    // Guards against a wrong folder, where no file would be read and nothing could be found.
    QVERIFY(files > 20);
    QVERIFY2(found.isEmpty(), qPrintable(found.join('\n')));
  }

  void resourcesTheSheetAndIconsNeed() {
    QVERIFY(QFile::exists(":/tenvalo/theme/chevron_down@2x.png"));
    QVERIFY(QFile::exists(":/tenvalo/theme/app.qss"));
    for (const char* name : {"home", "lock", "eco", "visibility", "visibility_off", "calendar_today", "bar_chart"})
      QVERIFY2(!AppTheme::iconGlyph(name).isEmpty(), name);
    // An unknown name must give an empty glyph, or the checks in the loop above would pass for any
    // name at all.
    QVERIFY(AppTheme::iconGlyph("no_such_icon").isEmpty());
  }

  void iconsAreInkedAndCentred_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("size");
    QTest::addColumn<qreal>("ratio");
    QTest::newRow("eco 24 at 2x") << "eco" << 24 << 2.0;
    QTest::newRow("lock 20") << "lock" << 20 << 1.0;
    QTest::newRow("visibility 18") << "visibility" << 18 << 1.0;
    QTest::newRow("home 36 at 2x") << "home" << 36 << 2.0;
  }
  void iconsAreInkedAndCentred() {
    QFETCH(QString, name);
    QFETCH(int, size);
    QFETCH(qreal, ratio);
    const QImage image = AppTheme::iconPixmap(name, Qt::black, size, ratio).toImage();
    // The pixmap is measured in device pixels: eco at size 24 and ratio 2 must be 48 by 48.
    QCOMPARE(image.size(), QSize(size, size) * ratio);
    // The inked part of the square, in device pixels.
    QRect inked;
    // Uniting one-pixel squares gives the bounding box of everything not fully transparent. It
    // starts as a null rectangle, which adds nothing to a union.
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (qAlpha(image.pixel(x, y)) > 0) inked |= QRect(x, y, 1, 1);
    QVERIFY2(inked.width() >= image.width() / 2 && inked.height() >= image.height() / 2, qPrintable(name));
    // QRectF keeps half pixels, which the integer centre of a QRect would round away. The offset
    // allowed is one logical pixel, so at ratio 2 the box may sit up to 2 device pixels off.
    const QPointF off = QRectF(inked).center() - QRectF(image.rect()).center();
    QVERIFY2(qAbs(off.x()) <= ratio && qAbs(off.y()) <= ratio,
             qPrintable(QString("%1 off centre by %2, %3").arg(name).arg(off.x()).arg(off.y())));
  }

  void iconsDrawnAfterTheFontsAreLetGoAreTheSame() {
    const QImage before = AppTheme::iconPixmap("lock", Qt::black, 22).toImage();
    const QImage beforeLarge = AppTheme::iconPixmap("home", Qt::black, 40, 2.0).toImage();
    // At least 2, since earlier tests may have left fonts of other sizes. After the release the
    // count is exact, because only the two draws below have loaded any.
    QVERIFY(AppTheme::iconFontSizesHeld() >= 2);
    AppTheme::releaseIconFonts();
    QCOMPARE(AppTheme::iconFontSizesHeld(), 0);
    QCOMPARE(AppTheme::iconPixmap("lock", Qt::black, 22).toImage(), before);
    QCOMPARE(AppTheme::iconPixmap("home", Qt::black, 40, 2.0).toImage(), beforeLarge);
    QCOMPARE(AppTheme::iconFontSizesHeld(), 2);
  }

  // The display going away ends the process by exit(), with no application teardown: the icon
  // fonts still held must not be destroyed after Qt's own font data.
  void aProcessEndedByExitWithIconFontsHeldEndsCleanly() {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The child needs no display of its own this way; the rest of the environment is passed on
    // unchanged.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    // Runs this same executable, with the registered entry's name as its argument, so that
    // drawIconsThenExit runs in place of the tests.
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kEndedByExit)});
    QVERIFY(child.waitForFinished(60000));
    // Checked before the exit code, which means nothing when the child has crashed.
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), kEndedByExitCode);
  }

  // An icon size made from another size's font draws as one loaded for it alone.
  void iconSizesDrawAsTheirOwnLoad_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("size");
    QTest::addColumn<qreal>("ratio");
    QTest::newRow("visibility 20") << "visibility" << 20 << 1.0;
    QTest::newRow("lock 16") << "lock" << 16 << 1.0;
    QTest::newRow("home 18") << "home" << 18 << 1.0;
    QTest::newRow("eco 24 at 2x") << "eco" << 24 << 2.0;
    QTest::newRow("calendar_today 36 at 2x") << "calendar_today" << 36 << 2.0;
  }
  void iconSizesDrawAsTheirOwnLoad() {
    QFETCH(QString, name);
    QFETCH(int, size);
    QFETCH(qreal, ratio);
    // Each image must start with no fonts held. The first draw loads the tested size alone; after
    // the second release, bar_chart at 30 is loaded first, so the tested size is no longer the
    // first. Without that release the second draw could reuse the font of the first and the
    // comparison would show nothing.
    AppTheme::releaseIconFonts();
    const QImage alone = AppTheme::iconPixmap(name, Qt::black, size, ratio).toImage();
    AppTheme::releaseIconFonts();
    AppTheme::iconPixmap("bar_chart", Qt::black, 30);
    QCOMPARE(AppTheme::iconPixmap(name, Qt::black, size, ratio).toImage(), alone);
    // One font for size 30 and one for the row's own size. No row uses 30, so the two cannot fall
    // together.
    QCOMPARE(AppTheme::iconFontSizesHeld(), 2);
  }

  // Alpha alone is compared, since the colour of a fully transparent pixel does not show.
  void unknownIconIsBlank() {
    const QImage image = AppTheme::iconPixmap("no_such_icon", Qt::black, 20).toImage();
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) QCOMPARE(qAlpha(image.pixel(x, y)), 0);
  }
};

// The moc output is included after the class because a Q_OBJECT class defined in a .cpp file has
// its meta-object code compiled in that same file, where the full definition is visible.
TENVALO_TEST_MAIN(AppThemeTest)
#include "app_theme.moc"
