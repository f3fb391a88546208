// Every route that takes a body, read from the router, against its valid body and that body
// broken one member at a time: the answer is the envelope with success, or a refusal with a 4xx
// and a message, never a fault of the server; and the server keeps answering.
#include "support/runner/test_main.h"
#include "support/stand_in_test.h"

#include <store/database.h>

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <functional>

using nlohmann::ordered_json;
using namespace tenvalo::server;

// Named, not anonymous: the unity build puts this file together with others.
namespace route_bodies {

// A valid body of a route. A route that takes a body (POST, PUT, PATCH under /api) needs at least
// one here, or the test fails: a new route adds its sample as it is added.
//  - route: as the router lists it;
//  - record: for a route with <id>, the query of the salon's (:firm) record called;
//  - user: who calls it (the salon's owner unless named);
//  - body: JSON text, in which <n> is a number new for each request, <slot> and <slot-end> an hour
//    on a day of its own (so no two bookings or blocks of the run meet), <reset-token> a live link
//    of the support user's password reset.
struct Sample {
  // Method and path with one space between them. The test splits the text there to send the
  // request, and the whole of it must equal routeName() of a listed route.
  const char* route;
  // Must give one value that is not null. It runs when the sample's turn comes, so it can also
  // find records made by samples before it.
  const char* record;
  const char* user;
  // Parsed as JSON before the markers are filled in, so a marker has to stand inside a string:
  // "M-<n>" works, a bare <n> as a number would not parse.
  const char* body;
};

// Shared by the create and the update route, so both are held to the same members.
constexpr const char* customerBody =
    R"({"full_name":"Deniz Ak","phone":"0532 700 00 01","identity_no":"12345678901","customer_code":"M-<n>",)"
    R"("email":"deniz@example.com","gender":"female","city":"İstanbul","district":"Kadıköy",)"
    R"("tax_office":"Kadıköy","tax_number":"1234567890","address":"Moda Cd. 1","notes":"Kısa not",)"
    R"("private_notes":"Gizli not","notify_sms":true,"notify_whatsapp":false,"notify_email":true,)"
    R"("notify_special_days":false,"is_active":true,"form_schema":[]})";
constexpr const char* bookingBody =
    R"({"customer_id":1,"staff_id":1,"service_id":1,"starts_at":"<slot>","duration_minutes":45,"price":350,)"
    R"("status":"pending","source":"panel","billing_type":"single","notes":"İlk ziyaret"})";
// The customer is an object inside the body, which makes the test also break members one level
// down, such as new_customer.full_name.
constexpr const char* newCustomerBookingBody =
    R"({"new_customer":{"full_name":"Nazlı Er","phone":"0532 700 00 02"},"staff_id":1,"service_id":1,)"
    R"("starts_at":"<slot>","status":"confirmed"})";
// The deepest sample: options in a question in a list, so each member on all three levels is
// broken in turn.
constexpr const char* surveyBody =
    R"({"title":"Memnuniyet <n>","description":"Ziyaret sonrası","sort_order":2,"is_active":true,"questions":[)"
    R"({"question_text":"Hizmetten memnun kaldınız mı?","sort_order":1,"question_type":"general",)"
    R"("answer_type":"choice","is_required":true,"options":[{"label":"Evet","sort_order":1,"points":5}]}]})";
constexpr const char* templateBody =
    R"({"message_type":"welcome","title":"Hoş geldiniz <n>","body":"Aramıza hoş geldiniz","is_active":true})";
// One line with a staff member and one with null for it, as a product may be sold by nobody. A
// null value is replaced by a value of each JSON type in the table of otherTypes().
constexpr const char* saleBody =
    R"({"customer_id":1,"notes":"Direkt kasa satışı · 06.01.2031","items":[{"item_type":"service","ref_id":1,)"
    R"("name":"Kadın Saç Kesimi","qty":1,"unit_price":350,"staff_id":1},{"item_type":"product","ref_id":4,)"
    R"("name":"Kırmızı Oje","qty":1,"unit_price":90.5,"staff_id":null}]})";
// Used by brands, product categories and warehouses alike, so a member that only one of them takes
// needs a body of its own.
constexpr const char* stockBody = R"({"name":"Kayıt <n>","is_active":true})";
constexpr const char* supplierBody =
    R"({"name":"Tedarikçi <n>","email":"satis@example.com","phone":"+90 212 555 00 00","is_active":true})";

constexpr const char* serviceBody =
    R"({"category_id":3,"name":"Hizmet <n>","duration_minutes":45,"price":350.5,"vat_rate":20,"vat_included":1,)"
    R"("online_bookable":1,"staff_ids":[1,2],"remind_customer":1,"remind_staff":0,"remind_hours_before":24,)"
    R"("remind_message_customer":"Sayın {customer_name}","remind_message_staff":"Randevu","is_active":1})";
// Mixes forms on purpose of coverage: one commission is text and two are numbers, the work days
// are text, and the email is null. The valid body must be accepted with all of them.
constexpr const char* staffBody =
    R"({"full_name":"Personel <n>","phone":"+90 532 700 10 10","email":null,"identity_no":"12345678901",)"
    R"("birth_date":"1990-05-04","gender":"female","role":"staff","title":"Uzman","job_description":"Saç",)"
    R"("color":"#42a5f5","salary":15000.5,"commission_service":"10","commission_product":0,"commission_package":0,)"
    R"("work_days":["1","2","3"],"work_start":"09:00:00","work_end":"19:00:00","is_active":1,)"
    R"("can_take_appointments":1,"service_ids":[1,2]})";
constexpr const char* productBody =
    R"({"name":"Ürün <n>","barcode":"869<n>","sku":"SKU-<n>","unit":"adet","min_stock":2,"sale_price":120,)"
    R"("purchase_price":60.5,"vat_rate":20,"currency":"TL","is_active":1,"purchase_vat_included":0,)"
    R"("sale_vat_included":1,"brand_id":1,"supplier_id":1,"category_id":1,"category":"Saç Bakımı","stock_qty":5})";
// Names its services twice, as plain ids and as objects with a session count; only the objects are
// entered to break their members one by one.
constexpr const char* packageBody =
    R"({"name":"Paket <n>","description":"Hediye seans","is_active":1,"price":1250.5,"session_count":6,)"
    R"("validity_days":120,"service_id":6,"service_ids":[6,4],)"
    R"("services":[{"service_id":6,"session_count":6},{"service_id":4,"session_count":1}]})";

constexpr const char* reviewBody =
    R"({"customer_name":"Ada Er","comment":"Çok iyi","rating":5,"is_approved":1,"is_active":1})";
// The marker occurs twice in this body; both places get the same number, since the replacement
// covers every occurrence.
constexpr const char* pictureBody = "{\"title\":\"Salon <n>\",\"image_url\":\"https://resim.example.com/<n>.png\",\"is_active\":1}";

// Sent from top to bottom against one server and one database, so a sample meets what those before
// it left behind. A route may have several samples, one for each shape of body it accepts. The
// password change is made as kuzey, which leaves the demo user's password as the login sample and
// the other requests need it.
const Sample samples[] = {
    {"POST /api/auth/login", nullptr, nullptr, R"({"username":"demo","password":"demo12345"})"},
    {"POST /api/auth/logout", nullptr, nullptr, "{}"},
    {"POST /api/password-reset/request", nullptr, nullptr, R"({"email":"destek@tenvalo.local"})"},
    {"POST /api/password-reset/complete", nullptr, nullptr,
     R"({"token":"<reset-token>","password":"yepyeni-sifre-42"})"},
    {"POST /api/auth/change-password", nullptr, "kuzey",
     R"({"current_password":"demo12345","new_password":"baska-sifre-<n>"})"},
    {"PUT /api/auth/profile", nullptr, nullptr,
     R"({"full_name":"Ayşe Yılmaz","email":"demo@tenvalo.local","phone":"0532 000 00 01"})"},
    {"POST /api/customers", nullptr, nullptr, customerBody},
    {"POST /api/customers", nullptr, nullptr, R"({"full_name":"Satış Müşterisi","phone":"0532 700 00 03"})"},
    {"PUT /api/customers/<id>", "SELECT MIN(id) FROM customers WHERE firm_id = :firm", nullptr, customerBody},
    {"POST /api/appointments", nullptr, nullptr, bookingBody},
    {"POST /api/appointments", nullptr, nullptr, newCustomerBookingBody},
    {"PUT /api/appointments/<id>", "SELECT MIN(id) FROM appointments WHERE firm_id = :firm", nullptr,
     R"({"staff_id":1,"starts_at":"<slot>","service_id":1,"price":300,"notes":"Taşındı"})"},
    {"POST /api/appointments/<id>/confirm",
     "SELECT MIN(id) FROM appointments WHERE firm_id = :firm AND status = 'pending'", nullptr, "{}"},
    {"PATCH /api/appointments/<id>/status", "SELECT MIN(id) FROM appointments WHERE firm_id = :firm", nullptr,
     R"({"status":"confirmed"})"},
    {"POST /api/calendar-blocks", nullptr, nullptr,
     R"({"staff_id":1,"starts_at":"<slot>","ends_at":"<slot-end>","reason":"Eğitim"})"},
    {"POST /api/calendar-blocks", nullptr, nullptr,
     R"({"staff_id":null,"starts_at":"<slot>","ends_at":"<slot-end>","reason":"Tadilat"})"},
    {"POST /api/notes", nullptr, nullptr, R"({"title":"Tedarik","body":"Şampuan siparişi"})"},
    {"PUT /api/notes/<id>", "SELECT MIN(id) FROM notes WHERE firm_id = :firm", nullptr,
     R"({"title":"Tedarik","body":"Şampuan geldi"})"},
    {"POST /api/onboarding", nullptr, nullptr, "{}"},
    {"POST /api/customer-groups", nullptr, nullptr, R"({"name":"Grup <n>","is_active":true})"},
    {"PUT /api/customer-groups/<id>", "SELECT MIN(id) FROM customer_groups WHERE firm_id = :firm", nullptr,
     R"({"name":"Grup <n>","is_active":true})"},
    {"POST /api/surveys", nullptr, nullptr, surveyBody},
    {"PUT /api/surveys/<id>", "SELECT MIN(id) FROM surveys WHERE firm_id = :firm", nullptr, surveyBody},
    {"POST /api/sms-templates", nullptr, nullptr, templateBody},
    {"PUT /api/sms-templates/<id>", "SELECT MIN(id) FROM message_templates WHERE firm_id = :firm", nullptr,
     templateBody},
    {"POST /api/bulk-messages", nullptr, nullptr,
     R"({"channel":"sms","title":"Kampanya","body":"Bu hafta indirim var","customer_ids":[1,8]})"},
    {"POST /api/bulk-messages", nullptr, nullptr,
     R"({"template_id":null,"title":"Merhaba {Ad}","body":"{customer_name}: {Bakiye}","channel":"whatsapp",)"
     R"("customer_ids":[1]})"},
    {"POST /api/brands", nullptr, nullptr, stockBody},
    {"PUT /api/brands/<id>", "SELECT MIN(id) FROM brands WHERE firm_id = :firm", nullptr, stockBody},
    {"POST /api/product-categories", nullptr, nullptr, stockBody},
    {"PUT /api/product-categories/<id>", "SELECT MIN(id) FROM product_categories WHERE firm_id = :firm", nullptr,
     stockBody},
    {"POST /api/warehouses", nullptr, nullptr, stockBody},
    {"PUT /api/warehouses/<id>", "SELECT MIN(id) FROM warehouses WHERE firm_id = :firm", nullptr, stockBody},
    {"POST /api/suppliers", nullptr, nullptr, supplierBody},
    {"PUT /api/suppliers/<id>", "SELECT MIN(id) FROM suppliers WHERE firm_id = :firm", nullptr, supplierBody},
    {"POST /api/services/categories", nullptr, nullptr, R"({"name":"Kategori <n>","parent_id":1})"},
    {"PUT /api/services/categories/<id>",
     "SELECT MIN(id) FROM service_categories WHERE firm_id = :firm AND parent_id IS NOT NULL", nullptr,
     R"({"name":"Alt <n>","parent_id":1})"},
    {"POST /api/services", nullptr, nullptr, serviceBody},
    {"PUT /api/services/<id>", "SELECT MIN(id) FROM services WHERE firm_id = :firm", nullptr, serviceBody},
    {"POST /api/services/templates", nullptr, nullptr,
     R"({"sector":"Kuaför","items":[{"key":"kuafor-balyaj","name":"Balyaj <n>","duration_minutes":150,"price":1250}]})"},
    {"POST /api/staff", nullptr, nullptr, staffBody},
    {"PUT /api/staff/<id>", "SELECT MIN(id) FROM staff WHERE firm_id = :firm", nullptr, staffBody},
    {"POST /api/products", nullptr, nullptr, productBody},
    {"PUT /api/products/<id>", "SELECT MIN(id) FROM products WHERE firm_id = :firm", nullptr, productBody},
    {"POST /api/products/<id>/stock", "SELECT MIN(id) FROM products WHERE firm_id = :firm", nullptr,
     R"({"type":"in","qty":2.5,"note":"Sayım"})"},
    {"POST /api/packages", nullptr, nullptr, packageBody},
    {"PUT /api/packages/<id>", "SELECT MAX(id) FROM packages WHERE firm_id = :firm", nullptr, packageBody},
    {"PUT /api/company-settings", nullptr, nullptr,
     R"({"settings":{"auto_sms":true,"birthday_discount_percent":10,"tpl_welcome":"4",)"
     R"("currencies":{"USD":{"name":"Dolar","symbol":"$","enabled":true,"rate":32.5}}}})"},
    {"PUT /api/firms/<id>", "SELECT :firm", nullptr,
     R"({"name":"Demo Güzellik Salonu","email":"iletisim@demosalon.local","phone":"216 000 00 00",)"
     R"("business_field":"Kuaför","city":"İstanbul","district":"Kadıköy","neighborhood":"Moda",)"
     R"("tax_office":"Kadıköy","tax_number":"1234567890","address":"Moda Cd. 1","description":"Bakım",)"
     R"("facebook_url":"","instagram_url":"","twitter_url":"","export_text":"Metin","logo":null,)"
     R"("working_hours":{"1":{"open":"09:00","close":"19:00","closed":false}}})"},
    {"POST /api/support", nullptr, nullptr, R"({"subject":"Talep <n>","message":"Yardım gerekiyor"})"},
    {"PUT /api/support/<id>", "SELECT MIN(id) FROM support_tickets WHERE firm_id = :firm", nullptr,
     R"({"status":"closed"})"},
    {"POST /api/invoices", nullptr, nullptr, saleBody},
    {"POST /api/invoices", nullptr, nullptr,
     R"({"notes":"Perakende ürün satışı","items":[{"item_type":"product","ref_id":1,"name":"Şampuan","qty":2,)"
     R"("unit_price":"450.005"}]})"},
    {"POST /api/invoices/<id>/pay", "SELECT MIN(id) FROM invoices WHERE firm_id = :firm AND status = 'open'", nullptr,
     R"({"method":"cash"})"},
    {"POST /api/invoices/<id>/refund",
     "SELECT MIN(id) FROM invoices WHERE firm_id = :firm AND status IN ('paid', 'partial')", nullptr,
     R"({"reason":"Ürün iade edildi","method":"card","return_stock":true,"confirmed_return":true})"},
    {"PUT /api/online-booking/settings", nullptr, nullptr,
     R"({"online_booking_enabled":1,"require_booking_approval":0})"},
    {"POST /api/online-booking/reviews", nullptr, nullptr, reviewBody},
    {"PUT /api/online-booking/reviews/<id>", "SELECT MIN(id) FROM online_reviews WHERE firm_id = :firm", nullptr,
     reviewBody},
    {"POST /api/online-booking/gallery", nullptr, nullptr, pictureBody},
    {"PUT /api/online-booking/gallery/<id>", "SELECT MIN(id) FROM online_gallery WHERE firm_id = :firm", nullptr,
     pictureBody},
    {"PUT /api/integrations", nullptr, nullptr,
     R"({"category":"accounting","provider_code":"kayit_<n>","provider_name":"Kayıt <n>","is_enabled":1,)"
     R"("status":"active","config":{"api_url":"adres","api_key":"anahtar","username":"u","password":"p"}})"},
};

bool takesBody(const Router::Route& route) {
  using Method = Router::Method;
  // value(0) yields an empty string for a route without segments, where indexing would be out of
  // range. Routes outside /api, and methods such as GET and DELETE, need no sample.
  return (route.method == Method::Post || route.method == Method::Put || route.method == Method::Patch) &&
         route.segments.value(0) == QLatin1String("api");
}

// One body to send and what was done to the sample to get it.
struct Variant {
  // Appears in the failure message, and the text "the valid body" is also how the test recognises
  // the one variant that has to succeed. Changing that wording in variantsOf() alone would switch
  // the check off.
  QString mutation;
  // Still holds the markers; they are filled in just before sending.
  QByteArray body;
};

// Values of every JSON type but that of value (null has its own mutation).
std::vector<std::pair<const char*, ordered_json>> otherTypes(const ordered_json& value) {
  // The labels are what the failure message shows. The text has a letter outside ASCII, so
  // refusals are also tried with UTF-8 input.
  const std::vector<std::pair<const char*, ordered_json>> all = {{"true", true},
                                                                 {"7", 7},
                                                                 {"2.5", 2.5},
                                                                 {"\"yazı\"", "yazı"},
                                                                 {"[]", ordered_json::array()},
                                                                 {"{}", ordered_json::object()}};
  std::vector<std::pair<const char*, ordered_json>> out;
  for (const auto& [label, other] : all) {
    // The library keeps whole and fractional numbers as different types, so they are put together
    // by hand here. For 350 this leaves true, the text, the list and the object; for a string,
    // five values; for null, all six.
    const bool sameKind = other.type() == value.type() || (other.is_number() && value.is_number());
    if (!sameKind) out.emplace_back(label, other);
  }
  return out;
}

// The members of the object at `at` and of the objects inside it, also in lists, by their paths
// ("new_customer.full_name", "questions.0.options.0.label").
void mutateMembers(const ordered_json& whole, const ordered_json::json_pointer& at, std::vector<Variant>& out) {
  // A reference into whole, which is never changed: every mutation works on a copy, so the loop
  // over the members stays valid.
  const ordered_json& object = whole.at(at);
  for (const auto& [key, value] : object.items()) {
    const ordered_json::json_pointer member = at / key;
    // The pointer "/questions/0/sort_order" becomes "questions.0.sort_order" once its leading
    // slash is dropped.
    const QString name = QString::fromStdString(member.to_string().substr(1)).replace('/', '.');
    // Starts from a fresh copy each time, so a variant differs from the sample in one place and a
    // fault can be laid to that member. dump() leaves < and > as they are, which is why the
    // markers can still be found afterwards.
    const auto changed = [&](const QString& mutation, const std::function<void(ordered_json&)>& change) {
      ordered_json copy = whole;
      change(copy);
      out.push_back({mutation, QByteArray::fromStdString(copy.dump())});
    };
    // Erased through the enclosing object, while the other changes go to the member itself.
    // Leaving out and null are separate cases, since a route may read an absent member and a null
    // one differently.
    changed(QStringLiteral("\"%1\" left out").arg(name), [&](ordered_json& copy) { copy.at(at).erase(key); });
    changed(QStringLiteral("\"%1\" null").arg(name), [&](ordered_json& copy) { copy.at(member) = nullptr; });
    for (const auto& [label, other] : otherTypes(value))
      changed(QStringLiteral("\"%1\" as %2").arg(name, QString::fromUtf8(label)),
              [&](ordered_json& copy) { copy.at(member) = other; });
    // otherTypes() skips the list for a member that is a list, so the empty one is added here. If
    // the member is empty already, as form_schema is, the result would only repeat the sample.
    if (value.is_array() && !value.empty())
      changed(QStringLiteral("\"%1\" an empty list").arg(name),
              [&](ordered_json& copy) { copy.at(member) = ordered_json::array(); });
    if (value.is_object() && !value.empty())
      changed(QStringLiteral("\"%1\" an empty object").arg(name),
              [&](ordered_json& copy) { copy.at(member) = ordered_json::object(); });
    if (value.is_object()) mutateMembers(whole, member, out);
    if (value.is_array()) {
      // Only objects in a list are entered. The plain entries of customer_ids, for example, are
      // not changed one by one.
      for (size_t i = 0; i < value.size(); ++i) {
        if (value[i].is_object()) mutateMembers(whole, member / i, out);
      }
    }
  }
}

// Every key of a body, also of the objects inside it.
void collectKeys(const ordered_json& value, QSet<QString>& keys) {
  // Gathers the names that a refusal must not show to the user. The set keeps a key such as name
  // once, however many objects have it.
  if (value.is_object()) {
    for (const auto& [key, member] : value.items()) {
      keys << QString::fromStdString(key);
      collectKeys(member, keys);
    }
  }
  if (value.is_array())
    for (const ordered_json& entry : value) collectKeys(entry, keys);
}

// The sample first, then each member changed, an empty object and bodies that are no object.
std::vector<Variant> variantsOf(const QByteArray& sample) {
  // Throws if a sample is not valid JSON, so a slip in the table shows up as soon as that sample
  // runs.
  const ordered_json body = ordered_json::parse(sample.constData());
  // Goes first because a request can change what the next one meets: once the password is changed
  // or the invoice paid, the same valid body would no longer be accepted. For a body with one text
  // member such as {"email": …} the whole list has 15 entries: this one, 7 changes of the member,
  // the empty object, 5 bodies of other types and the wrapped sample.
  std::vector<Variant> out = {{QStringLiteral("the valid body"), sample}};
  mutateMembers(body, ordered_json::json_pointer(), out);
  out.push_back({QStringLiteral("an empty object"), "{}"});
  // All of these are valid JSON, so they get past the parser and test what the route does with a
  // body that has no members.
  for (const char* other : {"[]", "null", "true", "7", "\"yazı\""})
    out.push_back({QStringLiteral("the body %1").arg(QString::fromLatin1(other)), other});
  out.push_back({QStringLiteral("the valid body inside a list"), "[" + sample + "]"});
  return out;
}

}  // namespace route_bodies

