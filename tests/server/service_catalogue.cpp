// The service catalogue of the stand-in: the category tree by state, the services the editor
// saves, the flat list the booking and sale dialogs read, and the ready-made services.
#include "support/runner/test_main.h"
#include "support/stand_in_test.h"

#include <store/database.h>

using nlohmann::ordered_json;

namespace {

// A tree as one line: main(service ids)[sub(service ids) ...]|... / uncategorized ids.
QString outline(const StandInReply& reply) {
  // Ids come joined by '|', which outline() itself uses to divide main categories, so they are
  // rejoined with ','. Services 6, 7 and 8 read "6,7,8".
  const auto ids = [](const ordered_json& services) { return column(services, "id").replace('|', ','); };
  QStringList mains;
  // Only two levels are walked, mains and their children. A main without children still gets its
  // brackets, as in "Cilt Bakımı(5)[]", so an empty branch differs visibly from one that is
  // absent.
  for (const auto& main : reply.member("categories")) {
    QStringList subs;
    for (const auto& sub : main["children"])
      subs << QString::fromStdString(sub["name"].get<std::string>()) + "(" + ids(sub["services"]) + ")";
    mains << QString::fromStdString(main["name"].get<std::string>()) + "(" + ids(main["services"]) + ")[" +
                 subs.join(' ') + "]";
  }
  // The slash is written even when no service is uncategorized. The outline then ends in " / "
  // with its trailing space, which the expected strings have to carry too.
  return mains.join('|') + " / " + ids(reply.member("uncategorized"));
}

// The editor's body, in its key order.
ordered_json serviceEditorBody() {
  // A body the server accepts whole, so a test that spoils one member knows which one was refused.
  // The staff ids are deliberately out of order here: they are sent as 2, 1 and expected back as
  // [1,2].
  return {{"category_id", 3},
          {"name", "Ombre"},
          {"duration_minutes", 150},
          {"price", 1250.5},
          {"vat_rate", 10},
          {"vat_included", 1},
          {"online_bookable", 0},
          {"staff_ids", {2, 1}},
          {"remind_customer", 1},
          {"remind_staff", 0},
          {"remind_hours_before", 48},
          {"remind_message_customer", "Sayın {customer_name}, {date} saat {time} randevunuz vardır."},
          {"remind_message_staff", ""},
          {"is_active", 1}};
}

// The keys a service record must carry wherever it is listed. They are checked for presence only,
// so a key holding null passes; "id" is not among them.
const char* const serviceKeys[] = {"category_id",     "category_name",  "name",          "duration_minutes",
                                   "price",           "vat_rate",       "vat_included",  "online_bookable",
                                   "staff_ids",       "remind_customer", "remind_staff", "remind_hours_before",
                                   "remind_message_customer", "remind_message_staff", "is_active"};

}  // namespace

// The tests lean on the seeded ids and counts, so a change to the seed shifts expectations
// throughout the class. The demo business owns services 1 to 9, while service 10 belongs to the
// clinic, which serves as the other business in the tests of separation.
class ServiceCatalogueTest : public QObject, public StandInTest {
  Q_OBJECT

 private slots:
  // Qt Test calls this before each test function and again before each data row. Rows that make
  // the same record passive therefore do not build on one another, and expected ids can be written
  // as constants.
  void init() { startServer(); }
  void cleanup() { stopServer(); }

