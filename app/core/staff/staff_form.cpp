/*
 * Fills the fields of a staff form from a stored record, keeps the checklist of services and
 * builds the body of a save. The constructor reads the record once; the services come later,
 * through setGroups or servicesFailed, and beginSave does not wait for them. The choice lives in
 * chosenServiceIds, a flat list of ids apart from the groups, so it can be filled before any group
 * is loaded. The salary and the rates stay text while they are edited and become numbers in
 * beginSave.
 */
#include "core/staff/staff_form.h"

#include "core/money.h"

#include <QDateTime>
#include <QSet>

// Built at the first call and kept for the program's life, so the returned reference stays valid.
// The constructor also uses this list to decide which stored role codes it takes over.
const QList<CodeLabel>& staffRoles() {
  static const QList<CodeLabel> roles{{QStringLiteral("staff"), QStringLiteral("Personel")},
                                      {QStringLiteral("manager"), QStringLiteral("Yönetici")},
                                      {QStringLiteral("owner"), QStringLiteral("İşletme Sahibi")}};
  return roles;
}

const QList<CodeLabel>& staffGenders() {
  static const QList<CodeLabel> genders{{QStringLiteral("unspecified"), QStringLiteral("Unisex")},
                                        {QStringLiteral("female"), QStringLiteral("Kadın")},
                                        {QStringLiteral("male"), QStringLiteral("Erkek")},
                                        {QStringLiteral("other"), QStringLiteral("Diğer")}};
  return genders;
}

const QList<CodeLabel>& workDayChips() {
  static const QList<CodeLabel> days{{QStringLiteral("1"), QStringLiteral("Pzt")}, {QStringLiteral("2"), QStringLiteral("Sal")},
                                     {QStringLiteral("3"), QStringLiteral("Çar")}, {QStringLiteral("4"), QStringLiteral("Per")},
                                     {QStringLiteral("5"), QStringLiteral("Cum")}, {QStringLiteral("6"), QStringLiteral("Cmt")},
                                     {QStringLiteral("7"), QStringLiteral("Paz")}};
  return days;
}

const QList<CodeLabel>& commissionRates() {
  // The lambda runs once, at the first call. r takes 0, 10, 20, 30, 40 and 50; 30, for example,
  // gives the code "30" with the label "%30". rateShown compares with these codes, so they must
  // stay plain whole numbers.
  static const QList<CodeLabel> rates = [] {
    QList<CodeLabel> list;
    for (int r = 0; r <= 50; r += 10) list.append({QString::number(r), QStringLiteral("%") + QString::number(r)});
    return list;
  }();
  return rates;
}

QList<ServiceGroup> groupsFromTree(const Json& reply) {
  QList<ServiceGroup> groups;
  for (const auto& category : json::objects(reply, "categories")) {
    ServiceGroup group{json::optionalText(category, "name").value_or(QStringLiteral("Kategori")), Json::array()};
    for (const auto& service : json::objects(category, "services"))
      if (!json::isPresent(service, "is_active") || json::flag(service, "is_active")) group.services.push_back(service);
    // A category whose services were all filtered out leaves no heading behind. The group is moved
    // away here and must not be read afterwards.
    if (!group.services.empty()) groups.append(std::move(group));
  }
  // These are taken as the reply lists them; the is_active test above applies to the services
  // inside categories.
  Json loose = json::objects(reply, "uncategorized");
  if (!loose.empty()) groups.append({QStringLiteral("Diğer"), std::move(loose)});
  return groups;
}

QList<ServiceGroup> groupsFromServices(const Json& reply) {
  QList<ServiceGroup> groups;
  for (const auto& service : json::objects(reply, "services")) {
    QString title = json::text(service, "category_name");
    if (title.isEmpty()) title = QStringLiteral("Genel");
    // A linear search keeps the groups in order of first appearance. Services named "A", "", "A"
    // give "A" with two services and then "Genel" with one; a category really called "Genel"
    // shares that group with the unnamed ones.
    auto it = std::find_if(groups.begin(), groups.end(), [&](const ServiceGroup& g) { return g.title == title; });
    // Inserting can move the list's storage, so the iterator must be taken anew from insert before
    // it is used below.
    if (it == groups.end()) it = groups.insert(groups.end(), ServiceGroup{title, Json::array()});
    it->services.push_back(service);
  }
  return groups;
}

