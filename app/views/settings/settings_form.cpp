/*
 * Builds a tab page for each settings title, holding a scrolled column of rows and a save button,
 * and fills the columns from the row descriptions. The constructor makes the lasting parts once;
 * rebuild() then empties and refills the columns, so it can run again whenever the state has been
 * replaced. Controls are registered under an object name made of kind and key, and the getters at
 * the end look them up by the same name. User changes go straight to the state, while the field
 * binder holds the number checks that refuseUnreadable() runs.
 */
#include "views/settings/settings_form.h"

#include "theme/app_theme.h"
#include "ui/buttons.h"
#include "ui/containers.h"
#include "ui/field_binder.h"
#include "ui/form_kit.h"
#include "ui/label.h"
#include "ui/toggle_switch.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A minimum, not a fixed height: the label wraps, so a long text in a narrow window can make its
// row taller.
constexpr int kSettingRowHeight = 44;
constexpr int kSettingChoiceWidth = 240;
constexpr int kSettingNumberWidth = 90;
constexpr int kSettingRateWidth = 110;
constexpr int kPaymentSwitchWidth = 420;

// Kind "rate" and key "USD" give "rate_USD". Both the object names and the lookups in control()
// come from here, so the format can change in one place. Two controls of the same kind and key
// would share one name, and the later would replace the earlier in the lookup.
QString settingName(const char* kind, const QString& key) { return QString::fromLatin1(kind) + QLatin1Char('_') + key; }

// A label that takes the free width, then the row's controls.
QWidget* settingRow(const QString& label, std::initializer_list<QWidget*> controls, QWidget* parent) {
  auto* row = new QWidget(parent);
  row->setMinimumHeight(kSettingRowHeight);
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(AppTheme::Space::lg);
  QLabel* text = plainLabel(label, row);
  text->setWordWrap(true);
  line->addWidget(text, 1);
  for (QWidget* control : controls) {
    // The controls arrive without a parent; from here the row owns them and deleting the row
    // deletes them too.
    control->setParent(row);
    line->addWidget(control, 0, Qt::AlignVCenter);
  }
  return row;
}

// Gives -1 when no item carries the value, which leaves the combo with nothing selected instead of
// showing a wrong choice. An empty value stops at once, since an item without data also reads as
// an empty string and would match.
int settingIndexOf(const QComboBox* combo, const QString& value) {
  if (value.isEmpty()) return -1;
  for (int i = 0; i < combo->count(); ++i)
    if (combo->itemData(i).toString() == value) return i;
  return -1;
}

}  // namespace

SettingsForm::SettingsForm(CompanySettingsState& state, QWidget* parent) : QWidget(parent), state_(state) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  tabs_ = new QTabWidget(this);
  tabs_->setObjectName(QStringLiteral("settingsTabs"));
  tabs_->setDocumentMode(true);
  // Scroll buttons and no eliding go together: titles stay whole, and a bar too narrow for them
  // scrolls.
  tabs_->setUsesScrollButtons(true);
  tabs_->tabBar()->setExpanding(false);
  tabs_->setElideMode(Qt::ElideNone);
  layout->addWidget(tabs_);

  for (const QString& title : companySettingsTabs()) {
    auto* page = new QWidget(tabs_);
    auto* pageColumn = new QVBoxLayout(page);
    pageColumn->setContentsMargins(0, AppTheme::Space::lg, 0, 0);
    pageColumn->setSpacing(AppTheme::Space::lg);
    auto* rows = new QWidget;
    rows->setProperty("role", QStringLiteral("surface"));
    rows->setAttribute(Qt::WA_StyledBackground);
    auto* column = new QVBoxLayout(rows);
    column->setContentsMargins(0, 0, AppTheme::Space::lg, 0);
    column->setSpacing(AppTheme::Space::xs);
    pageColumn->addWidget(verticalScroll(rows, page), 1);
    // Appended in title order, so the position in this list is the tab number that rebuild() looks
    // up with row.tab.
    columns_.append(column);

    auto* footer = new QHBoxLayout;
    footer->addStretch(1);
    auto* save = new BusyButton(CompanySettingsTexts::save, page);
    save->setObjectName(QStringLiteral("saveButton"));
    setFilledLook(save, QStringLiteral("save"), ButtonTone::primary);
    footer->addWidget(save);
    pageColumn->addLayout(footer);
    saves_.append(save);
    // The signal does not say which tab it came from: each button asks for the same save of the
    // form.
    connect(save, &QPushButton::clicked, this, &SettingsForm::saveRequested);
    tabs_->addTab(page, title);
  }
  // Connected only after the pages are added. Adding the first page makes it current and emits the
  // signal with 0, which would otherwise overwrite the tab remembered in the state before
  // rebuild() restores it.
  connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) {
    if (index >= 0) state_.tab = index;
  });
  rebuild();
}

