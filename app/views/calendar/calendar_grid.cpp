#include "views/calendar/calendar_grid.h"

#include "core/calendar/calendar_state.h"
#include "theme/app_theme.h"
#include "ui/spinner.h"
#include "views/calendar/block_tooltip.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <cmath>

using namespace CalendarGrid;

namespace {

using AppTheme::Type;

constexpr double kBlockAlpha = 0.92;

// The grid's geometry is in pixels, and so is the type scale: a 22-pixel block still holds its one
// line whatever the screen's DPI.
QFont gridFont(Type size, int weight) { return AppTheme::font(size, weight); }

QColor lineAt(double alpha) {
  QColor c = AppTheme::light().border;
  c.setAlphaF(static_cast<float>(alpha));
  return c;
}

QColor withAlpha(QColor c, double alpha) {
  c.setAlphaF(static_cast<float>(alpha));
  return c;
}

constexpr Type kBlockText = Type::caption;
constexpr double kBlockLineHeight = AppTheme::px(kBlockText) * 1.2;
constexpr int kInsetLeft = 8, kInsetTop = 6, kInsetRight = 8, kInsetBottom = 4;

// Fonts and metrics of the grid, made once: a font built per block or per tile shows on a full day.
struct GridFonts {
  QFont name = gridFont(kBlockText, QFont::ExtraBold);
  QFont line = gridFont(kBlockText, QFont::Normal);
  QFont hour = gridFont(Type::caption, QFont::Bold);
  QFont halfHour = gridFont(Type::caption, QFont::Medium);
  QFontMetricsF nameMetrics{name};
  QFontMetricsF lineMetrics{line};
  double lineGap = (kBlockLineHeight - lineMetrics.height()) / 2;
  double strikeAt = lineMetrics.ascent() - lineMetrics.xHeight() / 2;
};
const GridFonts& fonts() {
  static const GridFonts made;
  return made;
}

}  // namespace

BlockColors blockColors(const StatusLook& look) {
  const AppTheme::Palette& c = AppTheme::light();
  const BlockColors open{{}, c.blockText, c.blockTimeText};
  const auto openOn = [&open](const QColor& fill) {
    BlockColors colors = open;
    colors.fill = withAlpha(fill, kBlockAlpha);
    return colors;
  };
  switch (look.tone) {
    case BlockTone::pending: return openOn(c.statusPending);
    case BlockTone::confirmed: return openOn(c.statusConfirmed);
    case BlockTone::completed: return openOn(c.statusCompleted);
    case BlockTone::closed: return {c.statusClosed, c.closedText, c.closedTimeText};
    case BlockTone::own: break;
  }
  // An unreadable or empty colour text shows the default colour, the primary.
  return openOn(look.own.value_or(c.primary));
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
  // The old day's records and blocks are freed after this turn of the event loop, not before the
  // new day is shown: thousands of them take a while to free.
  struct Retired {
    DayAppointments appointments;
    std::vector<Block> blocks;
    std::vector<std::optional<BlockText>> texts;
  };
  auto retired = std::make_shared<Retired>(Retired{std::move(appointments_), std::move(blocks_), std::move(texts_)});
  QTimer::singleShot(0, this, [retired] {});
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
  covered_ = coveredBlocks(blocks_, kInsetTop, kBlockLineHeight);
  blocksByColumn_.assign(columnIds_.size(), {});
  for (size_t i = 0; i < blocks_.size(); ++i)
    if (covered_[i] != Covered::whole) blocksByColumn_[size_t(blocks_[i].column)].push_back(i);
  texts_.assign(blocks_.size(), std::nullopt);
  if (shapedNames_.size() > kMaxShaped) shapedNames_.clear();
  if (shapedLines_.size() > kMaxShaped) shapedLines_.clear();
  tiles_.clear();
  hoverBlock_ = -1;
  // Rounding noise of the fit must not add a pixel (and a scroll bar).
  const QSize size(gridWidth(staffCount()), static_cast<int>(std::ceil(contentHeight(available_, scale_) - 1e-6)));
  if (scale_.perMinute() != backgroundScale_.perMinute() || size.height() != backgroundSize_.height()) {
    backgrounds_.clear();
    backgroundScale_ = scale_;
    backgroundSize_ = size;
  }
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
    // elided and shaped once per text.
    const auto shaped = [](QHash<QString, QStaticText>& made, const QString& text, const QFont& font,
                           const QFontMetricsF& metrics, double width) {
      if (const auto it = made.constFind(text); it != made.constEnd()) return *it;
      QStaticText line(metrics.elidedText(text, Qt::ElideRight, width));
      line.setTextFormat(Qt::PlainText);
      line.setPerformanceHint(QStaticText::AggressiveCaching);
      line.prepare(QTransform(), font);
      made.insert(text, line);
      return line;
    };
    BlockText t;
    t.name = shaped(shapedNames_, b.name, f.name, f.nameMetrics, width);
    if (b.showService) t.service = shaped(shapedLines_, b.service, f.line, f.lineMetrics, width);
    if (b.showTimes) t.times = shaped(shapedLines_, b.times, f.line, f.lineMetrics, width);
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
  const QRect dirty = event->rect() & rect();
  const qreal ratio = devicePixelRatioF();
  const int lastColumn = tileColumnAt(dirty.right());
  for (int ty = dirty.top() / kTileHeight; ty <= dirty.bottom() / kTileHeight; ++ty)
    for (int tx = tileColumnAt(dirty.left()); tx <= lastColumn; ++tx)
      p.drawPixmap(tileRect(tx, ty).topLeft(), tile(tx, ty, ratio));
  drawNowLine(p);
}

