#pragma once

#include "json.h"

#include <QSqlQuery>

#include <optional>

namespace tenvalo::server {

class Database;

// The current row as a JSON object, members in the SELECT's column order. A column whose name
// ends in "_kurus" is money: written without that suffix, in lira (price_kurus 1250 -> "price": 12.5).
ordered_json rowJson(const QSqlQuery &row);

// The user and business records of the sign-in replies; null when there is none.
ordered_json userJson(Database &db, qint64 userId);
ordered_json firmJson(Database &db, std::optional<qint64> firmId);

} // namespace tenvalo::server
