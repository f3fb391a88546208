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
void appendJson(std::string& out, const ordered_json& value);

// A value already written as JSON text (a long list of rows), carried in a reply as it is: only
// dumpJson writes it out, elsewhere it is an opaque value.
ordered_json writtenJson(const std::string& text);

// Text as a JSON string, from UTF-8 (invalid bytes replaced) or from UTF-16 (a lone surrogate replaced).
void appendJsonString(std::string& out, std::string_view text);
void appendJsonString(std::string& out, QStringView text);
// A number as dumpJson writes it (see above).
void appendJsonNumber(std::string& out, double value);

}  // namespace tenvalo::server
