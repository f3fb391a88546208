// The service catalogue: the two-level category tree, the services with their staff and reminders,
// and the ready-made services by business sector.
#include "http/router.h"
#include "routes/fields.h"
#include "routes/routes.h"
#include "store/records.h"
#include "store/schema.h"
#include "store/text_search.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace tenvalo::server {

namespace {

// What refusals call the members of this area's bodies.
const FieldLabels catalogueFields = {
    {"name", "Ad"},
    {"category_id", "Kategori"},
    {"duration_minutes", "Süre"},
    {"price", "Fiyat"},
    {"vat_rate", "KDV oranı"},
    {"vat_included", "KDV dahil"},
    {"online_bookable", "Online randevu"},
    {"staff_ids", "Personeller"},
    {"remind_customer", "Müşteri hatırlatması"},
    {"remind_staff", "Personel hatırlatması"},
    {"remind_hours_before", "Hatırlatma süresi"},
    {"remind_message_customer", "Müşteri hatırlatma mesajı"},
    {"remind_message_staff", "Personel hatırlatma mesajı"},
    {"is_active", "Durum"},
    {"color", "Renk"},
    {"parent_id", "Üst kategori"},
    {"sector", "Sektör"},
    {"items", "Seçilen hizmetler"},
    {"key", "Hazır hizmet"},
};

// Holds for category names, service names and the sector name in a request.
constexpr qsizetype longestCatalogueName = 150;
constexpr qsizetype longestReminderTemplate = 1000;
// One day, 1440 minutes, as the upper bound for a service typed in by hand and for a ready-made
// one.
constexpr qint64 longestServiceMinutes = 24 * 60;
// Only ready-made services start at 5 minutes; the service form accepts 1.
constexpr qint64 shortestTemplateMinutes = 5;
// 720 hours, that is 30 days.
constexpr qint64 latestReminderHours = 30 * 24;

// Sent as not found when the path names the category, and as invalid when a service body refers to
// it.
const QString categoryMissing = QStringLiteral("Kategori bulunamadı.");
const QString serviceMissing = QStringLiteral("Hizmet bulunamadı.");

// The full service record, as the editor reads it and every list sends it.
const QString serviceSelect = QStringLiteral(
    "SELECT s.id, s.category_id, c.name AS category_name, s.name, s.duration_minutes, s.price_kurus,"
    " s.vat_rate, s.vat_included, s.online_bookable, s.color,"
    " (SELECT GROUP_CONCAT(staff_id) FROM (SELECT ss.staff_id FROM staff_services ss"
    "   WHERE ss.service_id = s.id ORDER BY ss.staff_id)) AS staff_ids,"
    " s.remind_customer, s.remind_staff, s.remind_hours_before, s.remind_message_customer,"
    " s.remind_message_staff, s.is_active"
    " FROM services s LEFT JOIN service_categories c ON c.id = s.category_id"
    " WHERE s.firm_id = :firm_id");

// Turns the rows of serviceSelect into records. The writer is built once from the column layout
// and used for each row.
ordered_json servicesJson(Rows& rows) {
  const RowWriter write(rows.record());
  ordered_json list = ordered_json::array();
  while (rows.next()) {
    ordered_json service = write(rows);
    // GROUP_CONCAT delivers the staff as one text such as "3,7", or null when nobody is linked;
    // the member is reworked in place before the record goes out.
    numberListMember(service, "staff_ids");
    list.push_back(std::move(service));
  }
  return list;
}

// One service in the shape of the list, or a null JSON value when this business has no such
// service. updateService tests for that null.
ordered_json serviceJson(const FirmScope& scope, qint64 id) {
  Rows rows = scope.query(serviceSelect + QStringLiteral(" AND s.id = :id"), {{":id", id}});
  ordered_json list = servicesJson(rows);
  return list.empty() ? ordered_json() : std::move(list.front());
}

// Services in a state: none for every one.
ordered_json serviceList(const FirmScope& scope, std::optional<bool> active) {
  QString sql = serviceSelect;
  Params params;
  // The condition and its parameter are added together, so the statement never has one without the
  // other.
  if (active) {
    sql += QStringLiteral(" AND s.is_active = :active");
    params.emplace_back(QStringLiteral(":active"), *active ? 1 : 0);
  }
  Rows rows = scope.query(sql + QStringLiteral(" ORDER BY s.id"), params);
  return servicesJson(rows);
}

// Without "active" only the active services: the booking and sale dialogs send none and must never
// offer a passive one. The empty value lists all, 1 and 0 one state.
Reply services(Request& req) { return ok({{"services", serviceList(req.scope(), stateFilter(req, true))}}); }

// ---- the category tree

struct Category {
  qint64 id;
  QString name;
  // None for a main category, otherwise the id of its main.
  std::optional<qint64> parentId;
  bool active;
};

// Reads every category of the business, passive ones included, since the tree needs them to place
// services and sub categories. Equal sort_order, 0 by default, leaves the order to the id.
std::vector<Category> categories(const FirmScope& scope) {
  Rows rows = scope.query(QStringLiteral("SELECT id, name, parent_id, is_active FROM service_categories"
                                         " WHERE firm_id = :firm_id ORDER BY sort_order, id"));
  std::vector<Category> out;
  while (rows.next())
    out.push_back({rows.value(0).toLongLong(), rows.value(1).toString(),
                   rows.value(2).isNull() ? std::nullopt : std::optional<qint64>(rows.value(2).toLongLong()),
                   rows.value(3).toLongLong() == 1});
  return out;
}

// "active" 1: active categories with their active services; an active service whose category is
// not shown (a passive one, or a sub category of a passive main) is listed as uncategorized, so
// it stays in sight. 0: passive services, in the categories that hold them, and the passive
// categories. Empty: everything. Each service is the full record.
Reply categoryTree(Request& req) {
  const FirmScope scope = req.scope();
  const std::optional<bool> state = stateFilter(req);
  const bool withServices = req.queryValue(QStringLiteral("with_services")) == QStringLiteral("1");
  const std::vector<Category> all = categories(scope);

  QHash<qint64, ordered_json> byCategory;
  ordered_json uncategorized = ordered_json::array();
  QSet<qint64> holding;  // categories holding a listed service, and the mains of those that are subs
  // Filled from all categories before any service is looked at, so a service in a sub category
  // finds its main whatever the list order or state.
  QHash<qint64, std::optional<qint64>> parents;
  for (const Category& c : all) parents.insert(c.id, c.parentId);
  // Loaded even when the caller does not want services: under "active" 0 the passive services
  // decide which active categories are shown.
  ordered_json listed = serviceList(scope, state);
  for (auto& service : listed) {
    const ordered_json& category = service["category_id"];
    const std::optional<qint64> id =
        category.is_number_integer() ? std::optional<qint64>(category.get<qint64>()) : std::nullopt;
    if (!id) {
      uncategorized.push_back(std::move(service));
      continue;
    }
    holding.insert(*id);
    // value gives none for a main category, so only subs add a second id. A service in sub 5 of
    // main 2 puts both 5 and 2 into holding.
    if (const std::optional<qint64> parent = parents.value(*id)) holding.insert(*parent);
    byCategory[*id].push_back(std::move(service));
  }

  // Whether a category qualifies by itself, before its place in the tree counts. Under "active" 0
  // an active category qualifies when it holds a passive service, directly or in a sub category.
  const auto shown = [&](const Category& c) {
    if (!state) return true;
    return *state ? c.active : (!c.active || holding.contains(c.id));
  };
  // A main category shows for itself or, among the passive ones, for a sub category that shows;
  // a sub category only inside its main.
  QSet<qint64> shownMains;
  // state == false is true only for "active" 0, not for an empty state. Example under 0: sub 5 is
  // passive and empty, its main 2 is active and empty. 2 does not qualify by itself, but 5 brings
  // it in, since 5 could not be listed without it. Under 1 an active sub never brings in a passive
  // main.
  for (const Category& c : all)
    if (c.parentId ? state == false && shown(c) : shown(c)) shownMains.insert(c.parentId.value_or(c.id));
  // The final word on listing: a sub needs to qualify and to have a shown main, while a main only
  // needs to be in shownMains.
  const auto visible = [&](const Category& c) {
    return c.parentId ? shown(c) && shownMains.contains(*c.parentId) : shownMains.contains(c.id);
  };

  // Builds the entry of one category and takes its services out of byCategory. Call it once per
  // listed category: a second call would find no services.
  const auto node = [&](const Category& c) {
    ordered_json out = {{"id", c.id},
                        {"name", utf8(c.name)},
                        {"parent_id", c.parentId ? ordered_json(*c.parentId) : ordered_json()},
                        {"is_active", c.active ? 1 : 0},
                        {"children", ordered_json::array()}};
    if (withServices) {
      const auto found = byCategory.find(c.id);
      out["services"] = found == byCategory.end() ? ordered_json::array() : std::move(*found);
      // What is still in byCategory after the tree is built belongs to categories that were not
      // listed, and the last step relies on that.
      byCategory.remove(c.id);
    }
    return out;
  };

  ordered_json mains = ordered_json::array();
  // Positions in the mains array rather than pointers, because push_back may move the elements.
  QHash<qint64, size_t> mainAt;
  for (const Category& c : all) {
    if (c.parentId || !visible(c)) continue;
    mainAt.insert(c.id, mains.size());
    mains.push_back(node(c));
  }
  // A second pass, since a sub category can come before its main in sort order and needs the
  // main's entry to exist.
  for (const Category& c : all) {
    if (!c.parentId || !visible(c) || !mainAt.contains(*c.parentId)) continue;
    mains[mainAt.value(*c.parentId)]["children"].push_back(node(c));
  }
  ordered_json payload = {{"categories", std::move(mains)}};
  if (withServices) {
    // The services of categories not shown (active ones, under "active" 1) join the uncategorized ones.
    for (const Category& c : all) {
      const auto found = byCategory.find(c.id);
      if (found == byCategory.end()) continue;
      for (auto& service : *found) uncategorized.push_back(std::move(service));
    }
    // The moved services were appended at the end, so the order by id has to be restored: 4, 9 and
    // then 6 becomes 4, 6, 9.
    std::stable_sort(uncategorized.begin(), uncategorized.end(), [](const ordered_json& a, const ordered_json& b) {
      return a["id"].get<qint64>() < b["id"].get<qint64>();
    });
    payload["uncategorized"] = std::move(uncategorized);
  }
  return ok(std::move(payload));
}

struct StoredCategory {
  // None when the category is a main one.
  std::optional<qint64> parentId;
  // Counts passive sub categories as well, since they still hang below this one.
  bool hasChildren;
};

// Where a category stands in the tree, or none when the id is unknown or belongs to another
// business.
std::optional<StoredCategory> storedCategory(const FirmScope& scope, qint64 id) {
  const auto row = scope.first(QStringLiteral("SELECT parent_id, EXISTS (SELECT 1 FROM service_categories sub"
                                              "   WHERE sub.parent_id = c.id)"
                                              " FROM service_categories c WHERE c.id = :id AND c.firm_id = :firm_id"),
                               {{":id", id}});
  if (!row) return std::nullopt;
  return StoredCategory{row->value(0).isNull() ? std::nullopt : std::optional<qint64>(row->value(0).toLongLong()),
                        row->value(1).toLongLong() == 1};
}

// The parent of a new or moved category: none, or a main category of this business, so the tree
// keeps two levels.
std::optional<qint64> parentOf(const FirmScope& scope, const Body& body, std::optional<qint64> self) {
  // Reads as none for a main category, so the checks below apply only to a sub category.
  const std::optional<qint64> parentId = body.optionalInteger("parent_id");
  if (!parentId) return std::nullopt;
  // For a new category self is none, which never equals a parent that was given, so this check is
  // for moves only.
  if (parentId == self) throw ApiError(status::invalid, QStringLiteral("Bir kategori kendi altına taşınamaz."));
  const std::optional<StoredCategory> parent = storedCategory(scope, *parentId);
  if (!parent) throw ApiError(status::invalid, QStringLiteral("Üst kategori bulunamadı."));
  // With sub 5 under main 2, a parent_id of 5 is refused because 5 has a parent itself; a third
  // level would never be listed by the tree.
  if (parent->parentId)
    throw ApiError(status::invalid, QStringLiteral("Alt kategorinin altına kategori eklenemez."));
  return parentId;
}

ordered_json categoryJson(const FirmScope& scope, qint64 id) {
  return rowJson(scope.first(QStringLiteral("SELECT id, name, parent_id, is_active FROM service_categories"
                                            " WHERE id = :id AND firm_id = :firm_id"),
                             {{":id", id}}));
}

Reply createCategory(Request& req) {
  const FirmScope scope = req.scope();
  const Body body = req.body(catalogueFields);
  const QString name = requiredText(body, "name", QStringLiteral("Kategori adı gerekli"), longestCatalogueName);
  qint64 id = 0;
  // The parent check and the insert share a transaction, so the parent that was checked is the one
  // the new row refers to.
  req.db().transaction([&] {
    const std::optional<qint64> parentId = parentOf(scope, body, std::nullopt);
    id = req.db().insert(
        QStringLiteral("INSERT INTO service_categories (firm_id, parent_id, name) VALUES (:firm, :parent, :name)"),
        {{":firm", scope.firmId()}, {":parent", nullable(parentId)}, {":name", name}});
  });
  return ok({{"category_id", id}, {"category", categoryJson(scope, id)}}, QStringLiteral("Kategori eklendi"));
}

// The name, and the parent when "parent_id" is sent (null makes it a main category). A main
// category with sub categories stays a main one.
Reply updateCategory(Request& req) {
  const FirmScope scope = req.scope();
  const qint64 id = req.id();
  const Body body = req.body(catalogueFields);
  const QString name = requiredText(body, "name", QStringLiteral("Kategori adı gerekli"), longestCatalogueName);
  req.db().transaction([&] {
    const std::optional<StoredCategory> stored = storedCategory(scope, id);
    if (!stored) throw ApiError(status::notFound, categoryMissing);
    // Starts from the stored parent, so a rename without "parent_id" leaves the category where it
    // is.
    std::optional<qint64> parentId = stored->parentId;
    // Asks for the key itself, because a missing key and a null mean different things here: keep
    // the parent, or become a main category.
    if (body.json().contains("parent_id")) {
      parentId = parentOf(scope, body, id);
      // Main 2 with sub 5 may not go below main 3, as 5 would end up on a third level. Sending
      // null for it passes, since it is a main category already.
      if (parentId && stored->hasChildren)
        throw ApiError(status::invalid,
                       QStringLiteral("Alt kategorisi olan bir ana kategori başka bir kategorinin altına taşınamaz."));
    }
    scope.query(QStringLiteral("UPDATE service_categories SET name = :name, parent_id = :parent"
                               " WHERE id = :id AND firm_id = :firm_id"),
                {{":id", id}, {":name", name}, {":parent", nullable(parentId)}});
  });
  return ok({{"category", categoryJson(scope, id)}}, QStringLiteral("Kategori adı güncellendi"));
}

// Passive: its services keep their category.
Reply deactivateCategory(Request& req) {
  const FirmScope scope = req.scope();
  const qint64 id = req.id();
  // SQLite counts matched rows even if the value stays the same, so a repeated call succeeds. Zero
  // means that this business has no such category.
  if (scope.query(QStringLiteral("UPDATE service_categories SET is_active = 0 WHERE id = :id AND firm_id = :firm_id"),
                  {{":id", id}})
          .numRowsAffected() == 0)
    throw ApiError(status::notFound, categoryMissing);
  return ok({{"category", categoryJson(scope, id)}}, QStringLiteral("Kategori pasife alındı"));
}

// ---- services

struct ServiceInput {
  // None for a service without a category.
  std::optional<qint64> categoryId;
  QString name;
  qint64 minutes = 30;
  // Whole kuruş, so prices are stored and compared as integers.
  qint64 priceKurus = 0;
  double vatRate = 20;
  bool vatIncluded = true;
  bool online = true;
  // A QVariant because the column is nullable and the value is bound as it is.
  QVariant color;
  // Sorted and without repeats once readService has returned.
  std::vector<qint64> staffIds;
  bool remindCustomer = true;
  bool remindStaff = true;
  qint64 remindHours = 24;
  QString messageCustomer;
  QString messageStaff;
  bool active = true;
};

// Reads a reminder text as typed, without trimming; only its length is checked.
QString message(const Body& body, const char* key) {
  const QString text = body.textOr(key);
  if (text.size() > longestReminderTemplate)
    throw ApiError(status::invalid, QStringLiteral("Mesaj şablonu en fazla %1 karakter olabilir.").arg(longestReminderTemplate));
  return text;
}

// Reads and checks a service for both creating and updating. On an update the body is the stored
// record with the sent keys laid over it, so the defaults written here matter mainly for a new
// service. Any fault throws before something is written.
ServiceInput readService(const FirmScope& scope, const Body& body) {
  ServiceInput in;
  in.categoryId = body.optionalInteger("category_id");
  // Only an id that was given is checked. A category of another business gets the same refusal as
  // an unknown one.
  if (in.categoryId && !scope.owns(QStringLiteral("service_categories"), *in.categoryId))
    throw ApiError(status::invalid, categoryMissing);
  in.name = requiredText(body, "name", QStringLiteral("Hizmet adı gerekli"), longestCatalogueName);
  in.minutes = body.optionalInteger("duration_minutes").value_or(30);
  // 1 and 1440 are both accepted, 0 and 1441 refused.
  if (in.minutes < 1 || in.minutes > longestServiceMinutes)
    throw ApiError(status::invalid,
                   QStringLiteral("Hizmet süresi 1 ile %1 dakika arasında olmalı.").arg(longestServiceMinutes));
  in.priceKurus = body.optionalKurus("price").value_or(0);
  // A price of 0 is allowed.
  if (in.priceKurus < 0) throw ApiError(status::invalid, QStringLiteral("Fiyat negatif olamaz."));
  in.vatRate = vatRate(body);
  in.vatIncluded = body.flag("vat_included", true);
  in.online = body.flag("online_bookable", true);
  in.color = optionalText(body, "color", 20);
  in.staffIds = optionalIdList(body, "staff_ids").value_or(std::vector<qint64>());
  // unique drops only neighbouring repeats, so the sort must come first: 7, 3, 7 becomes 3, 7, 7
  // and then 3, 7. A repeat left in would make linkStaff insert the same link twice.
  std::sort(in.staffIds.begin(), in.staffIds.end());
  in.staffIds.erase(std::unique(in.staffIds.begin(), in.staffIds.end()), in.staffIds.end());
  // Refuses the whole request for one foreign or unknown member; linkStaff would merely leave such
  // an id out.
  for (const qint64 id : in.staffIds)
    if (!scope.owns(QStringLiteral("staff"), id)) throw ApiError(status::invalid, QStringLiteral("Personel bulunamadı."));
  in.remindCustomer = body.flag("remind_customer", true);
  in.remindStaff = body.flag("remind_staff", true);
  in.remindHours = body.optionalInteger("remind_hours_before").value_or(24);
  // 0 to 720 hours, both ends included.
  if (in.remindHours < 0 || in.remindHours > latestReminderHours)
    throw ApiError(status::invalid,
                   QStringLiteral("Hatırlatma süresi 0 ile %1 saat arasında olmalı.").arg(latestReminderHours));
  in.messageCustomer = message(body, "remind_message_customer");
  in.messageStaff = message(body, "remind_message_staff");
  in.active = body.flag("is_active", true);
  return in;
}

// The values that INSERT and UPDATE have in common. The caller adds what its own statement needs
// on top: :firm for a new service, :id for a change.
Params serviceParams(const ServiceInput& in) {
  return {{":category", nullable(in.categoryId)},
          {":name", in.name},
          {":minutes", in.minutes},
          {":price", in.priceKurus},
          {":vat", in.vatRate},
          {":vat_included", in.vatIncluded ? 1 : 0},
          {":online", in.online ? 1 : 0},
          {":color", in.color},
          {":remind_customer", in.remindCustomer ? 1 : 0},
          {":remind_staff", in.remindStaff ? 1 : 0},
          {":hours", in.remindHours},
          {":message_customer", in.messageCustomer},
          {":message_staff", in.messageStaff},
          {":active", in.active ? 1 : 0}};
}

// The one staff–service link table, which the staff form writes as well.
void linkStaff(const FirmScope& scope, qint64 serviceId, const std::vector<qint64>& staffIds) {
  // Replaces the whole set: links not in staffIds are gone afterwards, and an empty list leaves
  // the service without staff. The firm is checked through the services table. Call it inside a
  // transaction, as the service has no staff between the DELETE and the last INSERT.
  scope.query(QStringLiteral("DELETE FROM staff_services WHERE service_id ="
                             " (SELECT id FROM services WHERE id = :service AND firm_id = :firm_id)"),
              {{":service", serviceId}});
  // Selecting from staff adds a link only for a member of this business; another id inserts no
  // row. The service id is not checked again here, so it must come from a row of this firm.
  for (const qint64 staffId : staffIds)
    scope.query(QStringLiteral("INSERT INTO staff_services (staff_id, service_id)"
                               " SELECT id, :service FROM staff WHERE id = :staff AND firm_id = :firm_id"),
                {{":staff", staffId}, {":service", serviceId}});
}

Reply createService(Request& req) {
  const FirmScope scope = req.scope();
  // All checks run before the transaction starts, so a refused body writes nothing.
  const ServiceInput in = readService(scope, req.body(catalogueFields));
  Database& db = req.db();
  qint64 id = 0;
  db.transaction([&] {
    Params values = serviceParams(in);
    // This insert goes through the database and not through the scope, so the firm has to be bound
    // by hand.
    values.emplace_back(QStringLiteral(":firm"), scope.firmId());
    id = db.insert(QStringLiteral("INSERT INTO services (firm_id, category_id, name, duration_minutes, price_kurus,"
                                  " vat_rate, vat_included, online_bookable, color, remind_customer, remind_staff,"
                                  " remind_hours_before, remind_message_customer, remind_message_staff, is_active)"
                                  " VALUES (:firm, :category, :name, :minutes, :price, :vat, :vat_included, :online,"
                                  " :color, :remind_customer, :remind_staff, :hours, :message_customer,"
                                  " :message_staff, :active)"),
                   values);
    // Needs the id of the new row, and shares its transaction so that a service is never stored
    // with only part of its staff.
    linkStaff(scope, id, in.staffIds);
  });
  return ok({{"service_id", id}, {"service", serviceJson(scope, id)}}, QStringLiteral("Hizmet eklendi"));
}

// The keys sent change; the others keep their stored values.
Reply updateService(Request& req) {
  const FirmScope scope = req.scope();
  const qint64 id = req.id();
  ordered_json merged = serviceJson(scope, id);
  // Covers an id that does not exist as well as one of another business.
  if (merged.is_null()) throw ApiError(status::notFound, serviceMissing);
  // The merged record passes the same checks as a new one, stored values included. It carries the
  // stored staff_ids too, so linkStaff puts the same links back when the request does not mention
  // staff.
  const ServiceInput in = readService(scope, overlaid(std::move(merged), req.body(catalogueFields)));
  req.db().transaction([&] {
    Params values = serviceParams(in);
    values.emplace_back(QStringLiteral(":id"), id);
    scope.query(QStringLiteral("UPDATE services SET category_id = :category, name = :name,"
                               " duration_minutes = :minutes, price_kurus = :price, vat_rate = :vat,"
                               " vat_included = :vat_included, online_bookable = :online, color = :color,"
                               " remind_customer = :remind_customer, remind_staff = :remind_staff,"
                               " remind_hours_before = :hours, remind_message_customer = :message_customer,"
                               " remind_message_staff = :message_staff, is_active = :active"
                               " WHERE id = :id AND firm_id = :firm_id"),
                values);
    linkStaff(scope, id, in.staffIds);
  });
  return ok({{"service", serviceJson(scope, id)}}, QStringLiteral("Hizmet güncellendi"));
}

// Passive: appointments and packages keep it; booking and sale lists no longer offer it.
Reply deactivateService(Request& req) {
  const FirmScope scope = req.scope();
  const qint64 id = req.id();
  // As with categories, a service that is already passive still counts as a matched row, so
  // repeating the call is no error. A service comes back through updateService with "is_active".
  if (scope.query(QStringLiteral("UPDATE services SET is_active = 0 WHERE id = :id AND firm_id = :firm_id"),
                  {{":id", id}})
          .numRowsAffected() == 0)
    throw ApiError(status::notFound, serviceMissing);
  return ok({{"service", serviceJson(scope, id)}}, QStringLiteral("Hizmet pasife alındı"));
}

// ---- ready-made services

struct ReadyMade {
  // What a request sends back to name the item. Must be unique within its sector, since the search
  // takes the first match, and plain ASCII, since it is compared as Latin-1.
  const char* key;
  // The display name, also used to find or make the main category for the service.
  const char* category;
  const char* name;
  // The duration used when the request gives none.
  int minutes;
};

struct Sector {
  // Both the key of the sector in the catalogue answer and the text a request must send, as UTF-8.
  const char* name;
  std::vector<ReadyMade> services;
};

// In the order the dialog shows them, which is not the alphabet's.
const std::vector<Sector>& readyMadeCatalogue() {
  // Static, so it is built on the first call and lives until the program ends. sectorNamed and
  // chosenItems hand out pointers into it, which would dangle if the list were made per call.
  static const std::vector<Sector> sectors = {
      {"Kuaför",
       {{"kuafor-kadin-kesim", "Saç", "Kadın Saç Kesimi", 45},
        {"kuafor-erkek-kesim", "Saç", "Erkek Saç Kesimi", 30},
        {"kuafor-fon", "Saç", "Fön", 30},
        {"kuafor-boya", "Boya", "Saç Boyama", 120},
        {"kuafor-balyaj", "Boya", "Balyaj", 150},
        {"kuafor-keratin", "Bakım", "Keratin Bakımı", 90}}},
      {"Güzellik Merkezi",
       {{"guzellik-cilt-bakimi", "Cilt Bakımı", "Klasik Cilt Bakımı", 60},
        {"guzellik-hydrafacial", "Cilt Bakımı", "Hydrafacial", 45},
        {"guzellik-manikur", "Tırnak", "Manikür", 40},
        {"guzellik-pedikur", "Tırnak", "Pedikür", 50},
        {"guzellik-kas", "Kaş ve Kirpik", "Kaş Tasarımı", 20},
        {"guzellik-lazer", "Epilasyon", "Lazer Epilasyon (Tüm Vücut)", 90}}},
      {"Çocuk Kuaförü",
       {{"cocuk-kesim", "Saç", "Çocuk Saç Kesimi", 20},
        {"cocuk-ilk-kesim", "Saç", "İlk Saç Kesimi", 30},
        {"cocuk-orgu", "Şekillendirme", "Örgü", 25}}},
      {"Diyet ve Beslenme",
       {{"diyet-ilk-gorusme", "Danışmanlık", "İlk Görüşme", 60},
        {"diyet-kontrol", "Danışmanlık", "Kontrol Görüşmesi", 30},
        {"diyet-olcum", "Ölçüm", "Vücut Analizi", 15}}},
      {"Fizyoterapi",
       {{"fizyo-degerlendirme", "Değerlendirme", "Fizyoterapi Değerlendirmesi", 45},
        {"fizyo-seans", "Tedavi", "Fizik Tedavi Seansı", 60},
        {"fizyo-masaj", "Tedavi", "Medikal Masaj", 40}}},
  };
  return sectors;
}

// Compares exactly, case included, so a client has to send the name as the catalogue gave it. Null
// when no sector has that name.
const Sector* sectorNamed(const QString& name) {
  for (const Sector& sector : readyMadeCatalogue())
    if (name == QString::fromUtf8(sector.name)) return &sector;
  return nullptr;
}

Reply readyMadeServices(Request& req) {
  const FirmScope scope = req.scope();
  // ordered_json keeps keys in order of insertion, which carries the order of the sectors over to
  // the dialog.
  ordered_json catalog = ordered_json::object();
  for (const Sector& sector : readyMadeCatalogue()) {
    ordered_json list = ordered_json::array();
    for (const ReadyMade& item : sector.services)
      list.push_back({{"key", item.key}, {"category", item.category}, {"name", item.name},
                      {"duration_minutes", item.minutes}});
    catalog[sector.name] = std::move(list);
  }
  const auto firm = scope.first(QStringLiteral("SELECT sector FROM firms WHERE id = :firm_id"));
  // Ends up null both without a firm row and with a sector that was never set; the answer then has
  // null for "sector".
  const QVariant sector = firm ? firm->value(0) : QVariant();
  return ok({{"catalog", std::move(catalog)},
             {"sector", sector.isNull() ? ordered_json() : ordered_json(utf8(sector.toString()))}});
}

struct Chosen {
  // Points into the static catalogue and is never owned here.
  const ReadyMade* item;
  // The name from the request, which may differ from the catalogue's.
  QString name;
  qint64 minutes;
  qint64 priceKurus;
};

// Checks the ticked items against one sector and returns them in the order sent. The first fault
// throws, so the caller gets either all of them or none.
std::vector<Chosen> chosenItems(const Body& body, const Sector& sector) {
  const auto it = body.json().find("items");
  // Missing, null and an empty array all mean that nothing was ticked. A value of another type is
  // a malformed request and gets its own message below.
  if (it == body.json().end() || it->is_null() || (it->is_array() && it->empty()))
    throw ApiError(status::invalid, QStringLiteral("En az bir hizmet seçin."));
  if (!it->is_array()) throw ApiError(status::invalid, QStringLiteral("Seçilen hizmetler geçersiz."));
  std::vector<Chosen> chosen;
  for (const auto& entry : *it) {
    if (!entry.is_object()) throw ApiError(status::invalid, QStringLiteral("Seçilen hizmetler geçersiz."));
    // Wraps the single entry, so its members are read and refused in the same way as those of a
    // whole body.
    const Body item(entry, catalogueFields);
    const QString key = item.textOr("key");
    // Searches only the chosen sector: "kuafor-fon" sent with "Fizyoterapi" is not found.
    const auto found = std::find_if(sector.services.begin(), sector.services.end(),
                                    [&](const ReadyMade& m) { return key == QLatin1String(m.key); });
    if (found == sector.services.end())
      throw ApiError(status::invalid, QStringLiteral("Hazır hizmet bulunamadı: %1").arg(key.left(64)));
    // The name is required even if it is unchanged, while duration and price may be left out:
    // "kuafor-fon" alone gets 30 minutes and a price of 0.
    Chosen one{&*found, requiredText(item, "name", QStringLiteral("Hizmet adı gerekli"), longestCatalogueName),
               item.optionalInteger("duration_minutes").value_or(found->minutes),
               item.optionalKurus("price").value_or(0)};
    // Runs on the resolved value, so a catalogue duration below 5 would be refused as well.
    if (one.minutes < shortestTemplateMinutes || one.minutes > longestServiceMinutes)
      throw ApiError(status::invalid, QStringLiteral("Süre %1 ile %2 dakika arasında olmalı.")
                                          .arg(shortestTemplateMinutes)
                                          .arg(longestServiceMinutes));
    if (one.priceKurus < 0) throw ApiError(status::invalid, QStringLiteral("Fiyat negatif olamaz."));
    chosen.push_back(std::move(one));
  }
  return chosen;
}

// The ticked services, closed to online booking, active and without staff, each in the main
// category named after its catalogue category (found, case aside, or made). A name the business
// already has, in any state and case aside, is left alone and counted as skipped.
Reply addReadyMadeServices(Request& req) {
  const FirmScope scope = req.scope();
  const Body body = req.body(catalogueFields);
  const QString sectorName = requiredText(body, "sector", QStringLiteral("İşletme türü seçin."), longestCatalogueName);
  const Sector* sector = sectorNamed(sectorName);
  if (!sector) throw ApiError(status::invalid, QStringLiteral("İşletme türü bulunamadı."));
  // Every item is checked before the transaction opens, so one bad entry keeps the whole selection
  // from being added.
  const std::vector<Chosen> chosen = chosenItems(body, *sector);

  Database& db = req.db();
  int created = 0;
  int skipped = 0;
  db.transaction([&] {
    // Folded names of all services the business has, passive ones included; names added below join
    // them.
    QSet<QString> names;
    Rows existing = scope.query(QStringLiteral("SELECT name FROM services WHERE firm_id = :firm_id"));
    while (existing.next()) names.insert(folded(existing.value(0).toString()));
    QHash<QString, qint64> mains;
    // Only active main categories can be reused. If the match is passive, a new active one is
    // made, so the added services do not land in a hidden category.
    Rows categoryRows = scope.query(QStringLiteral("SELECT id, name FROM service_categories WHERE firm_id = :firm_id"
                                                   " AND parent_id IS NULL AND is_active = 1 ORDER BY sort_order, id"));
    while (categoryRows.next()) {
      const QString key = folded(categoryRows.value(1).toString());
      // Of several mains with the same folded name, the first by sort_order and id wins.
      if (!mains.contains(key)) mains.insert(key, categoryRows.value(0).toLongLong());
    }

    for (const Chosen& one : chosen) {
      const QString key = folded(one.name);
      if (names.contains(key)) {
        ++skipped;
        continue;
      }
      // Makes a repeat within the same request count as well: "Fön" ticked twice gives one created
      // and one skipped.
      names.insert(key);
      const QString categoryName = QString::fromUtf8(one.item->category);
      const QString categoryKey = folded(categoryName);
      // Comes after the skip, so no category is made for a service that is not added. The new id
      // is remembered: "Kadın Saç Kesimi" and "Fön" both go into a single "Saç".
      if (!mains.contains(categoryKey))
        mains.insert(categoryKey, db.insert(QStringLiteral("INSERT INTO service_categories (firm_id, name)"
                                                           " VALUES (:firm, :name)"),
                                            {{":firm", scope.firmId()}, {":name", categoryName}}));
      // Columns not named here take the table defaults: VAT 20 percent and included, both
      // reminders off. A service made through createService has its reminders on unless told
      // otherwise.
      db.insert(QStringLiteral("INSERT INTO services (firm_id, category_id, name, duration_minutes, price_kurus,"
                               " online_bookable, is_active) VALUES (:firm, :category, :name, :minutes, :price, 0, 1)"),
                {{":firm", scope.firmId()},
                 {":category", mains.value(categoryKey)},
                 {":name", one.name},
                 {":minutes", one.minutes},
                 {":price", one.priceKurus}});
      ++created;
    }
  });
  return ok({{"created", created}, {"skipped", skipped}}, QStringLiteral("%1 hizmet eklendi").arg(created));
}

}  // namespace

