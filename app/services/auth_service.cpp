/*
 * Holds the signed-in session (token, user record and firm record) in memory, writes the token and
 * user record to preferences, and keeps a list of linked accounts there. init() reads the stored
 * session back and checks it with the server; login(), switchAccount() and refreshMe() parse the
 * whole reply before they touch the session, then emit changed(). Calls under the session's own
 * token go through the one client(), while calls with another token or none use a freshClient() of
 * their own. Tokens are plain in memory and pass through TokenProtection on their way to and from
 * preferences.
 */
#include "services/auth_service.h"

#include "core/async.h"
#include "services/token_protection.h"

#include <stdexcept>

namespace {
const QString kToken = QStringLiteral("auth_token");
const QString kUser = QStringLiteral("auth_user");
const QString kAccounts = QStringLiteral("linked_accounts");

// Throws a plain runtime_error, not an ApiException, so init() and login() handle a malformed
// record in their general catch branch.
const Json& requireObject(const Json& v, const char* what) {
  if (!v.is_object()) throw std::runtime_error(what);
  return v;
}

// Returns a copy, so the record outlives the reply it came from. Only null counts as no firm.
std::optional<Json> firmOf(const Json& reply) {
  const Json& firm = json::member(reply, "firm");
  if (firm.is_null()) return std::nullopt;
  return firm;
}

QString labelFor(const std::optional<Json>& firm, const QString& fullName) {
  if (firm && json::isPresent(*firm, "name")) return json::text(*firm, "name");
  return fullName;
}

void removeById(Json& list, const Json& id) {
  // Ids are compared as text, and the key is taken before the list is replaced. Every entry with
  // that id goes, duplicates included, and the rest keep their order.
  const QString key = json::text(id);
  Json kept = Json::array();
  for (const auto& entry : list)
    if (json::text(entry, "id") != key) kept.push_back(entry);
  list = std::move(kept);
}

// Builds an entry in the shape the linked list uses. The token is still plain here;
// storeAccounts() protects it on the way out.
Json account(qint64 id, const QString& username, const QString& label, const QString& token) {
  Json a = Json::object();
  a["id"] = id;
  a["username"] = username.toStdString();
  a["label"] = label.toStdString();
  a["token"] = token.toStdString();
  return a;
}
}  // namespace

AuthUser AuthUser::fromJson(const Json& user) {
  requireObject(user, "kullanıcı bilgisi okunamadı");
  AuthUser u;
  // An id that cannot be read becomes 0, whereas firmId below stays empty, which linkAccount()
  // relies on to refuse an account without a firm.
  u.id = json::integer(user, "id").value_or(0);
  u.username = json::text(user, "username");
  u.fullName = json::text(user, "full_name");
  u.roleLabel = json::text(user, "role_label");
  u.firmId = json::integer(user, "firm_id");
  return u;
}

AuthService::AuthService(Preferences preferences, QString baseUrl, int timeoutMs, QObject* parent)
    : QObject(parent), preferences_(std::move(preferences)), baseUrl_(std::move(baseUrl)), timeoutMs_(timeoutMs) {}

AuthService::~AuthService() = default;

ApiClient& AuthService::client() {
  if (!client_) client_ = std::make_unique<ApiClient>(token_, baseUrl_, timeoutMs_);
  // The client is kept between calls but the token can change through login, logout or a switch,
  // so it is set again on each use.
  client_->setToken(token_);
  return *client_;
}

// The caller must keep the returned client alive until its reply is in: a request whose client is
// destroyed ends with ApiTexts::noConnection.
std::unique_ptr<ApiClient> AuthService::freshClient(std::optional<QString> token) const {
  return std::make_unique<ApiClient>(std::move(token), baseUrl_, timeoutMs_);
}

// --- store -------------------------------------------------------------------------------------

void AuthService::storeToken(const QString& token) {
  // When protection fails, the token stored earlier is removed too, so a restart cannot bring back
  // a previous session. The current one goes on in memory only.
  if (const auto protectedToken = TokenProtection::protect(token))
    preferences_.setString(kToken, *protectedToken);
  else
    preferences_.remove(kToken);  // never in the clear
}

