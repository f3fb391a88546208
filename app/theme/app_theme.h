// The app's look: the named palette, the fonts, one style sheet and icon lookup.
#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QString>

class QApplication;

namespace AppTheme {

struct Palette {
  QColor primary{0x2F, 0x6B, 0xFF};   // filled buttons, selection, focused borders
  QColor darkBlue{0x1E, 0x4F, 0xD6};  // wide sign-in panel, lock background, product name
  QColor darkText{0x1E, 0x29, 0x3B};  // app-bar text, business name
  QColor greyText{0x64, 0x74, 0x8B};  // secondary texts and icons
  QColor line{0xE2, 0xE8, 0xF0};      // borders of cards, fields and the top bar
  QColor pageBackground{0xF3, 0xF5, 0xF9};
  QColor panelBackground{0xF7, 0xF9, 0xFC};
  QColor selection{0xE8, 0xF0, 0xFF};
  QColor danger{0xDC, 0x26, 0x26};
  QColor surface{0xFF, 0xFF, 0xFF};
  QColor whatsappGreen{0x25, 0xD3, 0x66};
  QColor success{0x16, 0xA3, 0x4A};
};

// The one theme of the app.
const Palette& light();

// Installs fonts, palette and the style sheet on the application.
void apply(QApplication& app);
QString styleSheet();

// The UI font ("Segoe UI", falling back to Inter or Noto Sans where it is not installed).
QFont font(qreal pointSize = 10, int weight = QFont::Normal);

// An icon of the material icon font by name ("home", "lock"), drawn in a colour.
QIcon icon(const QString& name, const QColor& color, int size = 20);
QPixmap iconPixmap(const QString& name, const QColor& color, int size, qreal devicePixelRatio = 1.0);
// The glyph of an icon as text in iconFont(), for labels that draw it themselves.
QString iconGlyph(const QString& name);
QFont iconFont(int pixelSize);

// "#RRGGBB" of a colour, for style sheets.
inline QString css(const QColor& c) { return c.name(QColor::HexRgb); }

}  // namespace AppTheme
