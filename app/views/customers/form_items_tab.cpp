/*
 * Edits a list of form items handed in by reference and shows one tile for each, in the same order
 * as schema_. addHeading() and addQuestion() open a small dialog, wait for it, and let
 * headingFromDialog() or questionFromDialog() turn the input into an item or into nothing.
 * append() and removeItem() change the schema and the layout together, because a tile's position
 * is what finds its item. rebuild() remakes the tiles from the schema, and all three end in
 * refreshEmpty(), which picks between the list and the hint for an empty form.
 */
#include "views/customers/form_items_tab.h"

#include "core/async.h"
#include "theme/app_theme.h"
#include "ui/buttons.h"
#include "ui/containers.h"
#include "ui/form_dialog_frame.h"
#include "ui/form_kit.h"
#include "ui/label.h"
#include "ui/modal.h"
#include "ui/view_guard.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int kQuestionWidth = 480;
constexpr int kTileGap = 8;

}  // namespace

// ---------------------------------------------------------------------------------------------- dialogs

SmallFormDialog::SmallFormDialog(const QString& title, QWidget* parent) : QDialog(parent) {
  setWindowTitle(title);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 16);
  column->setSpacing(14);
  auto* bar = new DialogTitleBar(title, this);
  close_ = bar->closeButton();
  column->addWidget(bar);

  // Left empty here: the derived dialogs add their fields through content(), which puts them
  // between the title bar and the buttons.
  content_ = new QVBoxLayout;
  content_->setContentsMargins(16, 0, 16, 0);
  content_->setSpacing(12);
  column->addLayout(content_);

  auto* buttons = new QHBoxLayout;
  buttons->setContentsMargins(16, 0, 16, 0);
  buttons->addStretch(1);
  cancel_ = textButton(FormItemTexts::cancel, ButtonTone::danger, this);
  cancel_->setObjectName(QStringLiteral("cancelButton"));
  save_ = filledButton(FormItemTexts::save, QStringLiteral("save"), ButtonTone::teal, this);
  save_->setObjectName(QStringLiteral("saveButton"));
  buttons->addWidget(cancel_);
  buttons->addWidget(save_);
  column->addLayout(buttons);

  // The close icon and the cancel button give the same rejected result, so the caller cannot tell
  // them apart.
  connect(close_, &QToolButton::clicked, this, &QDialog::reject);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  // Closes with whatever was typed. The input is looked at only afterwards, by the function that
  // may or may not make an item of it.
  connect(save_, &QPushButton::clicked, this, &QDialog::accept);
  keepEnterFromButtons(this);
}

HeadingDialog::HeadingDialog(QWidget* parent) : SmallFormDialog(FormItemTexts::addHeading, parent) {
  setObjectName(QStringLiteral("headingDialog"));
  title_ = new QLineEdit(this);
  title_->setObjectName(QStringLiteral("headingField"));
  title_->setPlaceholderText(FormItemTexts::headingHint);
  content()->addWidget(labelledField(FormItemTexts::headingLabel, true, title_));
  setMinimumWidth(420);
}

// Puts the cursor in the only field whenever the dialog is shown, so typing can start without a
// click.
void HeadingDialog::showEvent(QShowEvent* event) {
  SmallFormDialog::showEvent(event);
  title_->setFocus();
}

