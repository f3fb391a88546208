// The staff commission report: per staff member what was sold of one kind and the commission it
// earned, with the sale lines behind it; both copied to the clipboard.
#pragma once

#include "core/reports/commission_report.h"
#include "ui/page_context.h"
#include "views/reports/report_parts.h"

#include <QWidget>

class QFrame;
class QLabel;
class RecordListView;

class StaffCommissionReportScreen : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kResultHeight = 420;
  static constexpr int kRowHeight = 36;

  explicit StaffCommissionReportScreen(const PageContext& context, QWidget* parent = nullptr);

  QCoro::Task<void> generate();
  void exportExcel();
  QString type() const;

  using Run = ReportRun<CommissionResult>;
  const Run& run() const { return run_; }
  ReportDates* dates() const { return dates_; }
  ReportTabs* tabs() const { return tabs_; }
  QPushButton* runButton() const { return run_button_; }
  QPushButton* excelButton() const { return excel_; }
  ReportResultArea* area() const { return area_; }
  QStringList summaryTexts() const;
  JsonTableModel* staffModel() const { return staffModel_; }
  QTableView* staffTable() const { return staffTable_; }
  RecordListView* lines() const { return lines_; }
  QPushButton* backButton() const { return back_; }

 private:
  void refresh();
  void showResult();

  AuthService& auth_;
  Run run_;
  ReportDates* dates_;
  ReportTabs* tabs_;
  QPushButton* run_button_;
  QPushButton* excel_;
  ReportResultArea* area_;
  QList<QLabel*> summary_;
  JsonTableModel* staffModel_;
  QTableView* staffTable_;
  RecordListView* lines_;
  QPushButton* back_;
};