// First checks that the table of samples and the router's list agree, then runs one data row per
// sample and sends all of its variants. A row does not stop at the first bad answer but gathers
// them, so one run shows everything a route gets wrong. The server, its database and the request
// counter are shared by all rows, which is why the numbers and hours in the bodies must never
// repeat.
class RouteBodiesTest : public QObject, public StandInTest {
  Q_OBJECT

 private slots:
  void initTestCase() {
    // Nobody is signed in beforehand, as each request below asks for the token of its own user.
    startServer(SignIn::none);
    Database& db = server_->server().db();
    // The records of the samples are looked up within this business, the one the demo user works
    // for.
    salon_ = db.first(QStringLiteral("SELECT firm_id FROM users WHERE username = 'demo'"))->value(0).toLongLong();
    // Gives the note update a record to work on even when its row is run alone, without the sample
    // that creates a note.
    db.exec(QStringLiteral("INSERT INTO notes (firm_id, title, body) VALUES (:firm, 'Liste', '')"),
            {{":firm", salon_}});
    // The set-up's last open step, so that finishing it can succeed.
    db.exec(QStringLiteral("UPDATE firms SET address = 'Moda Cd. 1', phone = '0216 000 00 00' WHERE id = :firm"),
            {{":firm", salon_}});
    // The link is asked for through the route itself, and the reply carries its token as
    // test_token. An empty one would make the sample for completing a reset fail for a reason that
    // has nothing to do with that route, so the set-up stops here instead.
    const StandInReply reset = server_->post("/password-reset/request", {{"email", "destek@tenvalo.local"}});
    resetToken_ = reset.text("test_token").toUtf8();
    QVERIFY(!resetToken_.isEmpty());
  }
  void cleanupTestCase() { stopServer(); }

