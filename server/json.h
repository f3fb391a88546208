#pragma once

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

namespace tenvalo::server {

// Reply member order is part of the contract, so every record and reply is an ordered_json.
using ordered_json = nlohmann::ordered_json;

inline std::string utf8(const QString& text) { return text.toStdString(); }
inline QString fromUtf8(const std::string& text) { return QString::fromStdString(text); }

// Text that is not valid UTF-8 (a logged raw body) is replaced, never thrown on.
inline QByteArray dumpJson(const ordered_json& value) {
  return QByteArray::fromStdString(value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

}  // namespace tenvalo::server
