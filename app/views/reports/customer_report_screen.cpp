/*
 * Builds the customer report page from a tab strip, two date fields and a TableReport that fetches
 * and shows the rows. The tabs and dates hold the choices, and the report reads them through its
 * query callback when a run starts. Changing a date runs nothing, while changing the tab reruns a
 * report that has run before.
 */
#include "views/reports/customer_report_screen.h"

#include "core/async.h"
#include "core/clock.h"
#include "ui/page_scaffold.h"

#include <QVBoxLayout>

CustomerReportScreen::CustomerReportScreen(const PageContext& context, QWidget* parent) : QWidget(parent) {
  // Read once, so the default start and the end are worked out from the same day.
  const QDate today = Clock::now().date();
  report_ = new TableReport(context.auth, this,
                            {ReportPaths::customers, ReportTexts::datePrompt, CustomerReport::labels(),
                             &CustomerReport::cell, CustomerReport::exportCells});
  // Icons pair with tabs by position, so a change in the tabs' order needs the same change here.
  tabs_ = new ReportTabs(CustomerReport::tabs(),
                         {QStringLiteral("account_balance_wallet"), QStringLiteral("list"),
                          QStringLiteral("trending_up"), QStringLiteral("event_available"),
                          QStringLiteral("person_add"), QStringLiteral("card_giftcard"), QStringLiteral("poll")});
  dates_ = new ReportDates(CustomerReport::defaultFrom(today), today);
  report_->query = [this] { return CustomerReport::query(dates_->from(), dates_->to(), tabs_->current()); };
  // Before the first run a tab only chooses the next run's type.
  connect(tabs_, &ReportTabs::chosen, this, [this] {
    if (report_->run().ran()) startDetached(report_->generate());
  });

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* scaffold = new PageScaffold(CustomerReport::title, this);
  layout->addWidget(scaffold);
  back_ = scaffold->addBackButton(context.back);
  scaffold->setContent(tableReportBody({tabs_, dates_}, *report_));
}

QString CustomerReportScreen::type() const { return tabCode(CustomerReport::tabs(), tabs_->current()); }
