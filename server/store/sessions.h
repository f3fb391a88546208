#pragma once

#include "http/router.h"

#include <QHash>

#include <shared_mutex>

namespace tenvalo::server {

class Database;

inline constexpr qint64 sessionLifetimeSeconds = 30 * 24 * 60 * 60;

// The session tokens: stored hashed in the sessions table, and kept in memory in front of it so a
// call with a known token needs no query. Every revocation goes through here and takes effect at
// once, on every thread.
class SessionStore {
 public:
  // Issues a token for the user; only its hash is stored.
  QString create(Database& db, qint64 userId, qint64 now);
  // The session of a token that is known, not revoked and not expired at now.
  std::optional<Auth> find(Database& db, const QString& token, qint64 now);
  // The same by the token's hash (tokenHash).
  std::optional<Auth> findHashed(Database& db, const QString& hash, qint64 now);
  void revoke(Database& db, const QString& token);
  // Inside a transaction, call forgetUser once it has committed: until then another thread may
  // still read the session as it was.
  void revokeUser(Database& db, qint64 userId);
  void forgetUser(qint64 userId);
  void clear();

 private:
  struct Entry {
    qint64 userId;
    std::optional<qint64> firmId;
    qint64 expiresAt;
  };
  void remember(const QString& hash, const Entry& entry, quint64 generation);

  std::shared_mutex mutex_;
  QHash<QString, Entry> entries_;
  quint64 generation_ = 0;  // moves on with every revocation, so a read that raced one is not kept
};

}  // namespace tenvalo::server
