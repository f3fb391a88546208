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
#include <QRegularExpression>
#include <QResource>
#include <QStyle>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string_view>

namespace AppTheme {

namespace {

// Colour primitives: the few colours the roles are made of.
namespace Primitive {
constexpr QRgb white = 0xFFFFFFFF;
constexpr QRgb black = 0xFF000000;
constexpr QRgb blue500 = 0xFF2F6BFF;  // the seed
constexpr QRgb blue550 = 0xFF2A60E6;
constexpr QRgb blue200 = 0xFFA9C0FF;
constexpr QRgb blue50 = 0xFFE8F0FF;
constexpr QRgb blue700 = 0xFF1E4FD6;
constexpr QRgb slate800 = 0xFF1E293B;
constexpr QRgb slate500 = 0xFF64748B;
constexpr QRgb slate200 = 0xFFE2E8F0;
constexpr QRgb slate100 = 0xFFF3F5F9;
constexpr QRgb slate50 = 0xFFF7F9FC;
constexpr QRgb red600 = 0xFFDC2626;
constexpr QRgb red500 = 0xFFEF4444;
constexpr QRgb red400 = 0xFFE53935;
constexpr QRgb green600 = 0xFF16A34A;
constexpr QRgb green400 = 0xFF25D366;
constexpr QRgb teal700 = 0xFF0F766E;
constexpr QRgb grey300 = 0xFFE0E0E0;
constexpr QRgb cream = 0xFFFFF8E8;
constexpr QRgb orange50 = 0xFFFFF7ED;
constexpr QRgb orange300 = 0xFFFDBA74;
constexpr QRgb orange500 = 0xFFF97316;
constexpr QRgb orange600 = 0xFFEA580C;
constexpr QRgb orange700 = 0xFFC2410C;
constexpr QRgb sky50 = 0xFFF0F9FF;
constexpr QRgb sky100 = 0xFFE0F2FE;
constexpr QRgb sky300 = 0xFF7DD3FC;
constexpr QRgb sky600 = 0xFF0284C7;
constexpr QRgb sky700 = 0xFF0369A1;
constexpr QRgb green500 = 0xFF22C55E;
constexpr QRgb amber500 = 0xFFF59E0B;
constexpr QRgb amber700 = 0xFFB45309;
constexpr QRgb amber50 = 0xFFFFF3CD;
constexpr QRgb amber100 = 0xFFFDE7B0;
constexpr QRgb teal600 = 0xFF0D9488;
constexpr QRgb indigo500 = 0xFF6366F1;
constexpr QRgb teal500 = 0xFF14B8A6;
constexpr QRgb cyan500 = 0xFF06B6D4;
constexpr QRgb purple500 = 0xFFA855F7;
constexpr QRgb slate25 = 0xFFF8FAFC;
constexpr QRgb slate75 = 0xFFF1F5F9;
constexpr QRgb teal50 = 0xFFD8F5F0;
constexpr QRgb teal300 = 0xFF4FD1C5;
constexpr QRgb blue100 = 0xFFDCEAFE;
constexpr QRgb sky400 = 0xFF42A5F5;
}  // namespace Primitive

QColor solid(QRgb rgb) { return QColor::fromRgba(rgb); }
QColor faded(QRgb rgb, int alpha) {
  QColor c = QColor::fromRgba(rgb);
  c.setAlpha(alpha);
  return c;
}
// Alpha as a share of full, as the calendar's colours are given.
QColor share(QRgb rgb, double alpha) { return faded(rgb, qRound(alpha * 255)); }

Palette makeLight() {
  using namespace Primitive;
  Palette p;
  p.text = solid(slate800);
  p.mutedText = solid(slate500);
  p.onPrimary = solid(white);
  p.onBrandSoft = faded(white, 0xDB);

  p.page = solid(slate100);
  p.panel = solid(slate50);
  p.card = solid(white);
  p.border = solid(slate200);
  p.selection = solid(blue50);

  p.primary = solid(blue500);
  p.primaryHover = solid(blue550);
  p.primaryDisabled = solid(blue200);
  p.primaryTint = faded(blue500, 26);
  p.primaryTintHover = faded(blue500, 44);
  p.brand = solid(blue700);
  p.danger = solid(red600);
  p.success = solid(green600);
  p.whatsapp = solid(green400);

  p.tooltip = solid(slate800);
  p.tooltipText = solid(white);
  p.snackBar = solid(slate800);
  p.scrim = faded(black, 0x55);
  p.drawerScrim = share(black, 0.4);

  p.statusPending = solid(orange500);
  p.statusConfirmed = solid(green600);
  p.statusCompleted = solid(teal700);
  p.statusClosed = solid(grey300);
  p.blockText = solid(white);
  p.blockTimeText = share(white, 0.9);
  p.closedText = share(black, 0.87);
  p.closedTimeText = share(black, 0.45);
  p.blockStrike = share(black, 0.54);
  p.calendarCell = solid(cream);
  p.nowLine = solid(red400);

  p.requiredMark = solid(red500);
  p.registeredFill = solid(sky50);
  p.registeredBorder = solid(sky300);
  p.registeredIcon = solid(sky600);
  p.newCustomerFill = solid(orange50);
  p.newCustomerBorder = solid(orange300);
  p.newCustomerIcon = solid(orange600);
  p.newCustomerText = solid(orange700);
  p.noticeFill = solid(sky100);
  p.noticeText = solid(sky700);

  p.figureAppointments = solid(blue500);
  p.figureCustomers = solid(green500);
  p.figureRevenue = solid(amber500);
  p.quickCash = solid(indigo500);
  p.quickGroupClass = solid(teal500);
  p.quickCustomer = solid(blue500);
  p.quickPending = solid(orange500);
  p.quickCalendar = solid(cyan500);
  p.quickNote = solid(purple500);

  p.backText = solid(amber700);
  p.backFill = solid(amber50);
  p.backFillHover = solid(amber100);

  p.dangerTint = faded(red600, 28);
  p.dangerTintPressed = faded(red600, 56);
  p.dangerBorder = faded(red600, 110);
  p.successTint = faded(green600, 40);
  p.teal = solid(teal600);
  p.tealText = solid(teal700);
  p.tealTint = faded(teal600, 30);
  p.tealTintPressed = faded(teal600, 60);

  p.tableHead = solid(slate25);
  p.activeBadgeText = solid(teal700);
  p.activeBadgeFill = solid(teal50);
  p.passiveBadgeText = solid(slate500);
  p.passiveBadgeFill = solid(slate75);
  p.editText = solid(blue700);
  p.editFill = solid(blue100);
  p.formHeader = solid(sky400);
  p.saveFill = solid(teal300);
  p.privateNote = solid(purple500);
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
    pixels("space.xxs", Space::xxs);
    pixels("space.xs", Space::xs);
    pixels("space.sm", Space::sm);
    pixels("space.md", Space::md);
    pixels("space.lg", Space::lg);
    pixels("space.xl", Space::xl);
    pixels("space.xxl", Space::xxl);
    pixels("radius.sm", Radius::sm);
    pixels("radius.md", Radius::md);
    pixels("radius.lg", Radius::lg);
    pixels("radius.xl", Radius::xl);
    pixels("radius.pill", Radius::pill);
    pixels("height.compact", Height::compact);
    pixels("type.caption", px(Type::caption));
    pixels("type.label", px(Type::label));
    pixels("type.body", px(Type::body));
    pixels("type.bodyLarge", px(Type::bodyLarge));
    pixels("type.lead", px(Type::lead));
    pixels("type.title", px(Type::title));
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
#define ROLE(name) \
  ColorRole { #name, &Palette::name }
  static const std::vector<ColorRole> roles = {
      ROLE(text),
      ROLE(mutedText),
      ROLE(onPrimary),
      ROLE(onBrandSoft),
      ROLE(page),
      ROLE(panel),
      ROLE(card),
      ROLE(border),
      ROLE(selection),
      ROLE(primary),
      ROLE(primaryHover),
      ROLE(primaryDisabled),
      ROLE(primaryTint),
      ROLE(primaryTintHover),
      ROLE(brand),
      ROLE(danger),
      ROLE(success),
      ROLE(whatsapp),
      ROLE(tooltip),
      ROLE(tooltipText),
      ROLE(snackBar),
      ROLE(scrim),
      ROLE(drawerScrim),
      ROLE(statusPending),
      ROLE(statusConfirmed),
      ROLE(statusCompleted),
      ROLE(statusClosed),
      ROLE(blockText),
      ROLE(blockTimeText),
      ROLE(closedText),
      ROLE(closedTimeText),
      ROLE(blockStrike),
      ROLE(calendarCell),
      ROLE(nowLine),
      ROLE(requiredMark),
      ROLE(registeredFill),
      ROLE(registeredBorder),
      ROLE(registeredIcon),
      ROLE(newCustomerFill),
      ROLE(newCustomerBorder),
      ROLE(newCustomerIcon),
      ROLE(newCustomerText),
      ROLE(noticeFill),
      ROLE(noticeText),
      ROLE(figureAppointments),
      ROLE(figureCustomers),
      ROLE(figureRevenue),
      ROLE(quickCash),
      ROLE(quickGroupClass),
      ROLE(quickCustomer),
      ROLE(quickPending),
      ROLE(quickCalendar),
      ROLE(quickNote),
      ROLE(backText),
      ROLE(backFill),
      ROLE(backFillHover),
      ROLE(dangerTint),
      ROLE(dangerTintPressed),
      ROLE(dangerBorder),
      ROLE(successTint),
      ROLE(teal),
      ROLE(tealText),
      ROLE(tealTint),
      ROLE(tealTintPressed),
      ROLE(tableHead),
      ROLE(activeBadgeText),
      ROLE(activeBadgeFill),
      ROLE(passiveBadgeText),
      ROLE(passiveBadgeFill),
      ROLE(editText),
      ROLE(editFill),
      ROLE(formHeader),
      ROLE(saveFill),
      ROLE(privateNote),
  };
#undef ROLE
  return roles;
}

namespace {

// The icon font straight from its resource, one raw font a pixel size. Looked up by family, it
// would go through the system's font matching, which prefers an installed copy of the same family
// (a WOFF2 file here, unpacked on first use).
QRawFont iconRawFont(int pixelSize) {
  static const QByteArray data =
      QResource(QStringLiteral(":/tenvalo/fonts/MaterialIcons-Regular.ttf")).uncompressedData();
  static QHash<int, QRawFont> fonts;
  if (const auto it = fonts.constFind(pixelSize); it != fonts.constEnd()) return *it;
  return *fonts.insert(pixelSize, QRawFont(data, pixelSize));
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
// every font of the app through the system's fallback search.
const QStringList& uiFamilies() {
  static const QStringList families = [] {
    const QStringList wanted = {QStringLiteral("Segoe UI"), QStringLiteral("Inter"), QStringLiteral("Noto Sans")};
    for (const QString& name : wanted)
      if (QFontDatabase::hasFamily(name)) return QStringList{name};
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

QString fillTokens(const QString& sheet, QStringList* unknown) {
  const QHash<QString, QString>& values = tokenValues();
  static const QRegularExpression token(QStringLiteral("@([A-Za-z][A-Za-z0-9.]*)@"));
  QString filled;
  filled.reserve(sheet.size());
  qsizetype at = 0;
  for (auto it = token.globalMatch(sheet); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    filled += QStringView(sheet).mid(at, m.capturedStart() - at);
    const auto value = values.constFind(m.captured(1));
    if (value != values.constEnd()) {
      filled += *value;
    } else {
      filled += m.captured(0);
      if (unknown) unknown->append(m.captured(1));
    }
    at = m.capturedEnd();
  }
  filled += QStringView(sheet).mid(at);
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
  pal.setColor(QPalette::ToolTipBase, c.tooltip);
  pal.setColor(QPalette::ToolTipText, c.tooltipText);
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
