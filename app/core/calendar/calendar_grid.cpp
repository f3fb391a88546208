/*
 * Turns a day's appointments into drawable blocks, and a pointer position back into a block or a
 * cell. Vertical positions come from minutes past kFirstMinute times the scale's perMinute().
 * layoutBlocks() keeps the order of its input, and a later block lies over an earlier one;
 * BlockCovers and hitTest() both depend on that order. BlockCovers works out, column by column,
 * which parts and text lines of a block lie under two or more later ones.
 */
#include "core/calendar/calendar_grid.h"

#include "core/argb.h"
#include "core/calendar/day_appointments.h"
#include "core/server_time.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>

namespace CalendarGrid {

namespace {

int minuteOfDay(const QTime& t) { return t.hour() * 60 + t.minute(); }

QString clockOf(const std::optional<WallClock>& at) { return at ? at->clockText() : QString(); }

bool isClosedStatus(const QString& status) {
  return status == QLatin1String("cancelled") || status == QLatin1String("no_show");
}

}  // namespace

double steppedZoom(double zoom, int direction) { return std::clamp(zoom + direction * kZoomStep, kMinZoom, kMaxZoom); }

int gridWidth(int staffCount) { return kTimeColumnWidth + kStaffColumnWidth * std::max(0, staffCount); }

// A panel lower than the header still yields 240, so the height is never zero or negative.
double availableHeight(double panelHeight) { return std::clamp(panelHeight - kHeaderHeight, 240.0, 10000.0); }

// The factor only stretches: a natural height of 600 in 900 available gives 1.5, while 900 in 600
// gives 1.0 and the grid scrolls. The test for a positive height also keeps a zero out of the
// division.
double fitFor(double zoom, double available) {
  const double natural = zoom * kTotalMinutes * kPixelsPerMinute;
  return natural > 0 && natural < available ? available / natural : 1.0;
}

bool fitChanged(double current, double computed) { return std::abs(computed - current) > kFitTolerance; }

double contentHeight(double available, const Scale& scale) { return std::max(available, scale.gridHeight()); }

QString rowLabel(int row) {
  const int minute = kFirstMinute + kRowMinutes * row;
  return QStringLiteral("%1:%2").arg(minute / 60, 2, 10, QLatin1Char('0')).arg(minute % 60, 2, 10, QLatin1Char('0'));
}

// The row must lie within the day, since QTime is invalid from hour 24 on.
QDateTime cellStart(QDate day, int row) {
  const int minute = kFirstMinute + kRowMinutes * row;
  return QDateTime(day, QTime(minute / 60, minute % 60));
}

bool isSameDay(const QDateTime& a, const QDateTime& b) { return a.date() == b.date(); }

std::optional<quint32> appointmentColor(const Json& appointment) {
  return appointmentColor(json::member(appointment, kColorKeys[0]), json::member(appointment, kColorKeys[1]));
}

std::optional<quint32> appointmentColor(const Json& serviceColor, const Json& staffColor) {
  // The staff colour steps in only when the service colour is null; a service colour that is
  // present but does not read is not replaced by it.
  return argbFromText(json::text(serviceColor.is_null() ? staffColor : serviceColor));
}

QString statusLabel(const QString& status) {
  static const std::vector<std::pair<QString, QString>> labels = {
      {QStringLiteral("pending"), QStringLiteral("Onay bekliyor")},
      {QStringLiteral("confirmed"), QStringLiteral("Onaylandı")},
      {QStringLiteral("arrived"), QStringLiteral("Geldi")},
      {QStringLiteral("completed"), QStringLiteral("Tamamlandı")},
      {QStringLiteral("cancelled"), QStringLiteral("İptal")},
      {QStringLiteral("no_show"), QStringLiteral("Gelmedi")},
  };
  const QString prefix = QStringLiteral("Durum: ");
  for (const auto& [value, label] : labels)
    if (value == status) return prefix + label;
  // A status missing from the table is shown as it was sent.
  return prefix + status;
}

StatusLook appointmentStatusColor(const QString& status, const Json& appointment) {
  return appointmentStatusColor(status, json::member(appointment, kColorKeys[0]),
                                json::member(appointment, kColorKeys[1]));
}

// The status decides first; the service and staff colours count only for a status none of these
// cases names.
StatusLook appointmentStatusColor(const QString& status, const Json& serviceColor, const Json& staffColor) {
  if (status == QLatin1String("pending")) return {BlockTone::pending, std::nullopt, false};
  if (status == QLatin1String("confirmed") || status == QLatin1String("arrived"))
    return {BlockTone::confirmed, std::nullopt, false};
  if (status == QLatin1String("completed")) return {BlockTone::completed, std::nullopt, false};
  if (isClosedStatus(status)) return {BlockTone::closed, std::nullopt, true};
  return {BlockTone::own, appointmentColor(serviceColor, staffColor), false};
}

QString tooltipText(const DayAppointment& appointment) {
  QStringList lines = {
      appointment.customer,
      appointment.phone,
      appointment.service,
      appointment.staffName,
      clockOf(appointment.starts) + QStringLiteral(" – ") + clockOf(appointment.ends),
      statusLabel(appointment.status),
  };
  if (appointment.price) lines << QStringLiteral("Ücret: ") + *appointment.price + QStringLiteral(" ₺");
  if (!appointment.notes.isEmpty()) lines << QStringLiteral("Not: ") + appointment.notes;
  // Blank fields drop out here, so a missing phone or service leaves no empty row.
  lines.removeIf([](const QString& line) { return line.trimmed().isEmpty(); });
  return lines.join(QLatin1Char('\n'));
}

std::optional<Block> appointmentBlock(const DayAppointment& appointment,
                                      const std::vector<std::optional<qint64>>& columnIds, const Scale& scale,
                                      int index) {
  // Must come before the search: an absent staff id would compare equal to a column whose id is
  // absent too.
  if (!appointment.staffId) return std::nullopt;
  const auto column = std::find(columnIds.begin(), columnIds.end(), appointment.staffId);
  if (column == columnIds.end()) return std::nullopt;

  if (!appointment.starts || !appointment.ends) return std::nullopt;
  // Both ends are cut to the visible window. An appointment wholly outside it collapses to equal
  // ends and is dropped below, as is one that ends before it starts.
  const int startMinute = std::clamp(appointment.starts->minute(), kFirstMinute, kLastMinute);
  const int endMinute = std::clamp(appointment.ends->minute(), kFirstMinute, kLastMinute);
  if (startMinute >= endMinute) return std::nullopt;

  Block block;
  block.index = index;
  block.column = static_cast<int>(column - columnIds.begin());
  // A short appointment is raised to the minimum height, so its block can reach past its real end
  // and over the next one.
  block.fullHeight = std::max((endMinute - startMinute) * scale.perMinute(), kMinBlockHeight);
  const double left = kTimeColumnWidth + kStaffColumnWidth * double(block.column) + 4;
  const double top = (startMinute - kFirstMinute) * scale.perMinute() + 1;
  // The rectangle is inset by 4 at each side and 1 above and below: a full height of 40 is drawn
  // 38 high. The text thresholds below use the full height.
  block.rect = QRectF(left, top, kStaffColumnWidth - 8, block.fullHeight - 2);
  block.name = appointment.customer;
  block.showService = block.fullHeight > kSecondLineAbove;
  block.showTimes = block.fullHeight > kThirdLineAbove;
  block.service = appointment.service;
  block.times = appointment.starts->clockText() + QStringLiteral("–") + appointment.ends->clockText();
  block.look = appointment.look;
  return block;
}

// Block::index is the position in `appointments`, not in the result, because appointments without
// a block are skipped. The entries of `shown` must be valid positions there, and their order
// becomes the stacking order.
std::vector<Block> layoutBlocks(const std::vector<DayAppointment>& appointments,
                                const std::vector<std::optional<qint64>>& columnIds, const Scale& scale,
                                const std::vector<int>* shown) {
  std::vector<Block> blocks;
  const auto add = [&](int index) {
    if (auto block = appointmentBlock(appointments[size_t(index)], columnIds, scale, index))
      blocks.push_back(std::move(*block));
  };
  if (shown) {
    blocks.reserve(shown->size());
    for (int index : *shown) add(index);
  } else {
    blocks.reserve(appointments.size());
    for (int index = 0; index < int(appointments.size()); ++index) add(index);
  }
  return blocks;
}

namespace {

// Disjoint vertical spans, top to bottom, merged as they are added.
class Spans {
 public:
  bool covers(double top, double bottom) const {
    // The span before the first one starting after `top` is the only one that can hold `top`. As
    // touching spans are merged, it must hold the whole range: with 0–10 and 20–30, 2–8 is covered
    // and 5–25 is not.
    auto it = spans_.upper_bound(top);
    if (it == spans_.begin()) return false;
    return std::prev(it)->second >= bottom;
  }
  // The parts of top .. bottom inside a span, top to bottom.
  template <typename Take>
  void overlaps(double top, double bottom, const Take& take) const {
    auto it = spans_.upper_bound(top);
    // The span before may still reach past `top`; if it ends earlier, the a < b test discards it.
    if (it != spans_.begin()) --it;
    for (; it != spans_.end() && it->first < bottom; ++it) {
      const double a = std::max(top, it->first), b = std::min(bottom, it->second);
      if (a < b) take(a, b);
    }
  }
  // The parts of top .. bottom outside every span, top to bottom.
  template <typename Take>
  void gaps(double top, double bottom, const Take& take) const {
    auto it = spans_.upper_bound(top);
    // Starts after the span that holds `top`, if there is one. With spans 10–20 and 30–40, the
    // range 5–35 has the gaps 5–10 and 20–30.
    if (it != spans_.begin() && std::prev(it)->second > top) top = std::prev(it)->second;
    for (; top < bottom && it != spans_.end() && it->first < bottom; ++it) {
      if (it->first > top) take(top, it->first);
      top = std::max(top, it->second);
    }
    if (top < bottom) take(top, bottom);
  }
  void add(double top, double bottom) {
    auto it = spans_.upper_bound(top);
    // Touching counts as overlapping: adding 10–20 to 0–10 and 20–30 leaves the single span 0–30.
    // covers() and gaps() need the spans disjoint and merged like this.
    if (it != spans_.begin() && std::prev(it)->second >= top) {
      --it;
      top = it->first;
    }
    while (it != spans_.end() && it->first <= bottom) {
      bottom = std::max(bottom, it->second);
      it = spans_.erase(it);
    }
    spans_.emplace(top, bottom);
  }

