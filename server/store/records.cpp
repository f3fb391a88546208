/*
 * Turns query results into JSON, either as ordered_json values or as text appended straight to a
 * string. A RowWriter derives the output name and kind of each column once from the result's
 * columns and then serves every row of it: a _kurus column goes out in lira and a _flag column as
 * true or false, both without the suffix. The value path (write) and the two text paths (append)
 * apply these rules separately, so a change to one kind has to be made in each.
 */
#include "store/records.h"

#include "store/database.h"
#include "store/money.h"

#include <sqlite3.h>

#include <charconv>
#include <cstring>

namespace tenvalo::server {

namespace {

const QString kurusSuffix = QStringLiteral("_kurus");
const QString flagSuffix = QStringLiteral("_flag");

// Null is tested before the type because a null QVariant can still carry one, and its conversion
// would give 0 or an empty text.
ordered_json valueJson(const QVariant& value) {
  if (value.isNull()) return nullptr;
  switch (value.typeId()) {
    case QMetaType::Bool: return value.toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: return value.toLongLong();
    case QMetaType::Double:
    case QMetaType::Float: return value.toDouble();
    case QMetaType::QString: {
      const QByteArray text = value.toString().toUtf8();
      return std::string(text.constData(), size_t(text.size()));
    }
    default: return utf8(value.toString());
  }
}

}  // namespace

// The key is escaped and given its colon here, so writing a row only copies it. For example
// "price_kurus" becomes the name price with money set, and the key is "price" in quotes followed
// by a colon. A column called just "_kurus" or "_flag" counts as a plain one, since cutting the
// suffix would leave no name.
RowWriter::RowWriter(const QSqlRecord& columns) {
  columns_.reserve(size_t(columns.count()));
  for (int i = 0; i < columns.count(); ++i) {
    const QString name = columns.fieldName(i);
    const bool money = name.endsWith(kurusSuffix) && name.size() > kurusSuffix.size();
    const bool flag = !money && name.endsWith(flagSuffix) && name.size() > flagSuffix.size();
    const qsizetype suffix = money ? kurusSuffix.size() : flag ? flagSuffix.size() : 0;
    Column column{utf8(name.chopped(suffix)), {}, money, flag};
    appendJsonString(column.key, std::string_view(column.name));
    column.key += ':';
    columns_.push_back(std::move(column));
  }
}

// Money and flags go through toLongLong whatever type was stored, so a money value held as the
// text "1250" still comes out as 12.5.
void RowWriter::appendValue(std::string& out, size_t column, const QVariant& value) const {
  if (value.isNull()) {
    out += "null";
  } else if (columns_[column].money) {
    out += liraText(value.toLongLong());
  } else if (columns_[column].flag) {
    out += value.toLongLong() != 0 ? "true" : "false";
  } else {
    switch (value.typeId()) {
      case QMetaType::QString: appendJsonString(out, QStringView(value.toString())); break;
      case QMetaType::Double:
      case QMetaType::Float: appendJsonNumber(out, value.toDouble()); break;
      default: appendJson(out, valueJson(value));
    }
  }
}

void RowWriter::append(std::string& out, const Rows& row) const {
  out += '{';
  for (size_t i = 0; i < columns_.size(); ++i) {
    if (i > 0) out += ',';
    out += columns_[i].key;
    appendValue(out, i, row.value(int(i)));
  }
  out += '}';
}

// Reads the statement's current row without stepping it. The statement must be on a row, and its
// columns must be those the writer was built from, because they are matched by position alone.
void RowWriter::append(std::string& out, sqlite3_stmt* row) const {
  out += '{';
  for (size_t i = 0; i < columns_.size(); ++i) {
    if (i > 0) out += ',';
    out += columns_[i].key;
    const int at = int(i);
    const Column& column = columns_[i];
    // In this switch "continue" means the value is written and the next column follows, while
    // "break" leaves it to the QVariant path below.
    switch (sqlite3_column_type(row, at)) {
      case SQLITE_NULL: out += "null"; continue;
      case SQLITE_INTEGER: {
        const qint64 number = sqlite3_column_int64(row, at);
        if (column.money) {
          out += liraText(number);
        } else if (column.flag) {
          out += number != 0 ? "true" : "false";
        } else {
          // The longest qint64 takes 20 characters with its sign, so to_chars cannot run out of
          // room.
          char digits[24];
          out.append(digits, std::to_chars(digits, digits + sizeof digits, number).ptr);
        }
        continue;
      }
      case SQLITE_TEXT:
        if (column.money || column.flag) break;
        // The database keeps UTF-16, so this is the stored text itself, as Qt would read it.
        appendJsonString(out, QStringView(static_cast<const char16_t*>(sqlite3_column_text16(row, at)),
                                          sqlite3_column_bytes16(row, at) / qsizetype(sizeof(char16_t))));
        continue;
      case SQLITE_FLOAT:
        if (column.money || column.flag) break;
        appendJsonNumber(out, sqlite3_column_double(row, at));
        continue;
      default: break;
    }
    // The rest (blobs, money or flags not stored as whole numbers) through the value Qt would give.
    QVariant value;
    switch (sqlite3_column_type(row, at)) {
      case SQLITE_TEXT:
        value = QString(reinterpret_cast<const QChar*>(sqlite3_column_text16(row, at)),
                        sqlite3_column_bytes16(row, at) / qsizetype(sizeof(QChar)));
        break;
      case SQLITE_FLOAT: value = sqlite3_column_double(row, at); break;
      default:
        value = QByteArray(static_cast<const char*>(sqlite3_column_blob(row, at)), sqlite3_column_bytes(row, at));
    }
    appendValue(out, i, value);
  }
  out += '}';
}

// Serves both Rows and QSqlRecord, which share value(int). Names must be unique after the suffix
// is cut: a query returning both price and price_kurus would give the member price twice.
template <typename Row>
ordered_json RowWriter::write(const Row& row) const {
  ordered_json out = ordered_json::object();
  // The object type of ordered_json is a vector of pairs in insertion order, which is what makes
  // reserve and emplace_back possible and keeps the members in column order.
  auto& members = out.get_ref<ordered_json::object_t&>();
  members.reserve(columns_.size());
  for (size_t i = 0; i < columns_.size(); ++i) {
    const QVariant value = row.value(int(i));
    // Column names are unique, so members go straight to the end without a lookup.
    if (columns_[i].money)
      members.emplace_back(columns_[i].name, value.isNull() ? ordered_json() : moneyJson(value.toLongLong()));
    else if (columns_[i].flag)
      members.emplace_back(columns_[i].name, value.isNull() ? ordered_json() : ordered_json(value.toLongLong() != 0));
    else
      members.emplace_back(columns_[i].name, valueJson(value));
  }
  return out;
}

ordered_json RowWriter::operator()(const Rows& row) const { return write(row); }
ordered_json RowWriter::operator()(const QSqlRecord& row) const { return write(row); }

// The columns are known before the first next(), so the writer is built up front. The rows are
// used up by this, and a result without rows gives an empty array.
ordered_json rowsJson(Rows& rows) {
  const RowWriter writer(rows.record());
  ordered_json list = ordered_json::array();
  while (rows.next()) list.push_back(writer(rows));
  return list;
}

ordered_json writtenRows(Rows& rows) {
  const RowWriter writer(rows.record());
  std::string out = "[";
  // Qt has already stepped to the first row, so the loop writes before it steps: with three rows
  // sqlite3_step runs three times, the last call ending the loop. An empty result has no statement
  // on a row and takes the other branch, where next() fails at once and "[]" remains.
  if (sqlite3_stmt* statement = rows.statementOnFirstRow()) {
    // Stops where a failed step would stop next(): the rows read so far.
    for (int step = SQLITE_ROW; step == SQLITE_ROW; step = sqlite3_step(statement)) {
      // More than the opening bracket means that a row has been written before this one.
      if (out.size() > 1) out += ',';
      writer.append(out, statement);
    }
  } else {
    for (bool first = true; rows.next(); first = false) {
      if (!first) out += ',';
      writer.append(out, rows);
    }
  }
  out += ']';
  return writtenJson(out);
}

ordered_json rowJson(const QSqlRecord& row) { return RowWriter(row)(row); }

ordered_json rowJson(const std::optional<QSqlRecord>& row) { return row ? rowJson(*row) : ordered_json(); }

// Replaces a member holding comma-separated numbers with an array of them: "3,,x, 7" becomes
// [3,7], as empty and unreadable parts are dropped. A single number stored as an integer becomes a
// list of one. Null or a missing member becomes an empty array, so the member is there afterwards
// in any case.
void numberListMember(ordered_json& row, const char* key) {
  ordered_json list = ordered_json::array();
  const ordered_json& value = row[key];
  const QString text = value.is_string()           ? fromUtf8(value.get<std::string>())
                       : value.is_number_integer() ? QString::number(value.get<qint64>())
                                                   : QString();
  for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    bool ok = false;
    const qint64 number = part.trimmed().toLongLong(&ok);
    if (ok) list.push_back(number);
  }
  row[key] = std::move(list);
}

