/*
 * Holds the choices for a new appointment and turns them into the create request. takeCatalogue
 * brings the services and packages and picks defaults; later choices change the fields and, where
 * one exists, the service line that mirrors staff and start. settle then works out which staff are
 * offered, which slots are free and which start is in force. Its result is passed to waitsForDay
 * and beginSave, which check it against the busy times of the day before the body is built.
 * Customer search runs beside this, with queries and ids used to drop replies that come too late.
 */
#include "core/calendar/appointment_form.h"
#include "text_fold.h"

#include "core/money.h"
#include "core/server_time.h"
#include "core/calendar/time_slots.h"

#include <cmath>
#include <limits>

// A null appointment list is replaced by the empty one, so the dereference in the body always has
// a list. The busy spans of the calendar's day are worked out once here and reused by busySpans.
AppointmentCreateDialogState::AppointmentCreateDialogState(Json staffList, DayAppointments appointmentList,
                                                           std::optional<qint64> presetStaff, QDateTime startsAt)
    : FormSave(QStringLiteral("/appointments"), std::nullopt),
      staff(staffList.is_array() ? std::move(staffList) : Json::array()),
      appointments(appointmentList ? std::move(appointmentList) : DayList::none()),
      calendarDay(startsAt.date()),
      staffId(presetStaff),
      appointmentDate(startsAt.date()),
      starts(startsAt) {
  // A preset member wins; the first of the list is just the starting choice, and settle may
  // replace either if the service does not allow it.
  if (!staffId && !staff.empty()) staffId = json::id(staff.front());
  calendarBusy_ = TimeSlots::busySpans(*appointments);
}

QString AppointmentCreateDialogState::serviceLabel(const Json& service) {
  const QString name = json::text(service, "name");
  const QString category = json::text(service, "category_name").trimmed();
  return category.isEmpty() ? name : category + QStringLiteral(" > ") + name;
}

QString AppointmentCreateDialogState::firstName(const Json& member) {
  return json::text(member, "full_name").section(QLatin1Char(' '), 0, 0);
}

// Returns a copy, or null when nothing is chosen or the chosen id is not in the list. Callers test
// for null or read members that then come out absent.
Json AppointmentCreateDialogState::selectedService() const {
  if (!serviceId || !services.is_array()) return nullptr;
  for (const auto& service : services)
    if (service.is_object() && json::id(service) == serviceId) return service;
  return nullptr;
}

Json AppointmentCreateDialogState::staffById(std::optional<qint64> id) const {
  if (!id) return nullptr;
  for (const auto& member : staff)
    if (json::id(member) == id) return member;
  return nullptr;
}

// With staff 1, 2 and 3, a service listing [2, 3] offers those two, while one with an empty or
// missing list offers all three. Ids that do not read are skipped, so a list holding nothing else
// also counts as empty. Members without an id are left out in both cases.
Json AppointmentCreateDialogState::staffForService() const {
  QList<qint64> wanted;
  // Kept in a named local because `ids` may refer into it; a temporary would be gone before the
  // loop.
  const Json service = selectedService();
  const Json& ids = json::member(service, "staff_ids");
  if (ids.is_array())
    for (const auto& entry : ids)
      if (const auto id = json::integer(entry)) wanted.append(*id);
  Json offered = Json::array();
  for (const auto& member : staff) {
    const auto id = json::id(member);
    if (id && (wanted.isEmpty() || wanted.contains(*id))) offered.push_back(member);
  }
  return offered;
}

namespace {

// The member in force: the chosen one when offered, else the first offered one.
std::optional<qint64> staffInForce(const Json& offered, std::optional<qint64> chosen) {
  for (const auto& member : offered)
    if (json::id(member) == chosen) return chosen;
  // An earlier choice survives as long as the service still offers it; with nobody offered there
  // is no member in force.
  if (offered.empty()) return std::nullopt;
  return json::id(offered.front());
}

}  // namespace

