/*
 * Shows a list of notes beside, or above, an editor for the chosen one, and sends creations, edits
 * and deletions to the server. What is on display is derived from state_: a handler changes
 * state_, then refresh() picks the visible pages and repaints, while applyFill() alone writes into
 * the editor fields. Each successful change ends in load(), which hands the fetched notes to the
 * model and lets state_ settle the selection. The rows are painted by a delegate that asks for the
 * selected id each time, so a new selection needs a repaint but no model change. The widgets must
 * all be built before arrange() and refresh() run.
 */
#include "views/calendar/notes_screen.h"

#include "core/async.h"
#include "core/outcome.h"
#include "services/api_exception.h"
#include "services/auth_service.h"
#include "theme/app_theme.h"
#include "ui/buttons.h"
#include "ui/card.h"
#include "ui/confirm_dialog.h"
#include "ui/form_send.h"
#include "ui/label.h"
#include "ui/list_load_step.h"
#include "ui/record_list.h"
#include "ui/snack_bar.h"
#include "ui/spinner.h"
#include "ui/view_guard.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <QToolButton>

namespace {

constexpr int kListWidth = 320;
constexpr int kListHeight = 280;
// Both rowHeight() and the loop in paint() count on this number, so the height reserved and the
// lines drawn change together.
constexpr int kBodyLines = 2;
constexpr int kPadX = 14;
constexpr int kPadY = 10;
constexpr int kLineGap = 3;

QFont titleFont() { return AppTheme::font(AppTheme::Type::body, QFont::Bold); }
QFont bodyFont() { return AppTheme::font(AppTheme::Type::label); }
QFont dateFont() { return AppTheme::font(AppTheme::Type::caption); }

// The text wrapped at width onto at most maxLines lines, the last one cut with an ellipsis when
// the text goes on.
QStringList previewLines(const QString& text, const QFont& font, int width, int maxLines) {
  // Works on a copy in which each newline becomes a line separator, because QTextLayout breaks
  // lines at that character and not at a plain newline. One character replaces one, so offsets
  // into the copy match the original.
  QString flat = text;
  flat.replace(QLatin1Char('\n'), QChar::LineSeparator);
  QTextLayout layout(flat, font);
  layout.beginLayout();
  QStringList lines;
  int end = 0;
  // Stops at maxLines or when the layout has no text left, whichever comes first. end then tells
  // how much of the text has been placed.
  while (lines.size() < maxLines) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(width);
    // The separator or space at which the line broke would show up at its end, so it is trimmed
    // off.
    lines << flat.mid(line.textStart(), line.textLength()).trimmed();
    end = line.textStart() + line.textLength();
  }
  layout.endLayout();
  // Text is left over only when the loop stopped at maxLines. With "a", "b" and "c" on separate
  // lines and maxLines 2, the lines taken are "a" and "b", "c" remains, and the last line becomes
  // "b…".
  if (end < flat.size() && !lines.isEmpty()) {
    const QFontMetrics metrics(font);
    // The ellipsis is added first, so it shows even when the cut line is short. If the line then
    // exceeds width, elidedText() shortens it and ends it with an ellipsis of its own.
    lines.last() = metrics.elidedText(lines.last() + QStringLiteral("…"), Qt::ElideRight, width);
  }
  for (QString& line : lines) line.replace(QChar::LineSeparator, QLatin1Char(' '));
  return lines;
}

// The texts of one row, already cut to a given pixel width, so they hold only for the width and
// fonts they were made with.
struct NoteRow {
  QString title;
  QStringList body;
  QString date;
};

// Used by paint() and by rowTexts(), so that what rowTexts() reports is cut in the same way as
// what is drawn. The title is kept to one line and the body to kBodyLines.
NoteRow noteRow(const Json& note, int width) {
  const QFontMetrics titleMetrics(titleFont());
  return {titleMetrics.elidedText(NotesScreenState::rowTitle(note), Qt::ElideRight, width),
          previewLines(NotesScreenState::rowBody(note), bodyFont(), width, kBodyLines), NotesScreenState::dateOf(note)};
}