QRect CalendarGridBody::tileRect(int tx, int ty) const {
  if (tx == 0) return {0, ty * kTileHeight, kTimeColumnWidth, kTileHeight};
  return {kTimeColumnWidth + (tx - 1) * kStaffColumnWidth, ty * kTileHeight, kStaffColumnWidth, kTileHeight};
}

int CalendarGridBody::tileColumnAt(int x) const {
  return x < kTimeColumnWidth ? 0 : 1 + (x - kTimeColumnWidth) / kStaffColumnWidth;
}

const QPixmap& CalendarGridBody::tile(int tx, int ty, qreal ratio) const {
  const quint64 key = (quint64(quint32(tx)) << 32) | quint32(ty);
  auto it = tiles_.find(key);
  if (it != tiles_.end() && it->pixmap.devicePixelRatio() == ratio) {
    it->used = ++tileClock_;
    return it->pixmap;
  }
  // A bound on memory for very wide days: the tile unused the longest makes room.
  if (it == tiles_.end() && tiles_.size() >= kMaxTiles) {
    auto oldest = tiles_.begin();
    for (auto t = tiles_.begin(); t != tiles_.end(); ++t)
      if (t->used < oldest->used) oldest = t;
    tiles_.erase(oldest);
  }
  const QRect area = tileRect(tx, ty);
  QPixmap pixmap = background(tx == 0, ty, ratio).copy();
  if (tx > 0 && tx <= staffCount()) {
    QPainter tp(&pixmap);
    tp.translate(-area.topLeft());
    paintBlocks(tp, tx - 1, area);
  }
  return tiles_.insert(key, Tile{std::move(pixmap), ++tileClock_})->pixmap;
}

const QPixmap& CalendarGridBody::background(bool timeColumn, int ty, qreal ratio) const {
  const quint64 key = (quint64(timeColumn) << 32) | quint32(ty);
  auto it = backgrounds_.find(key);
  if (it != backgrounds_.end() && it->devicePixelRatio() == ratio) return *it;
  // The first staff column stands for all of them.
  const QRect area = tileRect(timeColumn ? 0 : 1, ty);
  QPixmap pixmap(area.size() * ratio);
  pixmap.setDevicePixelRatio(ratio);
  {
    QPainter bp(&pixmap);
    bp.translate(-area.topLeft());
    paintGrid(bp, area);
  }
  return *backgrounds_.insert(key, std::move(pixmap));
}

