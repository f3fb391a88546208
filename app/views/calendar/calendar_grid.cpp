#include "views/calendar/calendar_grid.h"

#include "core/calendar/calendar_state.h"
#include "core/release.h"
#include "theme/app_theme.h"
#include "ui/spinner.h"
#include "views/calendar/block_tooltip.h"

#include <QGlyphRun>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRawFont>
#include <QScrollArea>
#include <QScrollBar>
#include <QStaticText>
#include <QTextLayout>
#include <QTimer>

#include <cmath>

using namespace CalendarGrid;

namespace {

using AppTheme::Type;

constexpr double kBlockAlpha = 0.92;

// The grid's geometry is in pixels, and so is the type scale: a 22-pixel block still holds its one
// line whatever the screen's DPI.
QFont gridFont(Type size, int weight) { return AppTheme::font(size, weight); }

using AppTheme::withAlpha;

QColor lineAt(double alpha) { return withAlpha(AppTheme::light().border, alpha); }

constexpr Type kBlockText = Type::caption;
constexpr double kBlockLineHeight = AppTheme::px(kBlockText) * 1.2;
constexpr int kInsetLeft = 8, kInsetTop = 6, kInsetRight = 8, kInsetBottom = 4;
// Ink may spill a pixel beyond a line's box (antialiasing).
constexpr double kInkSlack = 1;

// Fonts and metrics of the grid, made once: a font built per block or per tile shows on a full day.
struct GridFonts {
  QFont name = gridFont(kBlockText, QFont::ExtraBold);
  QFont line = gridFont(kBlockText, QFont::Normal);
  QFont hour = gridFont(Type::caption, QFont::Bold);
  QFont halfHour = gridFont(Type::caption, QFont::Medium);
  QFontMetricsF nameMetrics{name};
  QFontMetricsF lineMetrics{line};
  double nameAscent = nameMetrics.ascent();
  double lineAscent = lineMetrics.ascent();
  double lineGap = (kBlockLineHeight - lineMetrics.height()) / 2;
  double strikeAt = lineAscent - lineMetrics.xHeight() / 2;
};
const GridFonts& fonts() {
  static const GridFonts made;
  return made;
}

}  // namespace

BlockColors blockColors(const StatusLook& look) {
  const AppTheme::Palette& c = AppTheme::light();
  const BlockColors open{{}, c.onPrimary, c.onStatusMuted};
  const auto openOn = [&open](const QColor& fill) {
    BlockColors colors = open;
    colors.fill = withAlpha(fill, kBlockAlpha);
    return colors;
  };
  switch (look.tone) {
    case BlockTone::pending: return openOn(c.statusPending);
    case BlockTone::confirmed: return openOn(c.statusConfirmed);
    case BlockTone::completed: return openOn(c.statusCompleted);
    case BlockTone::closed: return {c.statusClosed, c.statusClosedInk, c.statusClosedInkMuted};
    case BlockTone::own: break;
  }
  // An unreadable or empty colour text shows the default colour, the primary.
  return openOn(look.own ? QColor::fromRgba(*look.own) : c.primary);
}

// ---------------------------------------------------------------- body

CalendarGridBody::CalendarGridBody(QWidget* parent)
    : QWidget(parent), tooltipTimer_(new QTimer(this)), tooltip_(new BlockTooltip(this)) {
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
  tooltipTimer_->setSingleShot(true);
  tooltipTimer_->setInterval(kTooltipDelayMs);
  connect(tooltipTimer_, &QTimer::timeout, this, &CalendarGridBody::showTooltip);
}

void CalendarGridBody::setContent(const Json& visibleStaff, DayAppointments appointments, ShownAppointments shown,
                                  QDate day, const Scale& scale, double available) {
  columnIds_ = CalendarState::columnIds(visibleStaff);
  // Thousands of the old day's records and blocks take a while to free: a long day's go to the
  // freeing thread, not to the UI thread before the new day is shown.
  struct Retired {
    DayAppointments appointments;
    std::vector<Block> blocks;
    std::vector<std::optional<BlockText>> texts;
  };
  const size_t retiring = std::max(appointments_->size(), blocks_.size());
  auto retired =
      std::make_shared<const Retired>(Retired{std::move(appointments_), std::move(blocks_), std::move(texts_)});
  release::later(std::move(retired), retiring);
  appointments_ = appointments ? std::move(appointments) : DayList::none();
  shown_ = std::move(shown);
  day_ = day;
  scale_ = scale;
  available_ = available;
  relayout();
}

