#include "http/http_front.h"

#include "http/json.h"

#include <QHash>
#include <QHttpServerResponder>
#include <QMetaEnum>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <sodium.h>

#ifdef Q_OS_WIN
#include <winsock2.h>
#else
#include <sys/socket.h>
#endif

#include <algorithm>
#include <cstring>
#include <limits>

namespace tenvalo::server {

namespace {

constexpr int lingerMs = 2000;

// "RequestHeaderFieldsTooLarge" -> "Request Header Fields Too Large"; nothing for a status Qt does not know.
QByteArray spelledReason(int status) {
  const char* key = QMetaEnum::fromType<QHttpServerResponder::StatusCode>().valueToKey(status);
  if (!key) return {};
  if (status == 200) return "OK";
  QByteArray phrase;
  for (const char* c = key; *c; ++c) {
    if (c != key && *c >= 'A' && *c <= 'Z' && !(c[-1] >= 'A' && c[-1] <= 'Z')) phrase += ' ';
    phrase += *c;
  }
  return phrase;
}

// Spelled once per status: it was a tenth of the event loop's work for a reply.
QByteArray reasonPhrase(int status) {
  static const QHash<int, QByteArray> spelled = [] {
    QHash<int, QByteArray> all;
    const QMetaEnum codes = QMetaEnum::fromType<QHttpServerResponder::StatusCode>();
    for (int i = 0; i < codes.keyCount(); ++i) all.insert(codes.value(i), spelledReason(codes.value(i)));
    return all;
  }();
  return spelled.value(status);
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v'; }

// The request line as the HTTP layer reads it: method, target and "HTTP/x.y" apart by blanks
// (those of QByteArray::simplified). Read in place: simplified and split, it made five arrays a
// request.
bool requestLineReads(QByteArrayView line) {
  const auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  int parts = 0;
  QByteArrayView third;
  for (qsizetype i = 0; i < line.size();) {
    if (blank(line[i])) {
      ++i;
      continue;
    }
    const qsizetype start = i;
    while (i < line.size() && !blank(line[i])) ++i;
    if (++parts == 3) third = line.sliced(start, i - start);
  }
  return parts == 3 && third.size() == 8 && third.startsWith("HTTP/");
}

// Read in place: split, the header made an array for each of its parts on every request.
bool hasToken(QByteArrayView header, QByteArrayView token) {
  while (!header.isEmpty()) {
    const qsizetype comma = header.indexOf(',');
    const QByteArrayView part = (comma < 0 ? header : header.first(comma)).trimmed();
    if (part.size() == token.size() && part.compare(token, Qt::CaseInsensitive) == 0) return true;
    header = comma < 0 ? QByteArrayView() : header.sliced(comma + 1);
  }
  return false;
}

// Keep-alive only when the client asks for it: the app and the tests send one request a connection.
bool wantsKeepAlive(const QList<QPair<QByteArray, QByteArray>>& headers) {
  for (const auto& [name, value] : headers)
    if (name.compare("connection", Qt::CaseInsensitive) == 0)
      return hasToken(value, "keep-alive") && !hasToken(value, "close");
  return false;
}

class GuardedTcpServer : public QTcpServer {
 public:
  explicit GuardedTcpServer(HttpFront* front) : QTcpServer(front), front_(front) {}

 protected:
  void incomingConnection(qintptr descriptor) override {
    auto* socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
      delete socket;
      return;
    }
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    auto* connection = new HttpConnection(front_, socket);
    connection->watchBefore();
    addPendingConnection(socket);  // the HTTP layer takes the socket and starts reading here
    connection->watchAfter();
  }

 private:
  HttpFront* front_;
};

}  // namespace

ConnectionNote::~ConnectionNote() { wipe(); }

bool ConnectionNote::holds(QByteArrayView header) const {
  return !header.isEmpty() && header.size() == authorization_.size() &&
         sodium_memcmp(header.data(), authorization_.constData(), size_t(header.size())) == 0;
}

void ConnectionNote::note(QByteArrayView header, QString tokenHash) {
  wipe();
  authorization_ = header.toByteArray();
  tokenHash_ = std::move(tokenHash);
}

void ConnectionNote::wipe() {
  if (!authorization_.isEmpty()) sodium_memzero(authorization_.data(), size_t(authorization_.size()));
  authorization_.clear();
  tokenHash_.clear();
}

Responder::Responder(HttpFront* front, HttpConnection* connection) : front_(front), connection_(connection) {}

ConnectionNote* Responder::note() const {
  if (!connection_ || QThread::currentThread() != front_->thread()) return nullptr;
  return &connection_->note();
}

void Responder::send(WireReply reply) const {
  // On the front's own thread (a kept reply, a fixture) it goes out at once: handed over through
  // the event queue, each reply cost a wake-up and a further round of the event loop. A cut one
  // still goes the long way, so the socket is never aborted inside the HTTP layer's reading.
  if (reply.cut == WireReply::Cut::none && QThread::currentThread() == front_->thread()) {
    if (connection_) connection_->deliver(std::move(reply));
    return;
  }
  QMetaObject::invokeMethod(
      front_,
      [connection = connection_, reply = std::move(reply)]() mutable {
        if (connection) connection->deliver(std::move(reply));
      },
      Qt::QueuedConnection);
}

HttpFront::HttpFront(HttpLimits limits, Handler handler) : limits_(limits), handler_(std::move(handler)) {}

HttpFront::~HttpFront() = default;

quint16 HttpFront::start(const QHostAddress& address, quint16 port) {
  auto* server = new GuardedTcpServer(this);
  if (!server->listen(address, port)) {
    delete server;
    return 0;
  }
  bind(server);
  return server->serverPort();
}

QByteArray HttpFront::refusalBody(const QString& message) {
  return dumpJson({{"success", false}, {"message", utf8(message)}});
}

bool HttpFront::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
  auto* connection = socket->findChild<HttpConnection*>(QString(), Qt::FindDirectChildrenOnly);
  if (!connection) return false;
  connection->arrived({request.method(), request.url(), request.headers(), request.body()});
  return true;
}

