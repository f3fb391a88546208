// What every report page shares, without widgets: the reply's table, the run's flags and which
// result shows, labels, the shared cell kinds and the clipboard text.
#pragma once

#include "core/json.h"
#include "core/list_load.h"
#include "core/money.h"
#include "core/query.h"
#include "core/table_rows.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ReportTexts {
inline const QString run = QStringLiteral("Rapor Oluştur");
inline const QString excel = QStringLiteral("Excel");
inline const QString from = QStringLiteral("Başlangıç Tarihi");
inline const QString to = QStringLiteral("Bitiş Tarihi");
inline const QString datePrompt = QStringLiteral("Tarih seçip Rapor Oluştur’a tıklayın.");
inline const QString filterPrompt = QStringLiteral("Filtreleri seçip Rapor Oluştur’a tıklayın.");
inline const QString copied = QStringLiteral("Excel/CSV verisi panoya kopyalandı");
inline const QString all = QStringLiteral("Tümü");
inline const QString missing = QStringLiteral("—");
inline constexpr int kCopiedSnackMs = 4000;
}  // namespace ReportTexts

// A report reply's table: rows (objects only), column keys (text form) and the summary in the
// reply's key order. Missing or null parts are empty. The rows keep their records' bytes; their
// cells are read through reportRowShape once the columns are known.
struct ReportResult {
  TableRows rows = TableRows();
  QStringList columns;
  Json summary = Json::object();
};
ReportResult readReportResult(const Json& reply);
// The same for a reply whose rows were read from its bytes while it was parsed.
ReportResult readReportResult(const Json& reply, TableRows rows);

// Column labels by key; a key the map lacks shows itself.
class LabelMap {
 public:
  LabelMap(std::initializer_list<QPair<QString, QString>> entries) : entries_(entries) {}
  QString operator()(const QString& key) const;

 private:
  QList<QPair<QString, QString>> entries_;
};

// The result area, first match wins: the prompt before the first run, the progress indicator,
// the error, the table, else the no-results banner until it is closed.
enum class ReportView { prompt, progress, error, content, empty, nothing };
ReportView reportView(bool ran, bool loading, bool failed, bool hasRows, bool bannerClosed);

// One page's runs: a load that waits until the page is asked. A run supersedes the earlier ones:
// the reply of an older run (a tab changed while it ran) is dropped, and the loading flag follows
// the newest. A failure empties the table, so nothing is left to export.
template <typename Result>
class ReportRun : public ListLoad<Result> {
 public:
  ReportRun() : ListLoad<Result>(Result{}, OnFailure::emptyRecords, LoadStart::asked) {}
  bool ran() const { return this->begun(); }
  const Result& result() const { return this->records(); }
  bool bannerClosed() const { return this->emptyClosed(); }
  void closeBanner() { this->closeEmpty(); }
};

// The days the date picker offers: 1 January 2020 to a year after today.
QDate firstReportDay();
QDate lastReportDay(QDate today);
// from and to as "yyyy-MM-dd".
Query dateQuery(QDate from, QDate to);

namespace ReportCell {
// A number as it is, any other value's text read as a decimal with a point; 0 otherwise.
Kurus amount(const Json& value);
QString money(const Json& value);
// An ISO 8601 date or date-time as written (no time-zone change), in the pattern; a text that
// does not read shows as it came.
QString moment(const Json& value, const QString& pattern);
}  // namespace ReportCell

// The text a page shows for one value under its column key.
using CellRule = std::function<QString(const QString& key, const Json& value)>;

// How a report's rows read under its columns: each cell the page's text of its key's member, with
// that member's text as sent for what an export reads raw; `tone` gives a row's ground (reading
// the members `toneReads` names), none when it gives nothing.
using RowTone = std::function<std::optional<qint8>(const Json& row)>;
std::shared_ptr<const TableRows::Shape> reportRowShape(const QStringList& columns, CellRule cell, RowTone tone = {},
                                                      const std::vector<std::string>& toneReads = {});

// Raw: every value's text form as sent; formatted: the table's own cell text.
enum class ExportCells { raw, formatted };

// The header of labels joined by ";" (unquoted), then per row the cells quoted, a double quote
// inside turned into an apostrophe, joined by ";"; each line ends with "\n". Empty without rows.
QString exportText(const ReportResult& result, const LabelMap& labels, ExportCells cells, const CellRule& cell);

// The summary line's texts: "label: value" per entry, in the reply's order.
QStringList summaryTexts(const Json& summary, const LabelMap& labels, const CellRule& cell);
