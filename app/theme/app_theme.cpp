#include "theme/app_theme.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QHash>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QRegularExpression>

namespace AppTheme {

const Palette& light() {
  static const Palette palette;
  return palette;
}

namespace {

QString& iconFamily() {
  static QString family;
  return family;
}

void loadIconFont() {
  if (!iconFamily().isEmpty()) return;
  const int id = QFontDatabase::addApplicationFont(QStringLiteral(":/tenvalo/fonts/MaterialIcons-Regular.ttf"));
  const QStringList families = QFontDatabase::applicationFontFamilies(id);
  iconFamily() = families.isEmpty() ? QStringLiteral("Material Icons") : families.first();
}

const QHash<QString, char32_t>& codepoints() {
  static const QHash<QString, char32_t> table = [] {
    QHash<QString, char32_t> t;
    QFile file(QStringLiteral(":/tenvalo/fonts/codepoints.scss"));
    if (!file.open(QIODevice::ReadOnly)) return t;
    static const QRegularExpression entry(QStringLiteral("^\\s*\"([a-z0-9_]+)\":\\s*([0-9a-f]+),?\\s*$"));
    while (!file.atEnd()) {
      const auto m = entry.match(QString::fromUtf8(file.readLine()));
      if (m.hasMatch()) t.insert(m.captured(1), m.captured(2).toUInt(nullptr, 16));
    }
    return t;
  }();
  return table;
}

}  // namespace

QString iconGlyph(const QString& name) {
  const char32_t cp = codepoints().value(name, 0);
  return cp ? QString::fromUcs4(&cp, 1) : QString();
}

QFont iconFont(int pixelSize) {
  loadIconFont();
  QFont f(iconFamily());
  f.setPixelSize(pixelSize);
  f.setStyleStrategy(QFont::NoFontMerging);
  return f;
}

QPixmap iconPixmap(const QString& name, const QColor& color, int size, qreal devicePixelRatio) {
  QPixmap pm(QSize(size, size) * devicePixelRatio);
  pm.setDevicePixelRatio(devicePixelRatio);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::TextAntialiasing);
  p.setPen(color);
  p.setFont(iconFont(size));
  p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, iconGlyph(name));
  return pm;
}

QIcon icon(const QString& name, const QColor& color, int size) {
  QIcon i;
  i.addPixmap(iconPixmap(name, color, size, 1.0));
  i.addPixmap(iconPixmap(name, color, size, 2.0));
  return i;
}

QFont font(qreal pointSize, int weight) {
  QFont f(QStringList{QStringLiteral("Segoe UI"), QStringLiteral("Inter"), QStringLiteral("Noto Sans")});
  f.setPointSizeF(pointSize);
  f.setWeight(static_cast<QFont::Weight>(weight));
  return f;
}

QString styleSheet() {
  const Palette& c = light();
  // Cards: white, flat, 12 px corners, 1 px line border. Fields: white, 10 px corners, 1 px line,
  // 1.4 px primary when focused (drawn as 1 px plus a 1 px inner frame), 14 x 12 inner spacing.
  // Filled buttons: primary with white text, 18 x 14 spacing, 10 px corners.
  return QStringLiteral(R"(
QWidget#page, QWidget[role="page"] { background: %1; }
QFrame[role="card"] { background: #FFFFFF; border: 1px solid %2; border-radius: 12px; }
QLineEdit, QPlainTextEdit, QTextEdit, QComboBox, QSpinBox, QDoubleSpinBox, QDateEdit, QTimeEdit {
  background: #FFFFFF; border: 1px solid %2; border-radius: 10px; padding: 12px 14px; color: %3;
  selection-background-color: %4;
}
QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QComboBox:focus, QSpinBox:focus,
QDoubleSpinBox:focus, QDateEdit:focus, QTimeEdit:focus { border: 1.4px solid %4; }
QComboBox { padding-right: 34px; }
QComboBox::drop-down { subcontrol-origin: padding; subcontrol-position: center right; width: 30px; border: none; }
QComboBox::down-arrow { image: url(":/tenvalo/theme/chevron_down@2x.png"); width: 16px; height: 16px; }
QComboBox QAbstractItemView { background: #FFFFFF; border: 1px solid %2; selection-background-color: %6;
  selection-color: %3; outline: 0; }
QLineEdit:disabled, QComboBox:disabled { color: %5; background: %1; }
QPushButton[role="filled"] {
  background: %4; color: #FFFFFF; border: none; border-radius: 10px; padding: 14px 18px; font-weight: 600;
}
QPushButton[role="filled"]:hover { background: #2A60E6; }
QPushButton[role="filled"]:disabled { background: #A9C0FF; color: #FFFFFF; }
QPushButton[role="text"] { background: transparent; color: %4; border: none; padding: 8px 10px; font-weight: 600; }
QPushButton[role="text"]:hover { background: %6; border-radius: 8px; }
QPushButton[role="text"]:disabled { color: %5; }
QPushButton[role="outlined"] {
  background: #FFFFFF; color: %4; border: 1px solid %2; border-radius: 10px; padding: 10px 16px; font-weight: 600;
}
QPushButton[role="outlined"]:disabled { color: %5; }
QToolButton[role="icon"] { background: transparent; border: none; border-radius: 18px; padding: 6px; }
QToolButton[role="icon"]:hover { background: %1; }
QLabel[role="secondary"] { color: %5; }
QLabel[role="error"] { color: %7; }
QToolTip { background: %3; color: #FFFFFF; border: none; padding: 6px 8px; border-radius: 6px; }
QScrollArea { background: transparent; border: none; }
QMenu { background: #FFFFFF; border: 1px solid %2; border-radius: 10px; padding: 6px 0; }
QMenu::item { padding: 8px 18px; }
QMenu::item:selected { background: %6; color: %3; }
QMenu::separator { height: 1px; background: %2; margin: 6px 0; }
QDialog { background: #FFFFFF; }
)")
      .arg(css(c.pageBackground), css(c.line), css(c.darkText), css(c.primary), css(c.greyText), css(c.selection),
           css(c.danger));
}

void apply(QApplication& app) {
  loadIconFont();
  const Palette& c = light();
  app.setFont(font(10));
  QPalette pal = app.palette();
  pal.setColor(QPalette::Window, c.pageBackground);
  pal.setColor(QPalette::Base, c.surface);
  pal.setColor(QPalette::Text, c.darkText);
  pal.setColor(QPalette::WindowText, c.darkText);
  pal.setColor(QPalette::ButtonText, c.darkText);
  pal.setColor(QPalette::Highlight, c.primary);
  pal.setColor(QPalette::HighlightedText, Qt::white);
  pal.setColor(QPalette::PlaceholderText, c.greyText);
  pal.setColor(QPalette::ToolTipBase, c.darkText);
  pal.setColor(QPalette::ToolTipText, Qt::white);
  app.setPalette(pal);
  app.setStyleSheet(styleSheet());
}

}  // namespace AppTheme
