// The code lists of the cash desk: payment methods and invoice states, with the label each place
// shows for a code.
#pragma once

#include "core/json.h"
#include "core/list_page.h"  // CodeLabel

#include <QList>
#include <QString>

namespace PaymentMethod {
inline const QString cash = QStringLiteral("cash");
inline const QString card = QStringLiteral("card");
inline const QString transfer = QStringLiteral("transfer");
inline const QString other = QStringLiteral("other");

// "Ödeme Tipi": "Tümü" (the empty code) first, then the four methods.
const QList<CodeLabel>& filterEntries();
// The refund drop-down, starting at cash.
const QList<CodeLabel>& refundEntries();
// The list rows' and the statistics' label of a value's text; "—" for anything else and null.
QString payLabel(const Json& value);

struct Tile {
  QString code;
  QString title;
  QString caption;
};
// The payment tiles in their order; "Bakiye Ekle" only when the balance is offered.
QList<Tile> tiles(bool allowBalance);
}  // namespace PaymentMethod

namespace InvoiceStatus {
inline const QString open = QStringLiteral("open");
inline const QString paid = QStringLiteral("paid");
inline const QString partial = QStringLiteral("partial");
inline const QString cancelled = QStringLiteral("cancelled");
}  // namespace InvoiceStatus

// A state's label; an unknown code shows itself, null or missing an empty text.
QString statusLabel(const Json& value);
