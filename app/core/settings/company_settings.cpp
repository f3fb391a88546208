/*
 * Describes the company parameters as a fixed table of rows and holds the settings map that the
 * form edits. A reply replaces the map, rebuilds the template items and refills the typed fields.
 * Switches, drop-downs and currency toggles then write straight into the map, while the discount,
 * the booking limit and the rates wait as typed text. beginSave reads those texts, refuses on an
 * unreadable discount or rate, and otherwise writes them into the map and returns it whole.
 * Replies carry their load number, so a late one cannot overwrite a newer form.
 */
#include "core/settings/company_settings.h"

#include "core/money.h"
#include "services/api_exception.h"

namespace {

using K = SettingKind;

QList<SettingChoice> ownTexts(std::initializer_list<const char*> texts) {
  QList<SettingChoice> items;
  for (const char* t : texts) items.append({QString::fromUtf8(t), QString::fromUtf8(t)});
  return items;
}

std::vector<SettingRow> buildRows() {
  // The count is exclusive: 31 gives "0" to "30" for days, and 73 gives "0" to "72" for hours.
  const auto days = dayItems(31);
  const auto hours = dayItems(73);
  // The row keeps the bare key pointer, so a key must outlive the table, as these literals do; one
  // built at run time would dangle.
  auto s = [](const char* key, const char* label, int tab) {
    return SettingRow{key, QString::fromUtf8(label), tab, K::Switch, {}};
  };
  auto row = [](const char* key, const char* label, int tab, K kind, QList<SettingChoice> options = {}) {
    return SettingRow{key, QString::fromUtf8(label), tab, kind, std::move(options)};
  };
  // The number in each row is a position in companySettingsTabs(), so inserting or moving a tab
  // there means renumbering the rows here.
  return {
      s("sms_customer_welcome", "Otomatik Müşteri Hoş Geldin Mesajı Gönderilsin mi?", 0),
      s("sms_customer_appointment_created", "Müşteriye, randevu oluşturulduğunda SMS gönderilsin mi?", 0),
      s("sms_customer_appointment_cancelled", "Müşteriye, randevu iptal edildiğinde SMS gönderilsin mi?", 0),
      s("sms_customer_appointment_updated", "Müşteriye, randevu güncellendiğinde SMS gönderilsin mi?", 0),
      s("sms_customer_package_created", "Müşteriye, paket randevu oluşturulduğunda SMS gönderilsin mi?", 0),
      s("sms_customer_online_approved", "Müşteriye, online randevu onaylandığında SMS gönderilsin mi?", 0),

      s("sms_staff_appointment_created", "Personele, randevu oluşturulduğunda SMS gönderilsin mi?", 1),
      s("sms_staff_appointment_cancelled", "Personele, randevu iptal edildiğinde SMS gönderilsin mi?", 1),
      s("sms_staff_appointment_updated", "Personele, randevu güncellendiğinde SMS gönderilsin mi?", 1),

      s("wa_owner_appointment_created",
        "İşletme sahibine, randevu oluşturulduğunda (onay beklerken) WhatsApp bildirimi gönderilsin mi?", 2),
      s("wa_customer_appointment_confirmed", "Müşteriye, randevu ONAYLANDIĞINDA WhatsApp bildirimi gönderilsin mi?", 2),
      s("wa_staff_appointment_confirmed", "Personele, randevu ONAYLANDIĞINDA WhatsApp bildirimi gönderilsin mi?", 2),
      s("wa_customer_appointment_cancelled",
        "Müşteriye, randevu iptal edildiğinde WhatsApp üzerinden bildirim mesajı gönderilsin mi?", 2),
      s("wa_customer_appointment_updated",
        "Müşteriye, randevu güncellendiğinde WhatsApp üzerinden bildirim mesajı gönderilsin mi?", 2),
      s("wa_owner_appointment_cancelled", "İşletme sahibine, randevu iptal edildiğinde WhatsApp bildirimi gönderilsin mi?", 2),
      s("wa_staff_appointment_cancelled",
        "Personele, randevu iptal edildiğinde WhatsApp üzerinden bildirim mesajı gönderilsin mi?", 2),
      s("wa_staff_appointment_updated",
        "Personele, randevu güncellendiğinde WhatsApp üzerinden bildirim mesajı gönderilsin mi?", 2),
      s("wa_shorten_service_names", "Müşteriye gönderilen WhatsApp mesajlarında hizmet adları kısaltılsın mı?", 2),

      s("admin_can_book", "Yönetici Kullanıcı Randevu Alsın Mı?", 3),
      s("auto_sms", "Otomatik SMS", 3),
      s("send_satisfaction_survey", "Hizmet sonrası müşteri memnuniyet anketi gönderilsin mi?", 3),
      s("send_customer_email", "Müşterilere Mail Gönderimi Yapılsın Mı?", 3),
      s("only_own_services", "Sadece Kendi Eklediğim Hizmetleri Görmek İstiyorum", 3),
      s("calendar_on_homepage", "Randevu Takvimi Anasayfada Görünsün Mü?", 3),
      s("send_participation_link", "İleti Gönderimi Sırasında Randevu Katılım Linki Gönderilsin Mi?", 3),
      s("rooms_enabled", "Oda İşlemleri Aktif Edilsin Mi?", 3),
      s("allow_same_time_booking", "Aynı Saate Randevu Alınsın Mı?", 3),
      s("admin_mobile_notify_approaching", "Yöneticiye Randevu Yaklaştığında Mobilden Bildirim Gönderilsin Mi?", 3),
      s("auto_whatsapp", "Otomatik WhatsApp", 3),
      s("calendar_staff_colors", "Takvimde personel için atanmış özel renkler kullanılsın mı?", 3),
      s("calendar_room_colors", "Takvimde oda için atanmış özel renkler kullanılsın mı?", 3),
      s("allow_duplicate_phone", "Aynı telefon numarası ile birden fazla müşteri kaydedilebilsin mi?", 3),
      row("birthday_discount_percent", "Müşteriler doğum günlerinde % kaç indirim kazansın?", 3, K::Number),
      row("whatsapp_integration", "WhatsApp Entegrasyonu", 3, K::TextChoice, ownTexts({"TNV", "Sarvel", "Manuel"})),
      row("payment_currency", "Ödeme işlemleri para birimi", 3, K::TextChoice, ownTexts({"TL", "USD", "EUR"})),

      s("online_auto_approve", "Online Randevu Otomatik Onaylansın Mı?", 4),
      s("online_bell_sound", "Online Randevu Geldiğinde Zil Sesi Çalsın Mı?", 4),
      s("online_show_price", "Online Randevu Ekranında Fiyat Gösterilsin Mi?", 4),
      s("online_want_to_use", "Online Randevu Kullanmak İstiyor Musunuz?", 4),
      s("online_appointments_active", "Online Randevular Aktif Edilsin Mi?", 4),
      s("online_sms_owner_on_request", "Online Randevu Talebi Oluştuğunda Şirket Sahibine SMS Gönderilsin Mi?", 4),
      s("online_wa_owner_on_request", "Online Randevu Talebi Oluştuğunda Şirket Sahibine WhatsApp Gönderilsin Mi?", 4),
      s("online_mail_staff_on_request", "Online Randevu Talebi Oluştuğunda Personele Mail Gönderilsin Mi?", 4),
      s("online_room_booking", "Odaya Randevu Alınabilsin Mi?", 4),
      row("online_booking_limit", "Online Randevu Limiti", 4, K::Number),
      s("online_show_full_staff_names", "Online Randevuda Personel İsimleri Tam Görünsün Mü?", 4),

      row("reminder_days", "Randevu Hatırlatma Süresi (Gün)", 5, K::IntChoice, days),
      row("tpl_wa_reminder", "Otomatik Randevu Hatırlatma WhatsApp Şablonu", 5, K::TemplateChoice),
      row("tpl_welcome", "Müşteri Hoş Geldin Şablonu", 5, K::TemplateChoice),
      row("tpl_sms_reminder", "Otomatik Randevu Hatırlatma SMS Şablonu", 5, K::TemplateChoice),
      row("tpl_debt_reminder", "Borç Hatırlatma Şablonu", 5, K::TemplateChoice),
      row("reminder_hours", "Randevu Hatırlatma Süresi (Saat)", 5, K::IntChoice, hours),
      row("tpl_appointment_created", "Randevu Oluşturuldu Şablonu", 5, K::TemplateChoice),
      row("tpl_reminder", "Hatırlatıcı Şablonu", 5, K::TemplateChoice),
      row("debt_reminder_days", "Borç Hatırlatma Süresi (Gün)", 5, K::IntChoice, days),

      s("currency_payment_enabled", "Döviz ile ödeme alma işlemi yapılsın mı?", 6),
      row("currencies", "", 6, K::CurrencyList),
  };
}

// The value may be something other than an object, so the loops over it check its type first.
const Json& currenciesOf(const Json& settings) { return json::member(settings, "currencies"); }

// Whole numbers only; blank keeps the default 0.
std::optional<qint64> typedWhole(const QString& typed) {
  const QString t = typed.trimmed();
  if (t.isEmpty()) return 0;
  // The typed text is wrapped as a JSON string to use the same integer reader as other values: "
  // 15 " is trimmed and reads as 15, while "abc" gives no value.
  return json::integer(Json(json::str(t)));
}

}  // namespace

