// Packages of the stand-in: the list the packages page and the booking dialog read, the form's
// saves with their service entries, and a deletion that a sold package refuses.
#include "support/runner/test_main.h"
#include "support/stand_in_test.h"

#include <store/database.h>

using nlohmann::ordered_json;

namespace {

// The package form's body, in its key order.
ordered_json packageBody() {
  return {{"name", "5+1 Manikür"},
          {"description", "Altıncı seans hediye"},
          {"is_active", 1},
          {"price", 1250.5},
          {"session_count", 6},
          {"validity_days", 120},
          {"service_id", 6},
          {"service_ids", {6, 4}},
          {"services", {{{"service_id", 6}, {"session_count", 6}}, {{"service_id", 4}, {"session_count", 1}}}}};
}

}  // namespace

// Each test gets its own server from init(), and the expectations count on every start giving the
// same seed: the deletion test finds package 1 as the only active one left, although an earlier
// test has added another package.
class PackagesTest : public QObject, public StandInTest {
  Q_OBJECT

 private slots:
  // Qt Test calls init() and cleanup() around every test function and around every data row, so a
  // row can't see what the row before it saved.
  void init() { startServer(); }
  void cleanup() { stopServer(); }

  void aPackageKeepsTheFormsBody() {
    const StandInReply created = server_->post("/packages", packageBody(), demo_);
    QCOMPARE(created.status, 200);
    QCOMPARE(created.text("message"), QString("Paket eklendi"));
    // The texts are compared whole, so key order and entry order count. The entries must come back
    // as sent, 6 before 4, and the server adds service_name and category_name, which the form
    // doesn't send.
    const QString expected =
        R"({"name":"5+1 Manikür","description":"Altıncı seans hediye","price":1250.5,"session_count":6,)"
        R"("validity_days":120,"is_active":1,"service_id":6,"service_ids":[6,4],"services":[)"
        R"({"service_id":6,"service_name":"Manikür","category_name":"Tırnak","session_count":6},)"
        R"({"service_id":4,"service_name":"Fön","category_name":"Saç","session_count":1}]})";
    // The same shape serves the reply to the save and the record in the list, so both must show
    // the package alike. The id is left out because the expected text doesn't hold it.
    const auto shape = [](const ordered_json& package) {
      return jsonText(picked(package, {"name", "description", "price", "session_count", "validity_days", "is_active",
                                       "service_id", "service_ids", "services"}));
    };
    QCOMPARE(shape(created.member("package")), expected);
    // The booking dialog reads active packages with their first service.
    const ordered_json active = server_->get("/packages?active=1", demo_).member("packages");
    // back() counts on a new package ending the list. Sorted by name, "5+1 Manikür" would come
    // before "Manikür + Pedikür Paketi" and this would read the wrong record.
    QCOMPARE(shape(active.back()), expected);

    // An edit replaces the entries; an entry without a count takes the package's.
    ordered_json edit = packageBody();
    // Null clears an optional member: both come back as null. That differs from a validity of 0,
    // which the refusals below don't let through.
    edit["description"] = nullptr;
    edit["validity_days"] = nullptr;
    // The count moves from 6 to 4 so that the entry's inherited count can be told from the old
    // one.
    edit["session_count"] = 4;
    // The body still carries service_id 6 and service_ids [6,4] from packageBody(), yet the reply
    // must say 7 and [7]: the entries decide both.
    edit["services"] = {{{"service_id", 7}}};
    const StandInReply changed = send("PUT", "/packages/" + created.dumped("package_id"), edit);
    QCOMPARE(changed.status, 200);
    QCOMPARE(jsonText(picked(changed.member("package"), {"description", "session_count", "validity_days",
                                                          "service_id", "service_ids", "services"})),
             QString(R"({"description":null,"session_count":4,"validity_days":null,"service_id":7,"service_ids":[7],)"
                     R"("services":[{"service_id":7,"service_name":"Pedikür","category_name":"Tırnak","session_count":4}]})"));
  }

