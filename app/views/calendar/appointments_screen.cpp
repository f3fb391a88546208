/*
 * Shows one day of appointments under a toolbar, drawn from state_, which holds the selected day,
 * the loaded lists, the zoom and the current time. Controls change state_ and then either redraw
 * from it or start a load. The first load brings staff and appointments together; later ones fetch
 * the appointments alone. Loads report through showLoad(), which picks between a small update and
 * a full rebuild(). The create and confirm dialogs run as coroutines and reload the day when they
 * report a change.
 */
#include "views/calendar/appointments_screen.h"

#include "core/async.h"
#include "core/calendar/calendar_grid.h"
#include "core/calendar/calendar_api.h"
#include "core/calendar/calendar_state.h"
#include "core/clock.h"
#include "core/outcome.h"
#include "core/server_time.h"
#include "services/auth_service.h"
#include "theme/app_theme.h"
#include "ui/buttons.h"
#include "ui/date_picker.h"
#include "ui/dot.h"
#include "ui/flow_layout.h"
#include "ui/label.h"
#include "ui/list_load_step.h"
#include "ui/modal.h"
#include "ui/snack_bar.h"
#include "ui/spinner.h"
#include "ui/view_guard.h"
#include "views/calendar/appointment_confirm_dialog.h"
#include "views/calendar/appointment_create_dialog.h"
#include "views/calendar/calendar_grid.h"
#include "views/calendar/staff_filter_dialog.h"

#include <QAction>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace {

constexpr int kMinuteMs = 60 * 1000;

QWidget* legendEntry(const QColor& color, const QString& text, QWidget* parent) {
  namespace Space = AppTheme::Space;
  auto* entry = new QWidget(parent);
  auto* row = new QHBoxLayout(entry);
  row->setContentsMargins(Space::xs, 0, Space::xs, 0);
  row->setSpacing(Space::sm);
  row->addWidget(new Dot(color, 10, entry));
  row->addWidget(plainLabel(text, entry));
  return entry;
}

// White, a thin border, corners of radius 8.
QFrame* whitePanel(const QString& name, QWidget* parent) {
  auto* panel = new QFrame(parent);
  panel->setObjectName(name);
  panel->setProperty("role", QStringLiteral("panel"));
  return panel;
}

// Both calls go out at once, the staff's first; the load waits for the two, which end with the page.
QCoro::Task<std::pair<Json, DayAppointments>> fetchFirstLoad(ApiClient& client, const QObject* owner, QDate day) {
  // A QCoro task starts running when it is created, so the second request goes out without waiting
  // for this one's answer.
  QCoro::Task<Json> staff = client.get(owner, QStringLiteral("/staff"));
  QCoro::Task<DayAppointments> appointments = CalendarApi::dayAppointments(client, owner, CalendarState::dayQuery(day));
  return bothOf(std::move(staff), std::move(appointments));
}

}  // namespace

