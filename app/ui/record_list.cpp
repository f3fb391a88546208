/*
 * Shows JSON records as rows of painted parts instead of child widgets. RowLayout turns the
 * available width into column spans and lays each record's parts into rectangles relative to the
 * row's content box; the view keeps the result per row until the width, the records or the layout
 * change. The delegate's size and painting, the hit test, the tooltips and actionRect all read
 * those same rectangles, so what is drawn is also what reacts. A press and release on one part
 * ends in actionTriggered, and ColumnHeader places its labels from the view's spans.
 */
#include "ui/record_list.h"

#include "core/list_page.h"
#include "theme/app_theme.h"
#include "ui/elided_label.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QCache>
#include <QTextLayout>
#include <QStyledItemDelegate>
#include <QToolTip>

#include <algorithm>
#include <climits>

namespace {

constexpr int kChipPadX = 10;
constexpr int kChipPadY = 3;
constexpr int kButtonPadX = 10;
constexpr int kButtonPadY = 6;
constexpr int kButtonIcon = 16;
constexpr int kButtonGap = 6;
constexpr int kFilledBoxRadius = 6;
constexpr int kIconPad = 8;
constexpr int kRowRadius = AppTheme::Radius::lg;

QFont chipFont() { return AppTheme::font(AppTheme::Type::caption, QFont::Bold); }
QFont buttonFont() { return AppTheme::font(AppTheme::Type::label, QFont::Bold); }

}  // namespace

QStringList RowPaint::texts() const {
  QStringList out;
  for (const RowPart& part : parts)
    if (!part.text.isEmpty()) out << part.text;
  return out;
}

// ---------------------------------------------------------------------------------------------- parts

namespace RowParts {

QFont nameFont() { return AppTheme::font(AppTheme::Type::bodyLarge, QFont::Bold); }

// The glyph with its padding on both sides: a glyph of 20 gives a box of 36. Icon columns and icon
// parts both use this, so they agree, and paintRowPart subtracts the same padding to get the glyph
// size back.
int iconBox(int glyph) { return glyph + 2 * kIconPad; }

RowPart text(const QString& text, const QFont& font, const QColor& ink, bool wrap) {
  RowPart part;
  part.kind = RowPart::Kind::text;
  part.text = text;
  part.font = font;
  part.ink = ink;
  part.wrap = wrap;
  return part;
}

RowPart name(const QString& shown) { return text(shown, nameFont(), AppTheme::light().text, true); }

// Sets only the size of the part's rectangle; RowLayout::lay moves it into place later. Unwrapped
// text takes the full width, while wrapped text shrinks to its widest line so that a part beside
// it follows closely.
void fitText(RowPart& part, int width) {
  const QFontMetrics fm(part.font);
  // The width left for a text can be zero or negative in a narrow window; one pixel keeps the
  // rectangle valid.
  const int w = qMax(1, width);
  if (!part.wrap) {
    part.rect.setSize(QSize(w, fm.height()));
    return;
  }
  if (part.maxLines > 0) {
    const QStringList lines = clampedLines(part.text, part.font, w, part.maxLines);
    int widest = 0;
    for (const QString& line : lines) widest = qMax(widest, fm.horizontalAdvance(line));
    // Two spare pixels keep the widest line from wrapping again when drawn, but never beyond the
    // width given: in 100, a widest line of 80 gives 82 and one of 99 gives 100. Empty text still
    // keeps the height of one line.
    part.rect.setSize(QSize(qBound(1, widest + 2, w), qMax(fm.height(), int(lines.size()) * fm.lineSpacing())));
    return;
  }
  const QRect used = fm.boundingRect(QRect(0, 0, w, INT_MAX), Qt::TextWordWrap, part.text);
  part.rect.setSize(QSize(qBound(1, used.width() + 2, w), qMax(fm.height(), used.height())));
}

// Builds on the general chip and also records the state in the part itself, beside the colour and
// the wording.
RowPart chip(bool active) {
  RowPart part = chip(active ? ListPageTexts::active : ListPageTexts::passive,
                      active ? ButtonTone::success : ButtonTone::danger);
  part.active = active;
  return part;
}

RowPart chip(const QString& text, ButtonTone tone) {
  RowPart part;
  part.kind = RowPart::Kind::chip;
  part.text = text;
  part.font = chipFont();
  const ToneColors colors = toneColors(tone);
  part.ink = colors.ink;
  part.ground = colors.badge;
  const QFontMetrics fm(part.font);
  // The padding is part of the rectangle, and the label is centred in it when painted: a text 40
  // wide makes a chip 60 wide.
  part.rect.setSize({fm.horizontalAdvance(text) + 2 * kChipPadX, fm.height() + 2 * kChipPadY});
  return part;
}

RowPart button(const QString& label, const QString& iconName, ButtonTone tone, RowAction action) {
  RowPart part;
  part.kind = RowPart::Kind::button;
  part.text = label;
  part.icon = iconName;
  part.font = buttonFont();
  const ToneColors colors = toneColors(tone);
  part.ink = colors.ink;
  part.ground = colors.fill;
  part.hover = colors.fillHover;
  part.action = action;
  const QFontMetrics fm(part.font);
  // These pieces must match the offsets in paintRowPart, where the label starts 10 + 16 + 6 = 32
  // from the left. A label 50 wide gives a button of 92.
  part.rect.setSize({kButtonPadX * 2 + kButtonIcon + kButtonGap + fm.horizontalAdvance(label),
                     qMax(kButtonIcon, fm.height()) + 2 * kButtonPadY});
  return part;
}

// Leaves the icon empty, which is how paintRowPart tells this box from a button with a glyph. The
// width therefore has no room for one.
RowPart filledButton(const QString& label, RowAction action) {
  const auto& c = AppTheme::light();
  RowPart part;
  part.kind = RowPart::Kind::button;
  part.text = label;
  part.tooltip = label;
  part.font = buttonFont();
  part.ink = c.onPrimary;
  part.ground = c.primary;
  part.hover = c.primaryHover;
  part.action = action;
  const QFontMetrics fm(part.font);
  part.rect.setSize({kButtonPadX * 2 + fm.horizontalAdvance(label), fm.height() + 2 * kButtonPadY});
  return part;
}

RowPart icon(const QString& iconName, const QColor& ink, const QString& tooltip, RowAction action, int size) {
  RowPart part;
  part.kind = RowPart::Kind::icon;
  part.icon = iconName;
  part.ink = ink;
  part.tooltip = tooltip;
  part.action = action;
  part.rect.setSize(QSize(iconBox(size), iconBox(size)));
  return part;
}

RowPart avatar(const QString& letter, const QColor& colour, int size) {
  RowPart part;
  part.kind = RowPart::Kind::avatar;
  part.text = letter;
  part.font = AppTheme::font(AppTheme::Type::bodyLarge, QFont::Bold);
  part.ink = AppTheme::light().onPrimary;
  part.ground = colour;
  part.rect.setSize(QSize(size, size));
  return part;
}

}  // namespace RowParts

