#include "support/sales_fixture.h"

#include <routes/sales_model.h>
#include <store/database.h>
#include <store/scope.h>

namespace testenv {

void addSalonInvoices(StandInServer& server, int count, QDate first, QDate last) {
  using namespace tenvalo::server;
  Database& db = server.server().db();
  const qint64 salon = 1;
  const FirmScope scope(db, salon);
  const auto service = scope.first(QStringLiteral("SELECT id, name FROM services WHERE firm_id = :firm_id ORDER BY id"));
  const auto customer = scope.first(QStringLiteral("SELECT id FROM customers WHERE firm_id = :firm_id ORDER BY id"));
  if (!service || !customer) qFatal("the demo salon has no service or customer");
  // Both ends count: the 1st to the 3rd is 2 + 1 = 3 days. At least 1, so a last day before the
  // first cannot make the remainder below divide by zero.
  const qint64 days = std::max<qint64>(1, first.daysTo(last) + 1);
  db.transaction([&] {
    for (int i = 0; i < count; ++i) {
      const std::optional<qint64> buyer =
          i % 7 == 0 ? std::optional<qint64>(customer->value(0).toLongLong()) : std::nullopt;
      // Runs from 5000 to 5000 + 39 * 1250 = 53750, then starts over.
      const qint64 kurus = 5000 + (i % 40) * 1250;
      const qint64 id = insertInvoice(scope, db, buyer, std::nullopt, QStringLiteral("Toplu adisyon"),
                                      {{QStringLiteral("service"), service->value(0).toLongLong(),
                                        service->value(1).toString(), 1, kurus, std::nullopt}});
      // Times lie between 08:00 and 19:59: index 25 gives hour 8 + 1 and minute 25, so 09:25.
      const QString at = first.addDays(i % days).toString(QStringLiteral("yyyy-MM-dd")) +
                         QStringLiteral(" %1:%2:00").arg(8 + i % 12, 2, 10, QLatin1Char('0')).arg(i % 60, 2, 10, QLatin1Char('0'));
      db.exec(QStringLiteral("UPDATE invoices SET created_at = :at WHERE id = :id"), {{":at", at}, {":id", id}});
      // Paid in full at the invoice's own time; the status is set separately, beside the payment
      // row.
      if (i % 3 == 0) {
        db.exec(QStringLiteral("INSERT INTO payments (firm_id, invoice_id, method, amount_kurus, created_at)"
                               " VALUES (:firm, :invoice, 'cash', :amount, :at)"),
                {{":firm", salon}, {":invoice", id}, {":amount", kurus}, {":at", at}});
        db.exec(QStringLiteral("UPDATE invoices SET status = 'paid' WHERE id = :id"), {{":id", id}});
      }
    }
  });
}

}  // namespace testenv