  // Seed: Saç [Kesim: 1, 2; Boya: 3] with 4 and the passive 9; Cilt Bakımı: 5; Tırnak: 6, 7; 8 without
  // a category. Here Tırnak becomes passive and Cilt Bakımı gets a passive, empty sub category.
  void treeFollowsTheStateFilter_data() {
    // The query is the tail of the address, put after "with_services=1&". The tree is the
    // outline() text expected after the test's own changes to the seed.
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("tree");
    // Tırnak is passive and drops out of the tree, but its services 6 and 7 are still active, so
    // they move to the uncategorized list beside 8. The passive service 9 and the passive category
    // Eski are left out.
    QTest::newRow("active: a passive category's services stay in sight")
        << "active=1"
        << "Saç(4)[Kesim(1,2) Boya(3)]|Cilt Bakımı(5)[] / 6,7,8";
    // Saç is active and appears only because it holds the passive service 9; Cilt Bakımı appears
    // only for its passive child Eski. Active services stay hidden even under a passive category,
    // so Tırnak shows no 6 or 7 and nothing follows the slash.
    QTest::newRow("passive: passive ones and those holding passive services")
        << "active=0"
        << "Saç(9)[]|Cilt Bakımı()[Eski()]|Tırnak()[] / ";
    // With every state listed, Tırnak stays in its place and keeps 6 and 7. Only 8, which has no
    // category, is left after the slash.
    QTest::newRow("all") << "active="
                         << "Saç(4,9)[Kesim(1,2) Boya(3)]|Cilt Bakımı(5)[Eski()]|Tırnak(6,7)[] / 8";
    QTest::newRow("no state at all lists all") << ""
                                               << "Saç(4,9)[Kesim(1,2) Boya(3)]|Cilt Bakımı(5)[Eski()]|Tırnak(6,7)[] / 8";
  }
  void treeFollowsTheStateFilter() {
    QFETCH(QString, query);
    QFETCH(QString, tree);
    // DELETE makes a category passive and does not remove it: the rows listing all states still
    // expect Tırnak with its services.
    QCOMPARE(send("DELETE", "/services/categories/5").status, 200);
    // The new sub category must exist before it can be made passive, and its id is known only from
    // this reply. It hangs under category 4, Cilt Bakımı.
    const StandInReply sub = server_->post("/services/categories", {{"name", "Eski"}, {"parent_id", 4}}, demo_);
    QCOMPARE(sub.status, 200);
    QCOMPARE(send("DELETE", "/services/categories/" + sub.dumped("category_id")).status, 200);

    const StandInReply reply = server_->get("/services/categories?with_services=1&" + query, demo_);
    QCOMPARE(reply.status, 200);
    QCOMPARE(outline(reply), tree);
  }

  void treeRefusesAnUnknownStateAndListsNoServicesUnasked() {
    // "evet" is neither 1, 0 nor empty. The filter refuses such a value with 422 instead of
    // falling back to a full list.
    const StandInReply odd = server_->get("/services/categories?with_services=1&active=evet", demo_);
    verifyRefused(odd, 422);
    const StandInReply bare = server_->get("/services/categories?active=1", demo_);
    QCOMPARE(bare.status, 200);
    // picked() writes "<missing>" for a key the reply does not have. That tells the absent
    // "services" from "parent_id", which is present and null because Saç is a main category.
    QCOMPARE(jsonText(picked(bare.member("categories")[0], {"id", "name", "parent_id", "services"})),
             QString(R"({"id":1,"name":"Saç","parent_id":null,"services":"<missing>"})"));
    QVERIFY(bare.member("uncategorized").is_null());
    // The clinic has no categories of its own in the seed, so an empty column shows that none of
    // the demo business's categories reach it.
    QCOMPARE(column(server_->get("/services/categories?with_services=1", clinic_), "categories", "name"), QString());
  }

  // What the editor reads of a service in the tree is the record the flat list gives.
  void treeServicesAreTheFullRecord() {
    // Index path to service 3: the first main is Saç, its second child is Boya, and Boya's only
    // service is 3. In the flat list the same service stands third, at index 2.
    const ordered_json tree = server_->get("/services/categories?with_services=1&active=1", demo_).member("categories");
    const ordered_json fromTree = tree[0]["children"][1]["services"][0];
    const ordered_json services = server_->get("/services", demo_).member("services");
    // The records are compared as text, and ordered_json keeps members in insertion order. Both
    // replies must therefore agree on key order as well as on values.
    QCOMPARE(jsonText(fromTree), jsonText(services[2]));
    for (const char* key : serviceKeys) QVERIFY2(fromTree.contains(key), key);
    QCOMPARE(jsonText(fromTree["category_name"]), QString(R"("Boya")"));
  }