void CalendarGridBody::paintGrid(QPainter& p, const QRect& dirty) const {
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
    p.fillRect(QRectF(left, 0, right - left, gridH), c.calendarCell);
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

void CalendarGridBody::paintBlocks(QPainter& p, int column, const QRect& dirty) const {
  // In list order so a later block lies on top; blocks stay within their column.
  const AppTheme::Palette& c = AppTheme::light();
  p.setRenderHint(QPainter::Antialiasing);
  const GridFonts& f = fonts();
  const QFont& nameFont = f.name;
  const QFont& lineFont = f.line;
  const double lineGap = f.lineGap;
  const double strikeAt = f.strikeAt;
  for (size_t i : blocksByColumn_[size_t(column)]) {
    const Block& b = blocks_[i];
    if (!b.rect.intersects(dirty)) continue;
    const BlockColors colors = blockColors(b.look);
    p.setPen(Qt::NoPen);
    p.setBrush(colors.fill);
    p.drawRoundedRect(b.rect, AppTheme::Radius::sm, AppTheme::Radius::sm);

    // The lines always fit the block's height (they are shown by height thresholds), so no clip:
    // a fractional clip rectangle would cost a path clip per block.
    if (covered_[i] == Covered::text) continue;
    const BlockText& t = textsOf(i);
    const QPointF origin = b.rect.topLeft() + QPointF(kInsetLeft, kInsetTop);
    const auto drawLine = [&](int line, const QStaticText& text, const QFont& font, const QColor& color) {
      if (text.text().isEmpty()) return;
      const double top = origin.y() + line * kBlockLineHeight + lineGap;
      p.setFont(font);
      p.setPen(color);
      p.drawStaticText(QPointF(origin.x(), top), text);
      if (b.look.struck) p.fillRect(QRectF(origin.x(), top + strikeAt - 0.5, text.size().width(), 1), c.blockStrike);
    };
    drawLine(0, t.name, nameFont, colors.text);
    drawLine(1, t.service, lineFont, colors.text);
    drawLine(2, t.times, lineFont, colors.timeText);
  }
}

void CalendarGridBody::drawNowLine(QPainter& p) const {
  // Current-time line: a dot and a line to the right edge.
  p.setRenderHint(QPainter::Antialiasing);
  if (const auto top = nowLineTop()) {
    const QColor red = AppTheme::light().nowLine;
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
  const QFontMetricsF metrics(headerFont());
  shown_.clear();
  for (const QString& name : names_) {
    QStaticText text(metrics.elidedText(name, Qt::ElideRight, kStaffColumnWidth - 16));
    text.setTextFormat(Qt::PlainText);
    text.prepare(QTransform(), headerFont());
    shown_.push_back(text);
  }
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
  const AppTheme::Palette& c = AppTheme::light();
  p.fillRect(rect(), c.card);
  p.translate(-offset_, 0);
  p.setPen(c.mutedText);
  static const QFont labelFont = gridFont(Type::label, QFont::Bold);
  p.setFont(labelFont);
  p.drawText(QRect(0, 0, kTimeColumnWidth, kHeaderHeight), Qt::AlignCenter, QStringLiteral("Saat"));
  p.setFont(headerFont());
  p.setPen(c.text);
  for (int i = 0; i < int(shown_.size()); ++i) {
    const int left = kTimeColumnWidth + kStaffColumnWidth * i;
    const QRectF cell(left + 8, 0, kStaffColumnWidth - 16, kHeaderHeight);
    if (cell.right() < offset_ || cell.left() > offset_ + width()) continue;
    const QStaticText& name = shown_[size_t(i)];
    p.drawStaticText(cell.center() - QPointF(name.size().width(), name.size().height()) / 2, name);
    p.fillRect(QRect(left, 0, 1, kHeaderHeight), c.border);
  }
  p.fillRect(QRect(0, kHeaderHeight - 1, gridWidth(static_cast<int>(names_.size())), 1), c.border);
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
