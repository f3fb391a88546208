/*
 * Issues, finds and revokes session tokens, with the sessions table as the record and a map in
 * front of it. A lookup tries the map under a shared lock, then queries with no lock held and
 * offers the row to the map. A revocation writes the table first, then drops entries and moves the
 * generation on under the exclusive lock.
 */
#include "store/sessions.h"

#include "store/database.h"
#include "store/security.h"

#include <mutex>

namespace tenvalo::server {

namespace {

constexpr qsizetype mostKeptSessions = 10000;

Auth authOf(qint64 userId, std::optional<qint64> firmId, const QString& hash) {
  Auth auth;
  auth.userId = userId;
  auth.firmId = firmId;
  auth.tokenHash = hash;
  return auth;
}

}  // namespace

void SessionStore::remember(const QString& hash, const Entry& entry, quint64 generation) {
  std::unique_lock lock(mutex_);
  // A revocation since the caller's miss has changed the number, so the row may be stale and is
  // not kept.
  if (generation != generation_) return;
  // A full map is emptied whole; the dropped sessions are read from the table again at their next
  // use.
  if (entries_.size() >= mostKeptSessions) entries_.clear();
  entries_.insert(hash, entry);
}

QString SessionStore::create(Database& db, qint64 userId, qint64 now) {
  const QString token = newToken();
  const QString hash = tokenHash(token);
  const qint64 expires = now + sessionLifetimeSeconds;
  // The map is left alone here: the first lookup of the token fills it.
  db.insert(
      QStringLiteral("INSERT INTO sessions (token_hash, user_id, created_at, expires_at)"
                     " VALUES (:hash, :user, :now, :expires)"),
      {{":hash", hash}, {":user", userId}, {":now", now}, {":expires", expires}});
  return token;
}

std::optional<Auth> SessionStore::find(Database& db, const QString& token, qint64 now) {
  return findHashed(db, tokenHash(token), now);
}

std::optional<Auth> SessionStore::findHashed(Database& db, const QString& hash, qint64 now) {
  quint64 generation = 0;
  {
    std::shared_lock lock(mutex_);
    const auto it = entries_.constFind(hash);
    if (it != entries_.constEnd()) {
      // A session is over at the very second it expires. Its entry stays and keeps answering
      // without a query.
      if (it->expiresAt <= now) return std::nullopt;
      return authOf(it->userId, it->firmId, hash);
    }
    // Read under the same lock as the miss and before the query, so a revocation during the query
    // is noticed.
    generation = generation_;
  }
  auto row = db.first(QStringLiteral("SELECT users.id, users.firm_id, sessions.expires_at FROM sessions"
                                     " JOIN users ON users.id = sessions.user_id"
                                     " WHERE sessions.token_hash = :hash AND sessions.revoked = 0"),
                      {{":hash", hash}});
  if (!row) return std::nullopt;
  // A null firm_id stays absent instead of becoming firm 0.
  const Entry entry{row->value(0).toLongLong(),
                    row->value(1).isNull() ? std::nullopt : std::optional<qint64>(row->value(1).toLongLong()),
                    row->value(2).toLongLong()};
  remember(hash, entry, generation);
  if (entry.expiresAt <= now) return std::nullopt;
  return authOf(entry.userId, entry.firmId, hash);
}

void SessionStore::revoke(Database& db, const QString& token) {
  const QString hash = tokenHash(token);
  // In the other order, a lookup between the two steps could put the unrevoked row back into the
  // map.
  db.exec(QStringLiteral("UPDATE sessions SET revoked = 1 WHERE token_hash = :hash"), {{":hash", hash}});
  std::unique_lock lock(mutex_);
  entries_.remove(hash);
  ++generation_;
}

void SessionStore::revokeUser(Database& db, qint64 userId) {
  db.exec(QStringLiteral("UPDATE sessions SET revoked = 1 WHERE user_id = :user"), {{":user", userId}});
  forgetUser(userId);
}

void SessionStore::forgetUser(qint64 userId) {
  std::unique_lock lock(mutex_);
  entries_.removeIf([userId](const QHash<QString, Entry>::iterator& it) { return it->userId == userId; });
  // Moves on even if no entry matched, as a lookup for this user may still be waiting to store its
  // row.
  ++generation_;
}

void SessionStore::clear() {
  std::unique_lock lock(mutex_);
  entries_.clear();
  ++generation_;
}

}  // namespace tenvalo::server
