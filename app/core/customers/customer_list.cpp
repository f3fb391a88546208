/*
 * Turns the customer list's filters into a query and the server's reply into rows. query() is
 * built from the current filters, read() reduces the reply to its customer objects, and the
 * class's finish() passes that list on to TableRows. CustomerRecord::row() gathers one customer's
 * values, with the balance both as an amount and as text.
 */
#include "core/customers/customer_list.h"

#include "core/money.h"

#include <algorithm>

const QList<CustomerStatusEntry>& customerStatusEntries() {
  static const QList<CustomerStatusEntry> entries = {
      {QStringLiteral("Aktif"), QStringLiteral("active")},
      {QStringLiteral("Pasif"), QStringLiteral("passive")},
      {QStringLiteral("Tümü"), QStringLiteral("all")},
  };
  return entries;
}

const QStringList& customerColumnTitles() {
  static const QStringList titles = {QStringLiteral("Adı Soyadı"),     QStringLiteral("TC Kimlik No"),
                                     QStringLiteral("Telefon Numarası"), QStringLiteral("E-Posta Adresi"),
                                     QStringLiteral("Bakiye"),         QStringLiteral("Durumu"),
                                     QStringLiteral("İşlemler")};
  return titles;
}

namespace CustomerRecord {

Kurus balance(const Json& customer) {
  const Json& value = json::member(customer, "balance");
  // The number 12.5 and the text "12.5" both reach kurusOf() as 12.5; a value that json::decimal()
  // cannot read becomes 0.
  return kurusOf(value.is_number() ? value.get<double>() : json::decimal(value).value_or(0));
}

bool isActive(const Json& customer) { return json::flag(customer, "is_active", true); }

CustomerRow row(const Json& customer) {
  CustomerRow row;
  row.id = json::id(customer);
  row.name = json::text(customer, "full_name");
  row.identityNo = json::text(customer, "identity_no");
  row.phone = json::text(customer, "phone");
  row.email = json::text(customer, "email");
  row.balance = balance(customer);
  row.balanceText = lira(row.balance);
  row.active = isActive(customer);
  return row;
}

}  // namespace CustomerRecord

void CustomersScreenState::setStatus(const std::optional<QString>& value) {
  // An empty text falls back like an absent value, so query() does not send a blank status.
  status_ = value && !value->isEmpty() ? *value : kDefaultCustomerStatus;
}

Query CustomersScreenState::query() const {
  Query query = {{QStringLiteral("status"), status_}};
  const QString q = search_.trimmed();
  if (!q.isEmpty()) query.emplace_back(QStringLiteral("q"), q);
  if (withBalance_) query.emplace_back(QStringLiteral("with_balance"), QStringLiteral("1"));
  return query;
}

// The reply is taken by value so that its list can be moved out. Every path returns an array,
// empty at worst, which is why finish() may dereference the result unchecked.
std::optional<Json> CustomersScreenState::read(Json reply) {
  Json list = Json::array();
  if (reply.is_object() && reply.contains("customers") && reply["customers"].is_array()) {
    list = std::move(reply["customers"]);
    const auto notObject = [](const Json& entry) { return !entry.is_object(); };
    // Entries that are no objects are dropped and the rest keep their order: an object, 5 and
    // another object leave two entries.
    if (std::any_of(list.begin(), list.end(), notObject))
      list.erase(std::remove_if(list.begin(), list.end(), notObject), list.end());
  }
  return list;
}

QString CustomersScreenState::countText() const {
  return loading() ? QString() : QStringLiteral("(%1)").arg(records()->size());
}

bool CustomersScreenState::takeOpenNew(bool openNewOnStart) {
  // The flag is set only when the form is really to open, so later loads of the same page return
  // false here.
  if (!openNewOnStart || openedNew_) return false;
  openedNew_ = true;
  return true;
}
