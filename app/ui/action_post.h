// A POST that creates a record or moves money, sent from a widget with its action's key (kept in
// the widget's core state); the key then follows the outcome. Ends quietly when the widget goes.
#pragma once

#include "core/action_key.h"
#include "core/async.h"
#include "core/outcome.h"
#include "services/api_client.h"
#include "ui/view_guard.h"

#include <QCoro/QCoroTask>

inline QCoro::Task<Outcome<Json>> postAction(const QObject* widget, ApiClient& client, ActionKey& key, QString path,
                                             Json body) {
  QCoro::Task<Json> sending = client.post(path, body, key.forRequest(path, body));
  Outcome<Json> outcome = co_await awaiting(widget, outcomeOf(std::move(sending)));
  key.ended(outcome);
  co_return outcome;
}
