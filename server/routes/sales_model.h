#pragma once

// The one sales model: invoices with their lines, payments and refunds, as the cash desk writes
// them and the reports read them. Amounts are whole kuruş; an invoice's paid amount is always
// worked out from its payments less its refunds, never stored.

#include "store/scope.h"

#include <QString>

#include <optional>
#include <vector>

namespace tenvalo::server {

// One line as it is booked: line total = qty × unit price; the total is the sum of the lines.
struct InvoiceLine {
  QString itemType;  // product, service or package
  qint64 refId = 0;
  QString name;
  qint64 qty = 1;
  qint64 unitKurus = 0;
  std::optional<qint64> staffId;
};

// A new open invoice of the business, inside the caller's transaction, with an "out" movement of
// the stock ledger per product line (refused with "Yetersiz stok" when the stock is short).
qint64 insertInvoice(const FirmScope& scope, Database& db, std::optional<qint64> customerId,
                     std::optional<qint64> appointmentId, const QString& notes, const std::vector<InvoiceLine>& lines);

// An appointment's invoices that nothing was paid on become cancelled, with the appointment.
void cancelUnpaidInvoicesOf(const FirmScope& scope, qint64 appointmentId);

// SQL: the net paid kuruş of the invoice under alias (payments less refunds).
QString netPaidSql(const QString& alias);
// SQL: the method of the invoice's latest payment, or NULL.
QString lastPaymentMethodSql(const QString& alias);

// The payment methods in the order every sum by method lists them.
inline const QStringList paymentMethodOrder = {QStringLiteral("cash"), QStringLiteral("card"),
                                               QStringLiteral("transfer"), QStringLiteral("other")};

}  // namespace tenvalo::server
