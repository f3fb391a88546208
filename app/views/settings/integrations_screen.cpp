/*
 * Shows the integrations of one category at a time as a grid of cards and edits one of them in a
 * modal dialog. The chosen category lives in state_: a chip changes it, refresh() brings chips,
 * heading and buttons in line with it, and load() fetches the list from which fillGrid() builds
 * the cards and layOutGrid() sizes them. A card's button or an add button leads to configure(),
 * which keeps the typed values in dialogState_ while the dialog is open and then sends them, with
 * load() as the reload step.
 */
#include "views/settings/integrations_screen.h"

#include "core/async.h"
#include "services/api_exception.h"
#include "services/auth_service.h"
#include "theme/app_theme.h"
#include "ui/buttons.h"
#include "ui/card.h"
#include "ui/containers.h"
#include "ui/field_binder.h"
#include "ui/form_dialog_frame.h"
#include "ui/label.h"
#include "ui/list_load_step.h"
#include "ui/list_save_step.h"
#include "ui/modal.h"
#include "ui/page_scaffold.h"
#include "ui/result_stack.h"
#include "ui/snack_bar.h"
#include "ui/toggle_switch.h"
#include "ui/view_guard.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

constexpr int kIntegrationDialogWidth = 420;
constexpr int kProviderIcon = 44;
constexpr double kIntegrationCellShare = 1.05;  // a cell's width over its height
constexpr int kAccountingEmptyWidth = 480;
constexpr int kPlugIcon = 64;

// refresh() compares these two codes with state_.category, so they have to stay equal to the codes
// in integrationCategories(); otherwise the heading row would stay hidden for that category.
const QString kAccountingCategory = QStringLiteral("accounting");
const QString kInvoiceCategory = QStringLiteral("invoice");
// Both add buttons carry this text, and the hint in accountingEmptyView() quotes it word for word,
// so a change here needs the same change there.
const QString kAddAccounting = QStringLiteral("Yeni Entegrasyon Ekle");

// A label, then a switch at the right.
QWidget* integrationSwitchRow(const QString& label, ToggleSwitch* toggle, QWidget* parent) {
  auto* row = new QWidget(parent);
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 0, 0, 0);
  line->addWidget(plainLabel(label, row), 1);
  toggle->setParent(row);
  line->addWidget(toggle);
  return row;
}

}  // namespace

