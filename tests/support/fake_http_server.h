// A scripted HTTP server on a free loopback port: each route answers with exact bytes, after a
// delay, or not at all; every request is logged as it arrived.
#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QTcpServer>

#include <functional>

struct FakeReply {
  int status = 200;
  QByteArray body = "{\"success\":true}";
  QByteArray contentType = "application/json";  // empty: no Content-Type header
  int delayMs = 0;
  bool drop = false;  // close the connection without answering
};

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
  // Waits (spinning the event loop) until n requests have arrived; false on time-out.
  bool waitForRequests(int n, int timeoutMs = 5000);

 private:
  void handle(class QTcpSocket* socket);

  QTcpServer server_;
  QMap<QByteArray, std::function<FakeReply(const LoggedRequest&)>> routes_;
  QList<LoggedRequest> log_;
};
