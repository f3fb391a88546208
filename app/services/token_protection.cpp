/*
 * Turns a token into text fit for storing and back, with the protection chosen at build time:
 * DPAPI on Windows, libsodium's secretbox with a key file elsewhere. Both give kPrefix followed by
 * base64, and unprotect() checks the prefix, the base64 and then the protection, returning nothing
 * at the first failure. With the key file, protect() may create the key through userKey(), while
 * unprotect() only reads it.
 */
#include "services/token_protection.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#ifdef _WIN32
#include "services/dpapi_protect.h"
#else
#include <sodium.h>
#endif

namespace TokenProtection {

namespace {
const QString kPrefix = QStringLiteral("v1:");
}

#ifdef _WIN32

// DPAPI needs no key file from the app, so the path is ignored here.
void setKeyFilePath(const QString&) {}

std::optional<QString> protect(const QString& plain) {
  const QByteArray bytes = plain.toUtf8();
  const auto blob = dpapiProtect(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
  if (!blob) return std::nullopt;
  return kPrefix + QString::fromLatin1(QByteArray(blob->data(), static_cast<qsizetype>(blob->size())).toBase64());
}

std::optional<QString> unprotect(const QString& stored) {
  if (!stored.startsWith(kPrefix)) return std::nullopt;
  const auto decoded =
      QByteArray::fromBase64Encoding(stored.mid(kPrefix.size()).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) return std::nullopt;
  const QByteArray& blob = decoded.decoded;
  const auto plain = dpapiUnprotect(std::string_view(blob.constData(), static_cast<size_t>(blob.size())));
  if (!plain) return std::nullopt;
  return QString::fromUtf8(plain->data(), static_cast<qsizetype>(plain->size()));
}

#else

namespace {

QString& keyFileOverride() {
  static QString path;
  return path;
}

QString keyFilePath() {
  if (!keyFileOverride().isEmpty()) return keyFileOverride();
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         QStringLiteral("/Quillon/Tenvalo/token.key");
}

// The per-user key, made on first use; absent when it can be neither read nor made.
std::optional<QByteArray> userKey(bool create) {
  // sodium_init() returns 1 when the library is already initialised, so only a negative result is
  // a failure.
  if (sodium_init() < 0) return std::nullopt;
  const QString path = keyFilePath();
  QFile file(path);
  if (file.open(QIODevice::ReadOnly)) {
    const QByteArray key = file.readAll();
    // A key of the wrong length counts as none. When creating, a new key takes its place, and
    // values protected under an earlier key can no longer be opened.
    if (key.size() == crypto_secretbox_KEYBYTES) return key;
    if (!create) return std::nullopt;
  }
  if (!create) return std::nullopt;
  QDir().mkpath(QFileInfo(path).absolutePath());
  QByteArray key(crypto_secretbox_KEYBYTES, Qt::Uninitialized);
  randombytes_buf(key.data(), static_cast<size_t>(key.size()));
  QSaveFile out(path);
  if (!out.open(QIODevice::WriteOnly)) return std::nullopt;
  // Narrowed to the owner before the key bytes are written, not only after the commit.
  out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  out.write(key);
  if (!out.commit()) return std::nullopt;
  QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  return key;
}

}  // namespace

void setKeyFilePath(const QString& path) { keyFileOverride() = path; }

std::optional<QString> protect(const QString& plain) {
  const auto key = userKey(true);
  if (!key) return std::nullopt;
  const QByteArray message = plain.toUtf8();
  // One buffer holds the nonce, then the MAC and ciphertext: a 100-byte token takes 24 + 16 + 100
  // = 140 bytes, or 188 characters of base64.
  QByteArray box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + message.size(), Qt::Uninitialized);
  auto* nonce = reinterpret_cast<unsigned char*>(box.data());
  // A nonce must not repeat under the same key, so each call draws a new one; the same token
  // therefore gives different text each time.
  randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
  crypto_secretbox_easy(
      nonce + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char*>(message.constData()),
      static_cast<unsigned long long>(message.size()), nonce, reinterpret_cast<const unsigned char*>(key->constData()));
  return kPrefix + QString::fromLatin1(box.toBase64());
}

std::optional<QString> unprotect(const QString& stored) {
  if (!stored.startsWith(kPrefix)) return std::nullopt;
  const auto box =
      QByteArray::fromBase64Encoding(stored.mid(kPrefix.size()).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  // The length check also keeps the plain size below from going negative: 140 bytes leave 116
  // after the nonce and 100 after the MAC.
  if (!box || box.decoded.size() < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) return std::nullopt;
  const auto key = userKey(false);
  if (!key) return std::nullopt;
  const auto* nonce = reinterpret_cast<const unsigned char*>(box.decoded.constData());
  const qsizetype cipherSize = box.decoded.size() - crypto_secretbox_NONCEBYTES;
  QByteArray plain(cipherSize - crypto_secretbox_MACBYTES, Qt::Uninitialized);
  // The MAC is verified here, so a wrong key or altered bytes give nothing instead of garbled
  // text.
  if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()), nonce + crypto_secretbox_NONCEBYTES,
                                 static_cast<unsigned long long>(cipherSize), nonce,
                                 reinterpret_cast<const unsigned char*>(key->constData())) != 0)
    return std::nullopt;
  return QString::fromUtf8(plain);
}

#endif

}  // namespace TokenProtection