  // Each row changes one member of an otherwise valid body, so the refusal can come from that
  // member alone.
  void packageSavesAreRefusedWithAMessage_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    const ordered_json body = packageBody();
    QTest::newRow("blank name") << withMember(body, "name", " ") << "Paket adı gerekli";
    QTest::newRow("negative price") << withMember(body, "price", -1) << "Paket fiyatı negatif olamaz.";
    QTest::newRow("no sessions") << withMember(body, "session_count", 0) << "Seans sayısı 1 ile 1000 arasında olmalı.";
    // An entry's own count keeps the same range as the package's and gives the same message.
    QTest::newRow("an entry without sessions")
        << withMember(body, "services", {{{"service_id", 6}, {"session_count", 0}}})
        << "Seans sayısı 1 ile 1000 arasında olmalı.";
    QTest::newRow("no services") << withMember(body, "services", ordered_json::array()) << "En az bir hizmet seçin";
    // Text in place of the array gets its own message, apart from the one for an empty list.
    QTest::newRow("services of another kind") << withMember(body, "services", "6,4")
                                              << "Paketin hizmetleri geçersiz.";
    QTest::newRow("an entry without a service") << withMember(body, "services", {{{"session_count", 2}}})
                                                << "Hizmet gerekli.";
    QTest::newRow("another business's service") << withMember(body, "services", {{{"service_id", 10}}})
                                                 << "Hizmet bulunamadı.";
    // A repeated service is refused, not merged into one entry.
    QTest::newRow("one service twice")
        << withMember(body, "services", {{{"service_id", 6}}, {{"service_id", 6}}})
        << "Bir hizmet pakette bir kez yer alabilir.";
    QTest::newRow("no validity") << withMember(body, "validity_days", 0) << "Geçerlilik 1 ile 3650 gün arasında olmalı.";
  }
  void packageSavesAreRefusedWithAMessage() {
    QFETCH(QString, text);
    QFETCH(QString, message);
    // The helper returns its faults as text because a failed QCOMPARE inside it would only leave
    // the helper, not this test. Empty text means the refusals were as expected.
    const QString faults = server_->refusedToCreateAndChange("/packages", "packages", "/packages/2", text, message, demo_);
    QVERIFY2(faults.isEmpty(), qPrintable(faults));
  }

  // The first seeded package is sold to a customer; the second is not.
  void aSoldPackageIsNotDeleted() {
    const StandInReply sold = send("DELETE", "/packages/1");
    QCOMPARE(sold.status, 422);
    QCOMPARE(sold.text("message"), QString("Bu paket müşterilere satıldığı için silinemez."));
    // Deleting an unsold package only makes it passive: package 2 moves from the active list to
    // the passive one, where package 3 already was.
    const StandInReply unsold = send("DELETE", "/packages/2");
    QCOMPARE(unsold.status, 200);
    QCOMPARE(unsold.text("message"), QString("Paket pasife alındı"));
    QCOMPARE(column(server_->get("/packages?active=1", demo_), "packages", "id"), QString("1"));
    QCOMPARE(column(server_->get("/packages?active=0", demo_), "packages", "id"), QString("2|3"));
    // An id that doesn't exist and one that isn't a number get the same answer.
    for (const QString path : {"/packages/999", "/packages/abc"}) QCOMPARE(send("DELETE", path).status, 404);
    // The row goes straight into the database to give it firm 2. insert() returns its id, which
    // the paths below need.
    const QString clinicPackage = QString::number(server_->server().db().insert(
        "INSERT INTO packages (firm_id, name) VALUES (2, 'Klinik Paketi')"));
    const StandInReply foreign = send("DELETE", "/packages/" + clinicPackage);
    QCOMPARE(foreign.status, 404);
    QCOMPARE(foreign.text("message"), QString("Paket bulunamadı."));
    // The body is a valid one, so the 404 comes from whose package it is and not from its content.
    QCOMPARE(send("PUT", "/packages/" + clinicPackage, packageBody()).status, 404);
  }

  void listFollowsTheStateFilter_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("names");
    QTest::newRow("active") << "?active=1" << 200 << "10 Seans Cilt Bakımı|Manikür + Pedikür Paketi";
    QTest::newRow("passive") << "?active=0" << 200 << "Fön Kartı";
    QTest::newRow("no query: all") << "" << 200 << "10 Seans Cilt Bakımı|Manikür + Pedikür Paketi|Fön Kartı";
    // A refused query has no list to read, so the expected names are empty.
    QTest::newRow("anything else") << "?active=evet" << 422 << "";
  }
  void listFollowsTheStateFilter() {
    QFETCH(QString, query);
    QFETCH(int, status);
    QFETCH(QString, names);
    const StandInReply reply = server_->get("/packages" + query, demo_);
    QCOMPARE(reply.status, status);
    QCOMPARE(column(reply, "packages", "name"), names);
  }
};

// The .moc include that follows is needed because the Q_OBJECT class is declared in a .cpp file;
// without it the meta-object code would be missing at link time.
TENVALO_TEST_GUILESS_MAIN(PackagesTest)
#include "packages.moc"