// ---------------------------------------------------------------------------------------------- layout

namespace {

// A slot without a parts function is an empty column that still takes its width.
QList<RowPart> slotParts(const RowSlot& slot, const Json& record) {
  return slot.parts ? slot.parts(record) : QList<RowPart>();
}

// Sizes the texts of a slot's parts for its width; what the slot's parts take together.
QSize fitSlot(const RowSlot& slot, QList<RowPart>& parts, int width) {
  // n parts have n - 1 spaces between them: three parts at spacing 8 take 16. The lower bound
  // keeps an empty slot from getting a negative space.
  const int between = slot.spacing * qMax(0, int(parts.size()) - 1);
  if (slot.flow == RowSlot::stacked) {
    QSize used(0, between);
    for (RowPart& part : parts) {
      if (part.kind == RowPart::Kind::text) RowParts::fitText(part, width);
      used = {qMax(used.width(), part.rect.width()), used.height() + part.rect.height()};
    }
    return used;
  }
  // Parts side by side: the ones with a size of their own are counted first, then the texts divide
  // the rest equally. In a slot 200 wide with one icon of 36, two texts and spacing 8, 52 are
  // taken and each text gets 74. Room that a short wrapped text gives back is not passed on to the
  // others.
  int fixedWidth = between;
  int texts = 0;
  for (const RowPart& part : parts) {
    if (part.kind == RowPart::Kind::text)
      ++texts;
    else
      fixedWidth += part.rect.width();
  }
  QSize used(0, 0);
  for (RowPart& part : parts) {
    if (part.kind == RowPart::Kind::text) RowParts::fitText(part, (width - fixedWidth) / qMax(1, texts));
    used = {used.width() + part.rect.width(), qMax(used.height(), part.rect.height())};
  }
  used.rwidth() += between;
  return used;
}

// A cell's own width: its parts' natural width, texts unwrapped.
int cellWidth(const RowSlot& slot) {
  // The parts are built from a default-made Json instead of a record, so the column is equally
  // wide on each row and the rows line up. A parts function used in a cell slot must cope with
  // that input.
  const QList<RowPart> parts = slotParts(slot, Json());
  int width = 0;
  for (const RowPart& part : parts) {
    const int own =
        part.kind == RowPart::Kind::text ? QFontMetrics(part.font).horizontalAdvance(part.text) : part.rect.width();
    width = slot.flow == RowSlot::stacked ? qMax(width, own) : width + own;
  }
  if (slot.flow == RowSlot::beside) width += slot.spacing * qMax(0, int(parts.size()) - 1);
  return width;
}

}  // namespace