// Has to cover what paint() draws. With line heights of 20 for the title, 16 for the body and 14
// for the date, it gives 20 + 20 + 32 + 14 + 9 = 95 pixels.
int rowHeight() {
  return 2 * kPadY + QFontMetrics(titleFont()).height() + kBodyLines * QFontMetrics(bodyFont()).height() +
         QFontMetrics(dateFont()).height() + 3 * kLineGap;
}

// A note's three lines, on light blue when it is the selected one, a rule under each row.
class NoteRowDelegate : public QStyledItemDelegate {
 public:
  // The model pointer is kept and not owned, so the model has to live as long as the delegate. The
  // selection comes through a callback and not as a value, which lets each paint see the current
  // one.
  NoteRowDelegate(const RecordListModel* model, std::function<std::optional<qint64>()> selected, QObject* parent)
      : QStyledItemDelegate(parent), model_(model), selected_(std::move(selected)) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const auto& c = AppTheme::light();
    const Json& note = model_->record(index.row());
    // Pen and font are changed below; restore() at the end gives the next row a painter in its
    // former state.
    painter->save();
    const std::optional<qint64> chosen = selected_();
    // chosen is tested first because two empty optionals compare equal: without the test, a note
    // without an id would look selected whenever nothing is selected.
    if (chosen && json::id(note) == chosen)
      painter->fillRect(option.rect, c.selection);
    else if (option.state & QStyle::State_MouseOver)
      painter->fillRect(option.rect, c.page);
    painter->setPen(c.border);
    // Drawn on the full rectangle, before the padding is taken off, so the rule runs from edge to
    // edge.
    painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    // The padding leaves a row 320 wide with 320 - 28 = 292 pixels for text. rowTexts() subtracts
    // the same 2 * kPadX and must be kept in step.
    const QRect area = option.rect.adjusted(kPadX, kPadY, -kPadX, -kPadY);
    const NoteRow row = noteRow(note, area.width());
    int y = area.top();
    // Draws one line and moves y below it. y is captured by reference, so the calls have to come
    // in top to bottom order.
    const auto line = [&](const QString& text, const QFont& font, const QColor& ink) {
      painter->setFont(font);
      painter->setPen(ink);
      const int h = QFontMetrics(font).height();
      painter->drawText(QRect(area.left(), y, area.width(), h), Qt::AlignLeft | Qt::AlignVCenter, text);
      y += h;
    };
    line(row.title, titleFont(), c.text);
    y += kLineGap;
    // value(i) gives an empty string past the end of the list, so a note with a short body still
    // takes up both lines and the date stands at the same height in each row.
    for (int i = 0; i < kBodyLines; ++i) line(row.body.value(i), bodyFont(), c.mutedText);
    y += kLineGap;
    line(row.date, dateFont(), c.mutedText);
    painter->restore();
  }

  // The height depends only on fonts and constants, not on the note, which is what allows
  // setUniformItemSizes(true) on the list.
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {0, rowHeight()}; }

 private:
  const RecordListModel* model_;
  std::function<std::optional<qint64>()> selected_;
};

// Equal stretches above and below keep the message in the middle of whatever height it gets. An
// empty icon name leaves the icon out.
QWidget* centredMessage(QWidget* parent, const QString& icon, const QString& heading, const QString& line) {
  const auto& c = AppTheme::light();
  auto* box = new QWidget(parent);
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(24, 24, 24, 24);
  column->addStretch(1);
  if (!icon.isEmpty()) column->addWidget(iconLabel(icon, c.mutedText, 48, box), 0, Qt::AlignHCenter);
  auto* title = plainLabel(heading, box);
  title->setFont(AppTheme::font(AppTheme::Type::lead, QFont::Bold));
  title->setAlignment(Qt::AlignCenter);
  title->setWordWrap(true);
  column->addWidget(title);
  auto* text = plainLabel(line, box, QStringLiteral("secondary"));
  text->setAlignment(Qt::AlignCenter);
  text->setWordWrap(true);
  column->addWidget(text);
  column->addStretch(1);
  return box;
}

}  // namespace

