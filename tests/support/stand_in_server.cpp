/*
 * Runs the server inside the test's process or as a program of its own, and talks HTTP to it in
 * two ways. Ordinary calls meet in exchange, which uses Qt's network client; raw ones write exact
 * bytes to a socket and have replyAt read what comes back. Both ways give a StandInReply, whose
 * JSON is read leniently so a test can compare a missing member instead of crashing on it. Waiting
 * for replies and for the program's first line shares one helper that spins the event loop.
 */
#include "support/stand_in_server.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>

#include <functional>
#include <stdexcept>

using tenvalo::server::HashCost;
using tenvalo::server::Server;
using tenvalo::server::ServerOptions;

namespace {

// The last argument turns exceptions off: a body that is not JSON gives a discarded value, which
// is no object, so member() reads null from it.
nlohmann::ordered_json parsed(const QByteArray& body) {
  return nlohmann::ordered_json::parse(body.constData(), body.constData() + body.size(), nullptr, false);
}

// Runs the event loop until done() holds or the time is up; wake connects the signals after which
// done() is worth asking again. True when done.
bool waitFor(const std::function<bool()>& done, const std::function<void(QEventLoop&)>& wake, int timeoutMs) {
  QEventLoop loop;
  bool timedOut = false;
  // The connections have the loop as their receiver, so they end with it when this function
  // returns.
  wake(loop);
  QTimer limit;
  limit.setSingleShot(true);
  QObject::connect(&limit, &QTimer::timeout, &loop, [&] {
    // A quit alone looks like any other wake-up, and the loop below would start again.
    timedOut = true;
    loop.quit();
  });
  limit.start(timeoutMs);
  while (!done() && !timedOut) loop.exec();
  // Asked once more, so a condition met just as the time ran out still counts. done() therefore
  // has to bear being called again after it held.
  return done();
}

}  // namespace

// Names match in any case and the first match wins; a header not there reads as empty.
QByteArray StandInReply::header(QByteArrayView name) const {
  for (const auto& [key, value] : headers) {
    if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
  }
  return {};
}

// A body that is no object, a missing member and a null member all read as null.
nlohmann::ordered_json StandInReply::member(const char* key) const {
  if (!json.is_object()) return nullptr;
  const auto it = json.find(key);
  return it == json.end() ? nlohmann::ordered_json() : *it;
}

// Only strings are given: a number or a missing member reads as empty text.
QString StandInReply::text(const char* key) const {
  const auto value = member(key);
  return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
}

// Unlike text(), this keeps the JSON form: a string stays in its quotes and a missing member reads
// null.
QString StandInReply::dumped(const char* key) const { return jsonText(member(key)); }

// A missing "success" is null, which does not equal false, so it is no refusal.
bool StandInReply::refused() const {
  return member("success") == nlohmann::ordered_json(false) && !text("message").isEmpty();
}

QString jsonText(const nlohmann::ordered_json& value) { return QString::fromStdString(value.dump()); }

// Members come in the order of keys, not the record's. Picking a and c from {"b":2,"a":null} gives
// {"a":null,"c":"<missing>"}, which tells absent from null.
nlohmann::ordered_json picked(const nlohmann::ordered_json& record, std::initializer_list<const char*> keys) {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  for (const char* key : keys) out[key] = record.contains(key) ? record[key] : nlohmann::ordered_json("<missing>");
  return out;
}

// Strings go in bare and other values as JSON, so "Ece", 5 and a missing member read Ece|5|null.
QString column(const nlohmann::ordered_json& list, const char* key) {
  QStringList values;
  for (const auto& entry : list) {
    // A missing member reads as null rather than tripping the library's assertion.
    const auto found = entry.is_object() ? entry.find(key) : entry.end();
    const nlohmann::ordered_json value = entry.is_object() && found != entry.end() ? *found : nlohmann::ordered_json();
    values << (value.is_string() ? QString::fromStdString(value.get<std::string>()) : jsonText(value));
  }
  return values.join(QLatin1Char('|'));
}

// The "?" is put in regardless, so path must not bring a query of its own.
QString withQuery(const QString& path, const QList<QPair<QString, QString>>& items) {
  QUrlQuery query;
  query.setQueryItems(items);
  return path + QLatin1Char('?') + query.toString(QUrl::FullyEncoded);
}

