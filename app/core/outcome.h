// A call's end as a view shows it: the value, or the text to show for its failure. A page writes
// one branch on it instead of a catch clause for each kind of failure.
//   const auto reply = co_await awaiting(this, outcomeOf(auth_.client().get(this, path)));
//   if (!reply) { showError(*reply.failure); co_return; }
#pragma once

#include "services/api_exception.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

template <typename T>
struct Outcome {
  std::optional<T> value;           // set when the call succeeded
  std::optional<QString> failure;   // the text to show when it failed
  // The failure's own description when it was no ApiException (the few places that show it).
  std::optional<QString> unexpected;
  // The reply's HTTP status when the server answered the failed call.
  std::optional<int> status;

  explicit operator bool() const { return !failure; }
  T& operator*() { return *value; }
  const T& operator*() const { return *value; }
  T* operator->() { return &*value; }
  const T* operator->() const { return &*value; }
};

template <>
struct Outcome<void> {
  std::optional<QString> failure;
  std::optional<QString> unexpected;
  std::optional<int> status;
  explicit operator bool() const { return !failure; }
};

// Awaits the task. An ApiException gives its message; any other std::exception "Sunucu yanıtı
// okunamadı", so a view never stays on its progress indicator. Anything else (a view that went
// away during a guarded await inside the task) passes on unchanged.
template <typename T>
QCoro::Task<Outcome<T>> outcomeOf(QCoro::Task<T> task) {
  Outcome<T> outcome;
  try {
    if constexpr (std::is_void_v<T>)
      co_await std::move(task);
    else
      outcome.value.emplace(co_await std::move(task));
  } catch (const ApiException& e) {
    outcome.failure = e.message;
    outcome.status = e.statusCode;
  } catch (const std::exception& e) {
    outcome.failure = ApiTexts::unreadable;
    outcome.unexpected = QString::fromUtf8(e.what());
  }
  co_return outcome;
}