std::optional<QString> AuthService::storedToken() {
  const auto stored = preferences_.getString(kToken);
  if (!stored) return std::nullopt;
  auto plain = TokenProtection::unprotect(*stored);
  // A token that cannot be unprotected is deleted, so later starts find none instead of failing on
  // it again.
  if (!plain) preferences_.remove(kToken);
  return plain;
}

// Returns the list with plain tokens. A missing entry, broken JSON or a value that is not an array
// gives an empty list.
Json AuthService::storedAccounts() {
  Json out = Json::array();
  const auto stored = preferences_.getString(kAccounts);
  if (!stored) return out;
  const auto list = json::parse(stored->toUtf8());
  if (!list || !list->is_array()) return out;
  bool dropped = false;
  for (const auto& entry : *list) {
    if (!entry.is_object()) continue;
    Json copy = entry;
    const auto plain = TokenProtection::unprotect(json::text(entry, "token"));
    if (!plain) {
      dropped = true;  // a token we cannot read counts as absent
      continue;
    }
    copy["token"] = plain->toStdString();
    out.push_back(std::move(copy));
  }
  // Written back only when a token was unreadable: of three entries with one unreadable, two are
  // returned and two stay stored.
  if (dropped) storeAccounts(out);
  return out;
}

void AuthService::storeAccounts(const Json& accounts) {
  Json out = Json::array();
  for (const auto& entry : accounts) {
    // The copy takes the protected token, so the caller's list keeps its plain ones;
    // savedAccounts() returns that list after storing it.
    Json copy = entry;
    const auto protectedToken = TokenProtection::protect(json::text(entry, "token"));
    // An entry whose token cannot be protected is left out of the stored list but stays in the
    // caller's.
    if (!protectedToken) continue;
    copy["token"] = protectedToken->toStdString();
    out.push_back(std::move(copy));
  }
  preferences_.setString(kAccounts, QString::fromUtf8(json::dump(out)));
}

std::optional<Json> AuthService::storedUser() const {
  const auto stored = preferences_.getString(kUser);
  if (!stored) return std::nullopt;
  auto user = json::parse(stored->toUtf8());
  if (!user || !user->is_object()) return std::nullopt;
  return user;
}

// --- operations --------------------------------------------------------------------------------

QCoro::Task<void> AuthService::init() {
  token_ = storedToken();
  const auto storedUser = preferences_.getString(kUser);
  bool rejected = false;
  if (token_ && storedUser) {
    try {
      const auto parsed = json::parse(storedUser->toUtf8());
      // The stored user is set before the server is asked, so it remains when the server cannot be
      // reached. Broken JSON becomes a null value here, which fromJson() rejects, ending in
      // restoreFailed.
      user_ = AuthUser::fromJson(parsed ? *parsed : Json());
      const Json reply = co_await guarded(this, client().get(this, QStringLiteral("/auth/me")));
      const Json& userJson = json::member(reply, "user");
      user_ = AuthUser::fromJson(userJson);
      firm_ = firmOf(reply);
      preferences_.setString(kUser, QString::fromUtf8(json::dump(userJson)));
    } catch (const ApiException& e) {
      // Only a 401 means the server refused the token. Any other failure, including one with no
      // status at all, keeps the token and user and just sets the error.
      if (e.statusCode == 401)
        rejected = true;
      else
        error_ = AuthTexts::restoreUnreachable;
    } catch (const std::exception&) {
      error_ = AuthTexts::restoreFailed;
    }
  }
  // The sign-out waits until here because C++ does not allow co_await inside a catch handler. It
  // is local only, as the server has already refused the token, and logout() emits changed()
  // itself.
  if (rejected) {
    loading_ = false;  // the gate shows the sign-in screen once logout notifies
    co_await logout(true);
    co_return;
  }
  loading_ = false;
  emit changed();
}

