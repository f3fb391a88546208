// The day calendar's body painted in tiles: kept between frames, painted on the UI thread and a
// painting thread together, and copied in ways that keep Qt's raster engine from handing small
// jobs to threads of its own.
#pragma once

#include "core/calendar/calendar_grid.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QPoint>
#include <QRect>

#include <span>
#include <utility>
#include <vector>

class QPainter;
class QThreadPool;

// A block's rounded corners in one colour, in device pixels.
struct BlockCorners {
  QImage topLeft, topRight, bottomLeft, bottomRight;
};

// Corner images by colour and pixel ratio. Made on the UI thread before the tiles that use them
// are painted; read on any thread.
class BlockCornerImages {
 public:
  void make(const QColor& fill, qreal ratio);
  // Null when none were made for the colour and ratio.
  const BlockCorners* find(const QColor& fill, qreal ratio) const;

 private:
  using Key = std::pair<quint64, int>;  // the colour, and the pixel ratio in thousandths
  QHash<Key, BlockCorners> made_;
};

// An image drawn at `at` (logical) in strips of rows.
void drawInStrips(QPainter& p, const QPoint& at, const QImage& image);
// The spans (logical, within the block) of a block's rounded rectangle, snapped to device pixels:
// corners from their images, the rest from rectangles in strips. Without corners, or too small
// for them, the rectangle is drawn whole.
void fillBlock(QPainter& p, const QRectF& rect, std::span<const CalendarGrid::BlockCovers::Span> spans,
               const QColor& fill, const BlockCorners* corners);

class CalendarTilePainter {
 public:
  // What the tiles show: a background that is the same in every staff column of a band, and what
  // lies over it in each staff column.
  class Content {
   public:
    virtual void paintBackground(QPainter& p, const QRect& area) const = 0;
    // On the UI thread, before any tile of the frame is painted: whether anything lies over the
    // column's area; what paintOver reads of it is made here.
    virtual bool prepareOver(int column, const QRect& area, qreal ratio) = 0;
    // On any thread, over a copy of the background, for an area prepareOver said yes to.
    virtual void paintOver(QPainter& p, int column, const QRect& area) const = 0;

   protected:
    ~Content() = default;
  };

  static constexpr int kTileHeight = 128;
  static constexpr qsizetype kMaxTiles = 192;  // kept at most: 24 MB

  explicit CalendarTilePainter(Content& content);
  ~CalendarTilePainter();
  CalendarTilePainter(const CalendarTilePainter&) = delete;
  CalendarTilePainter& operator=(const CalendarTilePainter&) = delete;

  // A new layout of staffCount columns: every tile is painted again, the backgrounds only when the
  // grid's pixels a minute or its height changed.
  void setLayout(int staffCount, double perMinute, int height);
  // The tiles over the area drawn where they lie; those not kept are painted first.
  void paint(QPainter& p, const QRect& dirty, qreal ratio);
  // Tiles made so far (painted, or sharing a background), not those copied from the kept ones.
  quint64 tilesMade() const { return made_; }

  // The painting thread, while any painter is alive; null otherwise.
  static QThreadPool* paintingThread();

 private:
  // Tiles follow the columns (the time column, then one per staff member) so what lies in a
  // column is painted into one tile, or two where it crosses a band edge.
  static QRect tileRect(int tx, int ty);
  static int tileColumnAt(int x);
  static quint64 tileKey(int tx, int ty) { return (quint64(quint32(tx)) << 32) | quint32(ty); }
  // The tiles of an area with their places, band by band; those missing are painted, several at
  // once on the painting thread.
  std::vector<std::pair<QPoint, QImage>> tilesOf(int firstColumn, int lastColumn, int firstBand, int lastBand,
                                                 qreal ratio);
  void keepTile(quint64 key, QImage image);
  // Painted once per band, scale and height, by column kind.
  const QImage& background(bool timeColumn, int ty, qreal ratio);

  struct Tile {
    QImage image;  // images, not pixmaps: they are painted off the GUI thread
    quint64 used = 0;
  };
  Content& content_;
  int staffCount_ = 0;
  QHash<quint64, Tile> tiles_;  // cleared by every layout
  quint64 clock_ = 0;           // the least recently used tile goes first
  quint64 made_ = 0;
  QHash<quint64, QImage> backgrounds_;
  double backgroundPerMinute_ = 0;
  int backgroundHeight_ = -1;
};
