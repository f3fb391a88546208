/*
 * Turns an HTTP request into a JSON or file reply. Router::dispatch matches the method and decoded
 * path, stores the captured segments in Request::params and hands both to run, which checks the
 * session and calls the handler. Handlers read the body through Body, whose accessors throw
 * ApiError; run turns that into a refusal, so a handler needs no error path of its own. add fills
 * the route tables and match reads them without a lock, so adding must be finished before other
 * threads match.
 */
#include "http/router.h"

#include "http/http_front.h"
#include "http/idempotency.h"
#include "server.h"
#include "store/money.h"

#include "json_nesting.h"

#include <QMetaEnum>
#include <QStringBuilder>

#include <limits>

namespace tenvalo::server {

namespace {

const QString unreadableBody = QStringLiteral("İstek gövdesi geçerli bir JSON nesnesi değil.");
const QString sessionRefused = QStringLiteral("Oturumunuz geçersiz veya süresi dolmuş. Lütfen yeniden giriş yapın.");

// Empty parts are dropped, so "/a//b/" and "/a/b" both give [a, b]; add and match rely on this to
// reach the same key.
QStringList segmentsOf(const QString& path) { return path.split(QLatin1Char('/'), Qt::SkipEmptyParts); }

std::optional<qint64> wholeNumber(const ordered_json& value) {
  // Tested first because is_number_integer is also true for unsigned values. A value above the
  // qint64 maximum gives nothing here, where a plain conversion would turn it negative.
  if (value.is_number_unsigned())
    return value.get<quint64>() <= quint64(std::numeric_limits<qint64>::max())
               ? std::optional<qint64>(qint64(value.get<quint64>()))
               : std::nullopt;
  if (value.is_number_integer()) return value.get<qint64>();
  if (value.is_string()) {
    bool ok = false;
    // Spaces around the digits are accepted, so " 42 " gives 42. Text such as "4.2", an empty
    // string or a number beyond qint64 clears ok and gives nothing.
    const qint64 number = fromUtf8(value.get<std::string>()).trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(number) : std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

// Success and message come first, then the payload's members in order. A payload member with one
// of those two names replaces the value but keeps its place at the front.
Reply ok(ordered_json payload, const QString& message) {
  ordered_json body = {{"success", true}, {"message", utf8(message)}};
  for (auto member : payload.items()) body[member.key()] = std::move(member.value());
  return {200, std::move(body)};
}

Reply refusal(int status, const QString& message) { return {status, {{"success", false}, {"message", utf8(message)}}}; }

Reply fileReply(const QByteArray& contentType, QByteArray bytes) {
  return {200, nullptr, contentType, std::move(bytes)};
}

ApiError::ApiError(int status, QString message) : status(status), message(std::move(message)) {}

FieldLabels::FieldLabels(std::initializer_list<std::pair<const char*, const char*>> labels) {
  for (const auto& [key, label] : labels) labels_.insert(QByteArray(key), QString::fromUtf8(label));
}

QString FieldLabels::of(const char* key) const {
  // The key's bytes are wrapped without a copy, which is enough because the array is needed only
  // for the lookup.
  return labels_.value(QByteArray::fromRawData(key, qsizetype(qstrlen(key))), QStringLiteral("Bir alan"));
}

Body::Body(ordered_json object, const FieldLabels& labels)
    : Body(std::make_shared<const ordered_json>(std::move(object)), nullptr, &labels) {}

// A null object means the root itself. The initializer reads root_, not the parameter root, which
// has been moved from by then; this needs root_ to stay declared before object_ in the class.
Body::Body(std::shared_ptr<const ordered_json> root, const ordered_json* object, const FieldLabels* labels)
    : root_(std::move(root)), object_(object ? object : root_.get()), labels_(labels) {}

// The one path behind the optional accessors: a missing or null member gives nothing, a value that
// read rejects is refused with 422, and anything else is returned converted.
template <typename Read>
auto Body::member(const char* key, Read read) const -> decltype(read(std::declval<const ordered_json&>())) {
  const auto it = object_->find(key);
  if (it == object_->end() || it->is_null()) return std::nullopt;
  auto value = read(*it);
  // This asks whether read gave a value, not what the value is, so a flag of false or a number 0
  // passes.
  if (!value) throw ApiError(status::invalid, QStringLiteral("%1 geçersiz.").arg(label(key)));
  return value;
}

// Runs after the optional accessor, which has already thrown for a wrong kind. An empty value here
// therefore means missing or null, and gets the "gerekli" message instead of "geçersiz".
template <typename T>
T Body::required(const char* key, std::optional<T> value) const {
  if (!value) throw ApiError(status::invalid, QStringLiteral("%1 gerekli.").arg(label(key)));
  return *std::move(value);
}

bool Body::has(const char* key) const {
  const auto it = object_->find(key);
  return it != object_->end() && !it->is_null();
}

Body Body::object(const char* key) const {
  const auto it = object_->find(key);
  if (it == object_->end() || !it->is_object())
    throw ApiError(status::invalid, QStringLiteral("%1 geçersiz.").arg(label(key)));
  // The nested Body holds root_ too, because its object pointer points into that tree and would
  // dangle once the outer Body was gone.
  return Body(root_, &*it, labels_);
}

std::optional<QString> Body::optionalText(const char* key) const {
  return member(key, [](const ordered_json& value) {
    return value.is_string() ? std::optional<QString>(fromUtf8(value.get<std::string>())) : std::nullopt;
  });
}

std::optional<qint64> Body::optionalInteger(const char* key) const { return member(key, wholeNumber); }

std::optional<qint64> Body::optionalKurus(const char* key) const {
  return member(key, [this, key](const ordered_json& value) {
    const auto read = readKurus(value);
    if (std::holds_alternative<qint64>(read)) return std::optional<qint64>(std::get<qint64>(read));
    // An amount beyond the limit gets its own message by throwing from inside the reader; other
    // failures return nothing, and member refuses them with the general one.
    if (std::get<AmountError>(read) == AmountError::beyondLimit)
      throw ApiError(status::invalid, QStringLiteral("%1 en fazla 100.000.000 ₺ olabilir.").arg(label(key)));
    return std::optional<qint64>();
  });
}

QString Body::textOr(const char* key, const QString& fallback) const {
  QString text = optionalText(key).value_or(fallback);
  if (text.isNull()) text = QStringLiteral("");
  return text;
}

QString Body::text(const char* key) const { return required(key, optionalText(key)); }

qint64 Body::integer(const char* key) const { return required(key, optionalInteger(key)); }

qint64 Body::kurus(const char* key) const { return required(key, optionalKurus(key)); }

bool Body::flag(const char* key, bool fallback) const {
  const auto value = member(key, [](const ordered_json& value) {
    if (value.is_boolean()) return std::optional<bool>(value.get<bool>());
    // Only integers count, so 1 is true and 0 is false, while 2, 1.0 and the text "true" are
    // refused with 422.
    if (value.is_number_integer() && (value == 0 || value == 1)) return std::optional<bool>(value == 1);
    return std::optional<bool>();
  });
  return value.value_or(fallback);
}

namespace {

// "GET", "POST", ... as the enum spells them (its first key of a value), spelled once per method.
QString methodNameOf(QHttpServerRequest::Method method) {
  // Filled on the first call; C++ makes other threads wait for that, and afterwards the table is
  // only read, so no lock is needed.
  static const QHash<int, QString> names = [] {
    QHash<int, QString> all;
    const QMetaEnum methods = QMetaEnum::fromType<QHttpServerRequest::Method>();
    for (int i = 0; i < methods.keyCount(); ++i)
      if (!all.contains(methods.value(i))) all.insert(methods.value(i), QString::fromLatin1(methods.key(i)).toUpper());
    return all;
  }();
  return names.value(int(method));
}

}  // namespace

Request::Request(Server& server, HttpRequest http)
    : method(http.method),
      methodName(methodNameOf(http.method)),
      target(http.url.path(QUrl::FullyEncoded)),
      rawQuery(http.url.query(QUrl::FullyEncoded).toUtf8()),
      headers(std::move(http.headers)),
      rawBody(std::move(http.body)),
      server_(&server) {
  // Without an escape the decoded path is the same text: decoded again, it was made anew.
  path = target.contains(QLatin1Char('%')) ? http.url.path(QUrl::FullyDecoded) : target;
  // Must come after path is set, since path may take over target's text while it still has no
  // query. For "/a%20b?x=1", path becomes "/a b" and target ends as "/a%20b?x=1".
  if (http.url.hasQuery()) target = target % QLatin1Char('?') % QString::fromUtf8(rawQuery);
}

QByteArray Request::header(QByteArrayView name) const {
  // When a header is repeated, the first one wins.
  for (const auto& [key, value] : headers) {
    if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
  }
  return {};
}

std::optional<QString> Request::bearerToken() const {
  const QByteArray value = header("Authorization").trimmed();
  const QByteArrayView scheme("Bearer ");
  // The size test comes first because first() needs that many bytes. It also refuses a bare
  // "Bearer", whose trailing space has been trimmed away.
  if (value.size() <= scheme.size() || value.first(scheme.size()).compare(scheme, Qt::CaseInsensitive) != 0)
    return std::nullopt;
  const QString token = QString::fromUtf8(value.sliced(scheme.size())).trimmed();
  return token.isEmpty() ? std::nullopt : std::optional<QString>(token);
}

std::optional<QString> Request::queryValue(const QString& name) const {
  // Plus signs become spaces before the percent escapes are decoded; the other way round, an
  // escaped plus would be lost too. "a+b%2Bc" gives "a b+c".
  const auto decoded = [](QByteArray part) { return QUrl::fromPercentEncoding(part.replace('+', ' ')); };
  for (const QByteArray& pair : rawQuery.split('&')) {
    // Only the first "=" separates name from value, so "x=1=2" gives "1=2" for x.
    const qsizetype equals = pair.indexOf('=');
    if (decoded(pair.first(equals < 0 ? pair.size() : equals)) == name)
      return equals < 0 ? QString() : decoded(pair.sliced(equals + 1));
  }
  return std::nullopt;
}

qint64 Request::id(const QString& name) const {
  bool ok = false;
  const qint64 value = params.value(name).toLongLong(&ok);
  // A name the pattern did not capture reads as empty text and ends here as well, as do zero and
  // negative numbers.
  if (!ok || value <= 0) throw ApiError(status::notFound, QStringLiteral("Kayıt bulunamadı."));
  return value;
}

Body Request::body(const FieldLabels& labels) const {
  if (rawBody.trimmed().isEmpty())  // the client sends "{}" for a call without a body, tolerate nothing too
    return Body(ordered_json::object(), labels);
  if (jsonnesting::deeperThan(rawBody, deepestBodyNesting))
    throw ApiError(status::badRequest,
                   QStringLiteral("İstek gövdesi en fazla %1 düzey iç içe olabilir.").arg(deepestBodyNesting));
  // JSON text never holds a NUL byte, and the parser would stop reading at one.
  if (rawBody.contains('\0')) throw ApiError(status::badRequest, unreadableBody);
  // With exceptions turned off, bad syntax comes back as a discarded value, which the next line
  // refuses together with valid JSON that is not an object, such as "[1]".
  ordered_json parsed = ordered_json::parse(rawBody.constData(), rawBody.constData() + rawBody.size(), nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object()) throw ApiError(status::badRequest, unreadableBody);
  return Body(std::move(parsed), labels);
}

const Auth& Request::auth() { return auth(nullptr); }

const Auth& Request::auth(ConnectionNote* note) {
  // The first success is kept for the life of the request, so later calls from firmId, scope or a
  // handler cost no second lookup. A failure is not kept: the next call tries again.
  if (!auth_) {
    std::optional<Auth> found;
    if (note && note->holds(header("Authorization"))) {
      found = server_->authenticateHashed(note->tokenHash());
    } else if (const auto token = bearerToken()) {
      const QString hash = tokenHash(*token);
      // Noted before the session is looked up, so a note only saves reading and hashing the token.
      // It says nothing about validity, and authenticateHashed runs on either branch.
      if (note) note->note(header("Authorization"), hash);
      found = server_->authenticateHashed(hash);
    }
    if (!found) throw ApiError(status::unauthorized, sessionRefused);
    auth_ = std::move(found);
  }
  return *auth_;
}

qint64 Request::firmId() {
  const Auth& who = auth();
  if (!who.firmId) throw ApiError(status::forbidden, QStringLiteral("Bu işlem için işletme hesabıyla giriş yapın."));
  return *who.firmId;
}

// firmId throws for a user without a business, so no scope is made for one.
FirmScope Request::scope() { return FirmScope(db(), firmId()); }

Database& Request::db() const { return server_->db(); }

void Router::add(Method method, const QString& pattern, Handler handler, RouteOptions options) {
  auto route = std::make_shared<const Route>(Route{method, segmentsOf(pattern), std::move(handler), options});
  // Must precede the loop at the end of add, which finds the new route itself in routes_ and so
  // puts it last in its own list.
  routes_.push_back(route);
  // Only needed to call matches; the captured values are not used here.
  QHash<QString, QString> params;
  if (isPattern(*route)) {
    patterns_.push_back(route);
    // A new pattern also joins the lists of the plain paths already known, so registration order
    // does not decide whether it is found.
    for (auto it = byPath_.begin(); it != byPath_.end(); ++it)
      if (matches(*route, segmentsOf(it.key()), params)) it->push_back(route);
    return;
  }
  const QString path = QLatin1Char('/') + route->segments.join(QLatin1Char('/'));
  if (byPath_.contains(path)) {
    byPath_[path].push_back(route);
    return;
  }
  // A new plain path collects the earlier patterns that fit it. With GET "/a/<id>" added before
  // POST "/a/new", the list of "/a/new" holds both, and a GET of it reaches the pattern with id
  // "new".
  auto& all = byPath_[path];
  for (const auto& earlier : routes_)
    if (matches(*earlier, route->segments, params)) all.push_back(earlier);
}

bool Router::isPattern(const Route& route) {
  return std::any_of(route.segments.begin(), route.segments.end(),
                     [](const QString& s) { return s.startsWith(QLatin1Char('<')) && s.endsWith(QLatin1Char('>')); });
}

void Router::get(const QString& pattern, Handler handler, RouteOptions options) {
  add(Method::Get, pattern, std::move(handler), options);
}

void Router::post(const QString& pattern, Handler handler, RouteOptions options) {
  add(Method::Post, pattern, std::move(handler), options);
}

void Router::put(const QString& pattern, Handler handler, RouteOptions options) {
  add(Method::Put, pattern, std::move(handler), options);
}

void Router::patch(const QString& pattern, Handler handler, RouteOptions options) {
  add(Method::Patch, pattern, std::move(handler), options);
}

void Router::remove(const QString& pattern, Handler handler, RouteOptions options) {
  add(Method::Delete, pattern, std::move(handler), options);
}

bool Router::matches(const Route& route, const QStringList& segments, QHash<QString, QString>& params) {
  if (route.segments.size() != segments.size()) return false;
  // Captures are gathered aside and handed over only on a full match, so a failed try leaves
  // params untouched.
  QHash<QString, QString> captured;
  for (qsizetype i = 0; i < segments.size(); ++i) {
    const QString& want = route.segments[i];
    if (want.startsWith(QLatin1Char('<')) && want.endsWith(QLatin1Char('>')))
      captured.insert(want.mid(1, want.size() - 2), segments[i]);
    else if (want != segments[i])
      return false;
  }
  params = std::move(captured);
  return true;
}

Router::Match Router::match(Method method, const QString& path) const {
  if (method == Method::Head) method = Method::Get;  // the same answer, sent without its body
  const auto wrongMethod = [] {
    return Match{nullptr, {}, refusal(status::methodNotAllowed, QStringLiteral("Bu adres bu yöntemle kullanılamaz."))};
  };
  // A path spelled without empty segments is its own key; any other is spelled so first.
  const bool plain = path.startsWith(QLatin1Char('/')) && !path.endsWith(QLatin1Char('/')) &&
                     !path.contains(QLatin1String("//"));
  std::optional<QStringList> segments;
  if (!plain) segments = segmentsOf(path);
  // "//a/b/" is looked up as "/a/b", and a path without segments as "/", the same spelling that
  // add uses for its keys.
  const auto known = byPath_.constFind(plain ? path : QLatin1Char('/') + segments->join(QLatin1Char('/')));
  if (known != byPath_.constEnd()) {
    for (const auto& route : *known) {
      if (route->method != method) continue;
      QHash<QString, QString> params;
      if (isPattern(*route)) matches(*route, segments ? *segments : segmentsOf(path), params);
      return {route, std::move(params), {}};
    }
    // No look at patterns_ is needed: add keeps every fitting pattern in this list, so the path
    // exists but not for this method.
    return wrongMethod();
  }
  if (!segments) segments = segmentsOf(path);
  bool pathKnown = false;
  // Only patterns can still match, since a plain route would have been found by its key. The first
  // added with the right method wins.
  for (const auto& route : patterns_) {
    QHash<QString, QString> params;
    if (!matches(*route, *segments, params)) continue;
    // Remembered so that a path known under another method is answered 405 and an unknown one 404.
    pathKnown = true;
    if (route->method == method) return {route, std::move(params), {}};
  }
  if (pathKnown) return wrongMethod();
  return {nullptr, {}, refusal(status::notFound, QStringLiteral("İstenen adres bulunamadı."))};
}

Reply Router::run(const Route& route, Request& request) {
  // The session check is inside the try too, so its 401 becomes an ordinary refusal.
  try {
    if (route.options.access == Access::session) request.auth();
    // Once here for every route: a write that creates or pays cannot forget it.
    if (route.options.access == Access::session && IdempotencyKeys::applies(request))
      return request.server().idempotency().run(request, route.options, [&] { return route.handler(request); });
    return route.handler(request);
  } catch (const ApiError& error) {
    return refusal(error.status, error.message);
  } catch (...) {
    // Other exceptions get a fixed text; their own message does not reach the client.
    return refusal(status::serverError, QStringLiteral("Sunucuda beklenmeyen bir hata oluştu."));
  }
}

Reply Router::dispatch(Request& request) const {
  Match found = match(request.method, request.path);
  if (!found.route) return std::move(found.refusal);
  // Must be set before run, because Request::id and the handlers read the captured segments from
  // here.
  request.params = std::move(found.params);
  return run(*found.route, request);
}

}  // namespace tenvalo::server
