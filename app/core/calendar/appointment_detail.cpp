/*
 * Holds one appointment while it is viewed, edited, confirmed or cancelled. applyDetail copies the
 * server's reply into plain fields, the edit methods change those fields, and updateBody builds
 * the PUT body from them, so the typed text itself is not sent. The display cells read the stored
 * reply directly and cope with its absence. beginSave and beginCancel pass their bodies through
 * the shared form save, which holds the saving flag and the error.
 */
#include "core/calendar/appointment_detail.h"

#include "core/customers/customer_form.h"
#include "core/money.h"
#include "core/server_time.h"

// The option with an empty value is skipped, so an empty gender reads as unknown instead of taking
// that option's label.
QString genderLabel(const QString& gender) {
  // The customer form's own labels for the values it stores.
  for (const GenderOption& option : genderOptions())
    if (!option.value.isEmpty() && option.value == gender) return option.label;
  return QStringLiteral("Bilinmiyor");
}

// An unreadable appointment id becomes 0. Staff without an id are dropped, because a choice is
// stored and matched by id.
AppointmentConfirmDialogState::AppointmentConfirmDialogState(const Json& appointment, const Json& staff)
    : appointmentId(json::id(appointment).value_or(0)) {
  if (!staff.is_array()) return;
  for (const auto& member : staff)
    if (member.is_object() && json::id(member)) offeredStaff.push_back(member);
}

QString AppointmentConfirmDialogState::path() const { return QStringLiteral("/appointments/%1").arg(appointmentId); }

// A reply that is no object is stored as an empty one: the detail then counts as present, but its
// start is unreadable, so canSave stays false and saveBlocked gives the reason.
void AppointmentConfirmDialogState::applyDetail(const Json& appointment, const QDateTime& now) {
  detail = appointment.is_object() ? appointment : Json::object();
  const Json& d = *detail;
  status = json::isPresent(d, "status") ? json::text(d, "status") : AppointmentDetailTexts::pending;
  staffId = json::integer(d, "staff_id");
  const auto start = parseServerDateTime(json::text(d, "starts_at"));
  startsReadable = start.has_value();
  starts = start.value_or(now);
  // A missing price falls back on the service's; a present one that does not read is 0.
  const char* priceKey = json::isPresent(d, "price") ? "price" : "service_price";
  price = kurusOf(json::decimalOr(d, priceKey, 0));
  vatRate = json::decimalOr(d, "service_vat_rate", 0);
  quantity = 1;
  notesText = json::text(d, "notes");
  priceUnreadable = false;
  loading_ = false;
}

void AppointmentConfirmDialogState::detailFailed(QString message) {
  loading_ = false;
  setError(std::move(message));
}

namespace {
// Returns a reference, so the null used before the detail comes must be static; a local one would
// dangle.
const Json& field(const std::optional<Json>& detail, const char* key) {
  static const Json none;
  return detail ? json::member(*detail, key) : none;
}
}  // namespace

QString AppointmentConfirmDialogState::customerName() const { return json::text(field(detail, "customer_name")); }

QString AppointmentConfirmDialogState::customerPhone() const {
  return json::isPresent(detail.value_or(Json()), "customer_phone") ? json::text(field(detail, "customer_phone"))
                                                                   : QStringLiteral("-");
}

QString AppointmentConfirmDialogState::gender() const { return genderLabel(json::text(field(detail, "customer_gender"))); }
QString AppointmentConfirmDialogState::dayText() const { return displayDate(starts.date()); }
QString AppointmentConfirmDialogState::timeText() const { return clockTime(starts); }

QString AppointmentConfirmDialogState::onlineText() const {
  return json::text(field(detail, "source")) == QLatin1String("online") ? QStringLiteral("Evet")
                                                                        : QStringLiteral("Hayır");
}

QString AppointmentConfirmDialogState::serviceLabel() const {
  const QString name = json::text(field(detail, "service_name"));
  const QString category = json::text(field(detail, "category_name"));
  return category.isEmpty() ? name : category + QStringLiteral(" > ") + name;
}

