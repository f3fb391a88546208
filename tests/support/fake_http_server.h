// A scripted HTTP server on a free loopback port: each route answers with exact bytes, after a
// delay, or not at all; every request is logged as it arrived.
#pragma once

#include "support/wait_limit.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QTcpServer>

#include <functional>

struct FakeReply {
  int status = 200;
  QByteArray body = "{\"success\":true}";
  QByteArray contentType = "application/json";  // empty: no Content-Type header
  int delayMs = 0;
  bool drop = false;      // reset the connection without answering
  bool hangUp = false;    // close the connection in order without answering
  QByteArray raw = {};    // when set, the whole reply (head and body) exactly as these bytes
  bool keepOpen = false;  // leave the connection open once the reply is written
};

// A reply as a column of a data-driven test.
Q_DECLARE_METATYPE(FakeReply)

struct LoggedRequest {
  QByteArray method;
  QByteArray target;                     // raw path and query as sent
  QMap<QByteArray, QByteArray> headers;  // names lower-cased
  QByteArray body;
  QByteArray path() const { return target.split('?').value(0); }
  QByteArray query() const { return target.contains('?') ? target.mid(target.indexOf('?') + 1) : QByteArray(); }
};

class FakeHttpServer : public QObject {
  Q_OBJECT
 public:
  explicit FakeHttpServer(QObject* parent = nullptr);
  quint16 port() const { return server_.serverPort(); }
  QString baseUrl() const;  // "http://127.0.0.1:<port>/api"

  // Answers "METHOD /api/path" (query ignored); routes not set answer 200 {"success":true}.
  void on(const QByteArray& method, const QByteArray& path, FakeReply reply);
  void onJson(const QByteArray& method, const QByteArray& path, const QByteArray& json, int status = 200);
  // Computes the reply from the request.
  void onDynamic(const QByteArray& method, const QByteArray& path,
                 std::function<FakeReply(const LoggedRequest&)> handler);

  const QList<LoggedRequest>& requests() const { return log_; }
  QList<LoggedRequest> requestsTo(const QByteArray& path) const;
  void clearLog() { log_.clear(); }
  // Replies written so far (dropped connections not counted).
  int answered() const { return answered_; }
  // Delayed replies whose time has not come yet, answered or dropped once it has.
  int repliesDue() const { return due_; }
  int connections() const { return connections_; }
  // Connections the peer has closed.
  int closedConnections() const { return closed_; }
  // Waits (spinning the event loop) until n requests have arrived; false on time-out.
  bool waitForRequests(int n, int timeoutMs = testenv::waitLimitMs);

 private:
  void handle(class QTcpSocket* socket);
  // Writes data a piece at a time as the connection takes it, so a large reply is not copied whole.
  static void writePaced(QTcpSocket* socket, const QByteArray& data, bool keepOpen);

  QTcpServer server_;
  QMap<QByteArray, std::function<FakeReply(const LoggedRequest&)>> routes_;
  QList<LoggedRequest> log_;
  int answered_ = 0;
  int due_ = 0;
  int connections_ = 0;
  int closed_ = 0;
};
