/*
 * Feeds long lists into a QTableView and draws their cells. The model has two sources: shared JSON
 * records, read through the columns' functions at each call, or rows whose cells a shape from
 * rowShape filled beforehand. A non-null rows_ wins over records_, so each setter fills one source
 * and empties the other inside a single model reset, and only then hands over the old data. The
 * delegate turns a cell into one placed part, which painting and click testing both use, so the
 * drawn piece and the area that reacts cannot drift apart.
 */
#include "ui/json_table.h"

#include "core/release.h"
#include "theme/app_theme.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QTableView>
#include <QtMath>

#include <utility>

namespace {

// Painting in cellPart and measuring in actionRect share this font; with two different ones the
// clickable width would no longer match the text.
QFont linkFont() { return AppTheme::font(AppTheme::Type::body, QFont::Bold); }

// A column without a checked function reads as unticked.
bool isChecked(const Column& column, const Json& record) { return column.checked && column.checked(record); }

// The box of a check cell, as the style draws a check box's indicator.
QSize checkBoxSize(const QWidget* widget) {
  const QStyle* style = widget ? widget->style() : QApplication::style();
  return {style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, widget),
          style->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, widget)};
}

}  // namespace

// ---------------------------------------------------------------------------------------------- model

JsonTableModel::JsonTableModel(QList<Column> columns, QObject* parent)
    : QAbstractTableModel(parent), columns_(std::move(columns)) {}

// Each source goes through its release function, so a long list is not freed here when the model
// is its last owner.
JsonTableModel::~JsonTableModel() {
  releaseRecords(std::move(records_));
  releaseRows(std::move(rows_));
}

// Null or anything but an array becomes an empty array. records_ is therefore never null, and
// rowCount and record can use it without a check.
void JsonTableModel::setRecords(std::shared_ptr<const Json> records) {
  beginResetModel();
  std::shared_ptr<const Json> old = std::exchange(
      records_, records && records->is_array() ? std::move(records) : std::make_shared<const Json>(Json::array()));
  // Readers prefer rows_ whenever it is set, so it has to go or the new records would stay hidden.
  std::shared_ptr<const TableRows> oldRows = std::exchange(rows_, nullptr);
  // The cache is keyed by row number alone, and the same number now means another record.
  opened_.clear();
  endResetModel();
  // Moved, not copied: a pointer left in this function would raise the use count to 2, and
  // releaseRecords would then leave the list to be freed here.
  releaseRecords(std::move(old));
  releaseRows(std::move(oldRows));
}

// Null becomes an empty set of rows and not a null rows_, because a null rows_ means that the
// model reads from records_.
void JsonTableModel::setRows(std::shared_ptr<const TableRows> rows) {
  beginResetModel();
  std::shared_ptr<const TableRows> old = std::exchange(rows_, rows ? std::move(rows) : std::make_shared<const TableRows>());
  // An empty array replaces the old records, so the model stops holding them and records_ still
  // points to a list.
  std::shared_ptr<const Json> oldRecords = std::exchange(records_, std::make_shared<const Json>(Json::array()));
  opened_.clear();
  endResetModel();
  releaseRows(std::move(old));
  releaseRecords(std::move(oldRecords));
}

void JsonTableModel::releaseRows(std::shared_ptr<const TableRows> rows) {
  // A count of 0 is a null pointer and a count above 1 means another owner still holds the rows;
  // in both cases there is nothing to free.
  if (rows.use_count() != 1) return;
  // Read before the call, since the pointer may already be moved from when the call's other
  // argument is worked out.
  const std::size_t entries = rows->size();
  release::later(std::move(rows), entries);
}

