/*
 * Shows the invoices that match a date range, a payment method and a search text, and opens the
 * dialogs for sales, statistics and a single invoice. The filter controls write into state_, and
 * load() builds its query from there, so a new date or payment method reaches the list with the
 * next load and not at once. The loaded rows go to the table's model, while refresh() updates the
 * date buttons and the result area. dialogOpen_ is shared by the four dialog coroutines and keeps
 * them from opening one over another. A sale or an invoice dialog that resumes with true is
 * followed by a reload.
 */
#include "views/sales/invoices_screen.h"

#include "core/async.h"
#include "core/clock.h"
#include "core/list_page.h"
#include "core/outcome.h"
#include "core/sales/sales_codes.h"
#include "core/server_time.h"
#include "services/auth_service.h"
#include "services/table_fetch.h"
#include "theme/app_theme.h"
#include "ui/buttons.h"
#include "ui/date_picker.h"
#include "ui/flow_layout.h"
#include "ui/form_kit.h"
#include "ui/label.h"
#include "ui/list_load_step.h"
#include "ui/modal.h"
#include "ui/page_scaffold.h"
#include "ui/snack_bar.h"
#include "ui/view_guard.h"
#include "views/sales/customer_sale_dialog.h"
#include "views/sales/invoice_detail_dialog.h"
#include "views/sales/retail_sale_dialog.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace {

constexpr int kChipWidth = 150;
constexpr int kPaymentWidth = 180;
constexpr int kSearchWidth = 240;
constexpr int kStatsWidth = 360;

// A row is the invoice's tile: who bought, what it is, and its total at the right.
QList<Column> invoiceColumns() {
  // The headers are empty because the table hides its header row. The money column gives the
  // formatted text in shown and the bare number in raw. The record keys needed here are listed
  // again for rowShape() in the constructor, so a column that reads a further key needs it added
  // there too.
  return {
      Column{.header = QString(),
             .shown = [](const Json& invoice) { return InvoiceRecord::title(invoice); },
             .width = 220,
             .bold = true},
      Column{.header = QString(),
             .shown = [](const Json& invoice) { return InvoiceRecord::subtitle(invoice); },
             .width = 320,
             .stretch = true},
      Column{.header = QString(),
             .kind = CellKind::money,
             .shown = [](const Json& invoice) { return lira(InvoiceRecord::amount(invoice, "total")); },
             .raw = [](const Json& invoice) { return QVariant(InvoiceRecord::amount(invoice, "total").lira()); },
             .width = 130,
             .alignRight = true,
             .bold = true},
  };
}

// A read-only field that opens the picker: its label above, the day as "dd.MM.yyyy".
QPushButton* dateChip(const QString& label, QWidget** holder) {
  // Two widgets come out of this: the button is returned for the caller to keep and update, and
  // the captioned holder around it goes into *holder for the layout. holder is written without a
  // check and must not be null.
  QPushButton* chip = fieldButton(QStringLiteral("event"));
  *holder = labelledField(label, false, chip);
  (*holder)->setMaximumWidth(kChipWidth);
  return chip;
}

// A control of the filter row without a caption, level with the captioned fields beside it.
QWidget* levelWithFields(QWidget* control) {
  auto* holder = new QWidget;
  auto* column = new QVBoxLayout(holder);
  column->setContentsMargins(0, 0, 0, 0);
  // The stretch takes up the spare height above the control and so pushes it to the bottom, where
  // the fields have their input below the caption.
  column->addStretch(1);
  column->addWidget(control);
  return holder;
}

}  // namespace

