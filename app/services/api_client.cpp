#include "services/api_client.h"

#include "config/app_config.h"

#include "services/http_exchange.h"

#include <QStringDecoder>

#include <QCoro/QCoroSignal>

#include <chrono>

ApiClient::ApiClient(std::optional<QString> token, QString baseUrl, int timeoutMs, QObject* parent)
    : QObject(parent),
      token_(std::move(token)),
      baseUrl_(baseUrl.isEmpty() ? AppConfig::apiBaseUrl : std::move(baseUrl)),
      timeoutMs_(timeoutMs) {}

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
    case Charset::Utf8: {
      QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
      const QString text = decoder.decode(body);
      if (decoder.hasError()) return std::nullopt;
      return text.toUtf8();
    }
    case Charset::Ascii:
      for (const char c : body)
        if (static_cast<unsigned char>(c) > 0x7F) return std::nullopt;
      return body;
    case Charset::Latin1: return QString::fromLatin1(body).toUtf8();
  }
  return std::nullopt;
}

}  // namespace

Json ApiClient::parse(int status, const QByteArray& contentType, const QByteArray& body) {
  const auto text = decodeToUtf8(body, charsetOf(contentType));
  std::optional<Json> value = text ? json::parse(*text) : std::nullopt;
  if (!value || !value->is_object()) throw ApiException(ApiTexts::unreadable, status);
  const Json& success = json::member(*value, "success");
  if (success.is_boolean() && success.get<bool>()) return std::move(*value);
  const Json& message = json::member(*value, "message");
  throw ApiException(message.is_null() ? ApiTexts::failed : json::text(message), status);
}

QCoro::Task<Json> ApiClient::request(QByteArray method, QUrl url, QByteArray body, bool hasBody) {
  auto* exchange = new HttpExchange(method, url, headers(), body, hasBody, this);
  exchange->start();
  co_await qCoro(exchange, &HttpExchange::finished, std::chrono::milliseconds(timeoutMs_));
  if (exchange->outcome() == HttpExchange::Outcome::Pending) {
    // The exchange goes on; whatever it brings later is dropped.
    connect(exchange, &HttpExchange::finished, exchange, &QObject::deleteLater);
    throw ApiException(ApiTexts::timeout);
  }
  exchange->deleteLater();
  if (exchange->outcome() == HttpExchange::Outcome::Failed) throw ApiException(ApiTexts::noConnection);
  co_return parse(exchange->status(), exchange->contentType(), exchange->body());
}

// The five operations are plain functions: each argument is settled before the one coroutine starts.
QCoro::Task<Json> ApiClient::get(const QString& path, const std::optional<Query>& query) {
  return request("GET", uri(path, query), QByteArray(), false);
}

QCoro::Task<Json> ApiClient::post(const QString& path, const std::optional<Json>& body) {
  return request("POST", uri(path, std::nullopt), body ? json::dump(*body) : QByteArray("{}"), true);
}

QCoro::Task<Json> ApiClient::put(const QString& path, const Json& body) {
  return request("PUT", uri(path, std::nullopt), json::dump(body), true);
}

QCoro::Task<Json> ApiClient::patch(const QString& path, const Json& body) {
  return request("PATCH", uri(path, std::nullopt), json::dump(body), true);
}

QCoro::Task<Json> ApiClient::del(const QString& path) {
  return request("DELETE", uri(path, std::nullopt), QByteArray(), false);
}