  // Compares in both directions: a route without a sample would go untested unnoticed, and a
  // sample whose route was renamed would test nothing useful.
  void everyRouteWithABodyHasASample() {
    QSet<QString> listed;
    QStringList missing;
    for (const auto& route : server_->server().router().routes()) {
      if (!route_bodies::takesBody(*route)) continue;
      listed << routeName(*route);
      // One match is enough, as further samples of the same route are optional.
      const auto found =
          std::find_if(std::begin(route_bodies::samples), std::end(route_bodies::samples),
                       [&](const route_bodies::Sample& s) { return routeName(*route) == QLatin1String(s.route); });
      if (found == std::end(route_bodies::samples)) missing << routeName(*route);
    }
    QStringList stale;
    for (const route_bodies::Sample& sample : route_bodies::samples) {
      // listed holds only routes that take a body, so a sample for a route that exists but takes
      // none is reported here as well.
      if (!listed.contains(QLatin1String(sample.route))) stale << QLatin1String(sample.route);
    }
    QVERIFY2(missing.isEmpty(), qPrintable("no sample body for: " + missing.join(", ")));
    QVERIFY2(stale.isEmpty(), qPrintable("samples of routes the router does not list: " + stale.join(", ")));
  }

  void brokenBodiesGetAnEnvelopeNeverAFault_data() {
    // The row carries the index into the table, a type Qt Test can store as it is.
    QTest::addColumn<int>("sample");
    for (int i = 0; i < int(std::size(route_bodies::samples)); ++i)
      QTest::addRow("%d %s", i, route_bodies::samples[i].route) << i;
  }

