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

QFont linkFont() { return AppTheme::font(AppTheme::Type::body, QFont::Bold); }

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

JsonTableModel::~JsonTableModel() { releaseRecords(std::move(records_)); }

void JsonTableModel::setRecords(std::shared_ptr<const Json> records) {
  beginResetModel();
  std::shared_ptr<const Json> old = std::exchange(
      records_, records && records->is_array() ? std::move(records) : std::make_shared<const Json>(Json::array()));
  endResetModel();
  releaseRecords(std::move(old));
}

void JsonTableModel::releaseRecords(std::shared_ptr<const Json> records) {
  // Only the last owner reads the list: a page may lend rows it owns itself, and they can be
  // gone by the time the model is.
  if (records.use_count() != 1) return;
  const std::size_t entries = records->size();
  release::later(std::move(records), entries);
}

void JsonTableModel::setColumns(QList<Column> columns, std::shared_ptr<const Json> records) {
  beginResetModel();
  columns_ = std::move(columns);
  std::shared_ptr<const Json> old = std::exchange(
      records_, records && records->is_array() ? std::move(records) : std::make_shared<const Json>(Json::array()));
  endResetModel();
  releaseRecords(std::move(old));
}

void JsonTableModel::setRowTone(std::function<std::optional<ButtonTone>(const Json&)> tone) {
  beginResetModel();
  rowTone_ = std::move(tone);
  endResetModel();
}

std::optional<ButtonTone> JsonTableModel::rowTone(int row) const {
  if (!rowTone_ || row < 0 || row >= rowCount()) return std::nullopt;
  return rowTone_(record(row));
}

const Json& JsonTableModel::record(int row) const {
  static const Json none;
  if (row < 0 || row >= rowCount()) return none;
  return (*records_)[size_t(row)];
}

QString JsonTableModel::shown(int row, int column) const {
  if (column < 0 || column >= columns_.size() || row < 0 || row >= rowCount()) return {};
  const Column& c = columns_[column];
  return c.shown ? c.shown(record(row)) : QString();
}

QVariant JsonTableModel::raw(int row, int column) const {
  if (column < 0 || column >= columns_.size() || row < 0 || row >= rowCount()) return {};
  const Column& c = columns_[column];
  if (c.raw) return c.raw(record(row));
  return c.kind == CellKind::check ? QVariant(isChecked(c, record(row))) : QVariant(shown(row, column));
}

int JsonTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(records_->size());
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
      return isChecked(c, record(index.row())) ? Qt::Checked : Qt::Unchecked;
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

QVariant JsonTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= columns_.size()) return {};
  if (role == Qt::TextAlignmentRole && columns_[section].alignRight) return int(Qt::AlignRight | Qt::AlignVCenter);
  return role == Qt::DisplayRole ? QVariant(columns_[section].header) : QVariant();
}

// ---------------------------------------------------------------------------------------------- cells

CellDelegate::CellDelegate(const JsonTableModel* model, QObject* parent) : QStyledItemDelegate(parent), model_(model) {}

RowPart CellDelegate::cellPart(const QRect& cell, const QModelIndex& index) const {
  const Column& column = model_->column(index.column());
  const Json& record = model_->record(index.row());
  const QString text = column.shown ? column.shown(record) : QString();
  const QRect box = cell.adjusted(kPadding, 0, -kPadding, 0);
  const auto& c = AppTheme::light();
  const auto toneOr = [&](ButtonTone fallback) { return column.tone ? column.tone(record) : fallback; };
  RowPart part;
  switch (column.kind) {
    case CellKind::text:
    case CellKind::money:
      part = RowParts::text(text, AppTheme::font(AppTheme::Type::body, column.semiBold ? QFont::DemiBold : QFont::Normal),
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
  if (part.kind == RowPart::Kind::text) RowParts::fitText(part, box.width());
  int left = box.left();
  if (column.alignRight && part.kind == RowPart::Kind::text) {
    // As wide as the text (whole pixels, with room for a fractional advance), at the right edge.
    const int advance = qCeil(QFontMetricsF(part.font).horizontalAdvance(text)) + 1;
    part.rect.setWidth(qBound(1, advance, qMax(1, box.width())));
    left = box.right() + 1 - part.rect.width();
  }
  part.rect.moveTo(left, cell.top() + RowParts::centredY(cell.height(), part.rect.height()));
  return part;
}

QRect CellDelegate::actionRect(const QRect& cell, const QModelIndex& index) const {
  const Column& column = model_->column(index.column());
  const bool acts = column.kind == CellKind::link || column.kind == CellKind::button ||
                    column.kind == CellKind::iconButton || column.kind == CellKind::check;
  if (!acts || column.action.isEmpty()) return {};
  QRect rect = cellPart(cell, index).rect;
  if (column.kind == CellKind::link) {
    // Only the text itself acts, not the room after it. The text is painted in the whole cell:
    // a rounded advance as its width cut names whose glyph widths are fractional.
    const QString text = column.shown ? column.shown(model_->record(index.row())) : QString();
    const int advance = qCeil(QFontMetricsF(linkFont()).horizontalAdvance(text));
    rect.setWidth(qBound(1, advance, qMax(1, rect.width())));
  }
  return rect;
}

void CellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const auto& c = AppTheme::light();
  painter->save();
  if (option.state & QStyle::State_Selected)
    painter->fillRect(option.rect, c.selection);
  else if (const std::optional<ButtonTone> tone = model_->rowTone(index.row()))
    painter->fillRect(option.rect, toneColors(*tone).fill);
  const Column& column = model_->column(index.column());
  if (column.kind == CellKind::check) {
    // The same box as a QCheckBox beside the table.
    QStyleOptionButton box;
    box.rect = cellPart(option.rect, index).rect;
    box.state = QStyle::State_Enabled | (isChecked(column, model_->record(index.row())) ? QStyle::State_On : QStyle::State_Off);
    const QWidget* widget = option.widget;
    (widget ? widget->style() : QApplication::style())->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, widget);
  } else {
    paintRowPart(*painter, cellPart(option.rect, index), false, false);
  }
  painter->setPen(c.border);
  painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
  painter->restore();
}

bool CellDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                               const QModelIndex& index) {
  if (event->type() == QEvent::MouseButtonRelease) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::LeftButton && actionRect(option.rect, index).contains(mouse->position().toPoint())) {
      emit actionTriggered(index.row(), model_->column(index.column()).action);
      return true;
    }
  }
  return QStyledItemDelegate::editorEvent(event, model, option, index);
}

// ---------------------------------------------------------------------------------------------- view

QTableView* makeDataTable(JsonTableModel* model, CellDelegate* delegate, int rowHeight, QWidget* parent) {
  auto* table = new QTableView(parent);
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

void fitColumns(QTableView* table) {
  const auto* model = qobject_cast<const JsonTableModel*>(table->model());
  if (!model) return;
  QHeaderView* heads = table->horizontalHeader();
  const QList<Column>& columns = model->columns();
  for (int i = 0; i < columns.size(); ++i) {
    // A stretching column may shrink to half its width before the table scrolls sideways.
    if (columns[i].stretch && columns[i].width > 0) heads->setMinimumSectionSize(columns[i].width / 2);
  }
  for (int i = 0; i < columns.size(); ++i) {
    heads->setSectionResizeMode(i, columns[i].stretch ? QHeaderView::Stretch : QHeaderView::Interactive);
    if (columns[i].width > 0) heads->resizeSection(i, columns[i].width);
  }
}
