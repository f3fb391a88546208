#pragma once

#include "json.h"

#include <QSqlQuery>

#include <optional>

namespace tenvalo::server {

class Database;

// The current row as a JSON object, members in the SELECT's column order. A column whose name
// ends in "_kurus" is money: written without that suffix, in lira (price_kurus 1250 -> "price": 12.5).
ordered_json rowJson(const QSqlQuery& row);

// Turns the text member key of a row ("1,2,3" from a GROUP_CONCAT or a stored list) into a list of
// whole numbers in place, keeping its position; null or empty gives an empty list.
void numberListMember(ordered_json& row, const char* key);

// The user and business records of the sign-in replies; null when there is none.
ordered_json userJson(Database& db, qint64 userId);
ordered_json firmJson(Database& db, std::optional<qint64> firmId);

}  // namespace tenvalo::server
