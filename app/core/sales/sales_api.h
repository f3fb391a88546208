// The cash desk's server calls.
#pragma once

#include "core/json.h"
#include "core/sales/sale_dialogs.h"
#include "services/api_client.h"

#include <QCoro/QCoroTask>

#include <optional>

namespace SalesApi {
// One step of a sale as its state names it; a read ends with `owner`.
QCoro::Task<Json> send(ApiClient& client, const QObject* owner, SaleRequest request);
}  // namespace SalesApi
