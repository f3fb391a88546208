/*
 * Reads the category tree and the staff list, keeps the page's state and builds the bodies of its
 * changes. A load starts with beginLoad, whose number comes back with both replies to finish, so
 * that late answers can be told from the newest. readServiceTree normalises the records once, and
 * what is displayed later relies on that shape. Adding is a pair of steps: beginAddMain or
 * beginAddSub raises adding_, and mainAdded, subAdded or addFailed must follow to lower it.
 */
#include "core/catalogue/service_tree.h"

#include "core/list_page.h"
#include "services/api_exception.h"

namespace {

// Main categories come in with readChildren true and call this once more for each child with
// false, so the recursion ends at the second level.
Json withLists(Json category, bool readChildren) {
  Json services = json::objects(category, "services");
  if (readChildren) {
    Json children = Json::array();
    for (const auto& child : json::objects(category, "children")) children.push_back(withLists(child, false));
    category["children"] = std::move(children);
  } else {
    // Erased so that childrenOf finds nothing below a sub category, whatever the reply nested
    // there.
    category.erase("children");
  }
  category["services"] = std::move(services);
  return category;
}

std::optional<qint64> createdId(const Json& reply) { return json::integer(reply, "category_id"); }

}  // namespace

std::optional<ServiceTree> readServiceTree(const Json& reply) {
  const auto mains = readRecordList(reply, "categories");
  const auto loose = readRecordList(reply, "uncategorized");
  if (!mains || !loose) return std::nullopt;
  ServiceTree tree;
  for (const auto& main : *mains) tree.mains.push_back(withLists(main, true));
  // These are taken as they are, since they do not pass through withLists like the categories.
  tree.uncategorized = *loose;
  return tree;
}

std::optional<Json> readActiveStaff(const Json& staffReply) {
  const auto staff = readRecordList(staffReply, "staff");
  if (!staff) return std::nullopt;
  Json active = Json::array();
  for (const auto& member : *staff)
    if (json::flag(member, "is_active")) active.push_back(member);
  return active;
}

namespace ServiceTreeRecord {

// Works on a copy, so the tree's record stays unchanged. renameBody reads "parent_id" from the
// record it is given, so a rename of this copy names the right main category.
Json asChildOf(const Json& sub, qint64 mainId) {
  Json copy = sub;
  copy["parent_id"] = mainId;
  return copy;
}

QString deactivateQuestion(const Json& record) {
  return QLatin1Char('"') + json::text(record, "name") + QStringLiteral("\" pasife alınsın mı?");
}

// The table's id wins even when the service names another category.
std::optional<qint64> editorCategoryId(std::optional<qint64> tableCategoryId, const Json& service) {
  if (tableCategoryId) return tableCategoryId;
  return json::integer(service, "category_id");
}

QString durationText(const Json& service) { return json::text(service, "duration_minutes") + QStringLiteral(" dk"); }
QString priceText(const Json& service) { return json::text(service, "price") + QStringLiteral(" ₺"); }

QString templatesAddedText(const Json& reply) {
  return json::text(reply, "created") + QStringLiteral(" hizmet eklendi; ") + json::text(reply, "skipped") +
         QStringLiteral(" mevcut hizmet korundu.");
}

}  // namespace ServiceTreeRecord

namespace ServiceTreePaths {
QString category(qint64 id) { return categories + QLatin1Char('/') + QString::number(id); }
QString service(qint64 id) { return QStringLiteral("/services/") + QString::number(id); }
}  // namespace ServiceTreePaths

Query ServicesScreenState::treeQuery() const {
  return {{QStringLiteral("with_services"), QStringLiteral("1")}, {QStringLiteral("active"), filter_}};
}

void ServicesScreenState::setFilter(const std::optional<QString>& value) { filter_ = value.value_or(QStringLiteral("1")); }

int ServicesScreenState::beginLoad() { return load_.begin(); }

