/*
 * Builds the appointment book of the two demo firms, with dates counted from the current day. The
 * helpers each insert one kind of record, and the ids they return are what later rows are built
 * from: staff and categories come before services, services before packages, and all of these and
 * the customers before appointments. A service also hands back its length and price, from which an
 * appointment gets its end and its price. seedSalesDemo later looks up some of these people and
 * services by name.
 */
#include "seed/seed.h"

#include "store/database.h"

#include <QDate>
#include <QTime>

#include <optional>
#include <vector>

namespace tenvalo::server {

namespace {

const QString dateTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

struct StaffSeed {
  QString fullName;
  QString role;
  QString phone;
  QString email;
  std::optional<QString> color;
  // ISO weekday numbers joined by commas, 1 for Monday to 7 for Sunday, as QDate::dayOfWeek()
  // counts them: "1,2,4,5,6" leaves out Wednesday and Sunday.
  QString workDays;
  QString workStart;
  QString workEnd;
  // In this data both break times are given or both are empty; empty ones stand for a day without
  // a break.
  std::optional<QString> breakStart;
  std::optional<QString> breakEnd;
  // The two flags stand last, so most initialisers can stop before them. The lists are positional:
  // a field added higher up shifts the meaning of every value after it.
  bool active = true;
  bool takesAppointments = true;
};

struct ServiceSeed {
  std::optional<qint64> categoryId;
  QString name;
  int minutes;
  // Money is held in whole kuruş, a hundredth of a lira: 125050 is 1250.50 lira.
  qint64 priceKurus;
  std::optional<QString> color;
  std::vector<qint64> staffIds;
  bool active = true;
};

// An appointment as written in the table below. It has no end time or price, since both come from
// the service.
struct AppointmentSeed {
  int dayOffset;  // from today
  QString time;   // "HH:mm"
  qint64 staffId;
  qint64 serviceId;
  qint64 customerId;
  QString status;
  QString notes;
};

qint64 addStaff(Database& db, qint64 firmId, const StaffSeed& staff) {
  return db.insert(
      QStringLiteral("INSERT INTO staff (firm_id, full_name, role, phone, email, color, work_days, work_start,"
                     " work_end, break_start, break_end, is_active, can_take_appointments)"
                     " VALUES (:firm, :name, :role, :phone, :email, :color, :days, :start, :end,"
                     " :break_start, :break_end, :active, :takes)"),
      {{":firm", firmId},
       {":name", staff.fullName},
       {":role", staff.role},
       {":phone", staff.phone},
       {":email", staff.email},
       {":color", nullable(staff.color)},
       {":days", staff.workDays},
       {":start", staff.workStart},
       {":end", staff.workEnd},
       {":break_start", nullable(staff.breakStart)},
       {":break_end", nullable(staff.breakEnd)},
       {":active", staff.active ? 1 : 0},
       {":takes", staff.takesAppointments ? 1 : 0}});
}

// Without a parent the category is at the top level. A parent must be inserted first, because its
// returned id is what the child stores.
qint64 addCategory(Database& db, qint64 firmId, const QString& name, std::optional<qint64> parentId = std::nullopt) {
  return db.insert(
      QStringLiteral("INSERT INTO service_categories (firm_id, parent_id, name) VALUES (:firm, :parent, :name)"),
      {{":firm", firmId}, {":parent", nullable(parentId)}, {":name", name}});
}

// What an appointment needs from its service, kept from the insert so that nothing has to be read
// back from the database.
struct ServiceRow {
  qint64 id;
  int minutes;
  qint64 priceKurus;
};

ServiceRow addService(Database& db, qint64 firmId, const ServiceSeed& service) {
  const qint64 id =
      db.insert(QStringLiteral("INSERT INTO services (firm_id, category_id, name, duration_minutes, price_kurus,"
                               " color, is_active)"
                               " VALUES (:firm, :category, :name, :minutes, :price, :color, :active)"),
                {{":firm", firmId},
                 {":category", nullable(service.categoryId)},
                 {":name", service.name},
                 {":minutes", service.minutes},
                 {":price", service.priceKurus},
                 {":color", nullable(service.color)},
                 {":active", service.active ? 1 : 0}});
  // The links need the service's new id, so they follow its insert; an empty staff list writes
  // none.
  for (const qint64 staffId : service.staffIds)
    db.exec(QStringLiteral("INSERT INTO staff_services (staff_id, service_id) VALUES (:staff, :service)"),
            {{":staff", staffId}, {":service", id}});
  return {id, service.minutes, service.priceKurus};
}

qint64 addCustomer(Database& db, qint64 firmId, const QString& fullName, const QString& phone, const QString& gender) {
  return db.insert(
      QStringLiteral(
          "INSERT INTO customers (firm_id, full_name, phone, gender) VALUES (:firm, :name, :phone, :gender)"),
      {{":firm", firmId}, {":name", fullName}, {":phone", phone}, {":gender", gender}});
}

// The session count is stored on the package and repeated on each of its items. The manicure and
// pedicure package, with 5 sessions, gets 5 on the package and 5 on both items, not a split of the
// 5.
qint64 addPackage(Database& db, qint64 firmId, const QString& name, qint64 priceKurus, int sessions,
                  std::optional<qint64> validityDays, bool active, const std::vector<qint64>& serviceIds) {
  const qint64 id = db.insert(
      QStringLiteral("INSERT INTO packages (firm_id, name, price_kurus, session_count, validity_days, is_active)"
                     " VALUES (:firm, :name, :price, :sessions, :validity, :active)"),
      {{":firm", firmId},
       {":name", name},
       {":price", priceKurus},
       {":sessions", sessions},
       {":validity", nullable(validityDays)},
       {":active", active ? 1 : 0}});
  // Numbers the items from 0 in the order of serviceIds, so the list's order becomes the stored
  // one.
  int order = 0;
  for (const qint64 serviceId : serviceIds)
    db.exec(QStringLiteral("INSERT INTO package_items (package_id, service_id, session_count, sort_order)"
                           " VALUES (:package, :service, :sessions, :order)"),
            {{":package", id}, {":service", serviceId}, {":sessions", sessions}, {":order", order++}});
  return id;
}

// Joins a day and an "HH:mm" time into the stored form. A time that does not parse becomes
// midnight, as QDateTime does for a valid date with an invalid time.
QString at(const QDate& day, const QString& time) {
  return QDateTime(day, QTime::fromString(time, QStringLiteral("HH:mm")), Qt::UTC).toString(dateTimeFormat);
}

void addAppointment(Database& db, qint64 firmId, const QDate& today, const AppointmentSeed& seed,
                    const ServiceRow& service) {
  // Labelled UTC, the clock time is written out as given, and no daylight saving change can shift
  // the end computed from it.
  const QDateTime starts(today.addDays(seed.dayOffset), QTime::fromString(seed.time, QStringLiteral("HH:mm")), Qt::UTC);
  // The end is the start plus the service's minutes: colouring at 10:00 takes 120 minutes, so 7200
  // seconds are added and it ends at 12:00:00. The price is copied from the service, so each
  // appointment holds its own. Empty notes are stored as null rather than as an empty text.
  db.exec(
      QStringLiteral(
          "INSERT INTO appointments (firm_id, customer_id, staff_id, service_id, starts_at, ends_at, status,"
          " price_kurus, notes) VALUES (:firm, :customer, :staff, :service, :starts, :ends, :status, :price, :notes)"),
      {{":firm", firmId},
       {":customer", seed.customerId},
       {":staff", seed.staffId},
       {":service", seed.serviceId},
       {":starts", starts.toString(dateTimeFormat)},
       {":ends", starts.addSecs(qint64(service.minutes) * 60).toString(dateTimeFormat)},
       {":status", seed.status},
       {":price", service.priceKurus},
       {":notes", seed.notes.isEmpty() ? QVariant() : QVariant(seed.notes)}});
}

}  // namespace

void seedCalendarDemo(Database& db, qint64 salonId, qint64 clinicId) {
  const QString weekdays = QStringLiteral("1,2,3,4,5,6");
  // The only member with a break. seedSalesDemo finds this one and the third by full name, so a
  // rename here needs the same change there.
  const qint64 zeynep =
      addStaff(db, salonId,
               {QStringLiteral("Zeynep Arslan"), QStringLiteral("manager"), QStringLiteral("0532 410 10 01"),
                QStringLiteral("zeynep@tenvalo.local"), QStringLiteral("#E91E63"), weekdays, QStringLiteral("09:00:00"),
                QStringLiteral("19:00:00"), QStringLiteral("12:30:00"), QStringLiteral("13:30:00")});
  const qint64 elif =
      addStaff(db, salonId,
               {QStringLiteral("Elif Şahin"), QStringLiteral("staff"), QStringLiteral("0532 410 10 02"),
                QStringLiteral("elif@tenvalo.local"), QStringLiteral("#42A5F5"), QStringLiteral("1,2,4,5,6"),
                QStringLiteral("10:00:00"), QStringLiteral("19:00:00"), std::nullopt, std::nullopt});
  const qint64 burak =
      addStaff(db, salonId,
               {QStringLiteral("Burak Demir"), QStringLiteral("staff"), QStringLiteral("0532 410 10 03"),
                QStringLiteral("burak@tenvalo.local"), QStringLiteral("#66BB6A"), QStringLiteral("1,2,3,4,5"),
                QStringLiteral("09:00:00"), QStringLiteral("18:00:00"), std::nullopt, std::nullopt});
  // Active, but the last flag marks this member as taking no appointments. The returned id is
  // dropped, as no service or appointment below refers to it.
  addStaff(db, salonId,
           {QStringLiteral("Selin Koç"), QStringLiteral("staff"), QStringLiteral("0532 410 10 04"),
            QStringLiteral("selin@tenvalo.local"), QStringLiteral("#FFA726"), weekdays, QStringLiteral("09:00:00"),
            QStringLiteral("18:00:00"), std::nullopt, std::nullopt, true, false});
  const qint64 clinicDoctor =
      addStaff(db, clinicId,
               {QStringLiteral("Ahmet Yıldız"), QStringLiteral("staff"), QStringLiteral("0312 410 20 01"),
                QStringLiteral("ahmet@tenvalo.local"), QStringLiteral("#7E57C2"), QStringLiteral("1,2,3,4,5"),
                QStringLiteral("08:30:00"), QStringLiteral("17:30:00"), std::nullopt, std::nullopt});

  // The salon's sector is one of the ready-made catalogue's; the clinic names none.
  db.exec(QStringLiteral("UPDATE firms SET sector = :sector WHERE id = :firm"),
          {{":sector", QStringLiteral("Güzellik Merkezi")}, {":firm", salonId}});
  const qint64 hair = addCategory(db, salonId, QStringLiteral("Saç"));
  const qint64 cut = addCategory(db, salonId, QStringLiteral("Kesim"), hair);
  const qint64 colour = addCategory(db, salonId, QStringLiteral("Boya"), hair);
  const qint64 skin = addCategory(db, salonId, QStringLiteral("Cilt Bakımı"));
  const qint64 nails = addCategory(db, salonId, QStringLiteral("Tırnak"));

  const ServiceRow womenCut = addService(
      db, salonId, {cut, QStringLiteral("Kadın Saç Kesimi"), 45, 35000, QStringLiteral("#EC4899"), {zeynep, elif}});
  const ServiceRow menCut =
      addService(db, salonId, {cut, QStringLiteral("Erkek Saç Kesimi"), 30, 20000, QStringLiteral("#3B82F6"), {burak}});
  // seedSalesDemo finds this service by its exact name for the partly paid sale.
  const ServiceRow dye = addService(
      db, salonId, {colour, QStringLiteral("Saç Boyama"), 120, 125050, QStringLiteral("#8B5CF6"), {zeynep, elif}});
  const ServiceRow blowDry =
      addService(db, salonId, {hair, QStringLiteral("Fön"), 30, 15000, std::nullopt, {zeynep, elif, burak}});
  const ServiceRow facial =
      addService(db, salonId, {skin, QStringLiteral("Cilt Bakımı"), 60, 80000, QStringLiteral("#10B981"), {elif}});
  const ServiceRow manicure =
      addService(db, salonId, {nails, QStringLiteral("Manikür"), 40, 25000, QStringLiteral("#F59E0B"), {zeynep}});
  // Linked to no staff member, so it gets no staff_services rows. The appointments below that use
  // it still name one, since addAppointment does not consult the links.
  const ServiceRow pedicure =
      addService(db, salonId, {nails, QStringLiteral("Pedikür"), 50, 30000, QStringLiteral("#EF4444"), {}});
  const ServiceRow brows = addService(
      db, salonId, {std::nullopt, QStringLiteral("Kaş Tasarımı"), 20, 12000, QStringLiteral("#14B8A6"), {elif, burak}});
  // The trailing false makes this the one inactive service. Its row is not kept, because nothing
  // below books it.
  addService(db, salonId,
             {hair, QStringLiteral("Keratin Bakımı"), 90, 150000, QStringLiteral("#A16207"), {zeynep}, false});
  const ServiceRow checkup = addService(
      db, clinicId, {std::nullopt, QStringLiteral("Muayene"), 30, 50000, QStringLiteral("#0EA5E9"), {clinicDoctor}});

  const QString female = QStringLiteral("female");
  const QString male = QStringLiteral("male");
  const qint64 ayse = addCustomer(db, salonId, QStringLiteral("Ayşe Kaya"), QStringLiteral("0532 111 22 33"), female);
  const qint64 fatma =
      addCustomer(db, salonId, QStringLiteral("Fatma Çelik"), QStringLiteral("0533 222 33 44"), female);
  const qint64 emine =
      addCustomer(db, salonId, QStringLiteral("Emine Öztürk"), QStringLiteral("0542 333 44 55"), female);
  const qint64 hulya =
      addCustomer(db, salonId, QStringLiteral("Hülya Aydın"), QStringLiteral("0505 444 55 66"), female);
  // seedSalesDemo looks this customer up by full name for its refunded sale, and two more below
  // for the partly paid sale and the one put on the balance.
  const qint64 merve = addCustomer(db, salonId, QStringLiteral("Merve Işık"), QStringLiteral("0536 555 66 77"), female);
  const qint64 gizem =
      addCustomer(db, salonId, QStringLiteral("Gizem Şimşek"), QStringLiteral("0538 666 77 88"), female);
  const qint64 deniz = addCustomer(db, salonId, QStringLiteral("Deniz Güneş"), QStringLiteral("0544 777 88 99"),
                                   QStringLiteral("unspecified"));
  const qint64 canan =
      addCustomer(db, salonId, QStringLiteral("Canan Erdoğan"), QStringLiteral("0530 888 99 00"), female);
  const qint64 irem = addCustomer(db, salonId, QStringLiteral("İrem Koç"), QStringLiteral("0535 999 00 11"), female);
  const qint64 seda = addCustomer(db, salonId, QStringLiteral("Seda Aksoy"), QStringLiteral("0537 123 45 67"), female);
  const qint64 oguz = addCustomer(db, salonId, QStringLiteral("Oğuz Polat"), QStringLiteral("0532 234 56 78"), male);
  const qint64 kemal = addCustomer(db, salonId, QStringLiteral("Kemal Yılmaz"), QStringLiteral("0541 345 67 89"), male);
  const qint64 hasan = addCustomer(db, clinicId, QStringLiteral("Hasan Kurt"), QStringLiteral("0532 765 43 21"), male);

  // Ten sessions for 6500 lira, against 8000 if each facial were paid at its own price of 800,
  // with a validity of 180 days.
  const qint64 facialPackage =
      addPackage(db, salonId, QStringLiteral("10 Seans Cilt Bakımı"), 650000, 10, 180, true, {facial.id});
  addPackage(db, salonId, QStringLiteral("Manikür + Pedikür Paketi"), 220000, 5, 90, true, {manicure.id, pedicure.id});
  addPackage(db, salonId, QStringLiteral("Fön Kartı"), 100000, 8, std::nullopt, false, {blowDry.id});
  // The total and the price are typed in again here, so they must follow the package above: 10
  // sessions for 650000 kuruş. With 7 remaining, the customer has used 3.
  db.exec(QStringLiteral("INSERT INTO customer_packages (firm_id, customer_id, package_id, sessions_total, remaining, "
                         "status, price_kurus)"
                         " VALUES (:firm, :customer, :package, 10, 7, 'active', 650000)"),
          {{":firm", salonId}, {":customer", emine}, {":package", facialPackage}});

  // A week around today in every status. Elif does not work on Wednesdays, so her days skip them.
  const QDate today = QDate::currentDate();
  // Picks who takes an appointment on a day; dayOfWeek() 3 is Wednesday. When today is Thursday,
  // offset -1 falls on Wednesday and the other member gets it. When today is Wednesday, the 10:00,
  // 13:00 and 15:00 go to burak and fit around his own 09:30 to 10:00, 14:00 to 14:30 and 16:00.
  const auto elifOr = [&](int offset, qint64 other) { return today.addDays(offset).dayOfWeek() == 3 ? other : elif; };
  // Each entry names its service twice: the id is stored with the appointment, while the row
  // beside it supplies the length and the price. The two must be the same service, or the end time
  // and price would belong to another one.
  const std::vector<std::pair<AppointmentSeed, ServiceRow>> appointments = {
      // Today: Zeynep's colouring and blow-dry overlap on purpose (only a booking is guarded).
      {{0, QStringLiteral("09:00"), zeynep, womenCut.id, ayse, QStringLiteral("completed"), {}}, womenCut},
      {{0, QStringLiteral("10:00"), zeynep, dye.id, fatma, QStringLiteral("confirmed"), QStringLiteral("Küllü kahve")},
       dye},
      {{0, QStringLiteral("11:30"), zeynep, blowDry.id, emine, QStringLiteral("pending"), {}}, blowDry},
      {{0, QStringLiteral("14:00"), zeynep, manicure.id, canan, QStringLiteral("pending"), {}}, manicure},
      {{0, QStringLiteral("10:00"), elifOr(0, burak), facial.id, hulya, QStringLiteral("arrived"), {}}, facial},
      {{0, QStringLiteral("13:00"), elifOr(0, burak), brows.id, merve, QStringLiteral("pending"), {}}, brows},
      {{0, QStringLiteral("15:00"), elifOr(0, burak), pedicure.id, gizem, QStringLiteral("cancelled"),
        QStringLiteral("Müşteri erteledi")},
       pedicure},
      {{0, QStringLiteral("09:30"), burak, menCut.id, oguz, QStringLiteral("completed"), {}}, menCut},
      {{0, QStringLiteral("14:00"), burak, menCut.id, kemal, QStringLiteral("no_show"), {}}, menCut},
      {{0, QStringLiteral("16:00"), burak, blowDry.id, deniz, QStringLiteral("confirmed"), {}}, blowDry},
      // The days around it.
      {{-3, QStringLiteral("11:00"), zeynep, womenCut.id, irem, QStringLiteral("completed"), {}}, womenCut},
      {{-2, QStringLiteral("15:30"), burak, brows.id, seda, QStringLiteral("no_show"), {}}, brows},
      {{-1, QStringLiteral("10:30"), elifOr(-1, zeynep), facial.id, emine, QStringLiteral("completed"),
        QStringLiteral("Paket seansı")},
       facial},
      {{-1, QStringLiteral("17:00"), zeynep, manicure.id, ayse, QStringLiteral("cancelled"), {}}, manicure},
      {{1, QStringLiteral("09:30"), zeynep, dye.id, hulya, QStringLiteral("confirmed"), {}}, dye},
      {{1, QStringLiteral("11:00"), elifOr(1, burak), brows.id, canan, QStringLiteral("pending"), {}}, brows},
      {{2, QStringLiteral("10:00"), burak, menCut.id, kemal, QStringLiteral("pending"), {}}, menCut},
      {{2, QStringLiteral("16:00"), elifOr(2, zeynep), womenCut.id, merve, QStringLiteral("confirmed"), {}}, womenCut},
      {{3, QStringLiteral("12:00"), zeynep, pedicure.id, gizem, QStringLiteral("pending"), {}}, pedicure},
  };
  for (const auto& [seed, service] : appointments) addAppointment(db, salonId, today, seed, service);
  // Staff, service and customer must all come from the clinic here, as the insert takes the ids as
  // given.
  addAppointment(db, clinicId, today,
                 {0, QStringLiteral("10:00"), clinicDoctor, checkup.id, hasan, QStringLiteral("confirmed"), {}},
                 checkup);

  // Blocks tomorrow from 13:00 to 19:00, the end of this member's working hours. The appointment
  // at 11:00 that day lasts 20 minutes, so it ends before the block begins. The block is written
  // even when tomorrow is a Wednesday.
  db.exec(QStringLiteral("INSERT INTO calendar_blocks (firm_id, staff_id, starts_at, ends_at, reason)"
                         " VALUES (:firm, :staff, :starts, :ends, :reason)"),
          {{":firm", salonId},
           {":staff", elif},
           {":starts", at(today.addDays(1), QStringLiteral("13:00"))},
           {":ends", at(today.addDays(1), QStringLiteral("19:00"))},
           {":reason", QStringLiteral("Yıllık izin")}});
}

}  // namespace tenvalo::server