// Builds the recipe by which a reply fills its cells. The lambda holds copies of the columns and
// of the row tone, not the model, so it may run after the model has changed or gone. For the same
// reason a shape made before setColumns or setRowTone goes on using the old ones.
std::shared_ptr<const TableRows::Shape> JsonTableModel::rowShape(std::vector<std::string> members) const {
  auto shape = std::make_shared<TableRows::Shape>();
  shape->members = std::move(members);
  shape->cells = int(columns_.size());
  shape->fill = [columns = columns_, rowTone = rowTone_](const Json& record, TableCell* cells, qint8& tone) {
    // Writes one cell per column, in column order, so `cells` must have room for shape->cells
    // entries. A function the column lacks leaves its field as the caller prepared it.
    for (int i = 0; i < columns.size(); ++i) {
      const Column& c = columns[i];
      TableCell& cell = cells[i];
      if (c.shown) cell.shown = c.shown(record);
      if (c.raw) cell.raw = c.raw(record);
      // Tones are stored as qint8 and cast back in tone() and rowTone(), so each ButtonTone value
      // has to fit in that type.
      if (c.tone) cell.tone = qint8(c.tone(record));
      if (c.checked) cell.checked = c.checked(record);
    }
    // A record without a tone of its own leaves `tone` as it was passed in.
    if (rowTone)
      if (const std::optional<ButtonTone> t = rowTone(record)) tone = qint8(*t);
  };
  return shape;
}

void JsonTableModel::releaseRecords(std::shared_ptr<const Json> records) {
  // Only the last owner reads the list: a page may lend rows it owns itself, and they can be
  // gone by the time the model is.
  if (records.use_count() != 1) return;
  const std::size_t entries = records->size();
  release::later(std::move(records), entries);
}

// Columns and records change within one reset, so no view reads the new columns over the old
// records. Rows are dropped too, as their cells were laid out for the old columns.
void JsonTableModel::setColumns(QList<Column> columns, std::shared_ptr<const Json> records) {
  beginResetModel();
  columns_ = std::move(columns);
  std::shared_ptr<const Json> old = std::exchange(
      records_, records && records->is_array() ? std::move(records) : std::make_shared<const Json>(Json::array()));
  std::shared_ptr<const TableRows> oldRows = std::exchange(rows_, nullptr);
  opened_.clear();
  endResetModel();
  releaseRecords(std::move(old));
  releaseRows(std::move(oldRows));
}

// Any row's ground may change, hence the full reset. It affects only rows read from records_: rows
// set through setRows keep the tone that their shape gave them.
void JsonTableModel::setRowTone(std::function<std::optional<ButtonTone>(const Json&)> tone) {
  beginResetModel();
  rowTone_ = std::move(tone);
  endResetModel();
}

// Rows carry a tone worked out when they were read, while for records the function runs again at
// each call, so it should stay cheap.
std::optional<ButtonTone> JsonTableModel::rowTone(int row) const {
  if (rows_) {
    const std::optional<qint8> tone = rows_->rowTone(row);
    return tone ? std::optional<ButtonTone>(ButtonTone(*tone)) : std::nullopt;
  }
  if (!rowTone_ || row < 0 || row >= rowCount()) return std::nullopt;
  return rowTone_(record(row));
}

// A row out of range gives a shared empty value instead of failing. In rows mode the reference
// points into opened_, a std::map whose entries stay in place as others are added, so it holds
// until the next setRecords, setRows or setColumns.
const Json& JsonTableModel::record(int row) const {
  static const Json none;
  if (row < 0 || row >= rowCount()) return none;
  if (!rows_) return (*records_)[size_t(row)];
  auto opened = opened_.find(row);
  // Parsed on the first request only; later calls for the same row find it in the map.
  if (opened == opened_.end()) opened = opened_.emplace(row, rows_->record(row)).first;
  return opened->second;
}

QString JsonTableModel::shown(int row, int column) const {
  if (column < 0 || column >= columns_.size() || row < 0 || row >= rowCount()) return {};
  if (rows_) return cell(row, column) ? cell(row, column)->shown : QString();
  const Column& c = columns_[column];
  return c.shown ? c.shown(record(row)) : QString();
}

