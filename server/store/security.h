#pragma once

#include <QString>

#include <optional>

namespace tenvalo::server {

// Interactive for real use; Minimal (still argon2id) keeps test servers fast.
enum class HashCost { Interactive, Minimal };

// argon2id in libsodium's self-describing string form.
QString hashPassword(const QString& password, HashCost cost);
bool verifyPassword(const QString& storedHash, const QString& password);

// New passwords (a reset, a change) have at least this many characters.
inline constexpr qsizetype minimumPasswordLength = 10;
// Why a new password is refused, or nothing when it may be used.
std::optional<QString> newPasswordRefusal(const QString& password);

// A temporary password of a new login: 12 characters (letters and digits that are not easily taken for
// one another) from the system's random source.
QString newTemporaryPassword();

// 256 random bits as base64url without padding.
QString newToken();
// What the database keeps of a token: BLAKE2b-256 of its text, as hex.
QString tokenHash(const QString& token);

}  // namespace tenvalo::server
