// The cash desk's server calls.
#pragma once

#include "core/json.h"
#include "core/sales/sale_dialogs.h"
#include "services/api_client.h"

#include <QCoro/QCoroTask>

#include <optional>

namespace SalesApi {
// One step of a sale as its state names it.
QCoro::Task<Json> send(ApiClient& client, SaleRequest request);

// Creates the invoice from the lines and pays it in full with one method. Throws ApiException,
// "Adisyon oluşturulamadı" when the reply names no invoice.
QCoro::Task<void> completeSale(ApiClient& client, QList<SaleLine> items, QString method, QString notes,
                               std::optional<qint64> customerId = std::nullopt,
                               std::optional<qint64> staffId = std::nullopt);
}  // namespace SalesApi
