// What the two sale dialogs decide, without widgets: the cart, the customer and staff of a
// customer sale, the checks before paying, the exact bodies sent, and the payment's steps.
#pragma once

#include "core/json.h"
#include "core/list_load.h"
#include "core/money.h"
#include "core/query.h"
#include "core/sales/sale_payment.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace SaleTexts {
inline const QString retailTitle = QStringLiteral("Perakende Ürün Satışı");
inline const QString customerTitle = QStringLiteral("Müşteriye Hizmet veya Ürün Satışı");
inline const QString retailNotes = QStringLiteral("Perakende ürün satışı");
inline const QString customerNotesPrefix = QStringLiteral("Direkt kasa satışı · ");
inline const QString retailEmptyCart = QStringLiteral("En az bir ürün ekleyin");
inline const QString chooseCustomer = QStringLiteral("Müşteri seçin veya yeni müşteri oluşturun");
inline const QString newCustomerName = QStringLiteral("Yeni müşteri adı gerekli");
inline const QString newCustomerPhone = QStringLiteral("Yeni müşteri için telefon gerekli");
inline const QString chooseStaff = QStringLiteral("Personel seçin");
inline const QString customerEmptyCart = QStringLiteral("En az bir hizmet veya ürün ekleyin");
inline const QString emptyCart = QStringLiteral("Sepet boş — ürün arayıp ekleyin");
inline const QString retailInfo =
    QStringLiteral("Perakende satışta müşteri seçilmez; ödeme ile kasa hareketi oluşur.");
inline const QString customerInfo = QStringLiteral(
    "Bilgi: Bu ekrandan ürün veya hizmet satışı yapılarak direkt kasa hareketi oluşturulur, randevu oluşmaz.");
inline const QString productLabel = QStringLiteral("Ürün");
inline const QString productHint = QStringLiteral("Ürün arayın...");
inline const QString serviceHint = QStringLiteral("Hizmet arayın...");
inline const QString customerLabel = QStringLiteral("Müşteri");
inline const QString customerHint = QStringLiteral("Müşteri arayın...");
inline const QString phoneHint = QStringLiteral("Telefon * (05xx…)");
inline const QString invoiceDate = QStringLiteral("Adisyon Tarihi *");
inline const QString staff = QStringLiteral("Personel *");
inline const QString noStaff = QStringLiteral("Seçiniz");
inline const QString serviceChip = QStringLiteral("Hizmet");
inline const QString productChip = QStringLiteral("Ürün");
inline const QString panelTitle = QStringLiteral("KLASİK ÖDEME");
inline const QString totalPrefix = QStringLiteral("Toplam: ");
inline const QString stockPrefix = QStringLiteral("Stok: ");
}  // namespace SaleTexts

namespace SaleItemType {
inline const QString product = QStringLiteral("product");
inline const QString service = QStringLiteral("service");
}  // namespace SaleItemType

// One cart line. Quantities are never typed: a line changes only by adding or removing.
struct SaleLine {
  QString itemType;
  qint64 refId = 0;
  Json name;  // as the catalogue record gives it
  int qty = 1;
  Kurus unitPrice;
  // Customer sale only: the member chosen when the line was added (null when none); a retail
  // line has no staff_id key at all.
  bool carriesStaff = false;
  std::optional<qint64> staffId;

  Kurus total() const { return Kurus(unitPrice.value * qty); }
  // "2 x ₺150,00" (retail) and "service · ₺150,00" (customer sale).
  QString quantityText() const;
  QString typeText() const;
};

namespace SaleCart {
Kurus total(const QList<SaleLine>& lines);
// The lines as sent; a line without a member gets `staffId` when one is given.
Json items(const QList<SaleLine>& lines, std::optional<qint64> staffId);
// The POST /invoices body: customer_id only when given, then notes and items.
Json invoiceBody(const QList<SaleLine>& lines, const QString& notes, std::optional<qint64> customerId,
                 std::optional<qint64> staffId);
// A search query of q = the trimmed text; none (the results are cleared) when it is blank.
std::optional<Query> searchQuery(const QString& text);
}  // namespace SaleCart

