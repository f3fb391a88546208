/*
 * Maps the query text onto an optional bool, folding absent and empty together first; the
 * comparison is exact, so "true" or "01" is refused.
 */
#include "routes/active_filter.h"

#include "http/router.h"

namespace tenvalo::server {

std::optional<bool> activeFilter(const Request& req) {
  const QString active = req.queryValue(QStringLiteral("active")).value_or(QString());
  if (active.isEmpty()) return std::nullopt;
  if (active == QLatin1String("1")) return true;
  if (active == QLatin1String("0")) return false;
  throw ApiError(status::invalid, QStringLiteral("\"active\" boş, 1 ya da 0 olmalı."));
}

}  // namespace tenvalo::server
