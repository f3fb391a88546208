/*
 * Turns invoice and statistics records into the texts the sales page shows, and its period and
 * filters into server queries. An invoice passes through row(), which gathers its title, subtitle
 * and total; the statistics go through invoiceStatsText() and use the same amount() reading, so an
 * amount that does not read counts as 0 in both.
 */
#include "core/sales/invoices_state.h"

#include "core/sales/sales_codes.h"
#include "core/server_time.h"

namespace InvoiceRecord {

Kurus amount(const Json& record, const char* key) { return kurusOf(json::decimalOr(record, key, 0)); }

QString number(const Json& invoice) {
  if (const auto no = json::optionalText(invoice, "invoice_no")) return *no;
  return QLatin1Char('#') + json::text(invoice, "id");
}

QString title(const Json& invoice) {
  const QString customer = json::text(invoice, "customer_name");
  return customer.isEmpty() ? SalesTexts::retailCustomer : customer;
}

QString subtitle(const Json& invoice) {
  QStringList parts{number(invoice)};
  // A moment that does not parse adds no part, so the join leaves no doubled separator in its
  // place.
  if (const auto at = parseServerDateTime(json::text(invoice, "created_at")))
    parts << at->toString(QStringLiteral("dd.MM.yyyy HH:mm"));
  parts << PaymentMethod::payLabel(json::member(invoice, "last_payment_method"))
        << statusLabel(json::member(invoice, "status"));
  return parts.join(QStringLiteral(" · "));
}

InvoiceRow row(const Json& invoice) {
  InvoiceRow row;
  row.id = json::id(invoice);
  row.title = title(invoice);
  row.subtitle = subtitle(invoice);
  row.total = amount(invoice, "total");
  row.totalText = lira(row.total);
  return row;
}

}  // namespace InvoiceRecord

InvoiceStatsText invoiceStatsText(QDate from, QDate to, const Json& stats) {
  InvoiceStatsText out;
  out.period = displayDate(from) + QStringLiteral(" – ") + displayDate(to);
  // Read as text and replaced by "0" when empty, so the line never ends after its label.
  const QString count = json::text(stats, "invoice_count");
  out.count = QStringLiteral("Adisyon: ") + (count.isEmpty() ? QStringLiteral("0") : count);
  out.paid = QStringLiteral("Tahsilat: ") + lira(InvoiceRecord::amount(stats, "paid_total"));
  out.open = QStringLiteral("Açık bakiye: ") + lira(InvoiceRecord::amount(stats, "open_total"));
  for (const auto& entry : json::objects(stats, "by_method"))
    out.methods << PaymentMethod::payLabel(json::member(entry, "method")) + QStringLiteral(": ") +
                       lira(InvoiceRecord::amount(entry, "total"));
  return out;
}

// With today on the 20th, from is the 6th.
InvoicesScreenState::InvoicesScreenState(QDate today) : from(today.addDays(-14)), to(today) {}

DayRange InvoicesScreenState::pickerRange(QDate today) { return {today.addDays(-730), today.addDays(30)}; }

// Builds on statsQuery(), so the list and the statistics cover the same period. An unset filter is
// left out rather than sent empty.
Query InvoicesScreenState::query() const {
  Query q = statsQuery();
  if (!paymentMethod.isEmpty()) q.emplace_back(QStringLiteral("payment_method"), paymentMethod);
  const QString text = search.trimmed();
  if (!text.isEmpty()) q.emplace_back(QStringLiteral("q"), text);
  return q;
}

Query InvoicesScreenState::statsQuery() const {
  return {{QStringLiteral("from"), serverDate(from)}, {QStringLiteral("to"), serverDate(to)}};
}

// The result always holds a value, which finish() relies on when it dereferences it unchecked.
std::optional<Json> InvoicesScreenState::read(Json reply) { return json::objects(std::move(reply), "invoices"); }
