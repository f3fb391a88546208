#include "services/api_client.h"

#include "config/app_config.h"
#include "core/json_fast.h"

#include <QCoreApplication>
#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <QTimer>

#include <coroutine>
#include <cstring>
#include <memory>

namespace {

bool acceptedAddress(const QString& baseUrl) {
  const QUrl url(baseUrl, QUrl::StrictMode);
  const QString scheme = url.scheme();
  return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
         !url.host().isEmpty();
}

// A request body that can be read once. Qt 6.4 sends a request again when its connection drops
// before the reply; a body that cannot be rewound turns that second send into an error, so the
// server never sees a request twice.
class OneShotBody : public QIODevice {
 public:
  explicit OneShotBody(QByteArray data) : data_(std::move(data)) { open(QIODevice::ReadOnly); }
  bool isSequential() const override { return true; }
  bool reset() override { return false; }
  bool seek(qint64) override { return false; }
  qint64 bytesAvailable() const override { return data_.size() - at_ + QIODevice::bytesAvailable(); }

 protected:
  qint64 readData(char* out, qint64 max) override {
    const qint64 n = std::min(max, data_.size() - at_);
    if (n <= 0) return -1;
    std::memcpy(out, data_.constData() + at_, static_cast<size_t>(n));
    at_ += n;
    return n;
  }
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  QByteArray data_;
  qint64 at_ = 0;
};

// How one call ended, settled once by whatever comes first: the reply, the time-out or the loss
// of the reply with its client. The waiting coroutine reads only this, so it never touches a reply
// or a client that is gone.
struct CallEnd {
  bool settled = false;
  std::optional<ApiException> failure;
  int status = 0;
  QByteArray contentType;
  QByteArray body;
  std::coroutine_handle<> waiting;
};
using CallEndPtr = std::shared_ptr<CallEnd>;

// Resumes from the event loop, never inside a signal of the reply or its timer: the caller may end
// the client, and with it the reply, as soon as it runs again.
void resumeLater(const CallEndPtr& end) {
  if (!end->waiting) return;
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) {
    std::exchange(end->waiting, {}).resume();
    return;
  }
  QMetaObject::invokeMethod(
      app,
      [end] {
        if (auto waiting = std::exchange(end->waiting, {})) waiting.resume();
      },
      Qt::QueuedConnection);
}

// A task's coroutine is destroyed only once it has ended, so the handle stays valid while it waits.
class CallEndAwaiter {
 public:
  explicit CallEndAwaiter(CallEndPtr end) : end_(std::move(end)) {}
  bool await_ready() const noexcept { return end_->settled; }
  void await_suspend(std::coroutine_handle<> waiting) noexcept { end_->waiting = waiting; }
  void await_resume() const noexcept {}

 private:
  CallEndPtr end_;
};

QCoro::Task<Json> awaitEnd(CallEndPtr end, std::string listKey, json::ListSink* sink) {
  co_await CallEndAwaiter(end);
  if (end->failure) throw ApiException(*end->failure);
  if (sink) co_return ApiClient::parse(end->status, end->contentType, end->body, listKey, *sink);
  co_return ApiClient::parse(end->status, end->contentType, end->body);
}

// The transport broke or never connected; errors Qt derives from an HTTP status are replies.
bool transportFailed(QNetworkReply::NetworkError error) {
  return (error > QNetworkReply::NoError && error <= QNetworkReply::UnknownNetworkError) ||
         error == QNetworkReply::ContentReSendError;
}

