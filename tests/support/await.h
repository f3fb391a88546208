// Runs a coroutine to its end from a test, spinning the event loop; its failure is rethrown.
#pragma once

#include "core/async.h"

#include <QTest>

#include <QCoro/QCoroTask>

#include <exception>
#include <optional>

namespace testenv {

namespace detail {
template <typename T>
QCoro::Task<void> drive(QCoro::Task<T> task, std::optional<T>* result, std::exception_ptr* error, bool* done) {
  try {
    if constexpr (std::is_void_v<T>)
      co_await std::move(task);
    else
      result->emplace(co_await std::move(task));
  } catch (...) {
    *error = std::current_exception();
  }
  *done = true;
}
inline QCoro::Task<void> driveVoid(QCoro::Task<void> task, std::exception_ptr* error, bool* done) {
  try {
    co_await std::move(task);
  } catch (...) {
    *error = std::current_exception();
  }
  *done = true;
}
}  // namespace detail

template <typename T>
T await(QCoro::Task<T>&& task, int timeoutMs = 60000) {
  std::exception_ptr error;
  bool done = false;
  if constexpr (std::is_void_v<T>) {
    detail::driveVoid(std::move(task), &error, &done);
    if (!QTest::qWaitFor([&] { return done; }, timeoutMs)) qFatal("coroutine did not finish");
    if (error) std::rethrow_exception(error);
  } else {
    std::optional<T> result;
    detail::drive(std::move(task), &result, &error, &done);
    if (!QTest::qWaitFor([&] { return done; }, timeoutMs)) qFatal("coroutine did not finish");
    if (error) std::rethrow_exception(error);
    return std::move(*result);
  }
}

// How a view's coroutine ended: ran to its end, was stopped by its guard because the view went,
// or failed with anything else.
enum class Ended { notYet, finished, viewGone, failed };

inline QCoro::Task<void> recordEnd(QCoro::Task<void> task, Ended* ended) {
  try {
    co_await std::move(task);
    *ended = Ended::finished;
  } catch (const ObjectGone&) {
    *ended = Ended::viewGone;
  } catch (...) {
    *ended = Ended::failed;
  }
}

}  // namespace testenv