void HttpFront::missingHandler(const QHttpServerRequest&, QTcpSocket* socket) { socket->abort(); }

HttpConnection::HttpConnection(HttpFront* front, QTcpSocket* socket)
    : QObject(socket), front_(front), socket_(socket) {
  idle_.setSingleShot(true);
  connect(&idle_, &QTimer::timeout, socket_, &QTcpSocket::abort);
  idle_.start(front_->limits_.idleMs);
  linger_.setSingleShot(true);
  connect(&linger_, &QTimer::timeout, socket_, &QTcpSocket::abort);
}

// Sees each chunk before the HTTP layer reads it. What the layer left unread last time was framed
// here already, so only the bytes after it are new.
void HttpConnection::watchBefore() {
  connect(socket_, &QIODevice::readyRead, this, [this] {
    parsedThisRound_ = false;
    const qint64 available = socket_->bytesAvailable();
    if (available <= scannedAhead_) return;
    // Read where it stands: sliced off, the new bytes were copied once more.
    const QByteArray peeked = socket_->peek(available);
    const qsizetype from = qMin<qsizetype>(scannedAhead_, peeked.size());
    scannedAhead_ = available;
    scan(peeked.constData() + from, peeked.size() - from);
  });
}

void HttpConnection::watchAfter() {
  connect(socket_, &QIODevice::readyRead, this, [this] {
    scannedAhead_ = socket_->bytesAvailable();
    // The layer reads one request a round; one sent right behind it would wait for more bytes.
    if (parsedThisRound_ && scannedAhead_ > 0)
      QMetaObject::invokeMethod(socket_, &QIODevice::readyRead, Qt::QueuedConnection);
  });
}

void HttpConnection::scan(const char* data, qsizetype size) {
  const HttpLimits& limits = front_->limits_;
  qsizetype i = 0;
  while (i < size && !refused_) {
    if (phase_ == Phase::body) {
      const qsizetype taken = qsizetype(qMin<qint64>(bodyLeft_, size - i));
      bodyLeft_ -= taken;
      i += taken;
      if (bodyLeft_ == 0) framed();
      continue;
    }
    if (phase_ == Phase::between) {
      if (isBlank(data[i])) {  // the layer skips blanks between requests too
        ++i;
        continue;
      }
      phase_ = Phase::head;
    }
    // The rest of the line at once: a byte at a time, this scan was a fifth of the event loop's
    // work for a short GET.
    const auto* newline = static_cast<const char*>(std::memchr(data + i, '\n', size_t(size - i)));
    const qsizetype taken = newline ? newline - (data + i) + 1 : size - i;
    if (headBytes_ + taken > limits.largestHead) {
      refuse(431, QStringLiteral("İstek başlıkları en fazla %1 KB olabilir.").arg(limits.largestHead / 1024));
      return;
    }
    headBytes_ += taken;
    const char* from = data + i;
    const char* to = from + taken - (newline ? 1 : 0);
    i += taken;
    // A whole line with at most its closing carriage return is read where it is; copied into the
    // buffer, it was an append for each header of every request.
    if (newline && line_.isEmpty()) {
      const char* end = to > from && to[-1] == '\r' ? to - 1 : to;
      if (!std::memchr(from, '\r', size_t(end - from))) {
        readLine(QByteArrayView(from, end - from));
        continue;
      }
    }
    // Carriage returns are dropped wherever they are, as the layer does.
    while (from < to) {
      const auto* cr = static_cast<const char*>(std::memchr(from, '\r', size_t(to - from)));
      line_.append(from, (cr ? cr : to) - from);
      from = cr ? cr + 1 : to;
    }
    if (newline) endLine();
  }
}

