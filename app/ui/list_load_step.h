// One load of a page's list from its start to what shows: the load begins, the page's fetch runs
// with the page as the owner of its reply, the reply of the newest load is read into records (or
// its failure kept), the records are lent to the table and the result stack shows the outcome.
// A superseded load changes nothing; a page that went away ends the load quietly.
//   QCoro::Task<void> ProductsScreen::load() {
//     return runListLoad<Json>({this, state_.load(), content_, fetchProducts, ProductsScreenState::read, lendRows});
//   }
#pragma once

#include "core/async.h"
#include "core/json.h"
#include "core/list_load.h"
#include "core/outcome.h"
#include "services/api_exception.h"
#include "ui/result_stack.h"
#include "ui/view_guard.h"

#include <QObject>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

template <typename Records, typename Reply = Json>
struct ListLoadStep {
  QWidget* page;
  ListLoad<Records>& load;
  // Null for a page that shows the load's result itself, in `refreshed`.
  ResultStack* result;
  // Sends the request; the reply belongs to `owner` (the page) and ends with it. A load of more
  // than one call, or of a typed reader, has a reply of its own type: calls sent together
  // (bothOf) are awaited and superseded as one and fail with the first failure.
  std::function<QCoro::Task<Reply>(QObject* owner)> fetch;
  // The records of the newest load's reply; none when it cannot be read. It runs only for that load,
  // just before the load finishes, so it may take what else the reply brings into the page's state.
  std::function<std::optional<Records>(Reply reply)> read;
  // Hands the table the records as the load lends them, whenever a load has changed them.
  std::function<void(std::shared_ptr<const Records>)> lend = {};
  // What the page shows beside the result (a count, a title), after each change of the load.
  std::function<void()> refreshed = {};
  // The text of a failure that is no refusal of the server, from its description; unset: the
  // app's "Sunucu yanıtı okunamadı".
  std::function<QString(const QString& description)> unexpected = {};
  // One text for every failure of the load, whatever the server said; unset: the failure's own.
  std::optional<QString> failureText = {};
  // What a failure does to the last records, by what they are; unset: the load's own rule.
  std::function<OnFailure(const Records& last)> onFailure = {};
  // The result to show; unset: the load's own (records that can be empty).
  std::function<ResultState()> shown = {};
  // Instead of fetch and read, for a long list read while its reply is parsed (fetchTableRows):
  // the request with its records, none when they cannot be read.
  std::function<QCoro::Task<std::optional<Records>>(QObject* owner)> fetchRecords = {};
  // Told as the fetch ends, whether its load is still the newest or not.
  std::function<void()> answered = {};
  // After the newest load finished or failed, before it shows: what only an outcome does (the
  // drop-downs filled from a success, a snack bar with the failure).
  std::function<void()> ended = {};
};

// The result stack and the page's own parts after a change of the load.
template <typename Records, typename Reply>
void showListLoadStep(const ListLoadStep<Records, Reply>& step) {
  ResultState state = ResultState::content;
  if (step.shown)
    state = step.shown();
  else if constexpr (requires(const Records& r) { r.empty(); })
    state = step.load.result();
  if (step.result) step.result->showState(state, step.load.error().value_or(QString()));
  if (step.refreshed) step.refreshed();
}

template <typename Records, typename Reply = Json>
QCoro::Task<void> runListLoad(ListLoadStep<Records, Reply> step) {
  const int number = step.load.begin();
  showListLoadStep(step);
  std::optional<Records> records;
  Outcome<void> call;
  if (step.fetchRecords) {
    QCoro::Task<std::optional<Records>> fetching = step.fetchRecords(step.page);
    Outcome<std::optional<Records>> read = co_await awaiting(step.page, outcomeOf(std::move(fetching)));
    if (step.answered) step.answered();
    if (!step.load.isNewest(number)) co_return;
    if (read) records = std::move(*read);
    call = {read.failure, read.unexpected, read.status};
  } else {
    QCoro::Task<Reply> fetching = step.fetch(step.page);
    Outcome<Reply> reply = co_await awaiting(step.page, outcomeOf(std::move(fetching)));
    if (step.answered) step.answered();
    if (!step.load.isNewest(number)) co_return;
    if (reply) records = step.read(std::move(*reply));
    call = {reply.failure, reply.unexpected, reply.status};
  }
  std::shared_ptr<const Records> before = step.load.lent();
  if (records) {
    step.load.finish(number, std::move(*records));
  } else {
    const std::optional<QString> description = call ? std::optional<QString>(ApiTexts::unreadable) : call.unexpected;
    const bool described = description && step.unexpected;
    QString message = described ? step.unexpected(*description) : call.failure.value_or(ApiTexts::unreadable);
    if (step.failureText) message = *step.failureText;
    if (step.onFailure)
      step.load.fail(number, std::move(message), step.onFailure(step.load.records()));
    else
      step.load.fail(number, std::move(message));
  }
  // The table keeps the list it was lent until it is handed the new one, and then holds it alone:
  // the last holder of a long list frees it off the UI thread.
  const bool changed = step.load.lent() != before;
  before.reset();
  if (step.lend && changed) step.lend(step.load.lent());
  if (step.ended) step.ended();
  showListLoadStep(step);
}
