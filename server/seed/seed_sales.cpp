/*
 * Writes the salon's invoices, payments and refund on top of the calendar and the stock already
 * seeded. One pass turns the appointments up to today into invoices, leaving out no-shows; four
 * hand-made sales then show the other outcomes. For each invoice insertInvoice returns the id,
 * stamp sets its time, and pay and setStatus follow where money or a state calls for them. Payment
 * and status are separate writes, so the amounts and states given here have to agree.
 */
#include "seed/seed.h"

#include "routes/sales_model.h"
#include "routes/stock_ledger.h"
#include "store/dates.h"
#include "store/scope.h"

namespace tenvalo::server {

namespace {

// The name must exist in the firm, since the first row is read straight away. It has to match the
// calendar and stock seeders letter for letter.
qint64 idOf(Database& db, const QString& sql, qint64 firmId, const QString& name) {
  return db.first(sql, {{":firm", firmId}, {":name", name}})->value(0).toLongLong();
}

// insertInvoice is given no time, so the creation time is set afterwards to the one the demo calls
// for.
void stamp(Database& db, qint64 invoiceId, const QString& at) {
  db.exec(QStringLiteral("UPDATE invoices SET created_at = :at WHERE id = :id"), {{":at", at}, {":id", invoiceId}});
}

void pay(Database& db, qint64 firmId, qint64 invoiceId, const QString& method, qint64 kurus, const QString& at) {
  db.exec(QStringLiteral("INSERT INTO payments (firm_id, invoice_id, method, amount_kurus, created_at)"
                         " VALUES (:firm, :invoice, :method, :amount, :at)"),
          {{":firm", firmId}, {":invoice", invoiceId}, {":method", method}, {":amount", kurus}, {":at", at}});
}

void setStatus(Database& db, qint64 invoiceId, const QString& status) {
  db.exec(QStringLiteral("UPDATE invoices SET status = :status WHERE id = :id"), {{":status", status}, {":id", invoiceId}});
}

QString daysAgo(int days, const QString& time) {
  return QDate::currentDate().addDays(-days).toString(dateFormat) + QLatin1Char(' ') + time;
}

}  // namespace

void seedSalesDemo(Database& db, qint64 salonId) {
  const FirmScope salon(db, salonId);
  const QString product = QStringLiteral("SELECT id FROM products WHERE firm_id = :firm AND name = :name");
  const QString customer = QStringLiteral("SELECT id FROM customers WHERE firm_id = :firm AND full_name = :name");
  const QString service = QStringLiteral("SELECT id FROM services WHERE firm_id = :firm AND name = :name");
  const QString member = QStringLiteral("SELECT id FROM staff WHERE firm_id = :firm AND full_name = :name");

  // The appointments up to today, each with the invoice its booking makes: completed ones paid,
  // cancelled ones cancelled, the others open for "Nakit Tahsil".
  Rows visits = db.exec(QStringLiteral("SELECT a.id, a.customer_id, a.staff_id, a.service_id, s.name, a.price_kurus,"
                                       " a.status, a.starts_at FROM appointments a JOIN services s ON s.id = a.service_id"
                                       " WHERE a.firm_id = :firm AND a.starts_at < :tomorrow AND a.status <> 'no_show'"
                                       " ORDER BY a.starts_at, a.id"),
                        {{":firm", salonId}, {":tomorrow", QDate::currentDate().addDays(1).toString(dateFormat)}});
  struct Visit {
    qint64 id, customer, staff, service;
    QString name;
    qint64 price;
    QString status, at;
  };
  // The rows are read to the end before the first invoice is written, so no insert runs while the
  // select is still being stepped through.
  std::vector<Visit> seen;
  while (visits.next())
    seen.push_back({visits.value(0).toLongLong(), visits.value(1).toLongLong(), visits.value(2).toLongLong(),
                    visits.value(3).toLongLong(), visits.value(4).toString(), visits.value(5).toLongLong(),
                    visits.value(6).toString(), visits.value(7).toString()});
  int completed = 0;
  for (const Visit& visit : seen) {
    // One unit at the price stored with the appointment, not the one the service has now.
    const qint64 id = insertInvoice(salon, db, visit.customer, visit.id, QString(),
                                    {{QStringLiteral("service"), visit.service, visit.name, 1, visit.price, visit.staff}});
    stamp(db, id, visit.at);
    if (visit.status == QLatin1String("completed")) {
      // Alternates the method, starting with cash: completed becomes 1, and 1 % 2 is true. In time
      // order the visit three days ago is cash, yesterday's is card, today's 09:00 is cash and
      // 09:30 is card. The whole price is paid, which matches the paid status set next.
      pay(db, salonId, id, ++completed % 2 ? QStringLiteral("cash") : QStringLiteral("card"), visit.price, visit.at);
      setStatus(db, id, QStringLiteral("paid"));
    } else if (visit.status == QLatin1String("cancelled")) {
      setStatus(db, id, QStringLiteral("cancelled"));
    }
  }

  const qint64 zeynep = idOf(db, member, salonId, QStringLiteral("Zeynep Arslan"));
  const qint64 oje = idOf(db, product, salonId, QStringLiteral("Kırmızı Oje"));
  const qint64 shampoo = idOf(db, product, salonId, QStringLiteral("Argan Yağlı Şampuan"));

  // A retail sale paid by card.
  const QString retailAt = daysAgo(1, QStringLiteral("12:15:00"));
  // The two empty values are the customer and the appointment, so the sale belongs to no known
  // customer. Two units at 9000 make the 18000 paid below.
  const qint64 retail = insertInvoice(salon, db, std::nullopt, std::nullopt, QStringLiteral("Perakende ürün satışı"),
                                      {{QStringLiteral("product"), oje, QStringLiteral("Kırmızı Oje"), 2, 9000, {}}});
  stamp(db, retail, retailAt);
  pay(db, salonId, retail, QStringLiteral("card"), 18000, retailAt);
  setStatus(db, retail, QStringLiteral("paid"));

  // A sale with a first payment below its total: the detail offers all three buttons.
  const QString partialAt = daysAgo(2, QStringLiteral("16:40:00"));
  // 125050 for the service and 45000 for the product make 170050. The 50000 paid below leaves
  // 120050 open, hence the partial status.
  const qint64 partial = insertInvoice(
      salon, db, idOf(db, customer, salonId, QStringLiteral("Seda Aksoy")), std::nullopt,
      QStringLiteral("Direkt kasa satışı"),
      {{QStringLiteral("service"), idOf(db, service, salonId, QStringLiteral("Saç Boyama")), QStringLiteral("Saç Boyama"),
        1, 125050, zeynep},
       {QStringLiteral("product"), shampoo, QStringLiteral("Argan Yağlı Şampuan"), 1, 45000, zeynep}});
  stamp(db, partial, partialAt);
  pay(db, salonId, partial, QStringLiteral("cash"), 50000, partialAt);
  setStatus(db, partial, QStringLiteral("partial"));

  // One put on the customer's balance ("Bakiye Ekle").
  const QString accountAt = daysAgo(3, QStringLiteral("11:05:00"));
  const qint64 kemal = idOf(db, customer, salonId, QStringLiteral("Kemal Yılmaz"));
  const qint64 account = insertInvoice(salon, db, kemal, std::nullopt, QStringLiteral("Direkt kasa satışı"),
                                       {{QStringLiteral("product"), shampoo, QStringLiteral("Argan Yağlı Şampuan"), 1,
                                         45000, idOf(db, member, salonId, QStringLiteral("Burak Demir"))}});
  stamp(db, account, accountAt);
  // The full amount is entered as a payment by "other", so the invoice closes as paid while the
  // debt moves to the customer's balance. The invoice line, this payment and the balance change
  // must all be the same 45000.
  pay(db, salonId, account, QStringLiteral("other"), 45000, accountAt);
  setStatus(db, account, QStringLiteral("paid"));
  db.exec(QStringLiteral("UPDATE customers SET balance_kurus = balance_kurus + 45000 WHERE id = :id"), {{":id", kemal}});

  // One paid and refunded, its product taken back into stock.
  const QString refundedAt = daysAgo(4, QStringLiteral("14:20:00"));
  const qint64 refunded =
      insertInvoice(salon, db, idOf(db, customer, salonId, QStringLiteral("Merve Işık")), std::nullopt,
                    QStringLiteral("Direkt kasa satışı"),
                    {{QStringLiteral("product"), oje, QStringLiteral("Kırmızı Oje"), 1, 9000, zeynep}});
  stamp(db, refunded, refundedAt);
  pay(db, salonId, refunded, QStringLiteral("cash"), 9000, refundedAt);
  // Dated a day after the sale. The payment above stays, and the refund is a row of its own for
  // the same 9000.
  db.exec(QStringLiteral("INSERT INTO refunds (firm_id, invoice_id, method, amount_kurus, reason, return_stock, created_at)"
                         " VALUES (:firm, :invoice, 'cash', 9000, 'Renk beğenilmedi', 1, :at)"),
          {{":firm", salonId}, {":invoice", refunded}, {":at", daysAgo(3, QStringLiteral("10:00:00"))}});
  // The stock movement is a separate call. Its note holds the invoice number, which is read back
  // here because insertInvoice returned only the id.
  moveProductStock(salon, db, oje, QStringLiteral("return"), 1000,
                   QStringLiteral("İade ") + db.first(QStringLiteral("SELECT invoice_no FROM invoices WHERE id = :id"),
                                                        {{":id", refunded}})->value(0).toString());
  // A refunded sale ends with the same status as a cancelled booking; its payment and refund rows
  // tell the two apart.
  setStatus(db, refunded, QStringLiteral("cancelled"));
}

}  // namespace tenvalo::server
