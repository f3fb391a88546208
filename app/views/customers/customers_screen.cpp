/*
 * Ties the filter row, the table and the result area to one state object, state_. The status box
 * and the balance chip write into it at once, the search text is copied in at the start of load(),
 * and the query is then built from it. Rows that arrive go to model_, while refresh() brings the
 * counter and the result area in line with the state. The name link, the edit button and the
 * table's own activation all meet in openRow(), which takes the record's id to openForm(); a saved
 * form leads back to load(). Signal handlers start these coroutines detached, since a slot has
 * nobody to await them.
 */
#include "views/customers/customers_screen.h"

#include "core/async.h"
#include "core/outcome.h"
#include "core/money.h"
#include "services/api_exception.h"
#include "services/auth_service.h"
#include "services/table_fetch.h"
#include "theme/app_theme.h"
#include "ui/buttons.h"
#include "ui/form_kit.h"
#include "ui/json_table.h"
#include "ui/label.h"
#include "ui/list_load_step.h"
#include "ui/list_page_frame.h"
#include "ui/page_scaffold.h"
#include "ui/view_guard.h"
#include "views/customers/customer_form_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Shared by the name link and the edit button. The page connects the delegate's action to
// openRow(), which takes only the row, so a column with another action would also open the
// customer unless that connection told the two apart.
const QString kOpen = QStringLiteral("open");

// The table's columns, in order; the e-mail column takes what the card has to spare, so the whole
// row fits a 1280-pixel window. The name and "Düzenle" open the customer.
QList<Column> customerColumns() {
  // Titles are taken by position: the list needs at least seven entries, in the order of the
  // columns below.
  const QStringList& titles = customerColumnTitles();
  // The inner lambda keeps the bare pointer, not a copy of the key, so pass string literals here;
  // a temporary buffer would be gone by the time a cell is drawn.
  const auto text = [](const char* key) { return [key](const Json& customer) { return json::text(customer, key); }; };
  return {
      Column{.header = titles[0], .kind = CellKind::link, .shown = text("full_name"), .width = 180, .action = kOpen},
      Column{.header = titles[1], .shown = text("identity_no"), .width = 120},
      Column{.header = titles[2], .shown = text("phone"), .width = 140},
      Column{.header = titles[3], .shown = text("email"), .width = 200, .stretch = true},
      Column{.header = titles[4],
             .kind = CellKind::money,
             .shown = [](const Json& customer) { return lira(CustomerRecord::balance(customer)); },
             .raw = [](const Json& customer) { return QVariant(CustomerRecord::balance(customer).lira()); },
             .width = 110},
      Column{.header = titles[5],
             .kind = CellKind::chip,
             .shown = [](const Json& customer) {
               // Wording, raw value and tone all ask isActive, so the three cannot disagree about
               // a customer.
               return CustomerRecord::isActive(customer) ? CustomerListTexts::active : CustomerListTexts::passive;
             },
             .raw = [](const Json& customer) { return QVariant(CustomerRecord::isActive(customer)); },
             .tone = [](const Json& customer) { return CustomerRecord::isActive(customer) ? ButtonTone::teal : ButtonTone::neutral; },
             .width = 90},
      Column{.header = titles[6],
             .kind = CellKind::button,
             .shown = [](const Json&) { return CustomerListTexts::edit; },
             .tone = [](const Json&) { return ButtonTone::primaryStrong; },
             .icon = QStringLiteral("edit"),
             .width = 120,
             .action = kOpen},
  };
}

}  // namespace

// ---------------------------------------------------------------------------------------------- page