// The body is a copy, so the caller's stays as it was and can serve for several variants. A key
// already there keeps its place; a new one goes last.
QString withMember(nlohmann::ordered_json body, const char* key, nlohmann::ordered_json value) {
  body[key] = std::move(value);
  return QString::fromStdString(body.dump());
}

QByteArray methodName(tenvalo::server::Router::Method method) {
  using Method = tenvalo::server::Router::Method;
  switch (method) {
    case Method::Get: return "GET";
    case Method::Post: return "POST";
    case Method::Put: return "PUT";
    case Method::Patch: return "PATCH";
    case Method::Delete: return "DELETE";
    default: return "OPTIONS";
  }
}

QString routeName(const tenvalo::server::Router::Route& route) {
  return QString::fromLatin1(methodName(route.method)) + QStringLiteral(" /") + route.segments.join(QLatin1Char('/'));
}

StandInServer::StandInServer() : StandInServer(Options()) {}

StandInServer::StandInServer(const Options& options) {
  ServerOptions serverOptions;
  serverOptions.databasePath = options.databasePath;
  // The system picks a free port, so several servers can run at once.
  serverOptions.port = 0;
  serverOptions.seedDemo = options.seedDemo;
  serverOptions.testMode = options.testMode;
  serverOptions.hashCost = HashCost::Minimal;
  serverOptions.demo = tenvalo::server::DemoCredentials();
  serverOptions.limits = options.limits;
  server_ = std::make_unique<Server>(serverOptions);
  // A port of 0 means that listening failed; throwing here keeps a test from going on without a
  // server.
  if (server_->listen() == 0) throw std::runtime_error("the stand-in server cannot listen on 127.0.0.1");
}

StandInServer::~StandInServer() = default;

QUrl StandInServer::url(const QString& apiPath) const { return QUrl(baseUrl() + apiPath); }

// Adds no "/api", for paths outside it; path has to begin with a slash.
QUrl StandInServer::rootUrl(const QString& path) const {
  return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port()) + path);
}

const std::vector<tenvalo::server::LoggedRequest>& StandInServer::requests() const {
  return server_->testHooks().requests();
}

void StandInServer::clearRequests() { server_->testHooks().clearRequests(); }

// Asks the server object for a session directly, so no sign-in request is made.
QString StandInServer::tokenFor(const QString& username) { return server_->issueSession(username); }

StandInReply StandInServer::get(const QString& apiPath, const QString& token) const {
  return exchange("GET", url(apiPath), {}, token);
}

StandInReply StandInServer::post(const QString& apiPath, const nlohmann::ordered_json& body,
                                 const QString& token) const {
  return send("POST", apiPath, body, token);
}

StandInReply StandInServer::send(const QByteArray& method, const QString& apiPath, const nlohmann::ordered_json& body,
                                 const QString& token) const {
  return exchange(method, url(apiPath), QByteArray::fromStdString(body.dump()), token);
}

// Sends the same body as a new record and as a change, and expects a 422 with the given message
// both times. The result is empty when all held, otherwise the faults joined as text, so a failed
// comparison shows what went wrong.
QString StandInServer::refusedToCreateAndChange(const QString& listPath, const char* listKey, const QString& recordPath,
                                                const QString& body, const QString& message,
                                                const QString& token) const {
  const QString before = jsonText(get(listPath, token).member(listKey));
  QStringList faults;
  const auto check = [&](const char* what, const StandInReply& reply) {
    if (reply.status != 422 || reply.text("message") != message)
      faults << QStringLiteral("%1: %2 %3").arg(QLatin1String(what)).arg(reply.status).arg(reply.text("message"));
  };
  // The list may be read with a query, but the record is posted to the bare path: "/items?page=2"
  // becomes "/items".
  check("POST", exchange("POST", url(listPath.section(QLatin1Char('?'), 0, 0)), body.toUtf8(), token));
  check("PUT", exchange("PUT", url(recordPath), body.toUtf8(), token));
  // Catches a refusal that changed the list all the same.
  if (jsonText(get(listPath, token).member(listKey)) != before) faults << QStringLiteral("the list changed");
  return faults.join(QStringLiteral("; "));
}

