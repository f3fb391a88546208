// The customer reports: seven reports over a date range, one tab each.
#pragma once

#include "ui/page_context.h"
#include "views/reports/report_parts.h"

#include <QWidget>

class CustomerReportScreen : public QWidget {
  Q_OBJECT
 public:
  explicit CustomerReportScreen(const PageContext& context, QWidget* parent = nullptr);

  QCoro::Task<void> generate() { return report_->generate(); }
  // The code of the chosen tab, sent as "type".
  QString type() const;

  TableReport* report() const { return report_; }
  ReportTabs* tabs() const { return tabs_; }
  ReportDates* dates() const { return dates_; }
  QPushButton* backButton() const { return back_; }

 private:
  TableReport* report_;
  ReportTabs* tabs_;
  ReportDates* dates_;
  QPushButton* back_;
};