namespace {

// Services without a readable id are left out, so groupCheck compares against the ones that can be
// chosen and such a service does not keep a group from counting as full.
QList<qint64> idsOf(const ServiceGroup& group) {
  QList<qint64> ids;
  for (const auto& service : group.services)
    if (const auto id = json::id(service)) ids.append(*id);
  return ids;
}


// "08:30:00": the hour from the first two places, the minute from the fourth and fifth.
QTime readTime(const Json& member, const char* key, int defaultHour) {
  const QString text = json::text(member, key);
  // Shorter text, such as "9:00" with its four characters, gives the default hour at minute 0.
  if (text.size() < 5) return QTime(defaultHour, 0);
  bool ok = false;
  int hour = text.left(2).toInt(&ok);
  // Hour and minute fall back separately: with default 9, "xx:30" gives 09:30 and "08:xx" gives
  // 08:00. Numbers that read but make no time, such as "25:10", end at 09:00 through the check on
  // the result.
  if (!ok) hour = defaultHour;
  int minute = text.mid(3, 2).toInt(&ok);
  if (!ok) minute = 0;
  const QTime time(hour, minute);
  return time.isValid() ? time : QTime(defaultHour, 0);
}

// Tries a plain date first, then a date with a time, of which the date is kept. Empty or
// unreadable text gives no date, and beginSave then sends null.
std::optional<QDate> readDate(const QString& text) {
  QDate date = QDate::fromString(text, Qt::ISODate);
  if (!date.isValid()) date = QDateTime::fromString(text, Qt::ISODate).date();
  if (!date.isValid()) return std::nullopt;
  return date;
}

// The rates are read the plain way: "," as ".", 0 when the text does not read.
double rateOf(const QString& held) {
  const TypedAmount rate = readTypedAmount(held);
  return rate.status == TypedAmount::Ok ? rate.value : 0.0;
}

}  // namespace

// The base class gets a copy of the member because the body still reads it. color is declared
// before defaultColor_ and so is initialised first, copying the argument before it is moved from;
// swapping the declarations would break that.
StaffFormDialogState::StaffFormDialogState(std::optional<Json> member, QString defaultColor)
    : FormSave(QStringLiteral("/staff"), member), color(defaultColor), defaultColor_(std::move(defaultColor)) {
  if (!member) return;
  const Json& m = *member;
  name = json::text(m, "full_name");
  phone = json::text(m, "phone");
  // Takes off the prefix that beginSave puts back: "+90 555" is edited as "555" and sent as "+90
  // 555". A number with another country's prefix keeps it both ways.
  if (phone.startsWith(QStringLiteral("+90"))) phone = phone.mid(3).trimmed();
  email = json::text(m, "email");
  tc = json::text(m, "identity_no");
  birthDate = readDate(json::text(m, "birth_date"));
  gender = json::optionalText(m, "gender").value_or(QStringLiteral("unspecified"));
  const QString roleName = json::text(m, "role_name");
  // A code outside the list is not taken over: role keeps its initial "staff", and a save sends
  // that unless the user picks another.
  for (const auto& r : staffRoles())
    if (r.code == roleName) role = roleName;
  title = json::text(m, "title");
  jobDesc = json::text(m, "job_description");
  color = json::optionalText(m, "color").value_or(defaultColor_);
  salary = json::text(m, "salary");
  serviceRate = json::optionalText(m, "commission_service").value_or(QStringLiteral("0"));
  productRate = json::optionalText(m, "commission_product").value_or(QStringLiteral("0"));
  packageRate = json::optionalText(m, "commission_package").value_or(QStringLiteral("0"));
  const Json& days = json::member(m, "work_days");
  // A missing or empty list keeps the preset Monday to Saturday. Otherwise the stored days replace
  // it, without repeats: 1, 1, 3 becomes 1, 3.
  if (days.is_array() && !days.empty()) {
    workDays.clear();
    for (const auto& day : days)
      if (const auto d = json::integer(day); d && !workDays.contains(int(*d))) workDays.append(int(*d));
  }
  start = readTime(m, "work_start", 9);
  end = readTime(m, "work_end", 19);
  const Json& ids = json::member(m, "service_ids");
  if (ids.is_array())
    for (const auto& entry : ids)
      if (const auto id = json::integer(entry); id && !chosenServiceIds.contains(*id)) chosenServiceIds.append(*id);
}

