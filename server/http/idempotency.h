#pragma once

// Repeats of one write. A client that got no answer (a time-out, a dropped connection) sends the
// same request again under the same Idempotency-Key; it gets the first answer again instead of a
// second invoice, payment or message. Keys belong to a business and are kept for a day.

#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <mutex>

namespace tenvalo::server {

class Request;
struct Reply;
struct RouteOptions;

inline constexpr qint64 keptAnswerSeconds = 24 * 60 * 60;

class IdempotencyKeys {
 public:
  // True for a request whose key, if it sends one, is taken: a write of a signed-in business.
  static bool applies(Request& request);

  // Runs handle for the first request under its key and keeps its answer when it succeeded; a
  // repeat of the same method, target and body gets that answer (with a fresh secret when the
  // route's answer carries one) and does nothing. A key used for another request is refused
  // (422), and so is a repeat while the first still runs (409). Without a key, handle just runs.
  Reply run(Request& request, const RouteOptions& options, const std::function<Reply()>& handle);

 private:
  std::mutex mutex_;
  QSet<QString> running_;  // business and key of the requests under way
};

// The kept answers' table.
QStringList idempotencyTables();

}  // namespace tenvalo::server
