#include "server.h"

#include "routes.h"
#include "sessions.h"

#include <QDateTime>
#include <QHttpServer>
#include <QMetaEnum>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

namespace tenvalo::server {

namespace {

bool isTestPath(const QString& path) {
  return path == QLatin1String("/__test") || path.startsWith(QLatin1String("/__test/"));
}

void writeReply(QHttpServerResponder& responder, const Reply& reply) {
  using Code = QHttpServerResponder::StatusCode;
  const bool known = QMetaEnum::fromType<Code>().valueToKey(reply.status) != nullptr;
  // Every exchange gets its own connection, as the client expects.
  responder.write(dumpJson(reply.body), {{"Content-Type", "application/json"}, {"Connection", "close"}},
                  known ? Code(reply.status) : Code::InternalServerError);
  if (QTcpSocket* socket = responder.socket()) socket->disconnectFromHost();
}

bool usable(const QPointer<QTcpSocket>& socket) { return socket && socket->state() == QAbstractSocket::ConnectedState; }

}  // namespace

Server::Server(ServerOptions options)
    : options_(std::move(options)),
      db_(std::make_unique<Database>(options_.databasePath)),
      http_(std::make_unique<QHttpServer>()) {
  registerRoutes(router_, options_.testMode);
  if (options_.seedDemo && !db_->first(QStringLiteral("SELECT 1 FROM users LIMIT 1")))
    seedDemo(*db_, options_.demo, options_.hashCost);
  http_->setMissingHandler(
      [this](const QHttpServerRequest& http, QHttpServerResponder&& responder) { handle(http, std::move(responder)); });
}

Server::~Server() = default;

quint16 Server::listen() {
  port_ = http_->listen(QHostAddress::LocalHost, options_.port);
  return port_;
}

QString Server::apiBaseUrl() const { return QStringLiteral("http://127.0.0.1:%1/api").arg(port_); }

qint64 Server::now() const { return QDateTime::currentSecsSinceEpoch() + clockOffset_; }

std::optional<Auth> Server::authenticate(const QString& token) { return findSession(*db_, token, now()); }

QString Server::hashPassword(const QString& password) const {
  return server::hashPassword(password, options_.hashCost);
}

bool Server::checkPassword(const std::optional<QString>& storedHash, const QString& password) {
  if (storedHash) return verifyPassword(*storedHash, password);
  if (dummyHash_.isEmpty()) dummyHash_ = hashPassword(newToken());
  verifyPassword(dummyHash_, password);
  return false;
}

void Server::resetData() {
  db_->clearAll();
  seedDemo(*db_, options_.demo, options_.hashCost);
  hooks_.clearRequests();
  hooks_.clearFaults();
}

QString Server::issueSession(const QString& username) {
  auto row = db_->first(QStringLiteral("SELECT id FROM users WHERE username = :u"), {{":u", username}});
  if (!row) throw std::invalid_argument("no such user");
  return createSession(*db_, row->value(0).toLongLong(), now());
}

Reply Server::answer(Request& request, const std::optional<Fault>& fault) const {
  if (fault && fault->refuse) return refusal(fault->status, fault->message);
  return router_.dispatch(request);
}

void Server::handle(const QHttpServerRequest& http, QHttpServerResponder&& responder) {
  // Copied now: a delayed answer may outlive the HTTP layer's request object.
  auto request = std::make_shared<Request>(*this, http);
  std::optional<Fault> fault;
  if (options_.testMode && !isTestPath(request->path)) {
    hooks_.record({request->methodName, request->target, request->headers, request->rawBody});
    fault = hooks_.faultFor(request->path);
  }
  if (!fault || fault->delayMs <= 0) {
    writeReply(responder, answer(*request, fault));
    return;
  }
  // The work is done when the delay ends, like a slow server; a client that gave up gets nothing.
  auto held = std::make_shared<QHttpServerResponder>(std::move(responder));
  const QPointer<QTcpSocket> socket = held->socket();
  QTimer::singleShot(fault->delayMs, http_.get(), [this, request, fault, held, socket] {
    const Reply reply = answer(*request, fault);
    if (usable(socket)) writeReply(*held, reply);
  });
}

}  // namespace tenvalo::server