// Works in three passes: the widths that stand on their own, then the fill columns from what
// remains, then the positions, which need both. The gap before a column counts for the first one
// too.
QList<RowLayout::Span> RowLayout::spans(int width) const {
  QList<Span> out(columns.size());
  int taken = 0;
  int shares = 0;
  for (int i = 0; i < columns.size(); ++i) {
    const RowSlot& slot = columns[i];
    taken += slot.gap;
    switch (slot.width) {
      // The meaning of size depends on the kind of width: a share here, pixels for fixed, the
      // glyph's size for icon. A cell ignores it and measures its parts.
      case RowSlot::fill: shares += qMax(1, slot.size); break;
      case RowSlot::fixed: out[i].width = slot.size; break;
      case RowSlot::cell: out[i].width = cellWidth(slot); break;
      case RowSlot::icon: out[i].width = RowParts::iconBox(slot.size); break;
    }
    taken += out[i].width;
  }
  // The fill slots share what is left by their shares; the last one takes the rounding.
  const int free = qMax(0, width - taken);
  int given = 0;
  int sharesSeen = 0;
  for (int i = 0; i < columns.size(); ++i) {
    if (columns[i].width != RowSlot::fill) continue;
    sharesSeen += qMax(1, columns[i].size);
    // Each right edge is computed from the running total of shares, so the widths add up exactly
    // to the free space. With 101 free and three equal shares the edges are 33, 67 and 101, and
    // the widths 33, 34 and 34.
    const int upTo = shares ? free * sharesSeen / shares : 0;
    out[i].width = upTo - given;
    given = upTo;
  }
  int x = 0;
  for (int i = 0; i < columns.size(); ++i) {
    x += columns[i].gap;
    out[i].x = x;
    x += out[i].width;
  }
  return out;
}

// Lays one record out in two passes, because the vertical centring needs the row's height and that
// is known only after each column has been fitted. The rectangles come out relative to the top
// left of the content box, without padding.
RowPaint RowLayout::lay(const Json& record, const QList<Span>& spans) const {
  RowPaint row;
  row.tap = tap;
  QList<QList<RowPart>> partsOf;
  QList<QSize> used;
  for (int i = 0; i < columns.size(); ++i) {
    partsOf << slotParts(columns[i], record);
    used << fitSlot(columns[i], partsOf.last(), spans.value(i).width);
    row.height = qMax(row.height, used.last().height());
  }
  for (int i = 0; i < columns.size(); ++i) {
    const RowSlot& slot = columns[i];
    int x = spans.value(i).x;
    // A stacked slot is centred as one block and its parts run down from there. In a slot with
    // parts side by side, each part is centred on its own below.
    int y = RowParts::centredY(row.height, used[i].height());
    for (RowPart& part : partsOf[i]) {
      if (slot.flow == RowSlot::stacked) {
        part.rect.moveTo(x, y);
        y += part.rect.height() + slot.spacing;
      } else {
        part.rect.moveTo(x, RowParts::centredY(row.height, part.rect.height()));
        x += part.rect.width() + slot.spacing;
      }
      // The position in this list identifies a part from here on: Hit, the pressed state and the
      // delegate's loop all refer to parts by it.
      row.parts << part;
    }
  }
  return row;
}

// The spans must come from this layout, with one entry for each column, since they are read by the
// column's index.
QList<HeaderCell> RowLayout::header(const QList<Span>& at) const {
  QList<HeaderCell> out;
  for (int i = 0; i < columns.size(); ++i)
    if (!columns[i].header.isEmpty()) out << HeaderCell{columns[i].header, at[i].x};
  return out;
}