void registerCatalogRoutes(Router& router) {
  router.get(QStringLiteral("/api/services"), services);
  router.post(QStringLiteral("/api/services"), createService);
  router.put(QStringLiteral("/api/services/<id>"), updateService);
  // DELETE on a service or a category only makes it passive; no handler here removes such a row.
  router.remove(QStringLiteral("/api/services/<id>"), deactivateService);
  // "categories" and "templates" stand where other routes have <id>, but those are GET and POST
  // and the <id> ones PUT and DELETE, so neither word is taken for an id.
  router.get(QStringLiteral("/api/services/categories"), categoryTree);
  router.post(QStringLiteral("/api/services/categories"), createCategory);
  router.put(QStringLiteral("/api/services/categories/<id>"), updateCategory);
  router.remove(QStringLiteral("/api/services/categories/<id>"), deactivateCategory);
  router.get(QStringLiteral("/api/services/templates"), readyMadeServices);
  router.post(QStringLiteral("/api/services/templates"), addReadyMadeServices);
}

// The business's sector picks its part of the ready-made catalogue.
QStringList catalogueSectorColumn() { return {QStringLiteral("ALTER TABLE firms ADD COLUMN sector TEXT")}; }

QStringList catalogTables() {
  // Deleting a category row would take its sub categories along, while its services stay and lose
  // their category. The table itself does not limit the depth of the tree; parentOf and
  // updateCategory do. The reminder defaults of 0 apply to inserts that leave those columns out,
  // as the ready-made services do.
  return {
      // Categories nest one level: a main category (parent_id null) and its sub categories.
      QStringLiteral("CREATE TABLE service_categories ("
                     " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                     " firm_id INTEGER NOT NULL REFERENCES firms(id) ON DELETE CASCADE,"
                     " parent_id INTEGER REFERENCES service_categories(id) ON DELETE CASCADE,"
                     " name TEXT NOT NULL,"
                     " sort_order INTEGER NOT NULL DEFAULT 0,"
                     " is_active INTEGER NOT NULL DEFAULT 1)"),
      QStringLiteral("CREATE INDEX service_categories_firm ON service_categories(firm_id)"),
      QStringLiteral("CREATE TABLE services ("
                     " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                     " firm_id INTEGER NOT NULL REFERENCES firms(id) ON DELETE CASCADE,"
                     " category_id INTEGER REFERENCES service_categories(id) ON DELETE SET NULL,"
                     " name TEXT NOT NULL,"
                     " duration_minutes INTEGER NOT NULL DEFAULT 30,"
                     " price_kurus INTEGER NOT NULL DEFAULT 0,"
                     " vat_rate REAL NOT NULL DEFAULT 20,"
                     " vat_included INTEGER NOT NULL DEFAULT 1,"
                     " online_bookable INTEGER NOT NULL DEFAULT 1,"
                     " color TEXT,"
                     " remind_customer INTEGER NOT NULL DEFAULT 0,"
                     " remind_staff INTEGER NOT NULL DEFAULT 0,"
                     " remind_hours_before INTEGER NOT NULL DEFAULT 24,"
                     " remind_message_customer TEXT NOT NULL DEFAULT '',"
                     " remind_message_staff TEXT NOT NULL DEFAULT '',"
                     " is_active INTEGER NOT NULL DEFAULT 1,"
                     " created_at TEXT NOT NULL DEFAULT " TENVALO_LOCAL_NOW ")"),
      QStringLiteral("CREATE INDEX services_firm ON services(firm_id)"),
  };
}

}  // namespace tenvalo::server
