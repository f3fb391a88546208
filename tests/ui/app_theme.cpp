#include "support/runner/test_main.h"
#include "tenvalo_app.h"
#include "theme/app_theme.h"

#include <QApplication>
#include <QComboBox>
#include <QDirIterator>
#include <QFile>
#include <QFrame>
#include <QRegularExpression>

namespace {
QStringList warnings;
void collect(QtMsgType type, const QMessageLogContext&, const QString& text) {
  if (type == QtWarningMsg) warnings << text;
}

const AppTheme::ColorRole* roleNamed(const char* token) {
  for (const AppTheme::ColorRole& role : AppTheme::colorRoles())
    if (qstrcmp(role.token, token) == 0) return &role;
  return nullptr;
}
}  // namespace

class AppThemeTest : public QObject {
  Q_OBJECT
 private slots:
  void styleSheetParses() {
    warnings.clear();
    const auto previous = qInstallMessageHandler(collect);
    TenvaloApp::prepareApplication();
    QComboBox box;  // polishing a widget is what makes Qt parse the sheet
    box.addItem("12:00 - Boş");
    box.show();
    QApplication::processEvents();
    qInstallMessageHandler(previous);
    QVERIFY2(!warnings.join('\n').contains("stylesheet"), qPrintable(warnings.join('\n')));
    QCOMPARE(qApp->styleSheet(), AppTheme::styleSheet());
  }

