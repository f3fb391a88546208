#include "services/table_fetch.h"

#include "services/api_client.h"

QCoro::Task<std::optional<TableRows>> fetchTableRows(ApiClient& client, const QObject* owner, QString path,
                                                     std::optional<Query> query, std::string key,
                                                     std::shared_ptr<const TableRows::Shape> shape) {
  TableRowReader reader(std::move(shape));
  co_await client.get(owner, path, query, key, reader);
  co_return reader.take();
}
