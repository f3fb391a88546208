/*
 * Builds the products page and ties its title-row controls and table to two coroutines, one
 * loading the list and one running the product dialog. The filter and the search write to state_
 * first and then start load(), whose request comes from state_.query(); the fetched rows reach
 * model_ through a callback. The new button and the table's rows lead to openForm(), which loads
 * again after a save. In the constructor the model must exist before its row shape goes to state_,
 * and content_ before the first refresh() and load().
 */
#include "views/stock/products_screen.h"

#include "core/async.h"
#include "core/outcome.h"
#include "services/auth_service.h"
#include "services/table_fetch.h"
#include "theme/app_theme.h"
#include "ui/form_kit.h"
#include "ui/label.h"
#include "ui/list_load_step.h"
#include "ui/list_page_frame.h"
#include "ui/page_scaffold.h"
#include "ui/view_guard.h"
#include "views/stock/product_form_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kOpenProduct = QStringLiteral("open");

QString productPriceText(Kurus amount) { return lira(amount); }

// Builds a money column from one reader: shown gives the formatted text, raw the number behind it.
// The lambdas copy read, a plain function pointer, so they hold no reference that could dangle.
Column productPriceColumn(const QString& header, Kurus (*read)(const Json&), int width) {
  return Column{.header = header,
                .kind = CellKind::money,
                .shown = [read](const Json& p) { return productPriceText(read(p)); },
                .raw = [read](const Json& p) { return QVariant(read(p).lira()); },
                .width = width};
}

// Nine columns, each wide enough for its heading and a thirteen-digit barcode; the name takes what
// the card has to spare, and beside the side panel the table scrolls sideways. The name and
// "Düzenle" open the product.
QList<Column> productColumns() {
  // A column that reads a further field of the product also needs that key in the rowShape() list
  // in the constructor.
  return {
      Column{.header = QStringLiteral("Ürün Adı"),
             .kind = CellKind::link,
             .shown = [](const Json& p) { return json::text(p, "name"); },
             .width = 200,
             .stretch = true,
             .action = kOpenProduct},
      Column{.header = QStringLiteral("Barkodu"), .shown = [](const Json& p) { return json::text(p, "barcode"); }, .width = 140},
      productPriceColumn(QStringLiteral("Satış Fiyatı"), ProductColumns::saleNet, 115),
      productPriceColumn(QStringLiteral("Satış Fiyatı (KDV Dahil)"), ProductColumns::saleGross, 180),
      productPriceColumn(QStringLiteral("Alış Fiyatı"), ProductColumns::purchaseNet, 115),
      productPriceColumn(QStringLiteral("Alış Fiyatı (KDV Dahil)"), ProductColumns::purchaseGross, 175),
      Column{.header = QStringLiteral("KDV Oranı"), .shown = ProductColumns::vatRate, .width = 90},
      Column{.header = QStringLiteral("Durumu"),
             .kind = CellKind::chip,
             .shown = ListRecord::stateText,
             .raw = [](const Json& p) { return QVariant(ListRecord::isActive(p)); },
             .tone = [](const Json& p) { return ListRecord::isActive(p) ? ButtonTone::success : ButtonTone::danger; },
             .width = 90},
      Column{.header = QStringLiteral("İşlemler"),
             .kind = CellKind::button,
             .shown = [](const Json&) { return ListPageTexts::edit; },
             .icon = QStringLiteral("edit"),
             .width = 120,
             .action = kOpenProduct},
  };
}

}  // namespace

ProductsScreen::ProductsScreen(const PageContext& context, QWidget* parent) : QWidget(parent), auth_(context.auth) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* scaffold = new PageScaffold(ProductTexts::listTitle, this);
  layout->addWidget(scaffold);
  back_ = scaffold->addBackButton(context.back);
  new_ = scaffold->addHeaderButton(ProductTexts::newButton, QStringLiteral("add"), ButtonTone::primary);
  new_->setObjectName(QStringLiteral("newButton"));
  connect(new_, &QPushButton::clicked, this, [this] { startDetached(openForm()); });

  QLabel* searchLabel = plainLabel(QStringLiteral("Ara"), nullptr, QStringLiteral("secondary"));
  scaffold->addTool(searchLabel);
  filter_ = new ActiveFilter;
  filter_->setObjectName(QStringLiteral("activeFilter"));
  scaffold->addTool(filter_);
  connect(filter_, &ActiveFilter::chosen, this, [this](const QString& value) {
    state_.setFilter(value);
    // Shows what state_ holds after setFilter() rather than the value that came in, so the control
    // and the next query agree.
    filter_->setValue(state_.filter());
    startDetached(load());
  });

  search_ = toolSearchField(ProductTexts::searchHint, 220);
  scaffold->addTool(search_);
  // Typing sends nothing; Enter keeps the text as typed, and every later load uses it.
  connect(search_, &QLineEdit::returnPressed, this, [this] {
    // With "ab" submitted and "abc" now in the field, choosing another filter still searches for
    // "ab".
    state_.searchText = search_->text();
    startDetached(load());
  });
  scaffold->addDivider();

  model_ = new JsonTableModel(productColumns(), this);
  // What the columns read; the rest of a product is read when it is opened.
  state_.setRowShape(model_->rowShape({"name", "barcode", "sale_price", "sale_price_net", "sale_price_gross",
                                       "purchase_price", "purchase_price_net", "purchase_price_gross", "vat_rate",
                                       "is_active"}));
  auto* delegate = new CellDelegate(model_);
  table_ = makeDataTable(model_, delegate, kRowHeight);
  table_->setObjectName(QStringLiteral("productTable"));
  // The action text is ignored because both action columns carry kOpenProduct; a column with a
  // different action would open the product too unless it is told apart here.
  connect(delegate, &CellDelegate::actionTriggered, this, [this](int row, const QString&) { openRow(row); });
  connect(table_, &QTableView::activated, this, [this](const QModelIndex& index) { openRow(index.row()); });

  content_ = new ResultStack(table_, ListPageTexts::emptyResult, ResultStack::EmptyLook::banner);
  scaffold->setContent(content_);

  refresh();
  startDetached(load());
}

void ProductsScreen::refresh() { content_->showState(state_.result(), state_.error().value_or(QString())); }

// The query is passed as a callback, so it reads the filter and text when the fetch calls it. The
// model receives a shared pointer to constant rows, not a copy of them.
QCoro::Task<void> ProductsScreen::load() {
  return runListLoad<TableRows>(
      {.page = this,
       .load = state_.load(),
       .result = content_,
       .lend = [this](std::shared_ptr<const TableRows> rows) { model_->setRows(std::move(rows)); },
       .fetchRecords = rowsFetch(
           auth_, QStringLiteral("/products"), [this] { return state_.query(); }, "products", state_.rowShape())});
}

void ProductsScreen::openRow(int row) {
  // With three rows, 0 to 2 pass, while 3 and -1, the row of an invalid QModelIndex, do nothing.
  if (row < 0 || row >= model_->rowCount()) return;
  startDetached(openForm(model_->record(row)));
}

QCoro::Task<void> ProductsScreen::openForm(std::optional<Json> product) {
  // The flag is set before the first wait, so a second call while the dialog is up returns at once
  // and is not queued.
  if (formOpen_) co_return;
  formOpen_ = true;
  const bool saved = co_await awaiting(this, showProductFormDialog(auth_, this, std::move(product)));
  // Cleared whether or not the dialog saved, and before the reload, so another product can be
  // opened while the list is still loading.
  formOpen_ = false;
  if (saved) co_await awaiting(this, load());
}
