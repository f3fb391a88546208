#include "views/calendar/calendar_grid.h"

#include "core/calendar/calendar_state.h"
#include "theme/app_theme.h"
#include "ui/spinner.h"
#include "views/calendar/block_tooltip.h"

#include <QGlyphRun>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRawFont>
#include <QRunnable>
#include <QScrollArea>
#include <QScrollBar>
#include <QSemaphore>
#include <QStaticText>
#include <QTextLayout>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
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

// The painting thread, while a calendar is open. One thread: a second and a third took under a
// millisecond off a crowded frame, and each holds font caches of its own (1 to 2 MB). It stays
// while a calendar is open, so a day is not painted with empty caches, and goes with the last one,
// taking its caches.
int openBodies = 0;
QThreadPool* paintingThread = nullptr;  // left to the end if a calendar is open then

QThreadPool& paintingPool() {
  if (!paintingThread) {
    paintingThread = new QThreadPool;
    paintingThread->setExpiryTimeout(-1);
    paintingThread->setMaxThreadCount(1);
  }
  return *paintingThread;
}

// Runs work(0) .. work(count - 1) on this thread and the painting thread together, and returns
// when all are done.
template <typename Work>
void runSideBySide(int count, const Work& work) {
  if (count <= 0) return;
  QThreadPool* const pool = &paintingPool();
  static const bool alone = QThread::idealThreadCount() < 2;
  std::atomic<int> next{0};
  const auto drain = [&] {
    for (int n = next.fetch_add(1); n < count; n = next.fetch_add(1)) work(n);
  };
  const int helpers = alone ? 0 : std::min(count - 1, pool->maxThreadCount());
  QSemaphore finished;
  std::vector<QRunnable*> started;
  for (int h = 0; h < helpers; ++h) {
    started.push_back(QRunnable::create([&] {
      drain();
      finished.release();
    }));
    pool->start(started.back());
  }
  // The helpers read this frame's locals: they are waited for however this thread leaves.
  struct Wait {
    QSemaphore& finished;
    int helpers;
    ~Wait() { finished.acquire(helpers); }
  } wait{finished, helpers};
  drain();
  // A helper that has not begun by now would find nothing left: on a busy machine waiting for it
  // to be scheduled only adds that delay to the frame.
  for (QRunnable* helper : started)
    if (pool->tryTake(helper)) {
      delete helper;
      --wait.helpers;
    }
}

// Qt's raster engine hands a fill or copy of more than about a hundred rows to a pool of threads
// of its own, and for a block or a tile waking them costs several times the work: large areas go
// in strips of fewer rows.
constexpr int kRowsAtOnce = 64;

void drawInStrips(QPainter& p, const QPoint& at, const QImage& image) {
  const qreal ratio = image.devicePixelRatio();
  for (int y = 0; y < image.height(); y += kRowsAtOnce) {
    const int rows = std::min(kRowsAtOnce, image.height() - y);
    p.drawImage(QRectF(at.x(), at.y() + y / ratio, image.width() / ratio, rows / ratio), image,
                QRect(0, y, image.width(), rows));
  }
}

