// The pieces every report page is built from: the two date fields and their picker, the tab bar,
// the result area (prompt, progress, error, content, the closable no-results banner), and one
// table report's run, table, summary line and clipboard export.
#pragma once

#include "core/reports/report_frame.h"
#include "core/reports/report_pages.h"
#include "ui/form_kit.h"
#include "ui/json_table.h"
#include "ui/result_stack.h"

#include <QDate>
#include <QList>
#include <QPushButton>
#include <QStackedWidget>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class AuthService;
class FlowLayout;
class QFrame;
class QLabel;
class QTableView;
class QVBoxLayout;
class TextClipboard;

// "Başlangıç Tarihi" and "Bitiş Tarihi" side by side, each a field showing its day as
// "dd.MM.yyyy" that opens the date picker. The two days never limit each other.
class ReportDates : public QWidget {
  Q_OBJECT
 public:
  ReportDates(QDate from, QDate to, QWidget* parent = nullptr);
  QDate from() const { return from_; }
  QDate to() const { return to_; }
  QPushButton* fromField() const { return fromField_; }
  QPushButton* toField() const { return toField_; }
  // Opens the picker on the field's day (2020-01-01 up to a year from now); a chosen day replaces
  // it, a dismissed picker changes nothing. Nothing is run.
  QCoro::Task<void> pick(bool isFrom);

 private:
  void show();
  QDate from_;
  QDate to_;
  QPushButton* fromField_;
  QPushButton* toField_;
  bool picking_ = false;  // one picker at a time
};

// A row of tabs that scrolls sideways when the card is too narrow; with icons, underlined tabs.
class ReportTabs : public QWidget {
  Q_OBJECT
 public:
  ReportTabs(const QList<ReportTab>& tabs, const QStringList& icons, QWidget* parent = nullptr);
  int current() const { return current_; }
  int count() const { return int(tabs_.size()); }
  QPushButton* tab(int index) const { return tabs_.value(index); }

 signals:
  // Another tab was chosen (the choice has settled: there is no animation to wait for).
  void chosen(int index);

 private:
  QList<QPushButton*> tabs_;
  int current_ = 0;
};

// The result area, one state at a time in the frame's order: the grey prompt before the first
// run, the progress indicator, the error, the content, else the closable no-results banner.
class ReportResultArea : public QStackedWidget {
  Q_OBJECT
 public:
  ReportResultArea(QWidget* content, const QString& prompt, QWidget* parent = nullptr);
  void showView(ReportView view, const QString& error = QString());
  ReportView view() const { return view_; }
  // The view of the current state (the banner itself for the empty result).
  QWidget* shown() const;
  QLabel* promptLabel() const { return prompt_; }
  ResultStack* stack() const { return stack_; }
  EmptyResultBanner* banner() const { return stack_->banner(); }

 signals:
  void bannerClosed();

 private:
  ReportView view_ = ReportView::prompt;
  QLabel* prompt_;
  ResultStack* stack_;
};

// A labelled, compact drop-down over filter items. It keeps its value when a new list lacks it
// (the value is still sent); then no item is chosen and the hint shows.
class ReportFilter : public QWidget {
  Q_OBJECT
 public:
  ReportFilter(const QString& label, const QList<FilterItem>& items, const QString& hint = {},
               QWidget* parent = nullptr);
  void setItems(const QList<FilterItem>& items);
  QString value() const { return value_; }
  void setValue(const QString& value);
  // Picks the item with this text, as a user does.
  void choose(const QString& text);
  ElidingComboBox* box() const;
  QStringList itemTexts() const;

 signals:
  void changed(const QString& value);

 private:
  void showValue();
  ElidingComboBox* box_;
  QString value_;
};

// Bold texts that flow left to right and wrap: the summary line.
class SummaryLine : public QWidget {
  Q_OBJECT
 public:
  explicit SummaryLine(QWidget* parent = nullptr);
  void setTexts(const QStringList& texts);
  QStringList texts() const { return texts_; }

 private:
  FlowLayout* flow_;
  QStringList texts_;
};