// Each input writes its change into draft_ as it happens, so addQuestion() reads one finished
// draft instead of four widgets. The headings are copied into the box here; a later change to the
// schema does not reach an open dialog.
QuestionDialog::QuestionDialog(const QStringList& headings, QWidget* parent)
    : SmallFormDialog(FormItemTexts::addQuestion, parent) {
  setObjectName(QStringLiteral("questionDialog"));
  auto* body = new QWidget(this);
  body->setFixedWidth(kQuestionWidth);
  auto* grid = new QVBoxLayout(body);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(12);

  auto* first = new QHBoxLayout;
  question_ = new QLineEdit(body);
  question_->setObjectName(QStringLiteral("questionField"));
  question_->setPlaceholderText(FormItemTexts::questionHint);
  first->addWidget(labelledField(FormItemTexts::questionLabel, true, question_), 3);
  answerType_ = new ElidingComboBox(body);
  answerType_->setObjectName(QStringLiteral("answerTypeChoice"));
  // Filled before the signals are connected below, so the selection made by filling the box does
  // not reach draft_. Until the user picks another type, the draft keeps the answer type it
  // started with.
  answerType_->addItems(formAnswerTypes());
  first->addWidget(labelledField(FormItemTexts::answerTypeLabel, true, answerType_), 2);
  grid->addLayout(first);

  auto* second = new QHBoxLayout;
  heading_ = new ElidingComboBox(body);
  heading_->setObjectName(QStringLiteral("headingChoice"));
  heading_->setPlaceholderText(FormItemTexts::chooseHeading);
  // Takes index 0 as the choice for no heading, so the real headings start at index 1.
  heading_->addItem(FormItemTexts::chooseHeading);
  heading_->addItems(headings);
  second->addWidget(labelledField(FormItemTexts::headingLabel, false, heading_), 3);
  required_ = new QCheckBox(FormItemTexts::requiredBox, body);
  required_->setObjectName(QStringLiteral("requiredBox"));
  second->addWidget(required_, 2, Qt::AlignBottom);
  grid->addLayout(second);
  content()->addWidget(body);

  connect(question_, &QLineEdit::textChanged, this, [this](const QString& text) { draft_.text = text; });
  connect(answerType_, &ElidingComboBox::currentTextChanged, this, [this](const QString& text) {
    // An empty text, which comes when no entry is selected, falls back to the first type.
    draft_.answerType = text.isEmpty() ? formAnswerTypes().first() : text;
  });
  connect(heading_, &ElidingComboBox::currentIndexChanged, this, [this](int index) {
    // With headings A and B, index 1 stores A and index 2 stores B, while 0 and -1 store none. The
    // test is on the index, not the text, so a heading worded like the first entry still counts as
    // a heading.
    draft_.heading = index > 0 ? std::optional<QString>(heading_->itemText(index)) : std::nullopt;
  });
  connect(required_, &QCheckBox::toggled, this, [this](bool on) { draft_.required = on; });
}

// ---------------------------------------------------------------------------------------------- tab

