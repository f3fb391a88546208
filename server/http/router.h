#pragma once

#include "http/json.h"
#include "store/scope.h"

#include <QHash>
#include <QHttpServerRequest>
#include <QList>
#include <QPair>

#include <exception>
#include <initializer_list>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace tenvalo::server {

class Server;
struct HttpRequest;
class ConnectionNote;

// One reply: an envelope object (the status is only a hint to the client), or, for the few routes
// that serve a file, its bytes under their content type.
struct Reply {
  int status = 200;
  ordered_json body;
  QByteArray contentType;  // empty for an envelope
  QByteArray bytes;
};

// {"success": true, "message": message, ...payload members in their order}; the payload is moved in.
Reply ok(ordered_json payload = ordered_json::object(), const QString& message = {});
// {"success": false, "message": message}
Reply refusal(int status, const QString& message);
// A file's bytes as they are.
Reply fileReply(const QByteArray& contentType, QByteArray bytes);

// Thrown anywhere in a handler to refuse the call with a Turkish message.
struct ApiError : std::exception {
  ApiError(int status, QString message);
  const char* what() const noexcept override { return "refused"; }
  int status;
  QString message;
};

// The statuses the handlers use as hints.
namespace status {
inline constexpr int badRequest = 400;
inline constexpr int unauthorized = 401;
inline constexpr int forbidden = 403;
inline constexpr int notFound = 404;
inline constexpr int methodNotAllowed = 405;
inline constexpr int conflict = 409;
inline constexpr int invalid = 422;
inline constexpr int serverError = 500;
}  // namespace status

// Bodies nested deeper than this are refused before anything is built from them.
inline constexpr int deepestBodyNesting = 64;

// The Turkish names of a body's members, by key: a refusal names a member by its label, never by
// its key, as the user reads it. Each route file keeps its own beside the handlers that read them.
class FieldLabels {
 public:
  // Keys and their labels (UTF-8).
  FieldLabels(std::initializer_list<std::pair<const char*, const char*>> labels);
  // The label; "Bir alan" for a key without one, which the property check over the routes refuses.
  QString of(const char* key) const;

 private:
  QHash<QByteArray, QString> labels_;
};

// The JSON object of a request body. Accessors refuse (422) a member that is missing or of the
// wrong kind, naming it by its label; the optional forms accept a missing or null member. Copies
// and nested objects share the parsed value and the labels; nothing is copied out of it but the
// scalars read. The labels outlive the body (each route file's are static).
class Body {
 public:
  Body(ordered_json object, const FieldLabels& labels);

  bool has(const char* key) const;
  // A member that is an object, read the same way.
  Body object(const char* key) const;
  QString text(const char* key) const;
  std::optional<QString> optionalText(const char* key) const;
  // The text, or fallback when the member is missing or null. Never a null QString, which the
  // database would store as NULL (and a NOT NULL column refuse): absent is empty text.
  QString textOr(const char* key, const QString& fallback = QStringLiteral("")) const;
  // A whole number, also given as the text of one.
  qint64 integer(const char* key) const;
  std::optional<qint64> optionalInteger(const char* key) const;
  // true/false or the numbers 1/0.
  bool flag(const char* key, bool fallback) const;
  // A lira amount (see readKurus), in kuruş; at most 100,000,000 lira either way.
  qint64 kurus(const char* key) const;
  std::optional<qint64> optionalKurus(const char* key) const;

  const ordered_json& json() const { return *object_; }
  const FieldLabels& labels() const { return *labels_; }
  QString label(const char* key) const { return labels_->of(key); }

 private:
  Body(std::shared_ptr<const ordered_json> root, const ordered_json* object, const FieldLabels* labels);

  // The member converted by read (which gives nothing for a value of the wrong kind); nothing
  // when the member is missing or null; refuses a value that read does not take.
  template <typename Read>
  auto member(const char* key, Read read) const -> decltype(read(std::declval<const ordered_json&>()));
  template <typename T>
  T required(const char* key, std::optional<T> value) const;

  std::shared_ptr<const ordered_json> root_;
  const ordered_json* object_;
  const FieldLabels* labels_;
};

// Who the bearer token belongs to.
struct Auth {
  qint64 userId = 0;
  std::optional<qint64> firmId;
  QString tokenHash;
};

// A request as the handlers see it: copied out of the HTTP layer, so it outlives the connection.
class Request {
 public:
  Request(Server& server, HttpRequest http);

