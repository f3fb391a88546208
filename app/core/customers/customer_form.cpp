/*
 * Turns a stored customer into editable fields and the edited fields into the request body. load()
 * keeps the phone as stored beside the stripped one in the field; beginSave() passes its guards
 * and refusal() before it hands body() to FormSave's begin(). body() takes the phone from
 * phoneToSend(), which compares the field with the stored number, so loading and saving are tied
 * through storedPhone_. The choice lists and the phone and notes helpers are free functions that
 * hold no form state.
 */
#include "core/customers/customer_form.h"

#include <algorithm>

const QList<GenderOption>& genderOptions() {
  static const QList<GenderOption> options = {
      {QStringLiteral("Seçiniz"), QString()},
      {QStringLiteral("Kadın"), QStringLiteral("female")},
      {QStringLiteral("Erkek"), QStringLiteral("male")},
      {QStringLiteral("Diğer"), QStringLiteral("other")},
  };
  return options;
}

namespace {
// cityList() and districtsOf() both read this table, so a city added here shows up in both, and
// its position here is its position in the list.
const QList<QPair<QString, QStringList>>& cityTable() {
  static const QList<QPair<QString, QStringList>> table = {
      {QStringLiteral("İstanbul"),
       {QStringLiteral("Kadıköy"), QStringLiteral("Üsküdar"), QStringLiteral("Beşiktaş"), QStringLiteral("Şişli"),
        QStringLiteral("Ataşehir"), QStringLiteral("Bakırköy"), QStringLiteral("Maltepe")}},
      {QStringLiteral("Ankara"),
       {QStringLiteral("Çankaya"), QStringLiteral("Keçiören"), QStringLiteral("Yenimahalle"),
        QStringLiteral("Etimesgut")}},
      {QStringLiteral("İzmir"),
       {QStringLiteral("Konak"), QStringLiteral("Karşıyaka"), QStringLiteral("Bornova"), QStringLiteral("Bayraklı")}},
      {QStringLiteral("Antalya"), {QStringLiteral("Muratpaşa"), QStringLiteral("Kepez"), QStringLiteral("Konyaaltı")}},
      {QStringLiteral("Bursa"), {QStringLiteral("Nilüfer"), QStringLiteral("Osmangazi"), QStringLiteral("Yıldırım")}},
      {QStringLiteral("Adana"), {QStringLiteral("Seyhan"), QStringLiteral("Çukurova"), QStringLiteral("Yüreğir")}},
      {QStringLiteral("Konya"), {}},
      {QStringLiteral("Gaziantep"), {}},
      {QStringLiteral("Mersin"), {}},
      {QStringLiteral("Kayseri"), {}},
  };
  return table;
}

// The form's flags: true, 1 or the text "1", as the list reads them, so that opening and saving a
// customer never withdraws a consent or deactivates it.
bool formFlag(const Json& record, const char* key, bool whenMissing) {
  // The default stands in for an absent key only. A present value is read for itself, so an
  // is_active of false stays false although whenMissing is true there.
  if (!json::isPresent(record, key)) return whenMissing;
  return json::flag(record, key, true);
}

}  // namespace

const QStringList& cityList() {
  static const QStringList cities = [] {
    QStringList names;
    for (const auto& entry : cityTable()) names << entry.first;
    return names;
  }();
  return cities;
}

QStringList districtsOf(const std::optional<QString>& city) {
  if (!city) return {};
  for (const auto& entry : cityTable())
    if (entry.first == *city) return entry.second;
  return {};
}

namespace {
QString asciiDigits(const QString& text) {
  QString digits;
  // The explicit range keeps to ASCII; QChar::isDigit() would also accept digits of other scripts.
  for (const QChar c : text)
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digits += c;
  return digits;
}
}  // namespace

QString stripPhone(const QString& stored) {
  QString text = stored;
  text.remove(QLatin1Char(' '));
  // Blanks must be gone before the prefixes are tested: "+90 532 123 45 67" is "+905321234567"
  // here and leaves 5321234567.
  if (text.startsWith(QLatin1String("+90"))) text.remove(0, 3);
  // The length test protects a ten-digit number that itself begins with 90: "9012345678" stays
  // whole, while "905321234567" becomes 5321234567.
  if (text.startsWith(QLatin1String("90")) && text.size() > kPhoneDigits) text.remove(0, 2);
  // Coming last, this also catches a trunk zero behind the country code: "+9005321234567" is
  // "05321234567" by now and ends as 5321234567. One zero is removed, not a run of them.
  if (text.startsWith(QLatin1Char('0'))) text.remove(0, 1);
  return text;
}

QString fullPhone(const QString& field) {
  const QString digits = asciiDigits(field);
  // Without the empty case a field with no digit would send a bare "+90". "(532) 123-45-67" gives
  // "+905321234567".
  return digits.isEmpty() ? QString() : QStringLiteral("+90") + digits;
}

QString digitsOfInput(const QString& input, const QString& around, int most, bool phone) {
  QString digits = asciiDigits(input);
  // A prefix is dropped only at the exact length of a full number with it, 12 digits for "90" and
  // 11 for "0", so a partly typed "0532" keeps its zero. This has to precede the cut below, or the
  // prefix would use up places meant for the number.
  if (phone && digits.size() == kPhoneDigits + 2 && digits.startsWith(QLatin1String("90")))
    digits.remove(0, 2);
  else if (phone && digits.size() == kPhoneDigits + 1 && digits.startsWith(QLatin1Char('0')))
    digits.remove(0, 1);
  // With `most` 10 and eight digits around, "1234" is cut to "12". The lower bound of 0 matters
  // because QString::left() returns the whole string for a negative length, which would let an
  // overfull field grow further.
  return digits.left(std::max<qsizetype>(0, most - asciiDigits(around).size()));
}

