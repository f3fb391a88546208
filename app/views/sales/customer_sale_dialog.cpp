/*
 * Lets the user pick or create a customer, fill a cart with services or products, and take the
 * payment. What the user has chosen lives in state_: handlers change it, then call refresh, which
 * redraws the widgets from it. Requests run as coroutines, and both searches take a number from a
 * counter in the state, so an answer counts only if no newer search has begun or retired it. The
 * customer search waits for a pause in typing, while the item search goes out with each edit. Once
 * the cart is locked, the date, staff and item controls are disabled.
 */
#include "views/sales/customer_sale_dialog.h"

#include "core/async.h"
#include "core/clock.h"
#include "core/outcome.h"
#include "core/server_time.h"
#include "services/auth_service.h"
#include "theme/app_theme.h"
#include "ui/buttons.h"
#include "ui/date_picker.h"
#include "ui/field_binder.h"
#include "ui/form_kit.h"
#include "ui/label.h"
#include "ui/list_chooser.h"
#include "ui/modal.h"
#include "ui/spinner.h"
#include "ui/view_guard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The captions' texts carry their own " *"; the kit's caption draws it in red.
QString withoutMark(const QString& caption) { return caption.endsWith(QStringLiteral(" *")) ? caption.chopped(2) : caption; }

}  // namespace

