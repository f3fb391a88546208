/*
 * Fetches commission figures for a date range and one tab's kind, and shows them as a summary, a
 * table per staff member and a list of sale lines. All of the request's state lives in run_:
 * generate moves it on, refresh derives the buttons and the visible view from it, and showResult
 * copies its result into the widgets. Overlapping requests are told apart by the number that begin
 * hands out, so a late answer to an older request changes nothing on screen. The export works from
 * the result already held and sends no request.
 */
#include "views/reports/staff_commission_report_screen.h"

#include "core/async.h"
#include "core/clock.h"
#include "core/outcome.h"
#include "core/reports/reports_api.h"
#include "services/auth_service.h"
#include "theme/app_theme.h"
#include "ui/buttons.h"
#include "ui/card.h"
#include "ui/clipboard.h"
#include "ui/containers.h"
#include "ui/label.h"
#include "ui/record_list.h"
#include "ui/view_guard.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Fixed, so that the amounts start at the same place in each row whatever their length.
constexpr int kAmountWidth = 140;

// Heads and cells are paired by index: column i shows entry i of staffCells, so both lists must
// keep the same order. The index is captured by value because the lambdas outlive the loop. Column
// 0 is 220 wide and stretches; the others are 120.
QList<Column> commissionColumns() {
  QList<Column> columns;
  const auto& heads = CommissionReport::staffColumns();
  for (int i = 0; i < heads.size(); ++i)
    columns.append(Column{.header = heads[i].header,
                          .shown = [i](const Json& row) { return CommissionReport::staffCells(row).value(i); },
                          .width = i == 0 ? 220 : 120,
                          .stretch = i == 0,
                          .alignRight = heads[i].numeric});
  return columns;
}

// Item name in bold over "staff · Fatura #id · date"; the sale and, in bold blue, the commission
// one above the other at the right.
RowLayout lineRows() {
  // The part builders hold on to this palette and run after the function has returned, so it must
  // outlive the list that uses them.
  const auto& c = AppTheme::light();
  return {.columns = {
              {.flow = RowSlot::stacked,
               .spacing = 3,
               .parts =
                   [&c](const Json& line) {
                     const CommissionReport::LineTile tile = CommissionReport::lineTile(line);
                     return QList<RowPart>{
                         RowParts::text(tile.title, AppTheme::font(AppTheme::Type::body, QFont::Bold), c.text, false),
                         RowParts::text(tile.subtitle, AppTheme::font(AppTheme::Type::label), c.mutedText, false)};
                   }},
              {.width = RowSlot::fixed,
               .size = kAmountWidth,
               .gap = AppTheme::Space::lg,
               .flow = RowSlot::stacked,
               .spacing = 3,
               .parts =
                   [&c](const Json& line) {
                     const CommissionReport::LineTile tile = CommissionReport::lineTile(line);
                     return QList<RowPart>{
                         RowParts::text(tile.sales, AppTheme::font(AppTheme::Type::label), c.mutedText, false),
                         RowParts::text(tile.commission, AppTheme::font(AppTheme::Type::body, QFont::Bold), c.primary,
                                        false)};
                   }},
          }};
}

}  // namespace