// The order matters: the service limits the staff, the member decides the slots, and the slots
// decide the start. This changes the stored staff and start as well as returning them, so the form
// and the line agree with the result.
SettledChoice AppointmentCreateDialogState::settle(const QDateTime& now) {
  SettledChoice settled;
  settled.offeredStaff = staffForService();
  staffId = staffInForce(settled.offeredStaff, staffId);
  if (line) line->staffId = staffId;
  settled.staffId = staffId;
  settled.freeSlots = TimeSlots::timeSlotsForStaff(staffById(staffId), appointmentDate, now);
  // With no start in force, `starts` keeps its old value for display, and the empty settled.start
  // makes saveRefusal report that no slot is free.
  settled.start = TimeSlots::startInForce(settled.freeSlots, starts);
  if (settled.start) {
    starts = *settled.start;
    if (line) line->time = starts;
  }
  return settled;
}

// Builds the line anew from the service, so typed minutes, price and VAT rate are lost, and the
// unreadable marks go with them. Staff and start are copied from the form, so they must be up to
// date before the call.
void AppointmentCreateDialogState::syncLineFromService() {
  unreadable = {};
  const Json service = selectedService();
  if (service.is_null()) {
    line.reset();
    return;
  }
  ServiceLine next;
  next.label = serviceLabel(service);
  next.minutes = static_cast<int>(json::integerOr(service, "duration_minutes", kDefaultMinutes));
  next.price = kurusOf(json::decimalOr(service, "price", 0));
  next.vatRate = json::decimalOr(service, "vat_rate", 0);
  next.staffId = staffId;
  next.time = starts;
  line = next;
}

// The package choice belongs to the previous service and is dropped. Staff is settled before the
// line is rebuilt, because the new line copies it.
void AppointmentCreateDialogState::onServiceChanged(std::optional<qint64> id) {
  serviceId = id;
  packageId.reset();
  line.reset();
  staffId = staffInForce(staffForService(), staffId);
  syncLineFromService();
}

// The unreadable marks belong to the line's inputs; left behind, they would go on refusing a save
// after the line is gone.
void AppointmentCreateDialogState::removeLine() {
  serviceId.reset();
  line.reset();
  unreadable = {};
}

void AppointmentCreateDialogState::chooseStaff(qint64 id) {
  staffId = id;
  if (line) line->staffId = id;
}

void AppointmentCreateDialogState::chooseStart(const QDateTime& slot) {
  starts = slot;
  if (line) line->time = slot;
}

// Moves the date and keeps the time of day: 14:30 on the 3rd becomes 14:30 on the 5th. Whether
// that slot is free is left to the next settle.
void AppointmentCreateDialogState::pickDate(QDate day) {
  appointmentDate = day;
  starts = QDateTime(day, starts.time());
  if (line) line->time = starts;
}

// Picking a package also switches the billing type, since package_id is sent for that type alone.
void AppointmentCreateDialogState::choosePackage(qint64 id) {
  billingType = AppointmentTexts::billingSellPackage;
  packageId = id;
}

namespace {

// Reads a typed amount; records whether it was unreadable. Empty keeps the line as it is.
std::optional<double> typedValue(const QString& text, bool* unreadable) {
  const TypedAmount amount = readTypedAmount(text);
  *unreadable = amount.status == TypedAmount::Invalid;
  if (amount.status != TypedAmount::Ok) return std::nullopt;
  return amount.value;
}

}  // namespace

// Typing 45 changes the duration; 0 and 37.5 are readable but refused, so the old minutes stay and
// the field is not marked unreadable.
bool AppointmentCreateDialogState::editMinutes(const QString& text) {
  if (!line) return false;
  const auto value = typedValue(text, &unreadable.minutes);
  // Only a whole number of minutes above zero changes the duration.
  if (!value || *value <= 0 || *value != std::floor(*value) || *value > std::numeric_limits<int>::max()) return false;
  // The upper limit above keeps this cast defined: converting a double beyond the int range is
  // undefined behaviour.
  line->minutes = static_cast<int>(*value);
  return true;
}