IntegrationsScreen::IntegrationsScreen(const PageContext& context, QWidget* parent)
    : QWidget(parent), auth_(context.auth) {
  QVBoxLayout* page = cardsPage(this, context.back);

  // The chips: always shown, also while loading and after a failure.
  QFrame* top = makeCard(this);
  auto* topColumn = new QVBoxLayout(top);
  topColumn->setContentsMargins(20, 16, 20, 12);
  topColumn->setSpacing(10);
  QLabel* title = headingLabel(QStringLiteral("Entegrasyonlar"), top);
  topColumn->addWidget(title);
  auto* strip = new QWidget;
  auto* chips = new QHBoxLayout(strip);
  chips->setContentsMargins(0, 0, 0, 0);
  chips->setSpacing(AppTheme::Space::sm);
  // chips_ is filled in the order of integrationCategories(), because refresh() pairs chip and
  // category by index alone.
  for (const IntegrationCategory& category : integrationCategories()) {
    QPushButton* chip = tabButton(category.label, strip);
    chip->setObjectName(QStringLiteral("chip_") + category.code);
    chips->addWidget(chip);
    chips_.append(chip);
    const QString code = category.code;
    connect(chip, &QPushButton::clicked, this, [this, code] { chooseCategory(code); });
  }
  chips->addStretch(1);
  topColumn->addWidget(sidewaysStrip(strip, top));
  page->addWidget(top);

  QFrame* lower = makeCard(this);
  auto* lowerColumn = new QVBoxLayout(lower);
  lowerColumn->setContentsMargins(20, 16, 20, 16);
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(AppTheme::Space::lg);
  sectionRow_ = new QWidget(content);
  auto* section = new QHBoxLayout(sectionRow_);
  section->setContentsMargins(0, 0, 0, 0);
  sectionTitle_ = headingLabel(QString(), sectionRow_);
  sectionTitle_->setObjectName(QStringLiteral("sectionTitle"));
  section->addWidget(sectionTitle_, 1);
  headerAdd_ = filledButton(kAddAccounting, QStringLiteral("add"), ButtonTone::primary, sectionRow_);
  headerAdd_->setObjectName(QStringLiteral("headerAddButton"));
  section->addWidget(headerAdd_);
  connect(headerAdd_, &QPushButton::clicked, this, [this] { startDetached(addAccounting()); });
  column->addWidget(sectionRow_);

  gridHost_ = new QWidget;
  gridHost_->setProperty("role", QStringLiteral("surface"));
  gridHost_->setAttribute(Qt::WA_StyledBackground);
  grid_ = new QGridLayout(gridHost_);
  grid_->setContentsMargins(0, 0, 0, 0);
  grid_->setSpacing(kGridGap);
  grid_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  views_ = new QStackedWidget(content);
  gridScroll_ = verticalScroll(gridHost_, views_);
  // The grid has its true width only once its area is shown and laid out, and again at each resize.
  gridScroll_->installEventFilter(this);
  // Page 0 is the grid and page 1 the empty accounting view; refresh() switches by these numbers,
  // so the order of the two addWidget() calls matters.
  views_->addWidget(gridScroll_);
  accountingEmpty_ = accountingEmptyView();
  views_->addWidget(accountingEmpty_);
  column->addWidget(views_, 1);
  body_ = new ResultStack(content, QString(), ResultStack::EmptyLook::note, lower);
  lowerColumn->addWidget(body_);
  page->addWidget(lower, 1);

  refresh();
  startDetached(load());
}

QWidget* IntegrationsScreen::accountingEmptyView() {
  auto* view = new QWidget;
  auto* outer = new QVBoxLayout(view);
  outer->addStretch(1);
  auto* box = new QWidget(view);
  box->setMaximumWidth(kAccountingEmptyWidth);
  auto* column = new QVBoxLayout(box);
  column->setSpacing(AppTheme::Space::lg);
  column->addWidget(iconLabel(QStringLiteral("power"), AppTheme::light().mutedText, kPlugIcon, box), 0, Qt::AlignHCenter);
  QLabel* heading = plainLabel(QStringLiteral("Henüz Entegrasyon Eklenmemiş"), box);
  heading->setFont(AppTheme::font(AppTheme::Type::lead, QFont::Bold));
  heading->setAlignment(Qt::AlignCenter);
  column->addWidget(heading);
  QLabel* text = plainLabel(QStringLiteral("Sisteminizle entegre edebileceğiniz servisleri eklemek için 'Yeni Entegrasyon "
                                           "Ekle' butonuna tıklayın."),
                            box, QStringLiteral("secondary"));
  text->setAlignment(Qt::AlignCenter);
  text->setWordWrap(true);
  column->addWidget(text);
  emptyAdd_ = filledButton(kAddAccounting, QStringLiteral("add"), ButtonTone::primary, box);
  emptyAdd_->setObjectName(QStringLiteral("emptyAddButton"));
  column->addWidget(emptyAdd_, 0, Qt::AlignHCenter);
  connect(emptyAdd_, &QPushButton::clicked, this, [this] { startDetached(addAccounting()); });
  addCentred(outer, box);
  outer->addStretch(1);
  return view;
}

QString IntegrationsScreen::iconFor(const QString& code) {
  if (code == QLatin1String("whatsapp")) return QStringLiteral("chat");
  if (code == QLatin1String("telegram")) return QStringLiteral("send");
  if (code == QLatin1String("bip")) return QStringLiteral("forum");
  if (code == QLatin1String("paytr") || code == QLatin1String("pavo")) return QStringLiteral("credit_card");
  if (code == QLatin1String("ticari1")) return QStringLiteral("receipt_long");
  return QStringLiteral("sms");
}

