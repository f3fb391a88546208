/*
 * Builds the survey editor as widgets over drafts: the dialog holds the state, a card points at
 * one question draft and a row at one option draft, and field binders carry the input into them.
 * Adding makes the draft first and its widget second. Removing runs the other way round: the
 * widget leaves the lists and is retired, and then the draft is dropped, because the widget holds
 * a plain pointer to it. Both end with a new tab order. Saving asks the state for a body, points
 * at unreadable points when there is none, and otherwise sends it and closes on success.
 */
#include "views/customers/survey_form_dialog.h"

#include "core/async.h"
#include "core/customers/customers_api.h"
#include "core/list_page.h"
#include "core/outcome.h"
#include "services/auth_service.h"
#include "theme/app_theme.h"
#include "ui/buttons.h"
#include "ui/card.h"
#include "ui/containers.h"
#include "ui/field_binder.h"
#include "ui/form_dialog_frame.h"
#include "ui/form_kit.h"
#include "ui/label.h"
#include "ui/modal.h"
#include "ui/view_guard.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr double kEditorHeightShare = 0.88;
constexpr int kSurveyOrderWidth = 90;
constexpr int kOptionOrderWidth = 70;
constexpr int kPointsWidth = 80;
constexpr int kDescriptionLines = 3;

QLineEdit* editorField(const char* name, const QString& hint, QWidget* parent) {
  auto* field = new QLineEdit(parent);
  field->setObjectName(QString::fromLatin1(name));
  field->setPlaceholderText(hint);
  return field;
}

// An order field: narrow, for digits.
QLineEdit* numberField(const char* name, int width, QWidget* parent) {
  QLineEdit* field = editorField(name, QString(), parent);
  // The hint only guides input methods such as an on-screen keyboard. It is no validator, so other
  // text can still reach the draft, which takes the order as it was typed.
  field->setInputMethodHints(Qt::ImhDigitsOnly);
  field->setFixedWidth(width);
  return field;
}

// A selector over a code table; each entry carries its place in the table. A code the table does
// not list shows no entry.
ElidingComboBox* codeChoice(const char* name, const QList<SurveyChoice>& choices, int current, QWidget* parent) {
  auto* combo = new ElidingComboBox(parent);
  combo->setObjectName(QString::fromLatin1(name));
  // The item's data is its place in the table, not the code; the card's callbacks turn that place
  // back into a code.
  for (int i = 0; i < choices.size(); ++i) combo->addItem(choices[i].label, i);
  // Adding the first item to an empty combo box selects it. Setting -1 here clears that, so an
  // unlisted code does not look like the first choice.
  combo->setCurrentIndex(current);
  return combo;
}

QLabel* sectionHeading(const QString& text, QWidget* parent) {
  QLabel* heading = plainLabel(text, parent);
  heading->setFont(AppTheme::font(AppTheme::Type::lead, QFont::Bold));
  return heading;
}

QCheckBox* checkBox(const char* name, const QString& text, QWidget* parent) {
  auto* box = new QCheckBox(text, parent);
  box->setObjectName(QString::fromLatin1(name));
  box->setFont(AppTheme::font(AppTheme::Type::body, QFont::DemiBold));
  return box;
}

}  // namespace

// ---------------------------------------------------------------------------------------------- option

