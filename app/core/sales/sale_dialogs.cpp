/*
 * Runs the retail and the customer sale from cart to payment, without widgets. Each dialog state
 * fills its cart from search results, and pay() checks it and starts the SalePayment. The caller
 * then alternates nextRequest() and stepDone() or stepFailed() until no request comes back; the
 * request and the handling of a reply both follow from payment.step(), so replies must be handed
 * back in that order. Once payment is busy or the invoice exists, the cart and customer methods
 * refuse changes, which keeps the screen in line with what was sent.
 */
#include "core/sales/sale_dialogs.h"
#include "text_fold.h"

#include "core/sales/invoices_state.h"
#include "core/server_time.h"

QString SaleLine::quantityText() const { return QString::number(qty) + QStringLiteral(" x ") + lira(unitPrice); }

QString SaleLine::typeText() const { return itemType + QStringLiteral(" · ") + lira(unitPrice); }

namespace SaleCart {

Kurus total(const QList<SaleLine>& lines) {
  Kurus sum;
  for (const auto& line : lines) sum += line.total();
  return sum;
}

// The staff of the line wins over that of the sale: a line added under member 3 keeps 3, while one
// added before anybody was chosen goes out with the member chosen later. With neither, a customer
// sale line sends an explicit null and a retail line has no staff_id key. The price is sent in
// lira, not in kuruş.
Json items(const QList<SaleLine>& lines, std::optional<qint64> staffId) {
  Json out = Json::array();
  for (const auto& line : lines) {
    Json item{{"item_type", json::str(line.itemType)},
              {"ref_id", line.refId},
              {"name", line.name},
              {"qty", line.qty},
              {"unit_price", line.unitPrice.lira()}};
    const auto staff = line.staffId ? line.staffId : staffId;
    if (staff)
      item["staff_id"] = *staff;
    else if (line.carriesStaff)
      item["staff_id"] = nullptr;
    out.push_back(std::move(item));
  }
  return out;
}

Json invoiceBody(const QList<SaleLine>& lines, const QString& notes, std::optional<qint64> customerId,
                 std::optional<qint64> staffId) {
  Json body = Json::object();
  if (customerId) body["customer_id"] = *customerId;
  body["notes"] = json::str(notes);
  body["items"] = items(lines, staffId);
  return body;
}

// Blank text gives no query at all, which differs from a query without parameters; see
// itemQuery().
std::optional<Query> searchQuery(const QString& text) {
  const QString q = text.trimmed();
  if (q.isEmpty()) return std::nullopt;
  return Query{{QStringLiteral("q"), q}};
}

}  // namespace SaleCart

namespace {
Kurus priceOf(const Json& record, const char* key) { return InvoiceRecord::amount(record, key); }

const char* priceKey(const QString& itemType) {
  return itemType == SaleItemType::product ? "sale_price" : "price";
}

// The creating steps and the payment go through SalePayment::post(), which attaches the
// idempotency key, so the payment cannot be const here. Only the body of the current step is used;
// callers pass a null Json for the others. An idle or finished payment gives no request, which
// ends the caller's loop.
std::optional<SaleRequest> requestOf(SalePayment& payment, const Json& invoiceBody, const Json& customerBody) {
  switch (payment.step()) {
    case SalePayment::Step::createCustomer:
      return payment.post(QStringLiteral("/customers"), customerBody);
    case SalePayment::Step::createInvoice:
      return payment.post(QStringLiteral("/invoices"), invoiceBody);
    case SalePayment::Step::readInvoice:
      return payment.readRequest();
    case SalePayment::Step::pay:
      return payment.payRequest();
    case SalePayment::Step::idle:
    case SalePayment::Step::finished:
      break;
  }
  return std::nullopt;
}

// The replies of the steps every sale shares.
void sharedStepDone(SalePayment& payment, const Json& reply) {
  // The results of the reply methods can be dropped: when an id is missing, the payment has
  // already recorded the error and gone idle, so the next nextRequest() gives none. Creating a
  // customer is not handled here, because the dialog must also take over the new id.
  switch (payment.step()) {
    case SalePayment::Step::createInvoice:
      payment.invoiceCreated(reply);
      break;
    case SalePayment::Step::readInvoice:
      payment.invoiceRead(reply);
      break;
    case SalePayment::Step::pay:
      payment.paid();
      break;
    default:
      break;
  }
}
}  // namespace

CatalogueHit productHit(const Json& product) {
  CatalogueHit hit;
  hit.name = json::text(product, "name");
  hit.price = priceOf(product, "sale_price");
  hit.priceText = lira(hit.price);
  hit.stockText = SaleTexts::stockPrefix + json::text(product, "stock_qty") + QStringLiteral(" · ") + hit.priceText;
  return hit;
}

CatalogueHit serviceHit(const Json& service) {
  CatalogueHit hit;
  hit.name = json::text(service, "name");
  hit.price = priceOf(service, "price");
  hit.priceText = lira(hit.price);
  return hit;
}

// Retail sale.

