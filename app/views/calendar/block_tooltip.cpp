/*
 * Draws a small timed text box as a window of its own near a point on the screen. Showing a text
 * stores it, sizes the window from its wrapped lines, finds a place that fits the screen and
 * starts the timer that hides it. Sizing and painting both take their lines from the same wrapping
 * step and the same line height, so the box always matches what is drawn in it.
 */
#include "views/calendar/block_tooltip.h"

#include "theme/app_theme.h"
#include "ui/modal.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTextLayout>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

constexpr AppTheme::Type kTextSize = AppTheme::Type::label;
constexpr double kLineHeight = 1.35;
constexpr int kPaddingX = 10;
constexpr int kPaddingY = 8;
constexpr int kMaxTextWidth = 360;
// Below and right of the pointer, clear of the cursor's own picture.
const QPoint kOffset(14, 18);

// With 12-pixel text a slot is 12 * 1.35 = 16.2 pixels; it stays fractional so rounding does not
// build up from line to line.
double lineStep() { return AppTheme::px(kTextSize) * kLineHeight; }

}  // namespace

BlockTooltip::BlockTooltip(QWidget* owner)
    : QWidget(owner, Qt::ToolTip | Qt::FramelessWindowHint), hideTimer_(new QTimer(this)) {
  setObjectName(QStringLiteral("blockTooltip"));
  setAttribute(Qt::WA_TranslucentBackground);
  // The same radius is used again in paintEvent, so the window's shape and the painted box agree.
  keepRoundedShape(this, AppTheme::Radius::md);
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFont(AppTheme::font(kTextSize));
  hideTimer_->setSingleShot(true);
  connect(hideTimer_, &QTimer::timeout, this, &QWidget::hide);
}

// The resize comes first because the placement below depends on the new width and height. A call
// while the box is up replaces the text and starts the hide timer afresh.
void BlockTooltip::showText(const QString& text, const QPoint& globalPos, int showMs) {
  text_ = text;
  resize(sizeHint());
  QPoint at = globalPos + kOffset;
  if (const QScreen* screen = QGuiApplication::screenAt(globalPos)) {
    const QRect area = screen->availableGeometry();
    // The inner max keeps the upper bound from falling below the lower one when the box is wider
    // than the screen, as std::clamp needs; such a box starts at the left edge.
    at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - width())));
    // No room below: above the pointer instead.
    if (at.y() + height() > area.bottom()) at.setY(std::max(area.top(), globalPos.y() - height() - 4));
  }
  move(at);
  update();
  show();
  hideTimer_->start(showMs);
}

QStringList BlockTooltip::visualLines() const {
  QStringList lines;
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  for (const QString& line : text_.split(QLatin1Char('\n'))) {
    QTextLayout layout(line, font());
    layout.setTextOption(option);
    layout.beginLayout();
    // The width must be set before textStart and textLength are read, since it decides how many
    // characters the line takes. An empty line of text still yields one entry, so blank lines keep
    // their slot.
    for (QTextLine visual = layout.createLine(); visual.isValid(); visual = layout.createLine()) {
      visual.setLineWidth(kMaxTextWidth);
      lines << line.mid(visual.textStart(), visual.textLength()).trimmed();
    }
    layout.endLayout();
  }
  return lines;
}

QSize BlockTooltip::sizeHint() const {
  const QStringList lines = visualLines();
  const QFontMetricsF metrics(font());
  double width = 0;
  for (const QString& line : lines) width = std::max(width, metrics.horizontalAdvance(line));
  // Two lines give ceil(32.4) + 16 = 49 pixels of height; rounding up keeps the last fraction of a
  // line inside the box.
  return {int(std::ceil(width)) + 2 * kPaddingX, int(std::ceil(lines.size() * lineStep())) + 2 * kPaddingY};
}

void BlockTooltip::paintEvent(QPaintEvent*) {
  const AppTheme::Palette& c = AppTheme::light();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(c.inverse);
  p.drawRoundedRect(QRectF(rect()), AppTheme::Radius::md, AppTheme::Radius::md);

  const QFontMetricsF metrics(font());
  // Each line is centred in its 1.35-line slot.
  const double lead = (lineStep() - metrics.height()) / 2 + metrics.ascent();
  p.setPen(c.onPrimary);
  p.setFont(font());
  const QStringList lines = visualLines();
  for (int i = 0; i < lines.size(); ++i) p.drawText(QPointF(kPaddingX, kPaddingY + i * lineStep() + lead), lines.at(i));
}
