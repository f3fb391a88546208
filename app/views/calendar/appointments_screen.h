// The day calendar: one day, one column per staff member who takes appointments.
#pragma once

#include "core/calendar/calendar_state.h"
#include "core/calendar/day_appointments.h"
#include "core/json.h"
#include "ui/page_context.h"

#include <QDate>
#include <QDateTime>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <set>

class AuthService;
template <typename Records, typename Reply>
struct ListLoadStep;
class CalendarGridView;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTimer;
class QToolButton;

class AppointmentsScreen : public QWidget {
  Q_OBJECT
 public:
  explicit AppointmentsScreen(const PageContext& context, QWidget* parent = nullptr);

  // Opens the new-appointment dialog and resumes with true when an appointment was created.
  using CreateDialog = std::function<QCoro::Task<bool>(Json staff, DayAppointments appointments,
                                                       std::optional<qint64> staffId, QDateTime startsAt)>;
  void setCreateDialog(CreateDialog open) { createDialog_ = std::move(open); }

  // Loads: the first one fetches staff and the day, later ones the day only (or the first one
  // again while it has never succeeded). A reply of a superseded load is dropped.
  QCoro::Task<void> bootstrap();
  QCoro::Task<void> loadDay();

  void goToday();
  void shiftDay(int days);
  void pickDay();
  void openStaffFilter();
  QCoro::Task<void> openCreate(std::optional<qint64> staffId = std::nullopt,
                               std::optional<QDateTime> startsAt = std::nullopt);
  // The appointment detail dialog; the day loads again when it changed the appointment.
  void openAppointment(qint64 id);
  void zoomBy(int direction);
  // The minute tick: moves the current-time line, nothing else.
  void tick();

  const AppointmentsScreenState& state() const { return state_; }
  QDate selectedDay() const { return state_.selectedDay; }
  const Json& staff() const { return state_.staff(); }
  // The day's list as read from its reply, shared with the grid and the dialog.
  const DayAppointments& appointments() const { return state_.appointments(); }
  const std::set<qint64>& staffFilter() const { return state_.staffFilter(); }
  Json visibleStaff() const { return state_.visibleStaff(); }
  bool loading() const { return state_.loading(); }
  const std::optional<QString>& error() const { return state_.error(); }
  double zoom() const { return state_.zoom; }
  QDateTime now() const { return state_.now; }

  QToolButton* previousButton() const { return previous_; }
  QToolButton* nextButton() const { return next_; }
  QPushButton* dayButton() const { return dayButton_; }
  QPushButton* todayButton() const { return today_; }
  QLineEdit* searchField() const { return search_; }
  QToolButton* zoomOutButton() const { return zoomOut_; }
  QToolButton* zoomInButton() const { return zoomIn_; }
  QToolButton* refreshButton() const { return refresh_; }
  QPushButton* blocksButton() const { return blocks_; }
  QPushButton* settingsButton() const { return settings_; }
  QPushButton* staffButton() const { return staffButton_; }
  QPushButton* newButton() const { return new_; }
  QWidget* toolbar() const { return toolbar_; }
  QStackedWidget* body() const { return body_; }
  QLabel* messageLabel() const { return message_; }
  CalendarGridView* grid() const { return grid_; }
  QTimer* minuteTimer() const { return minuteTimer_; }

 signals:
  // A load of that day got its answer (or failed), whether it was still the newest load or not.
  void loadAnswered(QDate day);

 private:
  QCoro::Task<void> pickDayFlow();
  QCoro::Task<void> staffFilterFlow();
  QCoro::Task<void> openConfirm(qint64 id);
  void rebuild();
  // A new day chosen: its label and the busy state; its list is laid out once it arrives.
  void fitDayButton();
  void showDayChosen();
  // Marks a new load as the newest one and shows it as running.
  // One load of the selected day; `Reply` is what its fetch brings (the first load's is the staff too).
  template <typename Reply>
  ListLoadStep<ListedDay, Reply> dayLoad(QDate day);
  // While a load runs with the grid up only the label and its busy mark change; else the body.
  void showLoad();
  // A load of the day succeeded: the list it shows opens at the current time when the day is today.
  void afterLoad();
  void openBlock(int index);

  AuthService& auth_;
  CreateDialog createDialog_;
  AppointmentsScreenState state_;
  QTimer* minuteTimer_;
  bool scrollToNowWhenShown_ = false;

  QWidget* toolbar_;
  QToolButton* previous_;
  QPushButton* dayButton_;
  QToolButton* next_;
  QPushButton* today_;
  QLineEdit* search_;
  QToolButton* zoomOut_;
  QToolButton* zoomIn_;
  QToolButton* refresh_;
  QPushButton* blocks_;
  QPushButton* settings_;
  QPushButton* staffButton_;
  QPushButton* new_;
  QStackedWidget* body_;
  QWidget* progress_;
  CalendarGridView* grid_;
  QLabel* message_;
};
