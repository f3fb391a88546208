/*
 * Lets a user who cannot sign in set a new password through two open POST calls. The first makes a
 * token and stores its hash with the user and an expiry time; the second hashes the token it is
 * given, finds that row, checks it and replaces the password. The password_resets table carries
 * the state from one call to the other. Using one token spends all of the user's tokens and
 * revokes the user's sessions.
 */
#include "routes/routes.h"
#include "server.h"
#include "store/schema.h"
#include "store/security.h"
#include "store/sessions.h"

namespace tenvalo::server {

namespace {

// What refusals call the members of this area's bodies.
const FieldLabels resetFields = {
    {"email", "E-posta"},
    {"token", "Sıfırlama bağlantısı"},
    {"password", "Yeni şifre"},
};

// One hour, in seconds like the server clock it is added to.
constexpr qint64 resetLifetimeSeconds = 60 * 60;

Reply requestReset(Request& req) {
  const QString email = req.body(resetFields).text("email").trimmed();
  if (email.isEmpty() || !email.contains(QLatin1Char('@')))
    throw ApiError(status::invalid, QStringLiteral("Geçerli bir e-posta adresi girin."));

  // The same answer whether or not the address is known, so it tells nobody who has an account.
  ordered_json payload = ordered_json::object();
  if (auto user = req.db().first(QStringLiteral("SELECT id FROM users WHERE email = :email"), {{":email", email}})) {
    const QString token = newToken();
    const qint64 now = req.server().now();
    // Only the hash is stored, so the table by itself does not yield a usable token. Earlier rows
    // of the same user are left alone here and stay usable until they expire or one of them is
    // used.
    req.db().insert(QStringLiteral("INSERT INTO password_resets (token_hash, user_id, created_at, expires_at)"
                                   " VALUES (:hash, :user, :now, :expires)"),
                    {{":hash", tokenHash(token)},
                     {":user", user->value(0).toLongLong()},
                     {":now", now},
                     {":expires", now + resetLifetimeSeconds}});
    // Stands in for the e-mail: only a test set-up hands the token back.
    if (req.server().testMode()) payload["test_token"] = utf8(token);
  }
  return ok(payload, QStringLiteral("E-posta adresi kayıtlıysa şifre yenileme bağlantısı gönderildi."));
}

Reply completeReset(Request& req) {
  const Body body = req.body(resetFields);
  const QString token = body.text("token").trimmed();
  const QString password = body.text("password");

  auto reset = req.db().first(QStringLiteral("SELECT id, user_id, expires_at, used FROM password_resets"
                                             " WHERE token_hash = :hash"),
                              {{":hash", tokenHash(token)}});
  // An empty token has already been hashed and looked up by now; it is refused here whatever the
  // lookup found.
  if (token.isEmpty() || !reset) throw ApiError(status::invalid, QStringLiteral("Şifre yenileme bağlantısı geçersiz."));
  if (reset->value(3).toInt() != 0)
    throw ApiError(status::invalid, QStringLiteral("Bu şifre yenileme bağlantısı daha önce kullanıldı."));
  // The end is exclusive: a link made at 1000 expires at 4600, so it still works at 4599 and is
  // refused at 4600.
  if (reset->value(2).toLongLong() <= req.server().now())
    throw ApiError(status::invalid,
                   QStringLiteral("Şifre yenileme bağlantısının süresi dolmuş. Yeni bir bağlantı isteyin."));
  if (const auto refused = newPasswordRefusal(password)) throw ApiError(status::invalid, *refused);

  const qint64 userId = reset->value(1).toLongLong();
  // Hashed before the transaction starts, so that the transaction holds nothing but the writes.
  const QString hash = req.server().hashPassword(password);
  req.db().transaction([&] {
    req.db().exec(QStringLiteral("UPDATE users SET password_hash = :hash WHERE id = :user"),
                  {{":hash", hash}, {":user", userId}});
    // Every open link of the user ends with the first one used, and so do the sessions.
    req.db().exec(QStringLiteral("UPDATE password_resets SET used = 1 WHERE user_id = :user"), {{":user", userId}});
    req.server().sessions().revokeUser(req.db(), userId);
  });
  // Runs after the transaction has returned, so it follows the stored revocation and is not
  // reached if the writes throw.
  req.server().sessions().forgetUser(userId);
  return ok({}, QStringLiteral("Şifreniz yenilendi. Yeni şifrenizle giriş yapabilirsiniz."));
}

}  // namespace

void registerPasswordResetRoutes(Router& router) {
  router.post(QStringLiteral("/api/password-reset/request"), requestReset, openRoute);
  // This route takes the hashing lane because completeReset calls hashPassword, which requestReset
  // does not.
  router.post(QStringLiteral("/api/password-reset/complete"), completeReset, {.access = Access::open, .lane = Lane::hashing});
}

// The unique token_hash means a lookup finds at most one row, and the index on user_id serves the
// update that marks all of a user's rows used.
QStringList passwordResetTables() {
  return {
      // Times are seconds since the epoch, as those of sessions.
      QStringLiteral("CREATE TABLE password_resets ("
                     " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                     " token_hash TEXT NOT NULL UNIQUE,"
                     " user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,"
                     " created_at INTEGER NOT NULL,"
                     " expires_at INTEGER NOT NULL,"
                     " used INTEGER NOT NULL DEFAULT 0)"),
      QStringLiteral("CREATE INDEX password_resets_user ON password_resets(user_id)"),
  };
}

}  // namespace tenvalo::server