FormItemsTab::FormItemsTab(QList<FormItem>& schema, QWidget* parent) : QWidget(parent), schema_(schema) {
  setProperty("role", QStringLiteral("surface"));
  // Without this attribute a QWidget subclass does not paint the background its style sheet gives
  // it.
  setAttribute(Qt::WA_StyledBackground);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 16, 16, 16);
  column->setSpacing(12);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  addQuestion_ = filledButton(FormItemTexts::addQuestion, QStringLiteral("add"), ButtonTone::primaryStrong, this);
  addQuestion_->setObjectName(QStringLiteral("addQuestionButton"));
  addHeading_ = filledButton(FormItemTexts::addHeading, QStringLiteral("add"), ButtonTone::teal, this);
  addHeading_->setObjectName(QStringLiteral("addHeadingButton"));
  buttons->addWidget(addQuestion_);
  buttons->addWidget(addHeading_);
  column->addLayout(buttons);
  connect(addQuestion_, &QPushButton::clicked, this, [this] { startDetached(addQuestion()); });
  connect(addHeading_, &QPushButton::clicked, this, [this] { startDetached(addHeading()); });

  empty_ = new QWidget(this);
  empty_->setObjectName(QStringLiteral("noQuestions"));
  auto* emptyColumn = new QVBoxLayout(empty_);
  emptyColumn->addStretch(1);
  QLabel* mark = iconLabel(QStringLiteral("help_outline"), AppTheme::light().mutedText, 36, empty_);
  mark->setProperty("role", QStringLiteral("iconCircle"));
  mark->setFixedSize(64, 64);
  mark->setAlignment(Qt::AlignCenter);
  emptyColumn->addWidget(mark, 0, Qt::AlignHCenter);
  QLabel* title = plainLabel(FormItemTexts::emptyTitle, empty_);
  title->setFont(AppTheme::font(AppTheme::Type::bodyLarge, QFont::Bold));
  title->setAlignment(Qt::AlignCenter);
  emptyColumn->addWidget(title);
  QLabel* hint = plainLabel(FormItemTexts::emptyHint, empty_, QStringLiteral("secondary"));
  hint->setAlignment(Qt::AlignCenter);
  hint->setWordWrap(true);
  emptyColumn->addWidget(hint);
  emptyColumn->addStretch(1);
  // Shares the column with the scroll area added below. Both have stretch 1, and refreshEmpty()
  // shows just one of them, which then takes all the space.
  column->addWidget(empty_, 1);

  auto* list = new QWidget(this);
  list->setProperty("role", QStringLiteral("surface"));
  list->setAttribute(Qt::WA_StyledBackground);
  items_ = new QVBoxLayout(list);
  items_->setContentsMargins(0, 0, 0, 0);
  items_->setSpacing(kTileGap);
  // Keeps the tiles at the top and must remain the last entry: new tiles are inserted at count() -
  // 1, just before it.
  items_->addStretch(1);
  scroll_ = verticalScroll(list, this);
  scroll_->setObjectName(QStringLiteral("formItems"));
  column->addWidget(scroll_, 1);
  // Comes last because it needs items_, empty_ and scroll_.
  rebuild();
}

// The closing stretch has no widget and is skipped, so a position in this list is the tile's index
// in the schema.
QList<QWidget*> FormItemsTab::tiles() const {
  QList<QWidget*> out;
  for (int i = 0; i < items_->count(); ++i)
    if (QWidget* w = items_->itemAt(i)->widget()) out << w;
  return out;
}

QStringList FormItemsTab::tileTexts(QWidget* tile) {
  QStringList texts;
  // Title and subtitle carry the same object name and come out in the order they were created,
  // title first. The icon label has another name and stays out.
  for (QLabel* label : tile->findChildren<QLabel*>(QStringLiteral("tileText"))) texts << label->text();
  return texts;
}

QToolButton* FormItemsTab::tileDeleteButton(QWidget* tile) {
  return tile->findChild<QToolButton*>(QStringLiteral("deleteItem"));
}

// The tile has no parent until a layout takes it, and its labels hold copies of the item's texts,
// so a later change to the item needs a new tile. The delete button looks up its index when
// clicked, not when built, because removals shift the tiles: with A, B and C, deleting A moves C
// from 2 to 1, and a stored 2 would miss it.
QWidget* FormItemsTab::makeTile(const FormItem& item) {
  const auto& c = AppTheme::light();
  auto* tile = new QFrame;
  tile->setProperty("role", QStringLiteral("formTile"));
  auto* row = new QHBoxLayout(tile);
  row->setContentsMargins(14, 10, 8, 10);
  row->setSpacing(12);
  row->addWidget(iconLabel(item.isHeading ? QStringLiteral("title") : QStringLiteral("help_outline"), c.primary, 22,
                           tile));
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  QLabel* title = plainLabel(item.title, tile);
  title->setObjectName(QStringLiteral("tileText"));
  title->setWordWrap(true);
  title->setFont(AppTheme::font(AppTheme::Type::body, item.isHeading ? QFont::ExtraBold : QFont::DemiBold));
  texts->addWidget(title);
  QLabel* under = plainLabel(item.subtitle(), tile, QStringLiteral("secondary"));
  under->setObjectName(QStringLiteral("tileText"));
  under->setFont(AppTheme::font(AppTheme::Type::label));
  texts->addWidget(under);
  row->addLayout(texts, 1);
  QToolButton* remove = iconButton(QStringLiteral("delete_outline"), QStringLiteral("Sil"), c.danger, tile);
  remove->setObjectName(QStringLiteral("deleteItem"));
  row->addWidget(remove, 0, Qt::AlignVCenter);
  // Removed at once, without a question.
  connect(remove, &QToolButton::clicked, this, [this, tile] { removeItem(tiles().indexOf(tile)); });
  return tile;
}

