#pragma once

#include "database.h"
#include "router.h"
#include "security.h"
#include "seed.h"
#include "test_hooks.h"

#include <QString>

#include <memory>

class QHttpServer;
class QHttpServerResponder;

namespace tenvalo::server {

struct ServerOptions {
  QString databasePath = QStringLiteral(":memory:");
  quint16 port = 8137;    // 0 picks a free port
  bool seedDemo = false;  // only into an empty database
  bool testMode = false;  // /__test/ routes, the request log, faults and "test_token"
  HashCost hashCost = HashCost::Interactive;
  DemoCredentials demo = DemoCredentials::fromEnvironment();
};

// The stand-in server: owns the database, the routes and the HTTP listener on 127.0.0.1.
// The routes are registered in routes.cpp.
class Server {
 public:
  explicit Server(ServerOptions options = {});  // opens, migrates and seeds; throws DatabaseError
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Starts listening on 127.0.0.1; the port, or 0 when it cannot listen.
  quint16 listen();
  quint16 port() const { return port_; }
  QString apiBaseUrl() const;  // http://127.0.0.1:<port>/api

  const ServerOptions& options() const { return options_; }
  bool testMode() const { return options_.testMode; }
  Database& db() { return *db_; }
  Router& router() { return router_; }
  TestHooks& testHooks() { return hooks_; }

  // Seconds since the epoch; tests move it forward to expire tokens.
  qint64 now() const;
  void shiftClock(qint64 seconds) { clockOffset_ += seconds; }

  std::optional<Auth> authenticate(const QString& token);
  QString hashPassword(const QString& password) const;
  // An absent hash (unknown user) costs the same time as a wrong password.
  bool checkPassword(const std::optional<QString>& storedHash, const QString& password);

  // In-process fixtures, so tests need no HTTP to set up.
  void resetData();  // empties every table, seeds the demo again, clears the log and faults
  QString issueSession(const QString& username);  // a token as a sign-in would give; throws for unknown users

 private:
  void handle(const QHttpServerRequest& http, QHttpServerResponder&& responder);
  Reply answer(Request& request, const std::optional<Fault>& fault) const;

  ServerOptions options_;
  std::unique_ptr<Database> db_;
  Router router_;
  TestHooks hooks_;
  qint64 clockOffset_ = 0;
  QString dummyHash_;
  quint16 port_ = 0;
  std::unique_ptr<QHttpServer> http_;
};

}  // namespace tenvalo::server