  void theSheetFillsEveryToken() {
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

  void everyRoleIsListedAndSet() {
    const auto& roles = AppTheme::colorRoles();
    // A role added to the palette but not to the list would have no token.
    QCOMPARE(roles.size() * sizeof(QColor), sizeof(AppTheme::Palette));
    QSet<QString> tokens;
    for (const AppTheme::ColorRole& role : roles) {
      QVERIFY2((AppTheme::light().*role.color).isValid(), role.token);
      QVERIFY2(!tokens.contains(role.token), role.token);
      tokens.insert(role.token);
    }
  }

  void rolesHaveTheSystemsColours_data() {
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("argb");
    QTest::newRow("primary blue") << "primary"
                                  << "#ff2f6bff";
    QTest::newRow("dark blue") << "brand"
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
    QTest::newRow("tooltip box") << "tooltip"
                                 << "#ff1e293b";
    QTest::newRow("pending") << "statusPending"
                             << "#fff97316";
    QTest::newRow("confirmed") << "statusConfirmed"
                               << "#ff16a34a";
    QTest::newRow("completed") << "statusCompleted"
                               << "#ff0f766e";
    QTest::newRow("closed") << "statusClosed"
                            << "#ffe0e0e0";
    QTest::newRow("cells") << "calendarCell"
                           << "#fffff8e8";
    QTest::newRow("strike") << "blockStrike"
                            << "#8a000000";
    QTest::newRow("required mark") << "requiredMark"
                                   << "#ffef4444";
    QTest::newRow("registered fill") << "registeredFill"
                                     << "#fff0f9ff";
    QTest::newRow("registered border") << "registeredBorder"
                                       << "#ff7dd3fc";
    QTest::newRow("registered icon") << "registeredIcon"
                                     << "#ff0284c7";
    QTest::newRow("new customer fill") << "newCustomerFill"
                                       << "#fffff7ed";
    QTest::newRow("new customer border") << "newCustomerBorder"
                                         << "#fffdba74";
    QTest::newRow("new customer icon") << "newCustomerIcon"
                                       << "#ffea580c";
    QTest::newRow("new customer text") << "newCustomerText"
                                       << "#ffc2410c";
    QTest::newRow("day's appointments card") << "figureAppointments"
                                             << "#ff2f6bff";
    QTest::newRow("day's new customers card") << "figureCustomers"
                                              << "#ff22c55e";
    QTest::newRow("day's takings card") << "figureRevenue"
                                        << "#fff59e0b";
    QTest::newRow("account page's way back") << "backText"
                                             << "#ffb45309";
    QTest::newRow("account page's way back, ground") << "backFill"
                                                     << "#fffff3cd";
  }
  void rolesHaveTheSystemsColours() {
    QFETCH(QString, role);
    QFETCH(QString, argb);
    const AppTheme::ColorRole* found = roleNamed(role.toLatin1().constData());
    QVERIFY(found);
    QCOMPARE((AppTheme::light().*found->color).name(QColor::HexArgb), argb);
  }

  // A role that changes while the widget shows takes effect at once.
  void aToneChangedAtRunTimeShows() {
    TenvaloApp::prepareApplication();
    QFrame card;
    card.setProperty("role", QStringLiteral("customerCard"));
    AppTheme::setStyleProperty(&card, "tone", QStringLiteral("registered"));
    card.resize(120, 60);
    card.show();
    QVERIFY(QTest::qWaitForWindowExposed(&card));
    const auto middle = [&card] { return card.grab().toImage().pixelColor(60, 30).name(); };
    QCOMPARE(middle(), QString("#f0f9ff"));
    AppTheme::setStyleProperty(&card, "tone", QStringLiteral("new"));
    QCOMPARE(middle(), QString("#fff7ed"));
  }

  void typeScaleIsInPixels() {
    QCOMPARE(AppTheme::font(AppTheme::Type::label).pixelSize(), 12);
    QCOMPARE(AppTheme::font(AppTheme::Type::caption).pixelSize(), 11);
    QCOMPARE(AppTheme::font(AppTheme::Type::label).pointSize(), -1);
  }

  // Colours come from the theme: no literal anywhere else in the app's sources.
  void noColourLiteralOutsideTheTheme() {
    const QString app = QStringLiteral(TENVALO_SOURCE_DIR "/app");
    static const QRegularExpression literal(
        QStringLiteral(R"(#[0-9A-Fa-f]{6}\b|QColor\s*[({]\s*(0x|\d)|\bQt::(white|black|red|green|blue|gray|grey)"
                       R"(|lightGray|darkGray)\b|\brgba?\s*\(|0x[0-9A-Fa-f]{6,8}\b|QRgb\s+\w+\s*=)"));
    static const QRegularExpression comment(QStringLiteral("//.*$"));
    QStringList found;
    int files = 0;
    for (QDirIterator it(app, {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
      const QString path = it.next();
      if (path.startsWith(app + "/theme/")) continue;
      ++files;
      QFile file(path);
      QVERIFY(file.open(QIODevice::ReadOnly));
      int number = 0;
      for (const QString& line : QString::fromUtf8(file.readAll()).split('\n')) {
        ++number;
        QString code = line;
        code.remove(comment);
        if (code.contains(literal)) found << QString("%1:%2: %3").arg(path.mid(app.size() + 1)).arg(number).arg(line);
      }
    }
    QVERIFY(files > 20);
    QVERIFY2(found.isEmpty(), qPrintable(found.join('\n')));
  }

  void resourcesTheSheetAndIconsNeed() {
    QVERIFY(QFile::exists(":/tenvalo/theme/chevron_down@2x.png"));
    QVERIFY(QFile::exists(":/tenvalo/theme/app.qss"));
    for (const char* name : {"home", "lock", "eco", "visibility", "visibility_off", "calendar_today", "bar_chart"})
      QVERIFY2(!AppTheme::iconGlyph(name).isEmpty(), name);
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
    QCOMPARE(image.size(), QSize(size, size) * ratio);
    // The inked part of the square, in device pixels.
    QRect inked;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (qAlpha(image.pixel(x, y)) > 0) inked |= QRect(x, y, 1, 1);
    QVERIFY2(inked.width() >= image.width() / 2 && inked.height() >= image.height() / 2, qPrintable(name));
    const QPointF off = QRectF(inked).center() - QRectF(image.rect()).center();
    QVERIFY2(qAbs(off.x()) <= ratio && qAbs(off.y()) <= ratio,
             qPrintable(QString("%1 off centre by %2, %3").arg(name).arg(off.x()).arg(off.y())));
  }

  void unknownIconIsBlank() {
    const QImage image = AppTheme::iconPixmap("no_such_icon", Qt::black, 20).toImage();
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) QCOMPARE(qAlpha(image.pixel(x, y)), 0);
  }
};

TENVALO_TEST_MAIN(AppThemeTest)
#include "app_theme.moc"
