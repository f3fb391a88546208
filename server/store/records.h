#pragma once

#include "http/json.h"

#include "store/database.h"

#include <optional>
#include <string>
#include <vector>

namespace tenvalo::server {

class Database;

// Rows as JSON objects, members in the SELECT's column order. A column whose name ends in "_kurus"
// is money: written without that suffix, in lira (price_kurus 1250 -> "price": 12.5). The member
// names are made once, from the columns of the query. A column whose name ends in "_flag" is a
// flag stored as 0 or 1: written without the suffix, as true or false.
class RowWriter {
 public:
  explicit RowWriter(const QSqlRecord& columns);

  ordered_json operator()(const Rows& row) const;  // the current row
  ordered_json operator()(const QSqlRecord& row) const;
  // The current row as JSON text, the same as dumpJson writes the object.
  void append(std::string& out, const Rows& row) const;
  // The same from SQLite's statement on a row.
  void append(std::string& out, sqlite3_stmt* row) const;

 private:
  // One column's value, written as append does.
  void appendValue(std::string& out, size_t column, const QVariant& value) const;
  template <typename Row>
  ordered_json write(const Row& row) const;

  struct Column {
    std::string name;
    std::string key;  // "name": as JSON text
    bool money;
    bool flag;
  };
  std::vector<Column> columns_;
};

// Every remaining row of the query, as a JSON list.
ordered_json rowsJson(Rows& rows);
// The same list written straight to text, for a list that goes out as it is (see writtenJson):
// no value is built for a row, which is what a long list costs most.
ordered_json writtenRows(Rows& rows);
// One row; null when there is none.
ordered_json rowJson(const std::optional<QSqlRecord>& row);
ordered_json rowJson(const QSqlRecord& row);

// Turns the text member key of a row ("1,2,3" from a GROUP_CONCAT or a stored list) into a list of
// whole numbers in place, keeping its position; null or empty gives an empty list.
void numberListMember(ordered_json& row, const char* key);

// The user and business records of the sign-in replies (the business's record is also that of its
// own page, GET /firms); null when there is none.
ordered_json userJson(Database& db, qint64 userId);
ordered_json firmJson(Database& db, std::optional<qint64> firmId);

}  // namespace tenvalo::server
