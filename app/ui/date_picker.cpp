/*
 * Asks for a day or a time in a dialog and hands the answer to the awaiting coroutine. Both
 * functions build the dialog, wait in openDismissible, then read the control only if the result
 * was Accepted and the control still exists. They use parent only before the wait and hold the
 * title by value, so neither is needed from the caller afterwards.
 */
#include "ui/date_picker.h"

#include "ui/form_kit.h"
#include "ui/modal.h"

#include <QCalendarWidget>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLocale>
#include <QPointer>
#include <QTimeEdit>
#include <QVBoxLayout>

QCoro::Task<std::optional<QDate>> chooseDate(QWidget* parent, QDate current, QDate first, QDate last, QString title) {
  auto* picker = new QDialog(parent);
  picker->setObjectName(QStringLiteral("datePicker"));
  picker->setWindowTitle(title);
  auto* column = new QVBoxLayout(picker);
  auto* calendar = new QCalendarWidget(picker);
  calendar->setObjectName(QStringLiteral("datePickerCalendar"));
  calendar->setLocale(QLocale(QLocale::Turkish, QLocale::Turkey));
  calendar->setFirstDayOfWeek(Qt::Monday);
  calendar->setGridVisible(false);
  calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
  calendar->setDateRange(first, last);
  // Needs first to be no later than last. With 10 to 20 June offered, a current day of 25 June
  // selects the 20th.
  calendar->setSelectedDate(qBound(first, current, last));
  column->addWidget(calendar);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, picker);
  column->addWidget(buttons);
  QObject::connect(buttons, &QDialogButtonBox::accepted, picker, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, picker, &QDialog::reject);
  // A double click or Enter on a day picks it.
  QObject::connect(calendar, &QCalendarWidget::activated, picker, &QDialog::accept);
  keepEnterFromButtons(picker);

  // The picker goes with its parent; only what is still there is read.
  const QPointer<QDialog> shown(picker);
  const QPointer<QCalendarWidget> days(calendar);
  const int result = co_await openDismissible(picker);
  std::optional<QDate> chosen;
  if (result == QDialog::Accepted && days && days->selectedDate().isValid()) chosen = days->selectedDate();
  // Done for a dismissed picker as well, or each asking would leave a hidden dialog under the
  // parent until the parent goes.
  if (shown) shown->deleteLater();
  co_return chosen;
}

QCoro::Task<std::optional<QTime>> chooseTime(QWidget* parent, QTime current, QString title) {
  auto* picker = new QDialog(parent);
  picker->setObjectName(QStringLiteral("timePicker"));
  picker->setWindowTitle(title);
  auto* column = new QVBoxLayout(picker);
  auto* clock = new QTimeEdit(current, picker);
  clock->setObjectName(QStringLiteral("timePickerClock"));
  clock->setDisplayFormat(QStringLiteral("HH:mm"));
  // Stepping up from hour 23 goes round to 00.
  clock->setWrapping(true);
  guardWheel(clock);
  column->addWidget(clock);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, picker);
  column->addWidget(buttons);
  QObject::connect(buttons, &QDialogButtonBox::accepted, picker, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, picker, &QDialog::reject);
  // Enter in the clock picks the time shown.
  QObject::connect(clock, &QTimeEdit::editingFinished, picker, [picker, clock] {
    // editingFinished also fires when the clock loses focus. Without this check, moving the focus
    // to the cancel button would already accept the time.
    if (clock->hasFocus()) picker->accept();
  });
  keepEnterFromButtons(picker);
  clock->setFocus();

  const QPointer<QDialog> shown(picker);
  const QPointer<QTimeEdit> time(clock);
  const int result = co_await openDismissible(picker);
  std::optional<QTime> chosen;
  if (result == QDialog::Accepted && time) chosen = time->time();
  if (shown) shown->deleteLater();
  co_return chosen;
}