void CalendarGridBody::setNow(const QDateTime& now) {
  now_ = now;
  update();
}

std::optional<double> CalendarGridBody::nowLineTop() const {
  return CalendarGrid::nowLineTop(QDateTime(day_, QTime(0, 0)), now_, scale_);
}

void CalendarGridBody::relayout() {
  blocks_ = layoutBlocks(*appointments_, columnIds_, scale_, shown_.get());
  // Blocks hidden under later ones are left out of the paint; they still take taps (of none).
  covers_ = BlockCovers(blocks_, AppTheme::Radius::sm, kInsetTop, kBlockLineHeight, kInkSlack);
  blocksByColumn_.assign(columnIds_.size(), {});
  for (size_t i = 0; i < blocks_.size(); ++i)
    if (covers_.covered(i) != Covered::whole) blocksByColumn_[size_t(blocks_[i].column)].push_back(i);
  texts_.assign(blocks_.size(), std::nullopt);
  if (shapedNames_.size() > kMaxShaped) shapedNames_.clear();
  if (shapedLines_.size() > kMaxShaped) shapedLines_.clear();
  hoverBlock_ = -1;
  // Rounding noise of the fit must not add a pixel (and a scroll bar).
  const QSize size(gridWidth(staffCount()), static_cast<int>(std::ceil(contentHeight(available_, scale_) - 1e-6)));
  tiles_.setLayout(staffCount(), scale_.perMinute(), size.height());
  setFixedSize(size);
  update();
}

const CalendarGridBody::BlockText& CalendarGridBody::textsOf(size_t i) const {
  // Elided on first paint of the block, so a load costs only the blocks that come into view.
  if (!texts_[i]) {
    const Block& b = blocks_[i];
    const GridFonts& f = fonts();
    const double width = b.rect.width() - kInsetLeft - kInsetRight;
    // Blocks all have one width, and a day repeats its names, services and times: each line is
    // elided once per text.
    const auto elided = [width](QHash<QString, Line>& made, const QString& text, const QFont& font,
                                const QFontMetricsF& metrics) {
      if (const auto it = made.constFind(text); it != made.constEnd()) return *it;
      Line line;
      line.text = metrics.elidedText(text, Qt::ElideRight, width);
      line.width = metrics.horizontalAdvance(line.text);
      QTextLayout layout(line.text, font);
      layout.beginLayout();
      layout.createLine();
      layout.endLayout();
      const QList<QGlyphRun> runs = layout.glyphRuns();
      if (runs.size() == 1 && runs.front().rawFont() == QRawFont::fromFont(font)) {
        line.glyphs = runs.front().glyphIndexes();
        line.positions = runs.front().positions();
        line.shaped = true;
      }
      made.insert(text, line);
      return line;
    };
    BlockText t;
    t.name = elided(shapedNames_, b.name, f.name, f.nameMetrics);
    if (b.showService) t.service = elided(shapedLines_, b.service, f.line, f.lineMetrics);
    if (b.showTimes) t.times = elided(shapedLines_, b.times, f.line, f.lineMetrics);
    texts_[i] = std::move(t);
  }
  return *texts_[i];
}

QString CalendarGridBody::tooltipAt(const QPoint& point) const {
  const Hit hit = hitTest(point, blocks_, staffCount(), scale_);
  return hit.kind == Hit::BlockHit ? tooltipText((*appointments_)[size_t(blocks_[size_t(hit.block)].index)])
                                   : QString();
}

void CalendarGridBody::paintEvent(QPaintEvent* event) {
  // Grid and blocks come from tiles painted once per layout, so a scroll or the minute tick only
  // copies pixels; the current-time line is drawn over them each time.
  QPainter p(this);
  tiles_.paint(p, event->rect() & rect(), devicePixelRatioF());
  drawNowLine(p);
}

bool CalendarGridBody::prepareOver(int column, const QRect& area, qreal ratio) {
  // The text and corner caches are filled here, on this thread.
  bool any = false;
  for (size_t i : blocksByColumn_[size_t(column)]) {
    if (!blocks_[i].rect.intersects(area)) continue;
    any = true;
    if (covers_.covered(i) != Covered::text) textsOf(i);
    corners_.make(blockColors(blocks_[i].look).fill, ratio);
  }
  return any;
}