bool AppointmentCreateDialogState::editPrice(const QString& text) {
  if (!line) return false;
  const auto value = typedValue(text, &unreadable.price);
  if (!value) return false;
  line->price = kurusOf(*value);
  return true;
}

bool AppointmentCreateDialogState::editVatRate(const QString& text) {
  if (!line) return false;
  const auto value = typedValue(text, &unreadable.vatRate);
  if (!value) return false;
  line->vatRate = *value;
  return true;
}

// Shows whole numbers: 12.5 gives 13. A value such as -0.4 rounds to negative zero, which would
// print as "-0", so zero is replaced by a plain 0.0.
QString AppointmentCreateDialogState::amountInputText(double value) {
  const double rounded = std::round(value);
  return QString::number(rounded == 0 ? 0.0 : rounded, 'f', 0);
}

Kurus AppointmentCreateDialogState::vatAmount() const {
  if (!line || line->vatRate <= 0) return Kurus();
  return percentOf(line->price, line->vatRate);
}

Kurus AppointmentCreateDialogState::grandTotal() const { return unitPrice() + vatAmount(); }

// Null means that the appointments of the chosen day are not known, which differs from an empty
// list, where the day is known to be free.
const TimeSlots::BusySpans* AppointmentCreateDialogState::busySpans() const {
  if (appointmentDate == calendarDay) return &calendarBusy_;
  if (otherDayAppointments && otherDay == appointmentDate) return &otherDayBusy_;
  return nullptr;
}

// One day besides the calendar's is kept, and a later call replaces it. A null list counts as a
// day without appointments.
void AppointmentCreateDialogState::setDayAppointments(QDate day, DayAppointments list) {
  otherDay = day;
  otherDayAppointments = list ? std::move(list) : DayList::none();
  otherDayBusy_ = TimeSlots::busySpans(*otherDayAppointments);
}

// Without a service the whole list is offered. Otherwise a package fits when its own service_id
// matches, when an entry of its services does, or when it has no services list at all and so is
// not tied down.
Json AppointmentCreateDialogState::packagesForService() const {
  if (!serviceId) return packages;
  Json offered = Json::array();
  for (const auto& package : packages) {
    bool matches = json::integer(package, "service_id") == serviceId;
    const Json& list = json::member(package, "services");
    if (!list.is_array())
      matches = true;
    else
      for (const auto& entry : list) {
        if (!entry.is_object()) continue;
        // Entries may name the service as service_id or as plain id; the first is preferred
        // because id could then be the entry's own.
        const char* key = json::isPresent(entry, "service_id") ? "service_id" : "id";
        if (json::integer(entry, key) == serviceId) matches = true;
      }
    if (matches) offered.push_back(package);
  }
  return offered;
}

QString AppointmentCreateDialogState::packageSubtitle(const Json& package) {
  const QString sessions =
      json::isPresent(package, "session_count") ? json::text(package, "session_count") : QStringLiteral("1");
  const QString price = json::isPresent(package, "price") ? json::text(package, "price") : QStringLiteral("0");
  return sessions + QStringLiteral(" seans · ") + price + QStringLiteral(" ₺");
}

// checking_ marks the stretch between the tap and beginSave, which lowers it again before it
// refuses or sends.
bool AppointmentCreateDialogState::startSubmit() {
  if (loading_ || submitting()) return false;
  checking_ = true;
  return true;
}

// A form that would be refused anyway does not wait for the day's appointments. A clash cannot
// show up here while they are unknown, as saveRefusal skips that check then.
bool AppointmentCreateDialogState::waitsForDay(const SettledChoice& settled) const {
  return needsDayAppointments() && !saveRefusal(settled);
}

std::optional<Json> AppointmentCreateDialogState::beginSave(const SettledChoice& settled,
                                                            const std::function<std::optional<QString>()>& nameUnreadable) {
  if (saving()) return std::nullopt;
  checking_ = false;
  if (std::optional<QString> refusal = saveRefusal(settled)) {
    // The callback may replace the general number text by one that names the field; the other
    // refusals are shown as they are.
    if (*refusal == kInvalidNumberText && nameUnreadable) refusal = nameUnreadable().value_or(*refusal);
    return refuse(*refusal);
  }
  return begin(requestBody(settled));
}