QCoro::Task<bool> AuthService::login(QString username, QString password) {
  error_.reset();
  emit changed();
  try {
    auto fresh = freshClient();
    Json body = Json::object();
    // The name is trimmed but the password is sent exactly as typed, since spaces can be part of
    // it.
    body["username"] = username.trimmed().toStdString();
    body["password"] = password.toStdString();
    const Json reply = co_await guarded(this, fresh->post(QStringLiteral("/auth/login"), body));
    const Json& tokenJson = json::member(reply, "token");
    const Json& userJson = json::member(reply, "user");
    AuthUser user = AuthUser::fromJson(userJson);
    if (tokenJson.is_null()) throw std::runtime_error("yanıtta oturum anahtarı yok");
    // Nothing changes until the whole reply has been read.
    token_ = json::text(tokenJson);
    user_ = std::move(user);
    firm_ = firmOf(reply);
    storeToken(*token_);
    preferences_.setString(kUser, QString::fromUtf8(json::dump(userJson)));
    emit changed();
    co_return true;
  } catch (const ApiException& e) {
    // An ApiException already carries text meant for the user; other exceptions get a prefix. This
    // handler must come first, because ApiException derives from std::exception.
    error_ = e.message;
  } catch (const std::exception& e) {
    error_ = AuthTexts::connectionErrorPrefix + QString::fromUtf8(e.what());
  }
  emit changed();
  co_return false;
}

QCoro::Task<void> AuthService::logout(bool localOnly) {
  // Taken before user_ is reset, because the linked list is cleaned up by this id further down.
  const std::optional<qint64> userId = user_ ? std::optional<qint64>(user_->id) : std::nullopt;
  if (!localOnly && token_) {
    // The token is dropped here whatever the server answers.
    try {
      co_await guarded(this, client().post(QStringLiteral("/auth/logout")));
    } catch (const std::exception&) {
    }
  }
  token_.reset();
  user_.reset();
  firm_.reset();
  // Skipped when no list was ever stored, so signing out does not create an empty one.
  if (preferences_.getString(kAccounts)) {
    Json accounts = storedAccounts();
    if (userId) removeById(accounts, *userId);
    storeAccounts(accounts);
  }
  preferences_.remove(kToken);
  preferences_.remove(kUser);
  emit changed();
}

// Any failure, even a 401, leaves both memory and preferences untouched; unlike init(), this never
// signs the user out.
QCoro::Task<void> AuthService::refreshMe() {
  if (!token_) co_return;
  try {
    const Json reply = co_await guarded(this, client().get(this, QStringLiteral("/auth/me")));
    const Json& userJson = json::member(reply, "user");
    AuthUser user = AuthUser::fromJson(userJson);
    user_ = std::move(user);
    firm_ = firmOf(reply);
    preferences_.setString(kUser, QString::fromUtf8(json::dump(userJson)));
    emit changed();
  } catch (const std::exception&) {
    // The session stays as it was; the next refresh tries again.
  }
}

void AuthService::refreshFromUserJson(const Json& user) {
  // Called from views' slots: a value that is no user record changes nothing instead of throwing.
  if (!user.is_object()) return;
  // Only the user record is replaced; firm_ and the token stay as they are.
  user_ = AuthUser::fromJson(user);
  preferences_.setString(kUser, QString::fromUtf8(json::dump(user)));
  emit changed();
}

// The client is passed as a coroutine parameter, not a capture, so the coroutine's frame owns it
// until the request ends, even after the lambda and the calling method are gone.
void AuthService::revokeDetached(std::unique_ptr<ApiClient> client) {
  // The reply does not matter: a token the server no longer knows is revoked too.
  startDetached([](std::unique_ptr<ApiClient> c) -> QCoro::Task<void> {
    try {
      co_await c->post(QStringLiteral("/auth/logout"));
    } catch (const std::exception&) {
    }
  }(std::move(client)));
}

// Checks the password by a real sign-in under the current user's name, leaving the session's own
// token alone. False also covers a failed connection, so it means "not confirmed" and not
// necessarily "wrong".
QCoro::Task<bool> AuthService::verifyPassword(QString password) {
  if (!user_ || password.isEmpty()) co_return false;
  try {
    auto fresh = freshClient();
    Json body = Json::object();
    body["username"] = user_->username.toStdString();
    body["password"] = password.toStdString();
    const Json reply = co_await guarded(this, fresh->post(QStringLiteral("/auth/login"), body));
    // The probe's own session is not wanted: end it at once.
    if (json::isPresent(reply, "token")) revokeDetached(freshClient(json::text(reply, "token")));
    co_return true;
  } catch (const std::exception&) {
    co_return false;
  }
}

