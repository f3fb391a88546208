/*
 * Shows a form for closing a span of time above a list of the closed spans, and keeps both in step
 * with one state object. Loading fetches the spans and the staff, refills the staff box and then
 * refreshes the controls. Adding and removing share one path: the busy flag goes up, the request
 * runs, a success loads everything again, and the flag comes down. Widgets do not watch the state,
 * so code that changes it has to call refresh() or fillStaff() afterwards. Button and field
 * handlers start these coroutines detached and do not wait for them.
 */
#include "views/calendar/business_tools_screen.h"

#include "core/async.h"
#include "core/calendar/calendar_api.h"
#include "core/outcome.h"
#include "core/clock.h"
#include "services/api_exception.h"
#include "services/auth_service.h"
#include "theme/app_theme.h"
#include "ui/buttons.h"
#include "ui/action_post.h"
#include "ui/card.h"
#include "ui/date_picker.h"
#include "ui/form_kit.h"
#include "ui/label.h"
#include "ui/list_load_step.h"
#include "ui/page_stack.h"
#include "ui/view_guard.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Read-only, so text gets in only through setText, which pick() calls once both a date and a time
// are chosen.
QLineEdit* pickerField(const char* name) {
  auto* field = new QLineEdit;
  field->setObjectName(QLatin1String(name));
  field->setReadOnly(true);
  field->setCursor(Qt::PointingHandCursor);
  field->setPlaceholderText(QStringLiteral("yyyy-MM-dd HH:mm:00"));
  QAction* icon = field->addAction(AppTheme::icon(QStringLiteral("event"), AppTheme::light().mutedText, 18),
                                   QLineEdit::TrailingPosition);
  // The constructor looks the action up by this exact name to connect it, so the two strings must
  // change together.
  icon->setObjectName(QStringLiteral("pickAction"));
  return field;
}

}  // namespace

BusinessToolsScreen::BusinessToolsScreen(const PageContext& context, QWidget* parent)
    : QWidget(parent), auth_(context.auth), mode_(BusinessToolsTexts::calendarMode) {
  using namespace AppTheme;
  setObjectName(QStringLiteral("businessToolsScreen"));
  setProperty("role", QStringLiteral("page"));
  setAttribute(Qt::WA_StyledBackground);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(20, 20, 20, 20);
  column->setSpacing(Space::lg);

  auto* top = new QHBoxLayout;
  top->setSpacing(14);
  back_ = ::backButton();
  // The callback is captured by value because the click comes long after the constructor's context
  // argument may be gone.
  connect(back_, &QPushButton::clicked, this, [this, onBack = context.back] {
    if (onBack)
      onBack();
    else
      PageStack::pop(this);
  });
  top->addWidget(back_);
  auto* heading = plainLabel(BusinessToolsTexts::title);
  heading->setObjectName(QStringLiteral("pageTitle"));
  heading->setFont(AppTheme::font(Type::headline, QFont::Bold));
  top->addWidget(heading);
  top->addStretch(1);
  column->addLayout(top);

  auto* card = makeCard(this);
  auto* form = new QVBoxLayout(card);
  form->setContentsMargins(Space::xl, Space::xl, Space::xl, Space::xl);
  form->setSpacing(Space::lg);

  error_ = plainLabel(QString(), card, QStringLiteral("error"));
  error_->setObjectName(QStringLiteral("errorLabel"));
  error_->setWordWrap(true);
  form->addWidget(error_);
  retry_ = textButton(BusinessToolsTexts::retry, card);
  retry_->setObjectName(QStringLiteral("retryButton"));
  connect(retry_, &QPushButton::clicked, this, [this] { startDetached(load()); });
  form->addWidget(retry_, 0, Qt::AlignLeft);
  auto* note = plainLabel(BusinessToolsTexts::note, card, QStringLiteral("notice"));
  note->setObjectName(QStringLiteral("blocksNote"));
  note->setWordWrap(true);
  form->addWidget(note);

  staffCombo_ = new ElidingComboBox(card);
  staffCombo_->setObjectName(QStringLiteral("staffCombo"));
  connect(staffCombo_, &ElidingComboBox::activated, this, [this](int index) {
    // The whole-business entry carries no data, so its variant is invalid and the choice becomes
    // nullopt; a staff entry carries its id.
    const QVariant id = staffCombo_->itemData(index);
    state_.blockStaffId = id.isValid() ? std::optional<qint64>(id.toLongLong()) : std::nullopt;
  });
  form->addWidget(labelledField(QStringLiteral("Personel"), false, staffCombo_));

  auto* span = new ResponsiveRow(480, Space::lg, card);
  starts_ = pickerField("startsField");
  ends_ = pickerField("endsField");
  span->addField(labelledField(QStringLiteral("Başlangıç"), false, starts_));
  span->addField(labelledField(QStringLiteral("Bitiş"), false, ends_));
  for (QLineEdit* field : {starts_, ends_}) {
    // Mouse and key events of both fields go through eventFilter(), which opens the picker in
    // place of the line edit's own handling.
    field->installEventFilter(this);
    // The calendar icon is a button of its own inside the field: it opens the picker as the text does.
    connect(field->findChild<QAction*>(QStringLiteral("pickAction")), &QAction::triggered, this, [this, field] {
      if (field->isEnabled()) startDetached(pick(field));
    });
  }
  form->addWidget(span);

  reason_ = new QLineEdit(card);
  reason_->setObjectName(QStringLiteral("reasonField"));
  // The field's limit and the counter's text both come from BusinessToolsScreenState, so the limit
  // is changed there and not here.
  reason_->setMaxLength(BusinessToolsScreenState::kReasonLimit);
  counter_ = plainLabel(BusinessToolsScreenState::counterText({}), card, QStringLiteral("secondary"));
  counter_->setObjectName(QStringLiteral("reasonCounter"));
  counter_->setAlignment(Qt::AlignRight);
  connect(reason_, &QLineEdit::textChanged, this,
          [this](const QString& text) { counter_->setText(BusinessToolsScreenState::counterText(text)); });
  auto* reasonBox = new QWidget(card);
  auto* reasonColumn = new QVBoxLayout(reasonBox);
  reasonColumn->setContentsMargins(0, 0, 0, 0);
  reasonColumn->setSpacing(Space::xs);
  reasonColumn->addWidget(reason_);
  reasonColumn->addWidget(counter_);
  form->addWidget(labelledField(QStringLiteral("Açıklama"), false, reasonBox));

  close_ = filledButton(BusinessToolsTexts::close, card);
  close_->setObjectName(QStringLiteral("closeSpanButton"));
  connect(close_, &QPushButton::clicked, this, [this] { startDetached(addBlock()); });
  form->addWidget(close_, 0, Qt::AlignLeft);
  column->addWidget(card);

  list_ = new RecordListView(this);
  list_->setObjectName(QStringLiteral("blockList"));
  list_->setRowLayout(blockRows());
  connect(list_, &RecordListView::actionTriggered, this, [this](int row, RowAction action) {
    if (action == RowAction::remove && !state_.busy) startDetached(removeBlock(list_->recordModel()->record(row)));
  });
  column->addWidget(list_, 1);

  // The load starts last because its callbacks touch the combo, the labels and the list, which
  // must all exist by then.
  fillStaff();
  refresh();
  startDetached(load());
}

