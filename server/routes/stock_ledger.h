#pragma once

#include "store/scope.h"

#include <QString>
#include <QVariant>

namespace tenvalo::server {

// One movement of a product's stock ledger, inside the caller's transaction: "in" and "return" add,
// "out" takes away and is refused (422 "Yetersiz stok") where it would leave less than nothing,
// "adjust" sets the level. Quantities in thousandths of a unit. False when the product is not the
// business's.
bool moveProductStock(const FirmScope& scope, Database& db, qint64 productId, const QString& type, qint64 qtyMilli,
                      const QVariant& note);

}  // namespace tenvalo::server
