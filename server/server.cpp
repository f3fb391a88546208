#include "server.h"

#include "routes/routes.h"

#include <QDateTime>
#include <QTcpServer>
#include <QThread>
#include <QTimer>

#include <algorithm>

namespace tenvalo::server {

namespace {

std::atomic<quint64> nextServerId{1};

// Each thread's connections, one per server it has worked for.
struct ThreadConnection {
  quint64 server;
  Database* db;
};
thread_local std::vector<ThreadConnection> threadConnections;

bool isTestPath(const QString& path) {
  return path == QLatin1String("/__test") || path.startsWith(QLatin1String("/__test/"));
}

}  // namespace

Server::Server(ServerOptions options)
    : options_(std::move(options)), databaseFile_(options_.databasePath), id_(nextServerId++) {
  // Every thread needs its own connection, so a private database is a file of its own too.
  if (databaseFile_ == QLatin1String(":memory:")) {
    scratch_.emplace();
    if (!scratch_->isValid()) throw DatabaseError("cannot create a folder for the database");
    databaseFile_ = scratch_->filePath(QStringLiteral("tenvalo.sqlite"));
  }
  primary_ = std::make_unique<Database>(databaseFile_, Database::Role::primary, &changes_);
  threadConnections.push_back({id_, primary_.get()});

  registerRoutes(router_, options_.testMode);
  if (options_.seedDemo && !primary_->first(QStringLiteral("SELECT 1 FROM users LIMIT 1")))
    seedDemo(*primary_, options_.demo, options_.hashCost);

  // Threads are kept for the server's life, so each keeps its connection and statements.
  requestThreads_.setMaxThreadCount(std::max(2, QThread::idealThreadCount()));
  requestThreads_.setExpiryTimeout(-1);
  // argon2id takes a core and 64 MB for a tenth of a second: at most half the cores hash at once.
  hashingThreads_.setMaxThreadCount(std::max(1, QThread::idealThreadCount() / 2));
  hashingThreads_.setExpiryTimeout(-1);

  http_ = std::make_unique<HttpFront>(
      options_.limits, [this](HttpRequest http, Responder responder) { handle(std::move(http), std::move(responder)); });
}

Server::~Server() {
  // No new connections; the handlers still running finish, and their replies find no connection.
  for (QTcpServer* listener : http_->servers()) listener->close();
  requestThreads_.waitForDone();
  hashingThreads_.waitForDone();
  http_.reset();
  std::erase_if(threadConnections, [this](const ThreadConnection& c) { return c.server == id_; });
}

quint16 Server::listen() {
  port_ = http_->start(QHostAddress::LocalHost, options_.port);
  return port_;
}

void Server::stopListening() {
  for (QTcpServer* listener : http_->servers()) listener->close();
}

bool Server::resumeListening() {
  bool listening = false;
  for (QTcpServer* listener : http_->servers())
    listening = listener->isListening() || listener->listen(QHostAddress::LocalHost, port_) || listening;
  return listening;
}

QString Server::ownAddress() const { return QStringLiteral("http://127.0.0.1:%1").arg(port_); }
QString Server::apiBaseUrl() const { return ownAddress() + QStringLiteral("/api"); }

Database& Server::db() {
  for (const ThreadConnection& connection : threadConnections) {
    if (connection.server == id_) return *connection.db;
  }
  auto opened = std::make_unique<Database>(databaseFile_, Database::Role::worker, &changes_);
  Database* db = opened.get();
  {
    const std::lock_guard lock(connectionsMutex_);
    connections_.push_back(std::move(opened));
  }
  threadConnections.push_back({id_, db});
  return *db;
}

qint64 Server::now() const { return QDateTime::currentSecsSinceEpoch() + clockOffset_.load(); }

void Server::shiftClock(qint64 seconds) {
  clockOffset_ += seconds;
  changes_.moveOn();  // no kept reply depends on the clock; none outlives a jump of it either
}

std::optional<Auth> Server::authenticate(const QString& token) { return sessions_.find(db(), token, now()); }

std::optional<Auth> Server::authenticateHashed(const QString& tokenHash) {
  return sessions_.findHashed(db(), tokenHash, now());
}

QString Server::hashPassword(const QString& password) const {
  return server::hashPassword(password, options_.hashCost);
}

bool Server::checkPassword(const std::optional<QString>& storedHash, const QString& password) {
  if (storedHash) return verifyPassword(*storedHash, password);
  std::call_once(dummyHashMade_, [this] { dummyHash_ = hashPassword(newToken()); });
  verifyPassword(dummyHash_, password);
  return false;
}

void Server::resetData() {
  db().clearAll();
  sessions_.clear();
  seedDemo(db(), options_.demo, options_.hashCost);
  hooks_.clearRequests();
  hooks_.clearFaults();
}

QString Server::issueSession(const QString& username) {
  auto row = db().first(QStringLiteral("SELECT id FROM users WHERE username = :u"), {{":u", username}});
  if (!row) throw std::invalid_argument("no such user");
  return sessions_.create(db(), row->value(0).toLongLong(), now());
}

void Server::handle(HttpRequest http, Responder responder) {
  // Copied now: a delayed answer may outlive the connection.
  auto request = std::make_shared<Request>(*this, std::move(http));
  std::optional<Fault> fault;
  if (options_.testMode && !isTestPath(request->path)) {
    hooks_.record({request->methodName, request->target, request->headers, request->rawBody});
    fault = hooks_.takeFault(request->path);
  }
  if (!fault || fault->delayMs <= 0) {
    answer(request, fault, responder);
    return;
  }
  // The work is done when the delay ends, like a slow server; a client that gave up gets nothing.
  QTimer::singleShot(fault->delayMs, http_.get(),
                     [this, request, fault, responder] { answer(request, fault, responder); });
}

void Server::answer(const std::shared_ptr<Request>& request, const std::optional<Fault>& fault,
                    const Responder& responder) {
  if (fault) {
    switch (fault->answer) {
      case Fault::Answer::refusal: responder.send(finish(refusal(fault->status, fault->message))); return;
      case Fault::Answer::notJson:
        responder.send({200, QByteArrayLiteral("<html><body>502 Bad Gateway</body></html>")});
        return;
      case Fault::Answer::reset: responder.send({200, {}, WireReply::Cut::before}); return;
      case Fault::Answer::normal:
      case Fault::Answer::cut: break;
    }
  }
  Router::Match found = router_.match(request->method, request->path);
  if (!found.route) {
    responder.send(finish(std::move(found.refusal)));
    return;
  }
  request->params = std::move(found.params);
  // A kept reply goes back from here, without a hand-over to another thread.
  const std::optional<ReplyCache::Place> place = fault ? std::nullopt : keptPlace(*found.route, *request, responder.note());
  if (place) {
    if (std::optional<WireReply> kept = replies_.find(*place)) {
      responder.send(*std::move(kept));
      return;
    }
  }
  const auto work = [this, route = found.route, request, responder, fault, place] {
    WireReply made = finish(Router::run(*route, *request), fault);
    if (place && made.status == 200) replies_.keep(*place, made);
    responder.send(std::move(made));
  };
  switch (found.route->options.lane) {
    case Lane::eventLoop: work(); return;
    case Lane::hashing: hashingThreads_.start(work); return;
    case Lane::requests: requestThreads_.start(work); return;
  }
}

// Where the reply of a route that keeps it is kept, once the session is known good; the count is
// read before the handler reads anything. Nothing for a refused session, which is refused as
// usual. This thread's connection sees every change of the others and of other processes.
std::optional<ReplyCache::Place> Server::keptPlace(const Router::Route& route, Request& request, ConnectionNote* note) {
  if (!route.options.keepsReply || route.options.access != Access::session) return std::nullopt;
  try {
    QString key = ReplyCache::keyOf(request.auth(note), request.target);
    return ReplyCache::Place{std::move(key), db().changeCount()};
  } catch (...) {
    return std::nullopt;
  }
}

// On the thread that ran the handler, so the text of a long list is made there.
WireReply Server::finish(Reply reply, const std::optional<Fault>& fault) {
  if (!reply.contentType.isEmpty()) {
    WireReply file{reply.status, std::move(reply.bytes), WireReply::Cut::none, std::move(reply.contentType)};
    if (fault && fault->answer == Fault::Answer::cut) file.cut = WireReply::Cut::halfway;
    return file;
  }
  if (!fault) return {reply.status, dumpJson(reply.body)};
  WireReply wire{reply.status, dumpJson(mutated(reply.body, fault->mutation))};
  if (fault->answer == Fault::Answer::cut) wire.cut = WireReply::Cut::halfway;
  return wire;
}

}  // namespace tenvalo::server