// The first failing check is the one shown, so the order is the order in which the user is asked
// to mend things. The clash check comes last because it needs a settled start, which the test
// before it guarantees.
std::optional<QString> AppointmentCreateDialogState::saveRefusal(const SettledChoice& settled) const {
  namespace T = AppointmentTexts;
  if (!serviceId) return T::chooseService;
  if (!settled.staffId) return T::chooseStaff;
  if (!customerId && !newCustomer) return T::chooseCustomer;
  if (newCustomer && customerText.trimmed().isEmpty()) return T::newCustomerNameRequired;
  if (billingType == T::billingSellPackage && !packageId) return T::choosePackage;
  if (unreadable.any()) return kInvalidNumberText;
  if (!settled.start) return T::noFreeSlot;
  if (const TimeSlots::BusySpans* busy = busySpans();
      busy && TimeSlots::slotBusy(*busy, settled.staffId, *settled.start, minutes()))
    return T::slotTaken;
  return std::nullopt;
}

// The zeros and the fallback start just keep this callable on an incomplete form; through
// beginSave, saveRefusal has already made sure that the needed values are there.
Json AppointmentCreateDialogState::requestBody(const SettledChoice& settled) const {
  const Json service = selectedService();
  Json body = Json::object();
  body["service_id"] = serviceId.value_or(0);
  body["staff_id"] = settled.staffId.value_or(0);
  body["starts_at"] = json::str(serverDateTime(settled.start.value_or(starts)));
  const QString notes = notesText.trimmed();
  body["notes"] = notes.isEmpty() ? Json(nullptr) : Json(json::str(notes));
  body["source"] = "panel";
  body["billing_type"] = json::str(billingType);
  if (line) {
    const Json& listed = json::member(service, "price");
    // A missing price counts as 0, just as syncLineFromService reads it, so an unedited line does
    // not look changed. With a listed price of 500, a line at 500 sends no price and one at 450
    // sends 450.
    const Json servicePrice = listed.is_null() ? Json(0) : listed;
    // A price that is not a number never equals the line's, so the line's is sent.
    if (!servicePrice.is_number() || kurusOf(servicePrice.get<double>()) != line->price) body["price"] = line->price.lira();
    // The server derives the end from the duration, so an edited one must travel too.
    if (line->minutes != json::integerOr(service, "duration_minutes", kDefaultMinutes))
      body["duration_minutes"] = line->minutes;
  }
  body["status"] = "pending";
  if (newCustomer) {
    const QString phone = phoneText.trimmed();
    body["new_customer"] = {{"full_name", json::str(customerText.trimmed())},
                            {"phone", json::str(phone.isEmpty() ? AppointmentTexts::placeholderPhone : phone)}};
  } else {
    body["customer_id"] = customerId.value_or(0);
  }
  if (billingType == AppointmentTexts::billingSellPackage) body["package_id"] = packageId.value_or(0);
  return body;
}

// The default service is set before settle, which needs it to pick the staff, and the line is
// built last so that it copies the settled staff and start.
void AppointmentCreateDialogState::takeCatalogue(const Json& servicesReply, const Json& packagesReply,
                                                 const QDateTime& now) {
  const Json& list = json::member(servicesReply, "services");
  services = list.is_array() ? list : Json::array();
  packages = json::objects(packagesReply, "packages");
  if (!serviceId && !services.empty()) serviceId = json::id(services.front());
  loading_ = false;
  settle(now);
  syncLineFromService();
}

void AppointmentCreateDialogState::catalogueFailed(QString message) {
  loading_ = false;
  setError(std::move(message));
}

// Returns the query to search for, or none below two characters, where the old results are
// cleared. During a search the earlier results stay until the reply replaces them.
std::optional<QString> AppointmentCreateDialogState::editCustomerText(const QString& text) {
  customerText = text;
  const QString query = text.trimmed();
  searching = query.size() >= 2;
  if (searching) return query;
  results = Json::array();
  return std::nullopt;
}

