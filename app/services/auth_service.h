// The sign-in session for the whole app: token, user, business record, linked accounts.
#pragma once

#include "core/json.h"
#include "services/api_client.h"
#include "services/auth_user.h"
#include "services/preferences.h"

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

// A business account kept on this machine: {"id", "username", "label", "token"}; tokens plain in memory.
using LinkedAccount = Json;

namespace AuthTexts {
inline const QString restoreUnreachable =
    QStringLiteral("Sunucuya ulaşılamadı. Oturumunuz korundu; bağlantınızı kontrol edin.");
inline const QString restoreFailed =
    QStringLiteral("Bağlantı kurulamadı. Oturumunuz korundu; tekrar deneyebilirsiniz.");
inline const QString connectionErrorPrefix = QStringLiteral("Bağlantı hatası: ");
inline const QString businessAccountRequired = QStringLiteral("İşletme hesabıyla giriş yapın.");
inline const QString activeAccountUnlink = QStringLiteral("Aktif hesaptan çıkmak için Çıkış yap seçeneğini kullanın.");
}  // namespace AuthTexts

class AuthService : public QObject {
  Q_OBJECT
 public:
  // baseUrl and timeoutMs are for tests; the app uses AppConfig::apiBaseUrl and 25 s.
  explicit AuthService(Preferences preferences = Preferences(), QString baseUrl = {},
                       int timeoutMs = ApiClient::kDefaultTimeoutMs, QObject* parent = nullptr);
  ~AuthService() override;

  // The shared client, carrying the current token.
  ApiClient& client();
  // A client of its own for one or two calls (sign-in, reset, account switch).
  std::unique_ptr<ApiClient> freshClient(std::optional<QString> token = std::nullopt) const;

  QCoro::Task<void> init();
  QCoro::Task<bool> login(QString username, QString password);
  QCoro::Task<void> logout(bool localOnly = false);
  QCoro::Task<void> refreshMe();
  void refreshFromUserJson(const Json& user);
  QCoro::Task<bool> verifyPassword(QString password);
  Json savedAccounts();
  QCoro::Task<void> linkAccount(QString username, QString password);
  QCoro::Task<void> unlinkAccount(LinkedAccount account);
  QCoro::Task<void> switchAccount(LinkedAccount account);

  const std::optional<AuthUser>& user() const { return user_; }
  const std::optional<QString>& token() const { return token_; }
  const std::optional<Json>& firm() const { return firm_; }
  bool loading() const { return loading_; }
  const std::optional<QString>& error() const { return error_; }
  bool signedIn() const { return token_ && user_; }
  // The server's user record as last stored, with all its members (e-mail and phone too); none
  // when nothing readable is stored.
  std::optional<Json> storedUser() const;

  Preferences& preferences() { return preferences_; }

 signals:
  void changed();

 private:
  void storeToken(const QString& token);
  std::optional<QString> storedToken();
  Json storedAccounts();
  void storeAccounts(const Json& accounts);
  static void revokeDetached(std::unique_ptr<ApiClient> client);

  Preferences preferences_;
  QString baseUrl_;
  int timeoutMs_;
  std::unique_ptr<ApiClient> client_;
  std::optional<AuthUser> user_;
  std::optional<QString> token_;
  std::optional<Json> firm_;
  bool loading_ = true;
  std::optional<QString> error_;
};
