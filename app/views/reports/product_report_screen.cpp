/*
 * Builds the product report page: tabs and five filters choose the query of one TableReport, and
 * the server supplies the choices of four of the filters. The constructor starts loadMeta, which
 * shows a spinner until those lists arrive or fail. A report reply carries the lists too, so
 * either request may fill them. The report's run records whether the list load is still open, and
 * a load that was overtaken leaves the lists alone. refresh picks the spinner or the form from
 * that same run.
 */
#include "views/reports/product_report_screen.h"

#include "core/async.h"
#include "core/outcome.h"
#include "core/reports/reports_api.h"
#include "services/auth_service.h"
#include "theme/app_theme.h"
#include "ui/page_scaffold.h"
#include "ui/snack_bar.h"
#include "ui/spinner.h"
#include "ui/view_guard.h"

#include <QVBoxLayout>

ProductReportScreen::ProductReportScreen(const PageContext& context, QWidget* parent)
    : QWidget(parent), auth_(context.auth) {
  report_ = new TableReport(context.auth, this,
                            {ReportPaths::products, ReportTexts::filterPrompt, ProductReport::labels(),
                             &ProductReport::cell, ProductReport::exportCells, &ProductReport::summaryTexts,
                             &ProductReport::isLowStock, ProductReport::lowStockReads});
  tabs_ = new ReportTabs(ProductReport::tabs(), {});
  category_ = new ReportFilter(QStringLiteral("Ürün Kategorisi"), filterItems(Json::array(), "name"));
  brand_ = new ReportFilter(QStringLiteral("Marka"), filterItems(Json::array(), "name"));
  status_ = new ReportFilter(QStringLiteral("Ürün Durumu"), ProductReport::statusItems());
  unit_ = new ReportFilter(QStringLiteral("Birim"), ProductReport::unitItems({}));
  supplier_ = new ReportFilter(QStringLiteral("Tedarikçi"), filterItems(Json::array(), "name"));
  category_->setObjectName(QStringLiteral("categoryFilter"));
  brand_->setObjectName(QStringLiteral("brandFilter"));
  status_->setObjectName(QStringLiteral("statusFilter"));
  unit_->setObjectName(QStringLiteral("unitFilter"));
  supplier_->setObjectName(QStringLiteral("supplierFilter"));

  report_->query = [this] { return ProductReport::query(tabs_->current(), filters()); };
  // Every reply brings the filter lists again; an absent "filters" empties them.
  report_->takeReply = [this](const Json& reply) {
    applyLists(ProductReport::filterLists(reply));
    report_->run().endFilterLists();
  };
  connect(tabs_, &ReportTabs::chosen, this, [this] {
    if (report_->run().ran()) startDetached(report_->generate());
  });
  // generate calls takeReply before this signal is emitted, so an accepted reply has already ended
  // the list load when refresh picks the page.
  connect(report_, &TableReport::refreshed, this, &ProductReportScreen::refresh);

  // Three drop-downs a row; the second row keeps their widths with an empty third slot.
  QWidget* filters = filterGrid({category_, brand_, status_, unit_, supplier_, nullptr}, 3);

  body_ = new QStackedWidget;
  progress_ = makeCentredSpinner(body_);
  form_ = tableReportBody({tabs_, filters}, *report_);
  body_->addWidget(progress_);
  body_->addWidget(form_);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* scaffold = new PageScaffold(ProductReport::title, this);
  layout->addWidget(scaffold);
  scaffold->addBackButton(context.back);
  scaffold->setContent(body_);
  // The report's first refreshed signal was emitted in its own constructor, before the connection
  // above, so the starting page is picked here.
  refresh();
  startDetached(loadMeta());
}

bool ProductReportScreen::metaLoading() const { return report_->run().filterListsOut(); }

QString ProductReportScreen::type() const { return tabCode(ProductReport::tabs(), tabs_->current()); }

// The order carries the meaning: category, brand, status, unit, supplier. Each value is a plain
// string, so a swapped pair would compile and filter by the wrong thing.
ProductReport::Filters ProductReportScreen::filters() const {
  return {category_->value(), brand_->value(), status_->value(), unit_->value(), supplier_->value()};
}

// Leaves out status_, whose choices do not come from the reply. setItems keeps each filter's
// value, so a chosen brand that the new list lacks is still sent.
void ProductReportScreen::applyLists(const ProductReport::FilterLists& lists) {
  category_->setItems(filterItems(lists.categories, "name"));
  brand_->setItems(filterItems(lists.brands, "name"));
  unit_->setItems(ProductReport::unitItems(lists.units));
  supplier_->setItems(filterItems(lists.suppliers, "name"));
}

void ProductReportScreen::refresh() {
  body_->setCurrentWidget(report_->run().filterListsLoading() ? progress_ : form_);
}

QCoro::Task<void> ProductReportScreen::loadMeta() {
  report_->run().beginFilterLists();
  refresh();
  QCoro::Task<Json> fetching =
      ReportsApi::fetch(auth_.client(), this, ReportPaths::products, ProductReport::metaQuery());
  Outcome<Json> reply = co_await awaiting(this, outcomeOf(std::move(fetching)));
  // Called on failure as well, so that the spinner gives way to the form in both cases.
  const bool taken = report_->run().endFilterLists();
  if (reply) {
    // A run that ended first has brought newer lists.
    if (taken) applyLists(ProductReport::filterLists(*reply));
  } else {
    // The form still offers "Tümü"; the reason is told once.
    SnackBar::show(this, *reply.failure);
  }
  refresh();
}
