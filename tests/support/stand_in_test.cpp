/*
 * Runs a test's requests against an in-process server, as one of two signed-in businesses. Each
 * request goes through server_, so startServer has to come first, and stopServer drops both tokens
 * along with the server. An empty token falls back to demo_ in call, callWithHeaders and keyed,
 * while login and the fault calls send none. The free functions check a refusal and count rows
 * straight in the database.
 */
#include "support/stand_in_test.h"

#include <store/database.h>

#include <QTest>

void StandInTest::startServer(SignIn signIn, const StandInServer::Options& options) {
  server_ = std::make_unique<StandInServer>(options);
  // The parameter hides the method of the same name, so the call needs this->.
  if (signIn == SignIn::both) this->signIn();
}

void StandInTest::stopServer() {
  server_.reset();
  demo_.clear();
  clinic_.clear();
}

void StandInTest::signIn() {
  demo_ = server_->tokenFor(QStringLiteral("demo"));
  clinic_ = server_->tokenFor(QStringLiteral("kuzey"));
}

StandInReply StandInTest::call(const QByteArray& method, const QString& path, const QByteArray& body,
                               const QString& token) const {
  // An empty token means demo_, so after a sign-in this cannot send an anonymous request. With
  // SignIn::none demo_ is itself empty, and the request goes out without a session.
  return StandInServer::exchange(method, server_->url(path), body, token.isEmpty() ? demo_ : token);
}

StandInReply StandInTest::callWithHeaders(const QByteArray& method, const QString& path, const QByteArray& body,
                                          const QByteArray& headerLines, const QString& token) const {
  // sendRaw reads until the server closes the connection, hence the added "Connection: close". The
  // target is written out by hand here, so "/notes" has to become "/api/notes", which url() does
  // for call.
  return StandInServer::sendRaw(
      server_->port(), StandInServer::rawRequest(method, "/api" + path.toUtf8(), body, token.isEmpty() ? demo_ : token,
                                                 headerLines + "Connection: close\r\n"));
}

StandInReply StandInTest::keyed(const QByteArray& method, const QString& path, const QByteArray& body,
                                const QByteArray& key, const QString& token) const {
  return callWithHeaders(method, path, body, "Idempotency-Key: " + key + "\r\n", token);
}

StandInReply StandInTest::send(const QByteArray& method, const QString& path,
                               const nlohmann::ordered_json& body) const {
  return server_->send(method, path, body, demo_);
}

StandInReply StandInTest::login(const QString& username, const QString& password) const {
  return server_->post(QStringLiteral("/auth/login"),
                       {{"username", username.toStdString()}, {"password", password.toStdString()}});
}

StandInReply StandInTest::addFault(const QByteArray& settings) const {
  return StandInServer::exchange("POST", server_->rootUrl(QStringLiteral("/__test/fault")), settings);
}

StandInReply StandInTest::clearFaults() const {
  return StandInServer::exchange("DELETE", server_->rootUrl(QStringLiteral("/__test/fault")));
}

void verifyRefused(const StandInReply& reply, int status, const QString& message) {
  QVERIFY(reply.answered);
  QCOMPARE(reply.status, status);
  QVERIFY2(reply.refused(), reply.body.constData());
  // Tests for null, not empty: the default argument skips the comparison, while an empty literal
  // is still compared with the reply's message.
  if (!message.isNull()) QCOMPARE(reply.text("message"), message);
}

qint64 rowCount(tenvalo::server::Database& db, const char* table) {
  // COUNT(*) gives one row even for an empty table, so there is a first row to read. The table
  // name becomes part of the SQL text, as a bound value cannot name a table.
  return db.first(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table))->value(0).toLongLong();
}

QList<qint64> rowCounts(tenvalo::server::Database& db, const QStringList& tables) {
  QList<qint64> counts;
  for (const QString& table : tables) counts << rowCount(db, table.toUtf8().constData());
  return counts;
}