  void brokenBodiesGetAnEnvelopeNeverAFault() {
    QFETCH(int, sample);
    const route_bodies::Sample& s = route_bodies::samples[sample];
    const QByteArray method = QByteArray(s.route).split(' ').first();
    QString path = QString::fromLatin1(QByteArray(s.route).split(' ').last());
    if (s.record) {
      // Looked up once, so all variants of the sample go to the same record, even after the valid
      // body has changed its state. MIN(id) over no records still returns a row, holding NULL,
      // hence the second half of the check.
      const auto row = server_->server().db().first(QLatin1String(s.record), {{":firm", salon_}});
      QVERIFY2(row && !row->value(0).isNull(), s.record);
      path.replace(QStringLiteral("<id>"), row->value(0).toString());
    }

    QSet<QString> keys;
    // The keys come from the unbroken sample, so a member that a variant leaves out is still known
    // when the refusal is read.
    route_bodies::collectKeys(ordered_json::parse(s.body), keys);
    QStringList faults;
    for (const route_bodies::Variant& variant : route_bodies::variantsOf(s.body)) {
      // Filled in for each variant separately, so a booking accepted a moment ago does not take
      // the hour of the next.
      const QByteArray body = filledIn(variant.body);
      // Asked for before each request and not once per sample, since the samples include a logout
      // and a password change.
      const QString token = server_->tokenFor(QLatin1String(s.user ? s.user : "demo"));
      // The route's path already starts with /api, so it is resolved from the server's root; the
      // paths given to post() and get() elsewhere leave that part out.
      const StandInReply reply = StandInServer::exchange(method, server_->rootUrl(path), body, token);
      const QString fault = faultOf(reply, variant.mutation == QLatin1String("the valid body"), keys);
      if (!fault.isEmpty())
        faults << QStringLiteral("%1 %2, %3: %4").arg(QString::fromLatin1(method), path, variant.mutation, fault);
    }
    // Asked after all the variants, so a server that one of them brought down is reported under
    // this sample and not under the next.
    if (server_->get("/health").status != 200) faults << QStringLiteral("the server stopped answering");
    // One line each, as a long failure message would be cut short.
    for (const QString& fault : faults) qWarning().noquote() << fault;
    // value(0) gives an empty string when there are no faults, so the message can be built on a
    // pass too.
    QVERIFY2(
        faults.isEmpty(),
        qPrintable(QStringLiteral("%1 answers broke the rule; the first: %2").arg(faults.size()).arg(faults.value(0))));
  }

