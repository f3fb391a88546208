/*
 * Awaits one client call per sale request: a read goes out as GET tied to `owner`, every other
 * kind as POST with its idempotency key.
 */
#include "core/sales/sales_api.h"

namespace SalesApi {

QCoro::Task<Json> send(ApiClient& client, const QObject* owner, SaleRequest request) {
  if (request.kind == SaleRequest::Kind::get) co_return co_await client.get(owner, request.path);
  co_return co_await client.post(request.path, request.body, request.idempotencyKey);
}

}  // namespace SalesApi
