// Geometry, colours and texts of the day calendar's grid, computed without a widget so they can be
// checked exactly. Lengths are logical pixels, times are minutes of the day.
#pragma once

#include "core/json.h"

#include <QDate>
#include <QDateTime>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

struct DayAppointment;

namespace CalendarGrid {

inline constexpr int kFirstMinute = 480;  // 08:00
inline constexpr int kLastMinute = 1200;  // 20:00
inline constexpr int kTotalMinutes = kLastMinute - kFirstMinute;
inline constexpr int kRowMinutes = 30;
inline constexpr int kRows = kTotalMinutes / kRowMinutes;
inline constexpr int kTimeColumnWidth = 72;
inline constexpr int kStaffColumnWidth = 240;
inline constexpr int kHeaderHeight = 48;
inline constexpr double kPixelsPerMinute = 1.6;
inline constexpr double kMinBlockHeight = 22;
inline constexpr double kSecondLineAbove = 36;
inline constexpr double kThirdLineAbove = 52;
inline constexpr double kFitTolerance = 0.02;
inline constexpr double kScrollLead = 120;  // the current minute sits this far below the view's top
inline constexpr int kTooltipDelayMs = 350;
inline constexpr int kTooltipShowMs = 8000;

inline constexpr double kZoomStep = 0.15;
inline constexpr double kMinZoom = 0.7;
inline constexpr double kMaxZoom = 1.8;

// The toolbar's zoom step: direction -1 or +1, the result kept within the bounds.
double steppedZoom(double zoom, int direction);

// The vertical scale: zoom chosen by the user times the fit that stretches the grid to the panel.
struct Scale {
  double zoom = 1.0;
  double fit = 1.0;
  double perMinute() const { return kPixelsPerMinute * zoom * fit; }
  double rowHeight() const { return kRowMinutes * perMinute(); }
  double gridHeight() const { return kTotalMinutes * perMinute(); }
};

int gridWidth(int staffCount);

// Height left for the body below the header, clamped to 240..10000.
double availableHeight(double panelHeight);
// The fit factor for a zoom in a panel of that available height (1 when the grid is taller).
double fitFor(double zoom, double available);
// Whether a newly computed fit replaces the current one.
bool fitChanged(double current, double computed);
// Height of the scrolled content: the grid, or the available height when that is larger.
double contentHeight(double available, const Scale& scale);

// Row i starts at 08:00 + 30 × i minutes; "08:00" ... "19:30".
QString rowLabel(int row);
inline bool rowStartsFullHour(int row) { return row % 2 == 0; }
// The start of cell `row` on `day`.
QDateTime cellStart(QDate day, int row);

bool isSameDay(const QDateTime& a, const QDateTime& b);

// service_color when present, else staff_color, as AARRGGBB (argbFromText; none for the default
// colour, the theme's primary); an empty service_color does not fall back.
std::optional<quint32> appointmentColor(const Json& appointment);
// The same from the two members' values (null for one that is absent).
std::optional<quint32> appointmentColor(const Json& serviceColor, const Json& staffColor);
// The members appointmentColor reads.
inline constexpr const char* kColorKeys[] = {"service_color", "staff_color"};

QString statusLabel(const QString& status);

// Which colour a block takes. The view gives each tone its theme colour (the status colours are the
// theme's, and this library draws nothing).
enum class BlockTone {
  pending,    // orange
  confirmed,  // green, also for arrived
  completed,  // teal
  closed,     // cancelled and no_show: light grey, dark struck-through text
  own,        // any other status: the appointment's own colour
};

struct StatusLook {
  BlockTone tone = BlockTone::own;
  std::optional<quint32> own;  // BlockTone::own only: the appointment's colour, none for the default
  bool struck = false;
};
StatusLook appointmentStatusColor(const QString& status, const Json& appointment);
StatusLook appointmentStatusColor(const QString& status, const Json& serviceColor, const Json& staffColor);

// One drawn appointment.
struct Block {
  int index = -1;  // position in the list the blocks were laid out from
  QRectF rect;     // as drawn (the 2-pixel reduction applied)
  double fullHeight = 0;
  QString name;
  QString service;
  QString times;             // "HH:mm–HH:mm" of the texts as sent, before clamping
  int column = -1;           // staff column
  bool showService = false;  // the block is high enough for a second line
  bool showTimes = false;    // and for a third
  StatusLook look;
};

// The block of one appointment, or none when it falls outside the window, outside the visible
// columns, or has no readable, positive span. columnIds are the visible staff ids in order.
std::optional<Block> appointmentBlock(const DayAppointment& appointment,
                                      const std::vector<std::optional<qint64>>& columnIds, const Scale& scale,
                                      int index = -1);
// Blocks in list order (a later one lies over an earlier one) of the appointments at the positions
// `shown`, or of all of them without it; a block's index is its position in `appointments`.
std::vector<Block> layoutBlocks(const std::vector<DayAppointment>& appointments,
                                const std::vector<std::optional<qint64>>& columnIds, const Scale& scale,
                                const std::vector<int>* shown = nullptr);

// What later blocks of the same column hide of each block (blocks of a column share its width).
// Only what two later blocks or more lie over is hidden: their fills at 0.92 leave less than 1 % of
// it in sight (two levels of 255 at most), where one leaves 8 %. Hidden parts are not painted, so a
// crowded column is filled about once, not once per block.
enum class Covered { none, text, whole };
class BlockCovers {
 public:
  using Span = std::pair<double, double>;  // top, bottom
  BlockCovers() = default;
  // A later block hides nothing within `corner` of its top and bottom edges, where its rounded
  // corners show what is under it. Line k of a block's text lies one lineHeight from insetTop +
  // k * lineHeight down, with inkSlack more above and below for ink outside the line.
  BlockCovers(const std::vector<Block>& blocks, double corner, double insetTop, double lineHeight,
              double inkSlack = 0);
  // All of the block, all its lines, or not all of either.
  Covered covered(size_t block) const { return covers_[block].covered; }
  // Bit k: line k of those shown.
  std::uint8_t hiddenLines(size_t block) const { return covers_[block].lines; }
  // The vertical spans of the block to fill, top to bottom.
  std::span<const Span> shown(size_t block) const {
    return std::span<const Span>(spans_).subspan(covers_[block].first, covers_[block + 1].first - covers_[block].first);
  }

