/*
 * Reads report replies through the client: fetch() gives the whole parsed reply, fetchRows() gives
 * the rows apart from the rest.
 */
#include "core/reports/reports_api.h"

namespace ReportsApi {

QCoro::Task<Json> fetch(ApiClient& client, const QObject* owner, QString path, Query query) {
  co_return co_await client.get(owner, path, query);
}

QCoro::Task<Reply> fetchRows(ApiClient& client, const QObject* owner, QString path, Query query) {
  // Lives in the coroutine's frame, so it is still there when the awaited call resumes.
  TableRowReader reader(nullptr);
  Json rest = co_await client.get(owner, path, query, "rows", reader);
  co_return Reply{std::move(rest), reader.take().value_or(TableRows())};
}

}  // namespace ReportsApi
