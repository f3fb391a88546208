// The calendar's tiles: kept while what they show stays, painted alike on one thread or two, and a
// painting thread that never holds up a frame or outlives the calendars.
#include "support/runner/test_main.h"
#include "views/calendar/calendar_tile_painter.h"

#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QRunnable>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <atomic>
#include <memory>
#include <mutex>

namespace {

using CalendarGrid::kStaffColumnWidth;
using CalendarGrid::kTimeColumnWidth;

constexpr double kPerMinute = 1.6;
constexpr int kHeight = 1152;
// A guard against a hang only: every wait below ends at once when the code is right.
constexpr int kHangGuardMs = 60000;

QRect columnArea(int column) { return {kTimeColumnWidth + column * kStaffColumnWidth, 0, kStaffColumnWidth, kHeight}; }

// Lined cells under one rounded, lettered block per staff column, its place moved by `shift`;
// what it is asked to paint is counted.
class Stripes : public CalendarTilePainter::Content {
 public:
  int shift = 0;
  int backgrounds = 0;
  int prepared = 0;
  mutable std::atomic<int> painted{0};
  mutable std::atomic<int> paintedElsewhere{0};  // off the UI thread
  // When set, the UI thread's first block waits until another thread has painted one.
  bool waitForHelper = false;
  mutable QSemaphore helperPainted;
  mutable bool helperSeen = false;

  QRectF block(int column) const {
    return QRectF(kTimeColumnWidth + column * kStaffColumnWidth + 4.5, 90.3 + (37 * column + shift) % 700, 190,
                  180.6);
  }

  void paintBackground(QPainter& p, const QRect& area) const override {
    ++const_cast<Stripes*>(this)->backgrounds;
    p.fillRect(area, QColor(250, 246, 235));
    for (int y = 15; y < kHeight; y += 16) p.fillRect(QRect(area.left(), y, area.width(), 1), QColor(200, 200, 210));
    p.fillRect(QRect(area.left(), 0, 1, kHeight), QColor(120, 120, 140));
  }
  bool prepareOver(int column, const QRect& area, qreal) override {
    ++prepared;
    return block(column).intersects(area);
  }
  void paintOver(QPainter& p, int column, const QRect& area) const override {
    Q_UNUSED(area);
    ++painted;
    if (QThread::currentThread() != qApp->thread()) {
      ++paintedElsewhere;
      helperPainted.release();
    } else if (waitForHelper && !helperSeen) {
      helperSeen = helperPainted.tryAcquire(1, kHangGuardMs);
    }
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromHsv((column * 47) % 360, 200, 220, 235));
    p.drawRoundedRect(block(column), 6, 6);
    p.setPen(Qt::white);
    p.drawText(block(column).adjusted(8, 6, -8, -4), QStringLiteral("Ayşe %1").arg(column));
  }
};

// The whole grid of `staff` columns in one frame.
QImage paintAll(CalendarTilePainter& painter, int staff, qreal ratio) {
  const QSize size(kTimeColumnWidth + staff * kStaffColumnWidth, kHeight);
  QImage image(size * ratio, QImage::Format_RGB32);
  image.setDevicePixelRatio(ratio);
  image.fill(Qt::black);
  QPainter p(&image);
  painter.paint(p, QRect(QPoint(), size), ratio);
  return image;
}

// One tile's area, painted into a frame of its own.
void paintTile(CalendarTilePainter& painter, int column, int band) {
  QImage image(kStaffColumnWidth, CalendarTilePainter::kTileHeight, QImage::Format_RGB32);
  QPainter p(&image);
  p.translate(-columnArea(column).left(), -band * CalendarTilePainter::kTileHeight);
  painter.paint(p, QRect(columnArea(column).left(), band * CalendarTilePainter::kTileHeight, kStaffColumnWidth,
                         CalendarTilePainter::kTileHeight),
                1);
}

enum class Change { nothing, layout, scale, height, ratio };

}  // namespace

Q_DECLARE_METATYPE(Change)

