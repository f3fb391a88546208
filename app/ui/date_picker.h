// One day asked for in a calendar, from a coroutine.
#pragma once

#include <QDate>
#include <QString>
#include <QTime>

#include <QCoro/QCoroTask>

#include <optional>

class QWidget;

// Opens a Turkish calendar over parent that offers the days first..last and stands on `current`,
// or on the nearest offered day when `current` lies outside them. Resumes with the day chosen, or
// with nothing when the picker was dismissed: its cancel button, Escape, a tap outside it, or
// its parent gone.
QCoro::Task<std::optional<QDate>> chooseDate(QWidget* parent, QDate current, QDate first, QDate last,
                                             QString title = {});

// Opens a clock-time picker (hours and minutes) over parent on `current`. Resumes with the time
// chosen, or with nothing when it was dismissed as the date picker is.
QCoro::Task<std::optional<QTime>> chooseTime(QWidget* parent, QTime current, QString title = {});