bool RetailSaleDialogState::addProduct(const Json& product) {
  const auto id = json::id(product);
  if (!id || cartLocked()) return false;
  const Kurus price = priceOf(product, "sale_price");
  // Retail lines are all products, so refId alone identifies one. The new price applies to the
  // whole line: one piece at ₺100 added again at ₺120 becomes 2 x ₺120, a total of ₺240.
  for (auto& line : cart) {
    if (line.refId == *id) {
      ++line.qty;
      line.unitPrice = price;
      // Emptying the results closes the search once a hit has been taken.
      results = Json::array();
      return true;
    }
  }
  SaleLine line;
  line.itemType = SaleItemType::product;
  line.refId = *id;
  line.name = json::member(product, "name");
  line.unitPrice = price;
  cart.append(std::move(line));
  results = Json::array();
  return true;
}

void RetailSaleDialogState::productsFound(const Json& reply) { results = json::objects(reply, "products"); }

bool RetailSaleDialogState::removeLine(int index) {
  // Besides the lock, an index outside the cart is refused, since removeAt() needs a valid one.
  if (cartLocked() || index < 0 || index >= cart.size()) return false;
  cart.removeAt(index);
  return true;
}

bool RetailSaleDialogState::pay(const QString& method) {
  // Checked before the cart, so a tap during a running or finished payment cannot put an error
  // over its state.
  if (payment.busy() || payment.finished()) return false;
  if (cart.isEmpty()) {
    payment.setError(SaleTexts::retailEmptyCart);
    return false;
  }
  return payment.start(method, false);
}

// Retail passes neither customer nor staff, so the body has no customer_id and its items no
// staff_id.
Json RetailSaleDialogState::invoiceBody() const {
  return SaleCart::invoiceBody(cart, SaleTexts::retailNotes, std::nullopt, std::nullopt);
}

std::optional<SaleRequest> RetailSaleDialogState::nextRequest() {
  // The invoice body is built from the cart only for the step that sends it.
  return requestOf(payment, payment.step() == SalePayment::Step::createInvoice ? invoiceBody() : Json(), Json());
}

void RetailSaleDialogState::stepDone(const Json& reply) { sharedStepDone(payment, reply); }

// Customer sale.

CustomerSaleDialogState::CustomerSaleDialogState(QDate invoiceDate) : invoiceDate(invoiceDate) {}

// The length is counted after trimming: " a " gives no search, " al " gives "al". For a text long
// enough, the earlier hits and new-customer mode stay as they are until the reply arrives; a
// shorter one clears them at once.
std::optional<QString> CustomerSaleDialogState::onCustomerQueryChanged(const QString& text) {
  customerText = text;
  customerSearches.next();  // a pending or running search no longer counts
  const QString q = text.trimmed();
  if (q.size() >= kMinCustomerQuery) {
    searching = true;
    return q;
  }
  customerResults = Json::array();
  searching = false;
  newCustomer = false;
  return std::nullopt;
}

// The text should be the one that was searched, because without hits it becomes the new customer's
// name. The caller checks customerSearches first; nothing here tells an old reply from the newest.
void CustomerSaleDialogState::customersFound(const QString& text, const Json& reply) {
  searching = false;
  customerResults = json::objects(reply, "customers");
  if (customerResults.empty()) startNewCustomer(text);
}

void CustomerSaleDialogState::customerSearchFailed(const QString& message) {
  searching = false;
  payment.setError(message);
}

void CustomerSaleDialogState::chooseCustomer(const Json& customer) {
  if (customerLocked()) return;
  chosenCustomer = customer;
  newCustomer = false;
  customerText = json::text(customer, "full_name");
  customerResults = Json::array();
}

// New-customer mode and a chosen customer exclude each other, so the choice is dropped here, just
// as chooseCustomer() ends the mode. The phone text stays, and an error such as a missing customer
// is cleared.
void CustomerSaleDialogState::startNewCustomer(const QString& name) {
  const QString trimmed = name.trimmed();
  if (trimmed.isEmpty() || customerLocked()) return;
  newCustomer = true;
  chosenCustomer = Json();
  customerResults = Json::array();
  customerText = trimmed;
  payment.clearError();
}

bool CustomerSaleDialogState::clearCustomer() {
  if (customerLocked()) return false;
  chosenCustomer = Json();
  newCustomer = false;
  customerResults = Json::array();
  customerText.clear();
  phoneText.clear();
  return true;
}

// The offer appears only when nothing else is pending or settled: no search running, no hits
// listed, no customer chosen and new-customer mode off. That is the case, for instance, after a
// failed search with no earlier hits left.
std::optional<QString> CustomerSaleDialogState::newCustomerOffer() const {
  const QString q = customerText.trimmed();
  if (searching || newCustomer || !chosenCustomer.is_null() || q.size() < kMinCustomerQuery ||
      !customerResults.empty())
    return std::nullopt;
  return QStringLiteral("“") + q + QStringLiteral("” — Yeni müşteri oluştur");
}

QString CustomerSaleDialogState::customerBoxName() const {
  return newCustomer ? customerText.trimmed() : json::text(chosenCustomer, "full_name");
}