// A catalogue record as a search result row shows it.
struct CatalogueHit {
  QString name;
  Kurus price;  // sale_price of a product, price of a service
  QString priceText;
  QString stockText;  // "Stok: 5 · ₺150,00" for a product
};
CatalogueHit productHit(const Json& product);
CatalogueHit serviceHit(const Json& service);

class RetailSaleDialogState {
 public:
  QList<SaleLine> cart;
  Json results = Json::array();
  // Product searches overlap: only the newest search's reply may replace the results.
  Generation searches;
  bool infoClosed = false;
  SalePayment payment;

  // A repeat of a product adds 1 and takes its price again. False when the id does not read or
  // the cart is locked.
  bool addProduct(const Json& product);
  // The reply of GET /products: its "products" objects.
  void productsFound(const Json& reply);
  bool removeLine(int index);
  // The cart can change until its invoice exists, and never while a payment runs.
  bool cartLocked() const { return payment.busy() || payment.invoiceExists(); }
  Kurus total() const { return SaleCart::total(cart); }

  // A tile tap. False when it is refused (the error says why) or ignored while paying.
  bool pay(const QString& method);
  // The call of the current step; none when nothing is to be sent.
  std::optional<SaleRequest> nextRequest();
  void stepDone(const Json& reply);
  void stepFailed(const QString& message, std::optional<int> status = std::nullopt) { payment.failed(message, status); }
  Json invoiceBody() const;
};

class CustomerSaleDialogState {
 public:
  static constexpr int kCustomerDebounceMs = 280;
  static constexpr int kMinCustomerQuery = 2;
  static constexpr int kShownCustomers = 6;
  static constexpr int kShownItems = 8;

  explicit CustomerSaleDialogState(QDate invoiceDate);

  static QDate firstInvoiceDay(QDate today) { return today.addDays(-30); }
  static QDate lastInvoiceDay(QDate today) { return today.addDays(30); }

  // Customer.
  QString customerText;
  QString phoneText;
  Json customerResults = Json::array();
  Generation customerSearches;
  Json chosenCustomer;  // null when none
  bool newCustomer = false;
  bool searching = false;

  // A change of the customer field: the trimmed text to search after the debounce, or none
  // (results, searching and new-customer mode are cleared).
  std::optional<QString> onCustomerQueryChanged(const QString& text);
  // The reply of GET /customers; no hits switch to new-customer mode with the text.
  void customersFound(const QString& text, const Json& reply);
  void customerSearchFailed(const QString& message);
  void chooseCustomer(const Json& customer);
  void startNewCustomer(const QString& name);
  bool clearCustomer();
  // The orange "“…” — Yeni müşteri oluştur" strip, when it shows.
  std::optional<QString> newCustomerOffer() const;
  // The customer box's name: the typed name in new-customer mode, else the chosen full_name.
  QString customerBoxName() const;
  bool customerLocked() const { return payment.busy() || payment.invoiceExists(); }

  // Staff.
  Json staff = Json::array();  // active members, in the reply's order
  std::optional<qint64> staffId;
  void staffLoaded(const Json& reply);

  // Items.
  QString itemType = SaleItemType::service;
  Json itemResults = Json::array();
  Generation itemSearches;
  void setItemType(const QString& type);
  // Products: GET /products {q}; services: GET /services and filtered here. None when blank.
  std::optional<Query> itemQuery(const QString& text) const;
  // The reply's records the search shows: products as sent; services whose name contains the text.
  void itemsFound(const QString& text, const Json& reply);
  bool addItem(const Json& record);
  bool removeLine(int index);
  bool cartLocked() const { return payment.busy() || payment.invoiceExists(); }
  QList<SaleLine> cart;
  Kurus total() const { return SaleCart::total(cart); }

  QDate invoiceDate;
  bool infoClosed = false;
  SalePayment payment;

  bool pay(const QString& method);
  std::optional<SaleRequest> nextRequest();
  void stepDone(const Json& reply);
  void stepFailed(const QString& message, std::optional<int> status = std::nullopt) { payment.failed(message, status); }
  Json newCustomerBody() const;
  Json invoiceBody() const;

 private:
  std::optional<qint64> chosenCustomerId() const;
};
