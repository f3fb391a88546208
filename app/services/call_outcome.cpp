/*
 * Turns a throwing call into a plain value: exceptions derived from std::exception end as text in
 * the outcome.
 */
#include "services/call_outcome.h"

#include "services/api_exception.h"

QCoro::Task<CallOutcome> outcomeOf(QCoro::Task<Json> call) {
  CallOutcome outcome;
  try {
    outcome.reply = co_await std::move(call);
  } catch (const ApiException& e) {
    outcome.failure = e.message;
  } catch (const std::exception&) {
    outcome.failure = ApiTexts::unreadable;
  }
  co_return outcome;
}