// Both dates start from values that state_ derives from today. The order at the end matters: the
// row shape has to be in state_ before load(), which passes it on to the fetch, and refresh()
// fills the date buttons without waiting for the server.
InvoicesScreen::InvoicesScreen(const PageContext& context, QWidget* parent)
    : QWidget(parent), auth_(context.auth), state_(Clock::now().date()) {
  using namespace AppTheme;
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* scaffold = new PageScaffold(SalesTexts::title, this);
  layout->addWidget(scaffold);
  back_ = scaffold->addBackButton(context.back);
  retail_ = scaffold->addHeaderButton(SalesTexts::retailSale, QStringLiteral("shopping_basket"), ButtonTone::primary);
  retail_->setObjectName(QStringLiteral("retailSaleButton"));
  customer_ = scaffold->addHeaderButton(SalesTexts::customerSale, QStringLiteral("add_shopping_cart"), ButtonTone::teal);
  customer_->setObjectName(QStringLiteral("customerSaleButton"));
  stats_ = scaffold->addHeaderButton(SalesTexts::showStats, QStringLiteral("bar_chart"), ButtonTone::accentPurple);
  stats_->setObjectName(QStringLiteral("statsButton"));
  connect(retail_, &QPushButton::clicked, this, [this] { startDetached(openRetailSale()); });
  connect(customer_, &QPushButton::clicked, this, [this] { startDetached(openCustomerSale()); });
  connect(stats_, &QPushButton::clicked, this, [this] { startDetached(openStats()); });

  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(Space::lg);
  auto* filters = new QWidget;
  filters->setObjectName(QStringLiteral("filterRow"));
  auto* flow = new FlowLayout(filters, Space::lg, Space::md);
  flow->setContentsMargins(0, 0, 0, 0);

  // One pointer serves both date fields: dateChip() overwrites it, and by then the first holder is
  // already in the row.
  QWidget* holder = nullptr;
  fromChip_ = dateChip(SalesTexts::from, &holder);
  fromChip_->setObjectName(QStringLiteral("fromChip"));
  flow->addWidget(holder);
  connect(fromChip_, &QPushButton::clicked, this, [this] { startDetached(pickDate(true)); });
  toChip_ = dateChip(SalesTexts::to, &holder);
  toChip_->setObjectName(QStringLiteral("toChip"));
  flow->addWidget(holder);
  connect(toChip_, &QPushButton::clicked, this, [this] { startDetached(pickDate(false)); });

  apply_ = tintedButton(SalesTexts::apply, QStringLiteral("filter_alt"));
  apply_->setObjectName(QStringLiteral("applyButton"));
  flow->addWidget(levelWithFields(apply_));
  connect(apply_, &QPushButton::clicked, this, [this] {
    // Asks load() to scroll to the top once the new rows are in. The reloads after a sale or an
    // invoice change do not set this, so they leave the scroll position alone.
    fromTop_ = true;
    startDetached(load());
  });

  payment_ = new ElidingComboBox;
  payment_->setObjectName(QStringLiteral("paymentChoice"));
  // The label is what the user sees; the code travels as item data and is what the handler below
  // stores as the filter.
  for (const CodeLabel& entry : PaymentMethod::filterEntries()) payment_->addItem(entry.label, entry.code);
  auto* paymentHolder = labelledField(SalesTexts::paymentType, false, payment_);
  paymentHolder->setFixedWidth(kPaymentWidth);
  flow->addWidget(paymentHolder);
  // activated reports a choice made by the user, not a change made by code. The choice is just
  // stored here and takes effect with the next load.
  connect(payment_, &ElidingComboBox::activated, this,
          [this](int index) { state_.paymentMethod = payment_->itemData(index).toString(); });

  search_ = new QLineEdit;
  search_->setObjectName(QStringLiteral("searchField"));
  search_->setProperty("role", QStringLiteral("compact"));
  search_->setPlaceholderText(SalesTexts::searchHint);
  search_->addAction(AppTheme::icon(QStringLiteral("search"), AppTheme::light().mutedText, 18),
                     QLineEdit::LeadingPosition);
  QWidget* searchHolder = levelWithFields(search_);
  searchHolder->setFixedWidth(kSearchWidth);
  flow->addWidget(searchHolder);
  // Only Enter stores the text as the search; "Uygula" searches what was last submitted.
  connect(search_, &QLineEdit::returnPressed, this, [this] {
    state_.search = search_->text();
    fromTop_ = true;
    startDetached(load());
  });
  column->addWidget(filters);

  model_ = new JsonTableModel(invoiceColumns(), this);
  auto* delegate = new CellDelegate(model_);
  table_ = makeDataTable(model_, delegate, kRowHeight);
  table_->setObjectName(QStringLiteral("invoiceTable"));
  table_->horizontalHeader()->hide();
  connect(table_, &QTableView::clicked, this, [this](const QModelIndex& index) { startDetached(openDetail(index.row())); });
  // Enter on the current row; a click that also activates finds the detail already open.
  connect(table_, &QTableView::activated, this, [this](const QModelIndex& index) { startDetached(openDetail(index.row())); });
  content_ = new ResultStack(table_, ListPageTexts::emptyResult, ResultStack::EmptyLook::closableBanner);
  content_->setObjectName(QStringLiteral("invoiceResult"));
  // Whether the banner is closed is kept in state_, so refresh() is needed to bring the change to
  // the screen.
  connect(content_, &ResultStack::emptyClosed, this, [this] {
    state_.closeBanner();
    refresh();
  });
  column->addWidget(content_, 1);
  scaffold->setContent(body);

  // What the columns read; an invoice is opened by the id of its record.
  auto shape = std::make_shared<TableRows::Shape>(*model_->rowShape(
      {"id", "customer_name", "invoice_no", "created_at", "last_payment_method", "status", "total"}));
  // The flag is set on the copy made above, not on the shape that the model handed out.
  shape->otherReadsEmpty = true;
  state_.setRowShape(std::move(shape));
  refresh();
  startDetached(load());
}