  void categoryChangesKeepTheTreeTwoLevelsDeep_data() {
    // "<clinic>" in a path or body stands for the id of a category owned by the clinic. The id
    // exists only once the test has inserted the row, so it is filled in there.
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    QTest::newRow("blank name") << QByteArray("POST") << "/services/categories" << R"({"name":"  "})" << 422
                                << "Kategori adı gerekli";
    QTest::newRow("no name") << QByteArray("POST") << "/services/categories" << R"({"parent_id":1})" << 422
                             << "Kategori adı gerekli";
    // Category 2, Kesim, is already a sub category of Saç, so a child under it would make a third
    // level.
    QTest::newRow("under a sub category") << QByteArray("POST") << "/services/categories"
                                          << R"({"name":"Kısa","parent_id":2})" << 422
                                          << "Alt kategorinin altına kategori eklenemez.";
    QTest::newRow("unknown parent") << QByteArray("POST") << "/services/categories"
                                    << R"({"name":"Kısa","parent_id":999})" << 422 << "Üst kategori bulunamadı.";
    // A parent owned by another business gets the same answer as one that does not exist, so the
    // reply does not reveal that the id is in use.
    QTest::newRow("another business's parent") << QByteArray("POST") << "/services/categories"
                                               << R"({"name":"Kısa","parent_id":<clinic>})" << 422
                                               << "Üst kategori bulunamadı.";
    QTest::newRow("parent of the wrong kind") << QByteArray("POST") << "/services/categories"
                                              << R"({"name":"Kısa","parent_id":[1]})" << 422
                                              << "Üst kategori geçersiz.";
    // Category 1 has the children Kesim and Boya. Moving it under 4 would push those two down to a
    // third level, although the move itself names a valid main category.
    QTest::newRow("a main with subs moved under another")
        << QByteArray("PUT") << "/services/categories/1" << R"({"name":"Saç","parent_id":4})" << 422
        << "Alt kategorisi olan bir ana kategori başka bir kategorinin altına taşınamaz.";
    QTest::newRow("under itself") << QByteArray("PUT") << "/services/categories/4"
                                  << R"({"name":"Cilt","parent_id":4})" << 422
                                  << "Bir kategori kendi altına taşınamaz.";
    QTest::newRow("rename to blank") << QByteArray("PUT") << "/services/categories/4"
                                     << R"({"name":" ","parent_id":null})" << 422 << "Kategori adı gerekli";
    QTest::newRow("unknown id") << QByteArray("PUT") << "/services/categories/999"
                                << R"({"name":"X","parent_id":null})" << 404 << "Kategori bulunamadı.";
    QTest::newRow("another business's id") << QByteArray("PUT") << "/services/categories/<clinic>"
                                           << R"({"name":"X","parent_id":null})" << 404 << "Kategori bulunamadı.";
    QTest::newRow("passive, unknown id") << QByteArray("DELETE") << "/services/categories/999"
                                         << "{}" << 404 << "Kategori bulunamadı.";
  }
  void categoryChangesKeepTheTreeTwoLevelsDeep() {
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(QString, body);
    QFETCH(int, status);
    QFETCH(QString, message);
    // The clinic's category is written straight to the database for firm 2, for every row, whether
    // or not the row uses it. It comes before the first outline, so both outlines are taken from
    // the same data.
    const QString clinicCategory = QString::number(server_->server().db().insert(
        "INSERT INTO service_categories (firm_id, name) VALUES (2, 'Klinik')"));
    // No state is given, so the outline covers active and passive entries. It holds names, nesting
    // and service ids, which means a refused request that had still renamed, moved or added
    // something would change the text.
    const QString before = outline(server_->get("/services/categories?with_services=1", demo_));
    const StandInReply reply =
        send(method, QString(path).replace("<clinic>", clinicCategory),
             ordered_json::parse(body.replace("<clinic>", clinicCategory).toStdString()));
    QCOMPARE(reply.status, status);
    QCOMPARE(reply.text("message"), message);
    QCOMPARE(outline(server_->get("/services/categories?with_services=1", demo_)), before);
  }

