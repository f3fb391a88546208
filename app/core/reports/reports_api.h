// The report pages' server calls.
#pragma once

#include "core/json.h"
#include "core/query.h"
#include "core/table_rows.h"
#include "services/api_client.h"

#include <QCoro/QCoroTask>

namespace ReportsApi {
// One report or filter-list read; aborted when `owner` goes.
QCoro::Task<Json> fetch(ApiClient& client, const QObject* owner, QString path, Query query);

// A report's reply without its "rows", and those rows read from the reply's bytes as it was
// parsed, without a shape yet: the columns that give them one come in the same reply.
struct Reply {
  Json rest;
  TableRows rows = TableRows();
};
// As fetch(); rows that are neither a list nor null read as none, as they do from a tree.
QCoro::Task<Reply> fetchRows(ApiClient& client, const QObject* owner, QString path, Query query);
}  // namespace ReportsApi
