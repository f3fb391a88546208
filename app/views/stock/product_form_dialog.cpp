/*
 * Edits a product in a dialog and, for an existing one, books stock operations on it. User input
 * goes into state_, and refresh() shows state_ again, while fillReferences() alone refills the
 * category, brand and supplier choices. The constructor builds the form hidden behind a spinner
 * and starts loadMeta, which fetches the lists and the product. save() and applyStock() both stop
 * when state_.saving() holds. After a stock operation applyStock() runs loadMeta once more to show
 * the new figures.
 */
#include "views/stock/product_form_dialog.h"

#include "core/async.h"
#include "core/outcome.h"
#include "services/auth_service.h"
#include "theme/app_theme.h"
#include "ui/buttons.h"
#include "ui/field_binder.h"
#include "ui/form_kit.h"
#include "ui/label.h"
#include "ui/modal.h"
#include "ui/snack_bar.h"
#include "ui/spinner.h"
#include "ui/view_guard.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int kProductDialogWidth = 760;
constexpr double kProductDialogHeightShare = 0.92;
constexpr QSize kProductDialogKeep(36, 20);
constexpr int kProductNarrowField = 220;
constexpr int kProductFieldGap = 12;
// Narrower than this, a row's fields stand one under the other.
constexpr int kProductRowSideBySide = 520;

const QString kProductMoreLabel = QStringLiteral("Daha Fazla İşlem");

// The codes are kept as text because fillProductCodes looks them up as text. The list is built on
// the first call and then shared, so the returned reference stays valid.
const QList<CodeLabel>& productVatRates() {
  static const QList<CodeLabel> rates{{QStringLiteral("0"), QStringLiteral("0")},
                                      {QStringLiteral("1"), QStringLiteral("1")},
                                      {QStringLiteral("10"), QStringLiteral("10")},
                                      {QStringLiteral("20"), QStringLiteral("20")}};
  return rates;
}

const QList<CodeLabel>& productCurrencies() {
  static const QList<CodeLabel> codes{{QStringLiteral("TL"), QStringLiteral("TL")},
                                      {QStringLiteral("USD"), QStringLiteral("USD")},
                                      {QStringLiteral("EUR"), QStringLiteral("EUR")}};
  return codes;
}

// A drop-down of fixed codes. A stored code the list does not hold is shown as one more entry, so
// it goes back unchanged until the user chooses another.
void fillProductCodes(ElidingComboBox* combo, const QList<CodeLabel>& entries, const QString& current) {
  // Keeps clear() and addItem() from reporting index changes that no user made.
  const QSignalBlocker quiet(combo);
  combo->clear();
  for (const CodeLabel& entry : entries) combo->addItem(entry.label, entry.code);
  // findData gives -1 for a code that is not listed. A stored GBP among TL, USD and EUR becomes a
  // fourth entry at row 3, and the next line selects it. An empty code is added as an empty entry
  // in the same way.
  if (combo->findData(current) < 0) combo->addItem(current, current);
  combo->setCurrentIndex(combo->findData(current));
}

QCheckBox* productCheckBox(const QString& text, const char* name) {
  auto* box = new QCheckBox(text);
  box->setObjectName(QString::fromLatin1(name));
  return box;
}

// A field under its label, `width` wide when given.
QWidget* productLabelled(const QString& label, QWidget* control, bool required = false, int width = 0) {
  QWidget* field = labelledField(label, required, control);
  // A width of 0 leaves the field to the layout.
  if (width > 0) field->setFixedWidth(width);
  return field;
}

// The fields stand in the row in the order given.
ResponsiveRow* productFieldRow(std::initializer_list<QWidget*> fields) {
  auto* row = new ResponsiveRow(kProductRowSideBySide, kProductFieldGap);
  for (QWidget* field : fields) row->addField(field);
  return row;
}

QLabel* productHeading(const QString& text, AppTheme::Type size = AppTheme::Type::body) {
  QLabel* label = plainLabel(text);
  label->setFont(AppTheme::font(size, QFont::Bold));
  return label;
}

