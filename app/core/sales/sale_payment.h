// The payment of a sale as a sequence of server calls, so a dialog only sends what it is told and
// hands back each reply. Once the invoice exists, a further tap after a failure pays that invoice
// instead of creating another; after a time-out of the payment it first reads the invoice, since
// the payment may have gone through.
#pragma once

#include "core/action_key.h"
#include "core/json.h"

#include <QString>

#include <optional>

namespace SaleTexts {
inline const QString invoiceNotCreated = QStringLiteral("Adisyon oluşturulamadı");
inline const QString customerNotCreated = QStringLiteral("Müşteri oluşturulamadı");
}  // namespace SaleTexts

// One call to make: POST with a body, or GET without one.
struct SaleRequest {
  enum class Kind { post, get };
  Kind kind = Kind::post;
  QString path;
  Json body;  // null for a GET
  QByteArray idempotencyKey;  // a POST's, so its retry after a lost reply is the same request
};

class SalePayment {
 public:
  enum class Step { idle, createCustomer, createInvoice, readInvoice, pay, finished };

  // A tile was tapped. False, and nothing changes, while a payment runs or after the sale ended.
  // The step it starts with follows from what the earlier attempts left on the server.
  bool start(const QString& method, bool customerFirst);
  Step step() const { return step_; }
  bool busy() const { return step_ != Step::idle && step_ != Step::finished; }
  bool finished() const { return step_ == Step::finished; }
  // A dialog may close unless a payment runs.
  bool canClose() const { return !busy(); }
  const QString& method() const { return method_; }
  const std::optional<qint64>& invoiceId() const { return invoiceId_; }
  // The invoice is on the server: its lines and customer can no longer change.
  bool invoiceExists() const { return invoiceId_.has_value(); }

  // The request of the step that reads or pays; the creating steps' bodies belong to the dialog.
  SaleRequest readRequest() const;
  SaleRequest payRequest();
  // A creating step's request with its key.
  SaleRequest post(QString path, Json body);

  // Replies of the steps. Each returns false when the reply lacks what the next step needs; the
  // failure is then recorded as with failed().
  bool customerCreated(const Json& reply, qint64* id);
  bool invoiceCreated(const Json& reply);
  void invoiceRead(const Json& reply);
  void paid();
  // The running step failed with this message (status: the reply's, when one came): the payment
  // stops and shows it.
  void failed(const QString& message, std::optional<int> status = std::nullopt);

  const std::optional<QString>& error() const { return error_; }
  void setError(QString message) { error_ = std::move(message); }
  void clearError() { error_.reset(); }

  // The new invoice's id: "invoice"."id", else "invoice_id".
  static std::optional<qint64> invoiceIdOf(const Json& reply);
  // The new customer's id: "customer_id", else "customer"."id".
  static std::optional<qint64> customerIdOf(const Json& reply);

 private:
  Step step_ = Step::idle;
  QString method_;
  std::optional<qint64> invoiceId_;
  bool payTimedOut_ = false;
  std::optional<QString> error_;
  ActionKey key_;
};
