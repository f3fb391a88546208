/*
 * Builds the bodies the account forms send and the texts the account page shows, as plain
 * functions that keep no state. Stored records arrive as optionals and pass through one helper, so
 * an absent user or business reads like an empty record and the usual fallback texts apply.
 */
#include "core/session/account_forms.h"

#include "core/server_time.h"

namespace AccountForms {

namespace {

const Json& recordOf(const std::optional<Json>& record) {
  // A static empty value lets the function return a reference in both cases; a local one would
  // dangle. With a record present the reference points into the caller's optional and lives only
  // as long as that.
  static const Json none;
  return record ? *record : none;
}

}  // namespace

std::optional<Json> passwordChange(const QString& current, const QString& fresh, const QString& repeat) {
  if (fresh != repeat) return std::nullopt;
  Json body = Json::object();
  body["current_password"] = json::str(current);
  body["new_password"] = json::str(fresh);
  return body;
}

Json profile(const QString& fullName, const QString& email, const QString& phone) {
  Json body = Json::object();
  body["full_name"] = json::str(fullName.trimmed());
  body["email"] = json::str(email.trimmed());
  body["phone"] = json::str(phone.trimmed());
  return body;
}

ProfileFields profileFields(const std::optional<Json>& storedUser) {
  const Json& user = recordOf(storedUser);
  return {json::text(user, "full_name"), json::text(user, "email"), json::text(user, "phone")};
}

const QList<SocialLink>& socialLinks() {
  static const QList<SocialLink> links{
      {QStringLiteral("photo_camera"), QStringLiteral("Instagram")},
      {QStringLiteral("facebook"), QStringLiteral("Facebook")},
      {QStringLiteral("music_note"), QStringLiteral("TikTok")},
      {QStringLiteral("play_circle"), QStringLiteral("YouTube")},
  };
  return links;
}

QString noteTitle(const Json& note) {
  const QString title = json::text(note, "title");
  return title.isEmpty() ? QStringLiteral("Not") : title;
}

QString noteSubtitle(const Json& note) {
  // The zone is dropped, not converted: "2024-05-01T09:30:00Z" shows as "01.05.2024 09:30".
  const auto written = parseServerDateTime(json::text(note, "created_at"));
  const QString when = written ? written->toString(QStringLiteral("dd.MM.yyyy HH:mm")) : QString();
  // The line break stays even when the moment does not read, so the note's text still starts on
  // the second line.
  return when + QLatin1Char('\n') + json::text(note, "body");
}

QString firmTitle(const std::optional<Json>& firm) {
  const QString name = json::text(recordOf(firm), "name");
  return name.isEmpty() ? QStringLiteral("İşletme") : name;
}

QString firmSubtitle(const std::optional<Json>& firm) {
  const QString city = json::text(recordOf(firm), "city");
  // The separator belongs to the city, so a business without one shows no trailing dot.
  return city.isEmpty() ? QStringLiteral("Aktif işletme") : QStringLiteral("Aktif işletme · ") + city;
}

}  // namespace AccountForms