void HttpConnection::endLine() {
  readLine(line_);
  // The buffer is kept for the next line.
  line_.resize(0);
}

void HttpConnection::readLine(QByteArrayView line) {
  if (!requestLineRead_) {
    requestLineRead_ = true;
    if (!requestLineReads(line)) refuse(400, QStringLiteral("İstek satırı okunamadı."));
    return;
  }
  if (line.isEmpty()) {
    headComplete();
    return;
  }
  const qsizetype colon = line.indexOf(':');
  const QByteArrayView name = line.first(qMax<qsizetype>(colon, 0)).trimmed();
  const QByteArrayView value = colon < 0 ? QByteArrayView() : line.sliced(colon + 1).trimmed();
  const auto is = [&name](QByteArrayView header) {
    return name.size() == header.size() && name.compare(header, Qt::CaseInsensitive) == 0;
  };
  if (is("content-length")) {
    bool ok = !value.isEmpty() && std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
    // Up to 18 digits is safely a number; anything longer is over the limit anyway.
    const qint64 length = ok && value.size() <= 18 ? value.toLongLong() : std::numeric_limits<qint64>::max();
    if (!ok || (contentLength_ >= 0 && contentLength_ != length)) {
      refuse(400, QStringLiteral("İstek gövdesinin uzunluğu okunamadı."));
      return;
    }
    contentLength_ = length;
  } else if (is("transfer-encoding")) {
    transferEncoding_ = true;
  } else if (is("expect")) {
    expect_ = value.toByteArray();
  }
}

void HttpConnection::headComplete() {
  const HttpLimits& limits = front_->limits_;
  if (transferEncoding_) {
    refuse(411, QStringLiteral("İstek gövdesi Content-Length ile gönderilmeli."));
  } else if (!expect_.isEmpty() && expect_.compare("100-continue", Qt::CaseInsensitive) != 0) {
    refuse(417, QStringLiteral("Bu Expect isteği karşılanamaz."));
  } else if (contentLength_ > limits.largestBody) {
    // Before the layer answers "100 Continue" or reads a byte of the body.
    refuse(413, QStringLiteral("İstek gövdesi en fazla %1 MB olabilir.").arg(limits.largestBody / (1024 * 1024)));
  } else if (contentLength_ > 0) {
    phase_ = Phase::body;
    bodyLeft_ = contentLength_;
    continueWaited_ = !expect_.isEmpty();
    continueIfWaited();
  } else {
    framed();
  }
}

// Sent once the replies before it are out, since it goes on the same connection.
void HttpConnection::continueIfWaited() {
  if (!continueWaited_ || busy_ || !waiting_.empty()) return;
  continueWaited_ = false;
  socket_->write("HTTP/1.1 100 Continue\r\n\r\n");
}

void HttpConnection::framed() {
  continueWaited_ = false;
  phase_ = Phase::between;
  headBytes_ = 0;
  requestLineRead_ = false;
  contentLength_ = -1;
  bodyLeft_ = 0;
  transferEncoding_ = false;
  expect_.clear();
  idle_.stop();
}

void HttpConnection::arrived(HttpRequest request) {
  parsedThisRound_ = true;
  if (refused_) return;
  if (qsizetype(waiting_.size()) >= front_->limits_.waitingRequests) {
    socket_->abort();
    return;
  }
  const bool keepAlive = wantsKeepAlive(request.headers);
  const bool headOnly = request.method == QHttpServerRequest::Method::Head;
  waiting_.push_back({std::move(request), keepAlive, headOnly});
  if (!busy_) startNext();
}

