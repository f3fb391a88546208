/*
 * Offers the catalogue's ready-made services by sector and builds the request for the ticked ones.
 * load fills two parallel lists, sectors_ and rows_, and rows() hands out references through which
 * ticks and typed values are edited in place. rowErrors and saveBody both judge the chosen
 * sector's rows with checkTemplateRow, so what is shown and what blocks a save agree.
 */
#include "core/catalogue/service_templates.h"

#include "core/money.h"

#include <cmath>

TemplateRowErrors checkTemplateRow(const TemplateRow& row) {
  TemplateRowErrors errors;
  // saveBody trims the name as well, so the length checked is the length sent.
  const qsizetype length = row.name.trimmed().size();
  if (length < 1 || length > 150) errors.name = ServiceTemplateTexts::nameLength;
  const TypedWhole minutes = readTypedWhole(row.duration);
  if (minutes.status != TypedAmount::Ok || minutes.value < 5 || minutes.value > 1440)
    errors.duration = ServiceTemplateTexts::durationRange;
  const TypedAmount price = readTypedAmount(row.price);
  // A price has to be typed: a blank one is refused, 0 passes, and 1e9 itself is already too much.
  if (price.status != TypedAmount::Ok || price.value < 0 || price.value >= 1e9)
    errors.price = ServiceTemplateTexts::priceInvalid;
  return errors;
}

bool ServiceTemplateDialogState::load(const Json& reply) {
  const Json& catalog = json::member(reply, "catalog");
  // Tested before anything is cleared, so a failed reload keeps the earlier rows and their ticks.
  if (!catalog.is_object()) return false;
  sectors_.clear();
  rows_.clear();
  for (const auto& [sector, items] : catalog.items()) {
    QList<TemplateRow> rows;
    if (items.is_array())
      for (const auto& item : items) {
        if (!item.is_object() || json::text(item, "key").isEmpty()) continue;
        rows.append({json::text(item, "key"), json::text(item, "category"), json::text(item, "name"),
                     json::text(item, "duration_minutes"), QString(), false});
      }
    // Both lists grow together, even for a sector whose items are no list, because rows are found
    // by the sector's index.
    sectors_.append(json::qstr(sector));
    rows_.append(std::move(rows));
  }
  const auto sector = json::optionalText(reply, "sector");
  // chosen_ is either absent or one of sectors_. rowErrors indexes rows_ with it and does not
  // check again.
  chosen_.reset();
  if (sector && sectors_.contains(*sector)) chosen_ = *sector;
  return true;
}

void ServiceTemplateDialogState::chooseSector(const QString& sector) {
  if (sectors_.contains(sector)) chosen_ = sector;
  setError(std::nullopt);
}

QList<TemplateRow>& ServiceTemplateDialogState::rows(const QString& sector) {
  const qsizetype at = sectors_.indexOf(sector);
  if (at < 0) {
    // Callers get a mutable reference, so rows added to none_ earlier are cleared before it is
    // handed out again.
    none_.clear();
    return none_;
  }
  return rows_[at];
}

std::optional<QString> ServiceTemplateDialogState::sectorError() const {
  if (!chosen_) return ServiceTemplateTexts::chooseSector;
  return std::nullopt;
}

QList<TemplateRowErrors> ServiceTemplateDialogState::rowErrors() const {
  QList<TemplateRowErrors> errors;
  if (!chosen_) return errors;
  for (const auto& row : rows_[sectors_.indexOf(*chosen_)])
    errors.append(row.selected ? checkTemplateRow(row) : TemplateRowErrors{});
  // Unticked rows get an entry too, which keeps positions equal to those in rows().
  return errors;
}

std::optional<Json> ServiceTemplateDialogState::saveBody() {
  // These checks fail without setting an error text; sectorError and rowErrors supply it. Past
  // them, the ticked rows' numbers can be read without testing their status.
  if (saving() || sectorError()) return std::nullopt;
  for (const auto& e : rowErrors())
    if (e.any()) return std::nullopt;
  Json items = Json::array();
  for (const auto& row : rows())
    if (row.selected)
      items.push_back({{"key", json::str(row.key)},
                       {"name", json::str(row.name.trimmed())},
                       {"duration_minutes", readTypedWhole(row.duration).value},
                       {"price", kurusOf(readTypedAmount(row.price).value).lira()}});
  if (items.empty()) return refuse(ServiceTemplateTexts::chooseOne);
  return begin(Json{{"sector", json::str(*chosen_)}, {"items", std::move(items)}});
}