CustomerSaleDialog::CustomerSaleDialog(AuthService& auth, QWidget* parent)
    : SaleDialogFrame(SaleTexts::customerTitle, QSize(900, 600), true, parent),
      auth_(auth),
      state_(Clock::now().date()),
      debounce_(new QTimer(this)) {
  using namespace AppTheme;
  const auto& c = light();
  setObjectName(QStringLiteral("customerSaleDialog"));
  // Single-shot and restarted by each edit that wants a search, so only a pause of
  // kCustomerDebounceMs lets one go out.
  debounce_->setSingleShot(true);
  debounce_->setInterval(CustomerSaleDialogState::kCustomerDebounceMs);
  connect(debounce_, &QTimer::timeout, this, [this] { startDetached(searchCustomers(pendingQuery_)); });
  addInfoBanner(SaleTexts::customerInfo, true, BannerPlace::top, [this] { state_.infoClosed = true; });

  QVBoxLayout* column = leftColumn();
  column->addWidget(fieldCaption(SaleTexts::customerLabel, false));

  // The search, its results and the offer to create the customer typed.
  searchBox_ = new QWidget;
  auto* searchColumn = new QVBoxLayout(searchBox_);
  searchColumn->setContentsMargins(0, 0, 0, 0);
  searchColumn->setSpacing(Space::sm);
  auto* searchRow = new QHBoxLayout;
  searchRow->setSpacing(Space::md);
  customer_ = new QLineEdit;
  customer_->setObjectName(QStringLiteral("customerSearch"));
  customer_->setPlaceholderText(SaleTexts::customerHint);
  // textEdited fires for typing only. refresh sets this field's text from the state, and with
  // textChanged that would count as a new query.
  connect(customer_, &QLineEdit::textEdited, this, &CustomerSaleDialog::onCustomerQueryChanged);
  // Enter searches at once instead of after the pause.
  connect(customer_, &QLineEdit::returnPressed, this, [this] {
    // Only a search still waiting is brought forward; if the timer has already fired, that text
    // has been sent and Enter does nothing.
    if (debounce_->isActive()) {
      debounce_->stop();
      startDetached(searchCustomers(pendingQuery_));
    }
  });
  searchRow->addWidget(customer_, 1);
  searchSpinner_ = new Spinner(searchBox_, 16, c.primary);
  searchSpinner_->setObjectName(QStringLiteral("customerSpinner"));
  searchRow->addWidget(searchSpinner_);
  searchColumn->addLayout(searchRow);
  customerResults_ = resultsList("customerResults", CustomerSaleDialogState::kShownCustomers * 44);
  connect(customerResults_, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* item) { chooseCustomer(customerResults_->row(item)); });
  connect(customerResults_, &QListWidget::itemActivated, this,
          [this](QListWidgetItem* item) { chooseCustomer(customerResults_->row(item)); });
  searchColumn->addWidget(customerResults_);
  auto* offerEnd = new QWidget;
  offer_ = rowButton(iconLabel(QStringLiteral("person_add"), c.warningIcon, 18), QString(), offerEnd);
  offer_->setObjectName(QStringLiteral("newCustomerOffer"));
  setStyleProperty(offer_, "tone", QStringLiteral("warning"));
  // The button holds an icon label and a text label. The first one found is only a fallback; the
  // loop then takes the label without a pixmap, which is the one whose wording refresh replaces.
  offerText_ = offer_->findChild<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
  for (QLabel* label : offer_->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
    if (label->pixmap().isNull()) offerText_ = label;
  connect(offer_, &QPushButton::clicked, this, &CustomerSaleDialog::startNewCustomer);
  searchColumn->addWidget(offer_);
  column->addWidget(searchBox_);

  // The chosen or new customer.
  box_ = new CustomerCard(SaleTexts::phoneHint);
  phone_ = box_->phoneField();
  connect(box_, &CustomerCard::clearRequested, this, &CustomerSaleDialog::clearCustomer);
  // Keeps the state in step with typing; otherwise the next refresh would see a difference and put
  // the old phone text back.
  connect(box_, &CustomerCard::phoneEdited, this, [this](const QString& text) { state_.phoneText = text; });
  column->addWidget(box_);

  // Invoice date and staff member.
  auto* fields = new ResponsiveRow(420, Space::lg);
  date_ = fieldButton(QStringLiteral("event"));
  date_->setObjectName(QStringLiteral("invoiceDate"));
  connect(date_, &QPushButton::clicked, this, [this] { startDetached(pickDate()); });
  fields->addField(labelledField(withoutMark(SaleTexts::invoiceDate), true, date_));
  staff_ = new ElidingComboBox;
  staff_->setObjectName(QStringLiteral("staffChoice"));
  auto* binder = new FieldBinder(this);
  // The choice is bound to state_.staffId before the list is filled, which is why fillStaff has to
  // silence the box's signals.
  binder->choice(staff_, state_.staffId);
  fields->addField(labelledField(withoutMark(SaleTexts::staff), true, staff_));
  column->addWidget(fields);
  fillStaff();

  // The kind of item, its search and results.
  auto* chips = new QHBoxLayout;
  chips->setSpacing(Space::md);
  serviceChip_ = filterChip(SaleTexts::serviceChip);
  serviceChip_->setObjectName(QStringLiteral("serviceChip"));
  productChip_ = filterChip(SaleTexts::productChip);
  productChip_->setObjectName(QStringLiteral("productChip"));
  connect(serviceChip_, &QPushButton::clicked, this, [this] { setItemType(SaleItemType::service); });
  connect(productChip_, &QPushButton::clicked, this, [this] { setItemType(SaleItemType::product); });
  chips->addWidget(serviceChip_);
  chips->addWidget(productChip_);
  chips->addStretch(1);
  column->addLayout(chips);
  item_ = new QLineEdit;
  item_->setObjectName(QStringLiteral("itemSearch"));
  item_->addAction(AppTheme::icon(QStringLiteral("search"), c.mutedText, 18), QLineEdit::LeadingPosition);
  // Sent for each edit without a pause; searchItems drops answers that a later edit has overtaken.
  connect(item_, &QLineEdit::textEdited, this, [this](const QString& text) { startDetached(searchItems(text)); });
  connect(item_, &QLineEdit::returnPressed, this, [this] { startDetached(searchItems(item_->text())); });
  column->addWidget(item_);
  itemResults_ = resultsList("itemResults", CustomerSaleDialogState::kShownItems * 44);
  connect(itemResults_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { addItem(itemResults_->row(item)); });
  connect(itemResults_, &QListWidget::itemActivated, this,
          [this](QListWidgetItem* item) { addItem(itemResults_->row(item)); });
  column->addWidget(itemResults_);

  // The redraw is needed only if the state really removed the line.
  addCartArea([this](int line) {
    if (state_.removeLine(line)) refresh();
  });

  connect(paymentPanel(), &PaymentPanel::payRequested, this, [this](const QString& method) { startDetached(pay(method)); });
  keepEnterFromButtons(this);
  // refresh touches nearly all the widgets made above, so it can run only once they exist. The
  // staff list comes later and fills itself in when it arrives.
  refresh();
  startDetached(loadStaff());
}

// A search still waiting is given up with the dialog, since the timer's callback reads the
// dialog's members.
CustomerSaleDialog::~CustomerSaleDialog() { debounce_->stop(); }

void CustomerSaleDialog::fillStaff() {
  // Clearing and refilling moves the current index; with signals on, that would pass through the
  // binding and overwrite state_.staffId before it is read below.
  const QSignalBlocker quiet(staff_);
  staff_->clear();
  // The entry for no staff member is always at index 0 and carries no id; members without an id
  // are left out of the list.
  staff_->addItem(SaleTexts::noStaff);
  for (const Json& member : state_.staff)
    if (const auto id = json::id(member)) staff_->addItem(json::text(member, "full_name"), *id);
  // findData gives -1 when the chosen id is not among the entries, for example before the list has
  // loaded, and the box then shows entry 0.
  const int chosen = state_.staffId ? staff_->findData(*state_.staffId) : 0;
  staff_->setCurrentIndex(chosen < 0 ? 0 : chosen);
}