// Refused in turn after the requests before it; nothing after it is read.
void HttpConnection::refuse(int status, const QString& message) {
  refused_ = true;
  idle_.stop();
  QObject::disconnect(socket_, &QIODevice::readyRead, nullptr, nullptr);
  connect(socket_, &QIODevice::readyRead, this, &HttpConnection::discardInput);
  discardInput();
  waiting_.push_back({Refusal{status, message}});
  if (!busy_) startNext();
}

void HttpConnection::startNext() {
  if (waiting_.empty()) {
    if (!refused_) idle_.start(front_->limits_.idleMs);
    continueIfWaited();
    return;
  }
  Waiting next = std::move(waiting_.front());
  waiting_.pop_front();
  if (const auto* refusal = std::get_if<Refusal>(&next.what)) {
    write(refusal->status, HttpFront::refusalBody(refusal->message), false, false);
    closeAfterRefusal();
    return;
  }
  busy_ = true;
  keepAlive_ = next.keepAlive;
  headOnly_ = next.headOnly;
  front_->handler_(std::get<HttpRequest>(std::move(next.what)), Responder(front_, this));
}

void HttpConnection::deliver(WireReply reply) {
  if (!busy_) return;
  busy_ = false;
  if (reply.cut != WireReply::Cut::none) {
    waiting_.clear();
    refused_ = true;
    if (reply.cut == WireReply::Cut::before) {
      socket_->abort();
      return;
    }
    const QByteArray whole = framedReply(reply.status, reply.body, false, reply.contentType);
    socket_->write(whole.first(whole.size() - reply.body.size() / 2 - 1));
    socket_->disconnectFromHost();
    return;
  }
  // Open for what comes next only when the client asked for that and something can still come.
  const bool more = keepAlive_ && (!waiting_.empty() || !refused_);
  if (more && !headOnly_ && !reply.framedKeepAlive.isEmpty())
    socket_->write(reply.framedKeepAlive);
  else
    write(reply.status, reply.body, more, headOnly_, reply.contentType);
  if (more) {
    startNext();
    return;
  }
  waiting_.clear();
  if (refused_)
    closeAfterRefusal();
  else
    socket_->disconnectFromHost();
}

QByteArray framedReply(int status, const QByteArray& body, bool keepAlive, const QByteArray& contentType) {
  QByteArray reason = reasonPhrase(status);
  if (reason.isEmpty()) {
    status = 500;
    reason = reasonPhrase(status);
  }
  const QByteArray code = QByteArray::number(status);
  const QByteArray length = QByteArray::number(body.size());
  const QByteArrayView connection = keepAlive ? "keep-alive" : "close";
  const QByteArrayView pieces[] = {"HTTP/1.1 ", code, " ", reason, "\r\nContent-Type: ", contentType,
                                   "\r\nContent-Length: ", length, "\r\nConnection: ", connection, "\r\n\r\n", body};
  // One allocation and one copy of the body; built by "+", the body was moved for every piece.
  qsizetype size = 0;
  for (QByteArrayView piece : pieces) size += piece.size();
  QByteArray whole(size, Qt::Uninitialized);
  char* at = whole.data();
  for (QByteArrayView piece : pieces) {
    if (!piece.isEmpty()) std::memcpy(at, piece.data(), size_t(piece.size()));
    at += piece.size();
  }
  return whole;
}

void HttpConnection::write(int status, const QByteArray& body, bool keepAlive, bool headOnly,
                           const QByteArray& contentType) {
  const QByteArray whole = framedReply(status, body, keepAlive, contentType);
  socket_->write(headOnly ? whole.chopped(body.size()) : whole);
}

// The reply is flushed and the sending side shut, then what the client still sends is read and
// dropped until it closes: closing with unread bytes would reset the connection and could take
// the reply with it.
void HttpConnection::closeAfterRefusal() {
  const auto shutWhenFlushed = [this] {
    if (socket_->bytesToWrite() > 0) return;
#ifdef Q_OS_WIN
    ::shutdown(SOCKET(socket_->socketDescriptor()), SD_SEND);
#else
    ::shutdown(int(socket_->socketDescriptor()), SHUT_WR);
#endif
  };
  connect(socket_, &QIODevice::bytesWritten, this, shutWhenFlushed);
  socket_->flush();
  shutWhenFlushed();
  linger_.start(lingerMs);
}

void HttpConnection::discardInput() {
  if (socket_->isTransactionStarted()) socket_->commitTransaction();
  socket_->skip(socket_->bytesAvailable());
}

}  // namespace tenvalo::server
