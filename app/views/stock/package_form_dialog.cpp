/*
 * Edits one package in a dialog that talks to the server itself. The widgets feed state_, and
 * refresh() shows state_ again after each step, so handlers change the state first and then call
 * refresh(). The constructor builds the widgets, shows the first state and starts loadServices,
 * which fills the picker with what can be applied. Choosing there adds an entry to state_, and the
 * table is rebuilt from it. save() takes the checked body from state_ and sends it through
 * sendSave.
 */
#include "views/stock/package_form_dialog.h"

#include "core/async.h"
#include "core/outcome.h"
#include "services/auth_service.h"
#include "theme/app_theme.h"
#include "ui/buttons.h"
#include "ui/containers.h"
#include "ui/field_binder.h"
#include "ui/form_kit.h"
#include "ui/label.h"
#include "ui/modal.h"
#include "ui/spinner.h"
#include "ui/view_guard.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kPackageDialogWidth = 720;
constexpr double kPackageDialogHeightShare = 0.85;
constexpr QSize kPackageDialogKeep(48, 28);
constexpr int kPackageFieldGap = 12;
constexpr int kPackageRowSideBySide = 480;

const QString kPickerLabel = QStringLiteral("Uygulanacak hizmeti seçiniz");
const QString kNoServicesOffered =
    QStringLiteral("Hizmet listesi boş. Önce Ürün/Hizmet → Hizmetler’den hizmet ekleyin.");

QLabel* tableHeading(const QString& text) {
  QLabel* label = plainLabel(text, nullptr, QStringLiteral("secondary"));
  label->setFont(AppTheme::font(AppTheme::Type::label, QFont::Bold));
  return label;
}

}  // namespace

// The base class is initialised before the members, so the title is chosen while package still
// holds its value; only then does state_ take it by move.
PackageFormDialog::PackageFormDialog(AuthService& auth, std::optional<Json> package, QWidget* parent)
    : FormDialogFrame(package ? PackageTexts::titleEdit : PackageTexts::titleNew, Saving::dialogSide, true, parent),
      auth_(auth),
      state_(std::move(package)) {
  setObjectName(QStringLiteral("packageFormDialog"));
  const auto& c = AppTheme::light();

  auto* heading = new QWidget;
  auto* headingRow = new QHBoxLayout(heading);
  headingRow->setContentsMargins(0, 0, 0, 0);
  headingRow->setSpacing(AppTheme::Space::md);
  auto* headingIcon = new QLabel;
  headingIcon->setPixmap(AppTheme::iconPixmap(QStringLiteral("inventory_2"), c.primary, 20, devicePixelRatioF()));
  headingRow->addWidget(headingIcon);
  QLabel* headingText = plainLabel(QStringLiteral("Paket İçeriği"), nullptr, QStringLiteral("primary"));
  headingText->setFont(AppTheme::font(AppTheme::Type::bodyLarge, QFont::Bold));
  headingRow->addWidget(headingText, 1);
  addRow(heading);

  name_ = formLineField("nameField", QStringLiteral("Paket adı"));
  addField(QStringLiteral("Paket Adı"), name_, true);
  desc_ = new QPlainTextEdit;
  desc_->setObjectName(QStringLiteral("descriptionField"));
  desc_->setPlaceholderText(QStringLiteral("Açıklama"));
  // Tab moves on to the next field instead of typing a tab character into the text.
  desc_->setTabChangesFocus(true);
  // Room for three lines of text plus padding: with a line spacing of 16 the text takes 48, and
  // the rest is added to that.
  desc_->setFixedHeight(desc_->fontMetrics().lineSpacing() * 3 + 2 * AppTheme::Space::lg + 8);
  addField(QStringLiteral("Açıklama"), desc_);
  active_ = new QCheckBox(ListPageTexts::active);
  active_->setObjectName(QStringLiteral("activeBox"));
  addRow(active_);

  price_ = formLineField("priceField", {}, Qt::ImhFormattedNumbersOnly);
  sessions_ = formLineField("sessionsField", {}, Qt::ImhDigitsOnly);
  validity_ = formLineField("validityField", {}, Qt::ImhDigitsOnly);
  auto* numbers = new ResponsiveRow(kPackageRowSideBySide, kPackageFieldGap);
  numbers->addField(labelledField(QStringLiteral("Paket Fiyatı"), false, price_));
  numbers->addField(labelledField(QStringLiteral("Seans"), false, sessions_));
  numbers->addField(labelledField(QStringLiteral("Geçerlilik (gün)"), false, validity_));
  addRow(numbers);

  // Spinner, picker and the no-services notice share this place in the form; refresh() shows
  // exactly one of them.
  pickerSpinner_ = makeCentredSpinner(nullptr, 24);
  addRow(pickerSpinner_);
  picker_ = new ElidingComboBox;
  picker_->setObjectName(QStringLiteral("servicePicker"));
  // Its choice adds a row at once: only an item taken from its list counts.
  picker_->setChosenFromListOnly(true);
  pickerField_ = labelledField(kPickerLabel, true, picker_);
  addRow(pickerField_);
  connect(picker_, &ElidingComboBox::activated, this, [this](int row) {
    // Row 0 is the prompt, so it gives -1 here and adds nothing. The other rows carry an index
    // into state_.offered as item data, which need not be row - 1 because fillPicker leaves some
    // services out.
    const int offered = row - 1;  // after "Hizmet seçin..."
    const QVariant index = picker_->itemData(row);
    if (offered >= 0 && index.isValid()) state_.addService(state_.offered[index.toInt()]);
    refresh();
  });
  noServices_ = plainLabel(kNoServicesOffered, nullptr, QStringLiteral("error"));
  noServices_->setObjectName(QStringLiteral("noServicesText"));
  noServices_->setWordWrap(true);
  addRow(noServices_);

  auto* table = new QFrame;
  table->setObjectName(QStringLiteral("entriesTable"));
  table->setProperty("role", QStringLiteral("panel"));
  auto* tableColumn = new QVBoxLayout(table);
  tableColumn->setContentsMargins(AppTheme::Space::lg, AppTheme::Space::md, AppTheme::Space::lg, AppTheme::Space::md);
  tableColumn->setSpacing(AppTheme::Space::md);
  entries_ = new QGridLayout;
  entries_->setHorizontalSpacing(AppTheme::Space::lg);
  entries_->setVerticalSpacing(AppTheme::Space::sm);
  entries_->setColumnStretch(0, 1);
  entries_->setColumnStretch(1, 1);
  tableColumn->addLayout(entries_);
  noEntries_ = plainLabel(PackageTexts::noEntries, nullptr, QStringLiteral("secondary"));
  noEntries_->setObjectName(QStringLiteral("noEntriesText"));
  tableColumn->addWidget(noEntries_);
  addRow(table);

  binder().text(name_, state_.name);
  binder().text(desc_, state_.desc);
  binder().number(price_, state_.price, QStringLiteral("Paket Fiyatı"));
  binder().text(sessions_, state_.sessions);
  binder().text(validity_, state_.validity);
  binder().check(active_, state_.active);

  fitToWindow({kPackageDialogWidth, kPackageDialogHeightShare, kPackageDialogKeep, true});
  connect(this, &FormDialogFrame::saveRequested, this, [this] { startDetached(save()); });
  // refresh() touches the spinner, the picker, the notice, the table and its empty text, so it can
  // run only after they have been made.
  refresh();
  startDetached(loadServices());
}

