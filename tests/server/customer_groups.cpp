// Customer groups of the stand-in server: listed, created, renamed, switched and deleted within
// the signed-in business.
#include "support/runner/test_main.h"
#include "support/stand_in_test.h"

#include <store/database.h>

using nlohmann::ordered_json;

// Drives the customer group endpoints over HTTP and checks both the replies and what the list
// shows afterwards. Qt Test calls init and cleanup around each test function and each data row, so
// every run gets a newly started server and an emptied table, and a list holds just the groups
// that the run posted. Two sessions are used: demo_ is the business under test, and clinic_ is a
// second one whose groups must stay out of its sight.
class CustomerGroupsTest : public QObject, public StandInTest {
  Q_OBJECT

 private slots:
  void init() {
    startServer();
    // Runs after startServer, which sets up the server it reaches through, and has no WHERE, so
    // both businesses start empty. The tests compare whole lists, and a leftover row would break
    // them.
    server_->server().db().exec("DELETE FROM customer_groups");
  }
  void cleanup() { stopServer(); }

  // The state goes out as a boolean whichever form the body used; the list keeps the order of making.
  void createdGroupsAreListedWithBooleans() {
    QCOMPARE(server_->post("/customer-groups", {{"name", " Sadık Müşteriler "}, {"is_active", true}}, demo_).status,
             200);
    QCOMPARE(server_->post("/customer-groups", {{"name", "Eski"}, {"is_active", false}}, demo_).status, 200);
    // A number is taken as a state, 0 coming back as false, while the text "1" is refused in
    // badBodiesAreRefused.
    QCOMPARE(server_->post("/customer-groups", {{"name", "Sayılı"}, {"is_active", 0}}, demo_).status, 200);
    QCOMPARE(server_->post("/customer-groups", {{"name", "Yeni"}}, demo_).status, 200);  // active unless told
    // Gives the other business a group, so the four names expected below also prove that the list
    // is limited to one business.
    QCOMPARE(server_->post("/customer-groups", {{"name", "Kuzey"}, {"is_active", true}}, clinic_).status, 200);

    const StandInReply list = server_->get("/customer-groups", demo_);
    QCOMPARE(list.status, 200);
    ordered_json shown = ordered_json::array();
    for (const ordered_json& group : list.member("groups")) shown.push_back(picked(group, {"name", "is_active"}));
    QCOMPARE(jsonText(shown),
             QString(R"([{"name":"Sadık Müşteriler","is_active":true},{"name":"Eski","is_active":false},)"
                     R"({"name":"Sayılı","is_active":false},{"name":"Yeni","is_active":true}])"));
    QVERIFY(list.member("groups")[0]["id"].is_number_integer());
  }

  void badBodiesAreRefused_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    QTest::newRow("blank name") << QByteArray(R"({"name":"  \t","is_active":true})") << 422 << "Grup adı gerekli";
    QTest::newRow("no name") << QByteArray(R"({"is_active":true})") << 422 << "Grup adı gerekli";
    QTest::newRow("null name") << QByteArray(R"({"name":null,"is_active":true})") << 422 << "Grup adı gerekli";
    // A name of the wrong type gets its own message; a blank, absent or null name counts as
    // missing.
    QTest::newRow("name a number") << QByteArray(R"({"name":7,"is_active":true})") << 422 << "Grup adı geçersiz.";
    QTest::newRow("state a text") << QByteArray(R"({"name":"A","is_active":"1"})") << 422
                                  << "Durum geçersiz.";
    // Valid JSON but no object, hence 400 for the body as a whole and not 422 for one member.
    QTest::newRow("not an object") << QByteArray(R"(["A"])") << 400 << "İstek gövdesi geçerli bir JSON nesnesi değil.";
  }
  void badBodiesAreRefused() {
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(QString, message);
    // PUT needs a group that exists, or the unknown id could be refused before the body is looked
    // at.
    const qint64 id = server_->post("/customer-groups", {{"name", "Var"}}, demo_).member("id").get<qint64>();
    for (const auto& [method, path] : {std::pair<QByteArray, QString>{"POST", "/customer-groups"},
                                       {"PUT", "/customer-groups/" + QString::number(id)}}) {
      const StandInReply reply = call(method, path, body);
      verifyRefused(reply, status, message);
    }
    // column joins the values with "|", so a group added by the POST or a rename by the PUT would
    // both change this text.
    QCOMPARE(column(server_->get("/customer-groups", demo_), "groups", "name"), QString("Var"));
  }

  // The name changes, and the state when it is sent.
  void updateRenamesAndSwitches() {
    const qint64 id =
        server_->post("/customer-groups", {{"name", "Eski Ad"}, {"is_active", true}}, demo_).member("id").get<qint64>();
    const QString one = "/customer-groups/" + QString::number(id);
    const StandInReply renamed = send("PUT", one, {{"name", " Yeni Ad "}, {"is_active", false}});
    QCOMPARE(renamed.status, 200);
    QCOMPARE(jsonText(renamed.member("group")),
             QString(R"({"id":)" + QString::number(id) + R"(,"name":"Yeni Ad","is_active":false})"));
    // Without is_active the state stays false. Falling back to the default for new groups would
    // turn it on again.
    QCOMPARE(send("PUT", one, {{"name", "Yeni Ad"}}).dumped("group"),
             QString(R"({"id":)" + QString::number(id) + R"(,"name":"Yeni Ad","is_active":false})"));
    QCOMPARE(jsonText(picked(server_->get("/customer-groups", demo_).member("groups")[0], {"name", "is_active"})),
             QString(R"({"name":"Yeni Ad","is_active":false})"));
  }

  // Another business's group, a deleted one and an id that is none are all unknown.
  void unknownGroupsAreNotFound() {
    const qint64 theirs = server_->post("/customer-groups", {{"name", "Kuzey"}}, clinic_).member("id").get<qint64>();
    const qint64 mine = server_->post("/customer-groups", {{"name", "Benim"}}, demo_).member("id").get<qint64>();
    for (const QString& id : {QString::number(theirs), QString("999999"), QString("abc")}) {
      for (const QByteArray method : {"PUT", "DELETE"}) {
        // The body is a valid one, so the 404 can come only from the id.
        const StandInReply reply =
            send(method, "/customer-groups/" + id, {{"name", "X"}, {"is_active", true}});
        verifyRefused(reply, 404);
      }
    }
    QCOMPARE(column(server_->get("/customer-groups", clinic_), "groups", "name"), QString("Kuzey"));

    const QString one = "/customer-groups/" + QString::number(mine);
    // The first delete succeeds and the second finds nothing: repeating a delete is answered with
    // 404, not with 200.
    QCOMPARE(send("DELETE", one).status, 200);
    const StandInReply again = send("DELETE", one);
    QCOMPARE(again.status, 404);
    QCOMPARE(again.text("message"), QString("Müşteri grubu bulunamadı"));
    QCOMPARE(send("PUT", one, {{"name", "X"}}).text("message"), QString("Müşteri grubu bulunamadı"));
    QCOMPARE(server_->get("/customer-groups", demo_).dumped("groups"), QString("[]"));
  }
};

TENVALO_TEST_GUILESS_MAIN(CustomerGroupsTest)
#include "customer_groups.moc"