// Builds the widgets first, then arranges and fills them, and starts the first load last.
// arrange() and refresh() dereference the panels, buttons and labels without checks, so neither
// can move up.
NotesScreen::NotesScreen(const PageContext& context, QWidget* parent)
    : QWidget(parent), auth_(context.auth) {
  using namespace AppTheme;
  setObjectName(QStringLiteral("notesScreen"));
  setProperty("role", QStringLiteral("page"));
  setAttribute(Qt::WA_StyledBackground);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(Space::xxl, 20, Space::xxl, 20);
  column->setSpacing(Space::lg);
  // The leading :: is needed because the class has a member of the same name, which would hide the
  // free function here.
  back_ = ::backButton();
  // The callback is copied into the lambda, since context is only a reference and the click comes
  // after the constructor has returned. An empty callback makes the button do nothing.
  connect(back_, &QPushButton::clicked, this, [onBack = context.back] {
    if (onBack) onBack();
  });
  column->addWidget(back_, 0, Qt::AlignLeft);

  auto* card = makeCard(this);
  card->setObjectName(QStringLiteral("notesCard"));
  // A plain QBoxLayout and not a QHBoxLayout, because arrange() changes its direction later.
  panels_ = new QBoxLayout(QBoxLayout::LeftToRight, card);
  panels_->setContentsMargins(1, 1, 1, 1);
  panels_->setSpacing(0);
  listPanel_ = buildListPanel();
  rule_ = makeDivider(card);
  panels_->addWidget(listPanel_);
  panels_->addWidget(rule_);
  panels_->addWidget(buildEditorPanel(), 1);
  column->addWidget(card, 1);

  arrange();
  refresh();
  // A constructor cannot await, so the load runs on its own and the screen is shown while the
  // notes are fetched.
  startDetached(load());
}

