/*
 * Runs a counter sale: typed text becomes a product search, a chosen result goes into the cart,
 * and a payment tile starts the server calls. Everything shown is redrawn by refresh() from
 * state_, so handlers change the state first and refresh afterwards. Searches are numbered, so
 * that replies arriving out of order cannot overwrite newer results. The frame's cart area has to
 * exist before the first refresh(), which fills its total and error labels.
 */
#include "views/sales/retail_sale_dialog.h"

#include "core/async.h"
#include "core/outcome.h"
#include "services/auth_service.h"
#include "theme/app_theme.h"
#include "ui/form_kit.h"
#include "ui/label.h"
#include "ui/list_chooser.h"
#include "ui/modal.h"
#include "ui/view_guard.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

RetailSaleDialog::RetailSaleDialog(AuthService& auth, QWidget* parent)
    : SaleDialogFrame(SaleTexts::retailTitle, QSize(820, 520), false, parent), auth_(auth) {
  setObjectName(QStringLiteral("retailSaleDialog"));
  QVBoxLayout* column = leftColumn();

  search_ = new QLineEdit;
  search_->setObjectName(QStringLiteral("productSearch"));
  search_->setPlaceholderText(SaleTexts::productHint);
  search_->addAction(AppTheme::icon(QStringLiteral("search"), AppTheme::light().mutedText, 18),
                     QLineEdit::LeadingPosition);
  // Every change searches at once; Enter searches the text again.
  connect(search_, &QLineEdit::textEdited, this, [this](const QString& text) { startDetached(search(text)); });
  connect(search_, &QLineEdit::returnPressed, this, [this] { startDetached(search(search_->text())); });
  column->addWidget(labelledField(SaleTexts::productLabel, true, search_));

  results_ = resultsList("productResults", kResultsMaxHeight);
  connect(results_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { addProduct(results_->row(item)); });
  connect(results_, &QListWidget::itemActivated, this,
          [this](QListWidgetItem* item) { addProduct(results_->row(item)); });
  column->addWidget(results_);
  column->addSpacing(AppTheme::Space::md);
  emptyCart_ = plainLabel(SaleTexts::emptyCart, nullptr, QStringLiteral("secondary"));
  emptyCart_->setObjectName(QStringLiteral("emptyCart"));
  column->addWidget(emptyCart_);
  // The state may refuse to remove a line; only a real change is redrawn.
  addCartArea([this](int line) {
    if (state_.removeLine(line)) refresh();
  });

  addInfoBanner(SaleTexts::retailInfo, false, BannerPlace::bottom, [this] { state_.infoClosed = true; });
  connect(paymentPanel(), &PaymentPanel::payRequested, this, [this](const QString& method) { startDetached(pay(method)); });
  keepEnterFromButtons(this);
  refresh();
}

// Rows are added in the order of state_.results, which lets addProduct() use a list row directly
// as an index into that array.
void RetailSaleDialog::refresh() {
  results_->clear();
  for (const Json& product : state_.results) {
    const CatalogueHit hit = productHit(product);
    ListRows::add(results_, hit.name, hit.stockText);
  }
  // Measured after the rows are in, since the height is the sum of their size hints.
  fitResults(results_);

  QList<CartLine> lines;
  for (const SaleLine& line : state_.cart) lines.append({json::text(line.name), line.quantityText()});
  showCart(lines, !state_.cartLocked());
  emptyCart_->setVisible(state_.cart.isEmpty());
  search_->setEnabled(!state_.cartLocked());
  refreshFrame(state_.payment.busy(), state_.total(), state_.payment.error());
}

// The text is taken by value because the coroutine outlives the signal that passed it.
QCoro::Task<void> RetailSaleDialog::search(QString text) {
  // Taken before the text is checked, so clearing the field also outdates a running search. If
  // "ab" got number 1 and "abc" number 2, a late reply to 1 is dropped below.
  const int number = state_.searches.next();
  const std::optional<Query> query = SaleCart::searchQuery(text);
  if (!query) {
    state_.results = Json::array();
    refresh();
    co_return;
  }
  const Outcome<Json> reply =
      co_await awaiting(this, outcomeOf(auth_.client().get(this, QStringLiteral("/products"), query)));
  if (!state_.searches.isNewest(number)) co_return;
  // A failed search borrows the payment's error, the one text refreshFrame() displays.
  if (reply)
    state_.productsFound(*reply);
  else
    state_.payment.setError(*reply.failure);
  refresh();
}

void RetailSaleDialog::addProduct(int resultRow) {
  if (resultRow < 0 || resultRow >= int(state_.results.size())) return;
  // A copy, since a reference into results would not survive the state changing that array.
  const Json product = state_.results[size_t(resultRow)];
  if (!state_.addProduct(product)) return;
  state_.searches.next();  // a reply still on its way no longer fills the list
  // clear() does not emit textEdited, so no new search starts here.
  search_->clear();
  refresh();
}

QCoro::Task<void> RetailSaleDialog::pay(QString method) {
  const bool started = state_.pay(method);
  // Shows the state's answer in both cases, before any server call is made.
  refresh();
  if (!started) co_return;
  QCoro::Task<bool> paying = SaleRun::pay(this, auth_, state_, [this] { refresh(); });
  const bool paid = co_await awaiting(this, std::move(paying));
  if (paid && isVisible()) accept();
}

QCoro::Task<bool> showRetailSaleDialog(AuthService& auth, QWidget* parent) {
  co_return co_await awaiting(parent, openModalOnce(new RetailSaleDialog(auth, parent)));
}
