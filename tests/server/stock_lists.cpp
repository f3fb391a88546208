// The stock lists of the stand-in server: brands, product categories, warehouses and suppliers,
// each listed by state, created, updated and deactivated within the signed-in business.
#include "support/runner/test_main.h"
#include "support/stand_in_test.h"

#include <store/database.h>

using nlohmann::ordered_json;

namespace {

// One table drives the tests of all four kinds, so a new kind needs only a row here. Each test
// fetches just the columns it uses, but QFETCH needs the exact name and type declared here: "list"
// is a QByteArray while the others are QString.
void addKindColumns() {
  QTest::addColumn<QString>("path");
  QTest::addColumn<QByteArray>("list");
  QTest::addColumn<QString>("table");
  QTest::addColumn<QString>("nameRequired");
  QTest::addColumn<QString>("duplicate");
  QTest::newRow("brands") << "/brands" << QByteArray("brands") << "brands"
                          << "Marka adı gerekli"
                          << "Bu adla kayıtlı bir marka zaten var.";
  // The path, the reply's key and the table need not match: this kind is served at
  // /product-categories, answers under "categories" and is stored in product_categories. That is
  // why they are three separate columns.
  QTest::newRow("product categories") << "/product-categories" << QByteArray("categories") << "product_categories"
                                      << "Kategori adı gerekli"
                                      << "Bu adla kayıtlı bir kategori zaten var.";
  QTest::newRow("warehouses") << "/warehouses" << QByteArray("warehouses") << "warehouses"
                              << "Depo adı gerekli"
                              << "Bu adla kayıtlı bir depo zaten var.";
  QTest::newRow("suppliers") << "/suppliers" << QByteArray("suppliers") << "suppliers"
                             << "Tedarikçi adı gerekli"
                             << "Bu adla kayıtlı bir tedarikçi zaten var.";
}

}  // namespace

// A new server is started for each row of each test, so records created for one kind or one test
// do not show up in the next.
class StockListsTest : public QObject, public StandInTest {
  Q_OBJECT

 private slots:
  void init() { startServer(); }
  void cleanup() { stopServer(); }

  // No "active" lists every record, 1 and 0 narrow it; by name (Turkish order, case aside), then id.
  void listsByStateAndName_data() { addKindColumns(); }
  void listsByStateAndName() {
    QFETCH(QString, path);
    QFETCH(QByteArray, list);
    QFETCH(QString, table);
    // Only the rows of business 1 are cleared, so that the list holds exactly the six names posted
    // below. The table name is joined into the statement because a bound parameter cannot stand
    // for a table.
    server_->server().db().exec("DELETE FROM " + table + " WHERE firm_id = 1");
    // "Irmak" and "ırmak" must both be accepted as separate names, although the sort treats them
    // as equal apart from case. They are posted in this order so that the lower id puts "Irmak"
    // first.
    for (const char* name : {"Zeytin", "Irmak", "çam", "Ağaç", "ırmak", "Cevher"})
      QCOMPARE(server_->post(path, {{"name", name}, {"is_active", 1}}, demo_).status, 200);
    // "Zeytin" sorts last, so the last id of the unfiltered list is its id. This relies on the
    // order that is only checked afterwards; with a wrong order another record would be made
    // passive and the comparisons below would fail.
    const QString zeytin = column(server_->get(path, demo_), list, "id").split('|').last();
    QCOMPARE(send("DELETE", path + "/" + zeytin).status, 200);

    // "çam" follows "Cevher" because ç is a letter of its own after c, and its small initial does
    // not matter. The passive "Zeytin" is still listed when no state is asked for.
    QCOMPARE(column(server_->get(path, demo_), list, "name"), QString("Ağaç|Cevher|çam|Irmak|ırmak|Zeytin"));
    QCOMPARE(column(server_->get(path + "?active=1", demo_), list, "name"), QString("Ağaç|Cevher|çam|Irmak|ırmak"));
    QCOMPARE(column(server_->get(path + "?active=0", demo_), list, "name"), QString("Zeytin"));
    // Ids are numbers, the state the number 1 or 0.
    const ordered_json first = server_->get(path + "?active=0", demo_).member(list.constData()).at(0);
    QCOMPARE(jsonText(picked(first, {"id", "is_active"})), QString(R"({"id":)" + zeytin + R"(,"is_active":0})"));

    // A value other than 1, 0 or empty is refused and not read as "everyone", so a mistyped filter
    // does not pass unnoticed.
    const StandInReply odd = server_->get(path + "?active=evet", demo_);
    verifyRefused(odd, 422);
  }

