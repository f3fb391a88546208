#include "core/table_rows.h"

#include <algorithm>

bool TableRows::Shape::reads(std::string_view member) const {
  return std::find(members.begin(), members.end(), member) != members.end();
}

TableRows::TableRows(std::shared_ptr<const Shape> shape) : shape_(std::move(shape)) {}

TableRows TableRows::fromList(std::shared_ptr<const Shape> shape, const Json& list) {
  TableRows rows(std::move(shape));
  if (list.is_array())
    for (const Json& record : list)
      if (record.is_object()) rows.add(record);
  return rows;
}

const TableCell* TableRows::cell(int row, int column) const {
  if (row < 0 || std::size_t(row) >= size() || column < 0 || column >= cellCount()) return nullptr;
  return &cells_[std::size_t(row) * std::size_t(cellCount()) + std::size_t(column)];
}

std::optional<qint8> TableRows::rowTone(int row) const {
  if (row < 0 || std::size_t(row) >= rowTones_.size() || rowTones_[std::size_t(row)] < 0) return std::nullopt;
  return rowTones_[std::size_t(row)];
}

std::string_view TableRows::bytes(int row) const {
  if (row < 0 || std::size_t(row) >= size()) return {};
  const auto [at, length] = spans_[std::size_t(row)];
  return std::string_view(bytes_).substr(at, length);
}

Json TableRows::record(int row) const {
  const std::string_view text = bytes(row);
  if (text.empty()) return Json();
  return json::parse(QByteArray(text.data(), qsizetype(text.size()))).value_or(Json());
}

void TableRows::add(const Json& record, std::string_view bytes) {
  spans_.emplace_back(bytes_.size(), bytes.size());
  bytes_.append(bytes);
  if (!shape_) return;
  const std::size_t first = cells_.size();
  cells_.resize(first + std::size_t(shape_->cells));
  qint8 tone = -1;
  if (shape_->fill) shape_->fill(record, cells_.data() + first, tone);
  rowTones_.push_back(tone);
}

void TableRows::shrink() {
  cells_.shrink_to_fit();
  rowTones_.shrink_to_fit();
  spans_.shrink_to_fit();
  bytes_.shrink_to_fit();
}

void TableRows::add(const Json& record) {
  const std::string text = record.dump(-1, ' ', false, Json::error_handler_t::replace);
  add(record, text);
}

TableRowReader::TableRowReader(std::shared_ptr<const TableRows::Shape> shape)
    : shape_(std::move(shape)), rows_(shape_) {}

void TableRowReader::restart() {
  rows_ = TableRows(shape_);
  notAList_ = false;
}

void TableRowReader::add(Json&& entry) {
  if (entry.is_object()) rows_.add(entry);
}

bool TableRowReader::keeps(std::string_view member) const { return shape_ && shape_->reads(member); }

void TableRowReader::entry(const Json& kept, std::string_view bytes) { rows_.add(kept, bytes); }

std::optional<TableRows> TableRowReader::take() {
  if (notAList_ && !(shape_ && shape_->otherReadsEmpty)) return std::nullopt;
  rows_.shrink();
  return std::move(rows_);
}
