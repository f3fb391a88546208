#pragma once

#include "router.h"

namespace tenvalo::server {

class Database;

inline constexpr qint64 sessionLifetimeSeconds = 30 * 24 * 60 * 60;

// Issues a token for the user; only its hash is stored.
QString createSession(Database& db, qint64 userId, qint64 now);
// The session of a token that is known, not revoked and not expired at now.
std::optional<Auth> findSession(Database& db, const QString& token, qint64 now);
void revokeSession(Database& db, const QString& token);
void revokeUserSessions(Database& db, qint64 userId);

}  // namespace tenvalo::server
