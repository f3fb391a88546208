// The Idempotency-Key of one user action that creates a record or moves money. The key is made
// when the action first sends and kept while the outcome is unknown, so the tap after a time-out
// or a dropped connection repeats the same request and the server does the work once.
#pragma once

#include "core/json.h"
#include "core/outcome.h"

#include <QByteArray>
#include <QString>

#include <optional>

class ActionKey {
 public:
  // The key to send with a POST of `body` to `path`: the one of the last attempt while the
  // request is the same and its outcome unknown, else a new one.
  QByteArray forRequest(const QString& path, const Json& body);
  // The request succeeded: the action is over, a further send is a new action.
  void succeeded() { key_.clear(); }
  // The request failed; `status` is the reply's when one came. Without a reply, or with the
  // server's "still running" (409), the work may be done or under way: the key stays for the
  // retry. Any other refusal was an answer, so the action is over. True when the outcome is unknown.
  bool failed(std::optional<int> status);

  // The call ended with this outcome: succeeded() or failed() as it says.
  template <typename T>
  void ended(const Outcome<T>& outcome) {
    if (outcome)
      succeeded();
    else
      failed(outcome.status);
  }

  // The key of a POST whose action may keep none (`key` null): empty then.
  static QByteArray of(ActionKey* key, const QString& path, const Json& body) {
    return key ? key->forRequest(path, body) : QByteArray();
  }

  const QByteArray& current() const { return key_; }

  // 128 random bits from the system's source as 32 lowercase hex digits.
  static QByteArray fresh();

 private:
  QByteArray key_;
  QByteArray request_;
};