// removeOne tells whether the day was there, so one call both tests and removes. Switching 2 off
// and on again turns 1, 2, 3 into 1, 3, 2, which is also the order beginSave sends.
void StaffFormDialogState::toggleDay(int day) {
  if (!workDays.removeOne(day)) workDays.append(day);
}

bool StaffFormDialogState::isChosen(const Json& service) const {
  const auto id = json::id(service);
  return id && chosenServiceIds.contains(*id);
}

// Keeps each id in the list at most once, because counterText counts the entries and beginSave
// sends them one by one.
void StaffFormDialogState::setChosen(const Json& service, bool chosen) {
  const auto id = json::id(service);
  if (!id) return;
  if (chosen && !chosenServiceIds.contains(*id)) chosenServiceIds.append(*id);
  if (!chosen) chosenServiceIds.removeAll(*id);
}

// The test for zero must come first: a group without usable ids has 0 chosen of 0 and would
// otherwise count as fully chosen. With three ids, two of them chosen, the answer is some.
GroupCheck StaffFormDialogState::groupCheck(const ServiceGroup& group) const {
  const QList<qint64> ids = idsOf(group);
  qsizetype chosen = 0;
  for (qint64 id : ids) chosen += chosenServiceIds.contains(id) ? 1 : 0;
  if (chosen == 0) return GroupCheck::none;
  return chosen == ids.size() ? GroupCheck::all : GroupCheck::some;
}

void StaffFormDialogState::toggleGroup(const ServiceGroup& group) {
  const QList<qint64> ids = idsOf(group);
  // Decided once before the loop, since the loop changes the very list groupCheck reads. Asking
  // again after the first removal would turn the remaining steps into additions.
  const bool all = groupCheck(group) == GroupCheck::all;
  for (qint64 id : ids) {
    if (all) chosenServiceIds.removeAll(id);
    else if (!chosenServiceIds.contains(id)) chosenServiceIds.append(id);
  }
}

// Ids that no group shows are dropped in either case. With 1, 2, 3 shown and 1, 9 chosen, the
// first call gives 1, 2, 3 and the second an empty choice. When nothing is shown, the test below
// holds trivially and the choice is emptied.
void StaffFormDialogState::toggleAll() {
  QList<qint64> shown;
  for (const auto& group : groups)
    for (qint64 id : idsOf(group))
      if (!shown.contains(id)) shown.append(id);
  bool all = true;
  for (qint64 id : shown) all = all && chosenServiceIds.contains(id);
  chosenServiceIds = all ? QList<qint64>{} : shown;
}

// Counts the whole choice, including ids that no group shows, so the number can be higher than the
// ticks on screen.
QString StaffFormDialogState::counterText() const {
  return QString::number(chosenServiceIds.size()) + StaffFormTexts::chosenSuffix;
}

// The choice stays as it was, so a save after a failed load still sends the member's stored
// service ids.
void StaffFormDialogState::servicesFailed(const QString& message) {
  servicesLoading = false;
  setError(StaffFormTexts::servicesFailed + message);
}

void StaffFormDialogState::setGroups(QList<ServiceGroup> loaded) {
  groups = std::move(loaded);
  servicesLoading = false;
}