// The spans (logical, within the block) of a block's rounded rectangle, snapped to device pixels:
// corners from small images, the rest from rectangles in strips.
void fillBlock(QPainter& p, const QRectF& rect, std::span<const BlockCovers::Span> spans, const QColor& fill,
               const BlockCorners* corners) {
  if (spans.empty()) return;
  const qreal ratio = p.device()->devicePixelRatio();
  const int radius = corners ? corners->topLeft.width() : 0;
  const QRectF mapped = p.deviceTransform().mapRect(rect);
  const QRect d(QPoint(qRound(mapped.left()), qRound(mapped.top())),
                QPoint(qRound(mapped.right()) - 1, qRound(mapped.bottom()) - 1));
  if (!corners || d.width() < 2 * radius || d.height() < 2 * radius) {
    // Too small for its corners: drawn whole, once, as rarely as this comes.
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(rect, AppTheme::Radius::sm, AppTheme::Radius::sm);
    return;
  }
  const QTransform toDevice = p.deviceTransform();
  const auto row = [&](double y) { return qRound(toDevice.map(QPointF(rect.left(), y)).y()); };
  const QTransform logical = p.worldTransform();
  p.setWorldTransform(QTransform::fromScale(1 / ratio, 1 / ratio));
  const int right = d.right() - radius + 1, bottom = d.bottom() - radius + 1;
  for (const auto& [from, to] : spans) {
    const int first = std::max(d.top(), row(from)), end = std::min(d.bottom() + 1, row(to));
    // Rows top .. top + radius, with corner images at both ends.
    const auto cornerRows = [&](int top, const QImage& left, const QImage& rightCorner) {
      const int a = std::max(top, first), b = std::min(top + radius, end);
      if (a >= b) return;
      const QRect part(0, a - top, radius, b - a);
      p.drawImage(QPoint(d.left(), a), left, part);
      p.drawImage(QPoint(right, a), rightCorner, part);
      p.fillRect(QRect(d.left() + radius, a, d.width() - 2 * radius, b - a), fill);
    };
    cornerRows(d.top(), corners->topLeft, corners->topRight);
    cornerRows(bottom, corners->bottomLeft, corners->bottomRight);
    for (int y = std::max(d.top() + radius, first); y < std::min(bottom, end); y += kRowsAtOnce)
      p.fillRect(QRect(d.left(), y, d.width(), std::min({kRowsAtOnce, bottom - y, end - y})), fill);
  }
  p.setWorldTransform(logical);
}

BlockCorners makeCorners(const QColor& fill, int radius) {
  QImage corner(radius, radius, QImage::Format_ARGB32_Premultiplied);
  corner.fill(Qt::transparent);
  {
    QPainter cp(&corner);
    cp.setRenderHint(QPainter::Antialiasing);
    cp.setPen(Qt::NoPen);
    cp.setBrush(fill);
    cp.drawEllipse(QRectF(0, 0, 2 * radius, 2 * radius));
  }
  return {corner, corner.mirrored(true, false), corner.mirrored(false, true), corner.mirrored(true, true)};
}

BlockCornersKey cornersKey(const QColor& fill, qreal ratio) { return {quint64(fill.rgba64()), qRound(ratio * 1000)}; }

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
  ++openBodies;
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
  tooltipTimer_->setSingleShot(true);
  tooltipTimer_->setInterval(kTooltipDelayMs);
  connect(tooltipTimer_, &QTimer::timeout, this, &CalendarGridBody::showTooltip);
}

CalendarGridBody::~CalendarGridBody() {
  // Waits for the idle thread to end; nothing of this body is painted any more.
  if (--openBodies == 0) {
    delete paintingThread;
    paintingThread = nullptr;
  }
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
  covers_ = BlockCovers(blocks_, AppTheme::Radius::sm, kInsetTop, kBlockLineHeight, kInkSlack);
  blocksByColumn_.assign(columnIds_.size(), {});
  for (size_t i = 0; i < blocks_.size(); ++i)
    if (covers_.covered(i) != Covered::whole) blocksByColumn_[size_t(blocks_[i].column)].push_back(i);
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
  const QRect dirty = event->rect() & rect();
  const qreal ratio = devicePixelRatioF();
  const int firstColumn = tileColumnAt(dirty.left()), lastColumn = tileColumnAt(dirty.right());
  const int firstBand = dirty.top() / kTileHeight, lastBand = dirty.bottom() / kTileHeight;
  for (const auto& [at, image] : tilesOf(firstColumn, lastColumn, firstBand, lastBand, ratio))
    drawInStrips(p, at, image);
  drawNowLine(p);
}

QRect CalendarGridBody::tileRect(int tx, int ty) const {
  if (tx == 0) return {0, ty * kTileHeight, kTimeColumnWidth, kTileHeight};
  return {kTimeColumnWidth + (tx - 1) * kStaffColumnWidth, ty * kTileHeight, kStaffColumnWidth, kTileHeight};
}

int CalendarGridBody::tileColumnAt(int x) const {
  return x < kTimeColumnWidth ? 0 : 1 + (x - kTimeColumnWidth) / kStaffColumnWidth;
}