bool RowLayout::hasHeader() const {
  return std::any_of(columns.begin(), columns.end(), [](const RowSlot& slot) { return !slot.header.isEmpty(); });
}

namespace {

// One line of text in the part's box, cut with an ellipsis when it is wider. Shaped once: a text
// that fits (nearly every cell) is drawn from the layout that measured it; measuring it and then
// drawing it by QPainter::drawText shaped it twice, the larger part of a table's frame. The layout
// keeps its glyphs past endLayout(); by default it drops them there and draw() shapes again.
void drawLine(QPainter& p, const RowPart& part, const QString& line) {
  QTextLayout layout(line, part.font, p.device());
  layout.setCacheEnabled(true);
  QTextOption option(Qt::AlignLeft);
  // Without wrapping the whole text lands on the one line created, so its natural width can be
  // compared with the box below.
  option.setWrapMode(QTextOption::NoWrap);
  layout.setTextOption(option);
  layout.beginLayout();
  QTextLine text = layout.createLine();
  if (text.isValid()) text.setLineWidth(part.rect.width());
  layout.endLayout();
  if (!text.isValid() || text.naturalTextWidth() > part.rect.width()) {
    const QString shown = QFontMetrics(part.font).elidedText(line, Qt::ElideRight, part.rect.width());
    p.drawText(part.rect, Qt::AlignLeft | Qt::AlignVCenter, shown);
    return;
  }
  layout.draw(&p, QPointF(part.rect.left(), part.rect.top() + (part.rect.height() - text.height()) / 2));
}

// A chip's or button's label: the same few words on every row, so each is shaped once and kept.
// Drawn where QPainter::drawText(rect, flags, text) puts one line (laid out at a width of 2^24,
// its height and its advance centred); anything else is left to drawText.
void drawLabel(QPainter& p, const QRect& rect, int flags, const QString& text) {
  const QFont& font = p.font();
  const Qt::LayoutDirection direction = p.layoutDirection();
  const bool plain = direction != Qt::RightToLeft && !font.underline() && !font.strikeOut() &&
                     !font.overline() &&
                     std::none_of(text.begin(), text.end(), [](QChar c) {
                       // Line breaks, tabs and ampersands can get special treatment from drawText,
                       // so a text with one of these is not drawn from a kept layout.
                       return c == u'\n' || c == u'\r' || c == u'\t' || c == u'&' || c == QChar(0x9c) ||
                              c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
                     });
  if (text.isEmpty() || !plain || p.pen().style() == Qt::NoPen) {
    p.drawText(rect, flags, text);
    return;
  }
  // Shared by all views and bounded: each entry has the default cost of 1, so at most 256 labels
  // stay and the least recently used ones go first.
  static QCache<QString, QTextLayout> shaped(256);
  // Everything that changes the shaping belongs in the key: the font, the device's resolution, the
  // direction and the text. The text comes last, after separators, so its own characters cannot
  // blur the fields before it.
  const QString key = font.key() + QLatin1Char('\x1f') + QString::number(p.device()->logicalDpiY()) +
                      QLatin1Char('\x1f') + QString::number(int(direction)) + QLatin1Char('\x1f') + text;
  QTextLayout* layout = shaped.object(key);
  if (!layout) {
    layout = new QTextLayout(text, font);
    layout->setCacheEnabled(true);
    QTextOption option(Qt::AlignLeft);
    option.setTextDirection(direction);
    layout->setTextOption(option);
    layout->beginLayout();
    QTextLine line = layout->createLine();
    if (line.isValid()) {
      line.setLineWidth(1 << 24);
      line.setPosition(QPointF(0, 0));
    }
    layout->endLayout();
    // The cache owns the layout from here. The pointer stays good for the rest of this call
    // because an entry of cost 1 fits and is not dropped on insertion.
    shaped.insert(key, layout);
  }
  // If no line could be made this stays an invalid line, and the test below hands the label to
  // drawText.
  const QTextLine line = layout->lineCount() == 1 ? layout->lineAt(0) : QTextLine();
  const QRectF r(rect);
  // The line's unrounded height, as drawText centres it (QTextLine::height() rounds it up).
  const qreal height = line.isValid() ? line.ascent() + line.descent() : 0;
  const qreal width = line.isValid() ? line.naturalTextWidth() : 0;
  const qreal yoff = (flags & Qt::AlignVCenter) ? (r.height() - height) / 2 : 0;
  const qreal xoff = (flags & Qt::AlignHCenter) ? (r.width() - width) / 2 : 0;
  // A label wider or taller than its box is clipped by drawText; such a box is drawn by it.
  if (!line.isValid() || !r.contains(QRectF(r.x() + xoff, r.y() + yoff, width, height)) ||
      (flags & ~(Qt::AlignLeft | Qt::AlignHCenter | Qt::AlignVCenter))) {
    p.drawText(rect, flags, text);
    return;
  }
  const qreal x = (flags & Qt::AlignHCenter) ? (r.width() - line.horizontalAdvance()) / 2 : 0;
  line.draw(&p, QPointF(r.x() + x, r.y() + yoff));
}

}  // namespace