// The columns are named one by one, so a column added to users goes out only once it is listed
// here. An unknown id gives null.
ordered_json userJson(Database& db, qint64 userId) {
  return rowJson(db.first(QStringLiteral("SELECT id, username, full_name, role, role_label, firm_id, email, phone"
                                         " FROM users WHERE id = :id"),
                          {{":id", userId}}));
}

// Gives null both without a firm id and when no such firm exists. The is_object test has to come
// first, since indexing a null value by name would turn it into an object.
ordered_json firmJson(Database& db, std::optional<qint64> firmId) {
  if (!firmId) return nullptr;
  ordered_json firm = rowJson(db.first(
      QStringLiteral("SELECT id, name, email, phone, business_field, tax_office, tax_number, address, description,"
                     " facebook_url, instagram_url, twitter_url, export_text, logo, city, district, neighborhood,"
                     " working_hours, sms_credit, whatsapp_credit, whatsapp_connected FROM firms WHERE id = :id"),
      {{":id", *firmId}}));
  // Stored as the JSON text of the last save: the object itself goes out, null before any save.
  if (firm.is_object() && firm["working_hours"].is_string()) {
    // With exceptions switched off, unreadable text parses to a discarded value, which is not an
    // object and so goes out as null, just like an array or a bare number.
    ordered_json hours = ordered_json::parse(firm["working_hours"].get<std::string>(), nullptr, false);
    firm["working_hours"] = hours.is_object() ? std::move(hours) : ordered_json();
  }
  return firm;
}

}  // namespace tenvalo::server
