// Long lists of server records drawn as bordered row boxes: one model over the records, one view
// that paints each row from its declared row layout, and acts on their taps.
#pragma once

#include "core/json.h"
#include "ui/buttons.h"

#include <QAbstractListModel>
#include <QColor>
#include <QFont>
#include <QList>
#include <QListView>
#include <QRect>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

// What a tap on a part of a row does.
enum class RowAction { none, edit, remove };

// One drawn piece of a row; rects are relative to the row's content box.
struct RowPart {
  enum class Kind { text, chip, button, icon, avatar };
  Kind kind = Kind::text;
  QRect rect;
  QString text;  // the text, the chip's label, the button's label, the avatar's letter
  QString icon;  // icon font name of a button or icon
  QFont font;
  QColor ink;     // text colour; the button's and the icon's colour
  QColor ground;  // a chip's, button's or avatar's fill
  QColor hover;   // a button's fill under the pointer
  bool wrap = false;
  int maxLines = 0;     // a wrapped text's most lines, the last cut with "…"; 0 for all of them
  bool active = false;  // a chip's state
  RowAction action = RowAction::none;
  QString tooltip;
};

struct RowPaint {
  QList<RowPart> parts;
  int height = 0;                   // of the content box
  RowAction tap = RowAction::none;  // a tap elsewhere in the row
  QStringList texts() const;        // the texts of the parts, in order
};

// Parts of a row, sized by their fonts; a row layout gives texts their width and places them.
namespace RowParts {
QFont nameFont();
// A text: one line cut with "…", or wrapped onto the lines it needs when wrap is set.
RowPart text(const QString& text, const QFont& font, const QColor& ink, bool wrap);
// A record's name: bold, wrapping.
RowPart name(const QString& text);
// The "Aktif" / "Pasif" chip: green on pale green, red on pale red.
RowPart chip(bool active);
// A chip with its own text on the badge ground of a tone.
RowPart chip(const QString& text, ButtonTone tone);
// A tinted button with an icon and a bold label.
RowPart button(const QString& label, const QString& icon, ButtonTone tone, RowAction action);
// A small box on the primary ground, its bold label white and centred, without an icon.
RowPart filledButton(const QString& label, RowAction action);
// A round icon button of the given glyph size.
RowPart icon(const QString& icon, const QColor& ink, const QString& tooltip, RowAction action, int size = 20);
// A round avatar of diameter `size` in a colour, its letter in bold white.
RowPart avatar(const QString& letter, const QColor& colour, int size);
// Gives a text its width: one line as tall as the font, a wrapped one as wide as its widest line
// (so what follows can stand right after it) and as tall as its lines.
void fitText(RowPart& part, int width);
int iconBox(int glyph);  // the square an icon button of that glyph size takes
// Centres a part of the given height in a row of height h.
inline int centredY(int h, int partHeight) { return (h - partHeight) / 2; }
}  // namespace RowParts

// A row declared once as slots across it. The rows' parts, their hit areas and the header labels
// all come from the same declaration, so a page places nothing by hand.
struct RowSlot {
  enum Width {
    fill,   // a share of the width the other slots leave
    fixed,  // a width of its own
    cell,   // as wide as its parts (read from the parts of an empty record)
    icon,   // the square of an icon button of glyph size `size`
  };
  enum Flow { beside, stacked };
  Width width = fill;
  int size = 1;    // fill: its share; fixed: its width; icon: the glyph size
  QString header = {};  // the label over it in the column header row
  int gap = 0;     // the room before it
  Flow flow = beside;
  int spacing = 0;  // between its parts
  // Its parts for a record. Beside each other each part is centred in the row's height and the
  // texts share what the others leave; stacked, the block is centred and each text takes the width.
  std::function<QList<RowPart>(const Json& record)> parts = {};
};

// The column header row's labels, each over its slot.
struct HeaderCell {
  QString label;
  int x = 0;  // in the row's content box
};

struct RowLayout {
  QList<RowSlot> columns = {};
  RowAction tap = RowAction::none;  // a tap on the row outside its acting parts

  struct Span {
    int x = 0;
    int width = 0;
  };
  // Where each slot stands in a content box of this width; the same for every record.
  QList<Span> spans(int width) const;
  // One record's row in those spans.
  RowPaint lay(const Json& record, const QList<Span>& spans) const;
  RowPaint lay(const Json& record, int width) const { return lay(record, spans(width)); }
  QList<HeaderCell> header(const QList<Span>& spans) const;
  QList<HeaderCell> header(int width) const { return header(spans(width)); }
  bool hasHeader() const;
};

// Paints a row part; data table cells are drawn by it too.
void paintRowPart(QPainter& painter, const RowPart& part, bool hovered, bool pressed);

class RecordListModel : public QAbstractListModel {
  Q_OBJECT
 public:
  using QAbstractListModel::QAbstractListModel;
  void setRecords(Json records);
  const Json& records() const { return records_; }
  const Json& record(int row) const;
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  Json records_ = Json::array();
};

// The view: rows as bordered boxes with a gap between them. A tap on a part with an action, or
// on the row when the row has one, emits actionTriggered; Enter edits and Delete removes the
// current row, so the rows are reachable from the keyboard.
class RecordListView : public QListView {
  Q_OBJECT
 public:
  static constexpr int kRowGap = 8;
  static constexpr int kPaddingX = 16;
  static constexpr int kPaddingY = 12;

  explicit RecordListView(QWidget* parent = nullptr);
  void setRowLayout(RowLayout layout);
  const RowLayout& rowLayout() const { return layout_; }
  void setRecords(Json records);
  RecordListModel* recordModel() const { return model_; }

  // The width of a row's content box: the viewport's, less the row box's padding.
  int contentWidth() const;
  // The slots' spans for the current width.
  const QList<RowLayout::Span>& spans() const;
  // The row as laid out for the current width. Each row is laid out once per width and records;
  // painting, size hints and hit tests read that layout.
  const RowPaint& rowPaint(int row) const;
  // A part's rect in viewport coordinates; empty when the row has no part for that action.
  QRect actionRect(int row, RowAction action) const;
  QStringList rowTexts(int row) const { return rowPaint(row).texts(); }

 signals:
  void actionTriggered(int row, RowAction action);

 protected:
  bool viewportEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  friend class RecordRowDelegate;
  struct Hit {
    int row = -1;
    int part = -1;  // index into the row's parts, -1 for the row itself
    RowAction action = RowAction::none;
  };
  Hit hitAt(const QPoint& pos) const;
  QRect contentBox(const QRect& itemRect) const;

  void forgetLayouts();

  RecordListModel* model_;
  RowLayout layout_;
  mutable QList<RowLayout::Span> spans_;                  // for layoutWidth_
  mutable std::vector<std::optional<RowPaint>> layouts_;  // by row, for layoutWidth_
  mutable int layoutWidth_ = -1;
  Hit pressed_;
  QPoint hover_{-1, -1};
};

// The column header row above a list: grey bold labels over the slots of its row layout.
class ColumnHeader : public QWidget {
  Q_OBJECT
 public:
  explicit ColumnHeader(RecordListView* list, QWidget* parent = nullptr);
  QStringList labels() const;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  RecordListView* list_;
  QObject* viewport_;
};
