/*
 * Writes demo rows for two firms, a salon and a clinic: company settings, firm details, support
 * tickets and channels, reviews, gallery pictures and integrations. One function runs every step,
 * and the helpers above it each turn their arguments into one INSERT with bound values. The
 * salon's message templates must be in place first, because the settings text embeds the id of
 * one. The inserts are unconditional, so a second run does not update the earlier rows.
 */
#include "seed/seed.h"

#include "store/database.h"

namespace tenvalo::server {

namespace {

// Switches stored the ways older clients left them (true, 1, 0, the text "1", missing), a key no
// page knows, and the currencies in the order the business set them up, one without its symbol.
QString salonSettings(qint64 welcomeTemplate) {
  // The adjacent raw strings join into one JSON text, so the commas between keys must sit inside
  // the pieces. arg() puts the id in place of %1, within quotes: id 7 gives "tpl_welcome":"7", a
  // text and not a number. Another percent sign followed by a digit would count as a marker too.
  return QStringLiteral(
             R"({"sms_customer_welcome":true,"sms_customer_appointment_created":1,)"
             R"("sms_customer_appointment_cancelled":0,"sms_customer_appointment_updated":"1",)"
             R"("sms_staff_appointment_created":false,"wa_owner_appointment_created":true,)"
             R"("admin_can_book":1,"auto_sms":true,"calendar_on_homepage":true,"allow_same_time_booking":false,)"
             R"("birthday_discount_percent":10,"whatsapp_integration":"TNV","payment_currency":"TL",)"
             R"("online_auto_approve":false,"online_want_to_use":true,"online_appointments_active":1,)"
             R"("online_booking_limit":0,"reminder_days":1,"reminder_hours":3,"debt_reminder_days":7,)"
             R"("tpl_welcome":"%1","tpl_reminder":"9999","currency_payment_enabled":true,)"
             R"("sms_sender_title":"DEMOSALON","currencies":{)"
             R"("USD":{"name":"Amerikan Doları","symbol":"$","enabled":true,"rate":32.45},)"
             R"("EUR":{"name":"Euro","symbol":"€","enabled":1,"rate":35.1,"source":"manuel"},)"
             R"("GBP":{"name":"İngiliz Sterlini","enabled":false,"rate":41}}})")
      .arg(welcomeTemplate);
}

// Monday to Friday 09:00 to 19:00, a short Saturday, Sunday closed as the number 1, and a key of a
// day no page shows.
const char* const salonHours =
    R"({"1":{"open":"09:00","close":"19:00","closed":false},"2":{"open":"09:00","close":"19:00","closed":false},)"
    R"("3":{"open":"09:00","close":"19:00","closed":false},"4":{"open":"09:00","close":"19:00","closed":false},)"
    R"("5":{"open":"09:00","close":"20:00","closed":false},"6":{"open":"10:00","close":"16:00","closed":false},)"
    R"("7":{"open":"09:00","close":"19:00","closed":1},"holiday":{"note":"Bayramlarda kapalı"}})";

// The date is counted back from the moment of seeding. daysAgo must be zero or more: 20 becomes
// the modifier "-20 days", while a negative number would give two minus signs, which SQLite does
// not accept.
void addTicket(Database& db, qint64 firmId, const QString& subject, const QString& message, const char* status,
               int daysAgo) {
  // SQLite applies the modifiers from left to right: first the change to local time, then the step
  // back by whole days, which keeps the local hour.
  db.insert(QStringLiteral("INSERT INTO support_tickets (firm_id, subject, message, status, created_at)"
                           " VALUES (:firm, :subject, :message, :status,"
                           " strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime', :shift))"),
            {{":firm", firmId},
             {":subject", subject},
             {":message", message},
             {":status", QString::fromLatin1(status)},
             {":shift", QStringLiteral("-%1 days").arg(daysAgo)}});
}

// The place in the list is the caller's to give through sort_order; it does not follow from the
// order of the inserts.
void addChannel(Database& db, qint64 firmId, int order, const char* code, const QString& title,
                const QString& subtitle, const QString& url) {
  db.insert(QStringLiteral("INSERT INTO support_channels (firm_id, sort_order, code, title, subtitle, url)"
                           " VALUES (:firm, :order, :code, :title, :subtitle, :url)"),
            {{":firm", firmId},
             {":order", order},
             {":code", QString::fromLatin1(code)},
             {":title", title},
             {":subtitle", subtitle},
             {":url", url}});
}

// rating is stored as given, without a range check, and the date is shifted back the same way as a
// ticket's.
void addReview(Database& db, qint64 firmId, const QString& name, const QString& comment, int rating, bool approved,
               int daysAgo) {
  db.insert(QStringLiteral("INSERT INTO online_reviews (firm_id, customer_name, comment, rating, is_approved, created_at)"
                           " VALUES (:firm, :name, :comment, :rating, :approved,"
                           " strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime', :shift))"),
            {{":firm", firmId},
             {":name", name},
             {":comment", comment},
             {":rating", rating},
             {":approved", approved ? 1 : 0},
             {":shift", QStringLiteral("-%1 days").arg(daysAgo)}});
}

// title is a QVariant so that a picture can go in without one: a default-made QVariant holds no
// value, which differs from an empty text.
void addPicture(Database& db, qint64 firmId, const QVariant& title, const QString& url) {
  db.insert(QStringLiteral("INSERT INTO online_gallery (firm_id, title, image_url) VALUES (:firm, :title, :url)"),
            {{":firm", firmId}, {":title", title}, {":url", url}});
}

// enabled and status fill separate columns and neither is derived from the other, so the caller
// must keep the pair in step. config is JSON text stored unparsed, and is read as UTF-8, unlike
// the plain codes.
void addIntegration(Database& db, qint64 firmId, const char* category, const char* code, const QString& name,
                    bool enabled, const char* status, const char* config) {
  db.insert(QStringLiteral("INSERT INTO integrations (firm_id, category, provider_code, provider_name, is_enabled,"
                           " status, config) VALUES (:firm, :category, :code, :name, :enabled, :status, :config)"),
            {{":firm", firmId},
             {":category", QString::fromLatin1(category)},
             {":code", QString::fromLatin1(code)},
             {":name", name},
             {":enabled", enabled ? 1 : 0},
             {":status", QString::fromLatin1(status)},
             {":config", QString::fromUtf8(config)}});
}

}  // namespace

// The salon's row in firms must exist already: the UPDATE below changes no row for an id it does
// not find.
void seedSettingsDemo(Database& db, qint64 salonId, qint64 clinicId) {
  // MIN over no matching rows still yields one row, holding NULL, which toLongLong() turns into 0.
  // With active welcome templates 4 and 9 the settings name 4; an inactive one is passed over even
  // if its id is lower.
  const auto welcome = db.first(QStringLiteral("SELECT MIN(id) FROM message_templates WHERE firm_id = :firm"
                                               " AND message_type = 'welcome' AND is_active = 1"),
                                {{":firm", salonId}});
  db.insert(QStringLiteral("INSERT INTO company_settings (firm_id, settings) VALUES (:firm, :settings)"),
            {{":firm", salonId}, {":settings", salonSettings(welcome ? welcome->value(0).toLongLong() : 0)}});

  // The salon's address and phone stay empty: the home page's first set-up step waits for them.
  db.exec(QStringLiteral("UPDATE firms SET email = 'iletisim@demosalon.local', business_field = 'Kuaför',"
                         " tax_office = 'Kadıköy', tax_number = '1234567890', district = 'Kadıköy',"
                         " neighborhood = 'Moda', description = 'Saç, cilt ve tırnak bakımı.',"
                         " instagram_url = 'https://instagram.com/demosalon', working_hours = :hours"
                         " WHERE id = :firm"),
          {{":firm", salonId}, {":hours", QString::fromUtf8(salonHours)}});

  addTicket(db, salonId, QStringLiteral("Yazıcı bağlantısı"), QStringLiteral("Fiş yazıcısı bağlanmıyor, yardım eder misiniz?"),
            "closed", 20);
  // The message holds a line break and an apostrophe; as a bound value it needs no escaping in the
  // SQL.
  addTicket(db, salonId, QStringLiteral("SMS gönderimi"),
            QStringLiteral("Hatırlatma SMS'leri dün akşam gitmedi.\nKontrol edebilir misiniz?"), "open", 2);
  addTicket(db, clinicId, QStringLiteral("Fatura adresi"), QStringLiteral("Fatura adresimizi güncellemek istiyoruz."),
            "answered", 5);

  // The salon lists no channel, so its page shows the built-in ones; the clinic has its own, of
  // which only the web address opens: the others are copied.
  addChannel(db, clinicId, 1, "web", QStringLiteral("Yardım Merkezi"), QStringLiteral("Sık sorulan sorular"),
             QStringLiteral("https://yardim.tenvalo.local/ara?konu=randevu&dil=tr"));
  addChannel(db, clinicId, 2, "email", QStringLiteral("E-posta"), QStringLiteral("Bize yazın"),
             QStringLiteral("mailto:destek@tenvalo.local"));
  addChannel(db, clinicId, 3, "files", QStringLiteral("Kılavuzlar"), QStringLiteral("Kullanım kılavuzları"),
             QStringLiteral("ftp://dosya.tenvalo.local/kilavuz.pdf"));

  // Reviews of both kinds; pictures kept by their path on this server, one of a name it has no
  // picture for, so the page's broken-image box can be seen.
  addReview(db, salonId, QStringLiteral("Merve Aksoy"), QStringLiteral("Saç kesimi harikaydı, çok teşekkürler."), 5, true, 9);
  addReview(db, salonId, QStringLiteral("Zeynep Kara"), QStringLiteral("Güler yüzlü ekip."), 4, true, 4);
  // The only unapproved review here: the salon's approved ratings 5 and 4 average 4.5, while
  // counting this 3 as well gives 4.0, so the two ways of counting can be told apart.
  addReview(db, salonId, QStringLiteral("Elif Demir"), QStringLiteral("Biraz bekledim ama sonuç güzel."), 3, false, 1);
  addReview(db, clinicId, QStringLiteral("Burak Yıldız"), QStringLiteral("İlgili doktorlar."), 5, true, 3);
  // The paths name no host or port, since the server's port is an option and a full address stored
  // here would stop matching when it changes.
  addPicture(db, salonId, QStringLiteral("Salon"), QStringLiteral("/media/gallery/salon.bmp"));
  addPicture(db, salonId, QVariant(), QStringLiteral("/media/gallery/bakim.bmp"));
  addPicture(db, salonId, QStringLiteral("Kırık görsel"), QStringLiteral("/media/gallery/yok.bmp"));

  // The salon's WhatsApp is set up and it keeps an accounting service of its own; both hold secrets.
  addIntegration(db, salonId, "messaging", "whatsapp", QStringLiteral("WhatsApp Business"), true, "active",
                 R"({"phone_number_id":"1029384756","access_token":"wa-token-7f3a91c2"})");
  // Switched off, yet with its config filled in: a passive row can still carry stored credentials.
  addIntegration(db, salonId, "accounting", "muhasebe_pro", QStringLiteral("Muhasebe Pro"), false, "passive",
                 R"({"api_url":"https://api.muhasebepro.local","api_key":"muh-key-55e0b7","username":"salon",)"
                 R"("password":"muh-pass-19dd2a"})");
}

}  // namespace tenvalo::server
