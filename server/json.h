#pragma once

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

namespace tenvalo::server {

// Reply member order is part of the contract, so every record and reply is an ordered_json.
using ordered_json = nlohmann::ordered_json;

inline std::string utf8(const QString& text) { return text.toStdString(); }
inline QString fromUtf8(const std::string& text) { return QString::fromStdString(text); }

// The JSON text of a reply. Amounts (numbers that are a whole count of kuruş over 100, as
// moneyJson makes them) are written from that count, so their text is exact with at most two
// decimals; text that is not valid UTF-8 (a logged raw body) is replaced, never thrown on.
QByteArray dumpJson(const ordered_json& value);

}  // namespace tenvalo::server
