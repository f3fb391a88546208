// The report pages' server calls.
#pragma once

#include "core/json.h"
#include "core/query.h"
#include "services/api_client.h"

#include <QCoro/QCoroTask>

namespace ReportsApi {
// One report or filter-list read; aborted when `owner` goes.
QCoro::Task<Json> fetch(ApiClient& client, const QObject* owner, QString path, Query query);
}  // namespace ReportsApi