 private:
  // Why the reply breaks the rule; empty when it keeps it.
  // A refusal is shown to the user as it stands: it names members by their Turkish labels, never by
  // their keys, and never by the stand-in label of a member the route gave none.
  static QString faultOf(const StandInReply& reply, bool mustSucceed, const QSet<QString>& keys) {
    // Cut to 300 bytes, enough to recognise the reply without flooding the log.
    const QString answer =
        QStringLiteral(" (HTTP %1 %2)").arg(reply.status).arg(QString::fromUtf8(reply.body.left(300)));
    // The checks go from the coarsest to the finest, and each relies on those before it: the
    // status means something only if there was an answer, and the members only if the body is an
    // object.
    if (!reply.answered) return QStringLiteral("no answer");
    if (reply.status >= 500) return QStringLiteral("a server fault") + answer;
    if (!reply.json.is_object()) return QStringLiteral("no envelope") + answer;
    // Compared with the JSON value true, so 1 or "true" does not count as success. A broken body
    // may succeed, for instance when the member left out is optional, but then the status has to
    // be 200.
    if (reply.member("success") == ordered_json(true))
      return reply.status == 200 ? QString() : QStringLiteral("success with a status that is not 200") + answer;
    if (mustSucceed) return QStringLiteral("the sample is refused; mend the sample") + answer;
    // Statuses from 500 on have been dealt with above, so what passes here lies between 400 and
    // 499.
    if (!reply.refused() || reply.status < 400) return QStringLiteral("not a refusal with a message") + answer;
    const QString message = reply.text("message");
    if (message.contains(QLatin1Char('"'))) return QStringLiteral("a refusal that quotes") + answer;
    if (message.startsWith(QStringLiteral("Bir alan"))) return QStringLiteral("a member without a label") + answer;
    for (const QString& key : keys) {
      // Matches whole words only: the underscore counts as part of a word, so the key name is not
      // found in full_name. The Unicode option makes Turkish letters count as well; without it a
      // key directly followed by ü would be taken for a whole word.
      const QRegularExpression word(QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(key)),
                                    QRegularExpression::UseUnicodePropertiesOption);
      if (word.match(message).hasMatch()) return QStringLiteral("a refusal naming the key ") + key + answer;
    }
    return {};
  }

  QByteArray filledIn(QByteArray body) {
    // Raised before use, so the first request has n = 1: M-<n> becomes M-1, <slot> 2031-01-07
    // 10:00:00 and <slot-end> 11:00:00 on the same day.
    const int n = ++requests_;
    // A day of its own for each request, at 10:00, from the first Monday of 2031 on.
    const QDateTime slot(QDate(2031, 1, 6).addDays(n), QTime(10, 0));
    // The markers can be replaced in any order, as the closing bracket keeps <slot> from matching
    // the start of <slot-end>.
    return body.replace("<n>", QByteArray::number(n))
        .replace("<slot-end>", slot.addSecs(3600).toString("yyyy-MM-dd HH:mm:ss").toLatin1())
        .replace("<slot>", slot.toString("yyyy-MM-dd HH:mm:ss").toLatin1())
        .replace("<reset-token>", resetToken_);
  }

  qint64 salon_ = 0;
  QByteArray resetToken_;
  // Counts over all samples and is never set back; starting again for each row would bring numbers
  // and days round a second time.
  int requests_ = 0;
};

TENVALO_TEST_GUILESS_MAIN(RouteBodiesTest)
#include "route_bodies.moc"