 private:
  std::map<double, double> spans_;
};

// What the later blocks of a column lie over, once and twice or more.
class Pile {
 public:
  const Spans& twice() const { return twice_; }
  void add(double top, double bottom) {
    // Taking the corners off a low block can leave nothing or a negative span, which must not
    // enter the maps.
    if (top >= bottom) return;
    // The overlap is taken before the new span joins once_; the other way round the whole span
    // would count as twice covered. Adding 0–10 and then 5–15 gives twice 5–10 and once 0–15.
    once_.overlaps(top, bottom, [this](double a, double b) { twice_.add(a, b); });
    once_.add(top, bottom);
  }

 private:
  Spans once_, twice_;
};

}  // namespace

BlockCovers::BlockCovers(const std::vector<Block>& blocks, double corner, double insetTop, double lineHeight,
                         double inkSlack) {
  // The extra entry closes the last group: the spans of block i run from covers_[i].first up to
  // covers_[i + 1].first.
  covers_.resize(blocks.size() + 1);
  // From the top of the pile down: what lies over a block was laid out after it. The spans found
  // are grouped by block, the last block first.
  std::vector<Span> found;
  std::vector<size_t> counts(blocks.size());
  struct Column {
    Pile blocks;  // whole rectangles, over the lines (which keep clear of the corners)
    Pile fills;   // less the corners
  };
  std::map<int, Column> columns;
  for (size_t i = blocks.size(); i-- > 0;) {
    const Block& b = blocks[i];
    Column& above = columns[b.column];
    const double top = b.rect.top();
    const double bottom = b.rect.bottom();
    Cover& cover = covers_[i];
    const int lines = 1 + (b.showService ? 1 : 0) + (b.showTimes ? 1 : 0);
    for (int k = 0; k < lines; ++k) {
      const double lineTop = top + insetTop + k * lineHeight;
      // A line counts as hidden only when its whole band, widened by inkSlack and cut to the
      // block, lies under two later blocks; bit k then stands for line k.
      if (above.blocks.twice().covers(std::max(top, lineTop - inkSlack),
                                      std::min(bottom, lineTop + lineHeight + inkSlack)))
        cover.lines |= std::uint8_t(1u << k);
    }
    const size_t before = found.size();
    above.fills.twice().gaps(top, bottom, [&](double a, double z) { found.emplace_back(a, z); });
    counts[i] = found.size() - before;
    if (counts[i] == 0)
      cover.covered = Covered::whole;
    else if (cover.lines == (1u << lines) - 1)
      cover.covered = Covered::text;
    // Added only after the block was measured, or it would count as lying over itself.
    above.blocks.add(top, bottom);
    above.fills.add(top + corner, bottom - corner);
  }
  // Running sums give each group its start: counts of 2, 0 and 3 give 0, 2, 2 and 5.
  for (size_t i = 0; i < blocks.size(); ++i) covers_[i + 1].first = covers_[i].first + counts[i];
  spans_.resize(found.size());
  auto from = found.begin();
  // `found` was filled from the last block down, so the same walk meets the groups in order and
  // puts each at its own start; inside a group the spans stay top to bottom.
  for (size_t i = blocks.size(); i-- > 0;) {
    std::copy(from, from + std::ptrdiff_t(counts[i]), spans_.begin() + std::ptrdiff_t(covers_[i].first));
    from += std::ptrdiff_t(counts[i]);
  }
}

namespace {
// Negative before the window opens and beyond kTotalMinutes after it closes; the callers set their
// own limits.
std::optional<int> minutesIntoWindow(const QDateTime& selectedDay, const QDateTime& now) {
  if (!isSameDay(selectedDay, now)) return std::nullopt;
  return minuteOfDay(now.time()) - kFirstMinute;
}
}  // namespace

std::optional<double> nowLineTop(const QDateTime& selectedDay, const QDateTime& now, const Scale& scale) {
  const auto m = minutesIntoWindow(selectedDay, now);
  if (!m || *m < 0 || *m > kTotalMinutes) return std::nullopt;
  return *m * scale.perMinute() - 4;
}

// Unlike the now line, a time past the window still gives an offset, held at the furthest scroll
// position.
std::optional<int> scrollToNowOffset(const QDateTime& selectedDay, const QDateTime& now, const Scale& scale,
                                     int maxOffset) {
  const auto m = minutesIntoWindow(selectedDay, now);
  if (!m || *m < 0) return std::nullopt;
  const double target = *m * scale.perMinute() - kScrollLead;
  // std::clamp needs its bounds in order, so a negative maxOffset is raised to 0 first.
  return std::clamp(static_cast<int>(std::lround(target)), 0, std::max(0, maxOffset));
}

Hit hitTest(const QPointF& point, const std::vector<Block>& blocks, int staffCount, const Scale& scale) {
  // Searched from the last block down, so the topmost one wins where blocks overlap. The hit
  // carries the position in `blocks`, not Block::index.
  for (int i = static_cast<int>(blocks.size()) - 1; i >= 0; --i)
    if (blocks[static_cast<size_t>(i)].rect.contains(point)) return {Hit::BlockHit, i, -1, -1};
  const double x = point.x() - kTimeColumnWidth;
  const double y = point.y();
  // Negative values must be refused before the casts: truncation towards zero would turn a point
  // just left of the first column into column 0.
  if (x < 0 || y < 0 || y >= scale.gridHeight()) return {};
  const int column = static_cast<int>(x / kStaffColumnWidth);
  const int row = static_cast<int>(y / scale.rowHeight());
  if (column >= staffCount || row >= kRows) return {};
  return {Hit::CellHit, -1, column, row};
}

}  // namespace CalendarGrid