const QStringList& companySettingsTabs() {
  static const QStringList tabs{
      QStringLiteral("Müşteri SMS Ayarları"),    QStringLiteral("Personel SMS Ayarları"),
      QStringLiteral("İleti Bildirim Ayarları"), QStringLiteral("Şirket Ayarları"),
      QStringLiteral("Online Randevu Ayarları"), QStringLiteral("İleti Şablon Ayarları"),
      QStringLiteral("Döviz Ayarları"),
  };
  return tabs;
}

const std::vector<SettingRow>& companySettingsRows() {
  // Built once and never changed, so references to its rows stay valid.
  static const std::vector<SettingRow> rows = buildRows();
  return rows;
}

QList<SettingChoice> dayItems(int count) {
  QList<SettingChoice> items;
  for (int i = 0; i < count; ++i) items.append({QString::number(i), QString::number(i)});
  return items;
}

bool CompanySettingsState::finishLoad(int load, const Json& reply) {
  // This test has to come before applyReply, which overwrites the map and the typed fields. If
  // load 2 starts before the reply of load 1 arrives, that reply is dropped here.
  if (!load_.isNewest(load)) return false;
  // applyReply refuses before it changes anything, so the previous form is still intact behind the
  // error.
  if (!applyReply(reply)) return load_.fail(load, ApiTexts::unreadable);
  return load_.finish(load, true);
}

