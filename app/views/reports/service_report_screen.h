// The service report: the service lines sold in a date range, narrowed by service, staff member,
// customer and payment type, whose choices come from the server first.
#pragma once

#include "ui/page_context.h"
#include "views/reports/report_parts.h"

#include <QStackedWidget>
#include <QWidget>

class ServiceReportScreen : public QWidget {
  Q_OBJECT
 public:
  explicit ServiceReportScreen(const PageContext& context, QWidget* parent = nullptr);

  QCoro::Task<void> loadMeta();
  // The reply's filter lists replace the drop-downs' items; absent, they are emptied.
  void applyFilters(const Json& reply);
  QCoro::Task<void> generate() { return report_->generate(); }
  ServiceReport::Filters filters() const;
  bool metaLoading() const;

  TableReport* report() const { return report_; }
  ReportDates* dates() const { return dates_; }
  ReportFilter* serviceFilter() const { return service_; }
  ReportFilter* staffFilter() const { return staff_; }
  ReportFilter* customerFilter() const { return customer_; }
  ReportFilter* paymentFilter() const { return payment_; }
  QStackedWidget* body() const { return body_; }

 private:
  void refresh();

  AuthService& auth_;
  TableReport* report_;
  ReportDates* dates_;
  ReportFilter* service_;
  ReportFilter* staff_;
  ReportFilter* customer_;
  ReportFilter* payment_;
  QStackedWidget* body_;
  QWidget* progress_;
  QWidget* form_;
};
