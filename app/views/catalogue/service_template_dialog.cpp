/*
 * Fills the ready-made services dialog and carries data between its widgets and state_. load()
 * hands the server's catalogue to state_ and fills the sector box; load() and a choice by the user
 * both end in buildCards(), and each card writes what is typed straight into its row of state_.
 * save() asks state_ for a request body, shows the texts of the checks and stops when there is no
 * body. refresh() derives the page, the buttons and the error line from state_ and loading_, so it
 * has to follow a change of either. A confirmed save keeps the reply in reply_ before it closes
 * the dialog.
 */
#include "views/catalogue/service_template_dialog.h"

#include "core/async.h"
#include "core/outcome.h"
#include "services/auth_service.h"
#include "theme/app_theme.h"
#include "ui/buttons.h"
#include "ui/containers.h"
#include "ui/form_kit.h"
#include "ui/label.h"
#include "ui/list_save_step.h"
#include "ui/modal.h"
#include "ui/spinner.h"
#include "ui/text_field.h"
#include "ui/view_guard.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

constexpr int kWindowMargin = 24;
constexpr int kFieldsSideBySide = 360;


// Wrapping lets a long text grow downwards, as the dialog's width is capped at kMostWidth.
QLabel* wrappedText(const QString& text, QWidget* parent, AppTheme::Type size, const QString& role = {}) {
  QLabel* label = plainLabel(text, parent, role);
  label->setWordWrap(true);
  label->setFont(AppTheme::font(size));
  return label;
}

}  // namespace

// ------------------------------------------------------------------------------------------ a card

