// A long list read into a table's rows while its reply is parsed, never built as a tree.
#pragma once

#include "core/query.h"
#include "core/table_rows.h"

#include <QCoro/QCoroTask>

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class ApiClient;
class AuthService;

// GET `path` with the reply's `key` read through the shape. None when that member holds something
// that is neither a list nor null; the call's failures pass on as ApiClient::get's, and the reply
// ends with `owner` as there.
QCoro::Task<std::optional<TableRows>> fetchTableRows(ApiClient& client, const QObject* owner, QString path,
                                                     std::optional<Query> query, std::string key,
                                                     std::shared_ptr<const TableRows::Shape> shape);

// A page's load of such a list (ListLoadStep::fetchRecords): each load asks the service for its
// client and sends the query of that moment.
std::function<QCoro::Task<std::optional<TableRows>>(QObject* owner)> rowsFetch(
    AuthService& auth, QString path, std::function<Query()> query, std::string key,
    std::shared_ptr<const TableRows::Shape> shape);
