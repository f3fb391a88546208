// The day calendar's painted grid: a header of staff names over a scrolled body of half-hour cells,
// appointment blocks and the current-time line.
#pragma once

#include "core/calendar/calendar_grid.h"
#include "core/calendar/day_appointments.h"
#include "core/json.h"
#include "views/calendar/calendar_tile_painter.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QPoint>
#include <QWidget>

#include <optional>
#include <vector>

class BlockTooltip;
class QScrollArea;
class QTimer;
class Spinner;

// The colours of a block, from its status look and the theme.
struct BlockColors {
  QColor fill;
  QColor text;
  QColor timeText;
};
BlockColors blockColors(const CalendarGrid::StatusLook& look);

// The scrolled body: time column, staff columns, blocks, current-time line.
class CalendarGridBody : public QWidget, private CalendarTilePainter::Content {
  Q_OBJECT
 public:
  explicit CalendarGridBody(QWidget* parent = nullptr);

  void setContent(const Json& visibleStaff, DayAppointments appointments, ShownAppointments shown, QDate day,
                  const CalendarGrid::Scale& scale, double available);
  void setNow(const QDateTime& now);
  const QDateTime& now() const { return now_; }

  const std::vector<CalendarGrid::Block>& blocks() const { return blocks_; }
  int staffCount() const { return static_cast<int>(columnIds_.size()); }
  CalendarGrid::Scale scale() const { return scale_; }
  std::optional<double> nowLineTop() const;
  // The tooltip of the block under a point, empty when there is none.
  QString tooltipAt(const QPoint& point) const;
  BlockTooltip* tooltip() const { return tooltip_; }
  quint64 tilesMade() const { return tiles_.tilesMade(); }

 signals:
  void cellTapped(std::optional<qint64> staffId, QDateTime start);
  void blockTapped(int index);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  bool event(QEvent* event) override;

 private:
  // A line elided to the block's width and shaped, once per text. Painting threads draw its glyphs
  // in a font of their own; a line that needed a fallback font is drawn as text.
  struct Line {
    QString text;
    double width = 0;  // for the strike line
    QList<quint32> glyphs;
    QList<QPointF> positions;  // from the line's top left
    bool shaped = false;
  };
  struct BlockText {
    Line name, service, times;
  };
  const BlockText& textsOf(size_t i) const;
  // The grid without blocks, the same in every staff column of a band.
  void paintBackground(QPainter& p, const QRect& area) const override;
  bool prepareOver(int column, const QRect& area, qreal ratio) override;
  // Reads only what a layout and prepareOver made, so it runs on any thread.
  void paintOver(QPainter& p, int column, const QRect& area) const override;
  void drawNowLine(QPainter& p) const;
  void relayout();
  void showTooltip();

  DayAppointments appointments_ = DayList::none();
  ShownAppointments shown_;
  std::vector<std::optional<qint64>> columnIds_;
  QDate day_;
  QDateTime now_;
  CalendarGrid::Scale scale_;
  double available_ = 0;
  std::vector<CalendarGrid::Block> blocks_;
  std::vector<std::vector<size_t>> blocksByColumn_;  // positions in blocks_, in list order, not covered
  CalendarGrid::BlockCovers covers_;  // what of each block later ones hide
  mutable std::vector<std::optional<BlockText>> texts_;  // elided once per layout, not per frame
  // By text. Blocks all have one width, so what is elided and shaped once holds for later days too.
  mutable QHash<QString, Line> shapedNames_;  // in the name font
  mutable QHash<QString, Line> shapedLines_;  // in the line font
  static constexpr qsizetype kMaxShaped = 4096;
  BlockCornerImages corners_;  // by colour and pixel ratio, made before the tiles are painted
  CalendarTilePainter tiles_{*this};  // grid and blocks, painted again by every layout
  QPoint pressAt_;
  bool pressed_ = false;
  QPoint hoverAt_;
  int hoverBlock_ = -1;
  QTimer* tooltipTimer_;
  BlockTooltip* tooltip_;
};

// The header row of staff names; it follows the body's horizontal offset.
class CalendarGridHeader : public QWidget {
  Q_OBJECT
 public:
  explicit CalendarGridHeader(QWidget* parent = nullptr);
  void setNames(QStringList upperCasedNames);
  void setOffset(int offset);
  int offset() const { return offset_; }
  const QStringList& names() const { return names_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage paintStrip(qreal ratio) const;

  QStringList names_;
  // The whole row painted once per set of names: a sideways scroll only copies it.
  QImage strip_;
  int offset_ = 0;
};

class CalendarGridView : public QWidget {
  Q_OBJECT
 public:
  explicit CalendarGridView(QWidget* parent = nullptr);

  // visibleStaff are the columns; the blocks drawn are those of the appointments at the positions
  // shown (all of them when it is null).
  void setContent(const Json& visibleStaff, DayAppointments appointments, ShownAppointments shown, QDate day);
  void setNow(const QDateTime& now);
  void setZoom(double zoom);
  void setLoading(bool loading);
  // Brings the current time 120 pixels below the top of the body when the day shown is today.
  void scrollToNow();

  double zoom() const { return scale_.zoom; }
  double fit() const { return scale_.fit; }
  CalendarGrid::Scale scale() const { return scale_; }
  CalendarGridBody* body() const { return body_; }
  CalendarGridHeader* header() const { return header_; }
  QScrollArea* scrollArea() const { return scroll_; }
  Spinner* loadingIndicator() const { return spinner_; }

 signals:
  void cellTapped(std::optional<qint64> staffId, QDateTime start);
  void blockTapped(int index);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  double available() const;
  void refit();
  void push();
  void followBody(int offset);

  Json staff_ = Json::array();
  DayAppointments appointments_ = DayList::none();
  ShownAppointments shown_;
  QDate day_;
  CalendarGrid::Scale scale_;
  CalendarGridHeader* header_;
  QScrollArea* scroll_;
  CalendarGridBody* body_;
  Spinner* spinner_;
};