// The fourth call of a new product's load: there is no product to fetch.
QCoro::Task<Json> noProductToFetch() { co_return Json(); }

}  // namespace

// The title is chosen before state_ takes product by move, because the base class is initialised
// before the members.
ProductFormDialog::ProductFormDialog(AuthService& auth, std::optional<Json> product, QWidget* parent)
    : FormDialogFrame(product ? ProductTexts::titleEdit : ProductTexts::titleNew, Saving::dialogSide, true, parent),
      auth_(auth),
      state_(std::move(product)) {
  setObjectName(QStringLiteral("productFormDialog"));
  spinner_ = makeCentredSpinner(nullptr, 32);
  spinner_->setMinimumHeight(160);
  addRow(spinner_);
  // The spinner and the form are both added now, and refresh() shows one or the other by
  // state_.loading.
  form_ = buildForm();
  addRow(form_);
  // Set after buildForm, since refresh() reaches for widgets that are made there.
  binder().onChange([this] { refresh(); });
  fitToWindow({kProductDialogWidth, kProductDialogHeightShare, kProductDialogKeep});
  connect(this, &FormDialogFrame::saveRequested, this, [this] { startDetached(save()); });
  refresh();
  // Started last: its part up to the first co_await runs inside this call, and what follows works
  // on the finished form.
  startDetached(loadMeta());
}

// Builds the widgets once for the life of the dialog. Whether a product is being edited decides
// here which of them exist, so later code has to test the optional ones for null before using
// them.
QWidget* ProductFormDialog::buildForm() {
  auto* form = new QWidget;
  auto* column = new QVBoxLayout(form);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(14);

  name_ = formLineField("nameField", QStringLiteral("Ürün Adı"));
  barcode_ = formLineField("barcodeField", QStringLiteral("Ürün Barkodu"));
  minStock_ = formLineField("minStockField", {}, Qt::ImhFormattedNumbersOnly);
  column->addWidget(productFieldRow({productLabelled(QStringLiteral("Ürün Adı"), name_, true),
                           productLabelled(QStringLiteral("Ürün Barkodu"), barcode_),
                           productLabelled(QStringLiteral("Kritik Stok Miktarı"), minStock_)}));

  sale_ = formLineField("saleField", {}, Qt::ImhFormattedNumbersOnly);
  purchase_ = formLineField("purchaseField", {}, Qt::ImhFormattedNumbersOnly);
  vat_ = new ElidingComboBox;
  vat_->setObjectName(QStringLiteral("vatChoice"));
  column->addWidget(productFieldRow({productLabelled(QStringLiteral("Satış Fiyatı"), sale_), productLabelled(QStringLiteral("Alış Fiyatı"), purchase_),
                           productLabelled(QStringLiteral("KDV Oranı %"), vat_)}));

  currency_ = new ElidingComboBox;
  currency_->setObjectName(QStringLiteral("currencyChoice"));
  column->addWidget(productLabelled(QStringLiteral("Para Birimi"), currency_, false, kProductNarrowField), 0, Qt::AlignLeft);

  // An existing product shows its stock as plain text, which changes through the stock section.
  // Only a new product gets a field for its starting stock.
  if (state_.isEdit()) {
    currentStock_ = productHeading(QString());
    currentStock_->setObjectName(QStringLiteral("currentStock"));
    column->addWidget(currentStock_);
  } else {
    stock_ = formLineField("stockField", {}, Qt::ImhFormattedNumbersOnly);
    column->addWidget(productLabelled(QStringLiteral("Başlangıç Stok"), stock_, false, kProductNarrowField), 0,
                      Qt::AlignLeft);
    binder().number(stock_, state_.stock, QStringLiteral("Başlangıç Stok"));
  }

  column->addWidget(productHeading(QStringLiteral("Ekstra")));
  active_ = productCheckBox(ListPageTexts::active, "activeBox");
  purchaseVat_ = productCheckBox(QStringLiteral("Ürün Alış Fiyatına KDV Dahil mi?"), "purchaseVatBox");
  saleVat_ = productCheckBox(QStringLiteral("Ürün Satış Fiyatına KDV Dahil mi?"), "saleVatBox");
  for (QCheckBox* box : {active_, purchaseVat_, saleVat_}) column->addWidget(box);

  moreToggle_ = tintedButton(kProductMoreLabel, QStringLiteral("remove"), ButtonTone::primary);
  moreToggle_->setObjectName(QStringLiteral("moreToggle"));
  column->addWidget(moreToggle_);
  // The handler flips the flag only; refresh() then shows or hides the part and picks the matching
  // icon.
  connect(moreToggle_, &QPushButton::clicked, this, [this] {
    state_.moreOpen = !state_.moreOpen;
    refresh();
    // As tall as what shows now (once laid out), so the folded part leaves no room spread between
    // the rows.
    QTimer::singleShot(0, this, [this] { refit(); });
  });
  // Built even while folded, because refresh() and fillReferences() use its widgets whatever
  // state_.moreOpen says.
  more_ = buildMore();
  column->addWidget(more_);

  binder().text(name_, state_.name);
  binder().text(barcode_, state_.barcode);
  binder().number(minStock_, state_.minStock, QStringLiteral("Kritik Stok Miktarı"));
  binder().number(sale_, state_.sale, QStringLiteral("Satış Fiyatı"));
  binder().number(purchase_, state_.purchase, QStringLiteral("Alış Fiyatı"));
  binder().check(active_, state_.active);
  binder().check(purchaseVat_, state_.purchaseVatIncluded);
  binder().check(saleVat_, state_.saleVatIncluded);

  // The rate is a number in state_ and is made text to be looked up among the codes.
  fillProductCodes(vat_, productVatRates(), json::text(Json(state_.vatRate)));
  // activated comes from a user's choice and not from setCurrentIndex, so filling the list never
  // writes to state_. Choosing "10" stores 10.0.
  connect(vat_, &ElidingComboBox::activated, this, [this](int row) { state_.vatRate = vat_->itemData(row).toDouble(); });
  fillProductCodes(currency_, productCurrencies(), state_.currency);
  connect(currency_, &ElidingComboBox::activated, this,
          [this](int row) { state_.currency = currency_->itemData(row).toString(); });
  return form;
}

