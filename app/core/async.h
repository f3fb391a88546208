// Coroutines of views: awaits that never resume into a view that is gone, and fire-and-forget
// starts that let nothing reach the event loop.
#pragma once

#include <QObject>
#include <QPointer>

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

// Thrown by `guarded` when its object was destroyed during the await; `object` says whose (only
// its address: it is never read). It is no std::exception, so a view's
// `catch (const std::exception&)` lets it pass and the coroutine ends without touching the view;
// `startDetached` drops it quietly. Views therefore never write `catch (...)`.
struct ObjectGone {
  const QObject* object = nullptr;
};

// What an await gives when the task's own object went (a child's guard ended it) while the owner
// still lives: nothing was chosen, saved or found. The owner's coroutine goes on with it, so the
// flags it set before the await (saving, a form open) are cleared as after any other end. A task
// of another type has no such value, and its coroutine ends as the child's did.
template <typename T>
struct NothingHappened {
  static constexpr bool defined = false;
};
template <>
struct NothingHappened<bool> {
  static constexpr bool defined = true;
  static bool value() { return false; }
};
// A dialog's result: rejected.
template <>
struct NothingHappened<int> {
  static constexpr bool defined = true;
  static int value() { return 0; }
};
template <typename U>
struct NothingHappened<std::optional<U>> {
  static constexpr bool defined = true;
  static std::optional<U> value() { return std::nullopt; }
};

// Awaits `task` and resumes only while `owner` still lives; otherwise the coroutine ends quietly
// (even when the task failed, so no error handler runs on a dead view). Views and the kit reach it
// through ui/view_guard.h's `awaiting`.
//   const Json reply = co_await guarded(this, client.get(this, path));
// GCC 12 mis-compiles a co_await operand that holds a conditional (`a ? x() : y()`), a braced
// aggregate or list (`Foo{1, name}`, `{{"k", v}}`) or a lambda with captures: their temporaries are
// freed twice or too early. A plain call result (`guarded(this, load())`, arguments that are names
// or calls) is sound. Build such a value into a named local first and await the local.
template <typename T>
QCoro::Task<T> guarded(const QObject* owner, QCoro::Task<T> task) {
  const QPointer<const QObject> alive(owner);
  std::exception_ptr failure;
  bool otherGone = false;
  if constexpr (std::is_void_v<T>) {
    try {
      co_await std::move(task);
    } catch (const ObjectGone&) {
      otherGone = true;
      failure = std::current_exception();
    } catch (...) {
      failure = std::current_exception();
    }
    if (!alive) throw ObjectGone{owner};
    if (otherGone) co_return;
    if (failure) std::rethrow_exception(failure);
  } else {
    std::optional<T> value;
    try {
      value.emplace(co_await std::move(task));
    } catch (const ObjectGone&) {
      otherGone = true;
      failure = std::current_exception();
    } catch (...) {
      failure = std::current_exception();
    }
    if (!alive) throw ObjectGone{owner};
    if constexpr (NothingHappened<T>::defined) {
      if (otherGone) co_return NothingHappened<T>::value();
    }
    if (failure) std::rethrow_exception(failure);
    co_return std::move(*value);
  }
}

// What happens to a failure that a detached coroutine did not handle itself. Production drops it
// (nothing is logged); the test support installs a handler that fails the test.
using DetachedFailureHandler = std::function<void(std::exception_ptr)>;
void setDetachedFailureHandler(DetachedFailureHandler handler);
void reportDetachedFailure(std::exception_ptr failure);

// How many coroutines started through startDetached have not ended yet. Tests wait for none
// before they take a session away, so that no call is left waiting on a client that is gone.
int runningDetached();

namespace detail {
// Counts one detached coroutine for as long as it lives.
struct DetachedRun {
  DetachedRun();
  ~DetachedRun();
  DetachedRun(const DetachedRun&) = delete;
  DetachedRun& operator=(const DetachedRun&) = delete;
};

inline QCoro::Task<void> runDetached(QCoro::Task<void> task) {
  const DetachedRun running;
  try {
    co_await std::move(task);
  } catch (const ObjectGone&) {
  } catch (...) {
    reportDetachedFailure(std::current_exception());
  }
}
}  // namespace detail

// Runs the task to its end without waiting for it. A view that went away ends it quietly; any
// other failure goes to the detached-failure handler and never reaches the event loop.
inline void startDetached(QCoro::Task<void>&& task) { detail::runDetached(std::move(task)); }

// Two calls already under way (a task runs to its first wait when it is made), awaited as one:
// both values, or, once both have ended, the failure of the first in their order that failed, so
// neither is left running for nobody. Make them as named tasks, in the order they go out:
//   QCoro::Task<Json> tree = client.get(owner, treePath);
//   QCoro::Task<Json> staff = client.get(owner, staffPath);
//   return bothOf(std::move(tree), std::move(staff));
template <typename A, typename B>
QCoro::Task<std::pair<A, B>> bothOf(QCoro::Task<A> first, QCoro::Task<B> second) {
  std::optional<A> a;
  std::optional<B> b;
  std::exception_ptr failure;
  try {
    a.emplace(co_await std::move(first));
  } catch (...) {
    failure = std::current_exception();
  }
  try {
    b.emplace(co_await std::move(second));
  } catch (...) {
    if (!failure) failure = std::current_exception();
  }
  if (failure) std::rethrow_exception(failure);
  co_return std::make_pair(std::move(*a), std::move(*b));
}