// The table shares the rows with the state; whichever lets them go last frees them.
InvoicesScreen::~InvoicesScreen() = default;

// Copies the dates and the result from state_ to the screen without fetching anything. Without an
// error the result area receives an empty text.
void InvoicesScreen::refresh() {
  fromChip_->setText(displayDate(state_.from));
  toChip_->setText(displayDate(state_.to));
  content_->showState(state_.result(), state_.error().value_or(QString()));
}

// An invalid day is ignored and the old one stays. A valid day is stored and shown, but the rows
// in the table remain those of the last load.
void InvoicesScreen::setFrom(QDate day) {
  if (!day.isValid()) return;
  state_.from = day;
  refresh();
}

void InvoicesScreen::setTo(QDate day) {
  if (!day.isValid()) return;
  state_.to = day;
  refresh();
}

// Serves both date fields: first is true for the start of the range and false for its end. The
// limits are worked out from the current day at each call, so a page left open past midnight
// offers the right days. Closing the picker without a choice changes nothing.
QCoro::Task<void> InvoicesScreen::pickDate(bool first) {
  const DayRange range = InvoicesScreenState::pickerRange(Clock::now().date());
  const QDate current = first ? state_.from : state_.to;
  const std::optional<QDate> day = co_await awaiting(this, chooseDate(this, current, range.first, range.last));
  if (!day) co_return;
  if (first)
    setFrom(*day);
  else
    setTo(*day);
}

// Not a coroutine itself: it hands runListLoad() the steps of a load as callbacks and returns its
// task. The query is a callback too, so it reads the filters from state_ when it is called.
QCoro::Task<void> InvoicesScreen::load() {
  return runListLoad<TableRows>(
      {.page = this,
       .load = state_.load(),
       .result = content_,
       .lend =
           [this](std::shared_ptr<const TableRows> rows) {
             // The rows go in before the scroll, so it is the new list that is moved to its top.
             // std::exchange reads and clears the flag in one step: after "Uygula" it yields true
             // and scrolls, and the next delivery finds false and does not.
             model_->setRows(std::move(rows));
             // Other filters give another list: it is read from its top.
             if (std::exchange(fromTop_, false)) table_->scrollToTop();
           },
       .refreshed = [this] { refresh(); },
       .fetchRecords = rowsFetch(
           auth_, QStringLiteral("/invoices"), [this] { return state_.query(); }, "invoices", state_.rowShape())});
}

