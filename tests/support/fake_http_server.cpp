/*
 * Accepts connections on a loopback port, gathers each request until it is whole, logs it and
 * answers from a table keyed by method and path. The bytes of an unfinished request wait in a
 * property of their own socket, so requests on several connections can overlap. Fixed replies and
 * computed ones end up as handlers in the same table. All of it is driven by signals, so nothing
 * is accepted or answered unless the test lets the event loop run.
 */
#include "support/fake_http_server.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <memory>

FakeHttpServer::FakeHttpServer(QObject* parent) : QObject(parent) {
  // Port 0 has the system pick a free port, so tests running side by side do not collide.
  server_.listen(QHostAddress::LocalHost, 0);
  connect(&server_, &QTcpServer::newConnection, this, [this] {
    // One signal can stand for several waiting connections, so they are taken until none is left.
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
      ++connections_;
      connect(socket, &QTcpSocket::readyRead, this, [this, socket] { handle(socket); });
      connect(socket, &QTcpSocket::disconnected, this, [this] { ++closed_; });
      connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
  });
}

QString FakeHttpServer::baseUrl() const { return QStringLiteral("http://127.0.0.1:%1/api").arg(port()); }

void FakeHttpServer::on(const QByteArray& method, const QByteArray& path, FakeReply reply) {
  // The handler holds its own copy of the reply and gives the same one each time. Setting a route
  // again replaces the earlier handler.
  routes_[method + ' ' + path] = [reply](const LoggedRequest&) { return reply; };
}

void FakeHttpServer::onJson(const QByteArray& method, const QByteArray& path, const QByteArray& json, int status) {
  FakeReply r;
  r.status = status;
  r.body = json;
  on(method, path, r);
}

void FakeHttpServer::onDynamic(const QByteArray& method, const QByteArray& path,
                               std::function<FakeReply(const LoggedRequest&)> handler) {
  routes_[method + ' ' + path] = std::move(handler);
}

QList<LoggedRequest> FakeHttpServer::requestsTo(const QByteArray& path) const {
  QList<LoggedRequest> out;
  for (const auto& r : log_)
    if (r.path() == path) out.append(r);
  return out;
}

bool FakeHttpServer::waitForRequests(int n, int timeoutMs) {
  return QTest::qWaitFor([&] { return log_.size() >= n; }, timeoutMs);
}

void FakeHttpServer::handle(QTcpSocket* socket) {
  // A request may arrive in pieces: what came before is put in front of the new bytes and the
  // whole is read again from its start.
  QByteArray data = socket->property("pending").toByteArray() + socket->readAll();
  const qsizetype headerEnd = data.indexOf("\r\n\r\n");
  if (headerEnd < 0) {
    socket->setProperty("pending", data);
    return;
  }
  const QList<QByteArray> lines = data.left(headerEnd).split('\n');
  LoggedRequest req;
  const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
  req.method = requestLine.value(0);
  req.target = requestLine.value(1);
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const QByteArray line = lines[i].trimmed();
    const qsizetype colon = line.indexOf(':');
    if (colon > 0) req.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
  }
  const qsizetype length = req.headers.value("content-length", "0").toLongLong();
  // With the head ending at 100 and a Content-Length of 20, the request is whole at 124 bytes, the
  // 4 being the blank line's.
  if (data.size() - headerEnd - 4 < length) {
    socket->setProperty("pending", data);
    return;
  }
  socket->setProperty("pending", QByteArray());
  req.body = data.mid(headerEnd + 4, length);
  // Logged before the handler runs and before any delay, so waitForRequests can return while the
  // reply is still due.
  log_.append(req);

  const auto route = routes_.find(req.method + ' ' + req.path());
  FakeReply reply;
  if (route != routes_.end()) reply = (*route)(req);

  // The socket may be deleted during the delay; the guard then reads null and nothing is sent.
  QPointer<QTcpSocket> guard(socket);
  auto send = [this, guard, reply] {
    if (!guard) return;
    if (reply.drop) {
      guard->abort();
      return;
    }
    if (reply.hangUp) {
      guard->disconnectFromHost();
      return;
    }
    ++answered_;
    if (!reply.raw.isEmpty()) {
      writePaced(guard, reply.raw, reply.keepOpen);
      return;
    }
    QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + " X\r\n";
    if (!reply.contentType.isEmpty()) out += "Content-Type: " + reply.contentType + "\r\n";
    out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\nConnection: close\r\n\r\n" + reply.body;
    writePaced(guard, out, reply.keepOpen);
  };
  if (reply.delayMs > 0) {
    ++due_;
    QTimer::singleShot(reply.delayMs, this, [this, send] {
      --due_;
      send();
    });
  } else {
    send();
  }
}

void FakeHttpServer::writePaced(QTcpSocket* socket, const QByteArray& data, bool keepOpen) {
  static constexpr qsizetype kPiece = 1024 * 1024;
  // Shared, because connect copies the lambda: the call below and the later signals must move the
  // same offset.
  auto written = std::make_shared<qsizetype>(0);
  auto next = [socket, data, keepOpen, written] {
    if (*written == data.size()) return;
    // Tops the queue up only while less than one piece waits, so under 2 MiB is queued at a time.
    while (socket->bytesToWrite() < kPiece && *written < data.size()) {
      const qsizetype n = std::min(kPiece, data.size() - *written);
      socket->write(data.constData() + *written, n);
      *written += n;
    }
    // Closing waits for the bytes still queued, so the end of the reply is not cut off.
    if (*written == data.size() && !keepOpen) socket->disconnectFromHost();
  };
  connect(socket, &QTcpSocket::bytesWritten, socket, next);
  next();
}