// Expects a painter already moved to the row's content box, as the part's rectangle is relative to
// it. Saving and restoring keeps one part's pen, brush and font from reaching the next.
void paintRowPart(QPainter& p, const RowPart& part, bool hovered, bool pressed) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF r(part.rect);
  switch (part.kind) {
    case RowPart::Kind::text:
      p.setPen(part.ink);
      p.setFont(part.font);
      if (part.wrap && part.maxLines > 0) {
        // The lines as fitted, so the cut falls where fitText measured it.
        const QStringList lines = clampedLines(part.text, part.font, part.rect.width() + 2, part.maxLines);
        p.drawText(part.rect, Qt::AlignLeft | Qt::AlignTop, lines.join(QLatin1Char('\n')));
      } else if (part.wrap) {
        p.drawText(part.rect, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, part.text);
      } else {
        // One line: a line break in the text (a name or note typed so) shows as a blank rather than
        // as a second line squeezed into the first one's height and cut.
        QString line = part.text;
        for (const QChar breakChar : {QChar(u'\n'), QChar(u'\r'), QChar(QChar::LineSeparator), QChar(QChar::ParagraphSeparator)})
          line.replace(breakChar, QLatin1Char(' '));
        drawLine(p, part, line);
      }
      break;
    case RowPart::Kind::chip:
      p.setPen(Qt::NoPen);
      p.setBrush(part.ground);
      // A radius of half the height makes the ends full half circles.
      p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
      p.setPen(part.ink);
      p.setFont(part.font);
      drawLabel(p, part.rect, Qt::AlignCenter, part.text);
      break;
    case RowPart::Kind::button: {
      p.setPen(Qt::NoPen);
      p.setBrush(hovered || pressed ? part.hover : part.ground);
      if (part.icon.isEmpty()) {
        // The small filled box: its label alone, centred.
        p.drawRoundedRect(r, kFilledBoxRadius, kFilledBoxRadius);
        p.setPen(part.ink);
        p.setFont(part.font);
        drawLabel(p, part.rect, Qt::AlignCenter, part.text);
        break;
      }
      p.drawRoundedRect(r, 8, 8);
      // The added 1 makes up for QRect::center() rounding down on even heights: in a box 28 high
      // from 0 the centre is 13, so the glyph starts at 6 and leaves 6 above and 6 below.
      const QRect glyph(part.rect.left() + kButtonPadX, part.rect.center().y() - kButtonIcon / 2 + 1, kButtonIcon,
                        kButtonIcon);
      // Asking for the pixmap at the device's pixel ratio keeps the glyph sharp on scaled screens.
      p.drawPixmap(glyph, AppTheme::iconPixmap(part.icon, part.ink, kButtonIcon, p.device()->devicePixelRatioF()));
      p.setPen(part.ink);
      p.setFont(part.font);
      drawLabel(p, part.rect.adjusted(kButtonPadX + kButtonIcon + kButtonGap, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                part.text);
      break;
    }
    case RowPart::Kind::avatar:
      p.setPen(Qt::NoPen);
      p.setBrush(part.ground);
      p.drawEllipse(r);
      p.setPen(part.ink);
      p.setFont(part.font);
      drawLabel(p, part.rect, Qt::AlignCenter, part.text);
      break;
    case RowPart::Kind::icon: {
      if (hovered || pressed) {
        p.setPen(Qt::NoPen);
        // Pressed wins over hovered, so the ground changes once more when the button goes down.
        p.setBrush(pressed ? AppTheme::light().border : AppTheme::light().page);
        p.drawEllipse(r);
      }
      // Undoes iconBox: a box of 36 gives a glyph of 20.
      const int size = part.rect.width() - 2 * kIconPad;
      p.drawPixmap(part.rect.adjusted(kIconPad, kIconPad, -kIconPad, -kIconPad),
                   AppTheme::iconPixmap(part.icon, part.ink, size, p.device()->devicePixelRatioF()));
      break;
    }
  }
  p.restore();
}

