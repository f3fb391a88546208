#pragma once

#include "json.h"

#include <QtGlobal>

#include <optional>

namespace tenvalo::server {

// Money is kept as whole kuruş and written in lira with at most two decimals: 1250 -> 12.5, 1200 -> 12.
ordered_json moneyJson(qint64 kurus);

// A lira amount sent by the client (a number, or a text with "." or "," before at most two
// decimals) in kuruş; nothing when it does not read as such an amount.
std::optional<qint64> kurusFromJson(const ordered_json& value);

}  // namespace tenvalo::server
