// Fire-and-forget coroutines: nothing they throw may reach the event loop.
#pragma once

#include <QCoro/QCoroTask>

#include <utility>

namespace detail {
inline QCoro::Task<void> swallow(QCoro::Task<void> task) {
  try {
    co_await std::move(task);
  } catch (...) {
  }
}
}  // namespace detail

// Runs the task to its end without waiting for it; a failure is dropped.
inline void startDetached(QCoro::Task<void>&& task) { detail::swallow(std::move(task)); }