// Two columns: the title stacked over its subtitle, and the remove button. The parts functions
// read the busy flag when they run, not when the layout is built, so one layout serves both the
// idle and the busy look.
RowLayout BusinessToolsScreen::blockRows() const {
  const auto& c = AppTheme::light();
  return {.columns = {
              {.flow = RowSlot::stacked,
               .spacing = 2,
               .parts =
                   [&c](const Json& block) {
                     return QList<RowPart>{RowParts::name(BusinessToolsScreenState::rowTitle(block)),
                                           RowParts::text(BusinessToolsScreenState::rowSubtitle(block),
                                                          AppTheme::font(AppTheme::Type::label), c.mutedText, true)};
                   }},
              {.width = RowSlot::cell,
               .gap = 16,
               .parts =
                   [this, &c](const Json&) {
                     RowPart remove = RowParts::button(BusinessToolsTexts::remove, QStringLiteral("delete_outline"),
                                                       ButtonTone::primary, RowAction::remove);
                     // While a change runs the button stays, greyed and without its action.
                     if (state_.busy) {
                       remove.action = RowAction::none;
                       remove.ink = c.mutedText;
                       // Hovering then changes nothing, so the greyed button does not look
                       // clickable.
                       remove.hover = remove.ground;
                     }
                     return QList<RowPart>{remove};
                   }},
          }};
}

// Rebuilds the box from the offered staff and selects the stored choice again, since clear() drops
// the selection. It runs once at construction and again when a load delivers its lists.
void BusinessToolsScreen::fillStaff() {
  const QSignalBlocker block(staffCombo_);
  staffCombo_->clear();
  // Must stay the first entry: index 0 is what gets selected below when no staff member is chosen.
  staffCombo_->addItem(BusinessToolsTexts::wholeBusiness);
  for (const auto& member : state_.offeredStaff())
    staffCombo_->addItem(json::text(member, "full_name"), QVariant::fromValue(*json::id(member)));
  // With entries for the whole business, 3 and 7, a stored 7 gives index 2. If 7 is missing
  // findData gives -1, which clears the selection but leaves blockStaffId as it was.
  const int chosen = state_.blockStaffId ? staffCombo_->findData(QVariant::fromValue(*state_.blockStaffId)) : 0;
  // A chosen member no longer listed stays chosen; the box then shows no entry.
  staffCombo_->setCurrentIndex(chosen);
}

