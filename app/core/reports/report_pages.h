// The four table reports: each page's path, query, label map and cell rules, and the filter
// lists, date types and status cards that some of them carry.
#pragma once

#include "core/reports/report_frame.h"
#include "core/sales/sales_codes.h"

namespace ReportPaths {
inline const QString customers = QStringLiteral("/reports/customers");
inline const QString products = QStringLiteral("/reports/products");
inline const QString services = QStringLiteral("/reports/services");
inline const QString status = QStringLiteral("/reports/status");
inline const QString staffCommission = QStringLiteral("/reports/staff-commission");
}  // namespace ReportPaths

// One tab: its label and the code sent as "type".
struct ReportTab {
  QString label;
  QString code;
};
// The code of tab `index`, the index held to the tabs there are.
QString tabCode(const QList<ReportTab>& tabs, int index);

// A drop-down item: the code stored and sent, and the label shown.
using FilterItem = CodeLabel;
// "Tümü" first, then one item per record: its id's text form and `textKey`'s.
QList<FilterItem> filterItems(const Json& records, const char* textKey);

// Customer reports.
namespace CustomerReport {
inline const QString title = QStringLiteral("Müşteri Raporları");
const QList<ReportTab>& tabs();
const LabelMap& labels();
QString cell(const QString& key, const Json& value);
// from, to and type. The default period is the last 7 days up to today.
Query query(QDate from, QDate to, int tab);
inline QDate defaultFrom(QDate today) { return today.addDays(-7); }
inline constexpr ExportCells exportCells = ExportCells::raw;
}  // namespace CustomerReport

// Product report.
namespace ProductReport {
inline const QString title = QStringLiteral("Ürün Raporu");
const QList<ReportTab>& tabs();
const LabelMap& labels();
QString cell(const QString& key, const Json& value);
// The summary line reads stock_value as an amount and the rest as sent.
QStringList summaryTexts(const Json& summary);
// Tinted only for the number 1: true and the text "1" are not low stock.
bool isLowStock(const Json& row);
inline const std::vector<std::string> lowStockReads{"is_low_stock"};  // what isLowStock reads
inline constexpr ExportCells exportCells = ExportCells::raw;

struct Filters {
  QString categoryId;
  QString brandId;
  QString status;  // "1" active, "0" passive
  QString unit;
  QString supplierId;
};
struct FilterLists {
  Json categories = Json::array();
  Json brands = Json::array();
  Json suppliers = Json::array();
  QStringList units;
};
// The reply's "filters"; absent, it empties every list.
FilterLists filterLists(const Json& reply);
QList<FilterItem> statusItems();  // Tümü, Aktif "1", Pasif "0"
QList<FilterItem> unitItems(const QStringList& units);
Query metaQuery();  // meta_only=1
// type, then category_id, brand_id, supplier_id, status and unit when set.
Query query(int tab, const Filters& filters);
}  // namespace ProductReport

// Service report.
namespace ServiceReport {
inline const QString title = QStringLiteral("Hizmet Raporu");
const LabelMap& labels();
QString cell(const QString& key, const Json& value);
inline constexpr ExportCells exportCells = ExportCells::formatted;

struct Filters {
  QString serviceId;
  QString staffId;
  QString customerId;
  QString paymentMethod;
};
struct FilterLists {
  Json services = Json::array();
  Json staff = Json::array();
  Json customers = Json::array();
  Json paymentMethods = Json::array();
};
FilterLists filterLists(const Json& reply);
QList<FilterItem> customerItems(const Json& customers);  // "Ad (telefon)" when a phone is given
// The server's payment methods as sent (no "Tümü" added); the page's own six when it sends none.
QList<FilterItem> paymentItems(const Json& paymentMethods);
Query metaQuery();
// from, to, then service_id, staff_id, customer_id and payment_method when set.
Query query(QDate from, QDate to, const Filters& filters);
}  // namespace ServiceReport

// Status report.
namespace StatusReport {
inline const QString title = QStringLiteral("Durum Raporu");
inline const QString hint =
    QStringLiteral("İlgili alanları tercihinize göre doldurduktan sonra rapor oluşturunuz!");
inline const QString dateTypeLabel = QStringLiteral("Tarih Türü");
inline const QString cardsHeading = QStringLiteral("Durum Özeti");
inline const QString defaultDateType = QStringLiteral("invoice");
const LabelMap& labels();
QString cell(const QString& key, const Json& value);
inline constexpr ExportCells exportCells = ExportCells::formatted;

// The page's own three date types, also whenever a reply gives none.
Json defaultDateTypes();
// The reply's date_types, or the page's own three.
Json dateTypes(const Json& reply);
QList<FilterItem> dateTypeItems(const Json& dateTypes);  // value: code ("invoice" when null)

struct StatusCard {
  QString label;
  QString count;  // "3 adisyon"
  QString total;
};
QList<StatusCard> statusCards(const Json& reply);
// What a run shows: the table and the cards, both emptied by a failed run (the date types stay).
struct Result {
  ReportResult table;
  QList<StatusCard> cards;
};
Result read(const Json& reply);
Query query(QDate from, QDate to, const QString& dateType);
}  // namespace StatusReport
