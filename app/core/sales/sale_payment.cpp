/*
 * Steps a sale through its server calls: start() picks the first step, the reply methods move it
 * on, and failed() returns it to idle with a message. invoiceId_ and payTimedOut_ outlive a
 * failure and decide where the next start() resumes.
 */
#include "core/sales/sale_payment.h"

#include "core/sales/sales_codes.h"
#include "services/api_exception.h"

bool SalePayment::start(const QString& method, bool customerFirst) {
  if (busy() || finished()) return false;
  method_ = method;
  error_.reset();
  // After a timed-out payment the next tap reads the invoice first; after any other payment
  // failure it pays directly.
  if (invoiceId_)
    step_ = payTimedOut_ ? Step::readInvoice : Step::pay;
  else
    step_ = customerFirst ? Step::createCustomer : Step::createInvoice;
  return true;
}

SaleRequest SalePayment::readRequest() const {
  return {SaleRequest::Kind::get, QStringLiteral("/invoices/%1").arg(invoiceId_.value_or(0)), Json(), {}};
}

SaleRequest SalePayment::payRequest() {
  return post(QStringLiteral("/invoices/%1/pay").arg(invoiceId_.value_or(0)), Json{{"method", json::str(method_)}});
}

SaleRequest SalePayment::post(QString path, Json body) {
  // The key is taken from path and body before both are moved away below.
  QByteArray key = key_.forRequest(path, body);
  return {SaleRequest::Kind::post, std::move(path), std::move(body), std::move(key)};
}

std::optional<qint64> SalePayment::invoiceIdOf(const Json& reply) {
  if (const auto id = json::id(json::member(reply, "invoice"))) return id;
  return json::integer(reply, "invoice_id");
}

std::optional<qint64> SalePayment::customerIdOf(const Json& reply) {
  if (const auto id = json::integer(reply, "customer_id")) return id;
  return json::id(json::member(reply, "customer"));
}

bool SalePayment::customerCreated(const Json& reply, qint64* id) {
  // The server has answered, so the key is settled even if the reply lacks an id.
  key_.succeeded();
  const auto created = customerIdOf(reply);
  if (!created) {
    failed(SaleTexts::customerNotCreated);
    return false;
  }
  *id = *created;
  step_ = Step::createInvoice;
  return true;
}

bool SalePayment::invoiceCreated(const Json& reply) {
  key_.succeeded();
  const auto created = invoiceIdOf(reply);
  if (!created) {
    failed(SaleTexts::invoiceNotCreated);
    return false;
  }
  invoiceId_ = created;
  step_ = Step::pay;
  return true;
}

void SalePayment::invoiceRead(const Json& reply) {
  // The read settles the doubt: a paid invoice ends the sale without a second payment.
  payTimedOut_ = false;
  const bool alreadyPaid = json::text(json::member(reply, "invoice"), "status") == InvoiceStatus::paid;
  step_ = alreadyPaid ? Step::finished : Step::pay;
}

void SalePayment::paid() {
  key_.succeeded();
  step_ = Step::finished;
}

void SalePayment::failed(const QString& message, std::optional<int> status) {
  // The step must be examined before it turns idle. A failed readInvoice leaves payTimedOut_ set,
  // so the next tap reads again. Callers must pass the ApiTexts messages unchanged, since the
  // comparison is by text.
  key_.failed(status);
  // Without an answer the payment may have been booked all the same.
  if (step_ == Step::pay) payTimedOut_ = message == ApiTexts::timeout || message == ApiTexts::noConnection;
  step_ = Step::idle;
  error_ = message;
}
