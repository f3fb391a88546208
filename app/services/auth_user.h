#pragma once

#include "core/json.h"

#include <QString>

#include <optional>

// The signed-in user as the server describes it.
struct AuthUser {
  qint64 id = 0;
  QString username;
  QString fullName;
  QString roleLabel;
  std::optional<qint64> firmId;  // present for a business account

  // Throws std::runtime_error when the value is not an object.
  static AuthUser fromJson(const Json& user);
};