void CalendarGridBody::paintBackground(QPainter& p, const QRect& dirty) const {
  const AppTheme::Palette& c = AppTheme::light();
  p.fillRect(dirty, c.card);

  const double rowH = scale_.rowHeight();
  const int firstRow = std::max(0, static_cast<int>(dirty.top() / rowH));
  const int lastRow = std::min(kRows - 1, static_cast<int>(dirty.bottom() / rowH));
  const double gridH = scale_.gridHeight();

  if (dirty.left() >= kTimeColumnWidth) {
    // A staff column: cream cells, a line on the left, lines under the cells.
    const double left = dirty.left();
    const double right = dirty.left() + kStaffColumnWidth;
    p.fillRect(QRectF(left, 0, right - left, gridH), c.amberFillSoft);
    for (int i = firstRow; i <= lastRow; ++i) {
      const double y = (i + 1) * rowH - 1;
      p.fillRect(QRectF(left, y, right - left, 1), lineAt(rowStartsFullHour(i) ? 0.85 : 0.4));
    }
    p.fillRect(QRectF(left, 0, 1, gridH), c.border);
    return;
  }

  // Time column.
  static const std::vector<QStaticText> labels = [] {
    std::vector<QStaticText> shaped;
    for (int i = 0; i < kRows; ++i) {
      QStaticText label(rowLabel(i));
      label.setTextFormat(Qt::PlainText);
      label.prepare(QTransform(), rowStartsFullHour(i) ? fonts().hour : fonts().halfHour);
      shaped.push_back(label);
    }
    return shaped;
  }();
  const QFont& bold = fonts().hour;
  const QFont& medium = fonts().halfHour;
  p.setPen(c.mutedText);
  for (int i = firstRow; i <= lastRow; ++i) {
    const double top = i * rowH;
    const QStaticText& label = labels[static_cast<size_t>(i)];
    p.setFont(rowStartsFullHour(i) ? bold : medium);
    p.drawStaticText(QPointF((kTimeColumnWidth - label.size().width()) / 2, top + 3), label);
    p.fillRect(QRectF(0, top + rowH - 1, kTimeColumnWidth, 1), lineAt(rowStartsFullHour(i) ? 0.9 : 0.45));
  }
  p.fillRect(QRectF(kTimeColumnWidth - 1, 0, 1, gridH), c.border);
}

void CalendarGridBody::paintOver(QPainter& p, int column, const QRect& dirty) const {
  // In list order so a later block lies on top; blocks stay within their column.
  const AppTheme::Palette& c = AppTheme::light();
  p.setRenderHint(QPainter::Antialiasing);
  const GridFonts& f = fonts();
  // Fonts of this thread's own: a font shared with another thread would trade its engines back and
  // forth.
  const QFont nameFont = gridFont(kBlockText, QFont::ExtraBold);
  const QFont lineFont = gridFont(kBlockText, QFont::Normal);
  const QRawFont nameGlyphs = QRawFont::fromFont(nameFont);
  const QRawFont lineGlyphs = QRawFont::fromFont(lineFont);
  QGlyphRun run;
  for (size_t i : blocksByColumn_[size_t(column)]) {
    const Block& b = blocks_[i];
    if (!b.rect.intersects(dirty)) continue;
    const BlockColors colors = blockColors(b.look);
    fillBlock(p, b.rect, covers_.shown(i), colors.fill, corners_.find(colors.fill, p.device()->devicePixelRatio()));

    // The lines always fit the block's height (they are shown by height thresholds), so no clip:
    // a fractional clip rectangle would cost a path clip per block.
    if (covers_.covered(i) == Covered::text) continue;
    const BlockText& t = *texts_[i];
    const QPointF origin = b.rect.topLeft() + QPointF(kInsetLeft, kInsetTop);
    const auto drawLine = [&](int line, const Line& text, const QFont& font, const QRawFont& glyphs, double ascent,
                              const QColor& color) {
      if (text.text.isEmpty() || (covers_.hiddenLines(i) & (1u << line))) return;
      const double top = origin.y() + line * kBlockLineHeight + f.lineGap;
      p.setPen(color);
      if (text.shaped) {
        // The line's own arrays, not copies: nothing is counted or allocated per line.
        run.setRawFont(glyphs);
        run.setRawData(text.glyphs.constData(), text.positions.constData(), int(text.glyphs.size()));
        p.drawGlyphRun(QPointF(origin.x(), top), run);
      } else {
        p.setFont(font);
        p.drawText(QPointF(origin.x(), top + ascent), text.text);
      }
      if (b.look.struck) p.fillRect(QRectF(origin.x(), top + f.strikeAt - 0.5, text.width, 1), c.statusClosedStrike);
    };
    drawLine(0, t.name, nameFont, nameGlyphs, f.nameAscent, colors.text);
    drawLine(1, t.service, lineFont, lineGlyphs, f.lineAscent, colors.text);
    drawLine(2, t.times, lineFont, lineGlyphs, f.lineAscent, colors.timeText);
  }
}

