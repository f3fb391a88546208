/*
 * Has ApiClient::get feed a list reply to a TableRowReader and then takes the finished rows out;
 * rowsFetch() packs that call for repeated use.
 */
#include "services/table_fetch.h"

#include "services/api_client.h"
#include "services/auth_service.h"

QCoro::Task<std::optional<TableRows>> fetchTableRows(ApiClient& client, const QObject* owner, QString path,
                                                     std::optional<Query> query, std::string key,
                                                     std::shared_ptr<const TableRows::Shape> shape) {
  TableRowReader reader(std::move(shape));
  co_await client.get(owner, path, query, key, reader);
  co_return reader.take();
}

std::function<QCoro::Task<std::optional<TableRows>>(QObject* owner)> rowsFetch(
    AuthService& auth, QString path, std::function<Query()> query, std::string key,
    std::shared_ptr<const TableRows::Shape> shape) {
  // The service is held by reference and must outlive this function; path, key and shape are
  // copied for each load.
  return [&auth, path = std::move(path), query = std::move(query), key = std::move(key),
          shape = std::move(shape)](QObject* owner) { return fetchTableRows(auth.client(), owner, path, query(), key, shape); };
}