// ---------------------------------------------------------------------------------------------- model

void RecordListModel::setRecords(Json records) {
  beginResetModel();
  // Anything but an array becomes an empty one, so the row count and the access by index can rely
  // on an array. The reset also makes the view forget its layouts.
  records_ = records.is_array() ? std::move(records) : Json::array();
  endResetModel();
}

// A row out of range gets a shared empty value instead of failing. The reference points into the
// model and holds until the records are replaced.
const Json& RecordListModel::record(int row) const {
  static const Json none;
  if (row < 0 || row >= rowCount()) return none;
  return records_[static_cast<size_t>(row)];
}

int RecordListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(records_.size());
}

QVariant RecordListModel::data(const QModelIndex& index, int role) const {
  // The delegate paints from the laid out parts and not from this text; it serves screen readers
  // and the view's search by typing.
  if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)) return {};
  return ListRecord::name(record(index.row()));
}

// ---------------------------------------------------------------------------------------------- view

// Paints a row box and its parts; the view lays them out and knows the pointer.
class RecordRowDelegate : public QStyledItemDelegate {
 public:
  explicit RecordRowDelegate(RecordListView* view) : QStyledItemDelegate(view), view_(view) {}

  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override {
    const RowPaint& row = view_->rowPaint(index.row());
    // Adds the paddings and the gap that contentBox takes off again; the two must change together.
    return {view_->viewport()->width(), row.height + 2 * RecordListView::kPaddingY + RecordListView::kRowGap};
  }

  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const auto& c = AppTheme::light();
    // The item's rectangle includes the gap to the next row, so the box stops short of it.
    const QRect box = option.rect.adjusted(0, 0, -1, -RecordListView::kRowGap);
    const RowPaint& row = view_->rowPaint(index.row());
    const bool rowHovered = option.rect.contains(view_->hover_);
    const bool current = view_->hasFocus() && view_->currentIndex() == index;

    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(QPen(current ? c.primary : c.border, current ? 1.5 : 1.0));
    // The row lights up only when a tap on it does something.
    p->setBrush(rowHovered && row.tap != RowAction::none ? c.panel : c.card);
    // The half pixel inset centres a pen one pixel wide on whole pixels, which keeps the border
    // crisp.
    p->drawRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), kRowRadius, kRowRadius);
    p->restore();

    const QRect content = view_->contentBox(option.rect);
    p->save();
    p->translate(content.topLeft());
    // Brings the pointer into the coordinates of the parts' rectangles.
    const QPoint hover = view_->hover_ - content.topLeft();
    for (int i = 0; i < row.parts.size(); ++i) {
      const RowPart& part = row.parts[i];
      const bool hovered = part.action != RowAction::none && part.rect.contains(hover);
      // A press on the row outside its active parts has part -1, which matches no part here.
      const bool pressed = view_->pressed_.row == index.row() && view_->pressed_.part == i;
      paintRowPart(*p, part, hovered, pressed);
    }
    p->restore();
  }

 private:
  RecordListView* view_;
};

