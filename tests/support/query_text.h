#pragma once
// A query written as "a=1&b=2" to compare in tests.
#include "core/query.h"

#include <QStringList>

inline QString queryText(const Query& query) {
  QStringList parts;
  for (const auto& [name, value] : query) parts << name + QLatin1Char('=') + value;
  return parts.join(QLatin1Char('&'));
}
