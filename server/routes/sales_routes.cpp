/*
 * Writes and reads a business's invoices over HTTP and keeps product stock and customer balances
 * in step with them. A request body is checked first, then a transaction writes the rows, and the
 * reply is read back through invoiceJson. An invoice starts as open, becomes paid through
 * payInvoice, and ends as cancelled through a refund or cancelUnpaidInvoicesOf. What was paid is
 * worked out in SQL from the payments and refunds tables, so the list, the statistics and the
 * payment steps share one definition of it.
 */
#include "http/router.h"
#include "routes/fields.h"
#include "routes/routes.h"
#include "routes/sales_model.h"
#include "routes/stock_ledger.h"
#include "store/money.h"
#include "store/records.h"
#include "store/schema.h"
#include "store/text_search.h"

#include <QSet>

namespace tenvalo::server {

// Two separate subqueries, because joining payments and refunds in one query would repeat rows and
// inflate both sums. SUM over no rows is NULL, and NULL minus anything is NULL, hence a COALESCE
// on each side: payments of 5000 with no refund give 5000 - 0 = 5000. The alias becomes part of
// the SQL text, so it must be a fixed name from the code, and not "pay" or "ref", which the
// subqueries use themselves.
QString netPaidSql(const QString& alias) {
  return QStringLiteral("(COALESCE((SELECT SUM(pay.amount_kurus) FROM payments pay WHERE pay.invoice_id = %1.id), 0)"
                        " - COALESCE((SELECT SUM(ref.amount_kurus) FROM refunds ref WHERE ref.invoice_id = %1.id), 0))")
      .arg(alias);
}

// The latest payment is the one with the highest id; created_at holds whole seconds and could tie.
// Refund methods play no part, so a refunded invoice still shows how it was paid.
QString lastPaymentMethodSql(const QString& alias) {
  return QStringLiteral("(SELECT pay.method FROM payments pay WHERE pay.invoice_id = %1.id ORDER BY pay.id DESC LIMIT 1)")
      .arg(alias);
}

// Takes the customer, the appointment and the lines as given; for the cash desk, createInvoice and
// readLine have checked them against the business beforehand. The total is worked out here from
// quantity and price, so a caller cannot pass one that disagrees with its lines. Two lines of 3 ×
// 1250 and 1 × 500 make 4250 kuruş.
qint64 insertInvoice(const FirmScope& scope, Database& db, std::optional<qint64> customerId,
                     std::optional<qint64> appointmentId, const QString& notes, const std::vector<InvoiceLine>& lines) {
  qint64 totalKurus = 0;
  for (const InvoiceLine& line : lines) totalKurus += line.qty * line.unitKurus;
  // Each line may be within the limit while their sum is not, so the total needs its own check,
  // made before anything is written.
  if (totalKurus > largestKurus)
    throw ApiError(status::invalid, QStringLiteral("Adisyon toplamı en fazla 100.000.000 ₺ olabilir."));
  // Numbered per business; the transaction holds the write lock, so no two get the same number.
  const qint64 number =
      scope.first(QStringLiteral("SELECT COUNT(*) FROM invoices WHERE firm_id = :firm_id"))->value(0).toLongLong() + 1;
  // Padded with zeros to six digits: 42 becomes ADS-000042. Longer numbers are not cut, so 1234567
  // becomes ADS-1234567. Cancelled invoices stay in the table and count too, so a cancellation
  // does not free its number. The unique index on firm_id and invoice_no would refuse a duplicate.
  const QString invoiceNo = QStringLiteral("ADS-%1").arg(number, 6, 10, QLatin1Char('0'));
  // db.insert gets the business id as a parameter of its own, unlike the scope's queries, which
  // name :firm_id and have it bound by the scope. created_at is left to the table's default.
  const qint64 id = db.insert(
      QStringLiteral("INSERT INTO invoices (firm_id, invoice_no, customer_id, appointment_id, notes, status, total_kurus)"
                     " VALUES (:firm, :no, :customer, :appointment, :notes, 'open', :total)"),
      {{":firm", scope.firmId()},
       {":no", invoiceNo},
       {":customer", nullable(customerId)},
       {":appointment", nullable(appointmentId)},
       {":notes", notes.isNull() ? QStringLiteral("") : notes},  // a null QString is stored as NULL
       {":total", totalKurus}});
  // Keeps the order in which the lines were given; invoiceJson and refundInvoice sort by it.
  int order = 0;
  for (const InvoiceLine& line : lines) {
    db.insert(QStringLiteral("INSERT INTO invoice_items (firm_id, invoice_id, sort_order, item_type, ref_id, name, qty,"
                             " unit_price_kurus, line_total_kurus, staff_id) VALUES (:firm, :invoice, :order, :type,"
                             " :ref, :name, :qty, :unit, :line, :staff)"),
              {{":firm", scope.firmId()},
               {":invoice", id},
               {":order", order++},
               {":type", line.itemType},
               {":ref", line.refId},
               {":name", line.name.isNull() ? QStringLiteral("") : line.name},
               {":qty", line.qty},
               {":unit", line.unitKurus},
               {":line", line.qty * line.unitKurus},
               {":staff", nullable(line.staffId)}});
    // Only product lines touch the stock; a service or package line is stored without a movement.
    if (line.itemType == QLatin1String("product")) {
      try {
        // The ledger is given the quantity times 1000, so 3 pieces go out as 3000. refundInvoice
        // uses the same factor, and the two must change together or a return would not match its
        // sale.
        moveProductStock(scope, db, line.refId, QStringLiteral("out"), line.qty * 1000, QStringLiteral("Satış ") + invoiceNo);
      } catch (const ApiError& refused) {
        // The status is kept and the line's name put in front, so the user can tell which of
        // several products was refused. By now the invoice and the earlier lines are already
        // inserted; they go away only with the caller's transaction.
        throw ApiError(refused.status, line.name + QStringLiteral(": ") + refused.message);
      }
    }
  }
  return id;
}

// Touches only open invoices without a single payment row, so paid ones and those already
// cancelled stay as they are. An appointment without invoices simply matches no rows.
void cancelUnpaidInvoicesOf(const FirmScope& scope, qint64 appointmentId) {
  scope.query(QStringLiteral("UPDATE invoices SET status = 'cancelled' WHERE firm_id = :firm_id"
                             " AND appointment_id = :appointment AND status = 'open'"
                             " AND NOT EXISTS (SELECT 1 FROM payments pay WHERE pay.invoice_id = invoices.id)"),
              {{":appointment", appointmentId}});
}

namespace {

// What refusals call the members of this area's bodies.
const FieldLabels saleFields = {
    {"customer_id", "Müşteri"},
    {"notes", "Not"},
    {"items", "Kalemler"},
    {"method", "Ödeme tipi"},
    {"reason", "İade nedeni"},
    {"return_stock", "Stok iadesi"},
    {"confirmed_return", "İade onayı"},
    {"item_type", "Kalem türü"},
    {"ref_id", "Ürün ya da hizmet"},
    {"name", "Ad"},
    {"qty", "Adet"},
    {"unit_price", "Birim fiyat"},
    {"staff_id", "Personel"},
};

// Also the answer for an invoice of another business, since the lookups filter by firm: the caller
// cannot tell the two cases apart.
const QString invoiceMissing = QStringLiteral("Adisyon bulunamadı");
// Must hold the same names as paymentMethodOrder. A method added only here would be accepted for
// payments but left out of the by_method list in invoiceStats.
const QSet<QString> paymentMethods = {QStringLiteral("cash"), QStringLiteral("card"), QStringLiteral("transfer"),
                                      QStringLiteral("other")};
// Both text limits are compared with QString::size() after trimming, so they count UTF-16 units:
// an emoji outside the basic plane takes two.
constexpr qsizetype longestNotes = 2000;
constexpr qsizetype longestRefundReason = 500;
// Also keeps the multiplication in readLine within range, as worked out there.
constexpr qint64 largestQty = 1'000'000;

// The list form, in the order the cash desk reads it, then what the detail adds.
const QString invoiceSelect =
    QStringLiteral("SELECT i.id, i.invoice_no, i.customer_id, c.full_name AS customer_name, i.appointment_id, i.status,"
                   " i.total_kurus, ") +
    netPaidSql(QStringLiteral("i")) + QStringLiteral(" AS paid_amount_kurus, ") +
    lastPaymentMethodSql(QStringLiteral("i")) +
    QStringLiteral(" AS last_payment_method, i.notes, i.created_at"
                   " FROM invoices i LEFT JOIN customers c ON c.id = i.customer_id WHERE i.firm_id = :firm_id");

// Gives null JSON when the business has no such invoice, which invoiceDetail turns into a
// not-found reply. The other callers pass an id that they have just written or changed.
ordered_json invoiceJson(const FirmScope& scope, qint64 id) {
  ordered_json invoice = rowJson(scope.first(invoiceSelect + QStringLiteral(" AND i.id = :id"), {{":id", id}}));
  if (invoice.is_null()) return invoice;
  // The left join keeps lines that name no staff member. The name comes from the line itself, not
  // from the catalogue, so a later renaming does not show on old invoices.
  Rows items = scope.query(
      QStringLiteral("SELECT it.id, it.item_type, it.ref_id, it.name, it.qty, it.unit_price_kurus,"
                     " it.line_total_kurus AS total_kurus, it.staff_id, st.full_name AS staff_name"
                     " FROM invoice_items it LEFT JOIN staff st ON st.id = it.staff_id"
                     " WHERE it.firm_id = :firm_id AND it.invoice_id = :id ORDER BY it.sort_order, it.id"),
      {{":id", id}});
  invoice["items"] = rowsJson(items);
  return invoice;
}

// "from" and "to" of the created_at day, "payment_method" of the latest payment, "q" in the
// customer's name (folded over all of Unicode). Newest first, ties by the higher id.
Reply invoiceList(Request& req) {
  const DayRange range = dayRangeQuery(req);
  const QString method = req.queryValue(QStringLiteral("payment_method")).value_or(QString()).trimmed();
  // An empty or missing method means no filter, while an unknown one is refused, so a typing error
  // does not look like a day without sales.
  if (!method.isEmpty() && !paymentMethods.contains(method))
    throw ApiError(status::invalid, QStringLiteral("Ödeme tipi geçersiz."));
  const QString query = folded(req.queryValue(QStringLiteral("q")).value_or(QString()).trimmed());

  // The select is wrapped so that last_payment_method, which is computed, can be filtered by name
  // like a stored column. The range takes in its start and leaves out its end, so an invoice
  // written exactly at :until is not listed.
  QString sql = QStringLiteral("SELECT * FROM (") + invoiceSelect +
                QStringLiteral(" AND i.created_at >= :from AND i.created_at < :until) AS listed");
  Params params = {{":from", range.fromTime()}, {":until", range.untilTime()}};
  if (!method.isEmpty()) {
    // An invoice without a payment has NULL here, which equals no method, so filtering by any
    // method leaves it out.
    sql += QStringLiteral(" WHERE last_payment_method = :method");
    params.emplace_back(QStringLiteral(":method"), method);
  }
  Rows rows = req.scope().query(sql + QStringLiteral(" ORDER BY created_at DESC, id DESC"), params);
  // Without a search text the rows are written out directly, with no look at the names.
  if (query.isEmpty()) return ok({{"invoices", writtenRows(rows)}});

  ordered_json found = ordered_json::array();
  const RowWriter write(rows.record());
  QString scratch;
  while (rows.next()) {
    // Column 3 is customer_name in invoiceSelect, counted from 0, so a column added before it
    // there would make the search read the wrong one. An invoice without a customer gives an empty
    // name, which cannot contain the search text, and drops out. The scratch string is reused from
    // row to row.
    foldInto(scratch, rows.value(3).toString());
    if (scratch.contains(query)) found.push_back(write(rows));
  }
  return ok({{"invoices", std::move(found)}});
}

// Counts every invoice of the days; the sums are of the live ones (not cancelled), which carry no
// refunds, so their payments by method add up to the paid total, and paid plus open is their total.
Reply invoiceStats(Request& req) {
  const DayRange range = dayRangeQuery(req);
  const FirmScope scope = req.scope();
  const Params days = {{":from", range.fromTime()}, {":until", range.untilTime()}};
  const QString inRange = QStringLiteral(" i.firm_id = :firm_id AND i.created_at >= :from AND i.created_at < :until");

  // The CASE has no ELSE, so a cancelled invoice gives NULL, which SUM skips, while COUNT(*) still
  // counts it. With 10000 paid in full, 5000 open and 3000 cancelled, the result is a count of 3,
  // a total of 15000 and 10000 paid, which leaves 5000 open. An aggregate without GROUP BY returns
  // a row even for no invoices, so sums is used without a check.
  const auto sums = scope.first(
      QStringLiteral("SELECT COUNT(*), COALESCE(SUM(CASE WHEN i.status <> 'cancelled' THEN i.total_kurus END), 0),"
                     " COALESCE(SUM(CASE WHEN i.status <> 'cancelled' THEN ") +
          netPaidSql(QStringLiteral("i")) + QStringLiteral(" END), 0) FROM invoices i WHERE") + inRange,
      days);
  const qint64 count = sums->value(0).toLongLong();
  const qint64 totalKurus = sums->value(1).toLongLong();
  const qint64 paidKurus = sums->value(2).toLongLong();

  QHash<QString, qint64> byMethod;
  // Uses the same days and the same status condition as the sums above; if the two drifted apart,
  // the methods would no longer add up to paid_total.
  Rows methods = scope.query(QStringLiteral("SELECT pay.method, SUM(pay.amount_kurus) FROM payments pay"
                                            " JOIN invoices i ON i.id = pay.invoice_id WHERE") +
                                 inRange + QStringLiteral(" AND i.status <> 'cancelled' GROUP BY pay.method"),
                             days);
  while (methods.next()) byMethod[methods.value(0).toString()] = methods.value(1).toLongLong();
  ordered_json list = ordered_json::array();
  // The hash has no fixed order, so the list follows paymentMethodOrder. A method that is missing
  // or sums to 0 is left out.
  for (const QString& name : paymentMethodOrder) {
    if (byMethod.value(name) != 0)
      list.push_back({{"method", name.toStdString()}, {"total", moneyJson(byMethod.value(name))}});
  }
  return ok({{"invoice_count", count},
             {"paid_total", moneyJson(paidKurus)},
             {"open_total", moneyJson(totalKurus - paidKurus)},
             {"by_method", std::move(list)}});
}

// Lines are counted from 0 in the code and from 1 for the user: index 0 reads "1. kalem: ...". The
// message is filled in last, so a percent sign inside it is not taken for a placeholder.
QString lineRefusal(size_t index, const QString& message) {
  return QStringLiteral("%1. kalem: %2").arg(index + 1).arg(message);
}

// The unit price to the kuruş, further decimals rounded half away from zero.
qint64 unitPrice(const ordered_json& line, size_t index) {
  // A missing price and an explicit null get the same refusal; neither is read as 0.
  const auto found = line.find("unit_price");
  if (found == line.end() || found->is_null())
    throw ApiError(status::invalid, lineRefusal(index, QStringLiteral("Birim fiyat gerekli.")));
  // Holds either the amount in kuruş or the reason it could not be read, so the alternative is
  // checked before the value is taken.
  const auto read = roundedKurus(*found);
  if (!std::holds_alternative<qint64>(read))
    throw ApiError(status::invalid,
                   lineRefusal(index, std::get<AmountError>(read) == AmountError::beyondLimit
                                          ? QStringLiteral("Birim fiyat en fazla 100.000.000 ₺ olabilir.")
                                          : QStringLiteral("Birim fiyat geçerli bir sayı olmalı.")));
  // Zero passes, so a line can be given for nothing.
  if (std::get<qint64>(read) < 0)
    throw ApiError(status::invalid, lineRefusal(index, QStringLiteral("Birim fiyat negatif olamaz.")));
  return std::get<qint64>(read);
}

// A line of the cash desk: a product or service of the business, named as the catalogue names it.
InvoiceLine readLine(const FirmScope& scope, const ordered_json& entry, size_t index) {
  // Checks an entry in steps and returns the line ready for insertInvoice. Whatever is refused on
  // the way carries the line's number, so the user can find it in a long invoice.
  if (!entry.is_object()) throw ApiError(status::invalid, lineRefusal(index, QStringLiteral("Kalem geçersiz.")));
  const Body line(entry, saleFields);
  InvoiceLine out;
  // The refusals inside are thrown without a line number, and the catch below adds it in one
  // place, with the status unchanged.
  try {
    out.itemType = line.textOr("item_type").trimmed();
    // Packages are refused here, although InvoiceLine and insertInvoice can carry them.
    if (out.itemType != QLatin1String("product") && out.itemType != QLatin1String("service"))
      throw ApiError(status::invalid, QStringLiteral("Kalem türü geçersiz."));
    const std::optional<qint64> refId = line.optionalInteger("ref_id");
    if (!refId) throw ApiError(status::invalid, QStringLiteral("Ürün ya da hizmet seçin."));
    out.refId = *refId;
    const bool product = out.itemType == QLatin1String("product");
    // The table name is one of two fixed words, not text from the request. The firm_id condition
    // makes a product of another business look like one that does not exist.
    const auto record = scope.first(QStringLiteral("SELECT name FROM ") +
                                        (product ? QStringLiteral("products") : QStringLiteral("services")) +
                                        QStringLiteral(" WHERE id = :id AND firm_id = :firm_id"),
                                    {{":id", out.refId}});
    if (!record)
      throw ApiError(status::invalid, product ? QStringLiteral("Ürün bulunamadı.") : QStringLiteral("Hizmet bulunamadı."));
    // The name comes from the catalogue; one sent in the body is ignored.
    out.name = record->value(0).toString();
    const std::optional<qint64> qty = line.optionalInteger("qty");
    if (!qty || *qty < 1 || *qty > largestQty)
      throw ApiError(status::invalid, QStringLiteral("Adet 1 ile %1 arasında bir tam sayı olmalı.").arg(largestQty));
    out.qty = *qty;
    out.staffId = line.optionalInteger("staff_id");
    // Staff are optional on a line, but a given id must belong to this business.
    if (out.staffId && !scope.owns(QStringLiteral("staff"), *out.staffId))
      throw ApiError(status::invalid, QStringLiteral("Personel bulunamadı."));
  } catch (const ApiError& refused) {
    throw ApiError(refused.status, lineRefusal(index, refused.message));
  }
  // Stays outside the try block because unitPrice numbers its own refusals; inside it, they would
  // read "1. kalem: 1. kalem: ...".
  out.unitKurus = unitPrice(entry, index);
  // A price may be fine while the line is not: 2,000 pieces at 6,000,000 kuruş make
  // 12,000,000,000, above the limit of 10,000,000,000 (100,000,000 ₺). The product cannot
  // overflow: 1,000,000 pieces at the highest price give 10^16, and a qint64 holds about 9.2 ×
  // 10^18.
  if (out.qty * out.unitKurus > largestKurus)
    throw ApiError(status::invalid, lineRefusal(index, QStringLiteral("Tutar en fazla 100.000.000 ₺ olabilir.")));
  return out;
}

// Opens an invoice from the cash desk. The checks that need only the body and the customer come
// first, so a plainly wrong request is refused before the transaction starts.
Reply createInvoice(Request& req) {
  const FirmScope scope = req.scope();
  const Body body = req.body(saleFields);
  const std::optional<qint64> customerId = body.optionalInteger("customer_id");
  if (customerId && !scope.owns(QStringLiteral("customers"), *customerId))
    throw ApiError(status::invalid, QStringLiteral("Müşteri bulunamadı."));
  const QString notes = body.textOr("notes").trimmed();
  if (notes.size() > longestNotes)
    throw ApiError(status::invalid, QStringLiteral("Not en fazla %1 karakter olabilir.").arg(longestNotes));
  const auto items = body.json().find("items");
  // Missing, null and an empty list all mean that nothing was sold. Anything else that is not a
  // list, even an empty object, gets the refusal after this one.
  if (items == body.json().end() || items->is_null() || (items->is_array() && items->empty()))
    throw ApiError(status::invalid, QStringLiteral("Adisyonda en az bir ürün veya hizmet olmalı."));
  if (!items->is_array()) throw ApiError(status::invalid, QStringLiteral("Kalemler bir liste olmalı."));

  Database& db = req.db();
  qint64 id = 0;
  // The lines are read inside the transaction, so the names and the ownership they are checked
  // against belong to the same state of the database as the rows and stock movements written from
  // them.
  db.transaction([&] {
    std::vector<InvoiceLine> lines;
    for (size_t i = 0; i < items->size(); ++i) lines.push_back(readLine(scope, (*items)[i], i));
    // No appointment is set, so cancelUnpaidInvoicesOf does not reach invoices made here.
    id = insertInvoice(scope, db, customerId, std::nullopt, notes, lines);
  });
  // Read back after the transaction, so the reply shows the stored row with its number and time.
  return ok({{"invoice", invoiceJson(scope, id)}, {"invoice_id", id}}, QStringLiteral("Adisyon oluşturuldu"));
}

// The figures on which payInvoice and refundInvoice decide, as they stood when read. paidKurus is
// net of refunds, while otherPaidKurus sums only the payments by "other" and takes no refund off.
// An invoice without a customer has an empty customerId.
struct StoredInvoice {
  QString status;
  qint64 totalKurus = 0;
  qint64 paidKurus = 0;
  qint64 otherPaidKurus = 0;  // booked to the customer's balance
  std::optional<qint64> customerId;
  QString invoiceNo;
};

// Call it inside the transaction that acts on the result; read earlier, the status and amounts
// could be out of date by the time of the write.
StoredInvoice storedInvoice(const FirmScope& scope, qint64 id) {
  const auto row = scope.first(
      QStringLiteral("SELECT i.status, i.total_kurus, ") + netPaidSql(QStringLiteral("i")) +
          QStringLiteral(", COALESCE((SELECT SUM(pay.amount_kurus) FROM payments pay WHERE pay.invoice_id = i.id"
                         " AND pay.method = 'other'), 0), i.customer_id, i.invoice_no"
                         " FROM invoices i WHERE i.id = :id AND i.firm_id = :firm_id"),
      {{":id", id}});
  if (!row) throw ApiError(status::notFound, invoiceMissing);
  // Filled by position: the select's columns, these values and the struct's fields share one order
  // and must change together. A NULL customer would read as 0 through toLongLong(), so it is
  // tested first and becomes nullopt.
  return {row->value(0).toString(),
          row->value(1).toLongLong(),
          row->value(2).toLongLong(),
          row->value(3).toLongLong(),
          row->value(4).isNull() ? std::nullopt : std::optional<qint64>(row->value(4).toLongLong()),
          row->value(5).toString()};
}

// Adds in SQL rather than reading and writing back, so no change in between is lost. A negative
// amount takes off: 2000 plus 5000 is 7000, and a refund's -5000 brings it back to 2000.
void addToBalance(const FirmScope& scope, qint64 customerId, qint64 kurus) {
  scope.query(QStringLiteral("UPDATE customers SET balance_kurus = balance_kurus + :kurus"
                             " WHERE id = :id AND firm_id = :firm_id"),
              {{":id", customerId}, {":kurus", kurus}});
}

// Pays what is open, whatever was asked: a repeated tap cannot pay twice. "other" puts the amount
// on the customer's balance (on account), so it needs a customer.
Reply payInvoice(Request& req) {
  const FirmScope scope = req.scope();
  const qint64 id = req.id();
  const QString method = choice(req.body(saleFields), "method", paymentMethods, QString(),
                                QStringLiteral("Ödeme tipi geçersiz."));
  Database& db = req.db();
  db.transaction([&] {
    // Read within the transaction, so the second of two taps finds the status "paid" and is
    // refused instead of adding another payment.
    const StoredInvoice invoice = storedInvoice(scope, id);
    if (invoice.status == QLatin1String("cancelled"))
      throw ApiError(status::invalid, QStringLiteral("İptal edilmiş adisyon ödenemez."));
    if (invoice.status == QLatin1String("paid")) throw ApiError(status::invalid, QStringLiteral("Adisyon zaten ödenmiş"));
    if (method == QLatin1String("other") && !invoice.customerId)
      throw ApiError(status::invalid, QStringLiteral("Bakiyeye eklemek için adisyonun bir müşterisi olmalı."));
    // A total of 15000 with 4000 already paid leaves 11000. It never goes below 0, and an invoice
    // with a total of 0 still gets a payment row of 0 and becomes paid.
    const qint64 open = std::max<qint64>(invoice.totalKurus - invoice.paidKurus, 0);
    db.insert(QStringLiteral("INSERT INTO payments (firm_id, invoice_id, method, amount_kurus)"
                             " VALUES (:firm, :invoice, :method, :amount)"),
              {{":firm", scope.firmId()}, {":invoice", id}, {":method", method}, {":amount", open}});
    scope.query(QStringLiteral("UPDATE invoices SET status = 'paid' WHERE id = :id AND firm_id = :firm_id"), {{":id", id}});
    // customerId has a value here, because "other" without a customer was refused above. The
    // balance changes in the same transaction as the payment, so the two stay in step.
    if (method == QLatin1String("other")) addToBalance(scope, *invoice.customerId, open);
  });
  return ok({{"invoice", invoiceJson(scope, id)}}, QStringLiteral("Ödeme alındı"));
}

Reply invoiceDetail(Request& req) {
  const FirmScope scope = req.scope();
  ordered_json invoice = invoiceJson(scope, req.id());
  if (invoice.is_null()) throw ApiError(status::notFound, invoiceMissing);
  return ok({{"invoice", std::move(invoice)}});
}

// The whole net paid amount is refunded and the invoice closes. What went on the customer's
// balance comes off it again; the sold products come back into stock when asked.
Reply refundInvoice(Request& req) {
  const FirmScope scope = req.scope();
  const qint64 id = req.id();
  const Body body = req.body(saleFields);
  const QString reason = body.textOr("reason").trimmed();
  if (reason.isEmpty()) throw ApiError(status::invalid, QStringLiteral("İade nedeni girin."));
  if (reason.size() > longestRefundReason)
    throw ApiError(status::invalid, QStringLiteral("İade nedeni en fazla %1 karakter olabilir.").arg(longestRefundReason));
  const QString method = choice(body, "method", paymentMethods, QString(),
                                QStringLiteral("İade yöntemi geçersiz."));
  const bool returnStock = body.flag("return_stock", false);
  // A missing flag counts as not confirmed, so a refund is not booked by leaving it out.
  if (!body.flag("confirmed_return", false))
    throw ApiError(status::invalid, QStringLiteral("Paranın müşteriye geri verildiğini onaylayın."));

  Database& db = req.db();
  db.transaction([&] {
    const StoredInvoice invoice = storedInvoice(scope, id);
    // Covers both an invoice that was never paid and a second refund: after 5000 paid and 5000
    // refunded the net is 0. That is why the status needs no check of its own.
    if (invoice.paidKurus <= 0)
      throw ApiError(status::invalid, QStringLiteral("Bu adisyonda iade edilecek tahsilat yok."));
    // The method is how the money goes back and may differ from how it was paid. The payment rows
    // stay; this row is what brings the net to 0.
    db.insert(QStringLiteral("INSERT INTO refunds (firm_id, invoice_id, method, amount_kurus, reason, return_stock)"
                             " VALUES (:firm, :invoice, :method, :amount, :reason, :stock)"),
              {{":firm", scope.firmId()},
               {":invoice", id},
               {":method", method},
               {":amount", invoice.paidKurus},
               {":reason", reason},
               {":stock", returnStock ? 1 : 0}});
    // As cancelled, the invoice leaves the sums of invoiceStats and can no longer be paid.
    scope.query(QStringLiteral("UPDATE invoices SET status = 'cancelled' WHERE id = :id AND firm_id = :firm_id"),
                {{":id", id}});
    // Depends on how the invoice was paid, not on the refund's method: 15000 put on account comes
    // off the balance even if the refund is booked as cash. The customer can be gone by now, since
    // deleting one sets customer_id to NULL.
    if (invoice.customerId && invoice.otherPaidKurus != 0)
      addToBalance(scope, *invoice.customerId, -invoice.otherPaidKurus);
    // Leaves only the lambda; the refund written above stands and the reply is still sent.
    if (!returnStock) return;
    Rows lines = scope.query(QStringLiteral("SELECT ref_id, qty FROM invoice_items WHERE firm_id = :firm_id"
                                            " AND invoice_id = :id AND item_type = 'product' ORDER BY sort_order, id"),
                             {{":id", id}});
    // The lines are read to the end first, so no result is half read while moveProductStock works
    // on the database.
    std::vector<std::pair<qint64, qint64>> products;
    while (lines.next()) products.emplace_back(lines.value(0).toLongLong(), lines.value(1).toLongLong());
    // One "return" movement per line, mirroring the "out" movements of insertInvoice; a product on
    // two lines gets two.
    for (const auto& [productId, qty] : products)
      moveProductStock(scope, db, productId, QStringLiteral("return"), qty * 1000,
                       QStringLiteral("İade ") + invoice.invoiceNo);
  });
  return ok({{"invoice", invoiceJson(scope, id)}}, QStringLiteral("İade kaydedildi"));
}

}  // namespace

// None of these is registered with openRoute, so the handlers can count on a signed-in business in
// req.scope().
void registerSalesRoutes(Router& router) {
  router.get(QStringLiteral("/api/invoices"), invoiceList);
  router.get(QStringLiteral("/api/invoices/stats"), invoiceStats);
  router.post(QStringLiteral("/api/invoices"), createInvoice);
  router.get(QStringLiteral("/api/invoices/<id>"), invoiceDetail);
  router.post(QStringLiteral("/api/invoices/<id>/pay"), payInvoice);
  router.post(QStringLiteral("/api/invoices/<id>/refund"), refundInvoice);
}

// Local wall-clock texts "yyyy-MM-dd HH:mm:ss"; amounts in kuruş. A line keeps the name and price it
// was sold at, whatever the catalogue does later.
QStringList salesTables() {
  // The invoices table comes first because the other three refer to it. Deleting a business or an
  // invoice takes the dependent rows along, whereas deleting a customer, an appointment or a staff
  // member only clears the reference, so the sale stays on record. ref_id has no foreign key,
  // since item_type decides which table it points into.
  return {
      QStringLiteral("CREATE TABLE invoices ("
                     " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                     " firm_id INTEGER NOT NULL REFERENCES firms(id) ON DELETE CASCADE,"
                     " invoice_no TEXT NOT NULL,"
                     " customer_id INTEGER REFERENCES customers(id) ON DELETE SET NULL,"
                     " appointment_id INTEGER REFERENCES appointments(id) ON DELETE SET NULL,"
                     " notes TEXT NOT NULL DEFAULT '',"
                     " status TEXT NOT NULL DEFAULT 'open',"
                     " total_kurus INTEGER NOT NULL DEFAULT 0,"
                     " created_at TEXT NOT NULL DEFAULT " TENVALO_LOCAL_NOW ")"),
      QStringLiteral("CREATE UNIQUE INDEX invoices_firm_no ON invoices(firm_id, invoice_no)"),
      QStringLiteral("CREATE INDEX invoices_firm_created ON invoices(firm_id, created_at)"),
      QStringLiteral("CREATE INDEX invoices_appointment ON invoices(appointment_id)"),
      QStringLiteral("CREATE TABLE invoice_items ("
                     " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                     " firm_id INTEGER NOT NULL REFERENCES firms(id) ON DELETE CASCADE,"
                     " invoice_id INTEGER NOT NULL REFERENCES invoices(id) ON DELETE CASCADE,"
                     " sort_order INTEGER NOT NULL DEFAULT 0,"
                     " item_type TEXT NOT NULL,"
                     " ref_id INTEGER NOT NULL,"
                     " name TEXT NOT NULL,"
                     " qty INTEGER NOT NULL,"
                     " unit_price_kurus INTEGER NOT NULL,"
                     " line_total_kurus INTEGER NOT NULL,"
                     " staff_id INTEGER REFERENCES staff(id) ON DELETE SET NULL)"),
      QStringLiteral("CREATE INDEX invoice_items_invoice ON invoice_items(invoice_id)"),
      QStringLiteral("CREATE TABLE payments ("
                     " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                     " firm_id INTEGER NOT NULL REFERENCES firms(id) ON DELETE CASCADE,"
                     " invoice_id INTEGER NOT NULL REFERENCES invoices(id) ON DELETE CASCADE,"
                     " method TEXT NOT NULL,"
                     " amount_kurus INTEGER NOT NULL,"
                     " created_at TEXT NOT NULL DEFAULT " TENVALO_LOCAL_NOW ")"),
      QStringLiteral("CREATE INDEX payments_invoice ON payments(invoice_id)"),
      QStringLiteral("CREATE TABLE refunds ("
                     " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                     " firm_id INTEGER NOT NULL REFERENCES firms(id) ON DELETE CASCADE,"
                     " invoice_id INTEGER NOT NULL REFERENCES invoices(id) ON DELETE CASCADE,"
                     " method TEXT NOT NULL,"
                     " amount_kurus INTEGER NOT NULL,"
                     " reason TEXT NOT NULL,"
                     " return_stock INTEGER NOT NULL DEFAULT 0,"
                     " created_at TEXT NOT NULL DEFAULT " TENVALO_LOCAL_NOW ")"),
      QStringLiteral("CREATE INDEX refunds_invoice ON refunds(invoice_id)"),
  };
}

}  // namespace tenvalo::server