StandInReply StandInServer::exchange(const QByteArray& method, const QUrl& url, const QByteArray& body,
                                     const QString& token, int timeoutMs) {
  // A manager for each call, so no connection or cookie carries over to the next.
  QNetworkAccessManager manager;
  QNetworkRequest request(url);
  request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
  request.setRawHeader("Connection", "close");
  if (!token.isEmpty()) request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
  // Declared after the manager, so it is destroyed first; the manager would otherwise delete the
  // reply as its child and the pointer would delete it again.
  std::unique_ptr<QNetworkReply> reply(manager.sendCustomRequest(request, method, body));

  StandInReply out;
  const auto wake = [&](QEventLoop& loop) {
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
  };
  if (!waitFor([&] { return reply->isFinished(); }, wake, timeoutMs)) {
    reply->abort();
    return out;
  }
  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  // The status is there only if an HTTP reply came: a 404 or 500 counts as answered, a refused
  // connection does not.
  out.answered = status.isValid();
  out.status = status.toInt();
  out.headers = reply->rawHeaderPairs();
  out.body = reply->readAll();
  out.json = parsed(out.body);
  return out;
}

namespace {

// One reply at the start of bytes; how many bytes it took (0 while it is incomplete).
StandInReply replyAt(const QByteArray& bytes, bool headOnly, qsizetype* taken) {
  StandInReply out;
  *taken = 0;
  const qsizetype headEnd = bytes.indexOf("\r\n\r\n");
  if (headEnd < 0) return out;
  const QList<QByteArray> lines = bytes.first(headEnd).split('\n');
  const QList<QByteArray> statusLine = lines.value(0).trimmed().split(' ');
  out.status = statusLine.value(1).toInt();
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const qsizetype colon = lines[i].indexOf(':');
    if (colon > 0) out.headers.append({lines[i].first(colon).trimmed(), lines[i].sliced(colon + 1).trimmed()});
  }
  // A reply to HEAD may name a length yet carries no body, so waiting for one would run to the
  // time limit. Without the header the length is 0.
  const qsizetype length = headOnly ? 0 : out.header("Content-Length").toLongLong();
  // A fresh reply drops the status and headers read so far, so half a reply is not taken for a
  // whole one.
  if (bytes.size() < headEnd + 4 + length) return StandInReply();
  out.body = bytes.sliced(headEnd + 4, length);
  out.answered = out.status > 0;
  out.json = parsed(out.body);
  *taken = headEnd + 4 + length;
  return out;
}

}  // namespace

// Reads only after the connection has closed, so the request must lead the server to close it;
// otherwise the time runs out and an empty reply is returned.
StandInReply StandInServer::sendRaw(quint16 port, const QByteArray& request, int timeoutMs) {
  RawConnection connection(port, timeoutMs);
  connection.send(request);
  if (!connection.waitForClose(timeoutMs)) return {};
  qsizetype taken = 0;
  StandInReply out = replyAt(connection.received(), false, &taken);
  // Only the one reply, whole, and nothing after it.
  if (taken != connection.received().size()) out.answered = false;
  return out;
}

QByteArray StandInServer::rawRequest(const QByteArray& method, const QByteArray& target, const QByteArray& body,
                                     const QString& token, const QByteArray& moreHeaders) {
  QByteArray raw = method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n";
  if (!token.isEmpty()) raw += "Authorization: Bearer " + token.toUtf8() + "\r\n";
  // A null body sends no length at all, while an empty one that is not null sends "Content-Length:
  // 0".
  if (!body.isNull()) raw += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
  // The blank line follows directly, so each header in moreHeaders must bring its own line end.
  return raw + moreHeaders + "\r\n" + body;
}

RawConnection::RawConnection(quint16 port, int timeoutMs) {
  // Connected before the wake-ups of any wait, so the bytes are in received_ by the time a
  // condition is asked again.
  QObject::connect(&socket_, &QTcpSocket::readyRead, &socket_, [this] { received_ += socket_.readAll(); });
  socket_.connectToHost(QHostAddress::LocalHost, port);
  waitUntil([this] { return socket_.state() == QAbstractSocket::ConnectedState; }, timeoutMs);
}

void RawConnection::send(const QByteArray& bytes) { socket_.write(bytes); }

bool RawConnection::waitUntil(const std::function<bool()>& done, int timeoutMs) {
  const auto wake = [this](QEventLoop& loop) {
    QObject::connect(&socket_, &QTcpSocket::readyRead, &loop, &QEventLoop::quit);
    // A change of state wakes too, as a closed connection may bring no more bytes.
    QObject::connect(&socket_, &QTcpSocket::stateChanged, &loop, &QEventLoop::quit);
  };
  // The "::" is needed because the member waitFor hides the free function.
  return ::waitFor(done, wake, timeoutMs);
}

