/*
 * Signs users in and out and tells a caller who is signed in. A login finds the user by name,
 * checks the password against the stored hash, creates a session and answers with its token next
 * to the user and firm records. The other two calls work on a session that already stands: one
 * reads both records again, the other revokes the presented token. The table list at the end holds
 * the SQL for the firms, users and sessions behind these calls.
 */
#include "routes/routes.h"
#include "server.h"
#include "store/records.h"
#include "store/schema.h"
#include "store/sessions.h"

namespace tenvalo::server {

namespace {

// What refusals call the members of this area's bodies.
const FieldLabels signInFields = {
    {"username", "Kullanıcı adı"},
    {"password", "Şifre"},
};

// Used both for an unknown username and for a wrong password, so the answer does not tell which
// usernames exist.
const QString wrongCredentials = QStringLiteral("Kullanıcı adı veya şifre hatalı");

Reply login(Request& req) {
  const Body body = req.body(signInFields);
  const QString username = body.text("username").trimmed();
  // Taken untrimmed, unlike the username: a space can be part of a password.
  const QString password = body.text("password");
  if (username.isEmpty() || password.isEmpty())
    throw ApiError(status::invalid, QStringLiteral("Kullanıcı adı ve şifre girin."));

  // The fourth column is 1 when a passive staff row points to this user; a user without a staff
  // row gets 0 and may sign in. The username column is NOCASE, so "ADMIN" finds "admin".
  auto row = req.db().first(QStringLiteral("SELECT id, password_hash, firm_id, EXISTS (SELECT 1 FROM staff"
                                           "   WHERE staff.user_id = users.id AND staff.is_active = 0)"
                                           " FROM users WHERE username = :u"),
                            {{":u", username}});
  // An unknown user goes to checkPassword as nullopt instead of being refused here. The code after
  // the check dereferences row untested, so it counts on false for nullopt.
  const std::optional<QString> storedHash = row ? std::optional<QString>(row->value(1).toString()) : std::nullopt;
  if (!req.server().checkPassword(storedHash, password)) throw ApiError(status::unauthorized, wrongCredentials);

  // Told only to one who knows the password: the login of a passive staff member.
  if (row->value(3).toLongLong() == 1)
    throw ApiError(status::forbidden, QStringLiteral("Bu kullanıcı pasife alınmış. İşletme yöneticinize başvurun."));
  const qint64 userId = row->value(0).toLongLong();
  // A null firm_id must stay none: toLongLong would turn it into firm 0.
  const std::optional<qint64> firmId =
      row->value(2).isNull() ? std::nullopt : std::optional<qint64>(row->value(2).toLongLong());
  const QString token = req.server().sessions().create(req.db(), userId, req.server().now());
  return ok({{"token", utf8(token)}, {"user", userJson(req.db(), userId)}, {"firm", firmJson(req.db(), firmId)}},
            QStringLiteral("Giriş başarılı"));
}

Reply me(Request& req) {
  const Auth& auth = req.auth();
  return ok({{"user", userJson(req.db(), auth.userId)}, {"firm", firmJson(req.db(), auth.firmId)}});
}

// Ends the presented session only; the router has accepted it first.
Reply logout(Request& req) {
  req.server().sessions().revoke(req.db(), *req.bearerToken());
  return ok({}, QStringLiteral("Çıkış yapıldı"));
}

}  // namespace

void registerAuthRoutes(Router& router) {
  // Verifying the password runs on the hashing threads, so sign-ins never hold up other calls.
  router.post(QStringLiteral("/api/auth/login"), login, {.access = Access::open, .lane = Lane::hashing});
  // Neither handler may become open: me reads the request's Auth and logout dereferences the
  // bearer token.
  router.get(QStringLiteral("/api/auth/me"), me);
  router.post(QStringLiteral("/api/auth/logout"), logout);
}

// The businesses, their users and the users' sessions.
QStringList authTables() {
  // Deleting a firm cascades to its users and through them to their sessions. firm_id may be null,
  // for a user outside any firm. email is unique but nullable: many users can have null, only one
  // an empty text.
  return {
      QStringLiteral("CREATE TABLE firms ("
                     " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                     " name TEXT NOT NULL,"
                     " city TEXT NOT NULL DEFAULT '',"
                     " phone TEXT NOT NULL DEFAULT '',"
                     " email TEXT NOT NULL DEFAULT '',"
                     " address TEXT NOT NULL DEFAULT '',"
                     " sms_credit INTEGER NOT NULL DEFAULT 0,"
                     " whatsapp_credit INTEGER,"
                     " whatsapp_connected INTEGER NOT NULL DEFAULT 0,"
                     " created_at TEXT NOT NULL DEFAULT " TENVALO_LOCAL_NOW ")"),
      QStringLiteral("CREATE TABLE users ("
                     " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                     " firm_id INTEGER REFERENCES firms(id) ON DELETE CASCADE,"
                     " username TEXT NOT NULL UNIQUE COLLATE NOCASE,"
                     " password_hash TEXT NOT NULL,"
                     " full_name TEXT NOT NULL DEFAULT '',"
                     " role TEXT NOT NULL DEFAULT 'staff',"
                     " role_label TEXT NOT NULL DEFAULT '',"
                     " email TEXT UNIQUE COLLATE NOCASE,"
                     " phone TEXT NOT NULL DEFAULT '',"
                     " created_at TEXT NOT NULL DEFAULT " TENVALO_LOCAL_NOW ")"),
      QStringLiteral("CREATE INDEX users_firm ON users(firm_id)"),
      // Times of sessions and resets are seconds since the epoch: they are compared, never shown.
      QStringLiteral("CREATE TABLE sessions ("
                     " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                     " token_hash TEXT NOT NULL UNIQUE,"
                     " user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,"
                     " created_at INTEGER NOT NULL,"
                     " expires_at INTEGER NOT NULL,"
                     " revoked INTEGER NOT NULL DEFAULT 0)"),
      QStringLiteral("CREATE INDEX sessions_user ON sessions(user_id)"),
  };
}

}  // namespace tenvalo::server
