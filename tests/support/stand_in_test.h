#pragma once

// What the stand-in server's tests share: a fresh server on a free loopback port with the demo
// salon's owner and the second business (Kuzey Klinik) signed in, and the calls they make as the
// salon. A test class derives from QObject and this, and starts the server in init or initTestCase.

#include "support/stand_in_server.h"

#include <memory>

namespace tenvalo::server {
class Database;
}

class StandInTest {
 protected:
  enum class SignIn { both, none };

  // A new server with its own fresh database; the sessions unless told otherwise.
  void startServer(SignIn signIn = SignIn::both, const StandInServer::Options& options = {});
  void stopServer();
  // Sessions of both businesses, for a test that sets the server up before it signs in.
  void signIn();

  // A request under /api with the body as it is sent, as the salon unless a token is given; for
  // bodies no JSON value holds and for the methods beside GET and POST.
  StandInReply call(const QByteArray& method, const QString& path, const QByteArray& body = {},
                    const QString& token = {}) const;
  // The same with header lines of its own ("Name: value\r\n" each) beside the session's.
  StandInReply callWithHeaders(const QByteArray& method, const QString& path, const QByteArray& body,
                               const QByteArray& headerLines, const QString& token = {}) const;
  // The same with one Idempotency-Key.
  StandInReply keyed(const QByteArray& method, const QString& path, const QByteArray& body, const QByteArray& key,
                     const QString& token = {}) const;
  // The same with a JSON body, as the salon.
  StandInReply send(const QByteArray& method, const QString& path,
                    const nlohmann::ordered_json& body = nlohmann::ordered_json::object()) const;

  // A sign-in through the route, as the login screen sends it.
  StandInReply login(const QString& username, const QString& password) const;

  // The test mode's faults: one more (its settings as JSON text), and all of them cleared.
  StandInReply addFault(const QByteArray& settings) const;
  StandInReply clearFaults() const;

  std::unique_ptr<StandInServer> server_;
  QString demo_;    // the demo salon's owner
  QString clinic_;  // the second business's owner
};

// The number of rows in a table of the server's database.
qint64 rowCount(tenvalo::server::Database& db, const char* table);
// The same for each of the tables, in their order: what a request wrote, or must not have.
QList<qint64> rowCounts(tenvalo::server::Database& db, const QStringList& tables);

// A refusal: an answer with the status and the envelope of success false with a message, the given
// one unless none is given. It checks with QTest's macros, so a failure ends it, not its caller.
void verifyRefused(const StandInReply& reply, int status, const QString& message = {});
