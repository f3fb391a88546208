// One HTTP/1.1 exchange on a connection of its own: connect, send, read the whole reply, close.
// Nothing is ever sent twice: a broken connection is a failure, not a reason to try again.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QUrl>

#include <utility>
#include <vector>

class QTcpSocket;

class HttpExchange : public QObject {
  Q_OBJECT
 public:
  HttpExchange(QByteArray method, const QUrl& url, std::vector<std::pair<QByteArray, QByteArray>> headers,
               QByteArray body, bool hasBody, QObject* parent = nullptr);

  void start();

  enum class Outcome { Pending, Replied, Failed };
  Outcome outcome() const { return outcome_; }
  int status() const { return status_; }
  const QByteArray& contentType() const { return contentType_; }
  const QByteArray& body() const { return body_; }

  // The raw request, as written to the connection.
  const QByteArray& request() const { return request_; }

  // Reads a complete reply from the bytes received; false while more are needed. `closed` says the
  // peer has closed, which ends a body without a length.
  static bool parseReply(const QByteArray& data, bool closed, int* status, QByteArray* contentType, QByteArray* body,
                         bool* malformed);

 signals:
  void finished();

 private:
  void read();
  void finish(Outcome outcome);

  QTcpSocket* socket_;
  QUrl url_;
  QByteArray request_;
  QByteArray received_;
  Outcome outcome_ = Outcome::Pending;
  int status_ = 0;
  QByteArray contentType_;
  QByteArray body_;
};
