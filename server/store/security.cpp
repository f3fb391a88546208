/*
 * Makes and checks login secrets with libsodium: password hashes, temporary passwords, and tokens
 * with their digests. Functions that call the library first make sure it is initialised, and they
 * share no other state. A password hash is salted and can only be verified, while a token's digest
 * is the same each time and can serve as a lookup key.
 */
#include "store/security.h"

#include <QByteArray>
#include <QList>

#include <sodium.h>

#include <stdexcept>

namespace tenvalo::server {

namespace {

void ensureSodium() {
  // The static is initialised once, even when several threads arrive together; a later call only
  // reads the result.
  static const bool ready = sodium_init() >= 0;
  if (!ready) throw std::runtime_error("libsodium cannot be initialised");
}

}  // namespace

// An emoji held as two UTF-16 units counts once, so nine of them are refused although size() gives
// 18.
std::optional<QString> newPasswordRefusal(const QString& password) {
  // Characters, not UTF-16 units.
  if (password.toUcs4().size() < minimumPasswordLength)
    return QStringLiteral("Yeni şifre en az %1 karakter olmalıdır.").arg(minimumPasswordLength);
  return std::nullopt;
}

QString hashPassword(const QString& password, HashCost cost) {
  ensureSodium();
  const QByteArray plain = password.toUtf8();
  const bool minimal = cost == HashCost::Minimal;
  char out[crypto_pwhash_STRBYTES];
  // The salt and the cost limits are written into the result, so equal passwords give different
  // hashes and verifying needs no cost argument.
  if (crypto_pwhash_str_alg(out, plain.constData(), static_cast<unsigned long long>(plain.size()),
                            minimal ? crypto_pwhash_argon2id_OPSLIMIT_MIN : crypto_pwhash_argon2id_OPSLIMIT_INTERACTIVE,
                            minimal ? crypto_pwhash_argon2id_MEMLIMIT_MIN : crypto_pwhash_argon2id_MEMLIMIT_INTERACTIVE,
                            crypto_pwhash_ALG_ARGON2ID13) != 0)
    throw std::runtime_error("password hashing ran out of memory");
  return QString::fromLatin1(out);
}

bool verifyPassword(const QString& storedHash, const QString& password) {
  ensureSodium();
  const QByteArray hash = storedHash.toLatin1();
  const QByteArray plain = password.toUtf8();
  return crypto_pwhash_str_verify(hash.constData(), plain.constData(), static_cast<unsigned long long>(plain.size())) ==
         0;
}

QString newTemporaryPassword() {
  ensureSodium();
  static constexpr char alphabet[] = "abcdefghjkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
  constexpr qsizetype length = 12;
  static_assert(length >= minimumPasswordLength);
  QString password;
  password.reserve(length);
  // sizeof counts the terminating zero, hence the minus one; randombytes_uniform avoids the bias
  // of a plain modulo.
  for (qsizetype i = 0; i < length; ++i)
    password += QLatin1Char(alphabet[randombytes_uniform(static_cast<uint32_t>(sizeof(alphabet) - 1))]);
  return password;
}

QString newToken() {
  ensureSodium();
  // 32 bytes give 43 characters once the padding is dropped.
  QByteArray bytes(32, Qt::Uninitialized);
  randombytes_buf(bytes.data(), static_cast<size_t>(bytes.size()));
  return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString tokenHash(const QString& token) {
  ensureSodium();
  const QByteArray text = token.toUtf8();
  // On the stack: it runs for every request of a session.
  unsigned char digest[crypto_generichash_BYTES];
  crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(text.constData()),
                     static_cast<unsigned long long>(text.size()), nullptr, 0);
  // Two digits a byte and the terminating zero, which the returned string leaves out.
  char hex[2 * crypto_generichash_BYTES + 1];
  sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
  return QString::fromLatin1(hex, 2 * crypto_generichash_BYTES);
}

}  // namespace tenvalo::server