class CalendarTilePainterTest : public QObject {
  Q_OBJECT
 private slots:
  void tilesArePaintedAgainOnlyWhenWhatTheyShowChanges_data() {
    QTest::addColumn<Change>("change");
    QTest::addColumn<bool>("backgrounds");  // painted again
    QTest::addColumn<bool>("blocks");
    QTest::newRow("nothing") << Change::nothing << false << false;
    QTest::newRow("a new layout of the same scale") << Change::layout << false << true;
    QTest::newRow("pixels a minute") << Change::scale << true << true;
    QTest::newRow("grid height") << Change::height << true << true;
    QTest::newRow("pixel ratio") << Change::ratio << true << true;
  }
  void tilesArePaintedAgainOnlyWhenWhatTheyShowChanges() {
    QFETCH(Change, change);
    QFETCH(bool, backgrounds);
    QFETCH(bool, blocks);
    Stripes content;
    CalendarTilePainter painter(content);
    painter.setLayout(3, kPerMinute, kHeight);
    paintAll(painter, 3, 1);
    content.backgrounds = content.prepared = content.painted = 0;

    qreal ratio = 1;
    if (change == Change::layout) {
      content.shift = 250;  // the blocks move
      painter.setLayout(3, kPerMinute, kHeight);
    } else if (change == Change::scale) {
      painter.setLayout(3, kPerMinute * 1.15, kHeight);
    } else if (change == Change::height) {
      painter.setLayout(3, kPerMinute, kHeight + 20);
    } else if (change == Change::ratio) {
      ratio = 2;
    }
    const QImage again = paintAll(painter, 3, ratio);
    QCOMPARE(content.backgrounds > 0, backgrounds);
    QCOMPARE(content.painted > 0, blocks);
    QCOMPARE(content.prepared > 0, blocks);

    // Kept or painted again, the frame is what a painter of its own would give.
    Stripes fresh;
    fresh.shift = content.shift;
    CalendarTilePainter reference(fresh);
    reference.setLayout(3, kPerMinute, kHeight);
    QCOMPARE(again, paintAll(reference, 3, ratio));
  }

  void aTileWithNothingOverItShowsItsBackgroundUntouched() {
    // Blocks are painted over copies: the background a block lay on stays clean for the next layout.
    Stripes content;
    CalendarTilePainter painter(content);
    painter.setLayout(2, kPerMinute, kHeight);
    paintAll(painter, 2, 1);
    const int backgrounds = content.backgrounds;
    content.shift = 1000;  // the blocks move down and off the bands they were painted on
    painter.setLayout(2, kPerMinute, kHeight);
    const QImage moved = paintAll(painter, 2, 1);
    QCOMPARE(content.backgrounds, backgrounds);  // the first frame's, kept
    Stripes fresh;
    fresh.shift = content.shift;
    CalendarTilePainter reference(fresh);
    reference.setLayout(2, kPerMinute, kHeight);
    QCOMPARE(moved, paintAll(reference, 2, 1));
  }

  void theTileUnusedLongestMakesRoom() {
    const int kept = int(CalendarTilePainter::kMaxTiles);
    Stripes content;
    CalendarTilePainter painter(content);
    painter.setLayout(kept + 10, kPerMinute, kHeight);
    for (int column = 0; column < kept; ++column) paintTile(painter, column, 0);
    paintTile(painter, 0, 0);     // used again: now the second column's tile is the oldest
    paintTile(painter, kept, 0);  // one more than are kept
    content.prepared = 0;
    for (const int column : {0, 2, kept - 1, kept}) paintTile(painter, column, 0);
    QCOMPARE(content.prepared, 0);
    paintTile(painter, 1, 0);
    QCOMPARE(content.prepared, 1);
  }

  void tilesPaintedOnTwoThreadsMatchTilesPaintedOnOne() {
    if (QThread::idealThreadCount() < 2) QSKIP("one core: every tile is painted on the UI thread");
    constexpr int staff = 6;
    Stripes together;
    together.waitForHelper = true;
    CalendarTilePainter both(together);
    both.setLayout(staff, kPerMinute, kHeight);
    const QImage shared = paintAll(both, staff, 2);
    QVERIFY(together.paintedElsewhere > 0);

    // A frame of one tile is painted on the UI thread alone.
    Stripes alone;
    CalendarTilePainter one(alone);
    one.setLayout(staff, kPerMinute, kHeight);
    QImage byTile(shared.size(), shared.format());
    byTile.setDevicePixelRatio(2);
    byTile.fill(Qt::black);
    {
      QPainter p(&byTile);
      for (int band = 0; band * CalendarTilePainter::kTileHeight < kHeight; ++band)
        for (int column = -1; column < staff; ++column) {
          const QRect tile = column < 0 ? QRect(0, 0, kTimeColumnWidth, 1) : QRect(columnArea(column).left(), 0, 1, 1);
          one.paint(p, tile.translated(0, band * CalendarTilePainter::kTileHeight), 2);
        }
    }
    QCOMPARE(alone.paintedElsewhere.load(), 0);
    QCOMPARE(alone.painted.load(), together.painted.load());
    QCOMPARE(byTile, shared);
  }