void FormItemsTab::append(const FormItem& item) {
  schema_.append(item);
  // With two tiles and the stretch, count() is 3, so the new tile goes in at 2, in step with the
  // end of the schema.
  items_->insertWidget(items_->count() - 1, makeTile(item));
  refreshEmpty();
}

void FormItemsTab::removeItem(int index) {
  const QList<QWidget*> shown = tiles();
  // The -1 of a tile that has already left the layout ends here, so a second click on it removes
  // nothing more.
  if (index < 0 || index >= shown.size() || index >= schema_.size()) return;
  schema_.removeAt(index);
  QWidget* tile = shown[index];
  // Takes the tile out of tiles() at once, although the widget itself lives on until the event
  // loop deletes it. A removed widget keeps its parent and its place, hence the hide() that
  // follows.
  items_->removeWidget(tile);
  tile->hide();
  tile->deleteLater();  // the press that led here came from it
  refreshEmpty();
}

void FormItemsTab::rebuild() {
  // tiles() returns a list of its own, so emptying the layout inside the loop does not disturb the
  // iteration.
  for (QWidget* tile : tiles()) {
    items_->removeWidget(tile);
    tile->deleteLater();
  }
  for (const FormItem& item : schema_) items_->insertWidget(items_->count() - 1, makeTile(item));
  refreshEmpty();
}

void FormItemsTab::refreshEmpty() {
  // Decided by the schema, so callers must have changed it before they call this.
  const bool none = schema_.isEmpty();
  empty_->setVisible(none);
  scroll_->setVisible(!none);
}

QCoro::Task<void> FormItemsTab::addHeading() {
  // addQuestion() uses the same flag, so at most one of the two dialogs is open and a second click
  // is ignored.
  if (dialogOpen_) co_return;
  dialogOpen_ = true;
  QPointer<HeadingDialog> dialog = new HeadingDialog(this);
  const int result = co_await awaiting(this, openDismissible(dialog));
  dialogOpen_ = false;
  // The QPointer turns null if the dialog was destroyed during the wait; there is then no input to
  // read.
  if (!dialog) co_return;
  // Only schedules the deletion. The field can still be read below because nothing there returns
  // to the event loop.
  dialog->deleteLater();
  const bool accepted = result == QDialog::Accepted;
  const QString text = accepted ? dialog->titleField()->text() : QString();
  if (const std::optional<FormItem> item = headingFromDialog(accepted, text)) append(*item);
}

QCoro::Task<void> FormItemsTab::addQuestion() {
  if (dialogOpen_) co_return;
  dialogOpen_ = true;
  // The choices are the headings in the schema at this moment. The shared flag keeps the heading
  // dialog closed meanwhile, so this tab adds none while the question is being written.
  QPointer<QuestionDialog> dialog = new QuestionDialog(headingChoices(schema_), this);
  const int result = co_await awaiting(this, openDismissible(dialog));
  dialogOpen_ = false;
  if (!dialog) co_return;
  dialog->deleteLater();
  const bool accepted = result == QDialog::Accepted;
  // The draft is copied out while the dialog still exists; a dismissed dialog leaves a default
  // one, and accepted tells the two cases apart.
  const QuestionDraft draft = accepted ? dialog->draft() : QuestionDraft{};
  if (const std::optional<FormItem> item = questionFromDialog(accepted, draft)) append(*item);
}
