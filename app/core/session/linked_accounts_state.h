// The linked-accounts page's decisions: how a stored account reads as a row and what its button says.
#pragma once

#include "core/json.h"

#include <QString>

#include <optional>

namespace LinkedAccountsTexts {
inline const QString active = QStringLiteral("Aktif");
inline const QString switchTo = QStringLiteral("Geçiş yap");
}  // namespace LinkedAccountsTexts

class LinkedAccountsScreenState {
 public:
  // The entry is the signed-in account: its "id" is the user's id.
  static bool isSignedIn(const Json& entry, std::optional<qint64> userId);
  // "Aktif" for the signed-in account, "Geçiş yap" for the others.
  static QString actionText(const Json& entry, std::optional<qint64> userId);
  // The row's title: its label, or its user name when an entry has no label.
  static QString title(const Json& entry);
  static QString subtitle(const Json& entry) { return json::text(entry, "username"); }

  Json accounts = Json::array();
  std::optional<QString> error;
  bool busy = false;
};