// state_ is initialised before the body runs because the controls are filled from it. The widgets
// and connections must exist before rebuild() and bootstrap() at the end, which use the toolbar,
// the grid and the page stack.
AppointmentsScreen::AppointmentsScreen(const PageContext& context, QWidget* parent)
    : QWidget(parent),
      auth_(context.auth),
      createDialog_(
          [this](Json staff, DayAppointments appointments, std::optional<qint64> staffId, QDateTime startsAt) {
            // openCreate() awaits the task returned here, which yields true once the appointment
            // was created. The lambda reads auth_ through the screen and uses the screen as the
            // dialog's parent.
            return showAppointmentCreateDialog(auth_, this, std::move(staff), std::move(appointments), staffId,
                                               std::move(startsAt));
          }),
      state_(Clock::now()),
      minuteTimer_(new QTimer(this)) {
  setProperty("role", QStringLiteral("page"));
  // A QWidget subclass does not paint a style sheet background by itself; this attribute makes it
  // do so.
  setAttribute(Qt::WA_StyledBackground);
  const AppTheme::Palette& c = AppTheme::light();

  auto* page = new QVBoxLayout(this);
  page->setContentsMargins(16, 16, 16, 16);
  page->setSpacing(12);

  // Toolbar.
  auto* toolbarPanel = whitePanel(QStringLiteral("calendarToolbar"), this);
  toolbar_ = toolbarPanel;
  auto* flow = new FlowLayout(toolbarPanel, 8, 8);
  flow->setContentsMargins(12, 10, 12, 10);

  previous_ = iconButton(QStringLiteral("chevron_left"), QStringLiteral("Önceki gün"), c.text, toolbarPanel);
  dayButton_ = flatButton({}, toolbarPanel);
  dayButton_->setObjectName(QStringLiteral("dayLabel"));
  dayButton_->setFont(AppTheme::font(AppTheme::Type::lead, QFont::Bold));
  // Comes after the font is set, since the width is measured with it.
  fitDayButton();
  next_ = iconButton(QStringLiteral("chevron_right"), QStringLiteral("Sonraki gün"), c.text, toolbarPanel);
  today_ = tintedButton(QStringLiteral("Bugün"), {}, toolbarPanel);

  search_ = new QLineEdit(toolbarPanel);
  search_->setProperty("role", QStringLiteral("compact"));
  search_->setFixedSize(280, AppTheme::Height::compact);
  search_->setPlaceholderText(QStringLiteral("Müşteri veya Hizmet Arayın..."));
  search_->addAction(AppTheme::icon(QStringLiteral("search"), c.mutedText, 18), QLineEdit::LeadingPosition);

  zoomOut_ = iconButton(QStringLiteral("remove"), QStringLiteral("Uzaklaştır"), c.text, toolbarPanel);
  zoomIn_ = iconButton(QStringLiteral("add"), QStringLiteral("Yakınlaştır"), c.text, toolbarPanel);
  refresh_ = iconButton(QStringLiteral("refresh"), QStringLiteral("Yenile"), c.text, toolbarPanel);
  QWidget* pendingLegend = legendEntry(c.statusPending, QStringLiteral("Onay bekliyor"), toolbarPanel);
  QWidget* confirmedLegend = legendEntry(c.statusConfirmed, QStringLiteral("Onaylı"), toolbarPanel);
  blocks_ = tintedButton(QStringLiteral("Saat Kapama"), QStringLiteral("block"), toolbarPanel);
  settings_ = tintedButton(QStringLiteral("Ayarlar"), QStringLiteral("settings"), toolbarPanel);
  staffButton_ = tintedButton(QString(), QStringLiteral("person"), toolbarPanel);
  new_ = tintedButton(QStringLiteral("Yeni Randevu"), QStringLiteral("add"), toolbarPanel);

  for (QWidget* w :
       std::initializer_list<QWidget*>{previous_, dayButton_, next_, today_, search_, zoomOut_, zoomIn_, refresh_,
                                       pendingLegend, confirmedLegend, blocks_, settings_, staffButton_, new_})
    flow->addWidget(w);
  page->addWidget(toolbarPanel);

  // Body.
  auto* bodyPanel = whitePanel(QStringLiteral("calendarBody"), this);
  auto* bodyLayout = new QVBoxLayout(bodyPanel);
  // One pixel on each side keeps the pages from covering the panel's thin border.
  bodyLayout->setContentsMargins(1, 1, 1, 1);
  body_ = new QStackedWidget(bodyPanel);
  progress_ = makeCentredSpinner(body_);
  grid_ = new CalendarGridView(body_);
  message_ = plainLabel(QString(), body_, QStringLiteral("secondary"));
  message_->setAlignment(Qt::AlignCenter);
  message_->setWordWrap(true);
  body_->addWidget(progress_);
  body_->addWidget(grid_);
  body_->addWidget(message_);
  bodyLayout->addWidget(body_);
  page->addWidget(bodyPanel, 1);

  connect(previous_, &QToolButton::clicked, this, [this] { shiftDay(-1); });
  connect(next_, &QToolButton::clicked, this, [this] { shiftDay(1); });
  connect(dayButton_, &QPushButton::clicked, this, &AppointmentsScreen::pickDay);
  connect(today_, &QPushButton::clicked, this, &AppointmentsScreen::goToday);
  // The search filters the list already loaded, so typing redraws without a request.
  connect(search_, &QLineEdit::textChanged, this, [this] { rebuild(); });
  connect(zoomOut_, &QToolButton::clicked, this, [this] { zoomBy(-1); });
  connect(zoomIn_, &QToolButton::clicked, this, [this] { zoomBy(1); });
  connect(refresh_, &QToolButton::clicked, this, [this] { startDetached(loadDay()); });
  connect(blocks_, &QPushButton::clicked, this, [this] { SnackBar::show(this, AppointmentsTexts::blocksLater); });
  connect(settings_, &QPushButton::clicked, this, [this] { SnackBar::show(this, AppointmentsTexts::settingsLater); });
  connect(staffButton_, &QPushButton::clicked, this, &AppointmentsScreen::openStaffFilter);
  connect(new_, &QPushButton::clicked, this, [this] { startDetached(openCreate()); });
  // A tapped cell brings its own start time and, where it has one, its staff member. The button
  // above passes neither.
  connect(grid_, &CalendarGridView::cellTapped, this,
          [this](std::optional<qint64> staffId, QDateTime start) { startDetached(openCreate(staffId, start)); });
  connect(grid_, &CalendarGridView::blockTapped, this, &AppointmentsScreen::openBlock);

  minuteTimer_->setInterval(kMinuteMs);
  connect(minuteTimer_, &QTimer::timeout, this, &AppointmentsScreen::tick);
  minuteTimer_->start();

  // Gives the label, the staff button and the body their first content before the first load is
  // started.
  rebuild();
  startDetached(bootstrap());
}