// Amounts are compared after conversion to kuruş, so retyping the same price in another form
// reports no change. Unreadable text keeps the last price but raises the flag that makes
// saveRefusal stop the update.
bool AppointmentConfirmDialogState::editPrice(const QString& text) {
  const TypedAmount typed = readTypedAmount(text);
  priceUnreadable = typed.status == TypedAmount::Invalid;
  if (typed.status != TypedAmount::Ok || kurusOf(typed.value) == price) return false;
  price = kurusOf(typed.value);
  return true;
}

// Unreadable text leaves the last rate in force and blocks nothing, since updateBody does not send
// the rate.
bool AppointmentConfirmDialogState::editVatRate(const QString& text) {
  const TypedAmount typed = readTypedAmount(text);
  if (typed.status != TypedAmount::Ok || typed.value == vatRate) return false;
  vatRate = typed.value;
  return true;
}

bool AppointmentConfirmDialogState::editQuantity(const QString& text) {
  bool ok = false;
  const int value = text.trimmed().toInt(&ok);
  if (!ok || value <= 0 || value == quantity) return false;
  quantity = value;
  return true;
}

// The staffId test matters because two empty optionals compare equal: without it, a member with no
// id would match no choice.
int AppointmentConfirmDialogState::staffRow() const {
  for (size_t i = 0; i < offeredStaff.size(); ++i)
    if (staffId && json::id(offeredStaff[i]) == staffId) return static_cast<int>(i);
  return -1;
}

// A price of 100 lira at 20 percent gives 20 lira here and 120 in total().
Kurus AppointmentConfirmDialogState::vatAmount() const { return vatRate > 0 ? percentOf(price, vatRate) : Kurus(); }

// Gives no reason before the detail is there, although canSave is already false then.
std::optional<QString> AppointmentConfirmDialogState::saveBlocked() const {
  if (detail && !startsReadable) return AppointmentDetailTexts::startUnreadable;
  return std::nullopt;
}

std::optional<QString> AppointmentConfirmDialogState::saveRefusal() const {
  if (priceUnreadable) return kInvalidNumberText;
  return std::nullopt;
}

// The service goes back as it was received, since this dialog has no way to change it. A missing
// service or staff member and blank notes are sent as null.
Json AppointmentConfirmDialogState::updateBody() const {
  Json body = Json::object();
  body["service_id"] = detail && detail->contains("service_id") ? (*detail)["service_id"] : Json();
  body["staff_id"] = staffId ? Json(*staffId) : Json();
  body["starts_at"] = json::str(serverDateTime(starts));
  const QString notes = notesText.trimmed();
  body["notes"] = notes.isEmpty() ? Json() : Json(json::str(notes));
  body["price"] = price.lira();
  return body;
}

Json AppointmentConfirmDialogState::cancelBody() { return Json{{"status", "cancelled"}}; }

std::optional<Json> AppointmentConfirmDialogState::beginSave(
    const std::function<std::optional<QString>()>& nameUnreadable) {
  if (saving() || !canSave()) return std::nullopt;
  if (std::optional<QString> refusal = saveRefusal()) {
    // Without a name from the callback, the general text stays.
    if (*refusal == kInvalidNumberText && nameUnreadable) refusal = nameUnreadable().value_or(*refusal);
    return refuse(*refusal);
  }
  return begin(SaveMethod::put, path(), updateBody());
}

QString AppointmentConfirmDialogState::confirmPath() const { return path() + QStringLiteral("/confirm"); }

// begin clears the error, so the shown text is copied first and put back once the cancellation has
// started. When begin gives no body, the error is left alone.
std::optional<Json> AppointmentConfirmDialogState::beginCancel() {
  std::optional<QString> shown = error();
  std::optional<Json> body = begin(SaveMethod::patch, path() + QStringLiteral("/status"), cancelBody());
  if (body) setError(std::move(shown));
  return body;
}
