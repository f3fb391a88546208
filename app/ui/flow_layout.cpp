/*
 * Places items from left to right and starts a new line when the next one does not fit. arrange
 * serves both measuring and placing: heightForWidth runs it without moving anything, setGeometry
 * runs it with apply set, so the height promised for a width matches the lines placed in it. Items
 * get their size hints and are not stretched; empty ones, such as hidden widgets, take no room on
 * a line.
 */
#include "ui/flow_layout.h"

#include <QWidget>

#include <algorithm>

FlowLayout::FlowLayout(QWidget* parent, int horizontalSpacing, int verticalSpacing)
    : QLayout(parent), hSpacing_(horizontalSpacing), vSpacing_(verticalSpacing) {}

FlowLayout::~FlowLayout() {
  while (QLayoutItem* item = takeAt(0)) delete item;
}

void FlowLayout::addItem(QLayoutItem* item) { items_.append(item); }

int FlowLayout::count() const { return static_cast<int>(items_.size()); }

QLayoutItem* FlowLayout::itemAt(int index) const { return items_.value(index); }

QLayoutItem* FlowLayout::takeAt(int index) {
  if (index < 0 || index >= items_.size()) return nullptr;
  return items_.takeAt(index);
}

Qt::Orientations FlowLayout::expandingDirections() const { return {}; }

bool FlowLayout::hasHeightForWidth() const { return true; }

int FlowLayout::heightForWidth(int width) const { return arrange(QRect(0, 0, width, 0), false); }

QSize FlowLayout::minimumSize() const {
  QSize size;
  // The layout can get as narrow as its widest single item, since the others can wrap below it.
  for (const QLayoutItem* item : items_) size = size.expandedTo(item->minimumSize());
  const QMargins m = contentsMargins();
  return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowLayout::sizeHint() const {
  // One line when there is room for it.
  int width = 0;
  int height = 0;
  for (const QLayoutItem* item : items_) {
    if (item->isEmpty()) continue;
    const QSize hint = item->sizeHint();
    width += (width > 0 ? hSpacing_ : 0) + hint.width();
    height = std::max(height, hint.height());
  }
  const QMargins m = contentsMargins();
  return {width + m.left() + m.right(), height + m.top() + m.bottom()};
}

void FlowLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  arrange(rect, true);
}

int FlowLayout::arrange(const QRect& rect, bool apply) const {
  const QMargins m = contentsMargins();
  const QRect area = rect.marginsRemoved(m);
  int x = area.x();
  int y = area.y();
  int lineHeight = 0;
  // Items of a line are centred vertically on it, so the line is measured before it is placed.
  QList<QPair<QLayoutItem*, QPoint>> line;
  const auto placeLine = [&] {
    if (apply)
      for (const auto& [item, at] : line) {
        const QSize size = item->sizeHint();
        item->setGeometry(QRect(QPoint(at.x(), at.y() + (lineHeight - size.height()) / 2), size));
      }
    line.clear();
  };
  for (QLayoutItem* item : items_) {
    if (item->isEmpty()) continue;
    const QSize size = item->sizeHint();
    // right() is the last pixel inside the area, hence the + 1. In 100 pixels with a spacing of
    // 10, widths 40, 40 and 30 bring x to 100 for the third, which wraps. The first test keeps an
    // item wider than the whole area from leaving an empty line before it.
    if (x > area.x() && x + size.width() > area.right() + 1) {
      // Must come before lineHeight is reset, because placeLine reads it to centre the items.
      placeLine();
      x = area.x();
      y += lineHeight + vSpacing_;
      lineHeight = 0;
    }
    line.append({item, QPoint(x, y)});
    x += size.width() + hSpacing_;
    lineHeight = std::max(lineHeight, size.height());
  }
  // The last line has no item after it to trigger its placing.
  placeLine();
  return y + lineHeight - rect.y() + m.bottom();
}