  void categoriesAreAddedRenamedAndMoved() {
    // The name is sent with spaces around it and expected as "Masaj" in the final outline, so it
    // is trimmed on saving.
    const StandInReply main = server_->post("/services/categories", {{"name", " Masaj "}}, demo_);
    QCOMPARE(main.status, 200);
    const QString mainId = main.dumped("category_id");
    const StandInReply sub = server_->post("/services/categories", {{"name", "Sıcak Taş"}, {"parent_id", mainId.toInt()}}, demo_);
    QCOMPARE(sub.status, 200);
    // A sub category moves to another main; a main without sub categories becomes a sub category.
    QCOMPARE(send("PUT", "/services/categories/2", {{"name", "Kesim ve Fön"}, {"parent_id", 4}}).status, 200);
    // Tırnak has no children, so it may become a sub category of Saç. Its services 6 and 7 go with
    // it, because they refer to the category and not to its place in the tree.
    QCOMPARE(send("PUT", "/services/categories/5", {{"name", "Tırnak"}, {"parent_id", 1}}).status, 200);
    // Without "parent_id" only the name changes.
    QCOMPARE(send("PUT", "/services/categories/3", {{"name", "Renk"}}).status, 200);
    // Renk is still under Saç because the rename sent no parent. Masaj and Sıcak Taş hold no
    // services and are nevertheless listed under the active filter.
    QCOMPARE(outline(server_->get("/services/categories?with_services=1&active=1", demo_)),
             QString("Saç(4)[Renk(3) Tırnak(6,7)]|Cilt Bakımı(5)[Kesim ve Fön(1,2)]|Masaj()[Sıcak Taş()] / 8"));
  }

  void servicesKeepTheEditorsKeys() {
    const StandInReply created = server_->post("/services", serviceEditorBody(), demo_);
    QCOMPARE(created.status, 200);
    QCOMPARE(created.text("message"), QString("Hizmet eklendi"));
    const QString id = created.dumped("service_id");
    // Reads the list anew on each call, so the checks see what was stored and not an echo of the
    // request. The list has no "active" filter and holds active services only; a service not found
    // gives a null value, which then fails the comparison.
    const auto stored = [&] {
      for (const auto& service : server_->get("/services", demo_).member("services"))
        if (QString::number(service["id"].get<qint64>()) == id) return service;
      return ordered_json();
    };
    // Three values differ from the body sent: the category name is looked up from id 3, the VAT
    // rate 10 comes back as 10.0, and the staff ids are sorted.
    QCOMPARE(jsonText(picked(stored(), {"category_id", "category_name", "name", "duration_minutes", "price", "vat_rate",
                                        "vat_included", "online_bookable", "staff_ids", "remind_customer",
                                        "remind_staff", "remind_hours_before", "remind_message_customer",
                                        "remind_message_staff", "is_active"})),
             QString(R"({"category_id":3,"category_name":"Boya","name":"Ombre","duration_minutes":150,"price":1250.5,)"
                     R"("vat_rate":10.0,"vat_included":1,"online_bookable":0,"staff_ids":[1,2],"remind_customer":1,)"
                     R"("remind_staff":0,"remind_hours_before":48,)"
                     R"("remind_message_customer":"Sayın {customer_name}, {date} saat {time} randevunuz vardır.",)"
                     R"("remind_message_staff":"","is_active":1})"));

    ordered_json edit = serviceEditorBody();
    // Null is a value of its own here: it takes the service out of its category, and the category
    // name becomes null with it. Leaving the key out would keep the old category.
    edit["category_id"] = nullptr;
    // A price may arrive as text with a decimal comma; "99,90" is stored as the number 99.9.
    edit["price"] = "99,90";
    edit["vat_included"] = 0;
    edit["online_bookable"] = 1;
    edit["staff_ids"] = {3};
    edit["remind_customer"] = 0;
    edit["remind_message_staff"] = "Randevu: {customer_name}";
    QCOMPARE(send("PUT", "/services/" + id, edit).status, 200);
    QCOMPARE(jsonText(picked(stored(), {"category_id", "category_name", "price", "vat_included", "online_bookable",
                                        "staff_ids", "remind_customer", "remind_message_staff"})),
             QString(R"({"category_id":null,"category_name":null,"price":99.9,"vat_included":0,"online_bookable":1,)"
                     R"("staff_ids":[3],"remind_customer":0,"remind_message_staff":"Randevu: {customer_name}"})"));
    // The one link: the member the editor ticked lists the service, the one it unticked no longer does.
    QVERIFY(server_->get("/staff/3", demo_).member("staff")["service_ids"].dump().find(id.toStdString()) !=
            std::string::npos);
    // Member 2 had the service after the create and loses it when the edit sends only member 3.
    // The exact list also shows that the member's other services were not disturbed.
    QCOMPARE(jsonText(server_->get("/staff/2", demo_).member("staff")["service_ids"]), QString("[1,3,4,5,8]"));
    // A key not sent keeps its value.
    QCOMPARE(send("PUT", "/services/" + id, {{"name", "Ombre Uzun"}}).status, 200);
    // The name was the only key sent, so the price stays 99.9 and member 3 stays assigned, both
    // from the edit before.
    QCOMPARE(jsonText(picked(stored(), {"name", "price", "staff_ids"})),
             QString(R"({"name":"Ombre Uzun","price":99.9,"staff_ids":[3]})"));
  }