RecordListView::RecordListView(QWidget* parent) : QListView(parent), model_(new RecordListModel(this)) {
  setModel(model_);
  setItemDelegate(new RecordRowDelegate(this));
  setFrameShape(QFrame::NoFrame);
  setSelectionMode(QAbstractItemView::NoSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  verticalScrollBar()->setSingleStep(24);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setResizeMode(QListView::Adjust);
  setUniformItemSizes(false);
  // Long lists lay out in steps, so the first rows show at once.
  setLayoutMode(QListView::Batched);
  setBatchSize(200);
  // Without tracking, moves arrive only while a button is held, and neither the hover look nor the
  // pointer shape would follow.
  setMouseTracking(true);
  viewport()->setAttribute(Qt::WA_Hover);
  viewport()->setAutoFillBackground(false);
  setAutoFillBackground(false);
  // rowPaint notices a changed row count by itself, but new records of the same count would keep
  // the old rows' layouts without this.
  connect(model_, &QAbstractItemModel::modelReset, this, &RecordListView::forgetLayouts);
}

void RecordListView::forgetLayouts() {
  layouts_.clear();
  // contentWidth() is at least 1, so -1 can't match it and the next spans() call computes afresh.
  layoutWidth_ = -1;
}

void RecordListView::setRowLayout(RowLayout layout) {
  layout_ = std::move(layout);
  forgetLayouts();
  // Other columns can mean other row heights, so the items have to be placed again.
  scheduleDelayedItemsLayout();
}

void RecordListView::setRecords(Json records) {
  // Forgets a press in progress, so that its release does not act on a different record that has
  // come under the pointer.
  pressed_ = {};
  model_->setRecords(std::move(records));
}

// The 1 is the pixel by which the delegate draws the box narrower than the item.
int RecordListView::contentWidth() const { return qMax(1, viewport()->width() - 1 - 2 * kPaddingX); }

// Computed when first asked for at a width, so a resize needs no handling of its own here. The
// header calls this as well and so gets the columns the rows use.
const QList<RowLayout::Span>& RecordListView::spans() const {
  const int width = contentWidth();
  if (width != layoutWidth_) {
    spans_ = layout_.spans(width);
    layouts_.clear();
    layoutWidth_ = width;
  }
  return spans_;
}

// Lays a row out on first use and then hands out the kept result to sizing, painting and hit
// tests. The reference holds until the layouts are dropped, so it must not be kept across a change
// of width, records or layout. A row out of range, such as -1 for no row, gives an empty one.
const RowPaint& RecordListView::rowPaint(int row) const {
  static const RowPaint none;
  if (row < 0 || row >= model_->rowCount()) return none;
  spans();  // a new width forgets the rows laid out for the old one
  // One empty slot for each record; filling them one by one spares the work for rows not asked for
  // yet.
  if (layouts_.size() != size_t(model_->rowCount())) layouts_.assign(size_t(model_->rowCount()), std::nullopt);
  std::optional<RowPaint>& layout = layouts_[size_t(row)];
  if (!layout) layout = layout_.lay(model_->record(row), spans_);
  return *layout;
}

QRect RecordListView::contentBox(const QRect& itemRect) const {
  return QRect(itemRect.left() + kPaddingX, itemRect.top() + kPaddingY, contentWidth(),
               itemRect.height() - kRowGap - 2 * kPaddingY);
}

// In the viewport's coordinates. Gives the first part with that action, or an empty rectangle when
// the row has no place in the view or no such part.
QRect RecordListView::actionRect(int row, RowAction action) const {
  const QRect item = visualRect(model_->index(row));
  if (!item.isValid()) return {};
  const QRect content = contentBox(item);
  for (const RowPart& part : rowPaint(row).parts)
    if (part.action == action) return part.rect.translated(content.topLeft());
  return {};
}

RecordListView::Hit RecordListView::hitAt(const QPoint& pos) const {
  const QModelIndex index = indexAt(pos);
  if (!index.isValid()) return {};
  const QRect item = visualRect(index);
  if (pos.y() >= item.bottom() - kRowGap) return {};  // the gap below the box
  const RowPaint& row = rowPaint(index.row());
  const QPoint inside = pos - contentBox(item).topLeft();
  for (int i = 0; i < row.parts.size(); ++i) {
    const RowPart& part = row.parts[i];
    // A part with an action wins over the row's own tap; a part without one lets the press count
    // for the row.
    if (part.action != RowAction::none && part.rect.contains(inside)) return {index.row(), i, part.action};
  }
  return {index.row(), -1, row.tap};
}

bool RecordListView::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    const Hit hit = hitAt(help->pos());
    const RowPaint& row = rowPaint(hit.row);
    // The part is tested first: with no part hit there is nothing to index in the row's list.
    const QString tip = hit.part >= 0 ? row.parts[hit.part].tooltip : QString();
    if (tip.isEmpty())
      QToolTip::hideText();
    else
      QToolTip::showText(help->globalPos(), tip, viewport());
    // Handled in full here, since the tip belongs to a part and the base view knows only one for
    // the whole item.
    return true;
  }
  if (event->type() == QEvent::Leave) {
    // A point outside the rows, so that no row or part stays lit after the pointer has gone.
    hover_ = {-1, -1};
    viewport()->update();
  }
  return QListView::viewportEvent(event);
}