void CalendarGridBody::drawNowLine(QPainter& p) const {
  // Current-time line: a dot and a line to the right edge.
  p.setRenderHint(QPainter::Antialiasing);
  if (const auto top = nowLineTop()) {
    const QColor red = AppTheme::light().dangerLine;
    p.fillRect(QRectF(kNowLineLeft + 5, *top + 4, width() - kNowLineLeft - 5, 2), withAlpha(red, 0.85));
    p.setPen(Qt::NoPen);
    p.setBrush(red);
    p.drawEllipse(QRectF(kNowLineLeft, *top, 10, 10));
  }
}

void CalendarGridBody::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  pressAt_ = event->position().toPoint();
  pressed_ = true;
}

void CalendarGridBody::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !pressed_) return QWidget::mouseReleaseEvent(event);
  pressed_ = false;
  // A press that ends on another cell or block was a drag, not a tap.
  const Hit hit = hitTest(pressAt_, blocks_, staffCount(), scale_);
  const Hit end = hitTest(event->position(), blocks_, staffCount(), scale_);
  if (hit.kind != end.kind || hit.block != end.block || hit.column != end.column || hit.row != end.row) return;
  if (hit.kind == Hit::BlockHit) {
    emit blockTapped(blocks_[static_cast<size_t>(hit.block)].index);
  } else if (hit.kind == Hit::CellHit) {
    emit cellTapped(columnIds_[static_cast<size_t>(hit.column)], cellStart(day_, hit.row));
  }
}

void CalendarGridBody::mouseMoveEvent(QMouseEvent* event) {
  hoverAt_ = event->position().toPoint();
  const Hit hit = hitTest(hoverAt_, blocks_, staffCount(), scale_);
  const int block = hit.kind == Hit::BlockHit ? hit.block : -1;
  if (block != hoverBlock_) {
    hoverBlock_ = block;
    tooltip_->hide();
    if (block >= 0)
      tooltipTimer_->start();
    else
      tooltipTimer_->stop();
  }
  QWidget::mouseMoveEvent(event);
}

void CalendarGridBody::leaveEvent(QEvent* event) {
  hoverBlock_ = -1;
  tooltipTimer_->stop();
  tooltip_->hide();
  QWidget::leaveEvent(event);
}

bool CalendarGridBody::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) return true;    // shown by our own timer, with its own delay
  if (event->type() == QEvent::Hide) tooltip_->hide();  // a window of its own: it would stay
  return QWidget::event(event);
}

void CalendarGridBody::showTooltip() {
  if (hoverBlock_ < 0 || hoverBlock_ >= static_cast<int>(blocks_.size())) return;
  // Painted as plain lines: names and notes from the server never read as markup.
  tooltip_->showText(tooltipAt(hoverAt_), mapToGlobal(hoverAt_), kTooltipShowMs);
}

// ---------------------------------------------------------------- header

CalendarGridHeader::CalendarGridHeader(QWidget* parent) : QWidget(parent) {
  setFixedHeight(kHeaderHeight);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

namespace {
const QFont& headerFont() {
  static const QFont font = gridFont(Type::body, QFont::Bold);
  return font;
}
}  // namespace

void CalendarGridHeader::setNames(QStringList upperCasedNames) {
  // A day change keeps the staff: nothing to shape or paint again.
  if (upperCasedNames == names_) return;
  names_ = std::move(upperCasedNames);
  strip_ = QImage();
  update();
}

void CalendarGridHeader::setOffset(int offset) {
  const int largest = std::max(0, gridWidth(static_cast<int>(names_.size())) - width());
  const int clamped = std::clamp(offset, 0, largest);
  if (clamped == offset_) return;
  offset_ = clamped;
  update();
}

void CalendarGridHeader::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const qreal ratio = devicePixelRatioF();
  if (strip_.isNull() || strip_.devicePixelRatio() != ratio) strip_ = paintStrip(ratio);
  const int stripEnd = gridWidth(static_cast<int>(names_.size())) - offset_;
  if (stripEnd < width()) p.fillRect(QRect(stripEnd, 0, width() - stripEnd, height()), AppTheme::light().card);
  drawInStrips(p, QPoint(-offset_, 0), strip_);
}

