// What the invoice detail and the refund dialogs decide, without widgets: the texts of a loaded
// invoice, which operations it offers, and the refund's checks and body.
#pragma once

#include "core/action_key.h"
#include "core/json.h"
#include "core/money.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace InvoiceDetailTexts {
inline const QString title = QStringLiteral("Adisyon");
inline const QString guest = QStringLiteral("Misafir");
inline const QString items = QStringLiteral("Kalemler");
inline const QString close = QStringLiteral("Kapat");
inline const QString refund = QStringLiteral("İade kaydet");
inline const QString cashPay = QStringLiteral("Nakit Tahsil");
inline const QString refundTitle = QStringLiteral("Tahsilat iadesi");
inline const QString refundNoticeTail = QStringLiteral(
    " tutarındaki tahsilatın tamamı iade olarak kaydedilecek ve adisyon kapanacak. Bankadan otomatik para "
    "transferi yapılmaz.");
inline const QString reason = QStringLiteral("İade nedeni");
inline const QString returnStock = QStringLiteral("Satılan ürünler teslim alındı; stoğa geri ekle");
inline const QString moneyReturned = QStringLiteral("Parayı müşteriye geri verdim / banka iadesini tamamladım");
inline const QString cancel = QStringLiteral("Vazgeç");
inline const QString save = QStringLiteral("İadeyi kaydet");
inline const QString saving = QStringLiteral("Kaydediliyor…");
inline const QString reasonRequired = QStringLiteral("İade nedeni girin.");
}  // namespace InvoiceDetailTexts

// A loaded invoice as the detail dialog shows it.
struct InvoiceDetailText {
  QString title;     // invoice_no, or "#" and the id
  QString customer;  // customer_name, or "Misafir"
  QString status;    // "Durum: " and the code as sent
  QString total;     // "Toplam: …"
  QString paid;      // "Ödenen: …"
  QStringList items; // "• name — ₺…"
  QString paidAmount;  // the paid amount alone, as the refund dialog names it
};
InvoiceDetailText invoiceDetailText(const Json& invoice);

class InvoiceDetailDialogState {
 public:
  static constexpr int kMaxReasonLength = 500;

  explicit InvoiceDetailDialogState(qint64 id) : id_(id) {}
  qint64 id() const { return id_; }

  bool loading = true;
  std::optional<QString> error;
  Json invoice;  // null until loaded
  void loaded(const Json& reply);
  void loadFailed(QString message);

  QString title() const;  // "Adisyon" until loaded
  bool offersRefund() const;   // paid or partial
  bool offersCashPay() const;  // open or partial

  // "Nakit Tahsil": false (ignored) while its request runs. The body is {method: "cash"}, sent
  // with payKey().
  bool startCashPay();
  const QByteArray& payKey() const { return payKey_; }
  // The payment's call ended (status: the reply's when one came). True when no answer came: it
  // may have been booked, so the dialog reads the invoice again to show what it now is.
  bool cashPayEnded(const std::optional<QString>& failure, std::optional<int> status);
  bool paying() const { return paying_; }
  bool canClose() const { return !paying_; }
  QString payPath() const;
  static Json cashPayBody();

  // A payment or refund went through, or may have: the list reloads when the dialog closes.
  void noteChange() { changed_ = true; }
  bool changed() const { return changed_; }

 private:
  qint64 id_;
  bool paying_ = false;
  bool changed_ = false;
  ActionKey key_;
  QByteArray payKey_;
};

class RefundDialogState {
 public:
  RefundDialogState(qint64 invoiceId, QString paidAmountText)
      : invoiceId_(invoiceId), paidAmountText_(std::move(paidAmountText)) {}

  QString reason;
  QString method = QStringLiteral("cash");
  bool returnStock = false;
  bool moneyReturned = false;
  std::optional<QString> error;

  QString notice() const { return paidAmountText_ + InvoiceDetailTexts::refundNoticeTail; }
  bool busy() const { return busy_; }
  bool canClose() const { return !busy_; }
  bool saveEnabled() const { return !busy_ && moneyReturned; }
  QString saveLabel() const { return busy_ ? InvoiceDetailTexts::saving : InvoiceDetailTexts::save; }

  // "İadeyi kaydet": the body to send, or none (a blank reason sets "İade nedeni girin.", and
  // nothing starts while busy or before the money-returned box is ticked).
  // Sent with key().
  std::optional<Json> startSave();
  const QByteArray& key() const { return requestKey_; }
  // The refund failed (status: the reply's when one came); without an answer it may have been
  // booked all the same.
  void saveFailed(QString message, std::optional<int> status = std::nullopt);
  void saveEnded() { busy_ = false; }
  bool mayHaveRefunded() const { return unanswered_; }
  QString path() const;

 private:
  qint64 invoiceId_;
  QString paidAmountText_;
  bool busy_ = false;
  bool unanswered_ = false;
  ActionKey key_;
  QByteArray requestKey_;
};