// The column's own raw value comes first, then the tick of a check cell as a bool, then the shown
// text. A money column with a raw function thus gives its amount, and one without gives the
// formatted text.
QVariant JsonTableModel::raw(int row, int column) const {
  if (column < 0 || column >= columns_.size() || row < 0 || row >= rowCount()) return {};
  const Column& c = columns_[column];
  if (rows_) {
    const TableCell* read = cell(row, column);
    if (!read) return {};
    // Asks whether the column has the function, not whether the value is filled, so an empty raw
    // value stays empty and does not turn into the shown text.
    if (c.raw) return read->raw;
    return c.kind == CellKind::check ? QVariant(read->checked) : QVariant(read->shown);
  }
  if (c.raw) return c.raw(record(row));
  return c.kind == CellKind::check ? QVariant(isChecked(c, record(row))) : QVariant(shown(row, column));
}

ButtonTone JsonTableModel::tone(int row, int column, ButtonTone fallback) const {
  if (column < 0 || column >= columns_.size() || row < 0 || row >= rowCount()) return fallback;
  const Column& c = columns_[column];
  // Tested before the cell is read: the shape never fills the tone of such a column, and the
  // cell's initial value would pass for a real tone.
  if (!c.tone) return fallback;
  if (rows_) return cell(row, column) ? ButtonTone(cell(row, column)->tone) : fallback;
  return c.tone(record(row));
}

bool JsonTableModel::checked(int row, int column) const {
  if (column < 0 || column >= columns_.size() || row < 0 || row >= rowCount()) return false;
  if (rows_) return cell(row, column) && cell(row, column)->checked;
  return isChecked(columns_[column], record(row));
}

// A table has no child rows, so a valid parent gets 0, as Qt expects of a flat model.
int JsonTableModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid()) return 0;
  return rows_ ? int(rows_->size()) : int(records_->size());
}

int JsonTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(columns_.size()); }

QVariant JsonTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  switch (role) {
    case Qt::DisplayRole: return shown(index.row(), index.column());
    case kRawRole: return raw(index.row(), index.column());
    case Qt::CheckStateRole: {
      const Column& c = columns_[index.column()];
      if (c.kind != CellKind::check) return {};
      return checked(index.row(), index.column()) ? Qt::Checked : Qt::Unchecked;
    }
    case Qt::ToolTipRole: {
      // The texts a narrow column may cut; a button says what it does by its own label, and the
      // small filled box names it again under the pointer.
      const CellKind kind = columns_[index.column()].kind;
      const bool cut = kind == CellKind::text || kind == CellKind::link || kind == CellKind::money;
      return cut || columns_[index.column()].filled ? QVariant(shown(index.row(), index.column())) : QVariant();
    }
    default: return {};
  }
}

// A right-aligned column gets its heading over its figures. The others return nothing for the
// alignment, and the header falls back to the default set in makeDataTable.
QVariant JsonTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= columns_.size()) return {};
  if (role == Qt::TextAlignmentRole && columns_[section].alignRight) return int(Qt::AlignRight | Qt::AlignVCenter);
  return role == Qt::DisplayRole ? QVariant(columns_[section].header) : QVariant();
}

// ---------------------------------------------------------------------------------------------- cells

CellDelegate::CellDelegate(const JsonTableModel* model, QObject* parent) : QStyledItemDelegate(parent), model_(model) {}