// Tells whether a reply still matters: once "ay" has become "ayl", or a customer was picked, an
// answer for "ay" is out of date.
bool AppointmentCreateDialogState::stillAsking(const QString& query) const {
  return !customerId && !newCustomer && customerText.trimmed() == query;
}

// True means that the search found nobody.
bool AppointmentCreateDialogState::takeResults(const QString& query, const Json& reply) {
  searching = false;
  results = json::objects(reply, "customers");
  return results.empty() && query.size() >= 2;
}

void AppointmentCreateDialogState::searchFailed(QString message) {
  searching = false;
  setError(std::move(message));
}

// Holds back while a search runs, since a match may still arrive. Names are compared folded and
// whole, so a listed customer of the same name suppresses the offer but a partial match does not.
bool AppointmentCreateDialogState::offersNewCustomer() const {
  const QString query = customerText.trimmed();
  if (query.size() < 2 || searching) return false;
  const QString folded = textfold::folded(query);
  for (const auto& customer : results)
    if (textfold::folded(json::text(customer, "full_name")) == folded) return false;
  return true;
}

QString AppointmentCreateDialogState::newCustomerOfferText() const {
  return QStringLiteral("“") + customerText.trimmed() + AppointmentTexts::newCustomerOfferSuffix;
}

bool AppointmentCreateDialogState::pickCustomer(int index) {
  if (index < 0 || index >= int(results.size())) return false;
  // Copied, not referenced, because clearing the results below would destroy the entry while it is
  // in use.
  const Json customer = results.at(size_t(index));
  searching = false;
  customerId = json::id(customer);
  customerName = json::text(customer, "full_name");
  newCustomer = false;
  customerText = *customerName;
  results = Json::array();
  phoneText.clear();
  setError(std::nullopt);
  return true;
}

// Returns the error it has also set, or none on success. Dropping the customer id makes
// customerPackagesAsk give nothing, and the packages of an earlier customer are emptied.
std::optional<QString> AppointmentCreateDialogState::startNewCustomer() {
  const QString name = customerText.trimmed();
  if (name.isEmpty()) {
    setError(AppointmentTexts::newCustomerNameMissing);
    return AppointmentTexts::newCustomerNameMissing;
  }
  setError(std::nullopt);
  searching = false;
  newCustomer = true;
  customerId.reset();
  customerName = name;
  results = Json::array();
  customerPackages = Json::array();
  return std::nullopt;
}

void AppointmentCreateDialogState::clearCustomer() {
  searching = false;
  customerId.reset();
  customerName.reset();
  newCustomer = false;
  customerText.clear();
  phoneText.clear();
  results = Json::array();
  customerPackages = Json::array();
}

// The ids travel with the query so that takeCustomerPackages can tell which choice the reply
// answers.
std::optional<AppointmentCreateDialogState::PackagesAsk> AppointmentCreateDialogState::customerPackagesAsk() const {
  if (!customerId) return std::nullopt;
  Query query{{QStringLiteral("customer_id"), QString::number(*customerId)},
              {QStringLiteral("status"), QStringLiteral("active")}};
  if (serviceId) query.emplace_back(QStringLiteral("service_id"), QString::number(*serviceId));
  return PackagesAsk{*customerId, serviceId, std::move(query)};
}

bool AppointmentCreateDialogState::takeCustomerPackages(const PackagesAsk& ask, const std::optional<Json>& reply) {
  // A reply for a customer or service that is no longer chosen says nothing about the current one.
  if (customerId != ask.customerId || serviceId != ask.serviceId) return false;
  // Packages with no sessions left, or without a readable count, are dropped. A missing reply
  // empties the list and still returns true, so packages loaded earlier do not linger.
  Json usable = Json::array();
  if (reply)
    for (const auto& entry : json::objects(*reply, "customer_packages"))
      if (json::integerOr(entry, "remaining", 0) > 0) usable.push_back(entry);
  customerPackages = std::move(usable);
  return true;
}