// Stacks a header, a search row that can be hidden, and a body with four pages of which refresh()
// shows one. The panel has no parent until the constructor adds it to the card's layout.
QWidget* NotesScreen::buildListPanel() {
  using namespace AppTheme;
  const auto& c = light();
  auto* panel = new QWidget;
  panel->setObjectName(QStringLiteral("notesListPanel"));
  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* header = new QHBoxLayout;
  header->setContentsMargins(Space::xl, Space::lg, Space::lg, Space::lg);
  header->setSpacing(Space::xs);
  auto* heading = plainLabel(QStringLiteral("Notlar"));
  heading->setFont(AppTheme::font(Type::title, QFont::Bold));
  header->addWidget(heading);
  header->addStretch(1);
  refresh_ = iconButton(QStringLiteral("refresh"), QStringLiteral("Yenile"), c.text);
  refresh_->setObjectName(QStringLiteral("refreshButton"));
  // Passes the current id so that a manual reload asks to keep the selection, unlike a search,
  // which passes none.
  connect(refresh_, &QToolButton::clicked, this, [this] { startDetached(load(state_.selectedId)); });
  filter_ = iconButton(QStringLiteral("filter_list"), QStringLiteral("Filtrele"), c.mutedText);
  filter_->setObjectName(QStringLiteral("filterButton"));
  // refresh() comes before setFocus() because it makes the search row visible. Closing the row
  // only hides it: searchText stays as it was and nothing is fetched.
  connect(filter_, &QToolButton::clicked, this, [this] {
    state_.searchOpen = !state_.searchOpen;
    refresh();
    if (state_.searchOpen) search_->setFocus();
  });
  new_ = tintedButton(NotesTexts::untitled, QStringLiteral("add"));
  new_->setObjectName(QStringLiteral("newNoteButton"));
  connect(new_, &QPushButton::clicked, this, [this] { startDetached(create()); });
  header->addWidget(refresh_);
  header->addWidget(filter_);
  header->addWidget(new_);
  column->addLayout(header);

  // A widget of its own, not just a layout, so that the field and its button can be hidden
  // together.
  searchRow_ = new QWidget;
  auto* searchLine = new QHBoxLayout(searchRow_);
  searchLine->setContentsMargins(Space::xl, 0, Space::xl, Space::lg);
  search_ = new QLineEdit;
  search_->setObjectName(QStringLiteral("searchField"));
  search_->setPlaceholderText(QStringLiteral("Notlarda ara..."));
  searchGo_ = iconButton(QStringLiteral("search"), QStringLiteral("Ara"), c.primary);
  searchGo_->setObjectName(QStringLiteral("searchButton"));
  // The list is searched on Enter or on the button, not on each keystroke, so typing alone sends
  // no request.
  connect(search_, &QLineEdit::returnPressed, this, [this] { submitSearch(search_->text()); });
  connect(searchGo_, &QToolButton::clicked, this, [this] { submitSearch(search_->text()); });
  searchLine->addWidget(search_, 1);
  searchLine->addWidget(searchGo_);
  column->addWidget(searchRow_);
  column->addWidget(makeDivider());

  listBody_ = new QStackedWidget;
  progress_ = makeCentredSpinner(listBody_);
  listError_ = plainLabel(QString(), listBody_, QStringLiteral("error"));
  listError_->setObjectName(QStringLiteral("listError"));
  listError_->setAlignment(Qt::AlignCenter);
  listError_->setWordWrap(true);
  listError_->setContentsMargins(Space::xl, Space::xl, Space::xl, Space::xl);
  list_ = new QListView(listBody_);
  list_->setObjectName(QStringLiteral("noteList"));
  list_->setFrameShape(QFrame::NoFrame);
  // Lets the view receive mouse moves with no button held, as paint() treats the row under the
  // pointer differently.
  list_->setMouseTracking(true);
  list_->setUniformItemSizes(true);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The highlight follows state_.selectedId through the delegate. A selection kept by the view as
  // well would be a second one that could disagree with it.
  list_->setSelectionMode(QAbstractItemView::NoSelection);
  model_ = new RecordListModel(list_);
  list_->setModel(model_);
  // The lambda reads selectedId at the moment of painting, so the delegate never holds an outdated
  // id.
  list_->setItemDelegate(new NoteRowDelegate(model_, [this] { return state_.selectedId; }, list_));
  // A record without an id cannot be selected, so a click on it is ignored.
  connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) {
    if (const auto id = json::id(model_->record(index.row()))) select(*id);
  });
  // Covers the keyboard as well. Where the platform activates items on a click, one click raises
  // both signals and select() runs twice with the same id.
  connect(list_, &QListView::activated, this, [this](const QModelIndex& index) {
    if (const auto id = json::id(model_->record(index.row()))) select(*id);
  });

  empty_ = new QWidget(listBody_);
  empty_->setObjectName(QStringLiteral("emptyState"));
  auto* emptyColumn = new QVBoxLayout(empty_);
  emptyColumn->setContentsMargins(Space::xl, Space::xl, Space::xl, Space::xl);
  emptyColumn->setSpacing(Space::md);
  emptyColumn->addStretch(1);
  auto* emptyHeading = plainLabel(NotesTexts::emptyHeading, empty_);
  emptyHeading->setFont(AppTheme::font(Type::bodyLarge, QFont::Bold));
  emptyHeading->setAlignment(Qt::AlignCenter);
  emptyHeading->setWordWrap(true);
  auto* emptyLine = plainLabel(NotesTexts::emptyLine, empty_, QStringLiteral("secondary"));
  emptyLine->setAlignment(Qt::AlignCenter);
  emptyLine->setWordWrap(true);
  firstNote_ = filledButton(NotesTexts::firstNote, empty_);
  firstNote_->setObjectName(QStringLiteral("firstNoteButton"));
  connect(firstNote_, &QPushButton::clicked, this, [this] { startDetached(create()); });
  emptyColumn->addWidget(emptyHeading);
  emptyColumn->addWidget(emptyLine);
  emptyColumn->addWidget(firstNote_);
  emptyColumn->addStretch(1);

  // Only pages added here can be passed to setCurrentWidget() in refresh(), so a new page has to
  // join this list.
  for (QWidget* page : {progress_, static_cast<QWidget*>(listError_), static_cast<QWidget*>(list_), empty_})
    listBody_->addWidget(page);
  column->addWidget(listBody_, 1);
  return panel;
}