TemplateRowCard::TemplateRowCard(TemplateRow& row, QWidget* parent) : QFrame(parent), row_(row) {
  // row_ is a reference into the caller's list, not a copy: the row has to stay in place for as
  // long as the card can report an edit.
  setObjectName(QStringLiteral("templateRow"));
  setProperty("role", QStringLiteral("formTile"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(AppTheme::Space::lg, AppTheme::Space::md, AppTheme::Space::lg, AppTheme::Space::md);
  column->setSpacing(AppTheme::Space::xs);

  tick_ = new WrappingCheckBox(row.name, this);
  tick_->setObjectName(QStringLiteral("templateTick"));
  tick_->setFont(AppTheme::font(AppTheme::Type::body, QFont::DemiBold));
  tick_->setChecked(row.selected);
  column->addWidget(tick_);
  QLabel* category = plainLabel(row.category, this, QStringLiteral("secondary"));
  category->setFont(AppTheme::font(AppTheme::Type::label));
  category->setContentsMargins(AppTheme::Space::xxl, 0, 0, 0);
  column->addWidget(category);

  // One holder for the three fields, so that they can be hidden with the tick and disabled during
  // a save in a single call.
  fields_ = new QWidget(this);
  auto* fieldColumn = new QVBoxLayout(fields_);
  fieldColumn->setContentsMargins(0, AppTheme::Space::md, 0, 0);
  fieldColumn->setSpacing(AppTheme::Space::md);
  name_ = new TextField(ServiceTemplateTexts::nameLabel, fields_);
  name_->setObjectName(QStringLiteral("templateName"));
  name_->setText(row.name);
  fieldColumn->addWidget(name_);
  auto* pair = new ResponsiveRow(kFieldsSideBySide, AppTheme::Space::lg, fields_);
  duration_ = new TextField(ServiceTemplateTexts::durationLabel, fields_);
  duration_->setObjectName(QStringLiteral("templateDuration"));
  // The hint steers on-screen keyboards and does not stop letters from a real one, so the row
  // keeps the raw text and the checks judge it.
  duration_->lineEdit()->setInputMethodHints(Qt::ImhDigitsOnly);
  duration_->setText(row.duration);
  pair->addField(duration_);
  auto* priceBox = new QWidget(fields_);
  auto* priceColumn = new QVBoxLayout(priceBox);
  priceColumn->setContentsMargins(0, 0, 0, 0);
  priceColumn->setSpacing(AppTheme::Space::xs);
  price_ = new TextField(ServiceTemplateTexts::priceLabel, priceBox);
  price_->setObjectName(QStringLiteral("templatePrice"));
  price_->lineEdit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  price_->setText(row.price);
  priceColumn->addWidget(price_);
  priceColumn->addWidget(wrappedText(ServiceTemplateTexts::priceHint, priceBox, AppTheme::Type::caption,
                                     QStringLiteral("secondary")));
  pair->addField(priceBox);
  fieldColumn->addWidget(pair);
  column->addWidget(fields_);
  // A hidden holder takes no room in the layout: an unticked card shrinks to its name and
  // category.
  fields_->setVisible(row.selected);

  // Connected after the fields got their first values, so filling them writes nothing back.
  // Unticking hides the fields but leaves their texts in the row, and they are there again at the
  // next tick.
  connect(tick_, &QCheckBox::toggled, this, [this](bool on) {
    row_.selected = on;
    fields_->setVisible(on);
  });
  // The tick repeats the name as it is typed, so the card's heading agrees with what will be sent.
  connect(name_, &TextField::textChanged, this, [this](const QString& text) {
    row_.name = text;
    tick_->setText(text);
  });
  connect(duration_, &TextField::textChanged, this, [this](const QString& text) { row_.duration = text; });
  connect(price_, &TextField::textChanged, this, [this](const QString& text) { row_.price = text; });
}

// A missing error is handed on as an empty text, which replaces the one left by an earlier check.
void TemplateRowCard::showErrors(const TemplateRowErrors& errors) {
  name_->setError(errors.name.value_or(QString()));
  duration_->setError(errors.duration.value_or(QString()));
  price_->setError(errors.price.value_or(QString()));
}

// Disabling the holder disables the fields inside it and leaves their visibility to the tick.
void TemplateRowCard::setEditable(bool editable) {
  tick_->setEnabled(editable);
  fields_->setEnabled(editable);
}

// ---------------------------------------------------------------------------------------- the dialog

ServiceTemplateDialog::ServiceTemplateDialog(AuthService& auth, QWidget* parent) : QDialog(parent), auth_(auth) {
  setObjectName(QStringLiteral("serviceTemplates"));
  setWindowTitle(ServiceTemplateTexts::title);
  setMaximumWidth(kMostWidth);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(AppTheme::Space::xxl, AppTheme::Space::xl + AppTheme::Space::sm, AppTheme::Space::xxl,
                             AppTheme::Space::xl);
  layout->setSpacing(AppTheme::Space::lg);

  QLabel* title = plainLabel(ServiceTemplateTexts::title, this);
  title->setObjectName(QStringLiteral("templatesTitle"));
  title->setFont(AppTheme::font(AppTheme::Type::title, QFont::DemiBold));
  layout->addWidget(title);
  layout->addWidget(wrappedText(ServiceTemplateTexts::intro, this, AppTheme::Type::body, QStringLiteral("secondary")));
  error_ = wrappedText(QString(), this, AppTheme::Type::body, QStringLiteral("error"));
  error_->setObjectName(QStringLiteral("templatesError"));
  error_->hide();
  layout->addWidget(error_);

  body_ = new QStackedWidget(this);
  progress_ = makeCentredSpinner(body_);
  retryView_ = new QWidget(body_);
  auto* retryColumn = new QVBoxLayout(retryView_);
  retry_ = textButton(ServiceTemplateTexts::retry, retryView_);
  retry_->setObjectName(QStringLiteral("retryButton"));
  retryColumn->addStretch(1);
  retryColumn->addWidget(retry_, 0, Qt::AlignCenter);
  retryColumn->addStretch(1);
  connect(retry_, &QPushButton::clicked, this, [this] { startDetached(load()); });

  form_ = new QWidget(body_);
  auto* formColumn = new QVBoxLayout(form_);
  formColumn->setContentsMargins(0, 0, 0, 0);
  formColumn->setSpacing(AppTheme::Space::md);
  sector_ = new ElidingComboBox(form_);
  sector_->setObjectName(QStringLiteral("sectorChoice"));
  formColumn->addWidget(labelledField(ServiceTemplateTexts::sectorLabel, false, sector_));
  sectorError_ = plainLabel(QString(), form_, QStringLiteral("error"));
  sectorError_->setObjectName(QStringLiteral("sectorError"));
  sectorError_->setFont(AppTheme::font(AppTheme::Type::label));
  sectorError_->hide();
  formColumn->addWidget(sectorError_);
  auto* rows = new QWidget;
  rows->setProperty("role", QStringLiteral("surface"));
  rows->setAttribute(Qt::WA_StyledBackground);
  rowsColumn_ = new QVBoxLayout(rows);
  rowsColumn_->setContentsMargins(0, 0, AppTheme::Space::md, 0);
  rowsColumn_->setSpacing(AppTheme::Space::md);
  // This stretch stays the last item of the column: it pushes the cards to the top, and
  // buildCards() inserts in front of it.
  rowsColumn_->addStretch(1);
  QScrollArea* scroll = verticalScroll(rows, form_);
  scroll->setObjectName(QStringLiteral("templateRows"));
  formColumn->addWidget(scroll, 1);
  // Answers a choice made by the user; load() sets the index from code and builds the cards
  // itself.
  connect(sector_, &ElidingComboBox::activated, this, &ServiceTemplateDialog::chooseSector);

  for (QWidget* view : {progress_, retryView_, form_}) body_->addWidget(view);
  layout->addWidget(body_, 1);

  layout->addWidget(wrappedText(ServiceTemplateTexts::note, this, AppTheme::Type::caption, QStringLiteral("secondary")));
  auto* footer = new QHBoxLayout;
  footer->addStretch(1);
  cancel_ = textButton(ServiceTemplateTexts::cancel, this);
  cancel_->setObjectName(QStringLiteral("cancelButton"));
  add_ = new BusyButton(ServiceTemplateTexts::add, this);
  add_->setObjectName(QStringLiteral("addButton"));
  add_->setBusyText(ServiceTemplateTexts::adding);
  footer->addWidget(cancel_);
  footer->addWidget(add_);
  layout->addLayout(footer);
  connect(cancel_, &QPushButton::clicked, this, &ServiceTemplateDialog::reject);
  connect(add_, &QPushButton::clicked, this, [this] { startDetached(save()); });
  keepEnterFromButtons(this);

  // loading_ starts as true, so this first refresh already shows the spinner and keeps the add
  // button off.
  refresh();
  startDetached(load());
}

// Escape and the window's close button come through here as well as the cancel button, so
// disabling that button would not be enough to hold the dialog open during a save.
void ServiceTemplateDialog::reject() {
  if (state_.saving()) return;
  QDialog::reject();
}

void ServiceTemplateDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Without a parent the dialog keeps the size of its layout. With one the size is fixed at each
  // showing, so the user cannot drag it.
  if (parentWidget())
    setFixedSize(fitToWindow(this, {.maxWidth = kMostWidth, .heightShare = kMostHeightShare, .keep = {kWindowMargin, 0},
                                    .fillHeight = true, .least = {0, 0}})
                     .size());
}

// Runs once from the constructor and again for each press of the retry button, so it first clears
// the error of the attempt before.
QCoro::Task<void> ServiceTemplateDialog::load() {
  loading_ = true;
  state_.setError(std::nullopt);
  refresh();
  const Outcome<Json> reply = co_await awaiting(this, outcomeOf(auth_.client().get(this, kServiceTemplatesPath)));
  // Reset ahead of the three outcomes, so that the refresh at the end leaves the spinner whichever
  // of them came.
  loading_ = false;
  // The server's own refusal shows as it is; a reply of another shape as the load's failure.
  if (!reply) {
    state_.setError(reply.unexpected ? ServiceTemplateTexts::loadFailed : *reply.failure);
  } else if (!state_.load(*reply)) {
    state_.setError(ServiceTemplateTexts::loadFailed);
  } else {
    // Clearing and filling the box moves its current index; with the signals blocked nobody reacts
    // to these steps.
    const QSignalBlocker quiet(sector_);
    sector_->clear();
    sector_->addItems(state_.sectors());
    // Without a chosen sector the index is -1 and the box shows no selection. With the second of
    // three sectors chosen it is 1.
    sector_->setCurrentIndex(state_.chosenSector() ? int(state_.sectors().indexOf(*state_.chosenSector())) : -1);
    buildCards();
  }
  refresh();
}

void ServiceTemplateDialog::chooseSector(int index) {
  // A negative index means no entry, and there is no text to look up for it.
  if (index < 0) return;
  state_.chooseSector(sector_->itemText(index));
  sectorError_->hide();
  buildCards();
  refresh();
}

void ServiceTemplateDialog::buildCards() {
  // The old cards are deleted later, from the event loop, but leave cards_ now, so that no error
  // text or lock reaches them any more.
  for (TemplateRowCard* card : cards_) card->deleteLater();
  cards_.clear();
  if (!state_.chosenSector()) return;
  // The loop variable has to be a reference: a card tied to a copy would keep its edits out of the
  // request.
  for (TemplateRow& row : state_.rows()) {
    auto* card = new TemplateRowCard(row);
    // Just before the stretch, even while old cards await deletion: with two of them the count is
    // 3, so the first new card goes to index 2 and the next to 3.
    rowsColumn_->insertWidget(rowsColumn_->count() - 1, card);
    cards_.append(card);
  }
}

// Called by save() whether or not there is a body, so texts of an earlier attempt also go once the
// checks pass.
void ServiceTemplateDialog::showCheckErrors() {
  const std::optional<QString> sector = state_.sectorError();
  sectorError_->setText(sector.value_or(QString()));
  sectorError_->setVisible(sector.has_value());
  const QList<TemplateRowErrors> errors = state_.rowErrors();
  // Cards and errors are matched by position. With three cards and one entry, the last two cards
  // get an empty set and show nothing.
  for (int i = 0; i < cards_.size(); ++i) cards_[i]->showErrors(i < errors.size() ? errors[i] : TemplateRowErrors{});
}

void ServiceTemplateDialog::refresh() {
  error_->setText(state_.error().value_or(QString()));
  error_->setVisible(state_.error().has_value());
  // The first match decides: a running load hides everything else, then an empty state offers the
  // retry button, and otherwise the form shows.
  body_->setCurrentWidget(loading_ ? progress_ : state_.isEmpty() ? retryView_ : form_);
  const bool saving = state_.saving();
  add_->setBusy(saving);
  add_->setEnabled(!saving && !loading_ && !state_.isEmpty());
  cancel_->setEnabled(!saving);
  sector_->setEnabled(!saving);
  for (TemplateRowCard* card : cards_) card->setEditable(!saving);
}

QCoro::Task<void> ServiceTemplateDialog::save() {
  // Drops a second start while the first request is still on its way.
  if (state_.saving()) co_return;
  const std::optional<Json> body = state_.saveBody();
  showCheckErrors();
  refresh();
  if (!body) co_return;
  const QString path = state_.savePath();
  // Path and key are copied into the send step, so it works with the values of this save and does
  // not read state_ again.
  const QByteArray key = state_.requestKey();
  QCoro::Task<void> saving = runListSave(
      {.page = this,
       .body = body,
       .send = [this, path, key](const Json& sent) { return auth_.client().post(path, sent, key); },
       .failed =
           [this](const Outcome<Json>& reply) {
             // An unexpected failure gets the dialog's own wording; otherwise the text in the
             // reply is shown, so it must be there.
             state_.failSave(reply.unexpected ? ServiceTemplateTexts::saveFailed : *reply.failure, reply.status);
             refresh();
           },
       .confirmed =
           [this](const Json& reply) {
             // Stored before accept(), because the opener reads reply() once the dialog has
             // closed.
             reply_ = reply;
             accept();
           }});
  co_await awaiting(this, std::move(saving));
}