QWidget* ProductFormDialog::buildMore() {
  auto* more = new QWidget;
  more->setObjectName(QStringLiteral("morePart"));
  auto* column = new QVBoxLayout(more);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(14);

  sku_ = formLineField("skuField", QStringLiteral("SKU / Stok Kodu"));
  binder().text(sku_, state_.sku);
  unit_ = new ElidingComboBox;
  unit_->setObjectName(QStringLiteral("unitChoice"));
  fillProductCodes(unit_, productUnits(), state_.unit);
  connect(unit_, &ElidingComboBox::activated, this, [this](int row) { state_.unit = unit_->itemData(row).toString(); });
  column->addWidget(productFieldRow({productLabelled(QStringLiteral("SKU / Stok Kodu"), sku_), productLabelled(QStringLiteral("Birim"), unit_)}));

  // Makes a choice that writes the picked id straight into one optional field of state_. It is
  // used for category, brand and supplier, and the entries come later from fillReferences().
  const auto reference = [this](const char* name, std::optional<qint64>& field) {
    auto* combo = new ElidingComboBox;
    combo->setObjectName(QString::fromLatin1(name));
    // Points at a member of state_, not at a local, so the connection can go on using it after
    // this lambda has returned.
    std::optional<qint64>* target = &field;
    // "Seçilmedi" carries no id: choosing it clears the reference on purpose.
    connect(combo, &ElidingComboBox::activated, this, [combo, target](int row) {
      // An entry without an id was added with an invalid QVariant, which is how it is told from an
      // id here.
      const QVariant id = combo->itemData(row);
      *target = id.isValid() ? std::optional<qint64>(id.toLongLong()) : std::nullopt;
    });
    return combo;
  };
  category_ = reference("categoryChoice", state_.categoryId);
  brand_ = reference("brandChoice", state_.brandId);
  supplier_ = reference("supplierChoice", state_.supplierId);
  column->addWidget(productFieldRow({productLabelled(QStringLiteral("Ürün Kategorisi"), category_), productLabelled(QStringLiteral("Marka"), brand_)}));
  column->addWidget(productLabelled(QStringLiteral("Tedarikçi"), supplier_));
  // A first fill from what state_ holds already; loadMeta fills the choices again once the lists
  // have come.
  fillReferences();

  // Left empty here, as refresh() sets both its text and whether it shows.
  hint_ = plainLabel(QString(), nullptr, QStringLiteral("secondary"));
  hint_->setObjectName(QStringLiteral("emptyListsHint"));
  hint_->setFont(AppTheme::font(AppTheme::Type::caption));
  hint_->setWordWrap(true);
  column->addWidget(hint_);

  // A new product has no stock section, which is why refresh() tests applyStock_ and movements_
  // before using them.
  if (state_.isEdit()) column->addWidget(buildStockSection());
  return more;
}

