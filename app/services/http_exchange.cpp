/*
 * Builds the whole request as bytes in the constructor, writes it once the socket connects, and
 * gathers the reply until it parses as complete. Arriving data, a disconnect and a socket error
 * all lead into read(), which parses the gathered bytes again from their start. The first definite
 * result goes through finish(), which drops the connection and emits finished(); socket signals
 * after that change nothing.
 */
#include "services/http_exchange.h"

#include <QTcpSocket>

HttpExchange::HttpExchange(QByteArray method, const QUrl& url, std::vector<std::pair<QByteArray, QByteArray>> headers,
                           QByteArray body, bool hasBody, QObject* parent)
    : QObject(parent), socket_(new QTcpSocket(this)), url_(url) {
  QByteArray target = url.path(QUrl::FullyEncoded).toUtf8();
  if (target.isEmpty()) target = "/";
  if (url.hasQuery()) target += '?' + url.query(QUrl::FullyEncoded).toUtf8();
  request_ = method + ' ' + target + " HTTP/1.1\r\n";
  request_ += "Host: " + url.host(QUrl::FullyEncoded).toUtf8() + ':' + QByteArray::number(url.port(80)) + "\r\n";
  for (const auto& [name, value] : headers) request_ += name + ": " + value + "\r\n";
  // The server is asked to hang up after its reply, which is what ends a body sent without a
  // length.
  request_ += "Accept: application/json\r\nConnection: close\r\n";
  // These methods state a length even for an empty body, so the server sees "Content-Length: 0"
  // and expects nothing more.
  if (hasBody || method == "POST" || method == "PUT" || method == "PATCH")
    request_ += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
  request_ += "\r\n" + body;

  connect(socket_, &QTcpSocket::connected, this, [this] { socket_->write(request_); });
  connect(socket_, &QTcpSocket::readyRead, this, &HttpExchange::read);
  connect(socket_, &QTcpSocket::disconnected, this, &HttpExchange::read);
  connect(socket_, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
    // The peer closing after its reply is the normal end of an exchange.
    read();
    if (outcome_ == Outcome::Pending) finish(Outcome::Failed);
  });
}

void HttpExchange::start() { socket_->connectToHost(url_.host(), static_cast<quint16>(url_.port(80))); }

void HttpExchange::read() {
  if (outcome_ != Outcome::Pending) return;
  received_ += socket_->readAll();
  const bool closed = socket_->state() != QAbstractSocket::ConnectedState;
  bool malformed = false;
  if (parseReply(received_, closed, &status_, &contentType_, &body_, &malformed))
    finish(Outcome::Replied);
  else if (malformed || closed)
    finish(Outcome::Failed);
}

// The outcome is set before abort(), since abort() can emit disconnected and so re-enter read(),
// which must then return at once.
void HttpExchange::finish(Outcome outcome) {
  outcome_ = outcome;
  socket_->abort();
  emit finished();
}

namespace {

// Decodes a chunked body; false while incomplete.
bool dechunk(const QByteArray& data, qsizetype from, QByteArray* body, bool* malformed) {
  QByteArray out;
  qsizetype pos = from;
  for (;;) {
    const qsizetype lineEnd = data.indexOf("\r\n", pos);
    if (lineEnd < 0) return false;
    bool ok = false;
    // Sizes are hexadecimal and may carry an extension after a semicolon: "1a;x=y" reads as 26.
    const qsizetype size = data.mid(pos, lineEnd - pos).split(';').value(0).trimmed().toLongLong(&ok, 16);
    if (!ok || size < 0) {
      *malformed = true;
      return false;
    }
    pos = lineEnd + 2;
    if (size == 0) break;
    // The chunk and its closing CRLF must both have arrived: for "5\r\nhello\r\n" read from 0, pos
    // is now 3, 10 bytes are needed, and the next size line starts at 10.
    if (data.size() < pos + size + 2) return false;
    out += data.mid(pos, size);
    pos += size + 2;
  }
  *body = out;
  return true;
}

}  // namespace

// The status and content type are filled in before the body is known to be complete, so the
// outputs count only when this returns true.
bool HttpExchange::parseReply(const QByteArray& data, bool closed, int* status, QByteArray* contentType,
                              QByteArray* body, bool* malformed) {
  const qsizetype headerEnd = data.indexOf("\r\n\r\n");
  if (headerEnd < 0) {
    *malformed = closed;
    return false;
  }
  const QList<QByteArray> lines = data.left(headerEnd).split('\n');
  const QList<QByteArray> statusLine = lines.value(0).trimmed().split(' ');
  bool ok = false;
  *status = statusLine.value(1).toInt(&ok);
  if (!statusLine.value(0).startsWith("HTTP/") || !ok) {
    *malformed = true;
    return false;
  }
  // -1 stands for no Content-Length header, which keeps it apart from 0, a complete empty body.
  qsizetype length = -1;
  bool chunked = false;
  contentType->clear();
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const QByteArray line = lines[i].trimmed();
    const qsizetype colon = line.indexOf(':');
    if (colon <= 0) continue;
    const QByteArray name = line.left(colon).trimmed().toLower();
    const QByteArray value = line.mid(colon + 1).trimmed();
    if (name == "content-type")
      *contentType = value;
    else if (name == "content-length")
      length = value.toLongLong();
    else if (name == "transfer-encoding")
      chunked = value.toLower().contains("chunked");
  }
  const qsizetype bodyStart = headerEnd + 4;
  // Chunked framing wins over a Content-Length, as HTTP/1.1 requires when both are present.
  if (chunked) return dechunk(data, bodyStart, body, malformed);
  if (length >= 0) {
    if (data.size() - bodyStart < length) {
      *malformed = closed;  // the connection broke inside the body
      return false;
    }
    *body = data.mid(bodyStart, length);
    return true;
  }
  if (!closed) return false;
  *body = data.mid(bodyStart);
  return true;
}