// Holds the placeholder and the editor as two pages of one stack, and returns the stack itself.
// Both are built once and stay alive, so switching between them keeps the text in the fields.
QWidget* NotesScreen::buildEditorPanel() {
  using namespace AppTheme;
  const auto& c = light();
  editorBody_ = new QStackedWidget;
  editorBody_->setObjectName(QStringLiteral("notesEditorPanel"));
  placeholder_ = centredMessage(editorBody_, QStringLiteral("sticky_note_2"), NotesTexts::pickHeading,
                                NotesTexts::pickLine);
  placeholder_->setObjectName(QStringLiteral("editorPlaceholder"));
  editorBody_->addWidget(placeholder_);

  editor_ = new QWidget(editorBody_);
  editor_->setObjectName(QStringLiteral("noteEditor"));
  auto* column = new QVBoxLayout(editor_);
  column->setContentsMargins(Space::xxl, Space::xl, Space::xxl, Space::xl);
  column->setSpacing(Space::md);
  auto* top = new QHBoxLayout;
  top->setSpacing(Space::md);
  title_ = new QLineEdit(editor_);
  title_->setObjectName(QStringLiteral("titleEditor"));
  title_->setProperty("role", QStringLiteral("bare"));
  title_->setPlaceholderText(QStringLiteral("Not başlığı"));
  title_->setFont(AppTheme::font(Type::headline, QFont::Bold));
  top->addWidget(title_, 1);
  save_ = new BusyButton(QStringLiteral("Kaydet"), editor_);
  save_->setObjectName(QStringLiteral("saveButton"));
  save_->setIcon(icon(QStringLiteral("save"), c.onPrimary, 18));
  connect(save_, &QPushButton::clicked, this, [this] { startDetached(save()); });
  top->addWidget(save_);
  delete_ = iconButton(QStringLiteral("delete_outline"), QStringLiteral("Sil"), c.danger, editor_);
  delete_->setObjectName(QStringLiteral("deleteButton"));
  connect(delete_, &QToolButton::clicked, this, [this] { startDetached(remove()); });
  top->addWidget(delete_);
  column->addLayout(top);
  // Starts empty; refresh() writes the date of the selected note into it.
  date_ = plainLabel(QString(), editor_, QStringLiteral("secondary"));
  date_->setObjectName(QStringLiteral("dateLine"));
  column->addWidget(date_);
  column->addWidget(makeDivider(editor_));
  body_ = new QPlainTextEdit(editor_);
  body_->setObjectName(QStringLiteral("bodyEditor"));
  body_->setPlaceholderText(QStringLiteral("Not içeriğini yazın..."));
  body_->setFrameShape(QFrame::NoFrame);
  column->addWidget(body_, 1);
  editorBody_->addWidget(editor_);
  return editorBody_;
}

void NotesScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  arrange();
}