CustomersScreen::CustomersScreen(const PageContext& context, QWidget* parent)
    : QWidget(parent), auth_(context.auth), openNewOnStart_(context.page == PanelPage::customerNew) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* scaffold = new PageScaffold(CustomerListTexts::title, this);
  layout->addWidget(scaffold);
  back_ = scaffold->addBackButton(context.back);
  new_ = scaffold->addHeaderButton(CustomerListTexts::newCustomer, QStringLiteral("add"), ButtonTone::primary);
  new_->setObjectName(QStringLiteral("newButton"));
  connect(new_, &QPushButton::clicked, this, [this] { startDetached(openForm(std::nullopt)); });

  count_ = plainLabel(QString(), nullptr, QStringLiteral("secondary"));
  count_->setObjectName(QStringLiteral("customerCount"));
  count_->setFont(AppTheme::font(AppTheme::Type::lead));
  scaffold->addBesideTitle(count_);

  status_ = new ElidingComboBox;
  status_->setObjectName(QStringLiteral("statusChoice"));
  status_->setProperty("role", QStringLiteral("compact"));
  for (const CustomerStatusEntry& entry : customerStatusEntries()) status_->addItem(entry.label, entry.value);
  status_->setFixedWidth(130);
  scaffold->addTool(status_);
  // activated reports a user's pick, not a change made by code. The state takes the entry's value
  // first because the query that load() sends is read from state_.
  connect(status_, &ElidingComboBox::activated, this, [this](int index) {
    state_.setStatus(status_->itemData(index).toString());
    startDetached(load());
  });

  search_ = toolSearchField(CustomerListTexts::searchHint, 200);
  scaffold->addTool(search_);
  // Typing alone loads nothing; Enter searches, and so does every other reload, with the text
  // the field shows then.
  connect(search_, &QLineEdit::returnPressed, this, [this] { startDetached(load()); });

  balanceChip_ = filterChip(CustomerListTexts::withBalance);
  balanceChip_->setObjectName(QStringLiteral("balanceChip"));
  scaffold->addTool(balanceChip_);
  // toggled also fires when code calls setChecked, so checking the chip from code filters and
  // reloads just as a click does.
  connect(balanceChip_, &QPushButton::toggled, this, [this](bool on) {
    state_.setWithBalance(on);
    startDetached(load());
  });
  scaffold->addDivider();

  model_ = new JsonTableModel(customerColumns(), this);
  // What the columns read; a customer is opened by the id of its record.
  auto shape = std::make_shared<TableRows::Shape>(
      *model_->rowShape({"full_name", "identity_no", "phone", "email", "balance", "is_active"}));
  // The shape is a copy of the model's, so this flag leaves the model's own shape as it was. It
  // must be set before the move below, which empties the local pointer.
  shape->otherReadsEmpty = true;
  state_.setRowShape(std::move(shape));
  auto* delegate = new CellDelegate(model_);
  table_ = makeDataTable(model_, delegate, kRowHeight);
  table_->setObjectName(QStringLiteral("customerTable"));
  connect(delegate, &CellDelegate::actionTriggered, this, &CustomersScreen::openRow);
  // Covers the keyboard and the platform's mouse gesture, such as Enter or a double click, on
  // whichever column is current.
  connect(table_, &QTableView::activated, this, [this](const QModelIndex& index) { openRow(index.row()); });

  content_ = new ResultStack(table_, CustomerListTexts::nothingFound, ResultStack::EmptyLook::note);
  content_->setRetry([this] { startDetached(load()); });
  scaffold->setContent(content_);

  refresh();
  // Must stay last: a QCoro task runs at once up to its first suspension, and load() already uses
  // search_, model_ and content_.
  startDetached(start());
}

QWidget* CustomersScreen::errorView() const { return content_->errorView(); }
QLabel* CustomersScreen::errorLabel() const { return content_->errorLabel(); }
QPushButton* CustomersScreen::retryButton() const { return content_->retryButton(); }
QWidget* CustomersScreen::progressView() const { return content_->progressView(); }
// Null if the empty view is not a QLabel.
QLabel* CustomersScreen::nothingView() const { return qobject_cast<QLabel*>(content_->emptyView()); }

void CustomersScreen::refresh() {
  count_->setText(state_.countText());
  // Hidden while loading, so a count from the previous filters is not read as the new result.
  count_->setVisible(!state_.loading());
  content_->showState(state_.result(), state_.error().value_or(QString()));
}

QCoro::Task<void> CustomersScreen::start() {
  // The first load ends before the form is considered, so the two do not run side by side.
  co_await awaiting(this, load());
  if (state_.takeOpenNew(openNewOnStart_)) co_await awaiting(this, openForm(std::nullopt));
}

// Not a coroutine itself: it returns the task of runListLoad, so the search text is copied the
// moment it is called, even before anyone awaits the result. The query goes in as a lambda and
// therefore reads state_ when it is called.
QCoro::Task<void> CustomersScreen::load() {
  state_.setSearch(search_->text());
  return runListLoad<TableRows>(
      {.page = this,
       .load = state_.load(),
       .result = content_,
       .lend = [this](std::shared_ptr<const TableRows> rows) { model_->setRows(std::move(rows)); },
       .refreshed = [this] { refresh(); },
       // A failure other than the server's is shown by its own description.
       .unexpected = [](const QString& description) { return CustomerListTexts::loadFailed + description; },
       .fetchRecords = rowsFetch(
           auth_, QStringLiteral("/customers"), [this] { return state_.query(); }, "customers", state_.rowShape())});
}

void CustomersScreen::openRow(int row) {
  // Also drops the -1 that an invalid index gives as its row.
  if (row < 0 || row >= model_->rowCount()) return;
  // A row whose id reads as no number opens nothing (never customer 0).
  if (const std::optional<qint64> id = CustomerRecord::row(model_->record(row)).id) startDetached(openForm(*id));
}

QCoro::Task<void> CustomersScreen::openForm(std::optional<qint64> customerId) {
  // A second call returns at once instead of queuing. The flag is set before the first suspension,
  // so no click can slip in between, and it is cleared before the reload, so another form can be
  // opened while the list is still loading.
  if (formOpen_) co_return;
  formOpen_ = true;
  const bool saved = co_await awaiting(this, CustomerFormScreen::showAsDialog(auth_, this, customerId));
  formOpen_ = false;
  if (saved) co_await awaiting(this, load());
}