// Builds the part that books a stock operation and lists the latest movements. Its button starts
// applyStock(), which sends apart from the dialog's own save.
QWidget* ProductFormDialog::buildStockSection() {
  stockSection_ = new QWidget;
  stockSection_->setObjectName(QStringLiteral("stockSection"));
  auto* column = new QVBoxLayout(stockSection_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  column->addWidget(productHeading(QStringLiteral("Stok Hareketi")));

  operation_ = new ElidingComboBox;
  operation_->setObjectName(QStringLiteral("operationChoice"));
  fillProductCodes(operation_, stockOperations(), state_.operation);
  connect(operation_, &ElidingComboBox::activated, this,
          [this](int row) { state_.operation = operation_->itemData(row).toString(); });
  stockQty_ = formLineField("quantityField", {}, Qt::ImhFormattedNumbersOnly);
  binder().text(stockQty_, state_.stockAdjQty);
  column->addWidget(productFieldRow({productLabelled(QStringLiteral("İşlem"), operation_), productLabelled(QStringLiteral("Miktar"), stockQty_)}));
  stockNote_ = formLineField("noteField", QStringLiteral("Not (opsiyonel)"));
  binder().text(stockNote_, state_.stockAdjNote);
  column->addWidget(productLabelled(QStringLiteral("Not (opsiyonel)"), stockNote_));

  applyStock_ = tintedButton(QStringLiteral("Stok İşlemini Uygula"), QStringLiteral("inventory"), ButtonTone::primary);
  applyStock_->setObjectName(QStringLiteral("applyStockButton"));
  connect(applyStock_, &QPushButton::clicked, this, [this] { startDetached(applyStock()); });
  column->addWidget(applyStock_, 0, Qt::AlignLeft);

  movementsHeading_ = productHeading(QStringLiteral("Son hareketler"), AppTheme::Type::label);
  movementsHeading_->setObjectName(QStringLiteral("movementsHeading"));
  column->addWidget(movementsHeading_);
  // The lines get a layout of their own holding nothing else, so movementTexts() can read and
  // refresh() can empty it without touching the other widgets.
  auto* lines = new QWidget;
  lines->setObjectName(QStringLiteral("movementLines"));
  movements_ = new QVBoxLayout(lines);
  movements_->setContentsMargins(0, 0, 0, 0);
  movements_->setSpacing(4);
  column->addWidget(lines);
  return stockSection_;
}

// Refills the three choices from state_ and selects the stored ids. It writes nothing back, so an
// id that has no entry stays in state_ while the first entry shows.
void ProductFormDialog::fillReferences() {
  const auto fill = [](ElidingComboBox* combo, const QList<RefEntry>& entries, std::optional<qint64> chosen) {
    const QSignalBlocker quiet(combo);
    combo->clear();
    int current = 0;
    for (const RefEntry& entry : entries) {
      // Two empty optionals compare equal, so entry.id is tested first to keep an entry without an
      // id from matching an empty choice. count() is read before the entry is added and so is the
      // row it will get: 2 for the third entry.
      if (entry.id && entry.id == chosen) current = combo->count();
      combo->addItem(entry.label, entry.id ? QVariant(*entry.id) : QVariant());
    }
    combo->setCurrentIndex(current);
  };
  fill(category_, state_.categoryEntries(), state_.categoryId);
  fill(brand_, state_.brandEntries(), state_.brandId);
  fill(supplier_, state_.supplierEntries(), state_.supplierId);
}

// Reads the lines back from the labels, so that refresh() can compare what is shown with what
// state_ holds. A new product has no movements layout and gives an empty list.
QStringList ProductFormDialog::movementTexts() const {
  QStringList texts;
  if (!movements_) return texts;
  for (int i = 0; i < movements_->count(); ++i)
    if (auto* line = qobject_cast<QLabel*>(movements_->itemAt(i)->widget())) texts << line->text();
  return texts;
}

// Brings the widgets in line with state_ and changes nothing in it, so it can be called after any
// step. It runs on each change the binder reports, which is why the costlier parts are redone only
// when they differ.
void ProductFormDialog::refresh() {
  spinner_->setVisible(state_.loading);
  form_->setVisible(!state_.loading);
  more_->setVisible(state_.moreOpen);
  moreToggle_->setIcon(AppTheme::icon(state_.moreOpen ? QStringLiteral("remove") : QStringLiteral("add"),
                                      AppTheme::light().primary, 16));
  // No hint means an empty label that is also hidden, so it takes no room in the column.
  const std::optional<QString> hint = state_.emptyListsHint();
  hint_->setText(hint.value_or(QString()));
  hint_->setVisible(hint.has_value());
  if (currentStock_) currentStock_->setText(ProductTexts::currentStock + state_.stock);
  // The stock button is off during a save, matching the check at the top of applyStock().
  if (applyStock_) applyStock_->setEnabled(!state_.saving());
  if (movements_) {
    const QStringList lines = state_.movementLines();
    // Labels are rebuilt only when the texts differ, so typing in a field does not recreate them
    // each time.
    if (lines != movementTexts()) {
      // takeAt gives up the layout item but does not delete the widget in it, so both are deleted
      // here. It returns null once the layout is empty, which ends the loop.
      while (QLayoutItem* item = movements_->takeAt(0)) {
        delete item->widget();
        delete item;
      }
      for (const QString& text : lines) {
        QLabel* line = plainLabel(text, nullptr, QStringLiteral("secondary"));
        line->setFont(AppTheme::font(AppTheme::Type::caption));
        movements_->addWidget(line);
      }
    }
    // The heading goes away when there are no movements to stand over.
    movementsHeading_->setVisible(!lines.isEmpty());
  }
  // Set again only when it changed, so a tick elsewhere does not scroll the body to it.
  if (error() != state_.error().value_or(QString())) setError(state_.error());
  setSaving(state_.saving());
}

// Fetches the lists and the product, and serves both the first load and the reload after a stock
// operation. It reports no result, so a caller cannot tell from it whether the fetch worked.
QCoro::Task<void> ProductFormDialog::loadMeta() {
  // Read before loading is cleared below. Only the first load may move the focus to the name
  // field, and only when no field of the form has it already.
  const bool first = state_.loading;  // not the reload after a stock operation
  ApiClient& client = auth_.client();
  const Query active{{QStringLiteral("active"), QStringLiteral("1")}};
  // The four calls run at the same time; their replies are applied together.
  auto brands = outcomeOf(client.get(this, QStringLiteral("/brands"), active));
  auto suppliers = outcomeOf(client.get(this, QStringLiteral("/suppliers"), active));
  auto categories = outcomeOf(client.get(this, QStringLiteral("/product-categories"), active));
  // An existing product is fetched from the same path it is saved to. A new one gets a task that
  // yields a null Json, so the four results can be handled alike.
  QCoro::Task<Outcome<Json>> product = state_.isEdit() ? outcomeOf(client.get(this, state_.savePath()))
                                                       : outcomeOf(noProductToFetch());
  // A QCoro task starts running when it is called, so awaiting them one by one does not line the
  // requests up. With replies after 100, 300, 50 and 200 ms, the wait is about 300 ms and not 650.
  const Outcome<Json> brandsReply = co_await awaiting(this, std::move(brands));
  const Outcome<Json> suppliersReply = co_await awaiting(this, std::move(suppliers));
  const Outcome<Json> categoriesReply = co_await awaiting(this, std::move(categories));
  const Outcome<Json> productReply = co_await awaiting(this, std::move(product));
  // All or nothing: one failed reply leaves the other three unused, so the form never mixes new
  // lists with old ones.
  if (brandsReply && suppliersReply && categoriesReply && productReply) {
    state_.applyMeta(*brandsReply, *suppliersReply, *categoriesReply, *productReply);
    // refresh() does not touch these choices, so they are refilled here from the new lists.
    fillReferences();
  }
  // A failure keeps the lists, the stock and the choices as they were and shows nothing.
  state_.loading = false;
  refresh();
  // Comes after refresh(), which has just swapped the spinner for the form and so changed what has
  // to fit.
  refit();
  // Typing starts in the first field once the form shows.
  if (first && !form_->isAncestorOf(QApplication::focusWidget())) name_->setFocus(Qt::OtherFocusReason);
}

// Checks, shows and sends, in that order. A running save or stock operation that state_.saving()
// reports makes it end at once.
QCoro::Task<void> ProductFormDialog::save() {
  if (state_.saving()) co_return;
  const std::optional<Json> body = state_.beginSave();
  // Shown before the body is tested: without a body this puts up the error, and with one it shows
  // the saving state before the request goes out.
  refresh();
  if (!body) co_return;
  // Leaves the outcome in state_ first, so that the refresh after it shows the message and the
  // fields as failSave left them.
  const auto failed = [this](const Outcome<Json>& outcome) {
    state_.failSave(outcome.unexpected.value_or(*outcome.failure), outcome.status);
    refresh();
  };
  // The task is made before the await and moved into it. The body and the lambda it was given are
  // locals here and outlive the sending.
  QCoro::Task<void> sending = sendSave(auth_, state_, *body, failed);
  co_await awaiting(this, std::move(sending));
}

// Books the operation from the stock section without saving the rest of the form or closing the
// dialog. Its steps are beginStock, the request, stockApplied, the reload and endStock.
QCoro::Task<void> ProductFormDialog::applyStock() {
  if (state_.saving()) co_return;
  const std::optional<Json> body = state_.beginStock();
  refresh();
  // No body means that beginStock refused the input; the refresh above has already shown the error
  // held in state_, and nothing is sent.
  if (!body) co_return;
  QCoro::Task<Json> moving = auth_.client().post(state_.stockPath(), *body, state_.requestKey());
  const Outcome<Json> outcome = co_await awaiting(this, outcomeOf(std::move(moving)));
  // Returning here skips the reload, as a failed operation gives no new figures to fetch.
  if (!outcome) {
    state_.failSave(outcome.unexpected.value_or(*outcome.failure), outcome.status);
    refresh();
    co_return;
  }
  // The reply is taken into state_ and shown before the reload, so the form has it even if
  // loadMeta fails.
  state_.stockApplied(*outcome);
  refresh();
  // The lists, the movements and the stock again; the form stays in view meanwhile.
  co_await awaiting(this, loadMeta());
  // Follows the reload, so the stock operation ends only after the new figures had their chance to
  // arrive.
  state_.endStock();
  refresh();
  // Shown even when the reload failed, because the operation itself had succeeded by then.
  SnackBar::show(this, ProductTexts::stockUpdated, SnackBar::kDurationMs);
}

// Without a product the dialog opens for a new one. The caller's coroutine resumes when the modal
// dialog has ended.
QCoro::Task<bool> showProductFormDialog(AuthService& auth, QWidget* parent, std::optional<Json> product) {
  co_return co_await awaiting(parent, openModalOnce(new ProductFormDialog(auth, std::move(product), parent)));
}
