/*
 * Keeps a list as one run of bytes plus a span per row, and turns a row into cells only when cell
 * or rowTone asks. The private fill parses just the members the shape reads, stores cells and
 * tone, and marks the row as filled. TableRowReader feeds the rows while a reply is parsed, then
 * hands them over once through take.
 */
#include "core/table_rows.h"

#include "core/json_fast.h"

#include <algorithm>
#include <cstdint>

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

void TableRows::setShape(std::shared_ptr<const Shape> shape) {
  shape_ = std::move(shape);
  cells_.clear();
  rowTones_.clear();
  // With every mark cleared, the next access fills the row again; the old blocks had to go because
  // the new shape may have another cell count.
  filled_.assign(filled_.size(), false);
}

const TableCell* TableRows::cell(int row, int column) const {
  if (row < 0 || std::size_t(row) >= size() || column < 0 || column >= cellCount()) return nullptr;
  fill(std::size_t(row));
  // With 5 cells a row, row 130 column 3 is in block 2 at 2 * 5 + 3 = 13. fill must come first,
  // since it makes that block.
  return &cells_[std::size_t(row) / kBlockRows][std::size_t(row) % kBlockRows * std::size_t(cellCount()) + std::size_t(column)];
}

std::optional<qint8> TableRows::rowTone(int row) const {
  if (row < 0 || std::size_t(row) >= size() || !shape_) return std::nullopt;
  fill(std::size_t(row));
  if (rowTones_[std::size_t(row)] < 0) return std::nullopt;
  return rowTones_[std::size_t(row)];
}

std::string_view TableRows::bytes(int row) const {
  if (row < 0 || std::size_t(row) >= size()) return {};
  const auto [at, length] = spans_[std::size_t(row)];
  // The view points into bytes_, so it must not be kept across a later add, which may move the
  // text.
  return std::string_view(bytes_.constData() + at, length);
}

Json TableRows::record(int row) const {
  const std::string_view text = bytes(row);
  if (text.empty()) return Json();
  return json::parse(QByteArray(text.data(), qsizetype(text.size()))).value_or(Json());
}

void TableRows::fill(std::size_t row) const {
  if (!shape_ || filled_[row]) return;
  const std::optional<Json> kept =
      json::fast::members(bytes(int(row)), [this](std::string_view member) { return shape_->reads(member); });
  // The fast reader checked these bytes whole, so they read; the library's parser is only a guard.
  fill(row, kept ? *kept : record(int(row)));
}

void TableRows::fill(std::size_t row, const Json& record) const {
  const std::size_t cells = std::size_t(shape_->cells);
  // Rounded up: 130 rows need 3 blocks. The outer list grows here, yet each block stays
  // unallocated until one of its rows is read.
  if (cells_.size() * kBlockRows < size()) cells_.resize((size() + kBlockRows - 1) / kBlockRows);
  std::vector<TableCell>& block = cells_[row / kBlockRows];
  if (block.empty()) block.resize(kBlockRows * cells);
  if (rowTones_.size() < size()) rowTones_.resize(size(), -1);
  filled_[row] = true;
  qint8 tone = -1;
  if (shape_->fill) shape_->fill(record, block.data() + row % kBlockRows * cells, tone);
  rowTones_[row] = tone;
}

void TableRows::add(std::string_view bytes) {
  const auto from = std::uintptr_t(bytes.data());
  const auto text = std::uintptr_t(bytes_.constData());
  // Compared as integers, since ordering pointers into unrelated buffers is not defined; the bytes
  // must lie wholly inside the shared text.
  if (shared_ && from >= text && from - text + bytes.size() <= std::size_t(bytes_.size())) {
    spans_.emplace_back(from - text, bytes.size());
  } else {
    spans_.emplace_back(std::size_t(bytes_.size()), bytes.size());
    // Earlier spans survive the copy because they hold offsets, not pointers.
    bytes_.append(bytes.data(), qsizetype(bytes.size()));  // a shared text is copied once, here
    shared_ = false;
  }
  filled_.push_back(false);
}

void TableRows::share(const QByteArray& text) {
  // Existing spans count from the start of the current text, so it can't be swapped once there are
  // rows.
  if (!empty()) return;
  bytes_ = text;
  shared_ = true;
}

void TableRows::reserve(std::size_t rows, std::size_t bytes) {
  spans_.reserve(spans_.size() + rows);
  filled_.reserve(filled_.size() + rows);
  // Reserving on a shared text would copy it.
  if (!shared_) bytes_.reserve(bytes_.size() + qsizetype(bytes));
}

void TableRows::shrink() {
  cells_.shrink_to_fit();
  rowTones_.shrink_to_fit();
  filled_.shrink_to_fit();
  spans_.shrink_to_fit();
  if (!shared_) bytes_.squeeze();
}

void TableRows::add(const Json& record) {
  // Invalid UTF-8 is replaced, where the default handler would throw.
  const std::string text = record.dump(-1, ' ', false, Json::error_handler_t::replace);
  add(std::string_view(text));
  // Runs after the row is added, because fill needs its entry in filled_.
  if (shape_) fill(size() - 1, record);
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

void TableRowReader::entry(std::string_view bytes) { rows_.add(bytes); }

std::optional<TableRows> TableRowReader::take() {
  if (notAList_ && !(shape_ && shape_->otherReadsEmpty)) return std::nullopt;
  rows_.shrink();
  // Leaves rows_ moved from, so restart must come before another read.
  return std::move(rows_);
}