  void serviceSavesAreRefusedWithAMessage_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    // Each row replaces one member of the valid body, so the message can only concern that member.
    const ordered_json body = serviceEditorBody();
    QTest::newRow("blank name") << withMember(body, "name", " \t") << "Hizmet adı gerekli";
    QTest::newRow("zero minutes") << withMember(body, "duration_minutes", 0)
                                  << "Hizmet süresi 1 ile 1440 dakika arasında olmalı.";
    QTest::newRow("negative minutes") << withMember(body, "duration_minutes", -5)
                                      << "Hizmet süresi 1 ile 1440 dakika arasında olmalı.";
    // Text that is no number gets a different message from a number out of range: "otuz" is
    // invalid, while 0 and -5 are told the limits.
    QTest::newRow("minutes as words") << withMember(body, "duration_minutes", "otuz")
                                      << "Süre geçersiz.";
    QTest::newRow("negative price") << withMember(body, "price", -0.01) << "Fiyat negatif olamaz.";
    QTest::newRow("VAT over 100") << withMember(body, "vat_rate", 120) << "KDV oranı 0 ile 100 arasında olmalı.";
    // Unlike the minutes, a VAT rate of the wrong kind is answered with the range message.
    QTest::newRow("VAT as an object") << withMember(body, "vat_rate", ordered_json::object())
                                      << "KDV oranı 0 ile 100 arasında olmalı.";
    QTest::newRow("another business's member") << withMember(body, "staff_ids", {5}) << "Personel bulunamadı.";
    QTest::newRow("staff ids as text") << withMember(body, "staff_ids", "1,2") << "Personeller geçersiz.";
    QTest::newRow("unknown category") << withMember(body, "category_id", 999) << "Kategori bulunamadı.";
    QTest::newRow("negative lead time") << withMember(body, "remind_hours_before", -1)
                                        << "Hatırlatma süresi 0 ile 720 saat arasında olmalı.";
    QTest::newRow("flag of another kind") << withMember(body, "online_bookable", "evet")
                                          << "Online randevu geçersiz.";
  }
  void serviceSavesAreRefusedWithAMessage() {
    QFETCH(QString, text);
    QFETCH(QString, message);
    // The helper takes the list address, the list's key and an existing service, and hands back
    // what went wrong as text, empty when the refusals were as expected. The list address has
    // "?active=" so that passive services count too.
    const QString faults =
        server_->refusedToCreateAndChange("/services?active=", "services", "/services/1", text, message, demo_);
    QVERIFY2(faults.isEmpty(), qPrintable(faults));
  }

  void unknownServicesAreNotFound_data() {
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::newRow("change") << QByteArray("PUT") << "/services/999";
    QTest::newRow("another business's") << QByteArray("PUT") << "/services/10";
    QTest::newRow("passive") << QByteArray("DELETE") << "/services/999";
    QTest::newRow("another business's, passive") << QByteArray("DELETE") << "/services/10";
  }
  void unknownServicesAreNotFound() {
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    // The body is valid, so the id alone can cause the 404. It is sent with DELETE as well, which
    // keeps the rows alike.
    const StandInReply reply = send(method, path, serviceEditorBody());
    QCOMPARE(reply.status, 404);
    QCOMPARE(reply.text("message"), QString("Hizmet bulunamadı."));
    // The clinic's one service must still be active. The empty filter lists passive services too,
    // so a wrongly accepted DELETE would show up as "0" instead of an empty list.
    QCOMPARE(column(server_->get("/services?active=", clinic_), "services", "is_active"), QString("1"));
  }

  // Without "active" a passive service is never offered: the booking and sale dialogs send none.
  void flatListFollowsTheStateFilter_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("ids");
    // Leaving "active" out means something else here than in the category tree: the flat list then
    // gives active services only, while the tree gives all. An empty value means all in both.
    QTest::newRow("no state: active only") << "" << 200 << "2|3|4|5|6|7|8";
    QTest::newRow("active") << "?active=1" << 200 << "2|3|4|5|6|7|8";
    QTest::newRow("passive") << "?active=0" << 200 << "1|9";
    QTest::newRow("empty: all") << "?active=" << 200 << "1|2|3|4|5|6|7|8|9";
    // A refused reply has no services, so the expected id column is empty.
    QTest::newRow("anything else") << "?active=hepsi" << 422 << "";
  }
  void flatListFollowsTheStateFilter() {
    QFETCH(QString, query);
    QFETCH(int, status);
    QFETCH(QString, ids);
    // The seed has one passive service, 9. Making 1 passive as well gives the passive filter two
    // ids and leaves seven active ones, 2 to 8.
    const StandInReply removed = send("DELETE", "/services/1");
    QCOMPARE(removed.status, 200);
    QCOMPARE(removed.text("message"), QString("Hizmet pasife alındı"));
    const StandInReply reply = server_->get("/services" + query, demo_);
    QCOMPARE(reply.status, status);
    QCOMPARE(column(reply, "services", "id"), ids);
  }

  void readyMadeCatalogueKeepsItsOrderAndNamesTheSector() {
    const StandInReply reply = server_->get("/services/templates", demo_);
    QCOMPARE(reply.status, 200);
    QStringList sectors;
    // The catalogue is an object keyed by sector, and ordered_json walks it in the order received;
    // a plain json object would sort the names and lose it. The local copy also keeps the data
    // alive while items() refers to it.
    const ordered_json catalog = reply.member("catalog");
    for (const auto& [sector, items] : catalog.items()) {
      sectors << QString::fromStdString(sector);
      QVERIFY(!items.empty());
      for (const auto& item : items)
        QCOMPARE(jsonText(picked(item, {"key", "category", "name", "duration_minutes"})).count("<missing>"), 0);
    }
    QCOMPARE(sectors.join('|'), QString("Kuaför|Güzellik Merkezi|Çocuk Kuaförü|Diyet ve Beslenme|Fizyoterapi"));
    // dumped() gives JSON text, so a string keeps its quotes and a business without a sector reads
    // as null.
    QCOMPARE(reply.dumped("sector"), QString(R"("Güzellik Merkezi")"));
    QCOMPARE(server_->get("/services/templates", clinic_).dumped("sector"), QString("null"));
  }

  // Names the business has, in any state and case aside over all of Unicode, are left alone; the
  // rest go into the main category named after their catalogue category, found or made.
  void readyMadeServicesAreAddedOnce() {
    // The first two names are new; the last two match existing services apart from case. "FÖN"
    // needs Ö folded to ö, which SQLite's built-in lower() does not do, as it folds ASCII letters
    // only. A price of 0 is accepted.
    const ordered_json body = {
        {"sector", "Kuaför"},
        {"items",
         {{{"key", "kuafor-balyaj"}, {"name", " Balyaj "}, {"duration_minutes", 150}, {"price", 1250.5}},
          {{"key", "kuafor-kadin-kesim"}, {"name", "Uzun Saç Kesimi"}, {"duration_minutes", 60}, {"price", 0}},
          {{"key", "kuafor-fon"}, {"name", "FÖN"}, {"duration_minutes", 30}, {"price", 150}},
          {{"key", "kuafor-keratin"}, {"name", "keratin bakımı"}, {"duration_minutes", 90}, {"price", 1500}}}}};
    const StandInReply first = server_->post("/services/templates", body, demo_);
    QCOMPARE(first.status, 200);
    QCOMPARE(jsonText(picked(first.json, {"created", "skipped"})), QString(R"({"created":2,"skipped":2})"));

    const ordered_json services = server_->get("/services", demo_).member("services");
    // Eight seeded services are active, since 9 is passive, and two were added. The new ones
    // therefore stand at indexes 8 and 9, in the order they were sent.
    QCOMPARE(services.size(), size_t(10));
    const auto shape = [](const ordered_json& service) {
      return jsonText(picked(service, {"category_name", "name", "duration_minutes", "price", "online_bookable",
                                       "staff_ids", "is_active"}));
    };
    // The name is trimmed, and the service starts active but not bookable online and without
    // staff, none of which the request mentioned.
    QCOMPARE(shape(services[8]),
             QString(R"({"category_name":"Boya","name":"Balyaj","duration_minutes":150,"price":1250.5,)"
                     R"("online_bookable":0,"staff_ids":[],"is_active":1})"));
    QCOMPARE(jsonText(services[9]["category_id"]), QString("1"));  // the salon's main category "Saç"
    // "Boya" was only a sub category, so a main category of that name was made.
    const QString tree = outline(server_->get("/services/categories?with_services=1&active=1", demo_));
    // The new main category comes last in the tree and holds only Balyaj. The leading '|' in the
    // expected ending proves it is a main, as a sub category would follow a bracket or a space.
    QVERIFY2(tree.endsWith("|Boya(" + QString::number(services[8]["id"].get<qint64>()) + ")[] / 8"), qPrintable(tree));

    // Sending the same body again adds nothing, because the two services made the first time now
    // count as existing. " Balyaj " matches the stored "Balyaj", so names are trimmed before they
    // are compared.
    const StandInReply again = server_->post("/services/templates", body, demo_);
    QCOMPARE(jsonText(picked(again.json, {"created", "skipped"})), QString(R"({"created":0,"skipped":4})"));
    QCOMPARE(server_->get("/services", demo_).member("services").size(), size_t(10));
  }

  void readyMadeSavesAreRefusedWhole_data() {
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("message");
    // An item that could be saved by itself. Where it stands before a faulty one, saving item by
    // item would leave it behind, and the count at the end of the test would show it.
    const QString good = R"({"key":"kuafor-fon","name":"Fön Uzun","duration_minutes":30,"price":100})";
    QTest::newRow("no sector") << R"({"items":[)" + good + "]}"
                               << "İşletme türü seçin.";
    QTest::newRow("unknown sector") << R"({"sector":"Berber","items":[)" + good + "]}"
                                    << "İşletme türü bulunamadı.";
    QTest::newRow("no items") << R"({"sector":"Kuaför","items":[]})"
                              << "En az bir hizmet seçin.";
    QTest::newRow("items of another kind") << R"({"sector":"Kuaför","items":"hepsi"})"
                                           << "Seçilen hizmetler geçersiz.";
    // The key exists, but in the children's sector and not in the one named, so it counts as not
    // found. The message names the key, which tells the user which of several items was at fault.
    QTest::newRow("an item of another sector")
        << R"({"sector":"Kuaför","items":[)" + good +
               R"(,{"key":"cocuk-kesim","name":"Çocuk","duration_minutes":20,"price":1}]})"
        << "Hazır hizmet bulunamadı: cocuk-kesim";
    // Four minutes is just under the limit. Ready-made services start at 5 minutes, while the
    // service editor accepts 1.
    QTest::newRow("too short") << R"({"sector":"Kuaför","items":[)" + good +
                                      R"(,{"key":"kuafor-boya","name":"Boya","duration_minutes":4,"price":1}]})"
                               << "Süre 5 ile 1440 dakika arasında olmalı.";
    QTest::newRow("too long") << R"({"sector":"Kuaför","items":[{"key":"kuafor-boya","name":"Boya","duration_minutes":1441,"price":1}]})"
                              << "Süre 5 ile 1440 dakika arasında olmalı.";
    QTest::newRow("negative price") << R"({"sector":"Kuaför","items":[{"key":"kuafor-boya","name":"Boya","duration_minutes":60,"price":-1}]})"
                                    << "Fiyat negatif olamaz.";
    QTest::newRow("blank name") << R"({"sector":"Kuaför","items":[{"key":"kuafor-boya","name":"  ","duration_minutes":60,"price":1}]})"
                                << "Hizmet adı gerekli";
  }
  void readyMadeSavesAreRefusedWhole() {
    QFETCH(QString, body);
    QFETCH(QString, message);
    const StandInReply reply = server_->post("/services/templates", ordered_json::parse(body.toStdString()), demo_);
    QCOMPARE(reply.status, 422);
    QCOMPARE(reply.text("message"), message);
    // The empty filter counts passive services too, so the seed's nine must remain. A tenth would
    // mean that part of a refused request was saved.
    QCOMPARE(server_->get("/services?active=", demo_).member("services").size(), size_t(9));
  }
};

// The class is declared in a .cpp file, so the code moc generates for Q_OBJECT has to be included
// here, after the class is complete.
TENVALO_TEST_GUILESS_MAIN(ServiceCatalogueTest)
#include "service_catalogue.moc"
