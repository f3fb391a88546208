// The one way the app talks to its server.
//
// Every GET has an owner, the page or any QObject that goes with it: the request is aborted when
// the owner is destroyed, so a page's reads end with it and a long reply is neither downloaded nor
// parsed for nobody. Views and the kit await it through ui/view_guard.h:
//   co_await awaiting(this, outcomeOf(auth_.client().get(this, path, query)));
// Writes take no owner: one already sent cannot be taken back, so it runs to its end and the
// page's guarded await drops its outcome.
#pragma once

#include "core/json.h"
#include "core/query.h"
#include "services/api_exception.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class QNetworkAccessManager;

class ApiClient : public QObject {
  Q_OBJECT
 public:
  static constexpr int kDefaultTimeoutMs = 25000;
  // A reply body longer than this is refused as a broken connection.
  static constexpr qint64 kMaxReplyBytes = 64 * 1024 * 1024;

  // An address that is not http or https makes every call fail with ApiTexts::badAddress.
  explicit ApiClient(std::optional<QString> token = std::nullopt, QString baseUrl = {},
                     int timeoutMs = kDefaultTimeoutMs, QObject* parent = nullptr);
  ~ApiClient() override;

  const std::optional<QString>& token() const { return token_; }
  void setToken(std::optional<QString> token) { token_ = std::move(token); }
  const QString& baseUrl() const { return baseUrl_; }
  int timeoutMs() const { return timeoutMs_; }
  // Calls made from now on wait this long; calls in flight keep the time they started with.
  void setTimeoutMs(int timeoutMs) { timeoutMs_ = timeoutMs; }

  // Aborted when `owner` is destroyed (the header comment above).
  QCoro::Task<Json> get(const QObject* owner, const QString& path, const std::optional<Query>& query = std::nullopt);
  // As get(), but the reply's list `key` goes to `sink` entry by entry while the reply is parsed,
  // and is left out of the reply returned: a long list's tree is never held whole. The sink must
  // outlive the task.
  QCoro::Task<Json> get(const QObject* owner, const QString& path, const std::optional<Query>& query, std::string key,
                        json::ListSink& sink);
  // A read always has an owner.
  QCoro::Task<Json> get(std::nullptr_t, const QString&, const std::optional<Query>& = std::nullopt) = delete;
  QCoro::Task<Json> get(std::nullptr_t, const QString&, const std::optional<Query>&, std::string,
                        json::ListSink&) = delete;
  QCoro::Task<Json> post(const QString& path, const std::optional<Json>& body = std::nullopt);
  // A POST that creates a record or moves money, with its action's Idempotency-Key (none when
  // empty): the server does the work of one key once, however often it arrives.
  QCoro::Task<Json> post(const QString& path, const Json& body, const QByteArray& idempotencyKey);
  QCoro::Task<Json> put(const QString& path, const Json& body);
  QCoro::Task<Json> patch(const QString& path, const Json& body);
  QCoro::Task<Json> del(const QString& path);

  QUrl uri(const QString& path, const std::optional<Query>& query) const;
  std::vector<std::pair<QByteArray, QByteArray>> headers() const;
  // Decodes a reply; throws ApiException unless its "success" is the literal true.
  static Json parse(int status, const QByteArray& contentType, const QByteArray& body);
  static Json parse(int status, const QByteArray& contentType, const QByteArray& body, std::string_view key,
                    json::ListSink& sink);
  // Encodes a name or value as an HTML form does (space as "+").
  static QByteArray formEncode(const QString& text);

 private:
  // Sends at once; the task touches neither the client nor the reply once they are gone, and ends
  // with ApiTexts::noConnection when the client or the owner goes first.
  // With a sink, the reply's list `listKey` goes to it while the reply is parsed.
  QCoro::Task<Json> request(QByteArray method, QUrl url, QByteArray body, const QObject* owner = nullptr,
                            std::string listKey = {}, json::ListSink* sink = nullptr,
                            const QByteArray& idempotencyKey = {});

  std::optional<QString> token_;
  QString baseUrl_;
  int timeoutMs_;
  bool addressAccepted_;
  QNetworkAccessManager* network_;
};