// Copies the state to the widgets and never the other way, so it can be called after any change. A
// chosen or new customer hides the search box, its spinner, results and offer, and shows the
// customer card instead.
void CustomerSaleDialog::refresh() {
  const bool chosenOrNew = state_.newCustomer || !state_.chosenCustomer.is_null();
  searchBox_->setVisible(!chosenOrNew);
  box_->setVisible(chosenOrNew);
  // Text is set only when it differs, because setText moves the cursor to the end, which would
  // disturb someone typing in the middle.
  if (customer_->text() != state_.customerText) customer_->setText(state_.customerText);
  if (phone_->text() != state_.phoneText) phone_->setText(state_.phoneText);
  searchSpinner_->setVisible(state_.searching && !chosenOrNew);

  customerResults_->clear();
  // Only the first kShownCustomers are listed, in the order of customerResults. Row i is therefore
  // record i, which chooseCustomer relies on; filtering or sorting here would select the wrong
  // customer.
  const int shownCustomers = std::min<int>(int(state_.customerResults.size()), CustomerSaleDialogState::kShownCustomers);
  for (int i = 0; i < shownCustomers; ++i) {
    const Json& found = state_.customerResults[size_t(i)];
    ListRows::add(customerResults_, json::text(found, "full_name"), json::text(found, "phone"));
  }
  fitResults(customerResults_);
  customerResults_->setVisible(shownCustomers > 0 && !chosenOrNew);
  const std::optional<QString> offer = state_.newCustomerOffer();
  offer_->setVisible(offer.has_value() && !chosenOrNew);
  if (offer && offerText_) offerText_->setText(*offer);

  box_->showCustomer(state_.customerBoxName(), !state_.newCustomer);
  box_->setLocked(state_.customerLocked());

  date_->setText(displayDate(state_.invoiceDate));
  date_->setEnabled(!state_.cartLocked());
  staff_->setEnabled(!state_.cartLocked());

  serviceChip_->setChecked(state_.itemType == SaleItemType::service);
  productChip_->setChecked(state_.itemType == SaleItemType::product);
  item_->setPlaceholderText(state_.itemType == SaleItemType::product ? SaleTexts::productHint : SaleTexts::serviceHint);
  item_->setEnabled(!state_.cartLocked());
  itemResults_->clear();
  const int shownItems = std::min<int>(int(state_.itemResults.size()), CustomerSaleDialogState::kShownItems);
  for (int i = 0; i < shownItems; ++i) {
    const Json& record = state_.itemResults[size_t(i)];
    // The records are read as products or services according to itemType alone, so itemResults
    // must not hold records of the other kind. As with customers, row i has to stay record i for
    // addItem.
    const CatalogueHit hit = state_.itemType == SaleItemType::product ? productHit(record) : serviceHit(record);
    ListRows::addWithTrailing(itemResults_, hit.name, hit.priceText);
  }
  fitResults(itemResults_);

  QList<CartLine> lines;
  for (const SaleLine& line : state_.cart) lines.append({json::text(line.name), line.typeText()});
  showCart(lines, !state_.cartLocked());
  refreshFrame(state_.payment.busy(), state_.total(), state_.payment.error());
}

// Runs once, from the constructor. A failure is shown in the payment area's error text, and the
// list is then refilled with whatever staff the state has.
QCoro::Task<void> CustomerSaleDialog::loadStaff() {
  const Outcome<Json> reply = co_await awaiting(this, outcomeOf(auth_.client().get(this, QStringLiteral("/staff"))));
  if (reply)
    state_.staffLoaded(*reply);
  else
    state_.payment.setError(*reply.failure);
  fillStaff();
  refresh();
}

void CustomerSaleDialog::onCustomerQueryChanged(const QString& text) {
  // Stopped before the state is asked: if the new text calls for no search, the one waiting for
  // the older text must not go out either.
  debounce_->stop();
  if (const std::optional<QString> q = state_.onCustomerQueryChanged(text)) {
    pendingQuery_ = *q;
    debounce_->start();
  }
  refresh();
}

// The text is taken by value because the coroutine outlives the call, and pendingQuery_ may change
// while it waits.
QCoro::Task<void> CustomerSaleDialog::searchCustomers(QString q) {
  const int number = state_.customerSearches.next();
  const std::optional<Query> query = SaleCart::searchQuery(q);
  const Outcome<Json> reply =
      co_await awaiting(this, outcomeOf(auth_.client().get(this, QStringLiteral("/customers"), query)));
  // A slow answer to an earlier text would otherwise replace the results of a later one. It also
  // leaves without the signal, so customerSearchAnswered stands for the newest search only.
  if (!state_.customerSearches.isNewest(number)) co_return;
  if (reply)
    state_.customersFound(q, *reply);
  else
    state_.customerSearchFailed(*reply.failure);
  refresh();
  emit customerSearchAnswered();
}