// Compares the width of the whole window, not of this widget, with the limit, and does nothing
// when the answer is the same as last time, since it is called on each resize.
void NotesScreen::arrange() {
  const bool wide = window()->width() >= NotesScreenState::kSideBySideWidth;
  // arranged_ forces the first pass. In a narrow window wide is false and sideBySide_ starts as
  // false, so without the flag the panels would stay in the left to right order they were built
  // in.
  if (arranged_ && wide == sideBySide_) return;
  arranged_ = true;
  sideBySide_ = wide;
  panels_->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
  // The line between the panels stands beside the list, or under it.
  if (wide) {
    // Minimum and maximum are set for both directions because the other arrangement may have left
    // its own limits. Here the width is held at 320 and the height freed; in the branch below the
    // height is held at 280 and the width freed.
    listPanel_->setMinimumSize(kListWidth, 0);
    listPanel_->setMaximumSize(kListWidth, QWIDGETSIZE_MAX);
    rule_->setMinimumSize(1, 0);
    rule_->setMaximumSize(1, QWIDGETSIZE_MAX);
  } else {
    listPanel_->setMinimumSize(0, kListHeight);
    listPanel_->setMaximumSize(QWIDGETSIZE_MAX, kListHeight);
    rule_->setMinimumSize(0, 1);
    rule_->setMaximumSize(QWIDGETSIZE_MAX, 1);
  }
}

// Brings the widgets in line with state_ and changes nothing in it, so it can be called after any
// change and as often as needed. It leaves the title and body fields alone, which keeps unsaved
// typing.
void NotesScreen::refresh() {
  const auto& c = AppTheme::light();
  refresh_->setEnabled(!state_.loading());
  filter_->setIcon(AppTheme::icon(QStringLiteral("filter_list"), state_.searchOpen ? c.primary : c.mutedText, 20));
  searchRow_->setVisible(state_.searchOpen);
  // The order decides what wins: a running load hides an earlier error, and an error hides the
  // list. The empty page appears only when a finished load brought no notes, or none have been
  // loaded yet.
  if (state_.loading()) {
    listBody_->setCurrentWidget(progress_);
  } else if (state_.error()) {
    listError_->setText(*state_.error());
    listBody_->setCurrentWidget(listError_);
  } else {
    listBody_->setCurrentWidget(state_.notes().empty() ? empty_ : static_cast<QWidget*>(list_));
  }
  // The view does not know that the selected id changed, so without this the old highlight could
  // stay on screen.
  list_->viewport()->update();
  // Depends on the id alone and not on the note being in the list, so a new note that the search
  // leaves out can still be open in the editor.
  const bool chosen = state_.selectedId.has_value();
  editorBody_->setCurrentWidget(chosen ? editor_ : placeholder_);
  date_->setText(NotesScreenState::dateOf(state_.selected()));
  save_->setBusy(state_.editing.saving());
}

// keep leaves the fields as they are, including what has been typed but not saved. Any other kind
// replaces both texts, and setPlainText() also clears the body's undo history.
void NotesScreen::applyFill(const EditorFill& fill) {
  if (fill.kind == EditorFill::keep) return;
  title_->setText(fill.title);
  body_->setPlainText(fill.body);
}

// Takes the viewport's width less the padding, the same width paint() has for its text. The row
// has to exist in the model.
QStringList NotesScreen::rowTexts(int row) const {
  const int width = list_->viewport()->width() - 2 * kPadX;
  const NoteRow texts = noteRow(model_->record(row), width);
  return {texts.title, texts.body.join(QLatin1Char('\n')), texts.date};
}

// The text is stored before the load starts, because the request is built from state_. No id is
// passed on, so this load does not ask to keep the selection.
void NotesScreen::submitSearch(const QString& text) {
  state_.searchText = text;
  startDetached(load());
}

// state_ decides what the editor should hold, the fields are filled from that, and refresh() then
// shows the editor page and the new highlight.
void NotesScreen::select(qint64 id) {
  applyFill(state_.select(id));
  refresh();
}

