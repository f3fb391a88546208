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

// A role's colour at a share of its opacity (0..1), for what a painted widget fades: a gradient's
// end, a tint under an icon, a cover coming in.
inline QColor withAlpha(QColor color, double share) {
  color.setAlphaF(static_cast<float>(share));
  return color;
}

// Every role with its style-sheet token name ("primary" is @primary@), in declaration order.
struct ColorRole {
  const char* token;
  QColor Palette::*color;
};
const std::vector<ColorRole>& colorRoles();

// The named metrics in pixels (theme/metrics.inc lists them).
#define SPACE(name, value)
#define RADIUS(name, value)
#define HEIGHT(name, value)
#define TYPE(name, value)
namespace Space {
#undef SPACE
#define SPACE(name, value) inline constexpr int name = value;
#include "theme/metrics.inc"
#undef SPACE
#define SPACE(name, value)
}  // namespace Space
namespace Radius {
#undef RADIUS
#define RADIUS(name, value) inline constexpr int name = value;
#include "theme/metrics.inc"
#undef RADIUS
#define RADIUS(name, value)
}  // namespace Radius
namespace Height {
#undef HEIGHT
#define HEIGHT(name, value) inline constexpr int name = value;
#include "theme/metrics.inc"
#undef HEIGHT
#define HEIGHT(name, value)
}  // namespace Height
// The type scale.
enum class Type : int {
#undef TYPE
#define TYPE(name, value) name = value,
#include "theme/metrics.inc"
};
#undef SPACE
#undef RADIUS
#undef HEIGHT
#undef TYPE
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
// Lets go the icon font's sizes loaded to draw icons; icons already made are kept. For when a
// page is let go.
void releaseIconFonts();
// How many sizes of the icon font are loaded.
int iconFontSizesHeld();
// The glyph of an icon in the icon font, empty for an unknown name.
QString iconGlyph(const QString& name);

}  // namespace AppTheme
