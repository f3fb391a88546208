/*
 * Keeps user sessions as database rows that are found again by hashing the presented token, so
 * tokenHash must give the same result for the same token. Revoking sets a flag and leaves the row
 * in place; findSession tests that flag and the expiry in one query, so a revoked token finds
 * nothing from the next lookup on.
 */
#include "sessions.h"

#include "database.h"
#include "security.h"

namespace tenvalo::server {

QString createSession(Database& db, qint64 userId, qint64 now) {
  const QString token = newToken();
  db.insert(
      QStringLiteral("INSERT INTO sessions (token_hash, user_id, created_at, expires_at)"
                     " VALUES (:hash, :user, :now, :expires)"),
      {{":hash", tokenHash(token)}, {":user", userId}, {":now", now}, {":expires", now + sessionLifetimeSeconds}});
  return token;
}

std::optional<Auth> findSession(Database& db, const QString& token, qint64 now) {
  const QString hash = tokenHash(token);
  // The comparison is strict: at exactly expires_at the session is over. The inner join also drops
  // a session whose user row is gone.
  auto row = db.first(QStringLiteral("SELECT users.id, users.firm_id FROM sessions"
                                     " JOIN users ON users.id = sessions.user_id"
                                     " WHERE sessions.token_hash = :hash AND sessions.revoked = 0"
                                     " AND sessions.expires_at > :now"),
                      {{":hash", hash}, {":now", now}});
  if (!row) return std::nullopt;
  Auth auth;
  auth.userId = row->value(0).toLongLong();
  // toLongLong would turn a NULL firm_id into 0, so firmId is left untouched for a user without a
  // firm.
  if (!row->value(1).isNull()) auth.firmId = row->value(1).toLongLong();
  auth.tokenHash = hash;
  return auth;
}

void revokeSession(Database& db, const QString& token) {
  db.exec(QStringLiteral("UPDATE sessions SET revoked = 1 WHERE token_hash = :hash"), {{":hash", tokenHash(token)}});
}

void revokeUserSessions(Database& db, qint64 userId) {
  db.exec(QStringLiteral("UPDATE sessions SET revoked = 1 WHERE user_id = :user"), {{":user", userId}});
}

}  // namespace tenvalo::server
