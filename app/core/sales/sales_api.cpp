#include "core/sales/sales_api.h"

namespace SalesApi {

QCoro::Task<Json> send(ApiClient& client, SaleRequest request) {
  if (request.kind == SaleRequest::Kind::get) co_return co_await client.get(request.path);
  co_return co_await client.post(request.path, request.body);
}

QCoro::Task<void> completeSale(ApiClient& client, QList<SaleLine> items, QString method, QString notes,
                               std::optional<qint64> customerId, std::optional<qint64> staffId) {
  const Json body = SaleCart::invoiceBody(items, notes, customerId, staffId);
  SalePayment payment;
  payment.start(method, false);
  const Json created = co_await client.post(QStringLiteral("/invoices"), body);
  if (!payment.invoiceCreated(created)) throw ApiException(SaleTexts::invoiceNotCreated, 500);
  const SaleRequest pay = payment.payRequest();
  co_await client.post(pay.path, pay.body);
}

}  // namespace SalesApi