// Works in three steps: the kind picks the part, a text part is fitted to the padded width, and
// the part is then moved to its place in the cell. Buttons get no action here, because clicks are
// resolved by actionRect and editorEvent.
RowPart CellDelegate::cellPart(const QRect& cell, const QModelIndex& index) const {
  const Column& column = model_->column(index.column());
  const QString text = model_->shown(index.row(), index.column());
  const QRect box = cell.adjusted(kPadding, 0, -kPadding, 0);
  const auto& c = AppTheme::light();
  const auto toneOr = [&](ButtonTone fallback) { return model_->tone(index.row(), index.column(), fallback); };
  RowPart part;
  switch (column.kind) {
    case CellKind::text:
    case CellKind::money:
      part = RowParts::text(text,
                            AppTheme::font(AppTheme::Type::body, column.bold       ? QFont::Bold
                                                                 : column.semiBold ? QFont::DemiBold
                                                                                   : QFont::Normal),
                            c.text, false);
      break;
    case CellKind::link: part = RowParts::text(text, linkFont(), c.primary, false); break;
    case CellKind::chip: part = RowParts::chip(text, toneOr(ButtonTone::neutral)); break;
    case CellKind::button:
      part = column.filled ? RowParts::filledButton(text, RowAction::none)
                           : RowParts::button(text, column.icon, toneOr(ButtonTone::primary), RowAction::none);
      break;
    case CellKind::iconButton: part = RowParts::icon(column.icon, c.mutedText, text, RowAction::none); break;
    case CellKind::check:
      // Painted by the style; the part only places it.
      part.kind = RowPart::Kind::icon;
      part.rect.setSize(checkBoxSize(nullptr));
      part.tooltip = text;
      break;
  }
  // Only text is fitted to the column; chips, buttons and icons keep the size they were built
  // with.
  if (part.kind == RowPart::Kind::text) RowParts::fitText(part, box.width());
  int left = box.left();
  if (column.alignRight && part.kind == RowPart::Kind::text) {
    // As wide as the text (whole pixels, with room for a fractional advance), at the right edge.
    const int advance = qCeil(QFontMetricsF(part.font).horizontalAdvance(text)) + 1;
    // The inner qMax keeps the upper bound at 1 or more when the column is narrower than its two
    // paddings, since qBound needs its minimum not to exceed its maximum.
    part.rect.setWidth(qBound(1, advance, qMax(1, box.width())));
    // QRect::right() is the last pixel inside, hence the + 1. A cell 100 wide at 0 has a box from
    // 12 to 87; a text 30 wide starts at 88 - 30 = 58 and ends on pixel 87.
    left = box.right() + 1 - part.rect.width();
  }
  part.rect.moveTo(left, cell.top() + RowParts::centredY(cell.height(), part.rect.height()));
  return part;
}

// An empty rect contains no point, so a cell of another kind, or one without an action, never
// reacts.
QRect CellDelegate::actionRect(const QRect& cell, const QModelIndex& index) const {
  const Column& column = model_->column(index.column());
  const bool acts = column.kind == CellKind::link || column.kind == CellKind::button ||
                    column.kind == CellKind::iconButton || column.kind == CellKind::check;
  if (!acts || column.action.isEmpty()) return {};
  QRect rect = cellPart(cell, index).rect;
  if (column.kind == CellKind::link) {
    // Only the text itself acts, not the room after it. The text is painted in the whole cell:
    // a rounded advance as its width cut names whose glyph widths are fractional.
    const QString text = model_->shown(index.row(), index.column());
    const int advance = qCeil(QFontMetricsF(linkFont()).horizontalAdvance(text));
    // In a part 200 wide, a link of 80 reacts over 80 pixels, and one of 300, which is cut when
    // painted, over the full 200.
    rect.setWidth(qBound(1, advance, qMax(1, rect.width())));
  }
  return rect;
}

void CellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const auto& c = AppTheme::light();
  painter->save();
  // Selection hides the row's tone. The ground is painted first, because the cell's piece and the
  // bottom line lie on top of it.
  if (option.state & QStyle::State_Selected)
    painter->fillRect(option.rect, c.selection);
  else if (const std::optional<ButtonTone> tone = model_->rowTone(index.row()))
    painter->fillRect(option.rect, toneColors(*tone).fill);
  const Column& column = model_->column(index.column());
  if (column.kind == CellKind::check) {
    // The same box as a QCheckBox beside the table.
    QStyleOptionButton box;
    box.rect = cellPart(option.rect, index).rect;
    box.state = QStyle::State_Enabled | (model_->checked(index.row(), index.column()) ? QStyle::State_On : QStyle::State_Off);
    const QWidget* widget = option.widget;
    (widget ? widget->style() : QApplication::style())->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, widget);
  } else {
    paintRowPart(*painter, cellPart(option.rect, index), false, false);
  }
  // The table's own grid is off; these lines, one per cell, join into the rule under the row.
  painter->setPen(c.border);
  painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
  painter->restore();
}