void CustomerSaleDialog::chooseCustomer(int resultRow) {
  if (resultRow < 0 || resultRow >= int(state_.customerResults.size())) return;
  // A copy, since a reference into customerResults would not survive the state changing that list
  // while it takes the customer over.
  const Json found = state_.customerResults[size_t(resultRow)];
  state_.chooseCustomer(found);
  refresh();
}

void CustomerSaleDialog::startNewCustomer() {
  state_.startNewCustomer(state_.customerText);
  refresh();
  // The state decides whether a new customer is begun; the focus moves to the phone field only if
  // it did.
  if (state_.newCustomer) phone_->setFocus();
}

void CustomerSaleDialog::clearCustomer() {
  debounce_->stop();
  // Taking a number without searching retires a request still under way, so its answer cannot
  // bring back results for the customer just cleared.
  state_.customerSearches.next();
  if (state_.clearCustomer()) {
    // Reset by hand, because the retired search returns early and never reports back to the state.
    state_.searching = false;
    refresh();
    customer_->setFocus();
  }
}

void CustomerSaleDialog::setItemType(const QString& type) {
  if (state_.cartLocked()) {
    // Nothing has changed in the state, but the click may already have switched the chip; refresh
    // sets both chips back to the current kind.
    refresh();
    return;
  }
  state_.setItemType(type);
  // clear does not emit textEdited, so emptying the field starts no search.
  item_->clear();
  refresh();
}

QCoro::Task<void> CustomerSaleDialog::searchItems(QString text) {
  // Taken before the text is judged, so that a text with nothing to search also retires the
  // request before it; otherwise its late answer would refill the list emptied below.
  const int number = state_.itemSearches.next();
  const std::optional<Query> query = state_.itemQuery(text);
  if (!query) {
    state_.itemResults = Json::array();
    refresh();
    co_return;
  }
  // Kind and path are fixed before the wait, so the request does not depend on what is chosen
  // during it.
  const bool product = state_.itemType == SaleItemType::product;
  const QString path = product ? QStringLiteral("/products") : QStringLiteral("/services");
  // Services are all fetched and matched here.
  const std::optional<Query> sent = product ? query : std::nullopt;
  const Outcome<Json> reply = co_await awaiting(this, outcomeOf(auth_.client().get(this, path, sent)));
  if (!state_.itemSearches.isNewest(number)) co_return;
  if (reply)
    state_.itemsFound(text, *reply);
  else
    state_.payment.setError(*reply.failure);
  refresh();
}

void CustomerSaleDialog::addItem(int resultRow) {
  if (resultRow < 0 || resultRow >= int(state_.itemResults.size())) return;
  const Json record = state_.itemResults[size_t(resultRow)];
  // If the state refuses the item, the search text and results stay as they are.
  if (!state_.addItem(record)) return;
  // Retires an item search still under way, whose answer would otherwise put results under a field
  // that has just been cleared.
  state_.itemSearches.next();
  item_->clear();
  refresh();
}

void CustomerSaleDialog::setInvoiceDate(QDate day) {
  // Checked here as well as by disabling the button, because the cart can become locked while the
  // date chooser is open. An invalid date leaves the old one in place.
  if (state_.cartLocked() || !day.isValid()) return;
  state_.invoiceDate = day;
  refresh();
}

QCoro::Task<void> CustomerSaleDialog::pickDate() {
  const QDate today = Clock::now().date();
  const std::optional<QDate> day =
      co_await awaiting(this, chooseDate(this, state_.invoiceDate, CustomerSaleDialogState::firstInvoiceDay(today),
                                        CustomerSaleDialogState::lastInvoiceDay(today)));
  // Closing the chooser without a date gives no value, and the invoice date stays.
  if (day) setInvoiceDate(*day);
}

QCoro::Task<void> CustomerSaleDialog::pay(QString method) {
  debounce_->stop();
  const bool started = state_.pay(method);
  // Comes before the check, so whatever the state noted when it refused, such as an error, is
  // shown too.
  refresh();
  if (!started) co_return;
  // The payment works on state_ directly and is given refresh as a callback, so the dialog can
  // follow its progress while this coroutine waits.
  QCoro::Task<bool> paying = SaleRun::pay(this, auth_, state_, [this] { refresh(); });
  const bool paid = co_await awaiting(this, std::move(paying));
  // The dialog may have been closed during the payment; only one still on screen is accepted. An
  // unpaid sale leaves it open with its state.
  if (paid && isVisible()) accept();
}

QCoro::Task<bool> showCustomerSaleDialog(AuthService& auth, QWidget* parent) {
  co_return co_await awaiting(parent, openModalOnce(new CustomerSaleDialog(auth, parent)));
}