// ticari1 has an icon of its own in iconFor() but no line here, so it is drawn in the primary
// colour like an unknown code.
QColor IntegrationsScreen::iconColor(const QString& code) {
  const auto& c = AppTheme::light();
  if (code == QLatin1String("whatsapp")) return c.whatsapp;
  if (code == QLatin1String("telegram")) return c.telegram;
  if (code == QLatin1String("bip")) return c.accentSkyDeep;
  if (code == QLatin1String("paytr")) return c.tealInk;
  if (code == QLatin1String("pavo")) return c.accentVioletDeep;
  return c.primary;
}

// ------------------------------------------------------------------------------------------ cards

QWidget* IntegrationsScreen::card(const Json& integration, QWidget* parent) {
  const IntegrationCard shown = IntegrationCard::of(integration);
  QFrame* box = makeCard(parent);
  box->setObjectName(QStringLiteral("integrationCard"));
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(AppTheme::Space::lg, 0, AppTheme::Space::lg, AppTheme::Space::lg);
  column->setSpacing(AppTheme::Space::md);
  auto* ribbonRow = new QHBoxLayout;
  ribbonRow->setContentsMargins(0, 0, AppTheme::Space::md, 0);
  ribbonRow->addStretch(1);
  // Every card keeps the ribbon's room, so icons and names stand at one height across a row.
  QLabel* ribbon = plainLabel(QStringLiteral("Yakında"), box, QStringLiteral("ribbon"));
  ribbonRow->addWidget(ribbon, 0, Qt::AlignTop);
  if (shown.comingSoon) {
    ribbon->setObjectName(QStringLiteral("ribbon"));
  } else {
    // A hidden widget normally gives up its place in the layout; retaining its size is what keeps
    // the room.
    QSizePolicy keep = ribbon->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    ribbon->setSizePolicy(keep);
    ribbon->hide();
  }
  column->addLayout(ribbonRow);
  const QString code = json::text(integration, "code");
  QLabel* icon = iconLabel(iconFor(code), iconColor(code), kProviderIcon, box);
  icon->setObjectName(QStringLiteral("providerIcon"));
  icon->setProperty("iconName", iconFor(code));
  column->addWidget(icon, 0, Qt::AlignHCenter);
  QLabel* name = plainLabel(shown.title, box);
  name->setObjectName(QStringLiteral("providerName"));
  name->setFont(AppTheme::font(AppTheme::Type::bodyLarge, QFont::Bold));
  name->setAlignment(Qt::AlignCenter);
  name->setWordWrap(true);
  column->addWidget(name);
  QLabel* badge = plainLabel(shown.badge, box, QStringLiteral("statusBadge"));
  badge->setObjectName(QStringLiteral("statusBadge"));
  AppTheme::setStyleProperty(badge, "tone", shown.badgeActive ? QStringLiteral("success") : QStringLiteral("danger"));
  column->addWidget(badge, 0, Qt::AlignHCenter);
  column->addStretch(1);
  QPushButton* button = tintedButton(shown.buttonText, shown.applyMode ? QStringLiteral("send") : QStringLiteral("settings"),
                                     ButtonTone::primary, box);
  button->setObjectName(QStringLiteral("configureButton"));
  button->setProperty("iconName", shown.applyMode ? QStringLiteral("send") : QStringLiteral("settings"));
  column->addWidget(button);
  // The card holds its own copy of the Json, so a click does not depend on where the record now
  // stands in state_.
  connect(button, &QPushButton::clicked, this, [this, integration] { startDetached(configure(integration)); });
  return box;
}

// An index outside the list gives nullptr, as QList::value() then returns a null pointer. The
// button is found by the object name set in card().
QPushButton* IntegrationsScreen::cardButton(int index) const {
  QWidget* shown = cards_.value(index);
  return shown ? shown->findChild<QPushButton*>(QStringLiteral("configureButton")) : nullptr;
}