// Redraws everything that depends on state_ and the search text, without sending a request. Call
// it after a change to the staff filter or the search, which affect what the grid shows but not
// what was loaded.
void AppointmentsScreen::rebuild() {
  dayButton_->setText(dayLabel(state_.selectedDay));
  const Json visible = state_.visibleStaff();
  staffButton_->setText(CalendarState::staffButtonText(visible));
  switch (state_.view()) {
    case DayView::progress:
      body_->setCurrentWidget(progress_);
      break;
    case DayView::grid: {
      // No result and an empty result differ here: no result passes a default ShownAppointments,
      // while a search that matches nothing passes an empty list of positions. The appointments
      // are dereferenced, so the grid view requires a loaded list.
      auto shown = CalendarState::matchingAppointments(*state_.appointments(), search_->text());
      grid_->setContent(visible, state_.appointments(),
                        shown ? std::make_shared<const std::vector<int>>(std::move(*shown)) : ShownAppointments(),
                        state_.selectedDay);
      grid_->setNow(state_.now);
      grid_->setLoading(state_.loading());
      body_->setCurrentWidget(grid_);
      break;
    }
    case DayView::message:
      message_->setText(state_.message());
      body_->setCurrentWidget(message_);
      break;
  }
}

// Sets a flag for showLoad() to use up. Both loads call it when they end without an error.
void AppointmentsScreen::afterLoad() {
  // The list is shown by the load's refresh that follows; the scroll goes with it, before any frame.
  // A scroll after a frame would show the day at the old place first and paint its tiles twice.
  scrollToNowWhenShown_ = true;
}

void AppointmentsScreen::fitDayButton() {
  // As wide as the widest label, every digit the widest one: a day change then moves neither the
  // arrows under the pointer nor the rest of the toolbar, which would all be laid out and painted
  // again.
  dayButton_->ensurePolished();
  // The button is polished first so that the font read here is the one its style settled on.
  const QFontMetrics metrics(dayButton_->font());
  QChar widestDigit = QLatin1Char('0');
  for (char d = '1'; d <= '9'; ++d)
    if (metrics.horizontalAdvance(QLatin1Char(d)) > metrics.horizontalAdvance(widestDigit)) widestDigit = QLatin1Char(d);
  int widest = 0;
  // This date is a Monday, so adding 0 to 6 days gives each weekday once.
  const QDate monday = QDate(2030, 1, 7);
  for (int d = 0; d < 7; ++d) {
    QString label = dayLabel(monday.addDays(d));
    for (QChar& ch : label)
      if (ch.isDigit()) ch = widestDigit;
    // The size hint is taken from the button with the text in place, so its padding counts too.
    // The button is left with the last measured label until rebuild() writes the real one.
    dayButton_->setText(label);
    widest = std::max(widest, dayButton_->sizeHint().width());
  }
  dayButton_->setFixedWidth(widest);
}

