/*
 * Shows invoices by status for a date range, with one card per status above the report's own
 * results. TableReport runs the request and calls back: query reads the dates and the date type,
 * takeReply refills the date types and the cards, and takeFailure empties the cards. Its refreshed
 * signal leads to refresh, which swaps the opening hint for the result card once a run has begun.
 * cards_ is the source for showCards, so it has to be set before that call.
 */
#include "views/reports/status_report_screen.h"

#include "core/clock.h"
#include "theme/app_theme.h"
#include "ui/buttons.h"
#include "ui/card.h"
#include "ui/containers.h"
#include "ui/flow_layout.h"
#include "ui/label.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

StatusReportScreen::StatusReportScreen(const PageContext& context, QWidget* parent) : QWidget(parent) {
  using namespace AppTheme;
  const QDate today = Clock::now().date();
  // The prompt can stay empty because the result card is hidden until there is a run; hint_ fills
  // that time instead.
  report_ = new TableReport(context.auth, this,
                            {.path = ReportPaths::status,
                             .prompt = QString(),
                             .labels = StatusReport::labels(),
                             .cell = &StatusReport::cell,
                             .exportCells = StatusReport::exportCells,
                             .excelInResults = true});
  dates_ = new ReportDates(today, today);
  dateType_ = new ReportFilter(StatusReport::dateTypeLabel, StatusReport::dateTypeItems(StatusReport::defaultDateTypes()));
  dateType_->setObjectName(QStringLiteral("dateTypeFilter"));
  dateType_->setValue(StatusReport::defaultDateType);

  report_->query = [this] { return StatusReport::query(dates_->from(), dates_->to(), dateType_->value()); };
  report_->takeReply = [this](const Json& reply) {
    dateType_->setItems(StatusReport::dateTypeItems(StatusReport::dateTypes(reply)));
    cards_ = StatusReport::statusCards(reply);
    showCards();
  };
  // Without this, the cards of an earlier run would stay above the results of a failed one.
  report_->takeFailure = [this] {
    cards_.clear();
    showCards();
  };
  connect(report_, &TableReport::refreshed, this, &StatusReportScreen::refresh);

  const ScrollingReportFrame frame = scrollingReportFrame(this, context.back);
  back_ = frame.back;
  QWidget* column = frame.column;
  QVBoxLayout* form = addReportCard(frame);
  form->addWidget(headingLabel(StatusReport::title, column));
  form->addWidget(dates_);
  form->addWidget(dateType_);
  form->addWidget(report_->runButton());

  hint_ = new EmptyResultBanner(StatusReport::hint, true, column, ButtonTone::amber);
  hint_->setObjectName(QStringLiteral("statusHint"));
  // Closing is kept as a flag since refresh decides the hint's visibility anew each time; merely
  // hiding it would be undone by the next refresh before a run.
  connect(hint_, &EmptyResultBanner::closed, this, [this] {
    hintClosed_ = true;
    refresh();
  });
  frame.rows->addWidget(hint_);

  // The status cards head the results, above the summary line.
  cardsView_ = new QWidget;
  auto* cardsColumn = new QVBoxLayout(cardsView_);
  cardsColumn->setContentsMargins(0, 0, 0, 0);
  cardsColumn->setSpacing(Space::md);
  QLabel* heading = plainLabel(StatusReport::cardsHeading, cardsView_);
  heading->setFont(AppTheme::font(Type::bodyLarge, QFont::Bold));
  cardsColumn->addWidget(heading);
  auto* flowHolder = new QWidget(cardsView_);
  cardsFlow_ = new FlowLayout(flowHolder, Space::md, Space::md);
  cardsFlow_->setContentsMargins(0, 0, 0, 0);
  cardsColumn->addWidget(flowHolder);
  report_->contentColumn()->insertWidget(0, cardsView_);

  QVBoxLayout* results = addReportCard(frame, &resultCard_);
  resultCard_->setObjectName(QStringLiteral("statusResultCard"));
  resultCard_->setFixedHeight(kResultHeight);
  results->addWidget(report_->area());
  frame.rows->addStretch(1);

  // Both are called once by hand to set the opening state: no cards, and the hint in place of the
  // result card.
  showCards();
  refresh();
}

// Rebuilds the cards from cards_ instead of updating them, so the old ones are cleared first or
// they would pile up with each reply. With no cards the whole block is hidden, its heading
// included.
void StatusReportScreen::showCards() {
  using namespace AppTheme;
  clearLayout(cardsFlow_);
  for (const StatusReport::StatusCard& entry : cards_) {
    QFrame* card = makeCard();
    card->setFixedWidth(kCardWidth);
    auto* lines = new QVBoxLayout(card);
    lines->setContentsMargins(Space::lg, Space::md, Space::lg, Space::md);
    lines->setSpacing(Space::xxs);
    QLabel* label = plainLabel(entry.label, card);
    label->setFont(AppTheme::font(Type::body, QFont::Bold));
    lines->addWidget(label);
    lines->addWidget(plainLabel(entry.count, card, QStringLiteral("secondary")));
    lines->addWidget(plainLabel(entry.total, card));
    cardsFlow_->addWidget(card);
  }
  cardsView_->setVisible(!cards_.isEmpty());
}

void StatusReportScreen::refresh() {
  const bool ran = report_->run().ran();
  // The hint needs both conditions: it goes with the first run and, once closed, does not come
  // back on this screen.
  hint_->setVisible(!ran && !hintClosed_);
  resultCard_->setVisible(ran);
}