// One reply in flight: takes its bytes as they arrive, stops a reply that outgrows the cap (so
// memory stays bounded whatever the server sends) and settles its call. Lives as a child of its
// reply, which goes with the client's network manager at the latest.
class Exchange : public QObject {
 public:
  Exchange(QNetworkReply* reply, int timeoutMs, CallEndPtr end, const QObject* owner)
      : QObject(reply), reply_(reply), end_(std::move(end)) {
    reply->setReadBufferSize(1024 * 1024);
    connect(reply, &QNetworkReply::metaDataChanged, this, [this] {
      const QVariant length = reply_->header(QNetworkRequest::ContentLengthHeader);
      if (length.isValid() && length.toLongLong() > ApiClient::kMaxReplyBytes)
        refuse();
      else if (length.isValid() && length.toLongLong() >= 0 && body_.isEmpty())
        body_.reserve(qsizetype(length.toLongLong()) + json::fast::kPadding);  // one block, never grown
    });
    connect(reply, &QIODevice::readyRead, this, [this] { take(); });
    connect(reply, &QNetworkReply::finished, this, [this] { finish(); });
    // The time-out ends the exchange: Qt opens six connections to a host and queues the rest, so a
    // hung reply left running would hold one of them, and a request still queued would go out
    // after its caller was told it failed. Aborting frees the connection and drops the queued one.
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, [this] {
      fail(ApiTexts::timeout);
      reply_->abort();
    });
    timer_.start(timeoutMs);
    if (owner) connect(owner, &QObject::destroyed, reply, &QNetworkReply::abort);
    if (reply->isFinished()) finish();
  }

  // The reply went before it finished: its client is gone.
  ~Exchange() override { fail(ApiTexts::noConnection); }

 private:
  void take() {
    const qint64 available = reply_->bytesAvailable();
    if (tooLarge_ || available <= 0) return;
    if (body_.size() + available > ApiClient::kMaxReplyBytes) {
      refuse();
      return;
    }
    const qsizetype at = body_.size();
    // Without a length, grown by doubling: every large block is new memory from the system. The
    // room after the text lets the fast reader read it in place.
    const qsizetype needed = at + available + json::fast::kPadding;
    if (needed > body_.capacity()) body_.reserve(std::max(2 * body_.capacity(), needed));
    body_.resize(at + available);
    const qint64 n = reply_->read(body_.data() + at, available);
    body_.resize(at + std::max<qint64>(n, 0));
  }

  void refuse() {
    tooLarge_ = true;
    body_ = QByteArray();
    reply_->abort();
  }

  void finish() {
    take();
    reply_->deleteLater();
    const QVariant status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (tooLarge_ || !status.isValid() || transportFailed(reply_->error())) {
      fail(ApiTexts::noConnection);
      return;
    }
    if (!settle()) return;
    end_->status = status.toInt();
    end_->contentType = reply_->rawHeader("Content-Type");
    end_->body = std::move(body_);
    resumeLater(end_);
  }

  void fail(const QString& message) {
    if (!settle()) return;
    end_->failure.emplace(message);
    resumeLater(end_);
  }

  // True for the first outcome only.
  bool settle() {
    if (end_->settled) return false;
    end_->settled = true;
    timer_.stop();
    return true;
  }

  QNetworkReply* reply_;
  CallEndPtr end_;
  QTimer timer_;
  QByteArray body_;
  bool tooLarge_ = false;
};

}  // namespace

ApiClient::ApiClient(std::optional<QString> token, QString baseUrl, int timeoutMs, QObject* parent)
    : QObject(parent),
      token_(std::move(token)),
      baseUrl_(baseUrl.isEmpty() ? AppConfig::apiBaseUrl : std::move(baseUrl)),
      timeoutMs_(timeoutMs),
      addressAccepted_(acceptedAddress(baseUrl_)),
      network_(new QNetworkAccessManager(this)) {
  network_->setProxy(QNetworkProxy::NoProxy);
  network_->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

ApiClient::~ApiClient() = default;

QByteArray ApiClient::formEncode(const QString& text) {
  static const char hex[] = "0123456789ABCDEF";
  QByteArray out;
  for (const char c : text.toUtf8()) {
    const auto b = static_cast<unsigned char>(c);
    if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '-' || b == '.' ||
        b == '_' || b == '~') {
      out += static_cast<char>(b);
    } else if (b == ' ') {
      out += '+';
    } else {
      out += '%';
      out += hex[b >> 4];
      out += hex[b & 0x0F];
    }
  }
  return out;
}

QUrl ApiClient::uri(const QString& path, const std::optional<Query>& query) const {
  QString p = path.startsWith(QLatin1Char('/')) ? path : QLatin1Char('/') + path;
  if (query) {
    const qsizetype q = p.indexOf(QLatin1Char('?'));
    if (q >= 0) p.truncate(q);
  }
  QByteArray encoded = (baseUrl_ + p).toUtf8();
  if (query) {
    QByteArray qs;
    for (const auto& [name, value] : *query) {
      if (!qs.isEmpty()) qs += '&';
      qs += formEncode(name);
      if (!value.isEmpty()) qs += '=' + formEncode(value);
    }
    if (!qs.isEmpty()) encoded += '?' + qs;
  }
  // StrictMode keeps the encoded query exactly as written ("+" and "%C5%9F" stay).
  return QUrl::fromEncoded(encoded, QUrl::StrictMode);
}

std::vector<std::pair<QByteArray, QByteArray>> ApiClient::headers() const {
  std::vector<std::pair<QByteArray, QByteArray>> h{{"Content-Type", "application/json"}};
  if (token_ && !token_->isEmpty()) h.emplace_back("Authorization", "Bearer " + token_->toUtf8());
  return h;
}