StaffCommissionReportScreen::StaffCommissionReportScreen(const PageContext& context, QWidget* parent)
    : QWidget(parent), auth_(context.auth) {
  using namespace AppTheme;
  const QDate today = Clock::now().date();
  dates_ = new ReportDates(CommissionReport::defaultFrom(today), today);
  tabs_ = new ReportTabs(CommissionReport::tabs(), {});
  run_button_ = runReportButton();
  excel_ = ::excelButton();
  connect(run_button_, &QPushButton::clicked, this, [this] { startDetached(generate()); });
  connect(excel_, &QPushButton::clicked, this, &StaffCommissionReportScreen::exportExcel);
  // Before the first run a tab only sets the kind for the next request; after it, choosing a tab
  // fetches again at once, so the results match the tab.
  connect(tabs_, &ReportTabs::chosen, this, [this] {
    if (run_.ran()) startDetached(generate());
  });

  // Everything under the way back scrolls together.
  const ScrollingReportFrame frame = scrollingReportFrame(this, context.back);
  back_ = frame.back;
  frame.rows->addWidget(headingLabel(CommissionTexts::title, frame.column));
  QVBoxLayout* form = addReportCard(frame);
  form->addWidget(dates_);
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(Space::md);
  buttons->addWidget(run_button_, 1);
  buttons->addWidget(excel_);
  form->addLayout(buttons);

  // The results: the summary box, the staff table and the lines, each list scrolling by itself
  // inside the fixed height, the two sharing what the summary leaves.
  auto* content = new QWidget;
  auto* parts = new QVBoxLayout(content);
  parts->setContentsMargins(0, 0, 0, 0);
  parts->setSpacing(Space::md);
  auto* summaryBox = new QFrame(content);
  summaryBox->setProperty("role", QStringLiteral("card"));
  summaryBox->setObjectName(QStringLiteral("commissionSummary"));
  auto* summaryRow = new QHBoxLayout(summaryBox);
  summaryRow->setContentsMargins(Space::lg, Space::md, Space::lg, Space::md);
  summaryRow->setSpacing(Space::xxl);
  // The labels start empty and are filled by index in showResult. Three labels mean at most three
  // summary texts are shown; a further one would need its own label here. The third is set in
  // bold.
  for (int i = 0; i < 3; ++i) {
    QLabel* text = plainLabel(QString(), summaryBox);
    if (i == 2) text->setFont(AppTheme::font(Type::body, QFont::Bold));
    summaryRow->addWidget(text);
    summary_.append(text);
  }
  summaryRow->addStretch(1);
  parts->addWidget(summaryBox);
  QLabel* staffHeading = plainLabel(CommissionTexts::staffHeading, content);
  staffHeading->setFont(AppTheme::font(Type::body, QFont::Bold));
  parts->addWidget(staffHeading);
  staffModel_ = new JsonTableModel(commissionColumns(), this);
  staffTable_ = reportTable(staffModel_, kRowHeight, content);
  staffTable_->setObjectName(QStringLiteral("staffTable"));
  parts->addWidget(staffTable_, 1);
  QLabel* linesHeading = plainLabel(CommissionTexts::linesHeading, content);
  linesHeading->setFont(AppTheme::font(Type::body, QFont::Bold));
  parts->addWidget(linesHeading);
  lines_ = new RecordListView(content);
  lines_->setObjectName(QStringLiteral("commissionLines"));
  lines_->setRowLayout(lineRows());
  parts->addWidget(lines_, 1);

  QFrame* resultCard = nullptr;
  QVBoxLayout* results = addReportCard(frame, &resultCard);
  results->addWidget(tabs_);
  area_ = new ReportResultArea(content, CommissionTexts::prompt, resultCard);
  area_->setObjectName(QStringLiteral("reportResults"));
  area_->setFixedHeight(kResultHeight);
  // The closing is recorded in run_ and not done to the widget directly, because refresh works out
  // the view from run_ each time.
  connect(area_, &ReportResultArea::bannerClosed, this, [this] {
    run_.closeBanner();
    refresh();
  });
  results->addWidget(area_);
  frame.rows->addStretch(1);
  refresh();
}

// The tabs report a position; it is turned into a code through the same list the tabs were built
// from, so the two orders cannot drift apart.
QString StaffCommissionReportScreen::type() const { return tabCode(CommissionReport::tabs(), tabs_->current()); }

// Read back from the labels, so this gives what is on screen and not what run_ holds at the
// moment.
QStringList StaffCommissionReportScreen::summaryTexts() const {
  QStringList out;
  for (const QLabel* label : summary_) out << label->text();
  return out;
}

// Must follow each change of run_, as nothing else updates the buttons and the view. The run
// button is off during a request, but a tab change can still start another one, which generate has
// to cope with.
void StaffCommissionReportScreen::refresh() {
  run_button_->setEnabled(!run_.loading());
  excel_->setEnabled(CommissionReport::canExport(run_.result()));
  area_->showView(reportView(run_.ran(), run_.loading(), run_.error().has_value(), !run_.result().rows.empty(),
                             run_.bannerClosed()),
                  run_.error().value_or(QString()));
}

void StaffCommissionReportScreen::showResult() {
  const CommissionResult& result = run_.result();
  const QStringList texts = CommissionReport::summaryTexts(result);
  for (int i = 0; i < summary_.size(); ++i) summary_[i]->setText(texts.value(i));
  // The model gets its own constant copy of the rows, so a later change of the result in run_ does
  // not alter records the table is showing.
  staffModel_->setRecords(std::make_shared<const Json>(result.rows));
  // The table is no taller than its rows; with more rows than half the room holds, it and the lines
  // share the room.
  const int rows = qMax(1, int(result.rows.size()));
  // With 5 rows the limit is the header plus 5 * 36 + 2 = 182 pixels; an empty result counts as
  // one row, giving the header plus 38. Without the limit, the table would take half the room even
  // for a single row.
  staffTable_->setMaximumHeight(staffTable_->horizontalHeader()->sizeHint().height() + rows * kRowHeight + 2);
  lines_->setRecords(result.lines);
}

QCoro::Task<void> StaffCommissionReportScreen::generate() {
  // Taken before the wait, this number ties the answer to its request; finish and fail use it to
  // tell whether a newer run has begun since.
  const int number = run_.begin();
  refresh();
  // Built before the wait, so dates or tabs changed during the request do not affect it.
  const Query query = CommissionReport::query(dates_->from(), dates_->to(), tabs_->current());
  Outcome<Json> reply = co_await awaiting(
      this, outcomeOf(ReportsApi::fetch(auth_.client(), this, ReportPaths::staffCommission, query)));
  const bool newest = reply ? run_.finish(number, CommissionReport::read(*reply)) : run_.fail(number, *reply.failure);
  // An outdated answer leaves the screen alone, as the newer run will draw its own.
  if (!newest) co_return;
  // Reached after a failure too, so the summary, table and lines agree with run_.result() however
  // the request ended.
  showResult();
  refresh();
}

void StaffCommissionReportScreen::exportExcel() {
  // Exports the result held by run_, even if the dates have been changed since it was fetched.
  copyReport(this, systemClipboard(), CommissionReport::exportText(run_.result()));
}