  QHttpServerRequest::Method method;
  QString methodName;   // "GET", "POST", ...
  QString path;         // decoded, without the query
  QString target;       // path and query as sent
  QByteArray rawQuery;  // encoded, without "?"
  QList<QPair<QByteArray, QByteArray>> headers;
  QByteArray rawBody;
  QHash<QString, QString> params;  // <name> segments of the matched pattern

  QByteArray header(QByteArrayView name) const;  // case-insensitive; empty when absent
  std::optional<QString> bearerToken() const;
  // A query parameter as the client encodes it ("+" is a space, UTF-8 percent escapes); nothing
  // when absent, empty for a name without "=". The first one wins when a name repeats.
  std::optional<QString> queryValue(const QString& name) const;
  qint64 id(const QString& name = QStringLiteral("id")) const;  // 404 when not a whole number
  // 400 when not a JSON object or nested deeper than deepestBodyNesting; refusals of its members
  // name them by labels.
  Body body(const FieldLabels& labels) const;

  const Auth& auth();  // 401 when the token is missing, unknown, expired or revoked
  // The same, with the token's hash from the connection's note when its Authorization header is
  // the one noted (and noted otherwise); on the front's thread.
  const Auth& auth(ConnectionNote* note);
  qint64 firmId();     // 403 for a user without a business
  FirmScope scope();   // the signed-in business's rows

  Server& server() const { return *server_; }
  Database& db() const;  // this thread's connection

 private:
  Server* server_;
  std::optional<Auth> auth_;
};

using Handler = std::function<Reply(Request&)>;

// Who may call a route: by default only a signed-in session, checked before the handler runs.
enum class Access { session, open };
// Where a route's handler runs: on the request threads, on the threads kept for password hashing
// (so sign-ins never hold up other calls), or on the event loop (test fixtures).
enum class Lane { requests, hashing, eventLoop };

struct RouteOptions {
  Access access = Access::session;
  Lane lane = Lane::requests;
  // A write whose answer carries a secret (a new login's password) names its member: the answer
  // kept for repeats holds it empty, and a repeat gets a fresh one from reissueSecret.
  const char* secretMember = nullptr;
  QString (*reissueSecret)(Request& request, const ordered_json& answer) = nullptr;
  // A read of a session whose reply follows only from the business's stored data, the user and
  // the request (never the clock, the token or anything held in memory): its reply is kept and
  // given again until anything is written.
  bool keepsReply = false;
};

// Method and path pattern to handler. A pattern segment "<name>" matches one path segment and is
// available as req.params["name"] (req.id("name") for ids).
class Router {
 public:
  using Method = QHttpServerRequest::Method;

  struct Route {
    Method method;
    QStringList segments;
    Handler handler;
    RouteOptions options;
  };

  // The route of a request, or the refusal of one that has none (404, 405). HEAD finds GET's.
  struct Match {
    std::shared_ptr<const Route> route;
    QHash<QString, QString> params;
    Reply refusal;
  };

  void add(Method method, const QString& pattern, Handler handler, RouteOptions options = {});
  void get(const QString& pattern, Handler handler, RouteOptions options = {});
  void post(const QString& pattern, Handler handler, RouteOptions options = {});
  void put(const QString& pattern, Handler handler, RouteOptions options = {});
  void patch(const QString& pattern, Handler handler, RouteOptions options = {});
  void remove(const QString& pattern, Handler handler, RouteOptions options = {});

  Match match(Method method, const QString& path) const;
  // Checks the session unless the route is open, then runs the handler, once per Idempotency-Key
  // for a write. Never throws: refusals and faults become envelopes.
  static Reply run(const Route& route, Request& request);
  // Both, here and now.
  Reply dispatch(Request& request) const;

  const std::vector<std::shared_ptr<const Route>>& routes() const { return routes_; }

 private:
  static bool matches(const Route& route, const QStringList& segments, QHash<QString, QString>& params);
  static bool isPattern(const Route& route);

  std::vector<std::shared_ptr<const Route>> routes_;
  // For each path of a route without "<name>" segments ("/a/b"), every route that matches it, in
  // the order added: a request for such a path needs no walk over all routes.
  QHash<QString, std::vector<std::shared_ptr<const Route>>> byPath_;
  std::vector<std::shared_ptr<const Route>> patterns_;  // the routes with "<name>" segments, in order
};

inline constexpr RouteOptions openRoute{.access = Access::open};
inline constexpr RouteOptions keptReplyRoute{.keepsReply = true};

}  // namespace tenvalo::server
