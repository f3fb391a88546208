#include "views/calendar/calendar_tile_painter.h"

#include "theme/app_theme.h"

#include <QPainter>
#include <QRunnable>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>

using namespace CalendarGrid;

namespace {

// The painting thread, while a calendar is open. One thread: a second and a third took under a
// millisecond off a crowded frame, and each holds font caches of its own (1 to 2 MB). It stays
// while a calendar is open, so a day is not painted with empty caches, and goes with the last one,
// taking its caches.
int openPainters = 0;
QThreadPool* paintingPool = nullptr;  // left to the end if a calendar is open then

QThreadPool& pool() {
  if (!paintingPool) {
    paintingPool = new QThreadPool;
    paintingPool->setExpiryTimeout(-1);
    paintingPool->setMaxThreadCount(1);
  }
  return *paintingPool;
}

// Runs work(0) .. work(count - 1) on this thread and the painting thread together, and returns
// when all are done.
template <typename Work>
void runSideBySide(int count, const Work& work) {
  if (count <= 0) return;
  QThreadPool* const threads = &pool();
  static const bool alone = QThread::idealThreadCount() < 2;
  std::atomic<int> next{0};
  const auto drain = [&] {
    for (int n = next.fetch_add(1); n < count; n = next.fetch_add(1)) work(n);
  };
  const int helpers = alone ? 0 : std::min(count - 1, threads->maxThreadCount());
  QSemaphore finished;
  std::vector<QRunnable*> started;
  for (int h = 0; h < helpers; ++h) {
    started.push_back(QRunnable::create([&] {
      drain();
      finished.release();
    }));
    threads->start(started.back());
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
    if (threads->tryTake(helper)) {
      delete helper;
      --wait.helpers;
    }
}

// Qt's raster engine hands a fill or copy of more than about a hundred rows to a pool of threads
// of its own, and for a block or a tile waking them costs several times the work: large areas go
// in strips of fewer rows.
constexpr int kRowsAtOnce = 64;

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

}  // namespace

void BlockCornerImages::make(const QColor& fill, qreal ratio) {
  const Key key{quint64(fill.rgba64()), qRound(ratio * 1000)};
  if (!made_.contains(key)) made_.insert(key, makeCorners(fill, qRound(AppTheme::Radius::sm * ratio)));
}

const BlockCorners* BlockCornerImages::find(const QColor& fill, qreal ratio) const {
  const auto it = made_.constFind(Key{quint64(fill.rgba64()), qRound(ratio * 1000)});
  return it == made_.constEnd() ? nullptr : &*it;
}

void drawInStrips(QPainter& p, const QPoint& at, const QImage& image) {
  const qreal ratio = image.devicePixelRatio();
  for (int y = 0; y < image.height(); y += kRowsAtOnce) {
    const int rows = std::min(kRowsAtOnce, image.height() - y);
    p.drawImage(QRectF(at.x(), at.y() + y / ratio, image.width() / ratio, rows / ratio), image,
                QRect(0, y, image.width(), rows));
  }
}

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

// ---------------------------------------------------------------- tiles

CalendarTilePainter::CalendarTilePainter(Content& content) : content_(content) { ++openPainters; }

CalendarTilePainter::~CalendarTilePainter() {
  // Waits for the idle thread to end; nothing is painted for this calendar any more.
  if (--openPainters == 0) {
    delete paintingPool;
    paintingPool = nullptr;
  }
}

QThreadPool* CalendarTilePainter::paintingThread() { return paintingPool; }

void CalendarTilePainter::setLayout(int staffCount, double perMinute, int height) {
  staffCount_ = staffCount;
  tiles_.clear();
  if (perMinute != backgroundPerMinute_ || height != backgroundHeight_) {
    backgrounds_.clear();
    backgroundPerMinute_ = perMinute;
    backgroundHeight_ = height;
  }
}

void CalendarTilePainter::paint(QPainter& p, const QRect& dirty, qreal ratio) {
  const int firstColumn = tileColumnAt(dirty.left()), lastColumn = tileColumnAt(dirty.right());
  const int firstBand = dirty.top() / kTileHeight, lastBand = dirty.bottom() / kTileHeight;
  for (const auto& [at, image] : tilesOf(firstColumn, lastColumn, firstBand, lastBand, ratio))
    drawInStrips(p, at, image);
}

QRect CalendarTilePainter::tileRect(int tx, int ty) {
  if (tx == 0) return {0, ty * kTileHeight, kTimeColumnWidth, kTileHeight};
  return {kTimeColumnWidth + (tx - 1) * kStaffColumnWidth, ty * kTileHeight, kStaffColumnWidth, kTileHeight};
}

int CalendarTilePainter::tileColumnAt(int x) {
  return x < kTimeColumnWidth ? 0 : 1 + (x - kTimeColumnWidth) / kStaffColumnWidth;
}

std::vector<std::pair<QPoint, QImage>> CalendarTilePainter::tilesOf(int firstColumn, int lastColumn, int firstBand,
                                                                    int lastBand, qreal ratio) {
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
        it->used = ++clock_;
        shown.emplace_back(area.topLeft(), it->image);
        continue;
      }
      ++made_;
      const QImage& grid = background(tx == 0, ty, ratio);
      const int column = tx - 1;
      // What the painting thread reads is made here, on this thread.
      if (column < 0 || column >= staffCount_ || !content_.prepareOver(column, area, ratio)) {
        // A tile with nothing over it shares its background's pixels.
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
    content_.paintOver(tp, job.column, job.area);
  });
  for (Job& job : jobs) {
    shown[job.shown].second = job.image;
    keepTile(job.key, std::move(job.image));
  }
  return shown;
}

void CalendarTilePainter::keepTile(quint64 key, QImage image) {
  // A bound on memory for very wide days: the tile unused the longest makes room (a frame still
  // shows its own tiles, kept or not).
  if (!tiles_.contains(key) && tiles_.size() >= kMaxTiles) {
    auto oldest = tiles_.begin();
    for (auto t = tiles_.begin(); t != tiles_.end(); ++t)
      if (t->used < oldest->used) oldest = t;
    tiles_.erase(oldest);
  }
  tiles_.insert(key, Tile{std::move(image), ++clock_});
}

const QImage& CalendarTilePainter::background(bool timeColumn, int ty, qreal ratio) {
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
    content_.paintBackground(bp, area);
  }
  return *backgrounds_.insert(key, std::move(image));
}