namespace {

enum class Charset { Utf8, Latin1, Ascii };

Charset charsetOf(const QByteArray& contentType) {
  const QList<QByteArray> parts = contentType.split(';');
  const QByteArray type = parts.value(0).trimmed().toLower();
  for (qsizetype i = 1; i < parts.size(); ++i) {
    const QByteArray param = parts[i].trimmed();
    const qsizetype eq = param.indexOf('=');
    if (eq < 0 || param.left(eq).trimmed().toLower() != "charset") continue;
    QByteArray name = param.mid(eq + 1).trimmed().toLower();
    if (name.size() >= 2 && name.startsWith('"') && name.endsWith('"')) name = name.mid(1, name.size() - 2);
    if (name == "utf-8" || name == "utf8") return Charset::Utf8;
    if (name == "iso-8859-1" || name == "iso8859-1" || name == "iso_8859-1" || name == "latin1" || name == "latin-1" ||
        name == "l1" || name == "iso-ir-100" || name == "cp819" || name == "ibm819")
      return Charset::Latin1;
    if (name == "us-ascii" || name == "ascii" || name == "iso646-us" || name == "us" || name == "ansi_x3.4-1968")
      return Charset::Ascii;
    return Charset::Latin1;  // a charset we do not know
  }
  return type == "application/json" ? Charset::Utf8 : Charset::Latin1;
}

// The body as UTF-8 text, or absent when it cannot be decoded in its charset.
std::optional<QByteArray> decodeToUtf8(const QByteArray& body, Charset charset) {
  switch (charset) {
    case Charset::Utf8:
      if (!QByteArrayView(body).isValidUtf8()) return std::nullopt;
      return body;
    case Charset::Ascii:
      for (const char c : body)
        if (static_cast<unsigned char>(c) > 0x7F) return std::nullopt;
      return body;
    case Charset::Latin1: return QString::fromLatin1(body).toUtf8();
  }
  return std::nullopt;
}

}  // namespace

namespace {

// A reply is taken only when it is an object whose "success" is the literal true.
Json accepted(std::optional<Json> value, int status) {
  if (!value || !value->is_object()) throw ApiException(ApiTexts::unreadable, status);
  const Json& success = json::member(*value, "success");
  if (success.is_boolean() && success.get<bool>()) return std::move(*value);
  const Json& message = json::member(*value, "message");
  throw ApiException(message.is_null() ? ApiTexts::failed : json::text(message), status);
}

}  // namespace

Json ApiClient::parse(int status, const QByteArray& contentType, const QByteArray& body) {
  const auto text = decodeToUtf8(body, charsetOf(contentType));
  return accepted(text ? json::parse(*text) : std::nullopt, status);
}

Json ApiClient::parse(int status, const QByteArray& contentType, const QByteArray& body, std::string_view key,
                      json::ListSink& sink) {
  const auto text = decodeToUtf8(body, charsetOf(contentType));
  return accepted(text ? json::parse(*text, key, sink) : std::nullopt, status);
}

QCoro::Task<Json> ApiClient::request(QByteArray method, QUrl url, QByteArray body, const QObject* owner,
                                     std::string listKey, json::ListSink* sink,
                                     const QByteArray& idempotencyKey) {
  auto end = std::make_shared<CallEnd>();
  if (!addressAccepted_) {
    end->settled = true;
    end->failure.emplace(ApiTexts::badAddress);
    return awaitEnd(std::move(end), std::move(listKey), sink);
  }
  QNetworkRequest request(url);
  for (const auto& [name, value] : headers()) request.setRawHeader(name, value);
  request.setRawHeader("Accept", "application/json");
  request.setRawHeader("Connection", "close");
  if (!idempotencyKey.isEmpty()) request.setRawHeader("Idempotency-Key", idempotencyKey);
  // Qt keeps a connection open unless the reply says "close"; an idle one is closed at once.
  request.setAttribute(QNetworkRequest::ConnectionCacheExpiryTimeoutSecondsAttribute, 0);
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
  request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
  request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
  request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
  // Every request, bodiless ones included, carries a one-shot body: a resend fails instead of
  // reaching the server a second time.
  request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
  request.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
  auto* device = new OneShotBody(std::move(body));
  QNetworkReply* reply = network_->sendCustomRequest(request, method, device);
  device->setParent(reply);
  new Exchange(reply, timeoutMs_, end, owner);
  return awaitEnd(std::move(end), std::move(listKey), sink);
}

// The five operations are plain functions: each argument is settled before the one coroutine starts.
QCoro::Task<Json> ApiClient::get(const QObject* owner, const QString& path, const std::optional<Query>& query) {
  return request("GET", uri(path, query), QByteArray(), owner);
}

QCoro::Task<Json> ApiClient::get(const QObject* owner, const QString& path, const std::optional<Query>& query,
                                 std::string key, json::ListSink& sink) {
  return request("GET", uri(path, query), QByteArray(), owner, std::move(key), &sink);
}

QCoro::Task<Json> ApiClient::post(const QString& path, const std::optional<Json>& body) {
  return request("POST", uri(path, std::nullopt), body ? json::dump(*body) : QByteArray("{}"));
}

QCoro::Task<Json> ApiClient::post(const QString& path, const Json& body, const QByteArray& idempotencyKey) {
  return request("POST", uri(path, std::nullopt), json::dump(body), nullptr, {}, nullptr, idempotencyKey);
}

QCoro::Task<Json> ApiClient::put(const QString& path, const Json& body) {
  return request("PUT", uri(path, std::nullopt), json::dump(body));
}

QCoro::Task<Json> ApiClient::patch(const QString& path, const Json& body) {
  return request("PATCH", uri(path, std::nullopt), json::dump(body));
}

QCoro::Task<Json> ApiClient::del(const QString& path) {
  return request("DELETE", uri(path, std::nullopt), QByteArray());
}
