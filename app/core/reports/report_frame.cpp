#include "core/reports/report_frame.h"

#include "core/server_time.h"

ReportResult readReportResult(const Json& reply) {
  ReportResult result;
  result.rows = json::objects(reply, "rows");
  const Json& columns = json::member(reply, "columns");
  if (columns.is_array())
    for (const auto& column : columns) result.columns << json::text(column);
  const Json& summary = json::member(reply, "summary");
  if (summary.is_object()) result.summary = summary;
  return result;
}

QString LabelMap::operator()(const QString& key) const {
  for (const auto& [k, label] : entries_)
    if (k == key) return label;
  return key;
}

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
  if (const auto at = parseServerDateTime(text)) return at->toString(pattern);
  const QDate day = QDate::fromString(text.trimmed(), QStringLiteral("yyyy-MM-dd"));
  if (day.isValid()) return QDateTime(day, QTime(0, 0)).toString(pattern);
  return text;
}

}  // namespace ReportCell

namespace {
QString quoted(QString text) {
  text.replace(QLatin1Char('"'), QLatin1Char('\''));
  return QLatin1Char('"') + text + QLatin1Char('"');
}
}  // namespace

QString exportText(const ReportResult& result, const LabelMap& labels, ExportCells cells, const CellRule& cell) {
  if (result.rows.empty()) return {};
  QStringList header;
  for (const auto& key : result.columns) header << labels(key);
  QString out = header.join(QLatin1Char(';')) + QLatin1Char('\n');
  for (const auto& row : result.rows) {
    QStringList line;
    for (const auto& key : result.columns) {
      const Json& value = json::member(row, json::str(key).c_str());
      line << quoted(cells == ExportCells::raw ? json::text(value) : cell(key, value));
    }
    out += line.join(QLatin1Char(';')) + QLatin1Char('\n');
  }
  return out;
}

QStringList summaryTexts(const Json& summary, const LabelMap& labels, const CellRule& cell) {
  QStringList out;
  if (!summary.is_object()) return out;
  for (const auto& [key, value] : summary.items()) {
    const QString k = json::qstr(key);
    out << labels(k) + QStringLiteral(": ") + cell(k, value);
  }
  return out;
}
