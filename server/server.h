#pragma once

#include "http/http_front.h"
#include "http/idempotency.h"
#include "http/reply_cache.h"
#include "http/router.h"
#include "seed/seed.h"
#include "store/database.h"
#include "store/security.h"
#include "store/sessions.h"
#include "testing/test_hooks.h"

#include <QString>
#include <QTemporaryDir>
#include <QThreadPool>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace tenvalo::server {

struct ServerOptions {
  QString databasePath = QStringLiteral(":memory:");  // a database of this server alone, gone with it
  quint16 port = 8137;                                // 0 picks a free port
  bool seedDemo = false;                              // only into an empty database
  bool testMode = false;  // /__test/ routes, the request log, faults and "test_token"
  HashCost hashCost = HashCost::Interactive;
  DemoCredentials demo = DemoCredentials::fromEnvironment();
  HttpLimits limits = {};
};

// The stand-in server: owns the database, the routes and the HTTP listener on 127.0.0.1.
// The routes are registered in routes.cpp. Requests are read and answered on the thread that made
// the server; their handlers run on a pool of threads, each with its own database connection,
// and password hashing has threads of its own.
class Server {
 public:
  explicit Server(ServerOptions options = {});  // opens, migrates and seeds; throws DatabaseError
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Starts listening on 127.0.0.1; the port, or 0 when it cannot listen.
  quint16 listen();
  quint16 port() const { return port_; }
  // Test mode, in-process: connections are refused until listening resumes on the same port.
  void stopListening();
  bool resumeListening();
  QString apiBaseUrl() const;  // http://127.0.0.1:<port>/api
  // http://127.0.0.1:<port>: where the links this server hands out point (booking page, pictures).
  QString ownAddress() const;

  const ServerOptions& options() const { return options_; }
  bool testMode() const { return options_.testMode; }
  // The calling thread's connection to the database (opened on first use).
  Database& db();
  Router& router() { return router_; }
  TestHooks& testHooks() { return hooks_; }  // on the server's own thread only
  SessionStore& sessions() { return sessions_; }
  IdempotencyKeys& idempotency() { return idempotency_; }

  // Seconds since the epoch; tests move it forward to expire tokens.
  qint64 now() const;
  void shiftClock(qint64 seconds);

  std::optional<Auth> authenticate(const QString& token);
  std::optional<Auth> authenticateHashed(const QString& tokenHash);
  QString hashPassword(const QString& password) const;
  // An absent hash (unknown user) costs the same time as a wrong password.
  bool checkPassword(const std::optional<QString>& storedHash, const QString& password);

  // In-process fixtures, so tests need no HTTP to set up.
  void resetData();  // empties every table, seeds the demo again, clears the log and faults
  QString issueSession(const QString& username);  // a token as a sign-in would give; throws for unknown users

 private:
  void handle(HttpRequest http, Responder responder);
  void answer(const std::shared_ptr<Request>& request, const std::optional<Fault>& fault, const Responder& responder);
  std::optional<ReplyCache::Place> keptPlace(const Router::Route& route, Request& request, ConnectionNote* note);
  WireReply finish(Reply reply, const std::optional<Fault>& fault = std::nullopt);

  ServerOptions options_;
  std::optional<QTemporaryDir> scratch_;  // holds the file of a database of this server alone
  QString databaseFile_;
  const quint64 id_;
  ChangeCounter changes_;  // of every connection below
  std::unique_ptr<Database> primary_;
  std::mutex connectionsMutex_;
  std::vector<std::unique_ptr<Database>> connections_;  // of the pool threads
  SessionStore sessions_;
  IdempotencyKeys idempotency_;
  ReplyCache replies_;
  Router router_;
  TestHooks hooks_;
  std::atomic<qint64> clockOffset_ = 0;
  std::once_flag dummyHashMade_;
  QString dummyHash_;
  quint16 port_ = 0;
  QThreadPool requestThreads_;
  QThreadPool hashingThreads_;
  std::unique_ptr<HttpFront> http_;
};

}  // namespace tenvalo::server