// Rebuilds the drop-down from state_.offered; refresh() does not, so this must follow a change of
// that list.
void PackageFormDialog::fillPicker() {
  const QSignalBlocker quiet(picker_);
  picker_->clear();
  picker_->addItem(PackageTexts::chooseService);
  // A service without an id is left out, but the item data keeps its place in the list. With three
  // services and no id on the second, rows 1 and 2 carry 0 and 2.
  for (int i = 0; i < int(state_.offered.size()); ++i)
    if (json::id(state_.offered[i])) picker_->addItem(offeredLabel(state_.offered[i]), i);
  picker_->setCurrentIndex(0);
}

// Rebuilds the whole table: headings in grid row 0 and entry i in grid row i + 1, an offset that
// entryRows() and removeButton() rely on.
void PackageFormDialog::showEntries() {
  clearLayout(entries_);
  const int columns[] = {0, 1, 2};
  entries_->addWidget(tableHeading(QStringLiteral("Hizmet Kategorisi")), 0, columns[0]);
  entries_->addWidget(tableHeading(QStringLiteral("Hizmet Adı")), 0, columns[1]);
  entries_->addWidget(tableHeading(QStringLiteral("İşlem")), 0, columns[2]);
  for (int i = 0; i < int(state_.entries.size()); ++i) {
    const Json& entry = state_.entries[i];
    // An entry without a category name shows a dash, so its cell is not blank.
    const QString category = json::optionalText(entry, "category_name").value_or(QStringLiteral("—"));
    QLabel* categoryText = plainLabel(category);
    categoryText->setObjectName(QStringLiteral("entryCategory"));
    QLabel* nameText = plainLabel(json::text(entry, "service_name"));
    nameText->setObjectName(QStringLiteral("entryName"));
    nameText->setWordWrap(true);
    QToolButton* remove = iconButton(QStringLiteral("delete_outline"), ListPageTexts::remove, AppTheme::light().danger);
    remove->setObjectName(QStringLiteral("entryRemove"));
    // The captured i is the entry's place at the time of this build. Removing an entry shifts
    // those after it, so the refresh has to follow to give the remaining buttons new numbers.
    connect(remove, &QToolButton::clicked, this, [this, i] {
      state_.removeEntry(i);
      refresh();
    });
    entries_->addWidget(categoryText, i + 1, columns[0]);
    entries_->addWidget(nameText, i + 1, columns[1]);
    entries_->addWidget(remove, i + 1, columns[2]);
  }
}