void CustomerSaleDialogState::staffLoaded(const Json& reply) {
  staff = Json::array();
  for (const auto& member : json::objects(reply, "staff"))
    if (json::flag(member, "is_active")) staff.push_back(member);
}

// Moving the generation on makes a search still running for the old type count as outdated; its
// reply would otherwise be read as records of the new type.
void CustomerSaleDialogState::setItemType(const QString& type) {
  itemType = type;
  itemResults = Json::array();
  itemSearches.next();
}

std::optional<Query> CustomerSaleDialogState::itemQuery(const QString& text) const {
  if (text.trimmed().isEmpty()) return std::nullopt;
  if (itemType == SaleItemType::product) return SaleCart::searchQuery(text);
  // An empty query still means a request: all services are asked for, and itemsFound() filters
  // them by the text.
  return Query{};
}

// Reads the reply by the present itemType, so the caller must drop replies that itemSearches marks
// as outdated. The needle is trimmed and folded once, before the loop.
void CustomerSaleDialogState::itemsFound(const QString& text, const Json& reply) {
  if (itemType == SaleItemType::product) {
    itemResults = json::objects(reply, "products");
    return;
  }
  const QString needle = textfold::folded(text.trimmed());
  itemResults = Json::array();
  for (const auto& service : json::objects(reply, "services"))
    if (textfold::holds(json::text(service, "name"), needle)) itemResults.push_back(service);
}

// Unlike addProduct(), a repeat appends another line, so the same service can be sold twice under
// different staff. The type and staff are fixed at this moment; changing either later affects only
// lines added afterwards, except that a line without staff takes the sale's member when sent.
bool CustomerSaleDialogState::addItem(const Json& record) {
  const auto id = json::id(record);
  if (!id || cartLocked()) return false;
  SaleLine line;
  line.itemType = itemType;
  line.refId = *id;
  line.name = json::member(record, "name");
  line.unitPrice = priceOf(record, priceKey(itemType));
  line.carriesStaff = true;
  line.staffId = staffId;
  cart.append(std::move(line));
  itemResults = Json::array();
  return true;
}

bool CustomerSaleDialogState::removeLine(int index) {
  if (cartLocked() || index < 0 || index >= cart.size()) return false;
  cart.removeAt(index);
  return true;
}

std::optional<qint64> CustomerSaleDialogState::chosenCustomerId() const { return json::id(chosenCustomer); }

bool CustomerSaleDialogState::pay(const QString& method) {
  if (payment.busy() || payment.finished()) return false;
  std::optional<QString> refusal;
  // The checks run in a fixed order and the first that fails gives the message: customer, new
  // name, phone, staff, then cart. Nothing has been sent at that point.
  if (!newCustomer && chosenCustomer.is_null())
    refusal = SaleTexts::chooseCustomer;
  else if (newCustomer && customerText.trimmed().isEmpty())
    refusal = SaleTexts::newCustomerName;
  else if (newCustomer && phoneText.trimmed().isEmpty())
    refusal = SaleTexts::newCustomerPhone;
  else if (!staffId)
    refusal = SaleTexts::chooseStaff;
  else if (cart.isEmpty())
    refusal = SaleTexts::customerEmptyCart;
  if (refusal) {
    payment.setError(*refusal);
    return false;
  }
  // newCustomer decides whether the sale begins by creating the customer. stepDone() turns it off
  // after success, so a retry after a failed invoice does not create that customer again.
  return payment.start(method, newCustomer);
}

Json CustomerSaleDialogState::newCustomerBody() const {
  return Json{{"full_name", json::str(customerText.trimmed())}, {"phone", json::str(phoneText.trimmed())}};
}

// The invoice date travels only as text in the notes; the body has no date field. The customer id
// must be known by now, which is why a new customer is created first.
Json CustomerSaleDialogState::invoiceBody() const {
  return SaleCart::invoiceBody(cart, SaleTexts::customerNotesPrefix + displayDate(invoiceDate), chosenCustomerId(),
                               staffId);
}

std::optional<SaleRequest> CustomerSaleDialogState::nextRequest() {
  const auto step = payment.step();
  return requestOf(payment, step == SalePayment::Step::createInvoice ? invoiceBody() : Json(),
                   step == SalePayment::Step::createCustomer ? newCustomerBody() : Json());
}

void CustomerSaleDialogState::stepDone(const Json& reply) {
  if (payment.step() != SalePayment::Step::createCustomer) {
    sharedStepDone(payment, reply);
    return;
  }
  // customerCreated() already moves the payment on to createInvoice, so the new id has to be
  // stored before the next nextRequest() builds the invoice body from chosenCustomer.
  qint64 id = 0;
  if (!payment.customerCreated(reply, &id)) return;
  // From here on the sale belongs to this customer, also when a later step fails.
  chosenCustomer = Json{{"id", id}, {"full_name", json::str(customerText.trimmed())},
                        {"phone", json::str(phoneText.trimmed())}};
  newCustomer = false;
}
