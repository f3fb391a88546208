#include "theme/app_theme.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QHash>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QRawFont>
#include <QResource>
#include <QStyle>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string_view>

namespace AppTheme {

namespace {

// The forms a value of the colour table takes.
QColor rgb(QRgb value) { return QColor::fromRgb(value | 0xFF000000u); }
QColor faded(QColor c, int alpha) {
  c.setAlpha(alpha);
  return c;
}
// Alpha as a share of full, as the calendar's colours are given.
QColor share(const QColor& c, double alpha) { return faded(c, qRound(alpha * 255)); }

Palette makeLight() {
  Palette p;
#define COLOUR(role, value) p.role = value;
#include "theme/colours.inc"
#undef COLOUR
  return p;
}

// A colour as the style sheet writes it.
QString sheetColor(const QColor& c) {
  if (c.alpha() == 255) return c.name(QColor::HexRgb);
  return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

const QHash<QString, QString>& tokenValues() {
  static const QHash<QString, QString> values = [] {
    QHash<QString, QString> v;
    for (const ColorRole& role : colorRoles())
      v.insert(QString::fromLatin1(role.token), sheetColor(light().*role.color));
    const auto pixels = [&v](const char* name, int value) {
      v.insert(QString::fromLatin1(name), QString::number(value) + QStringLiteral("px"));
    };
#define SPACE(name, value) pixels("space." #name, value);
#define RADIUS(name, value) pixels("radius." #name, value);
#define HEIGHT(name, value) pixels("height." #name, value);
#define TYPE(name, value) pixels("type." #name, value);
#include "theme/metrics.inc"
#undef SPACE
#undef RADIUS
#undef HEIGHT
#undef TYPE
    return v;
  }();
  return values;
}

}  // namespace

const Palette& light() {
  static const Palette palette = makeLight();
  return palette;
}

const std::vector<ColorRole>& colorRoles() {
  static const std::vector<ColorRole> roles = {
#define COLOUR(role, value) ColorRole{#role, &Palette::role},
#include "theme/colours.inc"
#undef COLOUR
  };
  return roles;
}

namespace {

// The icon font straight from its resource, one raw font a pixel size. Looked up by family, it
// would go through the system's font matching, which prefers an installed copy of the same family
// (a WOFF2 file here, unpacked on first use).
// Held only until the page that drew with them is let go: each keeps a font engine with its own
// glyphs, advances and shaping tables, and the icons it drew are kept as pixmaps anyway.
// Made once and never destroyed: a process that ends by exit() (the platform does when the display
// goes away) runs no QGuiApplication teardown, and a raw font destroyed after Qt's font data
// crashes. A normal end clears it while the application still stands.
QHash<int, QRawFont>& iconRawFonts() {
  static QHash<int, QRawFont>* const fonts = [] {
    qAddPostRoutine([] { iconRawFonts().clear(); });
    return new QHash<int, QRawFont>;
  }();
  return *fonts;
}

QRawFont iconRawFont(int pixelSize) {
  QHash<int, QRawFont>& fonts = iconRawFonts();
  if (const auto it = fonts.constFind(pixelSize); it != fonts.constEnd()) return *it;
  if (fonts.isEmpty()) {
    static const QByteArray data =
        QResource(QStringLiteral(":/tenvalo/fonts/MaterialIcons-Regular.ttf")).uncompressedData();
    return *fonts.insert(pixelSize, QRawFont(data, pixelSize));
  }
  // Another size of a loaded one shares its face and rendering settings: a load of its own reads
  // the font again and asks fontconfig for a match, which costs more than the drawing.
  QRawFont sized = *fonts.constBegin();
  sized.setPixelSize(pixelSize);
  return *fonts.insert(pixelSize, sized);
}

// The icon font's code points by name, sorted by name: made from the font's list at build time.
struct Codepoint {
  std::string_view name;
  char32_t value;
};
constexpr Codepoint kCodepoints[] = {
#include "icon_codepoints.inc"
};

}  // namespace

QString iconGlyph(const QString& name) {
  const QByteArray key = name.toLatin1();
  const std::string_view wanted(key.constData(), size_t(key.size()));
  const auto* end = std::end(kCodepoints);
  const auto* at = std::lower_bound(std::begin(kCodepoints), end, wanted,
                                    [](const Codepoint& entry, std::string_view n) { return entry.name < n; });
  if (at == end || at->name != wanted) return {};
  return QString::fromUcs4(&at->value, 1);
}

QPixmap iconPixmap(const QString& name, const QColor& color, int size, qreal devicePixelRatio) {
  QPixmap pm(QSize(size, size) * devicePixelRatio);
  pm.setDevicePixelRatio(devicePixelRatio);
  pm.fill(Qt::transparent);
  const QRawFont font = iconRawFont(size);
  const QList<quint32> glyphs = font.glyphIndexesForString(iconGlyph(name));
  if (glyphs.isEmpty() || glyphs.first() == 0) return pm;
  // Centred as text is in a square: the advance across, ascent and descent down.
  const qreal advance = font.advancesForGlyphIndexes(glyphs).value(0).x();
  QGlyphRun run;
  run.setRawFont(font);
  run.setGlyphIndexes(glyphs);
  run.setPositions({QPointF(0, 0)});
  QPainter p(&pm);
  p.setRenderHint(QPainter::TextAntialiasing);
  p.setPen(color);
  p.drawGlyphRun(QPointF((size - advance) / 2, (size - font.ascent() - font.descent()) / 2 + font.ascent()), run);
  return pm;
}

namespace {

// The pixel ratios icons are drawn for: 1 and, on a high-density screen, the screen's own.
QList<qreal> iconRatios() {
  const qreal screen = qApp ? qApp->devicePixelRatio() : 1.0;
  return screen > 1.0 ? QList<qreal>{1.0, std::ceil(screen)} : QList<qreal>{1.0};
}

}  // namespace

QIcon icon(const QString& name, const QColor& color, int size) {
  // Many buttons show the same few icons: each is drawn once per colour, size and pixel ratio.
  static QHash<QString, QIcon> made;
  const QList<qreal> ratios = iconRatios();
  const QString key = name + QLatin1Char('/') + QString::number(color.rgba(), 16) + QLatin1Char('/') +
                      QString::number(size) + QLatin1Char('/') + QString::number(ratios.last());
  if (const auto it = made.constFind(key); it != made.constEnd()) return *it;
  QIcon i;
  for (const qreal ratio : ratios) i.addPixmap(iconPixmap(name, color, size, ratio));
  made.insert(key, i);
  return i;
}

void releaseIconFonts() { iconRawFonts().clear(); }

int iconFontSizesHeld() { return int(iconRawFonts().size()); }

QIcon badgeIcon(const QString& name, const QColor& square, int squareSize, int glyphSize, int gapAfter) {
  QIcon badge;
  for (const qreal ratio : iconRatios()) {
    QPixmap pm(QSize(squareSize + gapAfter, squareSize) * ratio);
    pm.setDevicePixelRatio(ratio);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(square);
    p.drawRoundedRect(QRectF(0, 0, squareSize, squareSize), squareSize / 4.0, squareSize / 4.0);
    const int inset = (squareSize - glyphSize) / 2;
    p.drawPixmap(QRect(inset, inset, glyphSize, glyphSize), iconPixmap(name, light().onPrimary, glyphSize, ratio));
    p.end();
    badge.addPixmap(pm);
  }
  return badge;
}

namespace {

// The UI family, looked up once: a family that is not installed (Segoe UI off Windows) would send
// every font of the app through the system's fallback search. Looked up in the list of installed
// families rather than by hasFamily, whose alias step costs a fontconfig substitution a name at
// start and never changes these names.
const QStringList& uiFamilies() {
  static const QStringList families = [] {
    const QStringList wanted = {QStringLiteral("Segoe UI"), QStringLiteral("Inter"), QStringLiteral("Noto Sans")};
    const QStringList installed = QFontDatabase::families();
    for (const QString& name : wanted)
      if (installed.contains(name, Qt::CaseInsensitive)) return QStringList{name};
    return wanted;
  }();
  return families;
}

}  // namespace

QFont font(Type size, int weight) {
  QFont f(uiFamilies());
  f.setPixelSize(px(size));
  f.setWeight(static_cast<QFont::Weight>(weight));
  return f;
}

QString styleSheetTemplate() {
  QFile file(QStringLiteral(":/tenvalo/theme/app.qss"));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll());
}

namespace {

bool isAsciiLetter(QChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
bool isTokenChar(QChar c) { return isAsciiLetter(c) || (c >= u'0' && c <= u'9') || c == u'.'; }

}  // namespace

// Scanned by hand: the sheet is filled at every start, and a regular expression's compilation
// cost more than the scan.
QString fillTokens(const QString& sheet, QStringList* unknown) {
  const QHash<QString, QString>& values = tokenValues();
  const QStringView text(sheet);
  const qsizetype n = text.size();
  QString filled;
  filled.reserve(n);
  qsizetype at = 0;
  for (qsizetype open = text.indexOf(u'@'); open >= 0 && open < n; open = text.indexOf(u'@', open + 1)) {
    // A token is @name@, its name a letter and then letters, digits and dots.
    qsizetype end = open + 1;
    if (end >= n || !isAsciiLetter(text[end])) continue;
    while (end < n && isTokenChar(text[end])) ++end;
    if (end >= n || text[end] != u'@') continue;
    const QStringView name = text.sliced(open + 1, end - open - 1);
    filled += text.sliced(at, open - at);
    const auto value = values.constFind(name.toString());
    if (value != values.constEnd()) {
      filled += *value;
    } else {
      filled += text.sliced(open, end + 1 - open);
      if (unknown) unknown->append(name.toString());
    }
    at = end + 1;
    open = end;
  }
  filled += text.sliced(at);
  return filled;
}

QString styleSheet() {
  static const QString sheet = fillTokens(styleSheetTemplate());
  return sheet;
}

void apply(QApplication& app) {
  const Palette& c = light();
  app.setFont(font(Type::body));
  QPalette pal = app.palette();
  pal.setColor(QPalette::Window, c.page);
  pal.setColor(QPalette::Base, c.card);
  pal.setColor(QPalette::Text, c.text);
  pal.setColor(QPalette::WindowText, c.text);
  pal.setColor(QPalette::ButtonText, c.text);
  pal.setColor(QPalette::Highlight, c.primary);
  pal.setColor(QPalette::HighlightedText, c.onPrimary);
  pal.setColor(QPalette::PlaceholderText, c.mutedText);
  pal.setColor(QPalette::ToolTipBase, c.inverse);
  pal.setColor(QPalette::ToolTipText, c.onPrimary);
  app.setPalette(pal);
  app.setStyleSheet(styleSheet());
}

void setStyleProperty(QWidget* widget, const char* name, const QString& value) {
  if (!widget || widget->property(name).toString() == value) return;
  widget->setProperty(name, value);
  // The sheet's rules for a widget are worked out when it is polished; a new value needs a new polish.
  QStyle* style = widget->style();
  style->unpolish(widget);
  style->polish(widget);
  widget->update();
}

}  // namespace AppTheme