  void createRefusesBlankAndDuplicateNames_data() { addKindColumns(); }
  void createRefusesBlankAndDuplicateNames() {
    QFETCH(QString, path);
    QFETCH(QByteArray, list);
    QFETCH(QString, nameRequired);
    QFETCH(QString, duplicate);
    // White space including a tab, a missing key and null all count as no name and give the same
    // message. The last body has no is_active either, and the name is still what gets reported.
    for (const ordered_json& body : {ordered_json{{"name", "  \t "}, {"is_active", 1}}, ordered_json{{"is_active", 1}},
                                     ordered_json{{"name", nullptr}}}) {
      const StandInReply blank = server_->post(path, body, demo_);
      QCOMPARE(blank.status, 422);
      QCOMPARE(blank.text("message"), nameRequired);
    }
    // The name is sent with spaces around it and looked up without them, so it must be trimmed
    // before it is stored. It is created passive, which matters for the duplicate check that
    // follows.
    const StandInReply created = server_->post(path, {{"name", " Kuzey Işık "}, {"is_active", 0}}, demo_);
    QCOMPARE(created.status, 200);
    QCOMPARE(column(server_->get(path + "?active=0", demo_), list, "name").split('|').contains("Kuzey Işık"), true);

    // This differs from the stored name only in the case of its first letter, and the stored
    // record is passive. Both facts matter: case does not make a name new, and a passive record
    // still keeps its name taken.
    const StandInReply again = server_->post(path, {{"name", "kuzey Işık"}, {"is_active", 1}}, demo_);
    QCOMPARE(again.status, 422);
    QCOMPARE(again.text("message"), duplicate);
    // Another business keeps its own names.
    QCOMPARE(server_->post(path, {{"name", "Kuzey Işık"}, {"is_active", 1}}, clinic_).status, 200);
  }

  // Both keys change, the state as sent; another business's record is unknown here.
  void updateChangesNameAndState_data() { addKindColumns(); }
  void updateChangesNameAndState() {
    QFETCH(QString, path);
    QFETCH(QByteArray, list);
    QFETCH(QString, duplicate);
    // get<qint64>() throws if the id is not a number, so a reply with a textual id fails right
    // here.
    const qint64 id = server_->post(path, {{"name", "Eski Ad"}, {"is_active", 1}}, demo_).member("id").get<qint64>();
    const QString one = path + "/" + QString::number(id);

    // One save trims the name and moves the record from the active list to the passive one; the
    // next two checks look at both lists so that it cannot be in both.
    QCOMPARE(send("PUT", one, {{"name", " Yeni Ad "}, {"is_active", 0}}).status, 200);
    QCOMPARE(column(server_->get(path + "?active=0", demo_), list, "name").split('|').contains("Yeni Ad"), true);
    QVERIFY(!column(server_->get(path + "?active=1", demo_), list, "name").split('|').contains("Yeni Ad"));
    // The duplicate check has to leave out the record being saved, or a record could never be
    // saved again under its own name.
    QCOMPARE(send("PUT", one, {{"name", "yeni ad"}, {"is_active", 1}}).status, 200);  // its own name, other case

    // The first name in the list stands for some other record. This needs a seeded record that
    // sorts before "yeni ad"; otherwise the record would be compared with itself and no duplicate
    // would be reported.
    const QString other = column(server_->get(path, demo_), list, "name").split('|').first();
    const StandInReply taken = send("PUT", one, {{"name", other.toStdString()}, {"is_active", 1}});
    QCOMPARE(taken.text("message"), duplicate);

    // The id exists but belongs to the first business, and the body is valid, so the 404 comes
    // from ownership alone.
    const StandInReply foreign =
        call("PUT", one, R"({"name":"X","is_active":1})", clinic_);
    verifyRefused(foreign, 404);
    QCOMPARE(send("PUT", path + "/999999", {{"name", "X"}}).status, 404);
  }