QList<QStringList> PackageFormDialog::entryRows() const {
  QList<QStringList> rows;
  // QGridLayout does not lower rowCount() when items go. After three entries shrink to two it
  // still says 4, so row 3 is visited and must be passed over as empty.
  for (int row = 1; row < entries_->rowCount(); ++row) {
    const auto text = [&](int column) {
      QLayoutItem* item = entries_->itemAtPosition(row, column);
      auto* label = item ? qobject_cast<QLabel*>(item->widget()) : nullptr;
      return label ? label->text() : QString();
    };
    if (entries_->itemAtPosition(row, 0)) rows << QStringList{text(0), text(1)};
  }
  return rows;
}

// Entry 0 sits in grid row 1, under the headings. An entry that is not in the table gives null.
QToolButton* PackageFormDialog::removeButton(int entry) const {
  QLayoutItem* item = entries_->itemAtPosition(entry + 1, 2);
  return item ? qobject_cast<QToolButton*>(item->widget()) : nullptr;
}

bool PackageFormDialog::pick(const QString& label) {
  const int row = picker_->findText(label);
  // findText gives -1 for an unknown label, and 0 is the prompt; neither is a service.
  if (row <= 0) return false;
  picker_->setCurrentIndex(row);
  // setCurrentIndex does not emit activated, so it is emitted by hand to run the handler that adds
  // the service.
  emit picker_->activated(row);
  return true;
}

// Brings the widgets in line with state_. It may be called at any time after construction, as it
// reads the state and leaves it unchanged.
void PackageFormDialog::refresh() {
  const bool loading = state_.servicesLoading;
  pickerSpinner_->setVisible(loading);
  pickerField_->setVisible(!loading && !state_.offered.empty());
  noServices_->setVisible(!loading && state_.offered.empty());
  // After each addition the picker asks again.
  picker_->setCurrentIndex(0);
  showEntries();
  noEntries_->setVisible(state_.entries.empty());
  // An absent error counts as empty text, and setError is called only when the shown text differs.
  if (error() != state_.error().value_or(QString())) setError(state_.error());
  setSaving(state_.saving());
}

// Two sources are tried in turn. The category tree is asked only when the plain list failed or
// gave nothing to offer, and only a failure of the tree is reported.
QCoro::Task<void> PackageFormDialog::loadServices() {
  ApiClient& client = auth_.client();
  // The plain list first; any failure of it is passed over for the tree.
  // Named, not written in the await: GCC 12 miscompiles a list initialiser inside a co_await.
  const Query activeOnly{{QStringLiteral("active"), QStringLiteral("1")}};
  const Outcome<Json> services =
      co_await awaiting(this, outcomeOf(client.get(this, QStringLiteral("/services"), activeOnly)));
  // A failed call becomes an empty array, so it takes the same way to the tree as a list with no
  // services.
  Json offered = services ? offeredFromServices(*services) : Json::array();
  if (offered.empty()) {
    const Query treeQuery{{QStringLiteral("with_services"), QStringLiteral("1")},
                          {QStringLiteral("active"), QStringLiteral("1")}};
    const Outcome<Json> tree =
        co_await awaiting(this, outcomeOf(client.get(this, QStringLiteral("/services/categories"), treeQuery)));
    std::optional<Json> fromTree;
    if (tree) fromTree = offeredFromTree(*tree);
    if (!fromTree) {
      // The server's refusal by its message; anything else by what went wrong.
      if (tree && !tree.unexpected)
        state_.servicesFailed(PackageTexts::servicesFailed + ApiTexts::unreadable);
      else if (tree.unexpected)
        state_.servicesFailed(PackageTexts::servicesFailed + *tree.unexpected);
      else
        state_.servicesFailed(*tree.failure);
      // The picker is left unfilled here; this refresh shows the message that servicesFailed left
      // in state_.
      refresh();
      co_return;
    }
    offered = std::move(*fromTree);
  }
  // The list goes in first, since fillPicker reads it from state_ and refresh() then decides
  // whether the picker or the notice shows.
  state_.setOffered(std::move(offered));
  fillPicker();
  refresh();
}

// Ends at once when a save is already running, so a second press sends nothing.
QCoro::Task<void> PackageFormDialog::save() {
  if (state_.saving()) co_return;
  const std::optional<Json> body = state_.beginSave();
  // Runs before the body is tested, so that it shows either the saving state or the reason why
  // beginSave gave no body.
  refresh();
  if (!body) co_return;
  // An unexpected error is put after the general save message, while a failure text stands alone.
  // The lambda and the body are locals of this coroutine, so they live until the await below has
  // ended.
  const auto failed = [this](const Outcome<Json>& outcome) {
    state_.failSave(outcome.unexpected ? PackageTexts::saveFailed + *outcome.unexpected : *outcome.failure,
                    outcome.status);
    refresh();
  };
  QCoro::Task<void> sending = sendSave(auth_, state_, *body, failed);
  co_await awaiting(this, std::move(sending));
}

QCoro::Task<bool> showPackageFormDialog(AuthService& auth, QWidget* parent, std::optional<Json> package) {
  co_return co_await awaiting(parent, openModalOnce(new PackageFormDialog(auth, std::move(package), parent)));
}