void RecordListView::mouseMoveEvent(QMouseEvent* event) {
  hover_ = event->position().toPoint();
  const Hit hit = hitAt(hover_);
  viewport()->setCursor(hit.action != RowAction::none ? Qt::PointingHandCursor : Qt::ArrowCursor);
  // Both the row left and the row entered can change their look, so the whole viewport is
  // repainted; the kept layouts hold the cost down.
  viewport()->update();
  QListView::mouseMoveEvent(event);
}

void RecordListView::mousePressEvent(QMouseEvent* event) {
  QListView::mousePressEvent(event);
  // Remembers where the press began for the release to compare with; another button clears it.
  pressed_ = event->button() == Qt::LeftButton ? hitAt(event->position().toPoint()) : Hit{};
  viewport()->update();
}

void RecordListView::mouseReleaseEvent(QMouseEvent* event) {
  QListView::mouseReleaseEvent(event);
  // Copied and cleared before the signal goes out, so a handler that loads new records finds no
  // press pending.
  const Hit pressed = pressed_;
  pressed_ = {};
  viewport()->update();
  if (event->button() != Qt::LeftButton) return;
  const Hit released = hitAt(event->position().toPoint());
  // A tap: pressed and released on the same part of the same row.
  if (released.row < 0 || released.row != pressed.row || released.part != pressed.part) return;
  // Comes last, as the handler may replace the records and nothing of the row is read afterwards.
  // A tap on the row itself passes the test above with part -1 on both sides.
  if (released.action != RowAction::none) emit actionTriggered(released.row, released.action);
}

void RecordListView::keyPressEvent(QKeyEvent* event) {
  const int row = currentIndex().isValid() ? currentIndex().row() : -1;
  // Keys trigger only what the row offers as a part. The lookup goes through the row's layout, so
  // an action left out for one record can't be reached by key there.
  const auto has = [&](RowAction action) {
    for (const RowPart& part : rowPaint(row).parts)
      if (part.action == action) return true;
    return false;
  };
  if (row >= 0 && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && has(RowAction::edit)) {
    emit actionTriggered(row, RowAction::edit);
    return;
  }
  if (row >= 0 && event->key() == Qt::Key_Delete && has(RowAction::remove)) {
    emit actionTriggered(row, RowAction::remove);
    return;
  }
  // Other keys keep their usual meaning, such as the arrows that move the current row the delegate
  // outlines.
  QListView::keyPressEvent(event);
}

void RecordListView::resizeEvent(QResizeEvent* event) {
  QListView::resizeEvent(event);
  // Wrapped names change the rows' heights with the width.
  scheduleDelayedItemsLayout();
}

// ---------------------------------------------------------------------------------------------- header

ColumnHeader::ColumnHeader(RecordListView* list, QWidget* parent) : QWidget(parent), list_(list) {
  setFont(AppTheme::font(AppTheme::Type::label, QFont::Bold));
  // The columns move when the list's scroll bar comes or goes.
  viewport_ = list_->viewport();
  viewport_->installEventFilter(this);
}

bool ColumnHeader::eventFilter(QObject* watched, QEvent* event) {
  // Compared by address only: the list may be half gone while its viewport still reports.
  if (watched == viewport_ && event->type() == QEvent::Resize) update();
  // Passes the event on, so the list's viewport still gets its resize.
  return QWidget::eventFilter(watched, event);
}

QStringList ColumnHeader::labels() const {
  QStringList out;
  for (const HeaderCell& cell : list_->rowLayout().header(list_->spans())) out << cell.label;
  return out;
}

// Only the height is asked for; the width is left to the surrounding layout.
QSize ColumnHeader::sizeHint() const { return {0, fontMetrics().height() + 12}; }

// The two geometries are comparable only while the header and the list share a parent. With both
// at the same left edge the offset is just the row's padding.
void ColumnHeader::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setPen(AppTheme::light().mutedText);
  p.setFont(font());
  // The labels stand over the row boxes' content, wherever the list sits beside this header.
  const int left = list_->geometry().left() - geometry().left() + RecordListView::kPaddingX;
  // A label's box reaches to the header's right edge and not just to its column's end, so a long
  // label can run on over a narrow column.
  for (const HeaderCell& cell : list_->rowLayout().header(list_->spans()))
    p.drawText(QRect(left + cell.x, 0, width() - left - cell.x, height()), Qt::AlignLeft | Qt::AlignVCenter,
               cell.label);
}
