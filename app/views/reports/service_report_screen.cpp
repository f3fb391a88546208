/*
 * Lays out a report page whose four drop-downs and date range feed a TableReport through two
 * callbacks: query gathers the current choices for a request, and takeReply refills the drop-downs
 * from the reply. The choices are also fetched once at construction by loadMeta, while a spinner
 * takes the place of the form. Which of the two shows is not stored here: refresh derives it from
 * the run's filter-list state, so a change of that state has to be followed by a refresh.
 */
#include "views/reports/service_report_screen.h"

#include "core/async.h"
#include "core/clock.h"
#include "core/outcome.h"
#include "core/reports/reports_api.h"
#include "services/auth_service.h"
#include "theme/app_theme.h"
#include "ui/page_scaffold.h"
#include "ui/snack_bar.h"
#include "ui/spinner.h"
#include "ui/view_guard.h"

#include <QVBoxLayout>

ServiceReportScreen::ServiceReportScreen(const PageContext& context, QWidget* parent)
    : QWidget(parent), auth_(context.auth) {
  const QDate today = Clock::now().date();
  report_ = new TableReport(context.auth, this,
                            {ReportPaths::services, ReportTexts::filterPrompt, ServiceReport::labels(),
                             &ServiceReport::cell, ServiceReport::exportCells});
  dates_ = new ReportDates(today, today);
  // The drop-downs are first built from empty lists, so they exist with whatever entries the
  // helpers add by themselves before the server has answered.
  const ServiceReport::FilterLists none;
  service_ = new ReportFilter(QStringLiteral("Hizmet"), filterItems(none.services, "name"),
                              QStringLiteral("Hizmet seçiniz..."));
  staff_ = new ReportFilter(QStringLiteral("Personel"), filterItems(none.staff, "full_name"),
                            QStringLiteral("Personel seçiniz..."));
  customer_ = new ReportFilter(QStringLiteral("Müşteri"), ServiceReport::customerItems(none.customers),
                               QStringLiteral("Müşteri seçiniz..."));
  payment_ = new ReportFilter(QStringLiteral("Ödeme Tipi"), ServiceReport::paymentItems(none.paymentMethods),
                              QStringLiteral("Ödeme tipi seçiniz..."));
  service_->setObjectName(QStringLiteral("serviceFilter"));
  staff_->setObjectName(QStringLiteral("staffFilter"));
  customer_->setObjectName(QStringLiteral("customerFilter"));
  payment_->setObjectName(QStringLiteral("paymentFilter"));

  // The controls are read when the callback runs, not here, so each request takes the dates and
  // choices as they stand at that moment.
  report_->query = [this] { return ServiceReport::query(dates_->from(), dates_->to(), filters()); };
  report_->takeReply = [this](const Json& reply) { applyFilters(reply); };

  QWidget* filters = filterGrid({service_, staff_, customer_, payment_}, 2);

  body_ = new QStackedWidget;
  progress_ = makeCentredSpinner(body_);
  form_ = tableReportBody({filters, dates_}, *report_);
  body_->addWidget(progress_);
  body_->addWidget(form_);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* scaffold = new PageScaffold(ServiceReport::title, this);
  layout->addWidget(scaffold);
  scaffold->addBackButton(context.back);
  scaffold->setContent(body_);
  refresh();
  // Last, because it works on the report, the drop-downs and the stacked pages, which must all
  // exist by then.
  startDetached(loadMeta());
}

// The values go in by position, so their order has to match the fields of Filters.
ServiceReport::Filters ServiceReportScreen::filters() const {
  return {service_->value(), staff_->value(), customer_->value(), payment_->value()};
}

void ServiceReportScreen::applyFilters(const Json& reply) {
  const ServiceReport::FilterLists lists = ServiceReport::filterLists(reply);
  service_->setItems(filterItems(lists.services, "name"));
  staff_->setItems(filterItems(lists.staff, "full_name"));
  customer_->setItems(ServiceReport::customerItems(lists.customers));
  payment_->setItems(ServiceReport::paymentItems(lists.paymentMethods));
}

bool ServiceReportScreen::metaLoading() const { return report_->run().filterListsOut(); }

// The form shows once the lists have answered, whatever a run does meanwhile.
void ServiceReportScreen::refresh() { body_->setCurrentWidget(metaLoading() ? progress_ : form_); }

QCoro::Task<void> ServiceReportScreen::loadMeta() {
  // Marked before refresh, which asks metaLoading; the other way round the form would stay up
  // during the fetch.
  report_->run().beginFilterLists();
  refresh();
  QCoro::Task<Json> fetching =
      ReportsApi::fetch(auth_.client(), this, ReportPaths::services, ServiceReport::metaQuery());
  Outcome<Json> reply = co_await awaiting(this, outcomeOf(std::move(fetching)));
  // Ended before the outcome is looked at, so the closing refresh brings the form back after a
  // failure as well.
  report_->run().endFilterLists();
  if (reply)
    applyFilters(*reply);
  else
    SnackBar::show(this, *reply.failure);  // the form still offers "Tümü" and the own payment types
  refresh();
}
