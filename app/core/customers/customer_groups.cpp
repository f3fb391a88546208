/*
 * Describes the customer groups page to the list frame in one shared spec and converts a group to
 * and from its dialog form. Row reading is handed on to ListRecord. The spec's deletion callback
 * calls CustomerGroupRecord::deletePath(), which takes the base path from that same spec. from()
 * fills the form and body() gives what a save sends.
 */
#include "core/customers/customer_groups.h"

const ListPageSpec& customerGroupsPage() {
  // The deletePath lambda must not run while this static is being built, because it comes back
  // into customerGroupsPage(); storing it is harmless.
  static const ListPageSpec spec{.title = QStringLiteral("Müşteri Grupları"),
                                 .newButton = QStringLiteral("Yeni Müşteri Grubu"),
                                 .path = QStringLiteral("/customer-groups"),
                                 .listKey = "groups",
                                 .confirmTitle = QStringLiteral("Grubu sil"),
                                 .confirmQuestion = QStringLiteral("Bu müşteri grubunu silmek istiyor musunuz?"),
                                 .confirmCancel = CustomerGroupTexts::cancel,
                                 .filter = std::nullopt,
                                 .deletePath = [](const Json& group) -> std::optional<QString> {
                                   return CustomerGroupRecord::deletePath(group);
                                 }};
  return spec;
}

namespace CustomerGroupRecord {

QString name(const Json& group) { return ListRecord::name(group); }
bool isActive(const Json& group) { return ListRecord::isActive(group); }
QString subtitle(const Json& group) { return ListRecord::stateText(group); }

QString deletePath(const Json& group) {
  return customerGroupsPage().path + QLatin1Char('/') + QString::number(ListRecord::deleteId(group).value_or(0));
}

}  // namespace CustomerGroupRecord

CustomerGroupForm CustomerGroupForm::from(const std::optional<Json>& group) {
  if (!group) return {};
  return {CustomerGroupRecord::name(*group), CustomerGroupRecord::isActive(*group)};
}

std::optional<Json> CustomerGroupForm::body() const {
  // Trimming before the check makes a name of blanks count as empty, and " VIP " is sent as "VIP".
  const QString trimmed = name.trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  return Json{{"name", json::str(trimmed)}, {"is_active", active}};
}

