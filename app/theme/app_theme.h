// The one source of the app's look: colour roles from one table, spacing and radius steps,
// one type scale in pixels, the application style sheet (a resource with named tokens) and icons.
#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QString>
#include <QStringList>

#include <vector>

class QApplication;
class QWidget;

namespace AppTheme {

// Every colour the app shows, by tone and use (theme/colours.inc lists them). Widgets pick these
// through the style sheet (by their "role" and "tone" properties); painted widgets read them here.
struct Palette {
#define COLOUR(role, value) QColor role;
#include "theme/colours.inc"
#undef COLOUR
};

// The one theme of the app.
const Palette& light();

// Every role with its style-sheet token name ("primary" is @primary@), in declaration order.
struct ColorRole {
  const char* token;
  QColor Palette::*color;
};
const std::vector<ColorRole>& colorRoles();

// Spacing steps (pixels).
namespace Space {
inline constexpr int xxs = 2;
inline constexpr int xs = 4;
inline constexpr int sm = 6;
inline constexpr int md = 8;
inline constexpr int lg = 12;
inline constexpr int xl = 16;
inline constexpr int xxl = 24;
inline constexpr int xxxl = 28;
}  // namespace Space

// Corner radii (pixels).
namespace Radius {
inline constexpr int sm = 6;   // calendar blocks
inline constexpr int md = 8;   // panels, tinted buttons, tooltips of the calendar, small marks
inline constexpr int lg = 10;  // fields, filled and outlined buttons, menus
inline constexpr int xl = 12;  // cards
inline constexpr int pill = 14;
}  // namespace Radius

// Control heights (pixels).
namespace Height {
inline constexpr int compact = 38;  // a field in a toolbar
inline constexpr int chip = 28;
inline constexpr int avatar = 32;
}  // namespace Height

// The type scale, in pixels (the calendar grid is laid out in pixels, so every text is).
enum class Type : int {
  caption = 11,    // small print: side-panel sub-rows, chips, grid times and blocks, footers
  label = 12,      // side-panel entries, tinted buttons, tooltips, error lines, column heads
  body = 13,       // the app's text
  bodyLarge = 14,  // totals, avatar letter
  lead = 16,       // day label, dialog title bar, the sign-in tagline
  title = 18,      // dialog headings, business name, product name in the panel
  headline = 20,   // page titles
  display = 48,    // the product name on the sign-in panel
};
inline constexpr int px(Type t) { return static_cast<int>(t); }
// The UI font ("Segoe UI", falling back to Inter or Noto Sans) at a step of the scale.
QFont font(Type size = Type::body, int weight = QFont::Normal);

// The style sheet as written in its resource, with its @tokens@.
QString styleSheetTemplate();
// Fills @name@ tokens (colour roles, space.*, radius.*, height.*, type.*); names it cannot fill are
// added to `unknown` and left in place.
QString fillTokens(const QString& sheet, QStringList* unknown = nullptr);
// The filled application style sheet.
QString styleSheet();
// Installs fonts, palette and the style sheet on the application.
void apply(QApplication& app);

// Sets a property the style sheet selects on ("role", "tone", "hasError") and re-polishes the
// widget when it changed, so a change at run time shows.
void setStyleProperty(QWidget* widget, const char* name, const QString& value);
inline void setRole(QWidget* widget, const QString& role) { setStyleProperty(widget, "role", role); }

// An icon of the material icon font by name ("home", "lock"), drawn in a colour.
QIcon icon(const QString& name, const QColor& color, int size = 20);
QPixmap iconPixmap(const QString& name, const QColor& color, int size, qreal devicePixelRatio = 1.0);
// An icon's glyph in the on-primary colour on a rounded square of the given colour, with a clear
// gap after the square (so a button's label keeps its distance).
QIcon badgeIcon(const QString& name, const QColor& square, int squareSize, int glyphSize, int gapAfter = 0);
// The glyph of an icon in the icon font, empty for an unknown name.
QString iconGlyph(const QString& name);

}  // namespace AppTheme
