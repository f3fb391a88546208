/*
 * Ties one key to one request: forRequest compares the path and dumped body with those last sent,
 * and failed drops the key once the server has given a definite answer.
 */
#include "core/action_key.h"

#include <QRandomGenerator>

#include <array>

QByteArray ActionKey::forRequest(const QString& path, const Json& body) {
  QByteArray request = path.toUtf8();
  request += '\n';
  request += json::dump(body);
  if (key_.isEmpty() || request != request_) {
    key_ = fresh();
    request_ = std::move(request);
  }
  return key_;
}

bool ActionKey::failed(std::optional<int> status) {
  // A 500 clears the key; 409 keeps it.
  const bool unknown = !status || *status == 409;
  if (!unknown) key_.clear();
  return unknown;
}

QByteArray ActionKey::fresh() {
  std::array<quint32, 4> bits{};
  QRandomGenerator::system()->fillRange(bits.data(), bits.size());
  return QByteArray(reinterpret_cast<const char*>(bits.data()), sizeof bits).toHex();
}
