// Long lists of server records drawn as bordered row boxes: one model over the records, one view
// that paints each row from the parts a page's row builder lays out, and acts on their taps.
#pragma once

#include "core/json.h"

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

// The tints of tinted buttons, drawn or styled: an ink for the label and icon on a pale ground.
enum class SoftTint { blue, amber };
struct TintColors {
  QColor ink;
  QColor ground;
  QColor hover;  // the ground under the pointer
};
TintColors tintColors(SoftTint tint);

// The tones a drawn chip or button comes in, each an ink on its pale ground (the theme's roles).
enum class Tone { primary, success, danger, warning, teal, neutral, amber };
TintColors toneColors(Tone tone);

// One drawn piece of a row; rects are relative to the row's content box.
struct RowPart {
  enum class Kind { text, chip, button, icon };
  Kind kind = Kind::text;
  QRect rect;
  QString text;  // the text, the chip's label, the button's label
  QString icon;  // icon font name of a button or icon
  QFont font;
  QColor ink;     // text colour; the button's and the icon's colour
  QColor ground;  // a chip's or button's fill
  QColor hover;   // a button's fill under the pointer
  bool wrap = false;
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

// Lays out one record's row for a content box of the given width.
using RowBuilder = std::function<RowPaint(const Json& record, int width)>;

// Parts of a row. Sizes follow the fonts, so a row builder only places them.
namespace RowParts {
QFont nameFont();
// A text of width w, as tall as its lines (wrapped when wrap is set, else one line, elided).
RowPart text(QPoint at, int w, const QString& text, const QFont& font, const QColor& ink, bool wrap);
// The "Aktif" / "Pasif" chip: green on pale green, red on pale red.
RowPart chip(QPoint at, bool active);
// A chip with its own text in a tone.
RowPart chip(QPoint at, const QString& text, Tone tone);
// A tinted button with an icon and a bold label.
RowPart button(QPoint at, const QString& label, const QString& icon, SoftTint tint, RowAction action);
RowPart button(QPoint at, const QString& label, const QString& icon, Tone tone, RowAction action);
// A round icon button of the given glyph size.
RowPart icon(QPoint at, const QString& icon, const QColor& ink, const QString& tooltip, RowAction action,
             int size = 20);
QSize sizeOf(const RowPart& part);  // the size a part takes before it is placed
int iconBox(int glyph);             // the square an icon button of that glyph size takes
// Centres a part of the given height in a row of height h.
inline int centredY(int h, int partHeight) { return (h - partHeight) / 2; }
}  // namespace RowParts

// Paints a row part; the chip is also drawn by other pages' views.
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
  void setRowBuilder(RowBuilder builder);
  void setRecords(Json records);
  RecordListModel* recordModel() const { return model_; }

  // The width a row builder gets: the viewport's, less the row box's padding.
  int contentWidth() const;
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
  RowBuilder builder_;
  mutable std::vector<std::optional<RowPaint>> layouts_;  // by row, for layoutWidth_
  mutable int layoutWidth_ = -1;
  Hit pressed_;
  QPoint hover_{-1, -1};
};

// The column header row above a list: grey bold labels over the columns of a row.
struct HeaderCell {
  QString label;
  int x = 0;  // in the row's content box
};
using HeaderBuilder = std::function<QList<HeaderCell>(int width)>;

class ColumnHeader : public QWidget {
  Q_OBJECT
 public:
  ColumnHeader(HeaderBuilder builder, RecordListView* list, QWidget* parent = nullptr);
  QStringList labels() const;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  HeaderBuilder builder_;
  RecordListView* list_;
  QObject* viewport_;
};