bool CompanySettingsState::applyReply(const Json& reply) {
  const Json& settings = json::member(reply, "settings");
  if (!settings.is_object()) return false;
  // Past the only refusal, so changes may begin. The whole map is copied, including keys without a
  // row, because the save sends all of it back.
  settings_ = settings;
  // Starting again from the "Seçiniz" item keeps a second load from adding every template twice.
  templateItems_ = {{QString(), CompanySettingsTexts::noTemplate}};
  for (const Json& t : json::objects(reply, "templates")) {
    const QString code = json::text(t, "code");
    QString title = json::text(t, "title");
    // A template without a title is listed under its code, so its row is not blank.
    if (title.isEmpty()) title = code;
    templateItems_.append({code, title});
  }
  // rateText prefers a text it already holds, so without this clearing the old rates would hide
  // the newly loaded ones.
  rates_.clear();
  // The loop calls rateText only for its side effect: it creates the rate field of each currency
  // now, so beginSave finds a text even for a currency whose field was never asked for.
  const Json& currencies = currenciesOf(settings_);
  if (currencies.is_object())
    for (const auto& [code, entry] : currencies.items())
      if (entry.is_object()) rateText(json::qstr(code));
  // The field takes the loaded value as text, and "0" when the key is not present.
  birthdayDiscount = json::isPresent(settings_, "birthday_discount_percent")
                         ? json::text(settings_, "birthday_discount_percent") : QStringLiteral("0");
  bookingLimit = json::isPresent(settings_, "online_booking_limit") ? json::text(settings_, "online_booking_limit")
                                                                     : QStringLiteral("0");
  return true;
}

const QList<SettingChoice>& CompanySettingsState::items(const SettingRow& row) const {
  return row.kind == SettingKind::TemplateChoice ? templateItems_ : row.options;
}

bool CompanySettingsState::isOn(const char* key) const { return json::flag(settings_, key); }

// Assigning through the key also adds one that the reply did not have, and the next save then
// sends it.
void CompanySettingsState::setOn(const char* key, bool on) { settings_[key] = on; }

QString CompanySettingsState::shownChoice(const SettingRow& row) const {
  QString value = json::text(settings_, row.key);
  if (row.kind == SettingKind::IntChoice && !json::isPresent(settings_, row.key)) value = QStringLiteral("0");
  const auto& list = items(row);
  for (const auto& item : list)
    if (item.value == value) return value;
  // A stored value that no item has falls back in the display only. With reminder_days at 45 and
  // items "0" to "30", the drop-down shows "0" while the map keeps 45 until the user chooses.
  return list.isEmpty() ? QString() : list.first().value;
}

void CompanySettingsState::choose(const SettingRow& row, const QString& value) {
  // The row's kind decides the JSON type: choosing "7" for reminder_days stores the number 7,
  // choosing "USD" for payment_currency stores text.
  if (row.kind == SettingKind::IntChoice)
    settings_[row.key] = json::integer(Json(json::str(value))).value_or(0);
  else
    settings_[row.key] = json::str(value);
}

QString& CompanySettingsState::numberText(const char* key) {
  // The contents are compared, not the pointers. Any key other than the discount's gets the
  // booking limit field, so a third number row needs its own branch here.
  return qstrcmp(key, "birthday_discount_percent") == 0 ? birthdayDiscount : bookingLimit;
}

