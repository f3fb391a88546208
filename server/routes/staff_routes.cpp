// The staff of a business. A new member gets a login of its own: a unique user name and a
// temporary password from the system's random source, kept only as its hash and handed back once.
// A passive member cannot sign in and its sessions end; a save that makes it active again restores
// its sign-in with the password it had.
#include "http/router.h"
#include "routes/fields.h"
#include "routes/routes.h"
#include "server.h"
#include "store/dates.h"
#include "store/records.h"
#include "store/schema.h"
#include "store/security.h"

#include <QRegularExpression>
#include <QSet>
#include <QTime>

#include <algorithm>

namespace tenvalo::server {

namespace {

// What refusals call the members of this area's bodies.
const FieldLabels staffFields = {
    {"full_name", "Ad soyad"},
    {"phone", "Telefon"},
    {"email", "E-posta"},
    {"identity_no", "TC kimlik no"},
    {"birth_date", "Doğum tarihi"},
    {"gender", "Cinsiyet"},
    {"role", "Personel tipi"},
    {"title", "Ünvan"},
    {"job_description", "Görev tanımı"},
    {"color", "Renk"},
    {"salary", "Maaş"},
    {"commission_service", "Hizmet primi"},
    {"commission_product", "Ürün primi"},
    {"commission_package", "Paket primi"},
    {"work_days", "Çalışma günleri"},
    {"work_start", "Başlangıç saati"},
    {"work_end", "Bitiş saati"},
    {"is_active", "Durum"},
    {"can_take_appointments", "Randevu alabilir"},
    {"service_ids", "Hizmetler"},
};

constexpr qsizetype longestStaffName = 120;
constexpr qsizetype longestShortText = 254;
constexpr qsizetype longestJobDescription = 4000;
constexpr qsizetype longestUsername = 30;
constexpr qint64 largestCommissionRate = 100 * 100;  // 100 %, in hundredths

// Also the answer for a member of another business: the queries filter on the firm as well as the
// id, so such a member is simply not found.
const QString staffMissing = QStringLiteral("Personel bulunamadı.");

// The members as every reader but the form sees them: no pay, identity number or rates.
const QString listColumns = QStringLiteral(
    "s.id, s.full_name, s.role, s.role AS role_name,"
    " CASE s.role WHEN 'owner' THEN 'İşletme Sahibi' WHEN 'manager' THEN 'Yönetici' ELSE 'Personel' END AS role_label,"
    " s.phone, s.email, s.birth_date, s.gender, s.title, s.job_description, s.color,");
// The tail of both selects: it closes the column list and brings FROM and WHERE, so further
// columns must be put in before it and further conditions are added behind it with AND. The inner
// ORDER BY is there so that the service ids are joined in ascending order.
const QString hoursAndLinks = QStringLiteral(
    " s.work_days, s.work_start, s.work_end, s.break_start, s.break_end, s.is_active, s.can_take_appointments,"
    " (SELECT GROUP_CONCAT(service_id) FROM (SELECT ss.service_id FROM staff_services ss"
    "   WHERE ss.staff_id = s.id ORDER BY ss.service_id)) AS service_ids"
    " FROM staff s WHERE s.firm_id = :firm_id");
const QString staffListSelect = QStringLiteral("SELECT ") + listColumns + hoursAndLinks;
// The whole record, for the form.
const QString staffDetailSelect =
    QStringLiteral("SELECT ") + listColumns +
    QStringLiteral(" s.identity_no, s.salary_kurus, s.commission_service, s.commission_product, s.commission_package,") +
    hoursAndLinks + QStringLiteral(" AND s.id = :id");

// Both readers of members go through here, so a list entry and a single record have the same
// shape. The two columns that hold comma-joined numbers become lists, which updateStaff depends
// on: it feeds this JSON back into readStaff, where workDays refuses anything but an array.
ordered_json memberJson(const RowWriter& write, const Rows& rows) {
  ordered_json member = write(rows);
  numberListMember(member, "work_days");
  numberListMember(member, "service_ids");
  return member;
}

// Gives JSON null when the business has no such member; staffDetail and updateStaff test for that
// and answer notFound. The scope supplies :firm_id, so only the id is bound here.
ordered_json staffJson(const FirmScope& scope, qint64 id) {
  Rows rows = scope.query(staffDetailSelect, {{":id", id}});
  if (!rows.next()) return nullptr;
  return memberJson(RowWriter(rows.record()), rows);
}

// "No query" (the page's "Tümü" and the calendar) lists every member; 1 and 0 narrow it.
Reply staffList(Request& req) {
  // A copy, because the shared select is extended below. It already ends in a WHERE condition, so
  // the filter can be added with AND and the ordering comes last.
  QString sql = staffListSelect;
  Params params;
  // An empty optional means no filter was asked for. That differs from a filter of false, which
  // lists the passive members, so the test is on the optional and the value is read separately.
  if (const std::optional<bool> active = stateFilter(req)) {
    sql += QStringLiteral(" AND s.is_active = :active");
    params.emplace_back(QStringLiteral(":active"), *active ? 1 : 0);
  }
  Rows rows = req.scope().query(sql + QStringLiteral(" ORDER BY s.id"), params);
  // Built once from the result's columns and used for each row.
  const RowWriter write(rows.record());
  ordered_json list = ordered_json::array();
  while (rows.next()) list.push_back(memberJson(write, rows));
  return ok({{"staff", std::move(list)}});
}

Reply staffDetail(Request& req) {
  ordered_json member = staffJson(req.scope(), req.id());
  if (member.is_null()) throw ApiError(status::notFound, staffMissing);
  return ok({{"staff", std::move(member)}});
}

// ---- the record of a save

struct StaffInput {
  QString fullName;
  QString phone;
  // The QVariant members may be null and are then stored as NULL. The QString ones are filled by
  // readStaff in every case, from the body or from a default.
  QVariant email;
  QVariant identityNo;
  QVariant birthDate;
  QString gender;
  QString role;
  QVariant title;
  QVariant jobDescription;
  QString color;
  // Zero or more; readStaff refuses a negative amount and takes a missing one as 0.
  qint64 salaryKurus = 0;
  // The three rates are percentages from 0 to 100 with at most two decimals, such as 12.5, not
  // fractions of one.
  double commissionService = 0;
  double commissionProduct = 0;
  double commissionPackage = 0;
  // Distinct weekday numbers in ascending order joined by commas, at least one: "1,3,5".
  QString workDays;
  // Both times are written as HH:mm:ss, and the end is later than the start.
  QString workStart;
  QString workEnd;
  bool active = true;
  bool takesAppointments = true;
  // Ascending, without repeats, and each one found among the services of the business.
  std::vector<qint64> serviceIds;
};

// The same words as the CASE in listColumns, which must change together with these. This copy is
// stored in users.role_label, so a change of role has to write it again, as updateStaff does. Any
// role other than the two named gets the staff label.
QString roleLabel(const QString& role) {
  if (role == QLatin1String("owner")) return QStringLiteral("İşletme Sahibi");
  if (role == QLatin1String("manager")) return QStringLiteral("Yönetici");
  return QStringLiteral("Personel");
}

// Returns a null variant when no birth date was given, so the column is cleared rather than filled
// with an empty text.
QVariant birthDate(const Body& body) {
  const QVariant text = optionalText(body, "birth_date", longestShortText);
  if (text.isNull()) return text;
  // The form sends a date; a date and time is read by its date.
  const QDate day = QDate::fromString(text.toString().left(10), dateFormat);
  // Today still passes, as only a later day is refused. The year limit catches mistyped years such
  // as 0199, which are valid dates to QDate.
  if (!day.isValid() || day.year() < 1900 || day > QDate::currentDate())
    throw ApiError(status::invalid, QStringLiteral("Doğum tarihi geçersiz, yyyy-MM-dd biçiminde geçmiş bir tarih olmalı."));
  // Written again from the parsed date, so "1990-05-01T00:00:00" is stored as "1990-05-01".
  return day.toString(dateFormat);
}

// The rate is read as a whole number of hundredths, so the range check and the limit of two
// decimals are exact: 12.5 is read as 1250 and returned as 12.5. A missing rate is 0.
double rate(const Body& body, const char* key) {
  const std::optional<qint64> hundredths =
      optionalFixed(body, key, 2, 0, largestCommissionRate, QStringLiteral("Prim oranı 0 ile 100 arasında olmalı."));
  return double(hundredths.value_or(0)) / 100.0;
}

// Turns the list of the body into the text of the work_days column. Numbers and numeric strings
// are both taken, repeats are dropped and the result is sorted: [5, "1", 5] becomes "1,5".
QString workDays(const Body& body) {
  const auto it = body.json().find("work_days");
  // No key or null means Monday to Saturday, the same default as the column has. An empty array is
  // a different case and is refused further down.
  if (it == body.json().end() || it->is_null()) return QStringLiteral("1,2,3,4,5,6");
  const QString refused = QStringLiteral("Çalışma günleri 1 (Pazartesi) ile 7 (Pazar) arasında olmalı.");
  if (!it->is_array()) throw ApiError(status::invalid, refused);
  QList<int> days;
  for (const auto& entry : *it) {
    // Starts out true just for an integer. A string sets it anew through toInt, so 2.5, true, null
    // or an object stays false and is refused.
    bool ok = entry.is_number_integer();
    // Clamped before it is narrowed to int: 4294967297 would otherwise shrink to 1 and pass as
    // Monday. Now it becomes 8, which the range check refuses, as it does the 0 that negative
    // numbers end up as.
    int day = ok ? int(std::clamp<qint64>(entry.get<qint64>(), 0, 8)) : 0;
    if (entry.is_string()) day = fromUtf8(entry.get<std::string>()).trimmed().toInt(&ok);
    if (!ok || day < 1 || day > 7) throw ApiError(status::invalid, refused);
    if (!days.contains(day)) days << day;
  }
  // Stored as no day, the list would read back as every day (the booking's rule for an empty list).
  if (days.isEmpty()) throw ApiError(status::invalid, QStringLiteral("En az bir çalışma günü seçin."));
  // Sorted as numbers so that the same days give the same text in whatever order they were sent.
  std::sort(days.begin(), days.end());
  QStringList texts;
  for (const int day : days) texts << QString::number(day);
  return texts.join(QLatin1Char(','));
}

// Takes a time with or without seconds, so "09:30" and "09:30:00" are the same. The QTime goes
// back to readStaff, which compares start and end as times and then writes both in the long form.
QTime workTime(const Body& body, const char* key, const QString& fallback) {
  const QString text = body.textOr(key, fallback).trimmed();
  QTime time = QTime::fromString(text, QStringLiteral("HH:mm:ss"));
  if (!time.isValid()) time = QTime::fromString(text, QStringLiteral("HH:mm"));
  if (!time.isValid()) throw ApiError(status::invalid, QStringLiteral("Çalışma saati geçersiz, SS:dd:ss biçiminde olmalı."));
  return time;
}

// A missing list counts as no services. Each id must belong to the business; a single foreign or
// unknown id refuses the whole save.
std::vector<qint64> ownedServices(const FirmScope& scope, const Body& body) {
  std::vector<qint64> ids = optionalIdList(body, "service_ids").value_or(std::vector<qint64>());
  // std::unique drops only neighbouring repeats, so the sort has to come first: 7, 3, 7 becomes 3,
  // 7. A repeat left in would break the primary key of staff_services when linkServices inserts
  // it.
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  for (const qint64 id : ids)
    if (!scope.owns(QStringLiteral("services"), id)) throw ApiError(status::invalid, QStringLiteral("Hizmet bulunamadı."));
  return ids;
}

// Checks a whole record, for a create and an update alike, before anything is written. The first
// rule broken throws, so the order of the lines decides which refusal the client sees. A missing
// optional key gets its default here, not its stored value; an update must therefore lay the sent
// keys over the stored record first.
StaffInput readStaff(const FirmScope& scope, const Body& body) {
  StaffInput in;
  in.fullName = requiredText(body, "full_name", QStringLiteral("Adı soyadı gerekli"), longestStaffName);
  in.phone = requiredText(body, "phone", QStringLiteral("Telefon numarası gerekli"), longestShortText);
  in.email = optionalText(body, "email", longestShortText);
  in.identityNo = optionalText(body, "identity_no", longestShortText);
  in.birthDate = birthDate(body);
  in.gender = choice(body, "gender",
                     {QStringLiteral("unspecified"), QStringLiteral("female"), QStringLiteral("male"),
                      QStringLiteral("other")},
                     QStringLiteral("unspecified"), QStringLiteral("Cinsiyet geçersiz."));
  in.role = choice(body, "role", {QStringLiteral("staff"), QStringLiteral("manager"), QStringLiteral("owner")},
                   QStringLiteral("staff"), QStringLiteral("Personel tipi geçersiz."));
  in.title = optionalText(body, "title", longestShortText);
  in.jobDescription = optionalText(body, "job_description", longestJobDescription);
  const QVariant color = optionalText(body, "color", longestShortText);
  // The member is left with a colour in any case, although the column would allow NULL.
  in.color = color.isNull() ? QStringLiteral("#42a5f5") : color.toString();
  in.salaryKurus = body.optionalKurus("salary").value_or(0);
  if (in.salaryKurus < 0) throw ApiError(status::invalid, QStringLiteral("Maaş negatif olamaz."));
  in.commissionService = rate(body, "commission_service");
  in.commissionProduct = rate(body, "commission_product");
  in.commissionPackage = rate(body, "commission_package");
  in.workDays = workDays(body);
  const QTime start = workTime(body, "work_start", QStringLiteral("09:00:00"));
  const QTime end = workTime(body, "work_end", QStringLiteral("19:00:00"));
  // Equal times are refused too, and hours cannot run past midnight: 22:00 to 06:00 is turned
  // down.
  if (end <= start) throw ApiError(status::invalid, QStringLiteral("Bitiş saati başlangıç saatinden sonra olmalı."));
  in.workStart = start.toString(QStringLiteral("HH:mm:ss"));
  in.workEnd = end.toString(QStringLiteral("HH:mm:ss"));
  // A create that does not mention these two flags makes an active member that takes appointments.
  in.active = body.flag("is_active", true);
  in.takesAppointments = body.flag("can_take_appointments", true);
  in.serviceIds = ownedServices(scope, body);
  return in;
}

// The values shared by the INSERT of createStaff and the UPDATE of updateStaff; the placeholder
// names must match both statements. Each caller adds its own keys: the firm and the user for a new
// member, the id for an existing one.
Params staffParams(const StaffInput& in) {
  return {{":name", in.fullName},
          {":phone", in.phone},
          {":email", in.email},
          {":identity", in.identityNo},
          {":birth", in.birthDate},
          {":gender", in.gender},
          {":role", in.role},
          {":title", in.title},
          {":job", in.jobDescription},
          {":color", in.color},
          {":salary", in.salaryKurus},
          {":c_service", in.commissionService},
          {":c_product", in.commissionProduct},
          {":c_package", in.commissionPackage},
          {":days", in.workDays},
          {":start", in.workStart},
          {":end", in.workEnd},
          {":active", in.active ? 1 : 0},
          {":takes", in.takesAppointments ? 1 : 0}};
}

// The staff–service link is the one table the service editor writes as well. The member and the
// services have been found in the business.
void linkServices(const FirmScope& scope, qint64 staffId, const std::vector<qint64>& serviceIds) {
  // The list is replaced as a whole: old links go first, then the given ones are inserted, so an
  // empty list leaves the member without services. Both callers run this inside their transaction,
  // which keeps the gap between the two steps from being saved on its own.
  scope.query(QStringLiteral("DELETE FROM staff_services WHERE staff_id ="
                             " (SELECT id FROM staff WHERE id = :staff AND firm_id = :firm_id)"),
              {{":staff", staffId}});
  // Inserting from a SELECT ties the link to a service of the same business: if the service no
  // longer exists, no row is selected and nothing is inserted.
  for (const qint64 serviceId : serviceIds)
    scope.query(QStringLiteral("INSERT INTO staff_services (staff_id, service_id)"
                               " SELECT :staff, id FROM services WHERE id = :service AND firm_id = :firm_id"),
                {{":staff", staffId}, {":service", serviceId}});
}

// ---- the login of a new member

// The name's letters without marks, in lower case, words joined by dots: "Gül Şahin" -> "gul.sahin".
QString loginBase(const QString& fullName) {
  // NormalizationForm_D splits "ş" into "s" and a separate mark. The mark is not ASCII, so the
  // loop below drops it and keeps the letter. Punctuation is dropped without a gap: "O'Neil" gives
  // "oneil".
  QString plain;
  for (const QChar c : fullName.normalized(QString::NormalizationForm_D)) {
    // The dotless ı has no decomposition, so without this line it would fail the ASCII test and
    // vanish from the name.
    if (c == QChar(0x0131) || c == QChar(0x0130)) plain += QLatin1Char('i');  // ı and İ
    else if (c.isSpace()) plain += QLatin1Char(' ');
    else if (c.unicode() < 0x80 && c.isLetterOrNumber()) plain += c.toLower();
  }
  // simplified() trims the ends and reduces runs of spaces to one, so no double dots arise. The
  // cut can fall right behind a dot: "Abdurrahman Muhammed Abdullah Kaya" has one as its 30th
  // character, and the loop then takes it off.
  QString base = plain.simplified().replace(QLatin1Char(' '), QLatin1Char('.')).left(longestUsername);
  while (base.endsWith(QLatin1Char('.'))) base.chop(1);
  // A name with no Latin letters or digits, for example one written in Cyrillic, leaves nothing to
  // build on.
  return base.isEmpty() ? QStringLiteral("personel") : base;
}

// The first of base, base2, base3, ... that no user has (names are unique across businesses).
QString uniqueUsername(Database& db, const QString& base) {
  // Must run in the transaction that inserts the user, so that the name found free is still free
  // when it is taken. With "gul.sahin" and "gul.sahin2" in use it returns "gul.sahin3". The number
  // is added after loginBase has made its cut, so it comes on top of that length.
  for (int n = 1;; ++n) {
    const QString candidate = n == 1 ? base : base + QString::number(n);
    if (!db.first(QStringLiteral("SELECT 1 FROM users WHERE username = :u"), {{":u", candidate}})) return candidate;
  }
}

// Reads and checks the body first, so a refused one costs no hashing, then writes the login, the
// member and its service links in one transaction.
Reply createStaff(Request& req) {
  const FirmScope scope = req.scope();
  const Body body = req.body(staffFields);
  const StaffInput in = readStaff(scope, body);
  // Hashed before the transaction: the write lock is not held while the hash is made.
  const QString password = newTemporaryPassword();
  const QString hash = req.server().hashPassword(password);

  Database& db = req.db();
  // Declared outside the lambda because the answer needs both after the transaction has ended.
  qint64 id = 0;
  QString username;
  db.transaction([&] {
    username = uniqueUsername(db, loginBase(in.fullName));
    // The member's e-mail goes to its login too, unless another user already signs in with it.
    const bool emailFree =
        !in.email.isNull() &&
        !db.first(QStringLiteral("SELECT 1 FROM users WHERE email = :e"), {{":e", in.email}}).has_value();
    // The login comes before the member, whose user_id refers to it. When the e-mail is already
    // taken the login gets none, while the member's own record keeps the address.
    const qint64 userId = db.insert(
        QStringLiteral("INSERT INTO users (firm_id, username, password_hash, full_name, role, role_label, email, phone)"
                       " VALUES (:firm, :username, :hash, :name, :role, :label, :email, :phone)"),
        {{":firm", scope.firmId()},
         {":username", username},
         {":hash", hash},
         {":name", in.fullName},
         {":role", in.role},
         {":label", roleLabel(in.role)},
         {":email", emailFree ? in.email : QVariant()},
         {":phone", in.phone}});
    Params values = staffParams(in);
    values.emplace_back(QStringLiteral(":firm"), scope.firmId());
    values.emplace_back(QStringLiteral(":user"), userId);
    id = db.insert(
        QStringLiteral("INSERT INTO staff (firm_id, user_id, full_name, phone, email, identity_no, birth_date, gender,"
                       " role, title, job_description, color, salary_kurus, commission_service, commission_product,"
                       " commission_package, work_days, work_start, work_end, is_active, can_take_appointments)"
                       " VALUES (:firm, :user, :name, :phone, :email, :identity, :birth, :gender, :role, :title, :job,"
                       " :color, :salary, :c_service, :c_product, :c_package, :days, :start, :end, :active, :takes)"),
        values);
    // Needs the id of the member just inserted, and stays in the transaction so that a failure
    // here does not leave a member without its services.
    linkServices(scope, id, in.serviceIds);
  });
  // Two of these names are read elsewhere: freshTemporaryPassword looks up "staff_id" in this
  // answer, and the route names "temp_password" as its secret member. Renaming either means
  // changing it there as well.
  return ok({{"staff_id", id},
             {"staff", staffJson(scope, id)},
             {"username", utf8(username)},
             {"temp_password", utf8(password)}},
            QStringLiteral("Personel oluşturuldu"));
}

// A repeat of a create (the same Idempotency-Key) answers with a new temporary password: the first
// was never seen, and only its hash was kept. Sessions made with the first end with it.
QString freshTemporaryPassword(Request& req, const ordered_json& answer) {
  // Finds the member through the first create's answer and sets a new hash on that member's login;
  // no second member or user is made.
  const FirmScope scope = req.scope();
  const auto id = answer.find("staff_id");
  // An id that is missing or not an integer becomes 0, which no automatically numbered row has, so
  // the lookup below ends in notFound.
  const qint64 staffId = id != answer.end() && id->is_number_integer() ? id->get<qint64>() : 0;
  const QString password = newTemporaryPassword();
  const QString hash = req.server().hashPassword(password);
  Database& db = req.db();
  qint64 userId = 0;
  db.transaction([&] {
    const auto row = scope.first(QStringLiteral("SELECT user_id FROM staff WHERE id = :id AND firm_id = :firm_id"),
                                 {{":id", staffId}});
    // user_id is null once the login has been deleted, and there is then no password to renew.
    // Thrown before anything is written.
    if (!row || row->value(0).isNull()) throw ApiError(status::notFound, staffMissing);
    userId = row->value(0).toLongLong();
    db.exec(QStringLiteral("UPDATE users SET password_hash = :hash WHERE id = :user"),
            {{":hash", hash}, {":user", userId}});
    req.server().sessions().revokeUser(db, userId);
  });
  // Reached only after the transaction has succeeded; if it throws, the sessions are not
  // forgotten.
  req.server().sessions().forgetUser(userId);
  return password;
}

// The keys sent change, the others keep their stored values; never a new password.
Reply updateStaff(Request& req) {
  const FirmScope scope = req.scope();
  const qint64 id = req.id();
  // The stored record serves as the base. With only a phone sent, the name, days and services come
  // from here and pass through readStaff again. Without it a missing work_days would fall back to
  // Monday to Saturday, and a missing service_ids would remove the links.
  ordered_json merged = staffJson(scope, id);
  if (merged.is_null()) throw ApiError(status::notFound, staffMissing);
  const StaffInput in = readStaff(scope, overlaid(std::move(merged), req.body(staffFields)));

  Database& db = req.db();
  // Stays empty for a member without a login; such a member is still updated, and the steps for
  // users and sessions are skipped.
  std::optional<qint64> userId;
  db.transaction([&] {
    Params values = staffParams(in);
    values.emplace_back(QStringLiteral(":id"), id);
    scope.query(QStringLiteral("UPDATE staff SET full_name = :name, phone = :phone, email = :email,"
                               " identity_no = :identity, birth_date = :birth, gender = :gender, role = :role,"
                               " title = :title, job_description = :job, color = :color, salary_kurus = :salary,"
                               " commission_service = :c_service, commission_product = :c_product,"
                               " commission_package = :c_package, work_days = :days, work_start = :start,"
                               " work_end = :end, is_active = :active, can_take_appointments = :takes"
                               " WHERE id = :id AND firm_id = :firm_id"),
                values);
    linkServices(scope, id, in.serviceIds);
    const auto user = scope.first(QStringLiteral("SELECT user_id FROM staff WHERE id = :id AND firm_id = :firm_id"),
                                  {{":id", id}});
    if (user && !user->value(0).isNull()) {
      userId = user->value(0).toLongLong();
      // The login holds its own copy of the name, role and role label, so they are brought into
      // line here. Its user name, password, e-mail and phone are left as they are.
      db.exec(QStringLiteral("UPDATE users SET full_name = :name, role = :role, role_label = :label WHERE id = :user"),
              {{":name", in.fullName}, {":role", in.role}, {":label", roleLabel(in.role)}, {":user", *userId}});
      // Runs on each save that leaves the member passive, not just on the change from active. A
      // save that keeps it active leaves the sessions open.
      if (!in.active) req.server().sessions().revokeUser(db, *userId);
    }
  });
  if (userId && !in.active) req.server().sessions().forgetUser(*userId);
  return ok({{"staff", staffJson(scope, id)}}, QStringLiteral("Personel güncellendi"));
}

// Passive, and signed out everywhere: its login no longer signs in while it stays passive.
Reply deactivateStaff(Request& req) {
  // Changes nothing but the flag and the sessions: the record, the service links and the login
  // stay, so updateStaff can make the member active again. Repeating the call on a passive member
  // gives the same answer.
  const FirmScope scope = req.scope();
  const qint64 id = req.id();
  Database& db = req.db();
  std::optional<qint64> userId;
  db.transaction([&] {
    // Looked up first because an UPDATE that matches no row is no error by itself, and because the
    // login's id is needed for ending its sessions.
    const auto row = scope.first(QStringLiteral("SELECT user_id FROM staff WHERE id = :id AND firm_id = :firm_id"),
                                 {{":id", id}});
    if (!row) throw ApiError(status::notFound, staffMissing);
    scope.query(QStringLiteral("UPDATE staff SET is_active = 0 WHERE id = :id AND firm_id = :firm_id"), {{":id", id}});
    if (!row->value(0).isNull()) {
      userId = row->value(0).toLongLong();
      req.server().sessions().revokeUser(db, *userId);
    }
  });
  if (userId) req.server().sessions().forgetUser(*userId);
  return ok({{"staff", staffJson(scope, id)}}, QStringLiteral("Personel pasife alındı"));
}

}  // namespace

void registerStaffRoutes(Router& router) {
  router.get(QStringLiteral("/api/staff"), staffList);
  router.get(QStringLiteral("/api/staff/<id>"), staffDetail);
  // Hashing the new login's password runs on the hashing threads.
  router.post(QStringLiteral("/api/staff"), createStaff,
              {.lane = Lane::hashing, .secretMember = "temp_password", .reissueSecret = freshTemporaryPassword});
  router.put(QStringLiteral("/api/staff/<id>"), updateStaff);
  // Removal here means making the member passive; no route in this area deletes the row.
  router.remove(QStringLiteral("/api/staff/<id>"), deactivateStaff);
}

// Made in the schema's second step, after the services they link to.
QStringList staffTables() {
  // The defaults for hours, days, gender and role repeat those of readStaff and should change
  // together with them. Deleting a user only empties user_id, so the member outlives its login,
  // which is why the code above tests it for null. The primary key of staff_services starts with
  // staff_id and serves lookups by member; the extra index serves those by service.
  return {
      // work_days is the weekday numbers joined by commas ("1,2,3"), 1 = Monday.
      QStringLiteral("CREATE TABLE staff ("
                     " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                     " firm_id INTEGER NOT NULL REFERENCES firms(id) ON DELETE CASCADE,"
                     " user_id INTEGER REFERENCES users(id) ON DELETE SET NULL,"
                     " full_name TEXT NOT NULL,"
                     " phone TEXT NOT NULL DEFAULT '',"
                     " email TEXT,"
                     " identity_no TEXT,"
                     " birth_date TEXT,"
                     " gender TEXT NOT NULL DEFAULT 'unspecified',"
                     " role TEXT NOT NULL DEFAULT 'staff',"
                     " title TEXT,"
                     " job_description TEXT,"
                     " color TEXT,"
                     " salary_kurus INTEGER NOT NULL DEFAULT 0,"
                     " commission_service REAL NOT NULL DEFAULT 0,"
                     " commission_product REAL NOT NULL DEFAULT 0,"
                     " commission_package REAL NOT NULL DEFAULT 0,"
                     " work_days TEXT NOT NULL DEFAULT '1,2,3,4,5,6',"
                     " work_start TEXT NOT NULL DEFAULT '09:00:00',"
                     " work_end TEXT NOT NULL DEFAULT '19:00:00',"
                     " break_start TEXT,"
                     " break_end TEXT,"
                     " is_active INTEGER NOT NULL DEFAULT 1,"
                     " can_take_appointments INTEGER NOT NULL DEFAULT 1,"
                     " created_at TEXT NOT NULL DEFAULT " TENVALO_LOCAL_NOW ")"),
      QStringLiteral("CREATE INDEX staff_firm ON staff(firm_id)"),
      // The one link between staff and services: a service's staff_ids and a member's service_ids.
      QStringLiteral("CREATE TABLE staff_services ("
                     " staff_id INTEGER NOT NULL REFERENCES staff(id) ON DELETE CASCADE,"
                     " service_id INTEGER NOT NULL REFERENCES services(id) ON DELETE CASCADE,"
                     " PRIMARY KEY (staff_id, service_id))"),
      QStringLiteral("CREATE INDEX staff_services_service ON staff_services(service_id)"),
  };
}

}  // namespace tenvalo::server
