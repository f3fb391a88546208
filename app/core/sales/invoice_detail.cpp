/*
 * Turns a loaded invoice into display texts and tracks one cash payment or refund at a time.
 * loaded() fills the invoice, from which the title and the offered operations are worked out.
 * startCashPay() and startSave() raise a busy flag and take a request key; cashPayEnded(), or
 * saveFailed() or saveEnded(), must follow, or the dialog stays unclosable and nothing more can
 * start.
 */
#include "core/sales/invoice_detail.h"

#include "core/sales/invoices_state.h"
#include "core/sales/sales_codes.h"

InvoiceDetailText invoiceDetailText(const Json& invoice) {
  InvoiceDetailText out;
  out.title = InvoiceRecord::number(invoice);
  const auto customer = json::optionalText(invoice, "customer_name");
  out.customer = customer ? *customer : InvoiceDetailTexts::guest;
  out.status = QStringLiteral("Durum: ") + json::text(invoice, "status");
  out.total = QStringLiteral("Toplam: ") + lira(InvoiceRecord::amount(invoice, "total"));
  out.paidAmount = lira(InvoiceRecord::amount(invoice, "paid_amount"));
  out.paid = QStringLiteral("Ödenen: ") + out.paidAmount;
  for (const auto& item : json::objects(invoice, "items"))
    out.items << QStringLiteral("• ") + json::text(item, "name") + QStringLiteral(" — ") +
                     lira(InvoiceRecord::amount(item, "total"));
  return out;
}

void InvoiceDetailDialogState::loaded(const Json& reply) {
  const Json& record = json::member(reply, "invoice");
  // Anything but an object becomes an empty object, not null, because title() and the offers read
  // null as not loaded yet.
  invoice = record.is_object() ? record : Json::object();
  loading = false;
  error.reset();
}

// The invoice is left alone, so a failed second read keeps the one already loaded.
void InvoiceDetailDialogState::loadFailed(QString message) {
  loading = false;
  error = std::move(message);
}

QString InvoiceDetailDialogState::title() const {
  return invoice.is_null() ? InvoiceDetailTexts::title : InvoiceRecord::number(invoice);
}

bool InvoiceDetailDialogState::offersRefund() const {
  const QString status = json::text(invoice, "status");
  return !invoice.is_null() && (status == InvoiceStatus::paid || status == InvoiceStatus::partial);
}

bool InvoiceDetailDialogState::offersCashPay() const {
  const QString status = json::text(invoice, "status");
  return !invoice.is_null() && (status == InvoiceStatus::open || status == InvoiceStatus::partial);
}

bool InvoiceDetailDialogState::startCashPay() {
  if (paying_ || !offersCashPay()) return false;
  paying_ = true;
  // The key is made from the same path and body that the request uses, so the two must change
  // together.
  payKey_ = key_.forRequest(payPath(), cashPayBody());
  return true;
}

bool InvoiceDetailDialogState::cashPayEnded(const std::optional<QString>& failure, std::optional<int> status) {
  paying_ = false;
  if (!failure) {
    key_.succeeded();
    changed_ = true;
    return false;
  }
  // A failure that the key does not count as unanswered leaves changed_ as it was.
  if (!key_.failed(status)) return false;
  changed_ = true;
  return true;
}

QString InvoiceDetailDialogState::payPath() const { return QStringLiteral("/invoices/%1/pay").arg(id_); }

Json InvoiceDetailDialogState::cashPayBody() { return Json{{"method", "cash"}}; }

std::optional<Json> RefundDialogState::startSave() {
  // Tested before the reason, so a call while busy or unticked leaves error untouched.
  if (!saveEnabled()) return std::nullopt;
  const QString trimmed = reason.trimmed();
  if (trimmed.isEmpty()) {
    error = InvoiceDetailTexts::reasonRequired;
    return std::nullopt;
  }
  // Set only after the reason passes, so a blank one leaves the dialog usable.
  busy_ = true;
  Json body{{"reason", json::str(trimmed)},
            {"method", json::str(method)},
            {"return_stock", returnStock},
            {"confirmed_return", moneyReturned}};
  requestKey_ = key_.forRequest(path(), body);
  return body;
}

void RefundDialogState::saveFailed(QString message, std::optional<int> status) {
  error = std::move(message);
  busy_ = false;
  // Never cleared again, so mayHaveRefunded() stays true through later tries.
  if (key_.failed(status)) unanswered_ = true;
}

QString RefundDialogState::path() const { return QStringLiteral("/invoices/%1/refund").arg(invoiceId_); }
