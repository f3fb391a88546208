// The staff commission report: its own reply (rows, lines, summary), its own text form of values
// and its two-block clipboard text.
#pragma once

#include "core/reports/report_frame.h"
#include "core/reports/report_pages.h"

namespace CommissionTexts {
inline const QString title = QStringLiteral("Personel Hakediş Raporu");
inline const QString prompt = QStringLiteral("Tarih aralığı seçip Rapor Oluştur’a tıklayın.");
inline const QString staffHeading = QStringLiteral("Personel Özeti");
inline const QString linesHeading = QStringLiteral("Satır Detayı");
}  // namespace CommissionTexts

struct CommissionResult {
  Json rows = Json::array();
  Json lines = Json::array();
  Json summary = Json::object();
};

namespace CommissionReport {
const QList<ReportTab>& tabs();
CommissionResult read(const Json& reply);
// The first day of the month of today.
QDate defaultFrom(QDate today);
Query query(QDate from, QDate to, int tab);

// This page's text form: integers in digits, a number with a fraction as sent ("5.0" stays),
// texts unchanged, "null" for a missing or null value.
QString text(const Json& value);
QString text(const Json& record, const char* key);
// An amount: a number as it is; missing or null, and a text that does not read, count as 0.
QString amount(const Json& record, const char* key);

// "Personel: …" (the row count when the summary lacks it), "Satış: …", "Hakediş: …".
QStringList summaryTexts(const CommissionResult& result);

struct Column {
  QString header;
  bool numeric;
};
const QList<Column>& staffColumns();
// One staff row's cells, in the columns' order.
QStringList staffCells(const Json& row);

struct LineTile {
  QString title;     // item_name
  QString subtitle;  // "staff · Fatura #id · created_at"
  QString sales;
  QString commission;
};
LineTile lineTile(const Json& line);

// Excel is offered when the rows or the lines hold anything; the rows block always comes first.
bool canExport(const CommissionResult& result);
QString exportText(const CommissionResult& result);
}  // namespace CommissionReport