// Replaces all cards with new ones from state_.integrations(). The old ones are hidden at once,
// because deleteLater() frees them only when control is back in the event loop.
void IntegrationsScreen::fillGrid() {
  for (QWidget* shown : std::as_const(cards_)) {
    grid_->removeWidget(shown);
    shown->hide();
    shown->deleteLater();
  }
  cards_.clear();
  for (const Json& integration : state_.integrations()) cards_.append(card(integration, gridHost_));
  // New cards are not in the grid yet, and layOutGrid() places cards only when the column count
  // differs from columns_. Zero differs from any real count, so they are placed even if the window
  // has kept its size.
  columns_ = 0;
  layOutGrid();
}

void IntegrationsScreen::layOutGrid() {
  // The number of columns follows the window, the cells share the grid's width.
  if (!gridScroll_) return;
  // The count comes from the whole window, the cell width from the grid's own area. It must be at
  // least 1, since it is divided by below.
  const int columns = integrationColumns(window()->width());
  // The vertical scroll bar's room is kept free whether it shows or not, so no column runs under it.
  const int room = gridScroll_->width() - 2 * gridScroll_->frameWidth() - gridScroll_->verticalScrollBar()->sizeHint().width();
  // The gaps come off before the room is shared: with a room of 900 and 3 columns, (900 - 2 * 14)
  // / 3 gives cells 290 wide, and 290 / 1.05 makes them 276 high. With 500 and 4 columns the share
  // would be 114, so the minimum of 120 applies.
  const int cellWidth = qMax(120, (room - (columns - 1) * kGridGap) / columns);
  const QSize cell(cellWidth, qRound(cellWidth / kIntegrationCellShare));
  // Cards move only when the count changes; any other resize just alters their size. With 3
  // columns, the card at index 5 goes to row 1, column 2.
  if (columns != columns_) {
    for (QWidget* shown : std::as_const(cards_)) grid_->removeWidget(shown);
    for (int i = 0; i < cards_.size(); ++i) grid_->addWidget(cards_[i], i / columns, i % columns);
    columns_ = columns;
  }
  for (QWidget* shown : std::as_const(cards_)) {
    shown->setFixedSize(cell);
    shown->show();
  }
}

void IntegrationsScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layOutGrid();
}

// A resize event arrives after the new size is set, so layOutGrid() already reads the right width.
// The event is passed on, because the scroll area has to handle it too.
bool IntegrationsScreen::eventFilter(QObject* watched, QEvent* event) {
  if (watched == gridScroll_ && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) layOutGrid();
  return QWidget::eventFilter(watched, event);
}

void IntegrationsScreen::refresh() {
  const QString& category = state_.category;
  for (int i = 0; i < chips_.size(); ++i) setChosen(chips_[i], integrationCategories()[i].code == category);
  const bool accounting = category == kAccountingCategory;
  sectionRow_->setVisible(accounting || category == kInvoiceCategory);
  sectionTitle_->setText(accounting ? QStringLiteral("Entegrasyon Ayarları")
                                    : category == kInvoiceCategory ? QStringLiteral("Fatura Entegrasyonları") : QString());
  headerAdd_->setVisible(accounting);
  // The empty view is for accounting alone; another category without integrations stays on the
  // grid page, with no cards in it.
  views_->setCurrentIndex(accounting && state_.integrations().empty() ? 1 : 0);
  body_->showState(resultState(state_.loading(), state_.error().has_value(), true), state_.error().value_or(QString()));
}

// ------------------------------------------------------------------------------------ load, save

void IntegrationsScreen::chooseCategory(const QString& code) {
  // The category must be set first: refresh() marks the chip by it and load() takes its query from
  // the same state. Refreshing before the load lets the chip answer the tap at once.
  state_.choose(code);
  refresh();
  startDetached(load());
}

QCoro::Task<void> IntegrationsScreen::load() {
  // The pointer handed to lend is ignored, because fillGrid() takes the list from
  // state_.integrations().
  return runListLoad<Json>(
      {.page = this,
       .load = state_.load(),
       .result = nullptr,
       .fetch = [this](QObject* owner) { return auth_.client().get(owner, QStringLiteral("/integrations"), state_.query()); },
       .read = IntegrationsScreenState::read,
       .lend = [this](std::shared_ptr<const Json>) { fillGrid(); },
       .refreshed = [this] { refresh(); }});
}