// More than a read: the signed-in account's entry is rebuilt from the live session and stored. It
// moves to the end, so with A signed in, [A, B] becomes [B, A].
Json AuthService::savedAccounts() {
  Json accounts = storedAccounts();
  if (user_ && token_) {
    removeById(accounts, user_->id);
    accounts.push_back(account(user_->id, user_->username, labelFor(firm_, user_->fullName), *token_));
    storeAccounts(accounts);
  }
  return accounts;
}

// Failures reach the caller as exceptions, and error_ is not set. The current session is not
// changed.
QCoro::Task<void> AuthService::linkAccount(QString username, QString password) {
  auto fresh = freshClient();
  Json body = Json::object();
  body["username"] = username.trimmed().toStdString();
  body["password"] = password.toStdString();
  const Json reply = co_await guarded(this, fresh->post(QStringLiteral("/auth/login"), body));
  // The sign-in opened a session on the server; one that this machine will not keep is ended at
  // once, as the lock's probe does, so no session is left that nobody holds.
  const QString token = json::text(reply, "token");
  // Captures by reference, which holds because it is only called within this coroutine while reply
  // and token are alive.
  const auto endFreshSession = [&] {
    if (json::isPresent(reply, "token")) revokeDetached(freshClient(token));
  };
  std::optional<AuthUser> linked;
  try {
    linked = AuthUser::fromJson(json::member(reply, "user"));
  } catch (const std::exception&) {
    endFreshSession();
    throw;
  }
  if (!linked->firmId) {
    endFreshSession();
    throw ApiException(AuthTexts::businessAccountRequired);
  }
  // Read after the await, so changes made to the list during the request are included.
  Json accounts = savedAccounts();
  if (user_ && token_ && linked->id == user_->id) {
    // The signed-in account: its entry keeps the token of the session in use.
    endFreshSession();
    co_return;
  }
  // An account linked before takes the new session; the one its entry held is ended.
  for (const auto& entry : accounts) {
    const QString held = json::text(entry, "token");
    // For account 7 holding token "a" and a new token "b", "a" is ended. If the server handed back
    // "a" again, ending it would kill the session about to be stored.
    if (json::text(entry, "id") == QString::number(linked->id) && !held.isEmpty() && held != token)
      revokeDetached(freshClient(held));
  }
  // Must follow the loop above, which needs the old entry's token.
  removeById(accounts, linked->id);
  accounts.push_back(account(linked->id, linked->username, labelFor(firmOf(reply), linked->fullName), token));
  storeAccounts(accounts);
}

QCoro::Task<void> AuthService::unlinkAccount(LinkedAccount entry) {
  // The active account is refused before any request, since the logout below would end the session
  // in use.
  if (user_ && json::text(entry, "id") == QString::number(user_->id))
    throw ApiException(AuthTexts::activeAccountUnlink);
  try {
    auto fresh = freshClient(json::text(entry, "token"));
    co_await guarded(this, fresh->post(QStringLiteral("/auth/logout")));
  } catch (const std::exception&) {
    // The account leaves this machine even when the server cannot be told.
  }
  // The list is read again after the await, and the entry is removed by id, so other accounts'
  // changes made meanwhile are kept.
  Json accounts = savedAccounts();
  removeById(accounts, json::member(entry, "id"));
  storeAccounts(accounts);
}

QCoro::Task<void> AuthService::switchAccount(LinkedAccount entry) {
  const QString token = json::text(entry, "token");
  auto fresh = freshClient(token);
  // Asks the server under the entry's token first. A refused token or malformed user throws out of
  // here with the current session intact.
  const Json reply = co_await guarded(this, fresh->get(this, QStringLiteral("/auth/me")));
  const Json& userJson = json::member(reply, "user");
  AuthUser user = AuthUser::fromJson(userJson);
  storeToken(token);
  preferences_.setString(kUser, QString::fromUtf8(json::dump(userJson)));
  // From here client() sends the new token. The session left behind is not ended on the server.
  token_ = token;
  user_ = std::move(user);
  // A reply without a business record leaves the session without one.
  const Json& firm = json::member(reply, "firm");
  // Stricter than firmOf(): anything but an object counts as no firm.
  firm_ = firm.is_object() ? std::optional<Json>(firm) : std::nullopt;
  emit changed();
}
