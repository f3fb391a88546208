/*
 * Prepares the fields of a new or stored service for editing and turns them into the body of a
 * save. The constructor fills the fields from the record or from defaults, and the ticks from the
 * stored ids or from all offered staff. The number fields remain text while edited; beginSave is
 * the one place that reads them. It checks in a fixed order, a running save, then the name, then
 * the numbers, so one refusal shows at a time.
 */
#include "core/catalogue/service_editor.h"

#include "core/money.h"

namespace {

// The fallback serves both a new service and a stored one that gives no text for the key, so an
// edited record without a duration also starts at 30.
QString storedText(const std::optional<Json>& record, const char* key, const QString& fallback) {
  if (!record) return fallback;
  return json::optionalText(*record, key).value_or(fallback);
}

// A reminder is on unless the stored value says otherwise.
bool reminderOn(const std::optional<Json>& record, const char* key) {
  if (!record || !json::isPresent(*record, key)) return true;
  return json::flag(*record, key);
}

}  // namespace

// The base class is initialised before the members, so FormSave sees the record before it is moved
// into existing_. After that, only existing_ may be read.
ServiceEditorDialogState::ServiceEditorDialogState(Json staff, std::optional<qint64> categoryId,
                                                   std::optional<Json> existing)
    : FormSave(QStringLiteral("/services"), existing), categoryId_(categoryId), existing_(std::move(existing)) {
  // Entries without a readable id are dropped here, which is what lets the loop for a new service
  // dereference json::id unchecked.
  if (staff.is_array())
    for (const auto& member : staff)
      if (member.is_object() && json::id(member)) offered_.push_back(member);
  name = storedText(existing_, "name", QString());
  duration = storedText(existing_, "duration_minutes", QStringLiteral("30"));
  price = storedText(existing_, "price", QStringLiteral("0"));
  vat = storedText(existing_, "vat_rate", QStringLiteral("0"));
  remindHours = storedText(existing_, "remind_hours_before", QStringLiteral("24"));
  msgCustomer = storedText(existing_, "remind_message_customer", ServiceEditorTexts::defaultCustomerMessage);
  msgStaff = storedText(existing_, "remind_message_staff", ServiceEditorTexts::defaultStaffMessage);
  remindCustomer = reminderOn(existing_, "remind_customer");
  remindStaff = reminderOn(existing_, "remind_staff");
  if (existing_) {
    vatIncluded = json::flag(*existing_, "vat_included");
    online = json::flag(*existing_, "online_bookable");
    // Stored ids are taken without a look at offered_. A performer who is no longer offered
    // therefore stays in the list and is sent again on save.
    const Json& ids = json::member(*existing_, "staff_ids");
    if (ids.is_array())
      for (const auto& entry : ids)
        if (const auto id = json::integer(entry)) staffIds_.append(*id);
  } else {
    // A new service starts with every offered member ticked.
    for (const auto& member : offered_) staffIds_.append(*json::id(member));
  }
}

void ServiceEditorDialogState::setTicked(qint64 staffId, bool ticked) {
  // The check keeps a repeated tick from adding the id twice. removeAll also clears duplicates
  // that came with the stored record.
  if (ticked && !staffIds_.contains(staffId)) staffIds_.append(staffId);
  if (!ticked) staffIds_.removeAll(staffId);
}

std::optional<Json> ServiceEditorDialogState::beginSave() {
  if (saving()) return std::nullopt;
  const QString trimmedName = name.trimmed();
  if (trimmedName.isEmpty()) return refuse(ServiceEditorTexts::nameRequired);
  const TypedWhole minutes = readTypedWhole(duration);
  const TypedAmount typedPrice = readTypedAmount(price);
  const TypedAmount typedVat = readTypedAmount(vat);
  const TypedWhole hours = readTypedWhole(remindHours);
  // Only Invalid refuses. An empty field passes this test without being Ok, and the body below
  // then puts in its default.
  if (minutes.status == TypedAmount::Invalid || typedPrice.status == TypedAmount::Invalid ||
      typedVat.status == TypedAmount::Invalid || hours.status == TypedAmount::Invalid)
    return refuse(kInvalidNumberText);
  // Made an array explicitly, so that no ticks send an empty list and not null.
  Json staffIds = Json::array();
  for (qint64 id : staffIds_) staffIds.push_back(id);
  // An edit sends the full set of keys too. The category is the one given to the constructor, not
  // the record's own, and is_active is 1 in every body.
  return begin(Json{
      {"category_id", categoryId_ ? Json(*categoryId_) : Json(nullptr)},
      {"name", json::str(trimmedName)},
      {"duration_minutes", minutes.status == TypedAmount::Ok ? minutes.value : 30},
      {"price", typedPrice.status == TypedAmount::Ok ? kurusOf(typedPrice.value).lira() : 0.0},
      {"vat_rate", typedVat.status == TypedAmount::Ok ? typedVat.value : 0.0},
      {"vat_included", vatIncluded ? 1 : 0},
      {"online_bookable", online ? 1 : 0},
      {"staff_ids", std::move(staffIds)},
      {"remind_customer", remindCustomer ? 1 : 0},
      {"remind_staff", remindStaff ? 1 : 0},
      {"remind_hours_before", hours.status == TypedAmount::Ok ? hours.value : 24},
      {"remind_message_customer", json::str(msgCustomer.trimmed())},
      {"remind_message_staff", json::str(msgStaff.trimmed())},
      {"is_active", 1},
  });
}