// The checks run in the order name, telephone, salary, and the first that fails ends the save, so
// one error shows at a time. The fields themselves are not changed; trimming and prefixing work on
// copies.
std::optional<Json> StaffFormDialogState::beginSave() {
  if (saving()) return std::nullopt;
  const QString fullName = name.trimmed();
  QString tel = phone.trimmed();
  if (fullName.isEmpty()) return refuse(StaffFormTexts::nameRequired);
  if (tel.isEmpty()) return refuse(StaffFormTexts::phoneRequired);
  const TypedAmount pay = readTypedAmount(salary);
  if (pay.status == TypedAmount::Invalid) return refuse(kInvalidNumberText);
  if (!tel.startsWith(QLatin1Char('+'))) tel.prepend(QStringLiteral("+90 "));
  const QString trimmedColor = color.trimmed();
  Json days = Json::array();
  // Days are sent as texts and service ids as numbers: days 1, 3 become "1", "3".
  for (int day : workDays) days.push_back(json::str(QString::number(day)));
  Json serviceIds = Json::array();
  for (qint64 id : chosenServiceIds) serviceIds.push_back(id);
  // The salary passes through kurusOf and back to lira, while the rates are sent as read. A rate
  // that does not read goes as 0 and does not stop the save, unlike an invalid salary.
  return begin(Json{
      {"full_name", json::str(fullName)},
      {"phone", json::str(tel)},
      {"email", json::trimmedOrNull(email)},
      {"identity_no", json::trimmedOrNull(tc)},
      {"birth_date", birthDate ? Json(json::str(birthDate->toString(QStringLiteral("yyyy-MM-dd")))) : Json(nullptr)},
      {"gender", json::str(gender)},
      {"role", json::str(role)},
      {"title", json::trimmedOrNull(title)},
      {"job_description", json::trimmedOrNull(jobDesc)},
      {"color", json::str(trimmedColor.isEmpty() ? defaultColor_ : trimmedColor)},
      {"salary", pay.status == TypedAmount::Ok ? kurusOf(pay.value).lira() : 0.0},
      {"commission_service", rateOf(serviceRate)},
      {"commission_product", rateOf(productRate)},
      {"commission_package", rateOf(packageRate)},
      {"work_days", std::move(days)},
      {"work_start", json::str(fmtTime(start))},
      {"work_end", json::str(fmtTime(end))},
      {"is_active", 1},
      {"can_take_appointments", 1},
      {"service_ids", std::move(serviceIds)},
  });
}

// Decides by the password alone, so it can be given any save's reply; one without a password gives
// no box.
std::optional<QString> StaffFormDialogState::loginNotice(const Json& reply) {
  const QString password = json::text(reply, "temp_password");
  if (password.isEmpty()) return std::nullopt;
  return QStringLiteral("Kullanıcı: ") + json::text(reply, "username") + QStringLiteral("\nGeçici şifre: ") + password;
}

// "10.00" shows as "10", while "15.5" has the head "15", which is not offered, and shows as "0".
// The held text is not changed, so beginSave still sends 15.5 until another rate is picked.
QString StaffFormDialogState::rateShown(const QString& held) {
  const QString head = held.section(QLatin1Char('.'), 0, 0);
  for (const auto& rate : commissionRates())
    if (rate.code == head) return head;
  return QStringLiteral("0");
}

std::optional<quint32> StaffFormDialogState::swatchColor(const QString& text) {
  QString hex = text;
  hex.remove(QLatin1Char('#'));
  bool ok = false;
  // The prefix makes a six-digit colour opaque: "#102030" gives FF102030. An eight-digit one
  // brings its own alpha, since "80102030" becomes FF80102030, ten digits, and the cut below keeps
  // 80102030. That is why the number is read into 64 bits.
  const quint64 value = (QStringLiteral("FF") + hex).toULongLong(&ok, 16);
  if (!ok) return std::nullopt;
  return quint32(value);  // the lowest 32 bits
}

// Pads both parts to two digits, so 9:05 gives "09:05:00". The seconds are fixed, and readTime
// takes the same places apart again.
QString StaffFormDialogState::fmtTime(const QTime& time) {
  return QStringLiteral("%1:%2:00").arg(time.hour(), 2, 10, QLatin1Char('0')).arg(time.minute(), 2, 10, QLatin1Char('0'));
}
