/*
 * Decides how a stored account reads as a row, with the button text following from the signed-in
 * check.
 */
#include "core/session/linked_accounts_state.h"

bool LinkedAccountsScreenState::isSignedIn(const Json& entry, std::optional<qint64> userId) {
  // The user id is tested first, so without a user no entry counts as active.
  return userId && json::integer(entry, "id") == *userId;
}

QString LinkedAccountsScreenState::actionText(const Json& entry, std::optional<qint64> userId) {
  return isSignedIn(entry, userId) ? LinkedAccountsTexts::active : LinkedAccountsTexts::switchTo;
}

QString LinkedAccountsScreenState::title(const Json& entry) {
  const QString label = json::text(entry, "label");
  return label.isEmpty() ? json::text(entry, "username") : label;
}
