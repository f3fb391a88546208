// A long list as its table shows it, read from the reply without a tree per record: each row keeps
// the record's own bytes, and the cells its columns show (and what an export, the row's ground and
// its actions read) are read from them when the row is first asked for. A record is parsed whole
// only when it is opened, exported raw or edited.
#pragma once

#include "core/json.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// One cell: the text it shows, what an export reads (when its column says), its tone and its tick.
struct TableCell {
  QString shown;
  QVariant raw;
  qint8 tone = -1;  // the column's tone as a number; -1 when the column has none
  bool checked = false;
};

class TableRows {
 public:
  // How a record reads into a row: the members its cells read, how many cells a row has, and the
  // cells (and the row's tone, -1 for none) from a record that holds those members at least.
  struct Shape {
    std::vector<std::string> members;
    int cells = 0;
    std::function<void(const Json& record, TableCell* cells, qint8& rowTone)> fill;
    // A list member of another kind reads as no rows instead of failing the load.
    bool otherReadsEmpty = false;
    bool reads(std::string_view member) const;
  };

  // No rows; a null shape gives rows without cells (their records and bytes only). Cells are read
  // on the thread that asks for them: rows are shared by one thread at a time.
  explicit TableRows(std::shared_ptr<const Shape> shape = nullptr);
  // The object entries of a list (anything else is skipped), read through the shape.
  static TableRows fromList(std::shared_ptr<const Shape> shape, const Json& list);
  // Reads the rows through `shape` from now on, for rows read before their columns were known:
  // the cells read so far are dropped and read again when asked for.
  void setShape(std::shared_ptr<const Shape> shape);

  std::size_t size() const { return spans_.size(); }
  bool empty() const { return spans_.empty(); }
  int cellCount() const { return shape_ ? shape_->cells : 0; }
  // Null for a row or column out of range. The row's cells are read on the first call for it.
  const TableCell* cell(int row, int column) const;
  std::optional<qint8> rowTone(int row) const;
  std::string_view bytes(int row) const;
  // The row's record parsed whole; null when out of range.
  Json record(int row) const;

  // A record's bytes as the fast reader checked them: its cells are read from them when asked for.
  // Bytes that lie in the shared text are kept as their place there, others are copied.
  void add(std::string_view bytes);
  // The text later rows' bytes may lie in (a reply's body), kept shared instead of copied: a long
  // list's bytes are not written a second time into memory the process has never touched.
  void share(const QByteArray& text);
  // A record built whole: its cells are read at once, its bytes written from it.
  void add(const Json& record);
  // Room for this many more rows holding this many bytes, taken at once instead of while growing.
  void reserve(std::size_t rows, std::size_t bytes);
  // Gives back the room that growing left unused.
  void shrink();

 private:
  // Reads the row's cells when they are not read yet.
  void fill(std::size_t row) const;
  void fill(std::size_t row, const Json& record) const;

  std::shared_ptr<const Shape> shape_;
  // What the rows' cells read to so far: a row's cells are written once, on their first reading.
  // Blocks of kBlockRows rows' cells, a row after another; a block is made when one of its rows is
  // first read, so rows never shown take no room (fresh memory costs more than reading a row).
  static constexpr std::size_t kBlockRows = 64;
  mutable std::vector<std::vector<TableCell>> cells_;
  mutable std::vector<qint8> rowTones_;
  mutable std::vector<bool> filled_;
  std::vector<std::pair<std::size_t, std::size_t>> spans_;  // in bytes_
  QByteArray bytes_;
  bool shared_ = false;  // bytes_ is a text the rows share, not their own
};

// Takes a reply's list into rows while the reply is parsed (ApiClient::get with a key and a sink).
class TableRowReader : public json::ListSink {
 public:
  explicit TableRowReader(std::shared_ptr<const TableRows::Shape> shape);
  void restart() override;
  void add(Json&& entry) override;
  bool readsBytes() const override { return true; }
  void expect(std::size_t entries, std::size_t bytes) override { rows_.reserve(entries, bytes); }
  void entry(std::string_view bytes) override;
  void entriesIn(const QByteArray& text) override { rows_.share(text); }
  void notAList() override { notAList_ = true; }

  // The rows read; none when the list's key held something that is neither a list nor null,
  // unless the shape reads that as no rows.
  std::optional<TableRows> take();

 private:
  std::shared_ptr<const TableRows::Shape> shape_;
  TableRows rows_;
  bool notAList_ = false;
};