// Lets the label follow a click at once, before the answer for the new day arrives.
void AppointmentsScreen::showDayChosen() { dayButton_->setText(dayLabel(state_.selectedDay)); }

void AppointmentsScreen::showLoad() {
  // With the grid up only the label and its busy mark change: the old list is not laid out again.
  if (state_.loading() && !state_.staff().empty()) {
    showDayChosen();
    grid_->setLoading(true);
  } else {
    // Reached when a load is over, and also while one runs with no staff to show yet, so that the
    // body can switch between spinner, grid and message.
    rebuild();
  }
  // The page is checked after rebuild() may have switched it. The flag is cleared even if the grid
  // is not up, so no old scroll request is left to move the grid during a later update.
  if (std::exchange(scrollToNowWhenShown_, false) && body_->currentWidget() == grid_) grid_->scrollToNow();
}

// Holds what the first load and the later ones share. The caller must fill in fetch, read and
// ended before running the step, as both are left empty or unset here.
template <typename Reply>
ListLoadStep<ListedDay, Reply> AppointmentsScreen::dayLoad(QDate day) {
  // The day is captured by value because selectedDay can move on while the request is out. Failure
  // handling and the loadAnswered signal then still refer to the day that was asked for.
  return {.page = this,
          .load = state_.load(),
          .result = nullptr,
          .fetch = {},
          .read = {},
          .refreshed = [this] { showLoad(); },
          .onFailure = [day](const ListedDay& last) { return AppointmentsScreenState::onFailure(last, day); },
          .answered = [this, day] { emit loadAnswered(day); }};
}

QCoro::Task<void> AppointmentsScreen::bootstrap() {
  const QDate day = state_.selectedDay;
  ListLoadStep<ListedDay, std::pair<Json, DayAppointments>> step = dayLoad<std::pair<Json, DayAppointments>>(day);
  step.fetch = [this, day](QObject* owner) { return fetchFirstLoad(auth_.client(), owner, day); };
  // readFirst() takes both replies and returns the listed day, whereas loadDay() can build its
  // ListedDay directly from the single reply.
  step.read = [this, day](std::pair<Json, DayAppointments> replies) {
    return std::optional<ListedDay>(state_.readFirst(day, std::move(replies)));
  };
  // A first load that failed shows its message in the body.
  step.ended = [this] {
    if (!state_.error()) afterLoad();
  };
  // This function is not a coroutine itself: it prepares the step and passes on the task that runs
  // it, so the step is moved rather than kept here.
  return runListLoad(std::move(step));
}

QCoro::Task<void> AppointmentsScreen::loadDay() {
  // Until the first load has succeeded there is no staff to show a day for: run it again.
  if (state_.needsFirstLoad()) return bootstrap();
  // Read once so that the query and the resulting ListedDay name the same day, even if the arrows
  // are clicked before the answer.
  const QDate day = state_.selectedDay;
  ListLoadStep<ListedDay, DayAppointments> step = dayLoad<DayAppointments>(day);
  step.fetch = [this, day](QObject* owner) {
    return CalendarApi::dayAppointments(auth_.client(), owner, CalendarState::dayQuery(day));
  };
  step.read = [day](DayAppointments appointments) { return std::optional<ListedDay>(ListedDay{day, std::move(appointments)}); };
  // A failure here goes to a snack bar and asks for no scroll; a success asks for the scroll to
  // the current time.
  step.ended = [this] {
    if (const std::optional<QString>& failure = state_.error())
      SnackBar::show(this, *failure);
    else
      afterLoad();
  };
  return runListLoad(std::move(step));
}

// Reads the clock afresh because state_.now is updated once a minute. After a tick at 23:59:40, a
// click at 00:00:10 would otherwise still select yesterday.
void AppointmentsScreen::goToday() {
  state_.selectedDay = Clock::now().date();
  showDayChosen();
  startDetached(loadDay());
}