SurveyOptionRow::SurveyOptionRow(OptDraft& draft, QWidget* parent)
    : QWidget(parent), draft_(&draft), binder_(new FieldBinder(this)) {
  setObjectName(QStringLiteral("optionRow"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(AppTheme::Space::md);
  label_ = editorField("optionLabel", SurveyEditorTexts::optionHint, this);
  row->addWidget(label_, 1);
  order_ = numberField("optionOrder", kOptionOrderWidth, this);
  order_->setPlaceholderText(SurveyEditorTexts::order);
  order_->setToolTip(SurveyEditorTexts::order);
  row->addWidget(order_);
  points_ = editorField("optionPoints", SurveyEditorTexts::points, this);
  points_->setToolTip(SurveyEditorTexts::points);
  points_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  points_->setFixedWidth(kPointsWidth);
  row->addWidget(points_);
  remove_ = iconButton(QStringLiteral("close"), ListPageTexts::remove, AppTheme::light().mutedText, this);
  remove_->setObjectName(QStringLiteral("optionRemove"));
  row->addWidget(remove_);
  // The binder works on the draft's own members, so the draft has to stay at its address until
  // retire() has deleted the binder.
  binder_->text(label_, draft.label);
  binder_->text(order_, draft.order);
  binder_->text(points_, draft.points);
  // Typing mends a refusal the save pointed at.
  connect(points_, &QLineEdit::textEdited, this,
          [this] { AppTheme::setStyleProperty(points_, "hasError", QStringLiteral("false")); });
  // The row does not remove itself: the card owns the row list and the way to the draft, so it has
  // to do the steps in order.
  connect(remove_, &QToolButton::clicked, this, [this] { emit removeRequested(this); });
}

void SurveyOptionRow::retire() {
  // The draft goes once this returns: nothing may write into it any more.
  delete binder_;
  binder_ = nullptr;
  draft_ = nullptr;
  hide();
  // Removal starts in a click on this row's own button. Deleting the row at once would destroy the
  // sender while its signal is still being delivered, so it is hidden now and deleted from the
  // event loop.
  deleteLater();
}

// ---------------------------------------------------------------------------------------------- question

QuestionCard::QuestionCard(QDraft& draft, int index, QWidget* parent)
    : QFrame(parent), draft_(&draft), binder_(new FieldBinder(this)) {
  setObjectName(QStringLiteral("questionCard"));
  setProperty("role", QStringLiteral("panel"));
  setProperty("tone", QStringLiteral("muted"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(AppTheme::Space::xl, AppTheme::Space::lg, AppTheme::Space::xl, AppTheme::Space::xl);
  column->setSpacing(AppTheme::Space::lg);

  auto* top = new QHBoxLayout;
  caption_ = plainLabel(QString(), this);
  caption_->setObjectName(QStringLiteral("questionCaption"));
  caption_->setFont(AppTheme::font(AppTheme::Type::bodyLarge, QFont::Bold));
  top->addWidget(caption_, 1);
  remove_ = iconButton(QStringLiteral("delete_outline"), ListPageTexts::remove, AppTheme::light().danger, this);
  remove_->setObjectName(QStringLiteral("questionRemove"));
  top->addWidget(remove_);
  column->addLayout(top);
  connect(remove_, &QToolButton::clicked, this, [this] { emit removeRequested(this); });

  text_ = editorField("questionText", SurveyEditorTexts::questionTextHint, this);
  column->addWidget(labelledField(SurveyEditorTexts::questionText, false, text_));

  auto* choices = new QHBoxLayout;
  choices->setSpacing(AppTheme::Space::lg);
  order_ = numberField("questionOrder", kSurveyOrderWidth, this);
  choices->addWidget(labelledField(SurveyEditorTexts::questionOrder, false, order_));
  // The selectors start from places in the code tables, which the draft works out from its codes.
  type_ = codeChoice("questionType", surveyQuestionTypes(), draft.questionTypeIndex(), this);
  choices->addWidget(labelledField(SurveyEditorTexts::questionType, false, type_), 1);
  answer_ = codeChoice("answerType", surveyAnswerTypes(), draft.answerTypeIndex(), this);
  choices->addWidget(labelledField(SurveyEditorTexts::answerType, false, answer_), 1);
  column->addLayout(choices);

  required_ = checkBox("requiredBox", SurveyEditorTexts::required, this);
  column->addWidget(required_);

  options_ = new QWidget(this);
  options_->setObjectName(QStringLiteral("optionsSection"));
  auto* section = new QVBoxLayout(options_);
  section->setContentsMargins(0, 0, 0, 0);
  section->setSpacing(AppTheme::Space::md);
  auto* head = new QHBoxLayout;
  QLabel* heading = plainLabel(SurveyEditorTexts::optionsHeading, options_, QStringLiteral("secondary"));
  heading->setFont(AppTheme::font(AppTheme::Type::caption, QFont::Bold));
  head->addWidget(heading, 1);
  addOption_ = textButton(SurveyEditorTexts::addOption, options_);
  addOption_->setObjectName(QStringLiteral("addOption"));
  addOption_->setIcon(AppTheme::icon(QStringLiteral("add"), AppTheme::light().primary, 16));
  head->addWidget(addOption_);
  section->addLayout(head);
  optionList_ = new QVBoxLayout;
  optionList_->setSpacing(AppTheme::Space::md);
  section->addLayout(optionList_);
  column->addWidget(options_);
  // Loaded options get their rows without rowsChanged: nobody is connected to the card yet, and
  // the dialog sets the tab order once its cards exist.
  for (const auto& option : draft.options()) addRow(*option);
  connect(addOption_, &QPushButton::clicked, this, [this] {
    // The new draft exists before its row, which keeps its address. The signal follows once the
    // row is in rows_, so the dialog's new tab order includes it.
    addRow(draft_->addOption());
    emit rowsChanged();
  });

  binder_->text(text_, draft.text);
  binder_->text(order_, draft.order);
  // The callback receives the place stored by codeChoice(). value() gives a default entry for a
  // place outside the table, where indexing would be out of range.
  binder_->choice(type_, [this](qint64 i) { draft_->chooseQuestionType(surveyQuestionTypes().value(int(i)).code); });
  binder_->choice(answer_, [this](qint64 i) { draft_->chooseAnswerType(surveyAnswerTypes().value(int(i)).code); });
  binder_->check(required_, draft.required);
  // A choice or a tick changes only what follows from it: whether the options show.
  binder_->onChange([this] { refresh(); });
  setIndex(index);
  // The options section has to match the loaded answer type before the user changes anything.
  refresh();
}

void QuestionCard::setIndex(int index) { caption_->setText(SurveyFormDialogState::caption(index)); }

// Hiding the section leaves its rows in rows_ and in the tab chain. Qt skips hidden widgets on
// Tab, so showing or hiding the options needs no new tab order.
void QuestionCard::refresh() { options_->setVisible(draft_->showsOptions()); }

// Compares addresses, not contents, so two options with the same text stay distinct. Null means
// the option belongs to another card; save() relies on that when it asks the cards in turn.
SurveyOptionRow* QuestionCard::rowOf(const OptDraft* option) const {
  for (SurveyOptionRow* row : rows_)
    if (row->draft() == option) return row;
  return nullptr;
}

// Emits nothing itself, since the constructor uses it too; the click handler reports the change.
void QuestionCard::addRow(OptDraft& option) {
  auto* row = new SurveyOptionRow(option, options_);
  optionList_->addWidget(row);
  rows_.append(row);
  connect(row, &SurveyOptionRow::removeRequested, this, &QuestionCard::removeRow);
}

void QuestionCard::removeRow(SurveyOptionRow* row) {
  // Taken before retire(), which sets the row's pointer to null; removeOption() needs the address
  // to find the draft.
  const OptDraft* option = row->draft();
  rows_.removeOne(row);
  optionList_->removeWidget(row);
  row->retire();
  draft_->removeOption(option);
  // Sent last, when rows_ no longer holds the row, so the rebuilt tab chain cannot include a
  // widget that is about to be deleted.
  emit rowsChanged();
}

// Gives seven fixed controls, then four for an option row. A card with two options therefore gives
// 7 + 2 * 4 = 15 widgets.
QList<QWidget*> QuestionCard::tabChain() const {
  QList<QWidget*> chain{remove_, text_, order_, type_, answer_, required_, addOption_};
  for (const SurveyOptionRow* row : rows_)
    chain << row->labelField() << row->orderField() << row->pointsField() << row->removeButton();
  return chain;
}

// Cuts the card's own binder and then those of its rows, because the question's option drafts are
// reached through the question that is about to be removed. The rows need not leave their layout,
// as the whole card goes with them.
void QuestionCard::retire() {
  delete binder_;
  binder_ = nullptr;
  for (SurveyOptionRow* row : rows_) row->retire();
  rows_.clear();
  draft_ = nullptr;
  hide();
  deleteLater();
}

// ---------------------------------------------------------------------------------------------- dialog

SurveyFormDialog::SurveyFormDialog(AuthService& auth, std::optional<Json> survey, QWidget* parent)
    : QDialog(parent), auth_(auth), state_(std::move(survey)) {
  setObjectName(QStringLiteral("surveyForm"));
  setWindowTitle(state_.dialogTitle());
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);

  auto* header = new DialogTitleBar(state_.dialogTitle(), this, QStringLiteral("formHeader"));
  headerClose_ = header->closeButton();
  connect(header, &DialogTitleBar::closeRequested, this, &QDialog::reject);
  root->addWidget(header);

  auto* body = body_ = new QWidget;
  body->setProperty("role", QStringLiteral("surface"));
  body->setAttribute(Qt::WA_StyledBackground);
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(AppTheme::Space::xxl, AppTheme::Space::xl + AppTheme::Space::xxs, AppTheme::Space::xxl,
                             AppTheme::Space::xl + AppTheme::Space::xxs);
  column->setSpacing(AppTheme::Space::lg + AppTheme::Space::xxs);
  column->addWidget(sectionHeading(SurveyEditorTexts::general, body));

  auto* titleRow = new QHBoxLayout;
  titleRow->setSpacing(AppTheme::Space::lg);
  title_ = editorField("titleField", SurveyEditorTexts::surveyTitleHint, body);
  titleRow->addWidget(labelledField(SurveyEditorTexts::surveyTitle, false, title_), 1);
  order_ = numberField("orderField", kSurveyOrderWidth, body);
  titleRow->addWidget(labelledField(SurveyEditorTexts::order, false, order_));
  column->addLayout(titleRow);

  active_ = checkBox("activeBox", SurveyEditorTexts::active, body);
  column->addWidget(active_);

  desc_ = new QPlainTextEdit(body);
  desc_->setObjectName(QStringLiteral("descriptionField"));
  desc_->setPlaceholderText(SurveyEditorTexts::descriptionHint);
  // By default this kind of field takes Tab as a character, which would trap the keyboard here and
  // break the order orderTabs() sets.
  desc_->setTabChangesFocus(true);
  // Room for three text lines plus an allowance for padding and frame: with a line spacing of 16
  // the text part is 48 pixels. The height is fixed, so longer text scrolls inside the field.
  desc_->setFixedHeight(kDescriptionLines * desc_->fontMetrics().lineSpacing() + 2 * AppTheme::Space::lg + 8);
  column->addWidget(labelledField(SurveyEditorTexts::description, false, desc_));

  auto* questionsRow = new QHBoxLayout;
  questionsRow->setSpacing(AppTheme::Space::lg);
  questionsRow->addWidget(sectionHeading(SurveyEditorTexts::questionsHeading, body));
  count_ = plainLabel(QString(), body, QStringLiteral("secondary"));
  count_->setObjectName(QStringLiteral("questionCount"));
  questionsRow->addWidget(count_);
  questionsRow->addStretch(1);
  addQuestion_ = tintedButton(SurveyEditorTexts::addQuestion, QStringLiteral("add"), ButtonTone::primary, body);
  addQuestion_->setObjectName(QStringLiteral("addQuestion"));
  questionsRow->addWidget(addQuestion_);
  column->addLayout(questionsRow);

  cardList_ = new QVBoxLayout;
  cardList_->setSpacing(AppTheme::Space::lg);
  column->addLayout(cardList_);
  // addCard() neither refreshes, scrolls nor orders tabs, because at this point the error label,
  // the scroll area and the footer buttons are not made yet. The end of the constructor does the
  // refresh and the tab order for the loaded cards together.
  for (const auto& question : state_.questions()) addCard(*question);
  connect(addQuestion_, &QPushButton::clicked, this, [this] {
    QuestionCard* card = addCard(state_.addQuestion());
    refresh();
    orderTabs();
    // The focus stays where it was.
    bringIntoView(card);
  });

  error_ = plainLabel(QString(), body, QStringLiteral("error"));
  error_->setObjectName(QStringLiteral("dialogError"));
  error_->setWordWrap(true);
  column->addWidget(error_);
  column->addStretch(1);

  scroll_ = verticalScroll(body, this);
  root->addWidget(scroll_, 1);
  root->addWidget(makeDivider(this));

  auto* footer = new QHBoxLayout;
  footer->setContentsMargins(20, 12, 20, 14);
  footer->setSpacing(10);
  footer->addStretch(1);
  close_ = dialogButton(DialogButtonKind::close, this);
  footer->addWidget(close_);
  save_ = dialogButton(DialogButtonKind::save, this);
  // refresh() swaps this button's text while a save runs. The minimum taken from its first text
  // keeps it from shrinking if the other one is shorter.
  save_->setMinimumWidth(save_->sizeHint().width());
  footer->addWidget(save_);
  root->addLayout(footer);
  // "Kapat" stays usable while a save runs.
  connect(close_, &QPushButton::clicked, this, &QDialog::reject);
  // save() is a coroutine, so the click only starts it and returns; the dialog stays responsive
  // while the request runs.
  connect(save_, &QPushButton::clicked, this, [this] { startDetached(save()); });

  // This binder needs no retiring: the values it ties to are members of the dialog's state, and no
  // removal drops them as it does a question or an option.
  FieldBinder* binder = new FieldBinder(this);
  binder->text(title_, state_.title);
  binder->text(order_, state_.order);
  binder->check(active_, state_.active);
  binder->text(desc_, state_.desc);
  keepEnterFromButtons(this);
  // Both calls touch widgets from the whole form, footer included, so they come after the last one
  // is made.
  refresh();
  orderTabs();
}

QString SurveyFormDialog::title() const { return windowTitle(); }

// An empty string stands for no error. refresh() tests the optional itself to decide whether the
// label shows.
QString SurveyFormDialog::error() const { return state_.error().value_or(QString()); }

QuestionCard* SurveyFormDialog::addCard(QDraft& question) {
  // The size is read before the card is appended, so it is the card's zero-based place: 0 for the
  // first card, 3 for the fourth.
  auto* card = new QuestionCard(question, int(cards_.size()), body_);
  cardList_->addWidget(card);
  cards_.append(card);
  connect(card, &QuestionCard::removeRequested, this, &SurveyFormDialog::removeCard);
  connect(card, &QuestionCard::rowsChanged, this, &SurveyFormDialog::orderTabs);
  return card;
}

void SurveyFormDialog::removeCard(QuestionCard* card) {
  // Kept before retire() clears the card's pointer. The draft must go after retire(), as the
  // binders write into it until then.
  const QDraft* question = card->draft();
  cards_.removeOne(card);
  cardList_->removeWidget(card);
  card->retire();
  state_.removeQuestion(question);
  // Nothing is renumbered; only the captions follow the places.
  for (int i = 0; i < cards_.size(); ++i) cards_[i]->setIndex(i);
  refresh();
  orderTabs();
}

// Rebuilds the whole chain instead of patching it. setTabOrder() puts its second widget right
// after its first, so the pairs must run front to back. One card with two options gives 5 + 15 + 2
// = 22 widgets and 21 calls.
void SurveyFormDialog::orderTabs() {
  QList<QWidget*> chain{title_, order_, active_, desc_, addQuestion_};
  for (const QuestionCard* card : cards_) chain << card->tabChain();
  chain << close_ << save_;
  for (qsizetype i = 1; i < chain.size(); ++i) setTabOrder(chain[i - 1], chain[i]);
}

void SurveyFormDialog::bringIntoView(QWidget* widget) {
  // Once the layout has placed what just appeared or changed.
  QMetaObject::invokeMethod(
      this,
      [this, shown = QPointer<QWidget>(widget)] {
        // The widget can be destroyed before this queued call runs, for example a card removed
        // straight after it was added. The QPointer is null then and nothing scrolls.
        if (shown) scroll_->ensureWidgetVisible(shown);
      },
      Qt::QueuedConnection);
}

// Copies the state into the labels, so it has to run after every step that changes the question
// count, the error or the saving flag. It does not disable the save button; save() itself turns a
// second click away.
void SurveyFormDialog::refresh() {
  count_->setText(state_.countText());
  error_->setText(error());
  error_->setVisible(state_.error().has_value());
  save_->setText(state_.saving() ? ListPageTexts::saving : ListPageTexts::save);
}

QCoro::Task<void> SurveyFormDialog::save() {
  // While the request is awaited the event loop goes on and the button can be clicked again. This
  // check keeps a second click from sending the survey twice.
  if (state_.saving()) co_return;
  const std::optional<Json> body = state_.beginSave();
  // Runs for both outcomes of beginSave(), so the button text and the error label are up to date
  // before the code branches.
  refresh();
  if (!body) {
    // Points that do not read: the first such field is marked and, when it shows, takes the focus.
    bringIntoView(error_);
    const OptDraft* option = state_.unreadablePoints();
    // Without such an option the error text alone tells what is wrong. Otherwise rowOf() is null
    // for the cards that do not hold it, so one row gets marked.
    if (option)
      for (QuestionCard* card : cards_)
        if (SurveyOptionRow* row = card->rowOf(option)) {
          // Points under a hidden options section are only marked; shown ones are pointed at.
          if (card->optionsSection()->isVisible())
            pointAtField(row->pointsField());
          else
            AppTheme::setStyleProperty(row->pointsField(), "hasError", QStringLiteral("true"));
        }
    co_return;
  }
  // body is a local of the coroutine, so it lives in its frame and stays valid until the answer
  // has come.
  const Outcome<Json> saved =
      co_await awaiting(this, outcomeOf(CustomersApi::saveSurvey(auth_.client(), state_, *body)));
  if (!saved) {
    // The state takes in the refusal first, as refresh() reads the error from it. The dialog stays
    // open with its fields as typed, so the user can correct them and save again.
    state_.failSave(saved);
    refresh();
    bringIntoView(error_);
    co_return;
  }
  // Closed meanwhile ("Kapat"): the page already has its false.
  if (isVisible()) accept();
}

void SurveyFormDialog::keyPressEvent(QKeyEvent* event) {
  // Escape would drop every question typed; only "Kapat" and × close the editor.
  if (event->matches(QKeySequence::Cancel)) {
    // Accepting the event stops it from travelling on to the parent, and returning keeps it from
    // QDialog, whose handler would reject the dialog. The close buttons call reject() directly and
    // are not affected.
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void SurveyFormDialog::showEvent(QShowEvent* event) {
  // The size is set before the base class runs, because QDialog places the window from its size
  // when it is shown.
  fitToWindow(this, kWidth, kEditorHeightShare);
  QDialog::showEvent(event);
  // Typing starts in the title, which is also the first widget of the tab chain.
  title_->setFocus();
}

QCoro::Task<bool> showSurveyFormDialog(AuthService& auth, QWidget* parent, std::optional<Json> survey) {
  // The result follows how the dialog ended: accept() after a successful save gives true, reject()
  // from a close button gives false.
  co_return co_await awaiting(parent, openModalOnce(new SurveyFormDialog(auth, std::move(survey), parent)));
}
