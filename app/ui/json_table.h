// Long lists as data tables: a model over the records as the server sent them, read through
// declared columns, and the one delegate that paints every cell kind and reports clicks on links
// and buttons. Exports read each cell's raw value or the text it shows.
#pragma once

#include "core/json.h"
#include "core/table_rows.h"
#include "ui/buttons.h"
#include "ui/record_list.h"  // RowPart

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QStyledItemDelegate>
#include <QVariant>

#include <functional>
#include <memory>
#include <map>
#include <optional>
#include <string>
#include <vector>

class QTableView;

enum class CellKind { text, link, money, chip, button, iconButton, check };

// One column: its heading, how a record reads in it and how the cell shows.
struct Column {
  QString header;
  CellKind kind = CellKind::text;
  std::function<QString(const Json&)> shown;  // the cell's text (a button's or chip's label)
  // What an export reads; the shown text when not set (a money column gives the amount).
  std::function<QVariant(const Json&)> raw = {};
  // A chip's or button's tone: neutral for a chip, primary for a button when not set.
  std::function<ButtonTone(const Json&)> tone = {};
  std::function<bool(const Json&)> checked = {};  // whether a check cell's box is ticked
  QString icon = {};                           // a button's or icon button's glyph
  int width = 0;                               // in pixels, unless the column stretches
  bool stretch = false;                        // takes what the table has to spare
  QString action = {};                         // what a click on a link or button asks for
  bool alignRight = false;                     // a text or money cell at the right edge (figures)
  bool semiBold = false;                       // a text cell's text in semi-bold (a name)
  bool bold = false;                           // a text or money cell in bold (a tile's title, its total)
  bool filled = false;                         // a button cell as a small blue box with a white label
};

class JsonTableModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  static constexpr int kRawRole = Qt::UserRole + 1;

  explicit JsonTableModel(QList<Column> columns, QObject* parent = nullptr);
  ~JsonTableModel() override;

  // Shared, not copied: a list can hold ten thousand records, each read only when shown.
  void setRecords(std::shared_ptr<const Json> records);
  // Rows read from a reply through this model's columns (rowShape): the cells are theirs, and a
  // row's record is parsed from its bytes when it is asked for.
  void setRows(std::shared_ptr<const TableRows> rows);
  // How a reply's records read into rows of these columns: `members` are the members the columns
  // (and the row tone) read; a member left out reads as missing.
  std::shared_ptr<const TableRows::Shape> rowShape(std::vector<std::string> members) const;
  // The rows shown, when they were read that way.
  const std::shared_ptr<const TableRows>& rows() const { return rows_; }
  // Other columns with their records, for tables whose columns come with the reply (reports);
  // the view's widths follow with fitColumns.
  void setColumns(QList<Column> columns, std::shared_ptr<const Json> records);
  // A ground for whole rows (a report's low-stock rows); none keeps the table's own.
  void setRowTone(std::function<std::optional<ButtonTone>(const Json&)> tone);
  std::optional<ButtonTone> rowTone(int row) const;
  const Json& record(int row) const;
  const Column& column(int index) const { return columns_[index]; }
  const QList<Column>& columns() const { return columns_; }

  // What an export reads of a cell.
  QString shown(int row, int column) const;
  QVariant raw(int row, int column) const;
  // A chip's or button's tone, the fallback when its column has none; whether a check cell is ticked.
  ButtonTone tone(int row, int column, ButtonTone fallback) const;
  bool checked(int row, int column) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  // The records a model lets go of: a long list is freed off this thread, after the new rows.
  static void releaseRecords(std::shared_ptr<const Json> records);
  static void releaseRows(std::shared_ptr<const TableRows> rows);
  const TableCell* cell(int row, int column) const { return rows_ ? rows_->cell(row, column) : nullptr; }

  QList<Column> columns_;
  std::function<std::optional<ButtonTone>(const Json&)> rowTone_;
  std::shared_ptr<const Json> records_ = std::make_shared<const Json>(Json::array());
  std::shared_ptr<const TableRows> rows_;  // instead of records_ when set
  // The records of rows asked for, each parsed once and kept until the rows change.
  mutable std::map<int, Json> opened_;
};


// Paints each cell by its column's kind: text and money as text, a link in bold primary, a chip
// in its tone, a button, an icon button and a check box; a click on a link's text, on a button or
// on a box emits the column's action.
class CellDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  static constexpr int kPadding = 12;

  explicit CellDelegate(const JsonTableModel* model, QObject* parent = nullptr);
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  // The cell's drawn piece, placed in the cell (rect in the view's coordinates).
  RowPart cellPart(const QRect& cell, const QModelIndex& index) const;
  // Where a click acts in a cell; empty when it does not.
  QRect actionRect(const QRect& cell, const QModelIndex& index) const;

 signals:
  void actionTriggered(int row, const QString& action);

 protected:
  bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

 private:
  const JsonTableModel* model_;
};

// A table view over the model with the one delegate: fixed row height and the columns' widths,
// nothing measured per row, no widget per cell.
QTableView* makeDataTable(JsonTableModel* model, CellDelegate* delegate, int rowHeight, QWidget* parent = nullptr);
// Gives the table's sections the widths and stretch of its model's columns (again after setColumns).
void fitColumns(QTableView* table);