QCoro::Task<void> InvoicesScreen::openStats() {
  // Copied before the wait, together with the query, so the period named in the dialog is the one
  // that was asked for even if the user picks other dates meanwhile.
  const QDate from = state_.from;
  const QDate to = state_.to;
  QCoro::Task<Json> fetching = auth_.client().get(this, QStringLiteral("/invoices/stats"), state_.statsQuery());
  const Outcome<Json> reply = co_await awaiting(this, outcomeOf(std::move(fetching)));
  if (!reply) {
    SnackBar::show(this, *reply.failure);
    co_return;
  }
  // dialogOpen_ is not held during the fetch, so it is checked when the reply is there. After two
  // quick clicks two requests run; the first reply opens the dialog and the second finds the flag
  // set and is dropped.
  if (dialogOpen_) co_return;
  const InvoiceStatsText text = invoiceStatsText(from, to, *reply);

  using namespace AppTheme;
  auto* dialog = new QDialog(this);
  // The dialog deletes itself on closing, so the pointer must not be used after the wait below.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setObjectName(QStringLiteral("statsDialog"));
  dialog->setWindowTitle(SalesTexts::statsTitle);
  auto* root = new QVBoxLayout(dialog);
  root->setContentsMargins(Space::xxl, Space::xl + Space::sm, Space::xxl, Space::xl);
  root->setSpacing(Space::lg);
  QLabel* heading = plainLabel(SalesTexts::statsTitle, dialog);
  heading->setFont(AppTheme::font(AppTheme::Type::title, QFont::DemiBold));
  root->addWidget(heading);
  auto* body = new QWidget(dialog);
  body->setObjectName(QStringLiteral("statsBody"));
  body->setFixedWidth(kStatsWidth);
  auto* lines = new QVBoxLayout(body);
  lines->setContentsMargins(0, 0, 0, 0);
  lines->setSpacing(Space::sm);
  for (const QString& line : {text.period, text.count, text.paid, text.open}) lines->addWidget(plainLabel(line, body));
  QLabel* methods = plainLabel(SalesTexts::statsMethods, body);
  methods->setFont(AppTheme::font(AppTheme::Type::body, QFont::Bold));
  lines->addWidget(methods);
  for (const QString& line : text.methods) lines->addWidget(plainLabel(line, body));
  root->addWidget(body);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  QPushButton* close = textButton(SalesTexts::close, dialog);
  close->setObjectName(QStringLiteral("statsClose"));
  buttons->addWidget(close);
  root->addLayout(buttons);
  connect(close, &QPushButton::clicked, dialog, &QDialog::reject);

  // There is no wait between the check above and this line, so no other dialog can open in
  // between. The dialog's result is not looked at, since viewing statistics gives no reason to
  // reload.
  dialogOpen_ = true;
  co_await awaiting(this, openDismissible(dialog));
  dialogOpen_ = false;
}

// The flag is set before the wait, so a further click on any of the page's dialog buttons or rows
// opens nothing while the sale is open.
QCoro::Task<void> InvoicesScreen::openRetailSale() {
  if (dialogOpen_) co_return;
  dialogOpen_ = true;
  const bool sold = co_await awaiting(this, showRetailSaleDialog(auth_, this));
  // Cleared before the reload, so the page can open dialogs again while the list is still loading.
  dialogOpen_ = false;
  if (sold) co_await awaiting(this, load());
}

// Follows the same steps as openRetailSale(): a sale given up resumes with false and leaves the
// list as it is.
QCoro::Task<void> InvoicesScreen::openCustomerSale() {
  if (dialogOpen_) co_return;
  dialogOpen_ = true;
  const bool sold = co_await awaiting(this, showCustomerSaleDialog(auth_, this));
  dialogOpen_ = false;
  if (sold) co_await awaiting(this, load());
}

// Both table signals lead here with a row number. A row outside the model, such as -1 or any row
// of an empty table, is ignored, and so is a record without an id.
QCoro::Task<void> InvoicesScreen::openDetail(int row) {
  if (dialogOpen_ || row < 0 || row >= model_->rowCount()) co_return;
  // The id is taken before the wait, because the row number may stand for another invoice once the
  // rows have been replaced.
  const std::optional<qint64> id = json::id(model_->record(row));
  if (!id) co_return;
  dialogOpen_ = true;
  const bool changed = co_await awaiting(this, showInvoiceDetailDialog(auth_, this, *id));
  dialogOpen_ = false;
  if (changed) co_await awaiting(this, load());
}
