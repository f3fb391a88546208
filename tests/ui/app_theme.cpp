#include "tenvalo_app.h"
#include "theme/app_theme.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QTest>

namespace {
QStringList warnings;
void collect(QtMsgType type, const QMessageLogContext&, const QString& text) {
  if (type == QtWarningMsg) warnings << text;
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

  void resourcesTheSheetAndIconsNeed() {
    QVERIFY(QFile::exists(":/tenvalo/theme/chevron_down@2x.png"));
    for (const char* name : {"home", "lock", "eco", "visibility", "visibility_off", "calendar_today", "bar_chart"})
      QVERIFY2(!AppTheme::iconGlyph(name).isEmpty(), name);
    QVERIFY(AppTheme::iconGlyph("no_such_icon").isEmpty());
  }
};

QTEST_MAIN(AppThemeTest)
#include "app_theme.moc"