bool isNationalPhone(const QString& stored) {
  int digits = 0;
  // Counting runs on the stripped text, so the prefixes do not add to the ten. "+49 30 1234567"
  // still has its plus sign after stripping and fails on it.
  for (const QChar c : stripPhone(stored)) {
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
      ++digits;
    else if (c != QLatin1Char('(') && c != QLatin1Char(')') && c != QLatin1Char('-') && c != QLatin1Char('.'))
      return false;
  }
  return digits == kPhoneDigits;
}

QString mergedNotes(const QString& note, const QString& extra) {
  const QString n = note.trimmed();
  const QString e = extra.trimmed();
  // The marker is added only when both texts have content; with both blank, n is empty and so is
  // the result.
  if (e.isEmpty()) return n;
  if (n.isEmpty()) return e;
  return n + CustomerFormTexts::otherMarker + e;
}

// A stored customer reaches FormSave as a record holding nothing but its id; without an id there
// is no record and the form is for a new customer.
CustomerFormState::CustomerFormState(std::optional<qint64> customerId)
    : FormSave(QStringLiteral("/customers"), customerId ? std::optional<Json>(Json{{"id", *customerId}}) : std::nullopt),
      id_(customerId) {}

bool CustomerFormState::load(const Json& reply) {
  const Json& record = json::member(reply, "customer");
  // This check and the schema check come before any member is written, so a failed load leaves the
  // fields, storedPhone_ and loaded_ as they were.
  if (!record.is_object()) return false;
  const std::optional<QList<FormItem>> schema = readFormSchema(json::member(record, "form_schema"));
  if (!schema) return false;
  // Starting from fresh fields leaves `extra` empty, so after a load no earlier extra text can be
  // merged into the notes again.
  CustomerFields f;
  f.name = json::text(record, "full_name");
  storedPhone_ = json::text(record, "phone");
  f.phone = stripPhone(*storedPhone_);
  f.identityNo = json::text(record, "identity_no");
  f.customerCode = json::text(record, "customer_code");
  f.email = json::text(record, "email");
  f.note = json::text(record, "notes");
  f.privateNote = json::text(record, "private_notes");
  f.taxOffice = json::text(record, "tax_office");
  f.taxNumber = json::text(record, "tax_number");
  f.address = json::text(record, "address");
  f.gender = json::optionalText(record, "gender");
  // An empty or "unspecified" gender becomes no value, and body() writes "unspecified" for no
  // value, so an untouched gender keeps its meaning through a save.
  if (f.gender && (f.gender->isEmpty() || *f.gender == QLatin1String("unspecified"))) f.gender.reset();
  f.city = json::optionalText(record, "city");
  f.district = json::optionalText(record, "district");
  f.active = formFlag(record, "is_active", true);
  // Consents missing from the record read as off, unlike the defaults of a new customer, where
  // SMS, WhatsApp and e-mail start on.
  f.notifySms = formFlag(record, "notify_sms", false);
  f.notifyWhatsapp = formFlag(record, "notify_whatsapp", false);
  f.notifyEmail = formFlag(record, "notify_email", false);
  f.notifySpecialDays = formFlag(record, "notify_special_days", false);
  f.schema = *schema;
  fields = std::move(f);
  loaded_ = true;
  return true;
}

std::optional<QString> CustomerFormState::refusal() const {
  if (fields.name.trimmed().isEmpty()) return CustomerFormTexts::nameRequired;
  if (fields.phone.trimmed().isEmpty()) return CustomerFormTexts::phoneRequired;
  return std::nullopt;
}

std::optional<Json> CustomerFormState::beginSave() {
  // These guards return before refusal() is asked, so they bring up no message of their own.
  if (saving() || (isEdit() && !loaded_)) return std::nullopt;
  if (std::optional<QString> message = refusal()) return refuse(*message);
  return begin(body());
}

QString CustomerFormState::phoneToSend() const {
  // A stored "+49 30 1234567" shows as "+49301234567"; left unedited it goes back as stored, where
  // fullPhone() would make "+9049301234567" of it. A stored Turkish number is rewritten even when
  // unedited: "0532 123 45 67" goes out as "+905321234567".
  if (storedPhone_ && fields.phone == stripPhone(*storedPhone_) && !isNationalPhone(*storedPhone_))
    return *storedPhone_;
  return fullPhone(fields.phone);
}

Json CustomerFormState::body() const {
  const auto text = [](const QString& value) { return json::str(value.trimmed()); };
  // A city or district without a value is sent as null, not as an empty text or a left-out key.
  const auto orNull = [](const std::optional<QString>& value) -> Json {
    return value ? Json(json::str(*value)) : Json(nullptr);
  };
  Json body = Json::object();
  body["full_name"] = text(fields.name);
  body["phone"] = json::str(phoneToSend());
  body["identity_no"] = text(fields.identityNo);
  body["customer_code"] = text(fields.customerCode);
  body["email"] = text(fields.email);
  body["gender"] = json::str(fields.gender.value_or(QStringLiteral("unspecified")));
  body["city"] = orNull(fields.city);
  body["district"] = orNull(fields.district);
  body["tax_office"] = text(fields.taxOffice);
  body["tax_number"] = text(fields.taxNumber);
  body["address"] = text(fields.address);
  body["notes"] = json::str(mergedNotes(fields.note, fields.extra));
  body["private_notes"] = text(fields.privateNote);
  body["notify_sms"] = fields.notifySms;
  body["notify_whatsapp"] = fields.notifyWhatsapp;
  body["notify_email"] = fields.notifyEmail;
  body["notify_special_days"] = fields.notifySpecialDays;
  body["is_active"] = fields.active;
  body["form_schema"] = writeFormSchema(fields.schema);
  return body;
}