// Puts the text on the clipboard and, while `page` is still there, says so for 4 seconds.
void copyReport(QWidget* page, TextClipboard& clipboard, const QString& text);

// The "Rapor Oluştur" and "Excel" buttons of a report page.
QPushButton* runReportButton(QWidget* parent = nullptr);
QPushButton* excelButton(QWidget* parent = nullptr);

// A report's data table: rows of `rowHeight`, nothing to select, and a vertical scroll bar only
// while its rows are more than it shows.
QTableView* reportTable(JsonTableModel* model, int rowHeight, QWidget* parent);

struct TableReportSpec {
  QString path;
  QString prompt;
  const LabelMap& labels;
  CellRule cell;
  ExportCells exportCells;
  // The summary line's texts; without it "label: cell" per entry.
  std::function<QStringList(const Json& summary)> summary = {};
  // Rows drawn on the light red ground (the product report's low stock), and the members it reads.
  std::function<bool(const Json& row)> tinted = {};
  std::vector<std::string> tintedReads = {};
  // "Excel" as a text button in the results, right after the summary line, instead of beside the
  // run button.
  bool excelInResults = false;
};

// One table report of a page: its run (a newer run drops an older one's reply), the result area
// with the summary line over the data table, and the export. The page lays out the buttons and
// the area where its Part puts them, and gives the query and what it keeps of a reply.
class TableReport : public QObject {
  Q_OBJECT
 public:
  static constexpr int kRowHeight = 40;
  static constexpr int kColumnWidth = 160;

  TableReport(AuthService& auth, QWidget* page, TableReportSpec spec);

  // The query of the next run.
  std::function<Query()> query;
  // The page's own parts of the newest reply (filter lists, status cards), and of its failure.
  std::function<void(const Json& reply)> takeReply;
  std::function<void()> takeFailure;

  QCoro::Task<void> generate();
  // Copies the table (nothing without rows).
  void exportExcel();
  QString exportedText() const;
  void closeBanner();

  using Run = ReportRun<std::shared_ptr<const ReportResult>>;
  const Run& run() const { return run_; }
  Run& run() { return run_; }
  bool hasRows() const;
  const ReportResult& result() const;

  QPushButton* runButton() const { return run_button_; }
  QPushButton* excelButton() const { return excel_; }
  ReportResultArea* area() const { return area_; }
  QTableView* table() const { return table_; }
  JsonTableModel* model() const { return model_; }
  SummaryLine* summaryLine() const { return summary_; }
  // The content's column (summary line, then the table), for a page's own parts in it.
  QVBoxLayout* contentColumn() const { return contentColumn_; }

 signals:
  // The state changed (a run started or ended, the banner closed).
  void refreshed();

 private:
  void refresh();
  void showResult();
  // How the rows of a reply with these columns read.
  std::shared_ptr<const TableRows::Shape> rowShape(const QStringList& columns) const;

  AuthService& auth_;
  QWidget* page_;
  TableReportSpec spec_;
  Run run_;
  QPushButton* run_button_;
  QPushButton* excel_;
  ReportResultArea* area_;
  QWidget* content_;
  QVBoxLayout* contentColumn_;
  SummaryLine* summary_;
  QTableView* table_;
  JsonTableModel* model_;
};

// The frame of the pages that lay out their own cards: "Geri Dön" (calling onBack), then a column
// that scrolls under it.
struct ScrollingReportFrame {
  QPushButton* back;
  QWidget* column;
  QVBoxLayout* rows;
};
ScrollingReportFrame scrollingReportFrame(QWidget* page, std::function<void()> onBack);
// A white card added to the column, with the pages' padding; its layout.
QVBoxLayout* addReportCard(const ScrollingReportFrame& frame, QFrame** card = nullptr);
// Labelled filters in a grid of `perRow` equal columns, in order (a null leaves its slot empty).
QWidget* filterGrid(const QList<QWidget*>& filters, int perRow);

// The card's body of a table report: the page's parts (tabs, filters, dates) in order, the row of
// "Rapor Oluştur" (the free width) and "Excel", then the result area in the remaining height.
QWidget* tableReportBody(const QList<QWidget*>& parts, TableReport& report);
