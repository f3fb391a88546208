/*
 * Reads a report reply into rows, column keys and a summary, and turns these into table cells,
 * summary texts and semicolon-separated export text. A column key serves twice: as the member
 * looked up in each row and as the key whose label heads the column. The caller's CellRule gives
 * the shown form, so the table and an export that is not raw agree when both get the same rule.
 */
#include "core/reports/report_frame.h"

#include "core/json_fast.h"
#include "core/server_time.h"

#include <algorithm>

ReportResult readReportResult(const Json& reply) {
  // Only the source of the rows differs between the overloads; a caller that already holds them as
  // TableRows uses the other one directly.
  return readReportResult(reply, TableRows::fromList(nullptr, json::member(reply, "rows")));
}

ReportResult readReportResult(const Json& reply, TableRows rows) {
  ReportResult result;
  result.rows = std::move(rows);
  const Json& columns = json::member(reply, "columns");
  if (columns.is_array())
    for (const auto& column : columns) result.columns << json::text(column);
  const Json& summary = json::member(reply, "summary");
  if (summary.is_object()) result.summary = summary;
  return result;
}

QString LabelMap::operator()(const QString& key) const {
  // The first match wins. A key without an entry serves as its own label, so a column the map does
  // not know still gets a header.
  for (const auto& [k, label] : entries_)
    if (k == key) return label;
  return key;
}

// The order of the tests is the precedence: loading hides an earlier failure and old rows, and a
// failure hides rows that are still there. bannerClosed matters only once a run has ended without
// failure and without rows.
ReportView reportView(bool ran, bool loading, bool failed, bool hasRows, bool bannerClosed) {
  if (!ran) return ReportView::prompt;
  if (loading) return ReportView::progress;
  if (failed) return ReportView::error;
  if (hasRows) return ReportView::content;
  return bannerClosed ? ReportView::nothing : ReportView::empty;
}

QDate firstReportDay() { return QDate(2020, 1, 1); }
QDate lastReportDay(QDate today) { return today.addDays(365); }

Query dateQuery(QDate from, QDate to) {
  return {{QStringLiteral("from"), serverDate(from)}, {QStringLiteral("to"), serverDate(to)}};
}

namespace ReportCell {

Kurus amount(const Json& value) {
  if (value.is_number()) return kurusOf(value.get<double>());
  return kurusOf(json::decimal(value).value_or(0));
}

QString money(const Json& value) { return lira(amount(value)); }

QString moment(const Json& value, const QString& pattern) {
  const QString text = json::text(value);
  // A full date and time is tried first, then a plain date, which counts as midnight, so a pattern
  // with hours shows 00:00. Text that is neither is returned unchanged.
  if (const auto at = parseServerDateTime(text)) return at->toString(pattern);
  const QDate day = QDate::fromString(text.trimmed(), QStringLiteral("yyyy-MM-dd"));
  if (day.isValid()) return QDateTime(day, QTime(0, 0)).toString(pattern);
  return text;
}

}  // namespace ReportCell

namespace {
QString quoted(QString text) {
  // An inner double quote would close the cell early. Once quoted, a semicolon in the value stays
  // inside its cell.
  text.replace(QLatin1Char('"'), QLatin1Char('\''));
  return QLatin1Char('"') + text + QLatin1Char('"');
}

// The keys keep the columns' order, because callers use one index for both lists. They are
// converted once per table or export, not once per row.
std::vector<std::string> memberKeys(const QStringList& columns) {
  std::vector<std::string> keys;
  keys.reserve(std::size_t(columns.size()));
  for (const QString& key : columns) keys.push_back(json::str(key));
  return keys;
}

// The row's record as far as these members go.
Json rowMembers(const TableRows& rows, int row, const std::vector<std::string>& keys) {
  const auto keeps = [&keys](std::string_view member) {
    return std::find(keys.begin(), keys.end(), member) != keys.end();
  };
  // Rows written from a tree may hold what the fast reader declines; the whole record still reads.
  std::optional<Json> read = json::fast::members(rows.bytes(row), keeps);
  return read ? std::move(*read) : rows.record(row);
}
}  // namespace

std::shared_ptr<const TableRows::Shape> reportRowShape(const QStringList& columns, CellRule cell, RowTone tone,
                                                      const std::vector<std::string>& toneReads) {
  auto shape = std::make_shared<TableRows::Shape>();
  std::vector<std::string> keys = memberKeys(columns);
  // Copied rather than moved, since fill takes over keys below. A member that the tone rule reads
  // but no column shows has to be named in toneReads to be listed here.
  shape->members = keys;
  shape->members.insert(shape->members.end(), toneReads.begin(), toneReads.end());
  shape->cells = int(columns.size());
  // The closure owns its copies of the columns, keys and rules, so the shape can outlive this
  // call's arguments. It writes one cell per column, so cells must have room for shape->cells
  // entries.
  shape->fill = [columns, keys = std::move(keys), cell = std::move(cell), tone = std::move(tone)](
                    const Json& row, TableCell* cells, qint8& rowTone) {
    for (std::size_t i = 0; i < keys.size(); ++i) {
      const Json& value = json::member(row, keys[i].c_str());
      TableCell& out = cells[i];
      out.shown = cell(columns[qsizetype(i)], value);
      const QString sent = json::text(value);
      // Most cells show the text as sent: the two then share one buffer.
      out.raw = sent == out.shown ? out.shown : sent;
    }
    // Without a tone rule, or when the rule gives no answer, rowTone keeps the value it came with.
    if (tone)
      if (const std::optional<qint8> ground = tone(row)) rowTone = *ground;
  };
  return shape;
}

QString exportText(const ReportResult& result, const LabelMap& labels, ExportCells cells, const CellRule& cell) {
  if (result.rows.empty()) return {};
  QStringList header;
  for (const auto& key : result.columns) header << labels(key);
  QString out = header.join(QLatin1Char(';')) + QLatin1Char('\n');
  const std::vector<std::string> keys = memberKeys(result.columns);
  for (int i = 0; i < int(result.rows.size()); ++i) {
    // One row is read at a time and let go after its line, so a long export never holds the trees
    // of all its rows at once.
    const Json row = rowMembers(result.rows, i, keys);
    QStringList line;
    for (qsizetype c = 0; c < result.columns.size(); ++c) {
      const Json& value = json::member(row, keys[std::size_t(c)].c_str());
      // For an amount sent as the text "1250.5", raw writes it unchanged, while a rule that uses
      // ReportCell::money would write the lira form.
      line << quoted(cells == ExportCells::raw ? json::text(value) : cell(result.columns[c], value));
    }
    out += line.join(QLatin1Char(';')) + QLatin1Char('\n');
  }
  return out;
}

QStringList summaryTexts(const Json& summary, const LabelMap& labels, const CellRule& cell) {
  QStringList out;
  // A summary that is not an object has no named members to label, so the list stays empty.
  if (!summary.is_object()) return out;
  for (const auto& [key, value] : summary.items()) {
    const QString k = json::qstr(key);
    out << labels(k) + QStringLiteral(": ") + cell(k, value);
  }
  return out;
}