QImage CalendarGridHeader::paintStrip(qreal ratio) const {
  const QSize size(gridWidth(static_cast<int>(names_.size())), kHeaderHeight);
  QImage strip(size * ratio, QImage::Format_RGB32);
  strip.setDevicePixelRatio(ratio);
  QPainter p(&strip);
  const AppTheme::Palette& c = AppTheme::light();
  p.fillRect(QRect(QPoint(), size), c.card);
  p.setPen(c.mutedText);
  static const QFont labelFont = gridFont(Type::label, QFont::Bold);
  p.setFont(labelFont);
  p.drawText(QRect(0, 0, kTimeColumnWidth, kHeaderHeight), Qt::AlignCenter, QStringLiteral("Saat"));
  p.setFont(headerFont());
  p.setPen(c.text);
  const QFontMetricsF metrics(headerFont());
  for (int i = 0; i < int(names_.size()); ++i) {
    const int left = kTimeColumnWidth + kStaffColumnWidth * i;
    const QRectF cell(left + 8, 0, kStaffColumnWidth - 16, kHeaderHeight);
    QStaticText name(metrics.elidedText(names_[i], Qt::ElideRight, cell.width()));
    name.setTextFormat(Qt::PlainText);
    name.prepare(QTransform(), headerFont());
    p.drawStaticText(cell.center() - QPointF(name.size().width(), name.size().height()) / 2, name);
    p.fillRect(QRect(left, 0, 1, kHeaderHeight), c.border);
  }
  p.fillRect(QRect(0, kHeaderHeight - 1, size.width(), 1), c.border);
  return strip;
}

// ---------------------------------------------------------------- view

CalendarGridView::CalendarGridView(QWidget* parent)
    : QWidget(parent),
      header_(new CalendarGridHeader(this)),
      scroll_(new QScrollArea(this)),
      body_(new CalendarGridBody),
      spinner_(new Spinner(this, 18)) {
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidgetResizable(false);
  scroll_->setWidget(body_);
  scroll_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  connect(scroll_->horizontalScrollBar(), &QScrollBar::valueChanged, this, &CalendarGridView::followBody);
  connect(body_, &CalendarGridBody::cellTapped, this, &CalendarGridView::cellTapped);
  connect(body_, &CalendarGridBody::blockTapped, this, &CalendarGridView::blockTapped);
  spinner_->hide();
}

void CalendarGridView::setContent(const Json& visibleStaff, DayAppointments appointments, ShownAppointments shown,
                                  QDate day) {
  staff_ = visibleStaff;
  appointments_ = appointments ? std::move(appointments) : DayList::none();
  shown_ = std::move(shown);
  day_ = day;
  QStringList names;
  if (staff_.is_array())
    for (const Json& member : staff_) names << json::text(member, "full_name").toUpper();
  header_->setNames(names);
  refit();
  push();
}

void CalendarGridView::setNow(const QDateTime& now) { body_->setNow(now); }

void CalendarGridView::setZoom(double zoom) {
  if (zoom == scale_.zoom) return;
  scale_.zoom = zoom;
  refit();
  push();
}

void CalendarGridView::setLoading(bool loading) {
  spinner_->setVisible(loading);
  spinner_->raise();
}

double CalendarGridView::available() const {
  // The horizontal scroll bar, when the grid is wider than the view, takes its height from the body.
  const QScrollBar* bar = scroll_->horizontalScrollBar();
  const bool wide = gridWidth(static_cast<int>(staff_.is_array() ? staff_.size() : 0)) > width();
  return availableHeight(height() - (wide ? bar->sizeHint().height() : 0));
}

void CalendarGridView::refit() {
  const double computed = fitFor(scale_.zoom, available());
  if (fitChanged(scale_.fit, computed)) scale_.fit = computed;
}

void CalendarGridView::push() { body_->setContent(staff_, appointments_, shown_, day_, scale_, available()); }

void CalendarGridView::scrollToNow() {
  QScrollBar* bar = scroll_->verticalScrollBar();
  if (const auto offset = scrollToNowOffset(QDateTime(day_, QTime(0, 0)), body_->now(), scale_, bar->maximum()))
    bar->setValue(*offset);
}

void CalendarGridView::followBody(int offset) { header_->setOffset(offset); }

void CalendarGridView::resizeEvent(QResizeEvent*) {
  header_->setGeometry(0, 0, width(), kHeaderHeight);
  scroll_->setGeometry(0, kHeaderHeight, width(), std::max(0, height() - kHeaderHeight));
  spinner_->move(width() - 12 - spinner_->width(), 8);
  refit();
  push();
  header_->setOffset(scroll_->horizontalScrollBar()->value());
}