// Copies the state into the widgets; safe to repeat, as it changes no state itself.
void BusinessToolsScreen::refresh() {
  error_->setText(state_.error().value_or(QString()));
  error_->setVisible(state_.error().has_value());
  // Depends on whether a blocks reply is held, not on the error, so an error can show without the
  // button.
  retry_->setVisible(!state_.blocksReply().has_value());
  const bool idle = !state_.busy;
  staffCombo_->setEnabled(idle);
  starts_->setEnabled(idle);
  ends_->setEnabled(idle);
  close_->setEnabled(idle);
  list_->setRecords(state_.blocks());
}

// Opens the picker on a click, Return, Enter or Space in either time field and consumes that
// event. Everything else, including events of a disabled field, takes the normal route.
bool BusinessToolsScreen::eventFilter(QObject* watched, QEvent* event) {
  auto* field = qobject_cast<QLineEdit*>(watched);
  if (field && (field == starts_ || field == ends_) && field->isEnabled()) {
    const bool tapped = event->type() == QEvent::MouseButtonRelease;
    // The type is tested first because the casts to QKeyEvent are valid only for a key event.
    const bool keyed = event->type() == QEvent::KeyPress &&
                       (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return ||
                        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Enter ||
                        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space);
    if (tapped || keyed) {
      startDetached(pick(field));
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

// Hands the whole load to runListLoad and returns its task. The fetched pair is the blocks and the
// staff; the callbacks refill the staff box, emit loadAnswered and refresh the controls.
QCoro::Task<void> BusinessToolsScreen::load() {
  return runListLoad<BusinessToolsLists, std::pair<Json, Json>>(
      {.page = this,
       .load = state_.load(),
       .result = nullptr,
       .fetch = [this](QObject* owner) { return CalendarApi::blocksThenStaff(auth_.client(), owner); },
       .read = BusinessToolsScreenState::read,
       .lend = [this](std::shared_ptr<const BusinessToolsLists>) { fillStaff(); },
       .answered = [this] { emit loadAnswered(); },
       .ended = [this] { refresh(); }});
}

// Callers check the busy flag before they create the action; this method only raises it and does
// not refuse a second one.
QCoro::Task<void> BusinessToolsScreen::act(QCoro::Task<Outcome<Json>> action) {
  state_.busy = true;
  refresh();
  const Outcome<Json> done = co_await awaiting(this, std::move(action));
  // Busy stays set through the reload, so the form unlocks only after the list has been fetched
  // again. A failed change skips the reload and puts its message in the load state, which feeds
  // the same error label.
  if (done)
    co_await load();
  else
    state_.load().showFailure(*done.failure);
  state_.busy = false;
  // The refresh at the end of the reload still saw busy as true; this one enables the controls and
  // the remove buttons.
  refresh();
}

QCoro::Task<void> BusinessToolsScreen::addBlock() {
  if (state_.busy) co_return;
  // The texts are read before anything is awaited, so typing in the reason field, which stays
  // enabled while busy, cannot alter the body being sent.
  const Json body = state_.addBody(starts_->text(), ends_->text(), reason_->text());
  co_await act(postAction(this, auth_.client(), state_.addKey, QStringLiteral("/calendar-blocks"), body));
}

QCoro::Task<void> BusinessToolsScreen::removeBlock(Json block) {
  // A record that yields no path is ignored: no request is sent and no error is shown.
  const auto path = BusinessToolsScreenState::removePath(block);
  if (state_.busy || !path) co_return;
  co_await act(outcomeOf(auth_.client().del(*path)));
}

QCoro::Task<void> BusinessToolsScreen::pick(QLineEdit* field) {
  // The fields stay enabled while a picker is open, and both the text and the icon lead here, so
  // the flag keeps a second picker from opening.
  if (picking_) co_return;
  picking_ = true;
  // Read once, so the preselected day and the allowed range agree even when midnight passes in
  // between.
  const QDateTime now = Clock::now();
  const auto [first, last] = BusinessToolsScreenState::pickerRange(now);
  const std::optional<QDate> day = co_await awaiting(this, chooseDate(this, now.date(), first, last));
  std::optional<QTime> time;
  // The time is asked for only after a date was chosen; dismissing the date ends the flow with the
  // field unchanged.
  if (day) time = co_await awaiting(this, chooseTime(this, BusinessToolsScreenState::pickerStartTime()));
  // Cleared whether or not something was picked, or neither field could open a picker again.
  picking_ = false;
  if (day && time) field->setText(BusinessToolsScreenState::pickedText(*day, *time));
}