bool CellDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                               const QModelIndex& index) {
  if (event->type() == QEvent::MouseButtonRelease) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    // The mouse position and option.rect are both in the viewport's coordinates, so they compare
    // directly. Releasing the left button elsewhere in the cell falls through to the base class.
    if (mouse->button() == Qt::LeftButton && actionRect(option.rect, index).contains(mouse->position().toPoint())) {
      emit actionTriggered(index.row(), model_->column(index.column()).action);
      return true;
    }
  }
  return QStyledItemDelegate::editorEvent(event, model, option, index);
}

// ---------------------------------------------------------------------------------------------- view

namespace {

// The headings' row. Its size hint follows from the headings, the font and the style, but Qt
// measures every heading again after each model reset, that is for every list a page loads (a
// table's whole layout pass, before its first frame); it is kept until one of those changes.
class DataTableHeader : public QHeaderView {
 public:
  explicit DataTableHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
    setSectionsClickable(true);  // as the table's own header
  }

  // The headings are collected at every call, which is cheap; the costly measuring in the base
  // class runs only when they differ from the kept ones or nothing valid is kept.
  QSize sizeHint() const override {
    QStringList headings;
    if (const QAbstractItemModel* m = model()) {
      headings.reserve(count());
      for (int i = 0; i < count(); ++i) headings << m->headerData(i, orientation(), Qt::DisplayRole).toString();
    }
    if (!kept_.isValid() || headings != keptHeadings_) {
      kept_ = QHeaderView::sizeHint();
      keptHeadings_ = std::move(headings);
    }
    return kept_;
  }

 protected:
  void changeEvent(QEvent* event) override {
    // An invalid size makes the next sizeHint measure again even though the headings are the same.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) kept_ = QSize();
    QHeaderView::changeEvent(event);
  }

 private:
  mutable QSize kept_;
  mutable QStringList keptHeadings_;
};

}  // namespace


// The table takes over the delegate but not the model, which the caller must keep alive as long as
// the table shows it.
QTableView* makeDataTable(JsonTableModel* model, CellDelegate* delegate, int rowHeight, QWidget* parent) {
  auto* table = new QTableView(parent);
  // Set before anything is configured, since the table drops its former header together with the
  // settings made on it.
  table->setHorizontalHeader(new DataTableHeader(table));
  table->setProperty("role", QStringLiteral("dataTable"));
  table->setModel(model);
  delegate->setParent(table);
  table->setItemDelegate(delegate);
  table->setShowGrid(false);
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->setSelectionMode(QAbstractItemView::SingleSelection);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  // With the bar always present the viewport keeps its width whether or not the rows fill it, so
  // stretching columns do not jump between lists.
  table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  table->setMouseTracking(true);
  table->verticalHeader()->hide();
  // Fixed heights and widths: nothing is measured per row, so ten thousand rows show at once.
  table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  table->verticalHeader()->setDefaultSectionSize(rowHeight);
  QHeaderView* heads = table->horizontalHeader();
  heads->setHighlightSections(false);
  heads->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  fitColumns(table);
  return table;
}

// Does nothing unless the view's model is a JsonTableModel itself; a proxy in between would not be
// recognised.
void fitColumns(QTableView* table) {
  const auto* model = qobject_cast<const JsonTableModel*>(table->model());
  if (!model) return;
  QHeaderView* heads = table->horizontalHeader();
  const QList<Column>& columns = model->columns();
  // The minimum belongs to the whole header, not to one section: a stretching width of 240 sets it
  // to 120.
  for (int i = 0; i < columns.size(); ++i) {
    // A stretching column may shrink to half its width before the table scrolls sideways.
    if (columns[i].stretch && columns[i].width > 0) heads->setMinimumSectionSize(columns[i].width / 2);
  }
  for (int i = 0; i < columns.size(); ++i) {
    // A stretching section gets its size from the room left over, an interactive one from its
    // width. A width of 0 leaves the header's own size.
    heads->setSectionResizeMode(i, columns[i].stretch ? QHeaderView::Stretch : QHeaderView::Interactive);
    if (columns[i].width > 0) heads->resizeSection(i, columns[i].width);
  }
}
