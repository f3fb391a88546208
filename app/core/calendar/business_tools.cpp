/*
 * Turns the replies of a load into the lists and row texts of the page, and the page's inputs into
 * request texts. read() packs the two replies into the record the load keeps, and offeredStaff()
 * and blocks() derive their lists from that record anew on each call. The static helpers work on
 * their arguments alone.
 */
#include "core/calendar/business_tools.h"

Json BusinessToolsScreenState::offeredStaff() const {
  Json offered = Json::array();
  for (const auto& member : staff())
    if (json::id(member)) offered.push_back(member);
  return offered;
}

Json BusinessToolsScreenState::blocks() const {
  const std::optional<Json>& reply = blocksReply();
  return reply ? json::objects(*reply, "blocks") : Json::array();
}

std::optional<BusinessToolsLists> BusinessToolsScreenState::read(std::pair<Json, Json> blocksAndStaff) {
  auto& [blocks, staff] = blocksAndStaff;
  // A blocks reply that is no object becomes an empty object, so the result still holds a reply
  // and blocks() finds no rows in it.
  return BusinessToolsLists{blocks.is_object() ? std::move(blocks) : Json::object(), json::objects(staff, "staff")};
}

QString BusinessToolsScreenState::rowTitle(const Json& block) {
  const QString name =
      json::isPresent(block, "staff_name") ? json::text(block, "staff_name") : BusinessToolsTexts::wholeBusiness;
  return json::text(block, "reason") + QStringLiteral(" · ") + name;
}

QString BusinessToolsScreenState::rowSubtitle(const Json& block) {
  return json::text(block, "starts_at") + QStringLiteral(" → ") + json::text(block, "ends_at");
}

std::optional<QString> BusinessToolsScreenState::removePath(const Json& block) {
  const QString id = json::text(block, "id");
  // An empty id would leave a path ending in the bare slash, naming no block.
  if (id.isEmpty()) return std::nullopt;
  return QStringLiteral("/calendar-blocks/") + id;
}

Json BusinessToolsScreenState::addBody(const QString& startsAt, const QString& endsAt, const QString& reason) const {
  Json body = Json::object();
  body["staff_id"] = blockStaffId ? Json(*blockStaffId) : Json();
  body["starts_at"] = json::str(startsAt);
  body["ends_at"] = json::str(endsAt);
  body["reason"] = json::str(reason);
  return body;
}

std::pair<QDate, QDate> BusinessToolsScreenState::pickerRange(const QDateTime& now) {
  return {now.addDays(-1).date(), now.addDays(kPickerDaysAhead).date()};
}

QString BusinessToolsScreenState::pickedText(QDate day, QTime time) {
  // Seconds are dropped and written as a literal 00: 14:35:20 gives 14:35:00.
  return QDateTime(day, QTime(time.hour(), time.minute())).toString(QStringLiteral("yyyy-MM-dd HH:mm:00"));
}

QString BusinessToolsScreenState::counterText(const QString& reason) {
  // size() counts UTF-16 units, so an emoji can take two of the 200.
  return QStringLiteral("%1/%2").arg(reason.size()).arg(kReasonLimit);
}
