#pragma once

#include <QString>

#include <exception>
#include <optional>

// A failed server call: a Turkish text for the user and the reply's HTTP status when one came.
class ApiException : public std::exception {
 public:
  explicit ApiException(QString message, std::optional<int> statusCode = std::nullopt)
      : message(std::move(message)), statusCode(statusCode), utf8_(this->message.toUtf8()) {}

  const char* what() const noexcept override { return utf8_.constData(); }

  QString message;
  std::optional<int> statusCode;

 private:
  QByteArray utf8_;
};

namespace ApiTexts {
inline const QString timeout = QStringLiteral(
    "Sunucu zamanında yanıt vermedi. İşlemin kaydedilip kaydedilmediğini kontrol ederek tekrar deneyin.");
inline const QString noConnection = QStringLiteral("Bağlantı kurulamadı. İnternet bağlantınızı kontrol edin.");
inline const QString unreadable = QStringLiteral("Sunucu yanıtı okunamadı");
inline const QString failed = QStringLiteral("İşlem başarısız");
// The configured server address is not an http or https address.
inline const QString badAddress =
    QStringLiteral("Sunucu adresi geçersiz: yalnızca http ve https adresleri kullanılabilir.");
}  // namespace ApiTexts
