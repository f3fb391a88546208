#include "core/customers/customer_groups.h"

#include "services/api_exception.h"

const ListPageSpec& customerGroupsPage() {
  static const ListPageSpec spec{QStringLiteral("Müşteri Grupları"),
                                 QStringLiteral("Yeni Müşteri Grubu"),
                                 QStringLiteral("/customer-groups"),
                                 "groups",
                                 QStringLiteral("Grubu sil"),
                                 QStringLiteral("Bu müşteri grubunu silmek istiyor musunuz?")};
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
  const QString trimmed = name.trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  return Json{{"name", json::str(trimmed)}, {"is_active", active}};
}

QString customerGroupSavePath(const std::optional<Json>& group) {
  const QString& base = customerGroupsPage().path;
  return group ? ListRecord::updatePath(base, *group) : base;
}

bool CustomerGroupsScreenState::finish(int load, const Json& reply) {
  std::optional<Json> groups = readRecordList(reply, customerGroupsPage().listKey);
  if (!groups) return fail(load, ApiTexts::unreadable);
  if (!load_.finish(load, std::move(*groups))) return false;
  bannerClosed_ = false;
  return true;
}
