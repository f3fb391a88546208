/*
 * Books, lists, shows, moves and changes the status of the appointments of the signed-in business.
 * A handler reads the body, refuses what it can, then does its writes in one transaction and
 * answers with the row read back after the commit. Booking may also create the customer, sell a
 * package and open an invoice, in that order, since later steps need the ids of earlier ones.
 * requireFreeTime guards both booking and moving, and has to run in the same transaction as the
 * write it protects. Lookups go through FirmScope, which keeps them to one business.
 */
#include "http/router.h"
#include "routes/fields.h"
#include "routes/routes.h"
#include "routes/sales_model.h"
#include "store/dates.h"
#include "store/records.h"
#include "store/schema.h"

#include <QSet>

#include <algorithm>

namespace tenvalo::server {

namespace {

// What refusals call the members of this area's bodies.
const FieldLabels appointmentFields = {
    {"customer_id", "Müşteri"},
    {"staff_id", "Personel"},
    {"service_id", "Hizmet"},
    {"starts_at", "Randevu saati"},
    {"duration_minutes", "Randevu süresi"},
    {"price", "Fiyat"},
    {"status", "Randevu durumu"},
    {"source", "Randevu kaynağı"},
    {"billing_type", "Ödeme türü"},
    {"package_id", "Paket"},
    {"notes", "Not"},
    {"new_customer", "Yeni müşteri"},
    {"full_name", "Yeni müşterinin adı"},
    {"phone", "Yeni müşterinin telefonu"},
};

constexpr qint64 longestRangeDays = 366;
// Applied when booking only. An update keeps the stored length, so it does not check this again.
constexpr qint64 longestAppointmentMinutes = 24 * 60;

// The list form: the appointment with the names and colours the calendar draws it with.
const QString listSelect = QStringLiteral(
    "SELECT a.id, a.customer_id, a.staff_id, a.service_id, a.starts_at, a.ends_at, a.status, a.price_kurus,"
    " a.notes, a.source, a.billing_type, a.customer_package_id,"
    " c.full_name AS customer_name, c.phone AS customer_phone, s.name AS service_name, s.color AS service_color,"
    " st.full_name AS staff_name, st.color AS staff_color, a.created_at"
    " FROM appointments a"
    " LEFT JOIN customers c ON c.id = a.customer_id"
    " LEFT JOIN services s ON s.id = a.service_id"
    " LEFT JOIN staff st ON st.id = a.staff_id"
    " WHERE a.firm_id = :firm_id");

Reply appointmentList(Request& req) {
  const DayRange range = dayRangeQuery(req);
  // Both ends count, so daysTo is one less than the number of days listed. 1 January to 31
  // December of a leap year gives 365 and passes; one day more gives 366 and is refused.
  if (range.from.daysTo(range.to) >= longestRangeDays)
    throw ApiError(status::invalid, QStringLiteral("Tarih aralığı en fazla %1 gün olabilir.").arg(longestRangeDays));

  // Days are inclusive: everything that starts from the first day's midnight up to the day after the
  // last. Stored times are all of one form within 2000 to 2099, so the index orders them as times.
  Rows rows = req.scope().query(listSelect + QStringLiteral(" AND a.starts_at >= :from AND a.starts_at < :until"
                                                                 " ORDER BY a.starts_at, a.id"),
                                     {{":from", range.fromTime()}, {":until", range.untilTime()}});
  return ok({{"appointments", writtenRows(rows)}});
}

// Reads a booking back in the same form as the list. listSelect ends inside its WHERE clause, so a
// further condition is appended with AND. The value of :firm_id is not passed here or in the other
// scoped queries: the scope supplies it.
ordered_json appointmentJson(const FirmScope& scope, qint64 id) {
  return rowJson(scope.first(listSelect + QStringLiteral(" AND a.id = :id"), {{":id", id}}));
}

// Refuses only a missing id, with the caller's own message. Whether the record exists and belongs
// to the business is for the caller to check.
qint64 requiredId(const Body& body, const char* key, const QString& missing) {
  const std::optional<qint64> id = body.optionalInteger(key);
  if (!id) throw ApiError(status::invalid, missing);
  return *id;
}

// A member of this business who is active and takes appointments.
void requireBookableStaff(const FirmScope& scope, qint64 staffId) {
  auto staff = scope.first(
      QStringLiteral("SELECT is_active, can_take_appointments FROM staff WHERE id = :id AND firm_id = :firm_id"),
      {{":id", staffId}});
  if (!staff) throw ApiError(status::invalid, QStringLiteral("Personel bulunamadı."));
  // Both flags must be exactly 1; a null one reads as 0 and is refused.
  if (staff->value(0).toInt() != 1 || staff->value(1).toInt() != 1)
    throw ApiError(status::invalid, QStringLiteral("Bu personel randevu almıyor."));
}

// The appointment's start as the client wrote it, within the calendar's years.
QDateTime requiredStart(const Body& body) {
  const QString text = body.textOr("starts_at");
  // Tested apart from the parse below, so that an empty field asks for a time instead of
  // complaining about its format.
  if (text.trimmed().isEmpty()) throw ApiError(status::invalid, QStringLiteral("Randevu saati seçin"));
  const QDateTime starts = wallClock(text);
  if (!starts.isValid())
    throw ApiError(status::invalid, QStringLiteral("Randevu saati geçersiz, yyyy-MM-dd HH:mm:ss biçiminde olmalı."));
  // The list compares starts_at as text, which orders correctly only within the calendar's years,
  // so a start outside them must not reach the table.
  if (!onCalendar(starts.date())) throw ApiError(status::invalid, offCalendarMessage(QStringLiteral("Randevu saati")));
  return starts;
}

// The booking guard: closed time of the business or of the member, and the member's live appointments
// other than `self` (the appointment being moved). Compared as times, whatever form a stored row has.
void requireFreeTime(const FirmScope& scope, qint64 staffId, const QString& starts, const QString& ends,
                     qint64 self = 0) {
  // Two spans overlap when each starts before the other ends. Against a stored 10:00 to 10:30, a
  // new 10:15 to 10:45 is refused, but 10:30 to 11:00 passes because 10:30 is not later than
  // 10:30: visits may follow each other without a gap. A block with no staff_id closes the time
  // for every member.
  Params span = {{":staff", staffId}, {":starts", starts}, {":ends", ends}};
  if (scope.first(QStringLiteral("SELECT 1 FROM calendar_blocks WHERE firm_id = :firm_id"
                                 " AND (staff_id IS NULL OR staff_id = :staff)"
                                 " AND julianday(starts_at) < julianday(:ends) AND julianday(ends_at) > julianday(:starts)"),
                  span))
    throw ApiError(status::invalid, QStringLiteral("Seçilen saat takvimde kapalı, başka bir saat seçin."));
  // Added only now because the first statement has no :self placeholder. The default 0 matches no
  // appointment, as the table's automatic ids start at 1.
  span.emplace_back(QStringLiteral(":self"), self);
  if (scope.first(QStringLiteral("SELECT 1 FROM appointments WHERE firm_id = :firm_id AND staff_id = :staff"
                                 " AND id <> :self AND status NOT IN ('cancelled', 'no_show')"
                                 " AND julianday(starts_at) < julianday(:ends) AND julianday(ends_at) > julianday(:starts)"),
                  span))
    throw ApiError(status::invalid, QStringLiteral("Seçilen saat dolu, başka bir saat seçin."));
}

// Called inside the booking's transaction, so a later refusal takes the new customer away again.
// Only the name is required; a missing phone is stored as empty text, not null.
qint64 insertBookingCustomer(const FirmScope& scope, Database& db, const Body& customer) {
  const QString fullName = customer.textOr("full_name").trimmed();
  if (fullName.isEmpty()) throw ApiError(status::invalid, QStringLiteral("Yeni müşteri adı gerekli"));
  const QString phone = customer.textOr("phone").trimmed();
  return db.insert(QStringLiteral("INSERT INTO customers (firm_id, full_name, phone) VALUES (:firm, :name, :phone)"),
                   {{":firm", scope.firmId()}, {":name", fullName}, {":phone", phone}});
}

// The sale of a package with this appointment as its first session.
qint64 sellPackage(const FirmScope& scope, Database& db, qint64 packageId, qint64 serviceId, qint64 customerId,
                   const QDate& day) {
  // A passive package, or one of another business, is not matched and so gets the same refusal as
  // an unknown id.
  auto package = scope.first(QStringLiteral("SELECT session_count, price_kurus, validity_days FROM packages"
                                            " WHERE id = :id AND firm_id = :firm_id AND is_active = 1"),
                             {{":id", packageId}});
  if (!package) throw ApiError(status::invalid, QStringLiteral("Paket bulunamadı."));
  const qint64 sessions = package->value(0).toLongLong();
  const qint64 priceKurus = package->value(1).toLongLong();
  const QVariant validity = package->value(2);
  // A package without items is not tied to particular services and covers whichever one is booked.
  // Only a package that lists items has to include this service.
  const bool itemless =
      !scope.first(QStringLiteral("SELECT 1 FROM package_items i JOIN packages p ON p.id = i.package_id"
                                  " WHERE i.package_id = :id AND p.firm_id = :firm_id"),
                   {{":id", packageId}});
  if (!itemless &&
      !scope.first(QStringLiteral("SELECT 1 FROM package_items i JOIN packages p ON p.id = i.package_id"
                                  " WHERE i.package_id = :id AND i.service_id = :service AND p.firm_id = :firm_id"),
                   {{":id", packageId}, {":service", serviceId}}))
    throw ApiError(status::invalid, QStringLiteral("Bu paket seçilen hizmeti kapsamıyor."));
  // The first session is used up at once, so a count of 0 would leave -1 remaining.
  if (sessions < 1) throw ApiError(status::invalid, QStringLiteral("Paketin seans sayısı geçersiz."));

  // Ten sessions leave 9 and an active package. A single session leaves 0, and the package is
  // stored as completed from the start.
  const qint64 remaining = sessions - 1;
  // The session count and price are copied into the sale, so it does not depend on later edits to
  // the package. Validity runs from the day of the appointment, not the day of booking: 30 days
  // from 1 March expires on 31 March. A null validity means no expiry.
  return db.insert(
      QStringLiteral("INSERT INTO customer_packages (firm_id, customer_id, package_id, sessions_total, remaining,"
                     " status, price_kurus, expires_at)"
                     " VALUES (:firm, :customer, :package, :sessions, :remaining, :status, :price, :expires)"),
      {{":firm", scope.firmId()},
       {":customer", customerId},
       {":package", packageId},
       {":sessions", sessions},
       {":remaining", remaining},
       {":status", remaining > 0 ? QStringLiteral("active") : QStringLiteral("completed")},
       {":price", priceKurus},
       {":expires",
        validity.isNull() ? QVariant() : QVariant(day.addDays(validity.toLongLong()).toString(dateFormat))}});
}

// What the booking sells, on the open invoice made with it: the service at the appointment's
// price, or the package sold (its first session is this visit, so there is no service line too).
InvoiceLine bookingLine(const FirmScope& scope, const QString& billingType, qint64 serviceId,
                        std::optional<qint64> packageId, qint64 priceKurus, qint64 staffId) {
  // packageId is dereferenced only for a package sale, so the caller must have made sure it is
  // set; createAppointment refuses such a sale without one.
  const bool package = billingType == QLatin1String("sell_package");
  const auto record =
      package ? scope.first(QStringLiteral("SELECT name, price_kurus FROM packages WHERE id = :id AND firm_id = :firm_id"),
                            {{":id", *packageId}})
              : scope.first(QStringLiteral("SELECT name, price_kurus FROM services WHERE id = :id AND firm_id = :firm_id"),
                            {{":id", serviceId}});
  // A service line takes the price passed in, which may differ from the price list. A package line
  // takes the package's own price, so a price sent along with a package sale is stored on the
  // appointment but not invoiced.
  return {package ? QStringLiteral("package") : QStringLiteral("service"),
          package ? *packageId : serviceId,
          record ? record->value(0).toString() : QString(),
          1,
          package && record ? record->value(1).toLongLong() : priceKurus,
          staffId};
}

// What can be refused without writing anything is refused before the transaction. The new
// customer's name, the package and the free time are checked inside it, next to the writes they
// belong to.
Reply createAppointment(Request& req) {
  const Body body = req.body(appointmentFields);
  const FirmScope scope = req.scope();
  Database& db = req.db();

  const qint64 serviceId = requiredId(body, "service_id", QStringLiteral("Hizmet seçin"));
  const qint64 staffId = requiredId(body, "staff_id", QStringLiteral("Personel seçin"));
  const QDateTime starts = requiredStart(body);
  // Exactly one of new_customer and customer_id must be given. The two checks below ensure it, and
  // the transaction relies on it when it dereferences customerId.
  const bool newCustomer = body.has("new_customer");
  const std::optional<qint64> customerId = body.optionalInteger("customer_id");
  if (newCustomer && customerId)
    throw ApiError(status::invalid, QStringLiteral("Kayıtlı müşteri ile yeni müşteri birlikte gönderilemez."));
  if (!newCustomer && !customerId)
    throw ApiError(status::invalid, QStringLiteral("Müşteri seçin veya yeni müşteri ekleyin"));

  // Needed for more than proving that the service exists: its duration and price are the defaults
  // for whatever the body leaves out.
  auto service = scope.first(
      QStringLiteral("SELECT duration_minutes, price_kurus FROM services WHERE id = :id AND firm_id = :firm_id"),
      {{":id", serviceId}});
  if (!service) throw ApiError(status::invalid, QStringLiteral("Hizmet bulunamadı."));
  requireBookableStaff(scope, staffId);
  // Ids of another business read as unknown ones: the caller learns nothing about them.
  if (customerId && !scope.owns(QStringLiteral("customers"), *customerId))
    throw ApiError(status::invalid, QStringLiteral("Müşteri bulunamadı."));

  // The range check covers the default as well, so a service stored with 0 minutes cannot be
  // booked unless the body gives a duration.
  const qint64 minutes = body.optionalInteger("duration_minutes").value_or(service->value(0).toLongLong());
  if (minutes < 1 || minutes > longestAppointmentMinutes)
    throw ApiError(status::invalid,
                   QStringLiteral("Randevu süresi 1 ile %1 dakika arasında olmalı.").arg(longestAppointmentMinutes));
  // Zero is accepted, so a visit can be booked free of charge; leaving the price out takes the
  // service's price instead.
  const qint64 priceKurus = body.optionalKurus("price").value_or(service->value(1).toLongLong());
  if (priceKurus < 0) throw ApiError(status::invalid, QStringLiteral("Fiyat negatif olamaz."));
  // A booking starts as pending or confirmed. The later states, such as arrived or completed, are
  // set through the status route.
  const QString statusText = choice(body, "status", {QStringLiteral("pending"), QStringLiteral("confirmed")},
                                    QStringLiteral("pending"), QStringLiteral("Randevu durumu geçersiz."));
  const QString source = choice(body, "source", {QStringLiteral("panel"), QStringLiteral("online")},
                                QStringLiteral("panel"), QStringLiteral("Randevu kaynağı geçersiz."));
  const QString billingType = choice(body, "billing_type", {QStringLiteral("single"), QStringLiteral("sell_package")},
                                     QStringLiteral("single"), QStringLiteral("Ödeme türü geçersiz."));
  // With single billing a package_id is read but has no effect; no package is sold and none is
  // linked to the appointment.
  const std::optional<qint64> packageId = body.optionalInteger("package_id");
  if (billingType == QLatin1String("sell_package") && !packageId)
    throw ApiError(status::invalid, QStringLiteral("Satılacak paketi seçin"));
  const QString notes = body.textOr("notes").trimmed();

  const QString startsAt = starts.toString(dateTimeFormat);
  // The end may fall on the next day: 23:30 with 60 minutes ends at 00:30. The same two texts go
  // to the guard and into the row, so what was checked is what is stored.
  const QString endsAt = starts.addSecs(minutes * 60).toString(dateTimeFormat);

  // One transaction: a refusal at any step leaves no customer, package or appointment behind.
  qint64 appointmentId = 0;
  db.transaction([&] {
    // The customer comes first because both the package sale and the appointment store this id.
    const qint64 customer = newCustomer ? insertBookingCustomer(scope, db, body.object("new_customer")) : *customerId;
    const std::optional<qint64> customerPackage =
        billingType == QLatin1String("sell_package")
            ? std::optional<qint64>(sellPackage(scope, db, *packageId, serviceId, customer, starts.date()))
            : std::nullopt;
    // Kept in the transaction with the insert. If it ran before the transaction, another request
    // could take the time between the check and the write.
    requireFreeTime(scope, staffId, startsAt, endsAt);
    appointmentId =
        db.insert(QStringLiteral("INSERT INTO appointments (firm_id, customer_id, staff_id, service_id,"
                                 " customer_package_id, starts_at, ends_at, status, price_kurus, notes, source,"
                                 " billing_type) VALUES (:firm, :customer, :staff, :service, :package, :starts,"
                                 " :ends, :status, :price, :notes, :source, :billing)"),
                  {{":firm", scope.firmId()},
                   {":customer", customer},
                   {":staff", staffId},
                   {":service", serviceId},
                   {":package", nullable(customerPackage)},
                   {":starts", startsAt},
                   {":ends", endsAt},
                   {":status", statusText},
                   {":price", priceKurus},
                   {":notes", notes.isEmpty() ? QVariant() : QVariant(notes)},
                   {":source", source},
                   {":billing", billingType}});
    // Has to follow the insert, since the invoice is tied to the new appointment's id.
    insertInvoice(scope, db, customer, appointmentId, QString(),
                  {bookingLine(scope, billingType, serviceId, packageId, priceKurus, staffId)});
  });
  return ok({{"appointment", appointmentJson(scope, appointmentId)}}, QStringLiteral("Randevu oluşturuldu"));
}

// The detail form: the list form and what the detail dialog shows besides.
const QString detailSelect = QStringLiteral(
    "SELECT a.id, a.customer_id, a.staff_id, a.service_id, a.starts_at, a.ends_at, a.status, a.price_kurus,"
    " a.notes, a.source, a.billing_type, a.customer_package_id,"
    " c.full_name AS customer_name, c.phone AS customer_phone, c.gender AS customer_gender,"
    " s.name AS service_name, s.color AS service_color, s.price_kurus AS service_price_kurus,"
    " s.vat_rate AS service_vat_rate, sc.name AS category_name,"
    " st.full_name AS staff_name, st.color AS staff_color, a.created_at"
    " FROM appointments a"
    " LEFT JOIN customers c ON c.id = a.customer_id"
    " LEFT JOIN services s ON s.id = a.service_id"
    " LEFT JOIN service_categories sc ON sc.id = s.category_id"
    " LEFT JOIN staff st ON st.id = a.staff_id"
    " WHERE a.firm_id = :firm_id AND a.id = :id");

// The states a client may set through the status route. The guard's SQL and updateAppointment name
// 'cancelled' and 'no_show' themselves as the ones that hold no time, so a new state of that kind
// must be added there too.
const QSet<QString> appointmentStatuses = {QStringLiteral("pending"),   QStringLiteral("confirmed"),
                                           QStringLiteral("arrived"),   QStringLiteral("completed"),
                                           QStringLiteral("cancelled"), QStringLiteral("no_show")};

const QString appointmentMissing = QStringLiteral("Randevu bulunamadı.");

ordered_json detailJson(const FirmScope& scope, qint64 id) {
  return rowJson(scope.first(detailSelect, {{":id", id}}));
}

// The appointment's stored start, end, staff member and status; 404 for one of another business.
struct Stored {
  // Held as times rather than text, so that an update can compare the start and work out the
  // length.
  QDateTime starts;
  QDateTime ends;
  qint64 staffId = 0;
  QString status;
};

// Also serves as the existence check of the write handlers. Called inside their transaction, its
// exception stops them before anything is changed.
Stored storedAppointment(const FirmScope& scope, qint64 id) {
  auto row = scope.first(QStringLiteral("SELECT starts_at, ends_at, staff_id, status FROM appointments"
                                        " WHERE id = :id AND firm_id = :firm_id"),
                         {{":id", id}});
  if (!row) throw ApiError(status::notFound, appointmentMissing);
  return {wallClock(row->value(0).toString()), wallClock(row->value(1).toString()), row->value(2).toLongLong(),
          row->value(3).toString()};
}

Reply appointmentDetail(Request& req) {
  const FirmScope scope = req.scope();
  const qint64 id = req.id();
  ordered_json detail = detailJson(scope, id);
  // A null record means that no row matched both the id and the business.
  if (detail.is_null()) throw ApiError(status::notFound, appointmentMissing);
  return ok({{"appointment", std::move(detail)}});
}

// Staff member, start, note, price and service change; the visit keeps its length and its status.
// A move runs the booking guard, which never counts the appointment against itself.
Reply updateAppointment(Request& req) {
  const FirmScope scope = req.scope();
  const qint64 id = req.id();
  const Body body = req.body(appointmentFields);
  Database& db = req.db();

  // Staff member and start are required even when only the note changes; service and price may be
  // left out and then keep their stored values.
  const qint64 staffId = requiredId(body, "staff_id", QStringLiteral("Personel seçin"));
  const QDateTime starts = requiredStart(body);
  const std::optional<qint64> serviceId = body.optionalInteger("service_id");
  const std::optional<qint64> priceKurus = body.optionalKurus("price");
  if (priceKurus && *priceKurus < 0) throw ApiError(status::invalid, QStringLiteral("Fiyat negatif olamaz."));
  // The note is written on every update, so an empty one clears what was stored.
  const QString notes = body.textOr("notes").trimmed();

  db.transaction([&] {
    // Read inside the transaction, so the decisions below rest on the row that is about to be
    // updated.
    const Stored stored = storedAppointment(scope, id);
    // A member who stays is not checked again. Otherwise the appointments of someone who has since
    // stopped taking them could no longer be edited.
    if (staffId != stored.staffId) requireBookableStaff(scope, staffId);
    if (serviceId && !scope.owns(QStringLiteral("services"), *serviceId))
      throw ApiError(status::invalid, QStringLiteral("Hizmet bulunamadı."));
    // A visit from 10:00 to 10:45 moved to 14:00 ends at 14:45, even if the service changes too.
    // The lower bound of 0 keeps a stored end that lies before its start from producing another
    // such span.
    const qint64 lengthSecs = std::max<qint64>(stored.starts.secsTo(stored.ends), 0);
    const QString startsAt = starts.toString(dateTimeFormat);
    const QString endsAt = starts.addSecs(lengthSecs).toString(dateTimeFormat);
    // Cancelled and missed visits hold no time, so they can be moved onto a taken or closed slot
    // without a refusal.
    const bool live = stored.status != QLatin1String("cancelled") && stored.status != QLatin1String("no_show");
    // An unmoved appointment is not checked again: a block added over it later does not lock its note.
    if (live && (starts != stored.starts || staffId != stored.staffId))
      requireFreeTime(scope, staffId, startsAt, endsAt, id);
    // The statement grows with the optional members, and each placeholder is added together with
    // its value. Keep the two in step, since one without the other does not bind properly.
    QString sql = QStringLiteral("UPDATE appointments SET staff_id = :staff, starts_at = :starts, ends_at = :ends,"
                                 " notes = :notes");
    Params values = {{":id", id},
                     {":staff", staffId},
                     {":starts", startsAt},
                     {":ends", endsAt},
                     {":notes", notes.isEmpty() ? QVariant() : QVariant(notes)}};
    if (serviceId) {
      sql += QStringLiteral(", service_id = :service");
      values.emplace_back(QStringLiteral(":service"), *serviceId);
    }
    if (priceKurus) {
      sql += QStringLiteral(", price_kurus = :price");
      values.emplace_back(QStringLiteral(":price"), *priceKurus);
    }
    scope.query(sql + QStringLiteral(" WHERE id = :id AND firm_id = :firm_id"), values);
  });
  return ok({{"appointment", detailJson(scope, id)}}, QStringLiteral("Randevu güncellendi"));
}

Reply confirmAppointment(Request& req) {
  const FirmScope scope = req.scope();
  const qint64 id = req.id();
  req.db().transaction([&] {
    // Only a pending appointment passes, so confirming twice is refused, and so is confirming a
    // cancelled visit.
    if (storedAppointment(scope, id).status != QLatin1String("pending"))
      throw ApiError(status::invalid, QStringLiteral("Yalnızca onay bekleyen randevu onaylanabilir."));
    scope.query(QStringLiteral("UPDATE appointments SET status = 'confirmed' WHERE id = :id AND firm_id = :firm_id"),
                {{":id", id}});
  });
  return ok({{"appointment", detailJson(scope, id)}}, QStringLiteral("Randevu onaylandı"));
}

// Only the status changes; a cancelled appointment stays on record.
Reply changeAppointmentStatus(Request& req) {
  const FirmScope scope = req.scope();
  const qint64 id = req.id();
  // A blank status becomes empty text, which is not in the set and is refused like an unknown one.
  const QString statusText = req.body(appointmentFields).textOr("status").trimmed();
  if (!appointmentStatuses.contains(statusText))
    throw ApiError(status::invalid, QStringLiteral("Randevu durumu geçersiz."));
  req.db().transaction([&] {
    // Called only for its 404; the result is not needed. Without it the UPDATE would match no row
    // and the handler would still go on to report success.
    storedAppointment(scope, id);
    scope.query(QStringLiteral("UPDATE appointments SET status = :status WHERE id = :id AND firm_id = :firm_id"),
                {{":id", id}, {":status", statusText}});
    // In the same transaction as the status, so the two changes are kept or undone together. Of
    // the states, only cancelled does this; a no_show leaves the invoices alone.
    if (statusText == QLatin1String("cancelled")) cancelUnpaidInvoicesOf(scope, id);
  });
  return ok({{"appointment", detailJson(scope, id)}}, QStringLiteral("Randevu durumu güncellendi"));
}

}  // namespace

// The <id> part of a path is what the handlers read with req.id().
void registerAppointmentRoutes(Router& router) {
  router.get(QStringLiteral("/api/appointments"), appointmentList, keptReplyRoute);
  router.post(QStringLiteral("/api/appointments"), createAppointment);
  router.get(QStringLiteral("/api/appointments/<id>"), appointmentDetail);
  router.put(QStringLiteral("/api/appointments/<id>"), updateAppointment);
  router.post(QStringLiteral("/api/appointments/<id>/confirm"), confirmAppointment);
  router.patch(QStringLiteral("/api/appointments/<id>/status"), changeAppointmentStatus);
}

// The statements must run in this order, as the indexes name the table. The first index fits the
// list's range of starts within a business; the second lets the guard narrow its search to one
// member. The status column has no CHECK, so its allowed values are kept by the handlers alone.
QStringList appointmentTables() {
  return {
      // Local wall-clock texts "yyyy-MM-dd HH:mm:ss": they order and compare as written.
      QStringLiteral("CREATE TABLE appointments ("
                     " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                     " firm_id INTEGER NOT NULL REFERENCES firms(id) ON DELETE CASCADE,"
                     " customer_id INTEGER NOT NULL REFERENCES customers(id),"
                     " staff_id INTEGER NOT NULL REFERENCES staff(id),"
                     " service_id INTEGER NOT NULL REFERENCES services(id),"
                     " customer_package_id INTEGER REFERENCES customer_packages(id) ON DELETE SET NULL,"
                     " starts_at TEXT NOT NULL,"
                     " ends_at TEXT NOT NULL,"
                     " status TEXT NOT NULL DEFAULT 'pending',"
                     " price_kurus INTEGER NOT NULL DEFAULT 0,"
                     " notes TEXT,"
                     " source TEXT NOT NULL DEFAULT 'panel',"
                     " billing_type TEXT NOT NULL DEFAULT 'single',"
                     " created_at TEXT NOT NULL DEFAULT " TENVALO_LOCAL_NOW ")"),
      QStringLiteral("CREATE INDEX appointments_firm_start ON appointments(firm_id, starts_at)"),
      QStringLiteral("CREATE INDEX appointments_staff_start ON appointments(staff_id, starts_at)"),
  };
}

}  // namespace tenvalo::server
