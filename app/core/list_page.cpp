/*
 * Turns a list page's filter choice into a query, a reply into an array of records, and a form
 * into a save. The state keeps the chosen value in filter_ and passes it through the spec's
 * function when a query is asked for. Stored and new records share beginSave, which picks PUT or
 * POST by whether a record is given.
 */
#include "core/list_page.h"

#include <QUrl>

#include <algorithm>

const QList<ActiveFilterEntry>& activeFilterEntries() {
  static const QList<ActiveFilterEntry> entries = {
      {ListPageTexts::active, QStringLiteral("1")},
      {ListPageTexts::passive, QStringLiteral("0")},
      {ListPageTexts::all, QString()},
  };
  return entries;
}

Query activeQuery(const QString& filter) {
  if (filter.isEmpty()) return {};
  return {{QStringLiteral("active"), filter}};
}

const ListFilterSpec& activeFilterSpec() {
  static const ListFilterSpec spec{activeFilterEntries(), kDefaultActiveFilter, activeQuery};
  return spec;
}

// filter_ reads filterSpec_ and not the argument, which has been moved from by then; this relies
// on filterSpec_ being declared before filter_.
ListPageState::ListPageState(std::optional<ListFilterSpec> filter)
    : filterSpec_(std::move(filter)), filter_(filterSpec_ ? filterSpec_->initial : QString()) {}

std::optional<Query> ListPageState::query() const {
  if (!filterSpec_) return std::nullopt;
  return filterSpec_->query(filter_);
}

std::optional<Json> ListPageState::beginSave(const QString& listPath, const std::optional<Json>& record,
                                             std::optional<Json> body) {
  if (!body) return std::nullopt;
  if (record) return save.begin(SaveMethod::put, ListRecord::updatePath(listPath, *record), std::move(*body));
  return save.begin(SaveMethod::post, listPath, std::move(*body));
}

void ListPageState::setFilter(const std::optional<QString>& value) {
  // Only an absent value falls back to the initial one. An empty string is a real choice: with the
  // active filter it means "Tümü", not "Aktif".
  filter_ = value.value_or(filterSpec_ ? filterSpec_->initial : QString());
}

namespace ListRecord {

QString name(const Json& record) { return json::text(record, "name"); }

bool isActive(const Json& record) { return json::flag(record, "is_active"); }

QString stateText(const Json& record) { return isActive(record) ? ListPageTexts::active : ListPageTexts::passive; }

std::optional<qint64> deleteId(const Json& record) { return json::id(record); }

QString updatePath(const QString& base, const Json& record) {
  // Digits pass unchanged; a "/" or "?" in an odd id cannot reach another address.
  return base + QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(json::text(record, "id")));
}

}  // namespace ListRecord

std::optional<Json> readRecordList(const Json& reply, const std::string& key) {
  const Json& list = json::member(reply, key.c_str());
  if (list.is_null()) return Json::array();
  if (!list.is_array()) return std::nullopt;
  return json::objects(reply, key.c_str());
}

std::optional<Json> takeRecordList(Json reply, const std::string& key) {
  // Must come before the subscript below, which would insert a null for a missing key and throw on
  // an array.
  if (!reply.is_object() || !reply.contains(key)) return Json::array();
  Json list = std::move(reply[key]);
  if (list.is_null()) return Json::array();
  if (!list.is_array()) return std::nullopt;
  const auto notObject = [](const Json& entry) { return !entry.is_object(); };
  // Kept records are moved forward in their order within the same array, so none is copied.
  list.erase(std::remove_if(list.begin(), list.end(), notObject), list.end());
  return list;
}