std::optional<ServiceTree> ServicesScreenState::read(std::pair<Json, Json> treeAndStaff) {
  std::optional<ServiceTree> tree = readServiceTree(treeAndStaff.first);
  std::optional<Json> staff = readActiveStaff(treeAndStaff.second);
  // Both replies are read before any member changes, so one unreadable reply leaves the staff and
  // the open blocks as they were.
  if (!tree || !staff) return std::nullopt;
  staff_ = std::move(*staff);
  // Blocks already open are left alone on a reload. Closing the last one by hand empties the set
  // as well, so the next load opens all main categories again.
  if (expanded_.isEmpty())
    for (const auto& main : tree->mains)
      if (const auto id = json::id(main)) expanded_.insert(*id);
  return tree;
}

bool ServicesScreenState::finish(int load, const Json& treeReply, const Json& staffReply) {
  // Has to come before read, which replaces staff_ and may fill expanded_: a late reply would
  // otherwise put old staff beside a newer tree.
  if (!load_.isNewest(load)) return false;
  std::optional<ServiceTree> tree = read({treeReply, staffReply});
  return tree ? load_.finish(load, std::move(*tree)) : load_.fail(load, ApiTexts::unreadable);
}

void ServicesScreenState::toggle(qint64 id) {
  // remove returns false when the id was not in the set, which means the block was closed and is
  // now opened.
  if (!expanded_.remove(id)) expanded_.insert(id);
}

std::optional<Json> ServicesScreenState::beginAddMain(const QString& typed) {
  const QString name = typed.trimmed();
  // One flag covers both kinds of add, so a main and a sub category cannot be added at once. A
  // blank name returns before the flag is raised and needs no ending call.
  if (name.isEmpty() || adding_) return std::nullopt;
  adding_ = true;
  return Json{{"name", json::str(name)}};
}

std::optional<Json> ServicesScreenState::beginAddSub(qint64 mainId, const QString& typed) {
  const QString name = typed.trimmed();
  if (name.isEmpty() || adding_) return std::nullopt;
  adding_ = true;
  // The parent id is what sets this body apart from a main category's.
  return Json{{"name", json::str(name)}, {"parent_id", mainId}};
}

std::optional<qint64> ServicesScreenState::mainAdded(const Json& reply) {
  // Lowered before the reply is read, so an answer without an id still ends the add. An absent
  // result means no id was named, not that the add failed.
  adding_ = false;
  // The field may still show afterwards: mainInputShown stays true until a load brings in a main
  // category.
  mainInputOpen_ = false;
  return createdId(reply);
}

std::optional<qint64> ServicesScreenState::subAdded(const Json& reply) {
  adding_ = false;
  return createdId(reply);
}

std::optional<Json> ServicesScreenState::renameBody(const Json& category, const QString& typed) {
  const QString name = typed.trimmed();
  // The typed name is compared after trimming, so added outer spaces alone do not count as a
  // change.
  if (name.isEmpty() || name == json::text(category, "name")) return std::nullopt;
  return Json{{"name", json::str(name)}, {"parent_id", json::member(category, "parent_id")}};
}

QString ServicesScreenState::staffNames(const Json& service) const {
  QSet<qint64> ids;
  const Json& list = json::member(service, "staff_ids");
  if (list.is_array())
    for (const auto& entry : list)
      if (const auto id = json::integer(entry)) ids.insert(*id);
  QStringList names;
  // Walking staff_ and not the ids gives the staff list's order and names a repeated id once. With
  // staff 3, 5, 8 and ids 8, 3, 8, the names of 3 and 8 come out. An id outside the active staff
  // adds nothing.
  if (!ids.isEmpty())
    for (const auto& member : staff_)
      if (const auto id = json::id(member); id && ids.contains(*id)) names << json::text(member, "full_name");
  return names.isEmpty() ? ServiceTreeTexts::noStaff : names.join(QStringLiteral(", "));
}
