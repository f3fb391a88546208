#include "http/router.h"
#include "routes/routes.h"
#include "server.h"
#include "store/records.h"
#include "store/security.h"
#include "store/sessions.h"

#include <QRegularExpression>

namespace tenvalo::server {

namespace {

// What refusals call the members of this area's bodies.
const FieldLabels accountFields = {
    {"current_password", "Mevcut şifre"},
    {"new_password", "Yeni şifre"},
    {"full_name", "Ad soyad"},
    {"email", "E-posta"},
    {"phone", "Telefon"},
};

constexpr qsizetype longestName = 120;
constexpr qsizetype longestEmail = 254;
constexpr qsizetype longestPhone = 30;

// The signed-in user changes their own password: the current one is checked first. The other
// sessions of the user end; the one that asked stays.
Reply changePassword(Request& req) {
  const Auth auth = req.auth();
  const Body body = req.body(accountFields);
  const QString current = body.textOr("current_password");
  const QString fresh = body.textOr("new_password");
  if (current.isEmpty()) throw ApiError(status::invalid, QStringLiteral("Mevcut şifrenizi girin."));

  auto row = req.db().first(QStringLiteral("SELECT password_hash FROM users WHERE id = :id"), {{":id", auth.userId}});
  const std::optional<QString> stored = row ? std::optional<QString>(row->value(0).toString()) : std::nullopt;
  if (!req.server().checkPassword(stored, current))
    throw ApiError(status::invalid, QStringLiteral("Mevcut şifre hatalı."));
  if (const auto refused = newPasswordRefusal(fresh)) throw ApiError(status::invalid, *refused);
  if (fresh == current)
    throw ApiError(status::invalid, QStringLiteral("Yeni şifre mevcut şifreden farklı olmalıdır."));

  const QString hash = req.server().hashPassword(fresh);
  req.db().transaction([&] {
    req.db().exec(QStringLiteral("UPDATE users SET password_hash = :hash WHERE id = :id"),
                  {{":hash", hash}, {":id", auth.userId}});
    req.db().exec(QStringLiteral("UPDATE sessions SET revoked = 1 WHERE user_id = :id AND token_hash <> :kept"),
                  {{":id", auth.userId}, {":kept", auth.tokenHash}});
  });
  // Once committed: the sessions held in memory are read again, so the revoked ones are refused.
  req.server().sessions().forgetUser(auth.userId);
  return ok({}, QStringLiteral("Şifreniz güncellendi."));
}

bool plausibleEmail(const QString& email) {
  static const QRegularExpression shape(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
  return shape.match(email).hasMatch();
}

bool plausiblePhone(const QString& phone) {
  static const QRegularExpression shape(QStringLiteral("^[0-9+() -]*$"));
  return shape.match(phone).hasMatch();
}

// The signed-in user's own name, e-mail and phone; a member left out keeps its value. The reply
// holds the whole user record.
Reply updateProfile(Request& req) {
  const Auth auth = req.auth();
  const Body body = req.body(accountFields);
  const std::optional<QString> fullName = body.optionalText("full_name");
  const std::optional<QString> email = body.optionalText("email");
  const std::optional<QString> phone = body.optionalText("phone");

  const QString name = fullName.value_or(QString()).trimmed();
  if (fullName && name.isEmpty()) throw ApiError(status::invalid, QStringLiteral("Ad soyad boş olamaz."));
  if (name.size() > longestName)
    throw ApiError(status::invalid, QStringLiteral("Ad soyad en fazla %1 karakter olabilir.").arg(longestName));
  const QString mail = email.value_or(QString()).trimmed();
  if (!mail.isEmpty() && (mail.size() > longestEmail || !plausibleEmail(mail)))
    throw ApiError(status::invalid, QStringLiteral("Geçerli bir e-posta adresi girin."));
  const QString number = phone.value_or(QString()).trimmed();
  if (number.size() > longestPhone || !plausiblePhone(number))
    throw ApiError(status::invalid, QStringLiteral("Geçerli bir telefon numarası girin."));

  Database& db = req.db();
  db.transaction([&] {
    if (!mail.isEmpty() && db.first(QStringLiteral("SELECT 1 FROM users WHERE email = :email AND id <> :id"),
                                    {{":email", mail}, {":id", auth.userId}}))
      throw ApiError(status::invalid, QStringLiteral("Bu e-posta adresi başka bir hesapta kayıtlı."));
    if (fullName)
      db.exec(QStringLiteral("UPDATE users SET full_name = :name WHERE id = :id"), {{":name", name}, {":id", auth.userId}});
    // No address is kept as null, so two users without one do not collide.
    if (email)
      db.exec(QStringLiteral("UPDATE users SET email = :email WHERE id = :id"),
              {{":email", mail.isEmpty() ? QVariant() : QVariant(mail)}, {":id", auth.userId}});
    if (phone)
      db.exec(QStringLiteral("UPDATE users SET phone = :phone WHERE id = :id"), {{":phone", number}, {":id", auth.userId}});
  });
  return ok({{"user", userJson(db, auth.userId)}}, QStringLiteral("Hesap güncellendi"));
}

}  // namespace

void registerAccountRoutes(Router& router) {
  // Checking and hashing passwords runs on the hashing threads, so it never holds up other calls.
  router.post(QStringLiteral("/api/auth/change-password"), changePassword, {.lane = Lane::hashing});
  router.put(QStringLiteral("/api/auth/profile"), updateProfile);
}

}  // namespace tenvalo::server