 private:
  struct Cover {
    Covered covered = Covered::none;
    std::uint8_t lines = 0;
    size_t first = 0;  // of its spans in spans_
  };
  std::vector<Cover> covers_{1};  // and one past the last, where its spans end
  std::vector<Span> spans_;
};

// Tooltip lines: customer, phone, service, staff, times, status, price, notes; blank lines dropped.
QString tooltipText(const DayAppointment& appointment);

// Top of the current-time row, when the day shown is today and now lies within 08:00..20:00.
std::optional<double> nowLineTop(const QDateTime& selectedDay, const QDateTime& now, const Scale& scale);
inline constexpr double kNowLineLeft = 68;

// Vertical offset that brings now 120 pixels below the top, clamped to 0..maxOffset; none when the
// day is not today or now is before 08:00.
std::optional<int> scrollToNowOffset(const QDateTime& selectedDay, const QDateTime& now, const Scale& scale,
                                     int maxOffset);

// What a tap at a point of the body hits: the topmost block, else a staff cell, else nothing.
struct Hit {
  enum Kind { Nothing, BlockHit, CellHit };
  Kind kind = Nothing;
  int block = -1;   // position in the blocks vector
  int column = -1;  // staff column
  int row = -1;
};
Hit hitTest(const QPointF& point, const std::vector<Block>& blocks, int staffCount, const Scale& scale);

}  // namespace CalendarGrid