// The binder writes the input into form, and configure() reads the result from there, so form must
// stay alive and in place while the dialog is open. The rows follow the order of form.fields, with
// the switch last.
FormDialogFrame* IntegrationsScreen::dialogFor(IntegrationDialogState& form) {
  auto* dialog = new FormDialogFrame(form.title(), FormDialogFrame::Saving::pageSide, true, this);
  dialog->setObjectName(QStringLiteral("integrationDialog"));
  dialog->setFrameWidth(kIntegrationDialogWidth);
  dialog->saveButton()->setText(form.confirmText());
  if (form.showsName()) {
    auto* name = new QLineEdit(dialog);
    name->setObjectName(QStringLiteral("nameField"));
    dialog->addField(QStringLiteral("Entegrasyon Adı"), name);
    dialog->binder().text(name, form.name);
  }
  // This has to be a reference: bound to a copy, the edit would write into a loop variable and the
  // typed text would not reach body().
  for (IntegrationDialogState::Field& field : form.fields) {
    auto* edit = new QLineEdit(dialog);
    edit->setObjectName(QStringLiteral("field_") + field.key);
    // Hidden as "•": the style sheet sets the character.
    if (field.secret) edit->setEchoMode(QLineEdit::Password);
    dialog->addField(field.label, edit);
    dialog->binder().text(edit, field.text);
  }
  auto* toggle = new ToggleSwitch;
  toggle->setObjectName(QStringLiteral("enabledSwitch"));
  dialog->binder().check(toggle, form.enabled);
  dialog->addRow(integrationSwitchRow(form.switchLabel(), toggle, dialog));
  return dialog;
}

// Takes the Json by value, since the coroutine can go on after its caller has returned. A
// cancelled dialog is still cleaned up in full, but nothing is sent.
QCoro::Task<void> IntegrationsScreen::configure(Json integration) {
  // The type is tested before get<bool>(), so a missing member, or a text such as "true", counts
  // as not coming soon.
  if (json::member(integration, "coming_soon").is_boolean() && json::member(integration, "coming_soon").get<bool>()) {
    SnackBar::show(this, IntegrationTexts::comingSoon);
    co_return;
  }
  // There is one dialogState_, and the open dialog is bound to it; a second emplace() would
  // destroy it under that dialog. The flag is set before the first await, so two quick taps cannot
  // both get through.
  if (configuring_) co_return;
  configuring_ = true;
  dialogState_.emplace(std::move(integration), state_.category);
  dialog_ = dialogFor(*dialogState_);
  const int result = co_await awaiting(this, openModal(dialog_));
  if (dialog_) dialog_->deleteLater();
  // Built before the reset below ends the state it reads; the save then works on this separate
  // copy.
  const Json body = dialogState_->body();
  // The typed values, secrets among them, are kept no longer than the dialog.
  dialogState_.reset();
  configuring_ = false;
  if (result != QDialog::Accepted) co_return;
  // The task gets a name before the await because GCC 12 destroys temporaries in a co_await
  // operand twice. With load() as the reload step, the grid is filled from a fresh reply, not from
  // the typed values.
  QCoro::Task<void> saving = runListSave(
      {.page = this,
       .body = body,
       .send = [this](const Json& sent) { return auth_.client().put(QStringLiteral("/integrations"), sent); },
       .reload = [this] { return load(); },
       .saved = IntegrationTexts::saved});
  co_await awaiting(this, std::move(saving));
}

// Takes the same way as a card's button, but starts from a blank record. The dialog is built for
// state_.category, and both buttons that lead here are shown for accounting only.
QCoro::Task<void> IntegrationsScreen::addAccounting() {
  QCoro::Task<void> configuring = configure(IntegrationDialogState::blankAccounting());
  co_await awaiting(this, std::move(configuring));
}
