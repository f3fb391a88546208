#pragma once

#include <QAbstractHttpServer>
#include <QHostAddress>
#include <QHttpServerRequest>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <deque>
#include <functional>
#include <variant>

class QTcpSocket;

namespace tenvalo::server {

// What one connection may do. The HTTP layer of Qt reads a whole request into memory and waits
// for it forever, so these are checked in front of it, on the bytes as they arrive.
struct HttpLimits {
  qsizetype largestBody = 1024 * 1024;  // refused with 413 before the body is read
  qsizetype largestHead = 64 * 1024;    // request line and headers; 431 beyond
  int idleMs = 30000;                   // a connection without a complete request for this long is closed
  int waitingRequests = 16;             // requests sent ahead of their replies; the connection is closed beyond
};

// A request copied out of the HTTP layer.
struct HttpRequest {
  QHttpServerRequest::Method method = QHttpServerRequest::Method::Unknown;
  QUrl url;
  QList<QPair<QByteArray, QByteArray>> headers;
  QByteArray body;
};

// What goes back: the status and the JSON text of the envelope.
struct WireReply {
  // A broken exchange, for the faults of the test mode: closed halfway through the body, or
  // before a byte of the reply.
  enum class Cut { none, halfway, before };
  int status = 200;
  QByteArray body;
  Cut cut = Cut::none;
  QByteArray contentType = QByteArrayLiteral("application/json");
  // The whole message for a connection kept alive, when made in advance (a kept reply): sent as
  // it is, neither framed nor copied again.
  QByteArray framedKeepAlive;
};

// The status line, the headers and the body of a reply as they go on the wire.
QByteArray framedReply(int status, const QByteArray& body, bool keepAlive,
                       const QByteArray& contentType = QByteArrayLiteral("application/json"));

class HttpFront;
class HttpConnection;

// What the handler notes about one connection between its requests: the Authorization header
// last read on it and the hash of its token, so the next request of the same session needs no
// hashing (its session is still looked up). On the front's thread only; the header is wiped when
// replaced and with the connection.
class ConnectionNote {
 public:
  ConnectionNote() = default;
  ConnectionNote(const ConnectionNote&) = delete;
  ConnectionNote& operator=(const ConnectionNote&) = delete;
  ~ConnectionNote();

  // Whether header is the one noted, compared in constant time.
  bool holds(QByteArrayView header) const;
  void note(QByteArrayView header, QString tokenHash);
  const QString& tokenHash() const { return tokenHash_; }

 private:
  void wipe();

  QByteArray authorization_;  // a copy of its own, so wiping it touches no other array
  QString tokenHash_;
};

// Sends the reply of one request back on its connection; callable from any thread, once. Nothing
// is sent when the connection has closed meanwhile. On the front's thread it is written before
// send returns.
class Responder {
 public:
  void send(WireReply reply) const;
  // The note of the connection, on the front's thread while it is open; nothing otherwise.
  ConnectionNote* note() const;

 private:
  friend class HttpConnection;
  Responder(HttpFront* front, HttpConnection* connection);

  HttpFront* front_;
  QPointer<HttpConnection> connection_;
};

// Qt's HTTP server on 127.0.0.1 with the limits of HttpLimits in front of it. Each connection
// answers its requests one after the other, in order; it stays open after a reply only when the
// client asked for keep-alive. HEAD is answered with the headers of GET and no body.
class HttpFront : public QAbstractHttpServer {
 public:
  // Called on this object's thread for each complete request, in the order of each connection.
  using Handler = std::function<void(HttpRequest, Responder)>;

  HttpFront(HttpLimits limits, Handler handler);
  ~HttpFront() override;

  // The port listened on, or 0 when it cannot listen.
  quint16 start(const QHostAddress& address, quint16 port);

  // The envelope the front itself refuses with: {"success": false, "message": message}.
  static QByteArray refusalBody(const QString& message);

 protected:
  bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
  void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

 private:
  friend class HttpConnection;
  friend class Responder;

  HttpLimits limits_;
  Handler handler_;
};

// The front's view of one connection: frames the bytes it receives into requests (request line,
// headers, Content-Length), refuses what is over the limits before the HTTP layer reads it,
// answers "Expect: 100-continue", closes the connection when idle, and queues requests so replies
// go out in order.
class HttpConnection : public QObject {
  Q_OBJECT

 public:
  HttpConnection(HttpFront* front, QTcpSocket* socket);

  // Hooks this object in front of the HTTP layer's reading (call before the layer takes the
  // socket) and behind it (call after).
  void watchBefore();
  void watchAfter();

  void arrived(HttpRequest request);
  void deliver(WireReply reply);
  ConnectionNote& note() { return note_; }

 private:
  struct Refusal {
    int status;
    QString message;
  };
  struct Waiting {
    std::variant<HttpRequest, Refusal> what;
    bool keepAlive = false;
    bool headOnly = false;
  };
  enum class Phase { between, head, body };

  void scan(const char* data, qsizetype size);
  void endLine();
  void readLine(QByteArrayView line);
  void headComplete();
  void framed();
  void continueIfWaited();
  void refuse(int status, const QString& message);
  void startNext();
  void write(int status, const QByteArray& body, bool keepAlive, bool headOnly,
             const QByteArray& contentType = QByteArrayLiteral("application/json"));
  void closeAfterRefusal();
  void discardInput();

  HttpFront* front_;
  QTcpSocket* socket_;
  ConnectionNote note_;
  QTimer idle_;
  QTimer linger_;

  // Framing of the bytes as they arrive.
  qsizetype scannedAhead_ = 0;  // bytes framed here that the HTTP layer has not read yet
  Phase phase_ = Phase::between;
  qsizetype headBytes_ = 0;
  QByteArray line_;
  bool requestLineRead_ = false;
  qint64 contentLength_ = -1;
  qint64 bodyLeft_ = 0;
  bool transferEncoding_ = false;
  QByteArray expect_;
  bool continueWaited_ = false;  // the request being read asked for "100 Continue" before its body
  bool parsedThisRound_ = false;

  // Requests waiting for their turn, and the one being answered.
  std::deque<Waiting> waiting_;
  bool busy_ = false;
  bool keepAlive_ = false;
  bool headOnly_ = false;
  bool refused_ = false;  // no more requests are taken
};

}  // namespace tenvalo::server
