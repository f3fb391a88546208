// The account page's decisions: its sections, what the password and profile forms send, what
// the profile form starts with, and how a note and the active business read.
#pragma once

#include "core/action_key.h"
#include "core/json.h"

#include <QList>
#include <QString>

#include <optional>

enum class AccountSection { account, notes, changeFirm, changePassword, social };

namespace AccountTexts {
inline const QString passwordsDiffer = QStringLiteral("Yeni şifreler eşleşmiyor");
inline const QString passwordChanged = QStringLiteral("Şifre güncellendi");
inline const QString profileSaved = QStringLiteral("Hesap güncellendi");
inline const QString noNotes = QStringLiteral("Henüz not yok.");
}  // namespace AccountTexts

// The notes section: the notes of the last load and "Not Ekle"'s send.
struct AccountNotesState {
  Json notes = Json::array();
  bool loading = true;
  bool adding = false;  // from "Not Ekle" until its dialog closed without a note or the note was sent
  // The key of a new note's POST: made when the note first sends and kept while its outcome is
  // unknown, so the same note sent again after a time-out is made once.
  ActionKey addKey;
};

namespace AccountForms {

// The body of POST /auth/change-password with both passwords exactly as typed; none when the two
// new ones differ in any way (nothing is sent then).
std::optional<Json> passwordChange(const QString& current, const QString& fresh, const QString& repeat);

// The body of PUT /auth/profile: the three texts, each trimmed.
Json profile(const QString& fullName, const QString& email, const QString& phone);

// What the profile form starts with: the stored user's name, e-mail and phone (empty without a user),
// so a save of the name alone keeps the other two.
struct ProfileFields {
  QString fullName;
  QString email;
  QString phone;
};
ProfileFields profileFields(const std::optional<Json>& storedUser);

// One link of the social section: the icon, the platform and what a tap says.
struct SocialLink {
  QString icon;
  QString name;
  QString notice() const { return name + QStringLiteral(" bağlantısı yakında eklenecek"); }
};
const QList<SocialLink>& socialLinks();

// A note's row: its title (or "Not"), and the moment it was written ("dd.MM.yyyy HH:mm", empty when
// it does not read) over its text.
QString noteTitle(const Json& note);
QString noteSubtitle(const Json& note);

// The active business's row: its name (or "İşletme") and "Aktif işletme" with its city when it has one.
QString firmTitle(const std::optional<Json>& firm);
QString firmSubtitle(const std::optional<Json>& firm);

}  // namespace AccountForms
