#pragma once

#include "http/json.h"

#include <QtGlobal>

namespace tenvalo::server {

class Database;

// A survey with its questions and options stored for the business as POST /surveys stores the
// body; refuses a body of the wrong shape. Used by the route and by the demo data.
qint64 addSurvey(Database& db, qint64 firmId, const ordered_json& body);

}  // namespace tenvalo::server