// Called with -1 or 1 by the arrows. Month ends need no special case: 31 January plus 1 gives 1
// February. No picker range is applied here.
void AppointmentsScreen::shiftDay(int days) {
  state_.selectedDay = state_.selectedDay.addDays(days);
  showDayChosen();
  startDetached(loadDay());
}

void AppointmentsScreen::pickDay() { startDetached(pickDayFlow()); }

QCoro::Task<void> AppointmentsScreen::pickDayFlow() {
  const QDate today = Clock::now().date();
  // A day outside the range (reached with the arrows) opens the picker on the nearest end of it.
  const std::optional<QDate> chosen =
      co_await awaiting(this, chooseDate(this, state_.selectedDay, today.addDays(-CalendarState::kPickerReachDays),
                                        today.addDays(CalendarState::kPickerReachDays)));
  // Closing the picker without a choice keeps the selected day and sends no request.
  if (!chosen) co_return;
  state_.selectedDay = *chosen;
  showDayChosen();
  co_await loadDay();
}

void AppointmentsScreen::openStaffFilter() { startDetached(staffFilterFlow()); }

QCoro::Task<void> AppointmentsScreen::staffFilterFlow() {
  // The dialog is a child of this page and may be deleted while the coroutine is suspended; the
  // guarded pointer then turns null instead of dangling.
  const QPointer<StaffFilterDialog> dialog = new StaffFilterDialog(state_.staff(), state_.staffFilter(), this);
  // A tap outside closes it without a result, like "İptal".
  const int result = co_await awaiting(this, openDismissible(dialog));
  // Its choice is read only from a dialog that was accepted and is still there.
  if (!dialog) co_return;
  // Deletion waits for the event loop, so the selection can still be read below. Scheduling it
  // here covers the accepted and the cancelled outcome alike.
  dialog->deleteLater();
  if (result == QDialog::Accepted) {
    // The filter works on staff already loaded, so a redraw is enough.
    state_.applyStaffFilter(dialog->selection());
    rebuild();
  }
}

// Without a start time, the default for the selected day is used; an empty staffId is passed on as
// it is. The dialog gets the lists as they stand when it opens, and the day is reloaded only if an
// appointment was created.
QCoro::Task<void> AppointmentsScreen::openCreate(std::optional<qint64> staffId, std::optional<QDateTime> startsAt) {
  const QDateTime start = startsAt ? *startsAt : CalendarState::defaultCreateStart(state_.selectedDay);
  const bool created = co_await awaiting(this, createDialog_(state_.staff(), state_.appointments(), staffId, start));
  if (created) co_await loadDay();
}

void AppointmentsScreen::openAppointment(qint64 id) { startDetached(openConfirm(id)); }

QCoro::Task<void> AppointmentsScreen::openConfirm(qint64 id) {
  // The dialog reads only the listed appointment's id and fetches the rest itself.
  Json appointment = Json::object();
  appointment["id"] = id;
  // The result tells whether anything changed; if not, the listed day stays as it is and no
  // request is sent.
  const bool changed = co_await awaiting(this, showAppointmentConfirmDialog(auth_, this, appointment, state_.staff()));
  if (changed) co_await loadDay();
}

void AppointmentsScreen::openBlock(int index) {
  // The index is the block's position in the day's list, whatever the search lets through.
  const std::vector<DayAppointment>& appointments = *state_.appointments();
  // With three appointments, indexes 0 to 2 pass and -1 or 3 is ignored. The list itself must be
  // loaded, since it is dereferenced above.
  if (index < 0 || index >= static_cast<int>(appointments.size())) return;
  // An appointment without an id has nothing to fetch, so tapping it opens no dialog.
  if (const auto id = appointments[static_cast<size_t>(index)].id) openAppointment(*id);
}

// The next zoom is worked out from the current one and a direction of -1 or 1. It is stored in
// state_ first, so that the next step starts from it, and the grid takes it without a rebuild().
void AppointmentsScreen::zoomBy(int direction) {
  state_.zoom = CalendarGrid::steppedZoom(state_.zoom, direction);
  grid_->setZoom(state_.zoom);
}

// Runs once a minute and moves the time in the grid without a reload. The selected day is left
// alone, even when midnight passes.
void AppointmentsScreen::tick() {
  state_.now = Clock::now();
  grid_->setNow(state_.now);
}
