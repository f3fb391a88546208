#include "core/reports/reports_api.h"

namespace ReportsApi {

QCoro::Task<Json> fetch(ApiClient& client, const QObject* owner, QString path, Query query) {
  co_return co_await client.get(owner, path, query);
}

}  // namespace ReportsApi