void SettingsForm::rebuild() {
  // The fields bound before belong to the rows that go now.
  delete binder_;
  // Made before any row, because rowFor() and addCurrencyRows() bind their fields to it.
  binder_ = new FieldBinder(this);
  for (QVBoxLayout* column : columns_) clearLayout(column);
  // The hash holds bare pointers, so it is emptied together with the rows; a stale entry would
  // hand a getter a widget that is gone.
  controls_.clear();
  currencyLabels_.clear();
  for (const SettingRow& row : companySettingsRows()) {
    // A tab number outside the list gives null here, and the row is skipped.
    QVBoxLayout* column = columns_.value(row.tab);
    if (!column) continue;
    QWidget* parent = column->parentWidget();
    if (row.kind == SettingKind::CurrencyList) {
      addCurrencyRows(column, parent);
    } else if (row.tab == companySettingsTabs().size() - 1) {
      // The currency tab's own switch stands narrow at the right.
      QWidget* shown = rowFor(row, parent);
      shown->setMaximumWidth(kPaymentSwitchWidth);
      column->addWidget(shown, 0, Qt::AlignRight);
    } else {
      column->addWidget(rowFor(row, parent));
    }
  }
  // Added after the last row, so that a tab with few rows keeps them at the top.
  for (QVBoxLayout* column : columns_) column->addStretch(1);
  // The stored tab is held within the pages there are: with four tabs, 6 shows tab 3 and -1 shows
  // tab 0.
  tabs_->setCurrentIndex(qBound(0, state_.tab, tabs_->count() - 1));
}

QWidget* SettingsForm::rowFor(const SettingRow& row, QWidget* parent) {
  const QString key = QString::fromLatin1(row.key);
  switch (row.kind) {
    case SettingKind::Switch: {
      auto* toggle = new ToggleSwitch;
      toggle->setObjectName(settingName("switch", key));
      keep(toggle);
      toggle->setChecked(state_.isOn(row.key));
      // The slot keeps only the pointer, so the characters of the key must outlive the switch.
      const char* rowKey = row.key;
      connect(toggle, &ToggleSwitch::clicked, this, [this, rowKey](bool on) { state_.setOn(rowKey, on); });
      return settingRow(row.label, {toggle}, parent);
    }
    case SettingKind::Number: {
      auto* field = new QLineEdit;
      field->setObjectName(settingName("number", key));
      keep(field);
      field->setAlignment(Qt::AlignCenter);
      field->setInputMethodHints(Qt::ImhDigitsOnly);
      field->setFixedWidth(kSettingNumberWidth);
      binder_->text(field, state_.numberText(row.key));
      // A number gets a check only if its key has a refusal name; the others are bound without one
      // here.
      if (const std::optional<QString> name = CompanySettingsState::refusedNumberName(row.key)) {
        const char* rowKey = row.key;
        binder_->checkNumber(field, *name,
                             [rowKey](const QString& text) { return CompanySettingsState::numberReads(rowKey, text); });
      }
      return settingRow(row.label, {field}, parent);
    }
    case SettingKind::TextChoice:
    case SettingKind::IntChoice:
    case SettingKind::TemplateChoice: {
      auto* combo = new ElidingComboBox;
      combo->setObjectName(settingName("choice", key));
      keep(combo);
      combo->setFixedWidth(kSettingChoiceWidth);
      // The text is what the user sees, the value is stored as item data; the search below and the
      // slot both work on the data.
      for (const SettingChoice& item : state_.items(row)) combo->addItem(item.text, item.value);
      combo->setCurrentIndex(settingIndexOf(combo, state_.shownChoice(row)));
      // Only the user's choice is written: filling the list leaves the stored value alone.
      const SettingRow* described = &row;
      connect(combo, &QComboBox::activated, this, [this, combo, described](int index) {
        if (index >= 0) state_.choose(*described, combo->itemData(index).toString());
      });
      return settingRow(row.label, {combo}, parent);
    }
    // Currency rows are laid out by addCurrencyRows(), which rebuild() calls instead of this
    // method; the case falls to the empty widget below, so the result is never null.
    case SettingKind::CurrencyList:
      break;
  }
  return new QWidget(parent);
}

