#pragma once

#include "http/json.h"

#include <QHash>
#include <QList>
#include <QPair>

#include <optional>
#include <vector>

namespace tenvalo::server {

// A request as it reached the server (test mode only; kept in memory, never printed).
struct LoggedRequest {
  QString method;
  QString target;  // path with query, as sent
  QList<QPair<QByteArray, QByteArray>> headers;
  QByteArray body;

  ordered_json toJson() const;
};

// How the real reply of a route is bent out of shape (the envelope's "success" and "message" stay).
enum class Mutation { none, listsToObjects, objectsToLists, numbersToTexts, textsToNumbers, allNull, keysRemoved };

// Names as the /__test/fault route takes them; nothing for an unknown name.
std::optional<Mutation> mutationNamed(const QString& name);
// The reply object with the mutation applied below its envelope.
ordered_json mutated(const ordered_json& reply, Mutation mutation);

// What the server does to requests of one path instead of, or before, answering them.
struct Fault {
  enum class Answer {
    normal,    // the route's own reply (after the delay, mutated when a mutation is set)
    refusal,   // {"success": false, "message": message} with status
    notJson,   // a body that is no JSON at all, with status 200
    cut,       // the route's own reply, the connection closed halfway through it
    reset,     // the connection closed before a byte of the reply
  };
  int delayMs = 0;
  Answer answer = Answer::normal;
  Mutation mutation = Mutation::none;
  int status = 500;
  QString message = QStringLiteral("Sunucu şu anda isteği işleyemiyor.");
  int remaining = 0;  // requests left before the fault goes by itself; 0: until cleared
};

// The request log and the injected faults of a test-mode server.
class TestHooks {
 public:
  static constexpr int kMaxFaults = 64;
  static constexpr int kMaxPatternLength = 200;

  void record(LoggedRequest request) { requests_.push_back(std::move(request)); }
  const std::vector<LoggedRequest>& requests() const { return requests_; }
  void clearRequests() { requests_.clear(); }

  // A path or a pattern where "*" stands for any run of characters ("/stock/*", "*" for every
  // route), with or without the /api prefix and with a query; the same path means the same key.
  // False when the pattern is refused (odd characters, too long, too many faults).
  bool setFault(const QString& pattern, const Fault& fault);
  // The fault of a request to path: its own path first, else the longest pattern that matches.
  // Counts the request against a fault with a limited number of requests.
  std::optional<Fault> takeFault(const QString& path);
  void clearFaults() { faults_.clear(); }

  static QString faultKey(QString path);
  static bool patternAccepted(const QString& key);

 private:
  std::vector<LoggedRequest> requests_;
  QHash<QString, Fault> faults_;
};

}  // namespace tenvalo::server