std::optional<QString> CompanySettingsState::refusedNumberName(const char* key) {
  if (qstrcmp(key, "birthday_discount_percent") == 0) return CompanySettingsTexts::discountName;
  return std::nullopt;
}

bool CompanySettingsState::numberReads(const char* key, const QString& text) {
  // Must agree with beginSave: "abc" does not read for the discount, but passes for the booking
  // limit, which beginSave then takes as 0.
  return !refusedNumberName(key) || typedWhole(text).has_value();
}

QString CompanySettingsState::rateName(const QString& currencyLabel) {
  return currencyLabel + CompanySettingsTexts::rateSuffix;
}

std::vector<CurrencyRow> CompanySettingsState::currencies() const {
  std::vector<CurrencyRow> rows;
  const Json& currencies = currenciesOf(settings_);
  if (!currencies.is_object()) return rows;
  for (const auto& [key, entry] : currencies.items()) {
    // Entries that are not objects get no row; beginSave leaves them as they are.
    if (!entry.is_object()) continue;
    const QString code = json::qstr(key);
    const QString name = json::text(entry, "name");
    const QString symbol = json::text(entry, "symbol");
    // Name "Euro" with symbol "€" gives "Euro (€)"; with both empty, code EUR gives "EUR (EUR)".
    rows.push_back({code,
                    (name.isEmpty() ? code : name) + QStringLiteral(" (") + (symbol.isEmpty() ? code : symbol) +
                        QLatin1Char(')'),
                    json::flag(entry, "enabled")});
  }
  return rows;
}

void CompanySettingsState::setCurrencyEnabled(const QString& code, bool on) {
  // With the key missing, this access inserts a null, which the next check turns away; beginSave
  // later puts an object in its place.
  Json& currencies = settings_["currencies"];
  if (!currencies.is_object()) return;
  // Looked up with find, since indexing would add an entry for an unknown code.
  auto it = currencies.find(json::str(code));
  if (it == currencies.end() || !it->is_object()) return;
  (*it)["enabled"] = on;
}

QString& CompanySettingsState::rateText(const QString& code) {
  for (auto& [c, text] : rates_)
    if (c == code) return text;
  const Json& entry = json::member(currenciesOf(settings_), json::str(code).c_str());
  // Appending can move the stored texts, so a reference returned earlier must not be kept across a
  // call with a new code. The search above keeps each code to one entry.
  rates_.append({code, json::isPresent(entry, "rate") ? json::text(entry, "rate") : QStringLiteral("0")});
  return rates_.last().second;
}

QString CompanySettingsState::rateRefreshNotice(const QString& code) {
  return code + QStringLiteral(" için otomatik kur yakında eklenecek");
}

// Works in two phases: every text is read first, and the map is written only once nothing can
// refuse any more.
CompanySettingsState::Save CompanySettingsState::beginSave() {
  const auto refuse = [](const QString& name) { return Save{std::nullopt, invalidNumberText(name)}; };
  const auto discount = typedWhole(birthdayDiscount);
  if (!discount) return refuse(CompanySettingsTexts::discountName);
  // A count: what does not read keeps the fallback 0.
  const qint64 limit = typedWhole(bookingLimit).value_or(0);

  // The rates go into a copy, so a refusal at the second currency does not leave the first one's
  // new rate in the map. A missing or malformed "currencies" becomes an empty object.
  Json updated = currenciesOf(settings_).is_object() ? currenciesOf(settings_) : Json::object();
  for (auto& [key, entry] : updated.items()) {
    if (!entry.is_object()) continue;
    const QString code = json::qstr(key);
    // Stands only when the currency has no rate field.
    double rate = 0.0;
    for (const auto& [c, text] : rates_) {
      if (c != code) continue;
      const TypedAmount typed = readTypedAmount(text);
      // Only this status refuses; with any other, the value the reader gives becomes the rate.
      if (typed.status == TypedAmount::Invalid) {
        // The refusal names the currency as its row does, for example "Euro (€) kuru"; the bare
        // code serves when no row matches.
        for (const auto& row : currencies())
          if (row.code == code) return refuse(rateName(row.label));
        return refuse(rateName(code));
      }
      rate = typed.value;
    }
    entry["rate"] = rate;
  }

  // From here on nothing refuses, so the three writes always happen together. Discount and limit
  // are stored as numbers even if they were loaded as text.
  settings_["birthday_discount_percent"] = *discount;
  settings_["online_booking_limit"] = limit;
  settings_["currencies"] = std::move(updated);
  // The double braces make an object with the one key "settings". The body holds a copy of the
  // map, so edits made while the request runs do not reach it.
  return Save{Json{{"settings", settings_}}, QString()};
}