void SettingsForm::addCurrencyRows(QVBoxLayout* column, QWidget* parent) {
  for (const CurrencyRow& currency : state_.currencies()) {
    // Copied for the slots below, which run long after the loop's reference has ended.
    const QString code = currency.code;
    auto* rate = new QLineEdit;
    rate->setObjectName(settingName("rate", code));
    rate->setAlignment(Qt::AlignCenter);
    rate->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    rate->setFixedWidth(kSettingRateWidth);
    // Filled before typed() is attached, so this first text is not taken for an edit.
    rate->setText(state_.rateText(code));
    binder_->typed(rate, [this, code](const QString& text) {
      // The raw text is stored, readable as a number or not; the check bound below judges it
      // separately.
      state_.rateText(code) = text;
      return false;
    });
    binder_->checkNumber(rate, CompanySettingsState::rateName(currency.label));
    auto* toggle = new ToggleSwitch;
    toggle->setObjectName(settingName("currencySwitch", code));
    toggle->setChecked(currency.enabled);
    connect(toggle, &ToggleSwitch::clicked, this, [this, code](bool on) { state_.setCurrencyEnabled(code, on); });
    QToolButton* refresh =
        iconButton(QStringLiteral("refresh"), CompanySettingsTexts::refreshRateTip, AppTheme::light().primary);
    refresh->setObjectName(settingName("rateRefresh", code));
    connect(refresh, &QToolButton::clicked, this,
            [this, code] { emit notice(CompanySettingsState::rateRefreshNotice(code)); });
    for (QWidget* shown : std::initializer_list<QWidget*>{rate, toggle, refresh}) keep(shown);
    currencyLabels_ << currency.label;
    QWidget* row = settingRow(currency.label, {rate, toggle, refresh}, parent);
    row->setObjectName(settingName("currencyRow", code));
    column->addWidget(row);
  }
}

std::optional<QString> SettingsForm::refuseUnreadable() { return binder_->refuseUnreadable(); }

void SettingsForm::setSaving(bool saving) {
  saving_ = saving;
  for (BusyButton* save : saves_) save->setBusy(saving);
}

// The object name is the key, so it must be set before this call.
void SettingsForm::keep(QWidget* control) { controls_.insert(control->objectName(), control); }

// Null for an unknown name, and also when the control found is not of type T, since the cast
// checks the type.
template <typename T>
T* SettingsForm::control(const char* kind, const QString& key) const {
  return qobject_cast<T*>(controls_.value(settingName(kind, key)));
}

ToggleSwitch* SettingsForm::switchFor(const char* key) const {
  return control<ToggleSwitch>("switch", QString::fromLatin1(key));
}
QComboBox* SettingsForm::choiceFor(const char* key) const {
  // The stored control is an ElidingComboBox, which the cast finds through its base class.
  return control<QComboBox>("choice", QString::fromLatin1(key));
}
QLineEdit* SettingsForm::numberFor(const char* key) const {
  return control<QLineEdit>("number", QString::fromLatin1(key));
}
QLineEdit* SettingsForm::rateFor(const QString& code) const { return control<QLineEdit>("rate", code); }
ToggleSwitch* SettingsForm::currencySwitch(const QString& code) const {
  return control<ToggleSwitch>("currencySwitch", code);
}
QToolButton* SettingsForm::rateRefreshButton(const QString& code) const {
  return control<QToolButton>("rateRefresh", code);
}

QStringList SettingsForm::currencyLabels() const { return currencyLabels_; }