std::vector<std::pair<QPoint, QImage>> CalendarGridBody::tilesOf(int firstColumn, int lastColumn, int firstBand,
                                                                 int lastBand, qreal ratio) const {
  struct Job {
    quint64 key;
    size_t shown;  // position in the answer
    int column;    // of the staff
    QRect area;
    QImage image;
  };
  std::vector<std::pair<QPoint, QImage>> shown;
  std::vector<Job> jobs;
  for (int ty = firstBand; ty <= lastBand; ++ty) {
    for (int tx = firstColumn; tx <= lastColumn; ++tx) {
      const QRect area = tileRect(tx, ty);
      const quint64 key = tileKey(tx, ty);
      if (auto it = tiles_.find(key); it != tiles_.end() && it->image.devicePixelRatio() == ratio) {
        it->used = ++tileClock_;
        shown.emplace_back(area.topLeft(), it->image);
        continue;
      }
      const QImage& grid = background(tx == 0, ty, ratio);
      const int column = tx - 1;
      bool any = false;
      if (column >= 0 && column < staffCount()) {
        // What the painting threads read is made here: the text and corner caches stay on this
        // thread.
        for (size_t i : blocksByColumn_[size_t(column)]) {
          if (!blocks_[i].rect.intersects(area)) continue;
          any = true;
          if (covers_.covered(i) != Covered::text) textsOf(i);
          const QColor fill = blockColors(blocks_[i].look).fill;
          if (const BlockCornersKey corners = cornersKey(fill, ratio); !corners_.contains(corners))
            corners_.insert(corners, makeCorners(fill, qRound(AppTheme::Radius::sm * ratio)));
        }
      }
      if (!any) {
        // A tile without blocks shares its background's pixels.
        shown.emplace_back(area.topLeft(), grid);
        keepTile(key, grid);
        continue;
      }
      // A tile to paint gets pixels of its own here: memory taken on a painting thread would stay
      // with that thread.
      jobs.push_back({key, shown.size(), column, area, grid.copy()});
      shown.emplace_back(area.topLeft(), QImage());
    }
  }
  runSideBySide(int(jobs.size()), [&](int n) {
    Job& job = jobs[size_t(n)];
    QPainter tp(&job.image);
    tp.translate(-job.area.topLeft());
    paintBlocks(tp, job.column, job.area);
  });
  for (Job& job : jobs) {
    shown[job.shown].second = job.image;
    keepTile(job.key, std::move(job.image));
  }
  return shown;
}

void CalendarGridBody::keepTile(quint64 key, QImage image) const {
  // A bound on memory for very wide days: the tile unused the longest makes room (a frame still
  // shows its own tiles, kept or not).
  if (!tiles_.contains(key) && tiles_.size() >= kMaxTiles) {
    auto oldest = tiles_.begin();
    for (auto t = tiles_.begin(); t != tiles_.end(); ++t)
      if (t->used < oldest->used) oldest = t;
    tiles_.erase(oldest);
  }
  tiles_.insert(key, Tile{std::move(image), ++tileClock_});
}

const QImage& CalendarGridBody::background(bool timeColumn, int ty, qreal ratio) const {
  const quint64 key = tileKey(timeColumn ? 0 : 1, ty);
  auto it = backgrounds_.find(key);
  if (it != backgrounds_.end() && it->devicePixelRatio() == ratio) return *it;
  // The first staff column stands for all of them.
  const QRect area = tileRect(timeColumn ? 0 : 1, ty);
  QImage image(area.size() * ratio, QImage::Format_RGB32);
  image.setDevicePixelRatio(ratio);
  {
    QPainter bp(&image);
    bp.translate(-area.topLeft());
    paintGrid(bp, area);
  }
  return *backgrounds_.insert(key, std::move(image));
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

void CalendarGridBody::paintBlocks(QPainter& p, int column, const QRect& dirty) const {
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
    const auto corners = corners_.constFind(cornersKey(colors.fill, p.device()->devicePixelRatio()));
    fillBlock(p, b.rect, covers_.shown(i), colors.fill, corners == corners_.constEnd() ? nullptr : &*corners);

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
