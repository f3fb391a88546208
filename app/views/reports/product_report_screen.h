// The product report: the catalogue or the stock situation of the products that match five
// filters, whose choices come from the server first.
#pragma once

#include "ui/page_context.h"
#include "views/reports/report_parts.h"

#include <QStackedWidget>
#include <QWidget>

class ProductReportScreen : public QWidget {
  Q_OBJECT
 public:
  explicit ProductReportScreen(const PageContext& context, QWidget* parent = nullptr);

  // The filter lists (meta_only=1).
  QCoro::Task<void> loadMeta();
  QCoro::Task<void> generate() { return report_->generate(); }
  QString type() const;
  ProductReport::Filters filters() const;
  bool metaLoading() const;

  TableReport* report() const { return report_; }
  ReportTabs* tabs() const { return tabs_; }
  ReportFilter* categoryFilter() const { return category_; }
  ReportFilter* brandFilter() const { return brand_; }
  ReportFilter* statusFilter() const { return status_; }
  ReportFilter* unitFilter() const { return unit_; }
  ReportFilter* supplierFilter() const { return supplier_; }
  // The card's body: the progress indicator while the lists load, then the form.
  QStackedWidget* body() const { return body_; }

 private:
  void applyLists(const ProductReport::FilterLists& lists);
  void refresh();

  AuthService& auth_;
  TableReport* report_;
  ReportTabs* tabs_;
  ReportFilter* category_;
  ReportFilter* brand_;
  ReportFilter* status_;
  ReportFilter* unit_;
  ReportFilter* supplier_;
  QStackedWidget* body_;
  QWidget* progress_;
  QWidget* form_;
};
