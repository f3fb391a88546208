/*
 * Writes customer groups, surveys and message templates for the two demo firms. Groups and
 * templates are plain inserts made here, while surveys are held as JSON text, parsed and passed to
 * addSurvey. Only the two firm ids are needed, so nothing here looks up rows of the other area
 * seeders. The salon also gets an inactive one of each kind.
 */
#include "seed/seed.h"

#include "routes/surveys.h"
#include "store/database.h"

namespace tenvalo::server {

namespace {

void addGroup(Database& db, qint64 firmId, const QString& name, bool active) {
  db.insert(QStringLiteral("INSERT INTO customer_groups (firm_id, name, is_active) VALUES (:firm, :name, :active)"),
            {{":firm", firmId}, {":name", name}, {":active", active ? 1 : 0}});
}

// The type is a plain ASCII key such as "bulk_sms", so fromLatin1 converts it without loss. Title
// and body arrive as QString because they hold letters such as ş and ğ, which Latin-1 lacks.
void addTemplate(Database& db, qint64 firmId, const char* type, const QString& title, const QString& body,
                 bool active) {
  // The body is bound as a value and stored with its {Ad} style fields unfilled.
  db.insert(QStringLiteral("INSERT INTO message_templates (firm_id, message_type, title, body, is_active)"
                           " VALUES (:firm, :type, :title, :body, :active)"),
            {{":firm", firmId},
             {":type", QString::fromLatin1(type)},
             {":title", title},
             {":body", body},
             {":active", active ? 1 : 0}});
}

// A survey as the editor would have sent it.
const char* const salonSurveys[] = {
    R"({"title":"Hizmet Sonrası Memnuniyet","description":"Randevudan sonra gönderilen kısa anket","sort_order":1,
        "is_active":1,"questions":[
      {"question_text":"Aldığınız hizmetten memnun kaldınız mı?","sort_order":1,"question_type":"satisfaction",
       "answer_type":"choice","is_required":1,"options":[
         {"label":"Çok memnun kaldım","sort_order":1,"points":10},{"label":"Memnun kaldım","sort_order":2,"points":7.5},
         {"label":"Kararsızım","sort_order":3,"points":5},{"label":"Memnun kalmadım","sort_order":4,"points":0}]},
      {"question_text":"Personelimizi 1 ile 5 arasında puanlar mısınız?","sort_order":2,"question_type":"service",
       "answer_type":"rating","is_required":0,"options":[]},
      {"question_text":"Eklemek istedikleriniz","sort_order":3,"question_type":"general","answer_type":"text",
       "is_required":0,"options":[]}]})",
    R"({"title":"Salon Ortamı","description":null,"sort_order":2,"is_active":1,"questions":[
      {"question_text":"Salonumuzu temiz buldunuz mu?","sort_order":1,"question_type":"general","answer_type":"choice",
       "is_required":1,"options":[{"label":"Evet","sort_order":1,"points":1},{"label":"Hayır","sort_order":2,
       "points":null}]},
      {"question_text":"Bekleme süreniz nasıldı?","sort_order":2,"question_type":"satisfaction","answer_type":"choice",
       "is_required":0,"options":[{"label":"Kısa","sort_order":1,"points":3},{"label":"Makul","sort_order":2,
       "points":2},{"label":"Uzun","sort_order":3,"points":1}]}]})",
    R"({"title":"Yaz Kampanyası Geri Bildirimi","description":"Geçen yazın kampanyası","sort_order":3,"is_active":0,
        "questions":[{"question_text":"Kampanyadan nasıl haberdar oldunuz?","sort_order":1,"question_type":"general",
        "answer_type":"text","is_required":0,"options":[]}]})",
};

}  // namespace

void seedCustomerCareDemo(Database& db, qint64 salonId, qint64 clinicId) {
  addGroup(db, salonId, QStringLiteral("Sadık Müşteriler"), true);
  addGroup(db, salonId, QStringLiteral("Gelin Paketi"), true);
  addGroup(db, salonId, QStringLiteral("Eski Müşteriler"), false);
  addGroup(db, clinicId, QStringLiteral("Kontrol Hastaları"), true);

  // Each text is parsed on its own, and malformed JSON throws out of the seeding. Together the
  // three cover choices with fractional points (7.5) and with null points, rating and text
  // questions with an empty option list, and an inactive survey, so an edit should keep those
  // cases.
  for (const char* survey : salonSurveys) addSurvey(db, salonId, ordered_json::parse(survey));
  // A much shorter document: it leaves out the sort orders, the flags and the question and answer
  // types, and its second option has no points key at all, where a salon survey writes null.
  addSurvey(db, clinicId, ordered_json::parse(R"({"title":"Muayene Sonrası","questions":[
      {"question_text":"Doktorunuzdan memnun musunuz?","options":[{"label":"Evet","points":1},{"label":"Hayır"}]}]})"));

  // One template for each of seven message types follows, the last of them inactive. The percent
  // sign stands before the number, as Turkish writes it; no arg() is applied to the text here, so
  // %20 is not taken for a place marker.
  addTemplate(
      db, salonId, "bulk_sms", QStringLiteral("Kampanya Duyurusu"),
      QStringLiteral("Merhaba {Ad}, bu ay tüm bakım hizmetlerinde %20 indirim {İşletme Adı}'nda sizi bekliyor."), true);
  addTemplate(db, salonId, "bulk_whatsapp", QStringLiteral("Yeni Sezon"),
              QStringLiteral("Sayın {Ad} {Soyad}, yeni sezon hizmetlerimizi görmek için bizi ziyaret edin. {Konum}"),
              true);
  addTemplate(db, salonId, "appointment", QStringLiteral("Randevu Onayı"),
              QStringLiteral("Merhaba {Ad}, randevunuz oluşturuldu. {İşletme Adı}"), true);
  addTemplate(db, salonId, "welcome", QStringLiteral("Hoş Geldiniz"),
              QStringLiteral("{Ad}, {İşletme Adı} ailesine hoş geldiniz!"), true);
  addTemplate(db, salonId, "reminder", QStringLiteral("Randevu Hatırlatma"),
              QStringLiteral("Merhaba {Ad}, yarınki randevunuzu hatırlatırız."), true);
  addTemplate(db, salonId, "debt", QStringLiteral("Bakiye Hatırlatma"),
              QStringLiteral("Sayın {Ad} {Soyad}, {Bakiye} tutarında ödenmemiş bakiyeniz bulunmaktadır."), true);
  addTemplate(db, salonId, "other", QStringLiteral("Bayram Tebriği"),
              QStringLiteral("{Ad}, bayramınızı kutlarız. {İşletme Adı}"), false);
  // Shares its type with one of the salon's templates; the firm id keeps the two apart.
  addTemplate(db, clinicId, "reminder", QStringLiteral("Kontrol Hatırlatma"),
              QStringLiteral("Sayın {Soyad}, kontrol randevunuzu hatırlatırız."), true);
}

}  // namespace tenvalo::server
