// What the sales page decides, without widgets: the period and filters, the query of each load,
// how a row and the statistics read, and which result shows.
#pragma once

#include "core/json.h"
#include "core/list_load.h"
#include "core/money.h"
#include "core/query.h"
#include "core/table_rows.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

namespace SalesTexts {
inline const QString title = QStringLiteral("Kasa / Satış");
inline const QString retailSale = QStringLiteral("Perakende Ürün Satışı Oluştur");
inline const QString customerSale = QStringLiteral("Hizmet veya Ürün Satışı Oluştur");
inline const QString showStats = QStringLiteral("İstatistikleri Göster");
inline const QString from = QStringLiteral("Başlangıç");
inline const QString to = QStringLiteral("Bitiş");
inline const QString apply = QStringLiteral("Uygula");
inline const QString paymentType = QStringLiteral("Ödeme Tipi");
inline const QString searchHint = QStringLiteral("Müşteri arayın...");
inline const QString statsTitle = QStringLiteral("Kasa İstatistikleri");
inline const QString statsMethods = QStringLiteral("Ödeme tipleri");
inline const QString close = QStringLiteral("Kapat");
inline const QString retailCustomer = QStringLiteral("Perakende / Misafir");
}  // namespace SalesTexts

// The days a picker offers around today.
struct DayRange {
  QDate first;
  QDate last;
};

// A list entry as its row shows it.
struct InvoiceRow {
  std::optional<qint64> id;  // opens the detail; absent when it does not read as a whole number
  QString title;             // the customer, or "Perakende / Misafir"
  QString subtitle;          // number · moment · method · state, missing parts left out
  Kurus total;
  QString totalText;
};

namespace InvoiceRecord {
// A decimal amount (number or text with a point) in kuruş; 0 when it does not read.
Kurus amount(const Json& record, const char* key);
// invoice_no, or "#" and the id when it is missing or null.
QString number(const Json& invoice);
// The row's parts one by one, for a table that reads each cell on its own.
QString title(const Json& invoice);
QString subtitle(const Json& invoice);
InvoiceRow row(const Json& invoice);
}  // namespace InvoiceRecord

// The statistics dialog's lines, top to bottom.
struct InvoiceStatsText {
  QString period;  // "dd.MM.yyyy – dd.MM.yyyy"
  QString count;   // "Adisyon: …"
  QString paid;    // "Tahsilat: …"
  QString open;    // "Açık bakiye: …"
  QStringList methods;  // "Nakit: ₺…", one per by_method entry, in the reply's order
};
InvoiceStatsText invoiceStatsText(QDate from, QDate to, const Json& stats);

class InvoicesScreenState {
 public:
  // The period starts at the last 14 days up to today.
  explicit InvoicesScreenState(QDate today);

  static DayRange pickerRange(QDate today);  // today - 730 to today + 30

  QDate from;
  QDate to;
  QString paymentMethod;  // a PaymentMethod code, empty for all
  // The text last submitted in the search field (Enter), not what stands in the field.
  QString search;

  // from and to; payment_method when a method is chosen; q trimmed, when not blank.
  Query query() const;
  // The statistics ignore the method and the search.
  Query statsQuery() const;

  // The rows of a reply: its "invoices" objects.
  static std::optional<Json> read(Json reply);
  // The list's load; the rows of the last load stay behind the error.
  ListLoad<TableRows>& load() { return load_; }
  int beginLoad() { return load_.begin(); }
  // False when superseded.
  bool finish(int load, Json reply) { return load_.finish(load, TableRows::fromList(rowShape_, *read(std::move(reply)))); }
  // How an invoice reads into a row of the table (a list member of another kind reads as no rows);
  // rows without cells until it is set.
  const std::shared_ptr<const TableRows::Shape>& rowShape() const { return rowShape_; }
  void setRowShape(std::shared_ptr<const TableRows::Shape> shape) { rowShape_ = std::move(shape); }
  bool fail(int load, QString message) { return load_.fail(load, std::move(message)); }
  void closeBanner() { load_.closeEmpty(); }

  const TableRows& rows() const { return load_.records(); }
  // The rows as the table shares them.
  const std::shared_ptr<const TableRows>& lentRows() const { return load_.lent(); }
  bool loading() const { return load_.loading(); }
  const std::optional<QString>& error() const { return load_.error(); }
  ResultState result() const { return load_.result(); }

 private:
  ListLoad<TableRows> load_;
  std::shared_ptr<const TableRows::Shape> rowShape_;
};