// Hands the steps of a load to runListLoad() and returns its task. keepSelected is captured by
// value because the lambda that uses it runs after this function has returned.
QCoro::Task<void> NotesScreen::load(std::optional<qint64> keepSelected) {
  return runListLoad<Json>(
      {.page = this,
       .load = state_.load(),
       .result = nullptr,
       .fetch = [this](QObject* owner) { return auth_.client().get(owner, QStringLiteral("/notes"), state_.query()); },
       .read = NotesScreenState::read,
       .lend =
           [this, keepSelected](std::shared_ptr<const Json> notes) {
             // The records go to the model before the selection is settled and the editor filled,
             // so both work from the newly fetched notes.
             model_->setRecords(*notes);
             applyFill(state_.settle(keepSelected));
           },
       .refreshed = [this] { refresh(); }});
}

// Asks the server for a new note, reloads the list and opens the note in the editor. A failure
// shows a message and leaves the list and selection as they are.
QCoro::Task<void> NotesScreen::create() {
  // Each tap would create a note: a second one while the first runs is dropped.
  FormSave& creating = state_.creating;
  const std::optional<Json> body = state_.beginCreate();
  if (!body) co_return;
  QCoro::Task<Json> sending = sendFormSave(auth_.client(), creating, *body);
  const Outcome<Json> reply = co_await awaiting(this, outcomeOf(std::move(sending)));
  if (!reply) {
    creating.failSave(reply);
    SnackBar::show(this, *reply.failure);
    co_return;
  }
  // Ends the creation before the reload, so the block on a second tap covers the request itself
  // and not the fetching of the list.
  creating.endSave();
  // The reply may yield no id. The list is then reloaded without a note to keep, and none is
  // opened.
  const std::optional<qint64> id = NotesScreenState::createdId(*reply);
  co_await load(id);
  // Selected even when a search in force leaves it out of the list.
  if (id) select(*id);
}

// Sends the editor's texts, then reloads the list with the same note kept. The texts are read from
// the widgets here, as the screen does not copy them into state_ while they are typed.
QCoro::Task<void> NotesScreen::save() {
  FormSave& editing = state_.editing;
  const std::optional<Json> body = state_.beginEdit(title_->text(), body_->toPlainText());
  if (!body) co_return;
  // Copied because the user may select another note while the request runs. This relies on
  // beginEdit() giving a body only while a note is selected.
  const qint64 id = *state_.selectedId;
  // Shows the save button as busy before the wait begins.
  refresh();
  const Outcome<Json> saved = co_await awaiting(this, outcomeOf(sendFormSave(auth_.client(), editing, *body)));
  if (saved) {
    // The reload is awaited before endSave(), so the edit counts as running until the list is up
    // to date.
    co_await load(id);
    SnackBar::show(this, NotesTexts::saved);
    editing.endSave();
  } else {
    SnackBar::show(this, *saved.failure);
    editing.failSave(saved);
  }
  // Runs after success and failure alike; the button follows editing.saving(), which has just
  // changed.
  refresh();
}

QCoro::Task<void> NotesScreen::remove() {
  if (!state_.selectedId) co_return;
  // Taken before the question is asked, so the path is that of the note selected when the deletion
  // began, whatever is selected when the answer comes.
  const QString path = state_.selectedPath();
  const bool yes =
      co_await awaiting(this, confirmDeletion(this, QStringLiteral("Notu sil"), QStringLiteral("Bu not silinsin mi?")));
  if (!yes) co_return;
  const Outcome<Json> removed = co_await awaiting(this, outcomeOf(auth_.client().del(path)));
  // On failure the note stays selected and its text stays in the editor, so the user can try
  // again.
  if (!removed) {
    SnackBar::show(this, *removed.failure);
    co_return;
  }
  // The selection goes before the reload, so the placeholder replaces the deleted note at once and
  // not only when the new list arrives.
  state_.unselect();
  refresh();
  co_await load();
}
