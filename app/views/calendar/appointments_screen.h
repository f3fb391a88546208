// The day calendar: one day, one column per staff member who takes appointments.
#pragma once

#include "core/calendar/day_appointments.h"
#include "core/json.h"
#include "core/list_load.h"
#include "ui/page_context.h"

#include <QDate>
#include <QDateTime>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <set>

class AuthService;
class CalendarGridView;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTimer;
class QToolButton;

namespace AppointmentsTexts {
inline const QString noStaff = QStringLiteral("Randevu alabilen personel bulunamadı");
inline const QString blocksLater = QStringLiteral("Saat kapama yakında eklenecek");
inline const QString settingsLater = QStringLiteral("Takvim ayarları yakında eklenecek");
}  // namespace AppointmentsTexts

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

  QDate selectedDay() const { return selectedDay_; }
  const Json& staff() const { return staff_; }
  // The day's list as read from its reply, shared with the grid and the dialog.
  const DayAppointments& appointments() const { return appointments_; }
  const std::set<qint64>& staffFilter() const { return staffFilter_; }
  Json visibleStaff() const;
  bool loading() const { return loading_; }
  const std::optional<QString>& error() const { return error_; }
  double zoom() const { return zoom_; }
  QDateTime now() const { return now_; }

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
  // Marks a new load as the newest one and shows it as running; returns its number.
  int beginLoad();
  void afterLoad();
  void openBlock(int index);

  AuthService& auth_;
  CreateDialog createDialog_;
  QDate selectedDay_;
  Json staff_ = Json::array();
  DayAppointments appointments_ = DayList::none();
  QDate appointmentsDay_;  // the day the list on screen belongs to
  std::set<qint64> staffFilter_;
  bool loading_ = true;
  bool staffLoaded_ = false;  // the first load has succeeded once
  Generation loads_;  // older replies are dropped
  std::optional<QString> error_;
  double zoom_ = 1.0;
  QDateTime now_;
  QTimer* minuteTimer_;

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