  void aHelperNotYetBegunIsTakenBack() {
    // With the painting thread busy, the UI thread paints every tile itself and the frame ends
    // without waiting for the thread.
    if (QThread::idealThreadCount() < 2) QSKIP("one core: no helper is asked for");
    Stripes content;
    CalendarTilePainter painter(content);
    painter.setLayout(4, kPerMinute, kHeight);
    paintAll(painter, 4, 1);
    QThreadPool* thread = CalendarTilePainter::paintingThread();
    QVERIFY(thread);
    QSemaphore busy, release;
    std::atomic<bool> blockerEnded{false};
    thread->start([&] {
      busy.release();
      release.tryAcquire(1, kHangGuardMs);
      blockerEnded = true;
    });
    QVERIFY(busy.tryAcquire(1, kHangGuardMs));

    content.painted = content.paintedElsewhere = 0;
    painter.setLayout(4, kPerMinute, kHeight);
    paintAll(painter, 4, 1);
    const bool waitedForThread = blockerEnded;
    release.release();
    thread->waitForDone();
    QVERIFY(!waitedForThread);
    QVERIFY(content.painted > 1);
    QCOMPARE(content.paintedElsewhere.load(), 0);
  }

  void thePaintingThreadGoesWithTheLastPainter() {
    QVERIFY(!CalendarTilePainter::paintingThread());
    Stripes content;
    auto first = std::make_unique<CalendarTilePainter>(content);
    first->setLayout(2, kPerMinute, kHeight);
    paintAll(*first, 2, 1);
    QThreadPool* const pool = CalendarTilePainter::paintingThread();
    QVERIFY(pool);
    QPointer<QThread> thread;
    QSemaphore seen;
    pool->start([&] {
      thread = QThread::currentThread();
      seen.release();
    });
    QVERIFY(seen.tryAcquire(1, kHangGuardMs));
    {
      CalendarTilePainter second(content);
      second.setLayout(2, kPerMinute, kHeight);
      paintAll(second, 2, 1);
      QCOMPARE(CalendarTilePainter::paintingThread(), pool);  // one thread for every calendar
    }
    QCOMPARE(CalendarTilePainter::paintingThread(), pool);  // a calendar is still open
    QVERIFY(thread);
    first.reset();
    QVERIFY(!CalendarTilePainter::paintingThread());
    QVERIFY(thread.isNull());  // joined and gone, with its caches

    CalendarTilePainter later(content);  // a calendar opened again paints as before
    later.setLayout(2, kPerMinute, kHeight);
    const QImage image = paintAll(later, 2, 1);
    QVERIFY(CalendarTilePainter::paintingThread());
    Stripes fresh;
    CalendarTilePainter reference(fresh);
    reference.setLayout(2, kPerMinute, kHeight);
    QCOMPARE(image, paintAll(reference, 2, 1));
  }

  void stripsDrawTheImageWhole_data() {
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<int>("rows");
    for (const qreal ratio : {1.0, 2.0})
      for (const int rows : {1, 64, 65, 130, 300})
        QTest::addRow("ratio %g, %d rows", ratio, rows) << ratio << rows;
  }
  void stripsDrawTheImageWhole() {
    QFETCH(qreal, ratio);
    QFETCH(int, rows);
    QImage source(97, rows, QImage::Format_RGB32);
    for (int y = 0; y < rows; ++y)
      for (int x = 0; x < source.width(); ++x) source.setPixel(x, y, qRgb(x * 2, y % 256, (x * y) % 256));
    source.setDevicePixelRatio(ratio);
    const auto onto = [&](const auto& draw) {
      QImage target(QSize(140, 200 + rows), QImage::Format_RGB32);
      target.setDevicePixelRatio(ratio);
      target.fill(Qt::black);
      QPainter p(&target);
      draw(p);
      return target;
    };
    const QPoint at(7, 11);
    const QImage strips = onto([&](QPainter& p) { drawInStrips(p, at, source); });
    const QImage whole = onto([&](QPainter& p) { p.drawImage(at, source); });
    QCOMPARE(strips, whole);
  }
};

TENVALO_TEST_MAIN(CalendarTilePainterTest)
#include "calendar_tile_painter.moc"