// A closed connection ends the wait early, so the text is looked for again. Nothing is removed:
// text found once is found again until nextReply takes it.
bool RawConnection::waitFor(QByteArrayView text, int timeoutMs) {
  return waitUntil([&] { return received_.contains(text) || !isOpen(); }, timeoutMs) && received_.contains(text);
}

StandInReply RawConnection::nextReply(int timeoutMs, bool headOnly) {
  qsizetype taken = 0;
  StandInReply out;
  waitUntil(
      [&] {
        // Read again from the start at each wake-up; taken stays 0 until the reply is whole.
        out = replyAt(received_, headOnly, &taken);
        return taken > 0 || (!isOpen() && socket_.bytesAvailable() == 0);
      },
      timeoutMs);
  // Takes off just this reply, so the bytes of a following one wait for the next call. An
  // incomplete reply is left in place.
  received_.remove(0, taken);
  return out;
}

bool RawConnection::waitForClose(int timeoutMs) {
  const bool closed = waitUntil([this] { return socket_.state() == QAbstractSocket::UnconnectedState; }, timeoutMs);
  // Picks up bytes the socket still holds after the close.
  received_ += socket_.readAll();
  return closed;
}

// Unless the test names a port, the program is told to pick a free one, which start() reads from
// its output.
StandInProcess::StandInProcess(QStringList arguments) : arguments_(std::move(arguments)) {
  if (!arguments_.contains(QStringLiteral("--port"))) arguments_ << QStringLiteral("--port") << QStringLiteral("0");
}

StandInProcess::~StandInProcess() { stop(); }

QString StandInProcess::binaryPath() {
  QString buildDir = qEnvironmentVariable("TENVALO_BUILD_DIR");
  if (buildDir.isEmpty())  // run by hand: the tests live in <build>/tests
    buildDir = QCoreApplication::applicationDirPath() + QStringLiteral("/..");
  return buildDir + QStringLiteral("/server/tenvalo-server");
}

bool StandInProcess::start(int timeoutMs) {
  static const QRegularExpression address(QStringLiteral("http://127\\.0\\.0\\.1:(\\d+)/api"));
  process_.setProgram(binaryPath());
  process_.setArguments(arguments_);
  process_.start();
  if (!process_.waitForStarted(timeoutMs)) return false;
  const auto lineRead = [&] {
    // Added up, as the line may come in pieces. A program that exits without printing one ends the
    // wait too.
    output_ += process_.readAllStandardOutput();
    return output_.contains('\n') || process_.state() == QProcess::NotRunning;
  };
  const auto wake = [&](QEventLoop& loop) {
    QObject::connect(&process_, &QProcess::readyReadStandardOutput, &loop, &QEventLoop::quit);
    QObject::connect(&process_, &QProcess::stateChanged, &loop, &QEventLoop::quit);
  };
  waitFor(lineRead, wake, timeoutMs);
  // Without a newline indexOf gives -1, so the line is empty, the port stays 0 and start() returns
  // false.
  startLine_ = QString::fromUtf8(output_.first(qMax<qsizetype>(0, output_.indexOf('\n'))));
  const auto match = address.match(startLine_);
  port_ = match.hasMatch() ? quint16(match.captured(1).toUInt()) : 0;
  return port_ != 0 && process_.state() == QProcess::Running;
}

// The state is asked first because waitForFinished returns false for a process that has already
// ended.
bool StandInProcess::waitForExit(int timeoutMs) {
  return process_.state() == QProcess::NotRunning || process_.waitForFinished(timeoutMs);
}

void StandInProcess::stop() {
  if (process_.state() == QProcess::NotRunning) return;
  // Asks the program to end and kills it only after the limit. The second wait lets it be gone
  // before the QProcess is destroyed.
  process_.terminate();
  if (!process_.waitForFinished(testenv::waitLimitMs)) {
    process_.kill();
    process_.waitForFinished(testenv::waitLimitMs);
  }
}

// Reading empties the buffer, so each call gives only what came since the last.
QString StandInProcess::standardError() { return QString::fromUtf8(process_.readAllStandardError()); }
