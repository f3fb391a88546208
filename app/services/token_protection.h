// Tokens at rest: protected for the current user before they are written, unprotected when read.
#pragma once

#include <QString>

#include <optional>

namespace TokenProtection {

// "v1:" + base64 of the protected bytes. Absent only when protection itself is unavailable.
std::optional<QString> protect(const QString& plain);
// Absent for a value that cannot be unprotected (another user, a damaged or clear value).
std::optional<QString> unprotect(const QString& stored);

// Linux keeps a random per-user key in a 0600 file; tests point it elsewhere.
void setKeyFilePath(const QString& path);

}  // namespace TokenProtection
