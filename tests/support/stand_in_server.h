#pragma once

// The real stand-in server for tests: in this process on a free loopback port (StandInServer), or
// as a child process (StandInProcess). Both start with a fresh database.

#include "support/wait_limit.h"

#include <server.h>

#include <QList>
#include <QPair>
#include <QProcess>
#include <QTcpSocket>
#include <QUrl>

#include <nlohmann/json.hpp>

#include <functional>
#include <initializer_list>
#include <memory>

// One HTTP exchange as a test sees it.
struct StandInReply {
  bool answered = false;  // false: no complete reply (refused, broken, timed out)
  int status = 0;
  QList<QPair<QByteArray, QByteArray>> headers;
  QByteArray body;
  nlohmann::ordered_json json;  // the body parsed, or discarded when it is not JSON

  QByteArray header(QByteArrayView name) const;  // case-insensitive; empty when absent
  // A member of the reply object; null when it is missing or the reply is no object.
  nlohmann::ordered_json member(const char* key) const;
  QString text(const char* key) const;    // a text member as QString; empty when it is not text
  QString dumped(const char* key) const;  // the member's JSON text: "true", "null", "{...}"
  // A refusal envelope: "success" the literal false and a non-empty "message" text.
  bool refused() const;
};

// JSON text of a value, for QCOMPARE (json values themselves do not compare well in QTest).
QString jsonText(const nlohmann::ordered_json& value);
// The named members of a record in the order named; a missing one reads "<missing>", so a
// comparison of jsonText(picked(...)) shows both absence and null.
nlohmann::ordered_json picked(const nlohmann::ordered_json& record, std::initializer_list<const char*> keys);
// One member of every entry of a list, joined with "|": texts as they are, other values as JSON text.
QString column(const nlohmann::ordered_json& list, const char* key);
inline QString column(const StandInReply& reply, const char* list, const char* key) {
  return column(reply.member(list), key);
}
// A path with a query, each value percent-encoded as the app's client sends it.
QString withQuery(const QString& path, const QList<QPair<QString, QString>>& items);
// A body with one member set, as JSON text: a row of a table of refused bodies.
QString withMember(nlohmann::ordered_json body, const char* key, nlohmann::ordered_json value);

// "GET", "POST", ... for a route's method.
QByteArray methodName(tenvalo::server::Router::Method method);
// A route as the router lists it: "PUT /api/notes/<id>".
QString routeName(const tenvalo::server::Router::Route& route);

class StandInServer {
 public:
  struct Options {
    bool testMode = true;
    bool seedDemo = true;
    QString databasePath = QStringLiteral(":memory:");
    tenvalo::server::HttpLimits limits = {};
  };

  StandInServer();
  explicit StandInServer(const Options& options);
  ~StandInServer();

  tenvalo::server::Server& server() { return *server_; }
  quint16 port() const { return server_->port(); }
  QString baseUrl() const { return server_->apiBaseUrl(); }  // http://127.0.0.1:<port>/api
  QUrl url(const QString& apiPath) const;                    // baseUrl() + "/auth/me"
  QUrl rootUrl(const QString& path) const;                   // for the /__test/ routes

  const std::vector<tenvalo::server::LoggedRequest>& requests() const;
  void clearRequests();
  QString tokenFor(const QString& username);  // a signed-in session without HTTP

  // JSON calls under /api; a token adds the bearer header.
  StandInReply get(const QString& apiPath, const QString& token = {}) const;
  StandInReply post(const QString& apiPath, const nlohmann::ordered_json& body, const QString& token = {}) const;
  // Any method with a JSON body: PUT, DELETE and the like.
  StandInReply send(const QByteArray& method, const QString& apiPath,
                    const nlohmann::ordered_json& body = nlohmann::ordered_json::object(),
                    const QString& token = {}) const;

  // A body that both a create (POST to the list's path) and a change (PUT to recordPath) refuse with
  // 422 and message, the list (member listKey of GET listPath, whose query only the GET sends) left
  // as it was. Empty when so, otherwise what went wrong, for QVERIFY2.
  QString refusedToCreateAndChange(const QString& listPath, const char* listKey, const QString& recordPath,
                                   const QString& body, const QString& message, const QString& token) const;

  // One request through QNetworkAccessManager, waited for on the event loop, so the in-process
  // server keeps answering meanwhile. Sends the headers the app sends.
  static StandInReply exchange(const QByteArray& method, const QUrl& url, const QByteArray& body = {},
                               const QString& token = {}, int timeoutMs = testenv::waitLimitMs);
  // Raw bytes on a new connection, for requests no HTTP client would send; the reply is what
  // arrived until the server closed the connection.
  static StandInReply sendRaw(quint16 port, const QByteArray& request, int timeoutMs = testenv::waitLimitMs);
  // The bytes of a request as the app sends it: JSON content type, Content-Length when there is a
  // body, the bearer token when given, then any further header lines ("Name: value\r\n").
  static QByteArray rawRequest(const QByteArray& method, const QByteArray& target, const QByteArray& body = {},
                               const QString& token = {}, const QByteArray& moreHeaders = {});

 private:
  std::unique_ptr<tenvalo::server::Server> server_;
};

// One connection driven step by step, for what happens between the bytes of an exchange.
class RawConnection {
 public:
  explicit RawConnection(quint16 port, int timeoutMs = testenv::waitLimitMs);  // connected on return, unless it failed

  void send(const QByteArray& bytes);
  // Waits until the bytes received contain text; false when the time is up or the server closed.
  bool waitFor(QByteArrayView text, int timeoutMs = testenv::waitLimitMs);
  // Waits for the next whole reply (by its Content-Length; headOnly for HEAD) and takes it off
  // what was received; a reply with answered false when none came.
  StandInReply nextReply(int timeoutMs = testenv::waitLimitMs, bool headOnly = false);
  // Waits until the server has closed the connection.
  bool waitForClose(int timeoutMs = testenv::waitLimitMs);
  bool isOpen() const { return socket_.state() == QAbstractSocket::ConnectedState; }
  QByteArray received() const { return received_; }  // not yet taken by nextReply

 private:
  bool waitUntil(const std::function<bool()>& done, int timeoutMs);

  QTcpSocket socket_;
  QByteArray received_;
};

// tenvalo-server as a child process; the binary is $TENVALO_BUILD_DIR/server/tenvalo-server.
class StandInProcess {
 public:
  // "--port 0" is added unless the arguments name a port.
  explicit StandInProcess(QStringList arguments = {QStringLiteral("--test-mode"), QStringLiteral("--seed"),
                                                   QStringLiteral("demo"), QStringLiteral("--db"),
                                                   QStringLiteral(":memory:")});
  ~StandInProcess();  // stops the process

  void setEnvironment(const QProcessEnvironment& environment) { process_.setProcessEnvironment(environment); }
  // Waits for the start line; false when the process ended or stayed silent.
  bool start(int timeoutMs = testenv::waitLimitMs);
  bool waitForExit(int timeoutMs = testenv::waitLimitMs);
  void stop();

  quint16 port() const { return port_; }
  QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1/api").arg(port_); }
  QString startLine() const { return startLine_; }
  int exitCode() const { return process_.exitCode(); }
  qint64 processId() const { return process_.processId(); }
  QString standardError();

  static QString binaryPath();

 private:
  QStringList arguments_;
  QProcess process_;
  QByteArray output_;
  QString startLine_;
  quint16 port_ = 0;
};
