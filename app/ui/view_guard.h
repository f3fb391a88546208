// The one way a view, a kit widget or an object a page keeps for a part of it awaits. The
// coroutine resumes only while the widget lives; once it is gone the coroutine ends quietly,
// without running an error handler on it. A read the widget sends names the widget as its owner,
// so leaving a page aborts its reads instead of downloading them for nobody:
//   const Outcome<Json> reply = co_await awaiting(this, outcomeOf(auth_.client().get(this, path)));
//   const bool saved = co_await awaiting(this, showProductFormDialog(auth_, this, product));
// When the awaited task was ended by the guard of another object (a child dialog or frame that
// went) while the widget lives, a bool, an int (a dialog's result) or an optional comes back as
// "nothing happened" and the widget's coroutine goes on, so it clears its own flags.
// The widget's own member coroutines are awaited as they are (`co_await load();`): they guard on
// it themselves. tests/ui/view_awaits refuses any other co_await in views/ and ui/.
// Operands follow core/async.h's rule for GCC 12: no conditional, braced list or capturing lambda
// inside the co_await; name such a task first.
#pragma once

#include "core/async.h"

#include <QObject>

#include <QCoro/QCoroTask>

#include <utility>

template <typename T>
QCoro::Task<T> awaiting(const QObject* widget, QCoro::Task<T> task) {
  return guarded(widget, std::move(task));
}
