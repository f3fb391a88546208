/*
 * Summarises packages for the list, reads the services that can be offered and holds the form that
 * combines them. The offered services come from a flat reply or from a category tree, and both end
 * as one array for setOffered. addService copies what it needs from an offered service into
 * entries, which beginSave turns into the body. The offered list and the entries are independent,
 * so a stored package keeps its entries even when the services fail to load.
 */
#include "core/stock/packages.h"

#include "core/money.h"

// Named initialisers must stand in the order in which ListPageSpec declares its fields.
const ListPageSpec& packagesPage() {
  static const ListPageSpec spec{.title = QStringLiteral("Paketler"),
                                 .newButton = QStringLiteral("Yeni Paket Ekle"),
                                 .path = QStringLiteral("/packages"),
                                 .listKey = "packages",
                                 .confirmTitle = QStringLiteral("Paketi sil"),
                                 .confirmQuestion = QStringLiteral("Bu paket silinsin mi?"),
                                 .unexpectedFailure = PackageTexts::loadFailed};
  return spec;
}

QString packageSummary(const Json& package) {
  // A package without a session count reads as one session, and one whose services are no array
  // counts 0 services.
  const QString sessions = json::optionalText(package, "session_count").value_or(QStringLiteral("1"));
  const Json& services = json::member(package, "services");
  const qsizetype count = services.is_array() ? qsizetype(services.size()) : 0;
  return lira(kurusOf(json::decimalOr(package, "price", 0))) + QStringLiteral(" · ") + sessions +
         QStringLiteral(" seans · ") + QString::number(count) + QStringLiteral(" hizmet");
}

Json offeredFromServices(const Json& reply) { return json::objects(reply, "services"); }

// Missing or null lists mean that there is nothing to offer, while a list of the wrong type makes
// the whole read fail. Services collected up to that point are then dropped, so the caller gets no
// partial list.
std::optional<Json> offeredFromTree(const Json& reply) {
  Json offered = Json::array();
  const Json& categories = json::member(reply, "categories");
  if (categories.is_null()) return offered;
  if (!categories.is_array()) return std::nullopt;
  for (const auto& category : categories) {
    if (!category.is_object()) return std::nullopt;
    const QString name = json::text(category, "name");
    const Json& services = json::member(category, "services");
    if (services.is_null()) continue;
    if (!services.is_array()) return std::nullopt;
    for (const auto& service : services) {
      if (!service.is_object()) return std::nullopt;
      // The reply is constant, so the category name is added to a copy. A service that already has
      // one keeps it.
      Json copy = service;
      if (!json::isPresent(copy, "category_name")) copy["category_name"] = json::str(name);
      offered.push_back(std::move(copy));
    }
  }
  return offered;
}

QString offeredLabel(const Json& service) {
  const QString category = json::text(service, "category_name");
  const QString name = json::text(service, "name");
  return category.isEmpty() ? name : category + QStringLiteral(" · ") + name;
}

namespace {
// Text that does not read as a whole number counts as one session.
qint64 sessionsOf(const QString& typed) { return json::integer(Json(json::str(typed))).value_or(1); }
}  // namespace

PackageFormDialogState::PackageFormDialogState(std::optional<Json> package)
    : FormSave(QStringLiteral("/packages"), package) {
  if (!package) return;
  const Json& p = *package;
  name = json::text(p, "name");
  desc = json::text(p, "description");
  price = json::optionalText(p, "price").value_or(QStringLiteral("0"));
  sessions = json::optionalText(p, "session_count").value_or(QStringLiteral("1"));
  validity = json::text(p, "validity_days");
  active = json::flag(p, "is_active");
  entries = json::objects(p, "services");
}

// An empty list ends the loading as well, but with an error telling the user to define services
// first.
void PackageFormDialogState::setOffered(Json services) {
  offered = std::move(services);
  servicesLoading = false;
  if (offered.empty()) setError(PackageTexts::noServicesOffered);
}

// The message is shown as it comes, so the caller has to put any introduction in front.
void PackageFormDialogState::servicesFailed(QString message) {
  servicesLoading = false;
  setError(std::move(message));
}

// The entry takes the session count of this moment: added while the field says 6, it keeps 6 when
// the field later changes to 10. The duplicate test compares with the service_id of the entries,
// which stored and newly added ones share.
void PackageFormDialogState::addService(const Json& service) {
  const auto id = json::id(service);
  if (!id) return;
  for (const auto& entry : entries)
    if (json::integer(entry, "service_id") == *id) return;
  entries.push_back({{"service_id", *id},
                     {"service_name", json::member(service, "name")},
                     {"category_name", json::member(service, "category_name")},
                     {"session_count", sessionsOf(sessions)}});
  // Clears an earlier message, such as the one asking for at least one service, now that an entry
  // exists.
  setError(std::nullopt);
}

void PackageFormDialogState::removeEntry(int index) {
  // An index outside the entries is ignored; erasing there would be undefined.
  if (index >= 0 && index < int(entries.size())) entries.erase(entries.begin() + index);
}

// Checks name, entries and price in that order and stops at the first failure. The entries must be
// checked before the body is built, because the body takes the first id of the list.
std::optional<Json> PackageFormDialogState::beginSave() {
  if (saving()) return std::nullopt;
  const QString trimmedName = name.trimmed();
  if (trimmedName.isEmpty()) return refuse(PackageTexts::nameRequired);
  if (entries.empty()) return refuse(PackageTexts::serviceRequired);
  const TypedAmount typedPrice = readTypedAmount(price);
  if (typedPrice.status == TypedAmount::Invalid) return refuse(kInvalidNumberText);
  const qint64 count = sessionsOf(sessions);
  Json validityDays = nullptr;
  // A blank or unreadable validity does not stop the save; it goes as null.
  if (const auto days = json::integer(Json(json::str(validity.trimmed()))); days && !validity.trimmed().isEmpty())
    validityDays = *days;
  Json ids = Json::array();
  Json items = Json::array();
  for (const auto& entry : entries) {
    const Json& id = json::member(entry, "service_id");
    ids.push_back(id);
    // An entry's own count wins, and one without takes the package's. With 6 typed, entries
    // holding 3 and nothing are sent as 3 and 6.
    const Json& own = json::member(entry, "session_count");
    items.push_back({{"service_id", id}, {"session_count", own.is_null() ? Json(count) : own}});
  }
  return begin(Json{
      {"name", json::str(trimmedName)},
      {"description", json::trimmedOrNull(desc)},
      {"is_active", active ? 1 : 0},
      {"price", kurusOf(typedPrice.value).lira()},
      {"session_count", count},
      {"validity_days", validityDays},
      {"service_id", ids.front()},
      {"service_ids", ids},
      {"services", std::move(items)},
  });
}