  // A deletion makes the record passive: it stays, with its id, for whatever refers to it.
  void deleteDeactivates_data() { addKindColumns(); }
  void deleteDeactivates() {
    QFETCH(QString, path);
    QFETCH(QByteArray, list);
    QFETCH(QString, table);
    const qint64 id = server_->post(path, {{"name", "Silinecek"}, {"is_active", 1}}, demo_).member("id").get<qint64>();
    const QString one = path + "/" + QString::number(id);
    // The foreign DELETE comes first, while the record still exists and is active; after the real
    // deletion a 404 would prove less.
    QCOMPARE(call("DELETE", one, {}, clinic_).status, 404);
    const StandInReply removed = send("DELETE", one);
    QCOMPARE(removed.status, 200);
    QVERIFY(!removed.text("message").isEmpty());

    // The ids are split before the search, so whole ids are compared: id 1 is not mistaken for a
    // part of 12.
    QVERIFY(!column(server_->get(path + "?active=1", demo_), list, "id").split('|').contains(QString::number(id)));
    QVERIFY(column(server_->get(path + "?active=0", demo_), list, "id").split('|').contains(QString::number(id)));
    // The row is read from the table itself to show that it was kept with its name and only its
    // state changed to 0.
    auto row = server_->server().db().first("SELECT name, is_active FROM " + table + " WHERE id = :id", {{":id", id}});
    QVERIFY(row);
    QCOMPARE(row->value(0).toString(), QStringLiteral("Silinecek"));
    QCOMPARE(row->value(1).toInt(), 0);
  }

  // The four rows pair each method with a different kind, so one short table touches all four
  // routes and all four methods.
  void everyCallNeedsASession_data() {
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::newRow("list") << QByteArray("GET") << "/warehouses";
    QTest::newRow("create") << QByteArray("POST") << "/brands";
    QTest::newRow("update") << QByteArray("PUT") << "/suppliers/1";
    QTest::newRow("delete") << QByteArray("DELETE") << "/product-categories/1";
  }
  void everyCallNeedsASession() {
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    // The exchange is made without any session token. The expected 401 shows that the session is
    // checked before the record id or the body could lead to another answer.
    const StandInReply reply = StandInServer::exchange(method, server_->url(path), R"({"name":"X"})");
    verifyRefused(reply, 401);
  }

  // A supplier's e-mail and telephone: blank is null, null clears, a missing key keeps, and what
  // is no address or number is refused.
  void supplierContacts() {
    const StandInReply created =
        server_->post("/suppliers", {{"name", "Ege"}, {"email", " "}, {"phone", nullptr}, {"is_active", 1}}, demo_);
    QCOMPARE(jsonText(picked(created.member("supplier"), {"email", "phone"})),
             QString(R"({"email":null,"phone":null})"));
    const QString one = "/suppliers/" + jsonText(created.member("id"));

    // The whole supplier is compared as text, which fixes its key order as well. The address loses
    // its outer spaces, and is_active stays 1 although this PUT does not send it.
    QCOMPARE(send("PUT", one, {{"name", "Ege"}, {"email", " satis@ege.example "}, {"phone", "+90 532 111 22 33"}})
                 .dumped("supplier"),
             QString(R"({"id":)" + jsonText(created.member("id")) +
                     R"(,"name":"Ege","email":"satis@ege.example","phone":"+90 532 111 22 33","is_active":1})"));
    // Only the name is sent, so the e-mail and the telephone must survive; the next call sends
    // null for the e-mail and clears it. A missing key and a null must therefore stay
    // distinguishable in the update.
    QCOMPARE(jsonText(picked(send("PUT", one, {{"name", "Ege"}}).member("supplier"), {"email", "phone"})),
             QString(R"({"email":"satis@ege.example","phone":"+90 532 111 22 33"})"));
    QCOMPARE(jsonText(picked(send("PUT", one, {{"name", "Ege"}, {"email", nullptr}}).member("supplier"), {"email"})),
             QString(R"({"email":null})"));

    QCOMPARE(send("PUT", one, {{"name", "Ege"}, {"email", "ege.example"}}).text("message"),
             QStringLiteral("Geçerli bir e-posta adresi girin."));
    // The three values fail for different reasons: letters, only 2 digits, and 18 digits, against
    // the 12 of the number accepted above.
    for (const char* phone : {"+90 abc", "12", "+90 532 111 22 33 44 55 66"})
      QCOMPARE(send("PUT", one, {{"name", "Ege"}, {"phone", phone}}).text("message"),
               QStringLiteral("Geçerli bir telefon numarası girin."));
    // The digits could pass as a telephone number, but they are sent as a JSON number, and the
    // field takes text or null only.
    QCOMPARE(send("PUT", one, {{"name", "Ege"}, {"phone", 5321112233}}).status, 422);  // not text
  }
};

TENVALO_TEST_GUILESS_MAIN(StockListsTest)
#include "stock_lists.moc"
