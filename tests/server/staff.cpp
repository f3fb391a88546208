// The staff of the stand-in: the list and the member's record, a new member's own login with its
// one-time temporary password, and a passive member that can no longer sign in.
#include "support/runner/test_main.h"
#include "support/stand_in_test.h"

#include <store/database.h>

using nlohmann::ordered_json;

namespace {

// The staff form's body, in its key order.
ordered_json staffBody(const char* name = "Gül Şahin") {
  // The values deliberately span several JSON shapes, and a saved record gives them back in one
  // form: commission_service goes in as the text "15" and returns as 15.0, work_days go in as
  // texts and return as [1,3,5], and service_ids go in as 4, 1 and return as [1,4]. Tests that
  // compare the stored record depend on these exact values.
  return {{"full_name", name},
          {"phone", "+90 532 000 11 22"},
          {"email", "gul@ornek.example"},
          {"identity_no", "12345678901"},
          {"birth_date", "1990-05-04"},
          {"gender", "female"},
          {"role", "manager"},
          {"title", "Uzman"},
          {"job_description", nullptr},
          {"color", "#E91E63"},
          {"salary", 15000.5},
          {"commission_service", "15"},
          {"commission_product", 10},
          {"commission_package", 0},
          {"work_days", {"1", "3", "5"}},
          {"work_start", "08:30:00"},
          {"work_end", "17:00:00"},
          {"is_active", 1},
          {"can_take_appointments", 1},
          {"service_ids", {4, 1}}};
}

}  // namespace

// Qt Test calls init and cleanup around each test function, and around each data row of a driven
// one, so no row sees another's changes. The fixed ids and counts below (four members, "gul.sahin"
// still free) hold only while each start brings back the same seeded data.
class StaffTest : public QObject, public StandInTest {
  Q_OBJECT

 private slots:
  void init() { startServer(); }
  void cleanup() { stopServer(); }

  // Pay, identity number and rates are for the form only.
  void listLeavesPayAndIdentityOut() {
    // The list and the single record are two views of the same member: the list must lack the
    // private keys, while the record read further down must carry them.
    const ordered_json staff = server_->get("/staff", demo_).member("staff");
    QCOMPARE(staff.size(), size_t(4));
    // The key doubles as the failure message, so a failing run names the field that leaked into
    // the list.
    for (const auto& member : staff)
      for (const char* key : {"salary", "identity_no", "commission_service", "commission_product", "commission_package"})
        QVERIFY2(!member.contains(key), key);
    // The comparison is on JSON text, so key order and number form count as well as values:
    // is_active must be the number 1, not true.
    QCOMPARE(jsonText(picked(staff[0], {"role_name", "role_label", "phone", "email", "is_active"})),
             QString(R"({"role_name":"manager","role_label":"Yönetici","phone":"0532 410 10 01",)"
                     R"("email":"zeynep@tenvalo.local","is_active":1})"));
    const ordered_json member = server_->get("/staff/1", demo_).member("staff");
    // A seeded member without pay details shows the empty forms: null for the identity number, 0
    // for the salary and 0.0 for a rate. Because text is compared, a rate written as 0 would fail
    // here.
    QCOMPARE(jsonText(picked(member, {"identity_no", "salary", "commission_service", "service_ids"})),
             QString(R"({"identity_no":null,"salary":0,"commission_service":0.0,"service_ids":[1,3,4,6,9]})"));
  }

  // The expected ids, joined with "|", assume that member 3 has already been made passive by the
  // test body. The refused row expects an empty text because its reply has no staff list to read.
  void listFollowsTheStateFilter_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("ids");
    QTest::newRow("no query: everyone") << "" << 200 << "1|2|3|4";
    QTest::newRow("active") << "?active=1" << 200 << "1|2|4";
    QTest::newRow("passive") << "?active=0" << 200 << "3";
    QTest::newRow("empty value: everyone") << "?active=" << 200 << "1|2|3|4";
    QTest::newRow("anything else") << "?active=evet" << 422 << "";
  }
  void listFollowsTheStateFilter() {
    QFETCH(QString, query);
    QFETCH(int, status);
    QFETCH(QString, ids);
    // This has to come before the list is read. With all four members active, "?active=1" would
    // give the same ids as no filter, and the rows could not tell a working filter from an ignored
    // one.
    const StandInReply removed = send("DELETE", "/staff/3");
    QCOMPARE(removed.status, 200);
    QCOMPARE(removed.text("message"), QString("Personel pasife alındı"));
    const StandInReply reply = server_->get("/staff" + query, demo_);
    QCOMPARE(reply.status, status);
    QCOMPARE(column(reply, "staff", "id"), ids);
  }

  // Id 999 does not exist and id 5 belongs to the other business. Both must give the same status
  // and message, so a caller cannot learn from the reply that a foreign id is in use.
  void unknownMembersAreNotFound_data() {
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::newRow("record") << QByteArray("GET") << "/staff/999";
    QTest::newRow("another business's record") << QByteArray("GET") << "/staff/5";
    QTest::newRow("change") << QByteArray("PUT") << "/staff/999";
    QTest::newRow("another business's change") << QByteArray("PUT") << "/staff/5";
    QTest::newRow("passive") << QByteArray("DELETE") << "/staff/5";
  }
  void unknownMembersAreNotFound() {
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    // A PUT carries a complete, valid body, so that the 404 can only come from the id and not from
    // a check of the fields.
    const StandInReply reply = send(method, path, method == "PUT" ? staffBody() : ordered_json::object());
    QCOMPARE(reply.status, 404);
    QCOMPARE(reply.text("message"), QString("Personel bulunamadı."));
    // Read through the other business's own session, its list must still be exactly one member
    // with is_active 1. This catches a DELETE that answers 404 but changes the row anyway.
    QCOMPARE(column(server_->get("/staff", clinic_), "staff", "is_active"), QString("1"));
  }

  // The login of a new member: a user name of its own and a temporary password made from the
  // system's random source, handed back once and kept only as an argon2id hash.
  void newMemberSignsInWithItsTemporaryPassword() {
    // The reply to this POST is the source of the user name and the temporary password used in the
    // rest of the test; both are read from it before anything else happens.
    const StandInReply created = server_->post("/staff", staffBody(), demo_);
    QCOMPARE(created.status, 200);
    QCOMPARE(created.text("message"), QString("Personel oluşturuldu"));
    const QString username = created.text("username");
    const QString password = created.text("temp_password");
    // The name is folded to plain lower-case letters and joined with a dot: "Gül Şahin" becomes
    // "gul.sahin", with ü turned into u and Ş into s.
    QCOMPARE(username, QString("gul.sahin"));
    QVERIFY(password.size() >= 10);

    // The hash is read straight from the users table. The result may be empty, and QVERIFY(stored)
    // leaves the test function in that case, so the dereferences after it never touch a missing
    // row.
    const auto stored = server_->server().db().first("SELECT password_hash FROM users WHERE username = :u",
                                                     {{":u", username}});
    QVERIFY(stored);
    // An encoded argon2 hash starts with the name of its variant, so the prefix shows which
    // algorithm was used without fixing the salt or the cost.
    QVERIFY(stored->value(0).toString().startsWith("$argon2id$"));
    QVERIFY(!stored->value(0).toString().contains(password));

    const StandInReply signedIn = login(username, password);
    QCOMPARE(signedIn.status, 200);
    const QString token = signedIn.text("token");
    const StandInReply me = server_->get("/auth/me", token);
    // The form sends no firm_id, so the 1 here shows that the login was tied to the business of
    // the session that created it.
    QCOMPARE(jsonText(picked(me.member("user"), {"username", "full_name", "role", "role_label", "firm_id"})),
             QString(R"({"username":"gul.sahin","full_name":"Gül Şahin","role":"manager","role_label":"Yönetici","firm_id":1})"));
    // A wrong password for the same user must fail; without this check, a login that accepts any
    // password would pass the test too.
    QCOMPARE(login(username, "yanlis-sifre-1").status, 401);

    // The member's record is what the form sent; the password is nowhere in it.
    const QString id = created.dumped("staff_id");
    // The id was taken as JSON text, so a numeric id can be joined to the path as it is.
    const ordered_json member = server_->get("/staff/" + id, demo_).member("staff");
    QCOMPARE(jsonText(picked(member, {"full_name", "phone", "email", "identity_no", "birth_date", "gender", "role",
                                      "role_name", "title", "job_description", "color", "salary",
                                      "commission_service", "commission_product", "work_days", "work_start",
                                      "work_end", "is_active", "can_take_appointments", "service_ids"})),
             QString(R"({"full_name":"Gül Şahin","phone":"+90 532 000 11 22","email":"gul@ornek.example",)"
                     R"("identity_no":"12345678901","birth_date":"1990-05-04","gender":"female","role":"manager",)"
                     R"("role_name":"manager","title":"Uzman","job_description":null,"color":"#E91E63",)"
                     R"("salary":15000.5,"commission_service":15.0,"commission_product":10.0,"work_days":[1,3,5],)"
                     R"("work_start":"08:30:00","work_end":"17:00:00","is_active":1,"can_take_appointments":1,)"
                     R"("service_ids":[1,4]})"));
    // The search covers the whole list reply as text, so the password would be found under any
    // key, not just an expected one.
    QVERIFY(!jsonText(server_->get("/staff", demo_).json).contains(password));

    // A second member of the same name gets a name of its own.
    const StandInReply twin = server_->post("/staff", staffBody(), demo_);
    // "gul.sahin" is taken by the first member, so the same name now yields "gul.sahin2" instead
    // of an error or a shared login.
    QCOMPARE(twin.text("username"), QString("gul.sahin2"));
    // Two members with identical forms must get different passwords, which rules out one derived
    // from the form's fields.
    QVERIFY(twin.text("temp_password") != password);
  }

  void aChangeNeverHandsOutAPassword() {
    const StandInReply created = server_->post("/staff", staffBody(), demo_);
    const QString id = created.dumped("staff_id");
    // The new surname does not rename the login: the user name from the creation still signs in
    // below, together with its first password.
    const StandInReply changed = send("PUT", "/staff/" + id, staffBody("Gül Şahin Kaya"));
    QCOMPARE(changed.status, 200);
    QVERIFY(!changed.json.contains("temp_password"));
    QVERIFY(!changed.json.contains("username"));
    // Signing in with the original pair shows that the change neither replaced nor cleared the
    // stored hash.
    QCOMPARE(login(created.text("username"), created.text("temp_password")).status, 200);
    // A member without a login (the seeded ones) is saved without one.
    QCOMPARE(send("PUT", "/staff/2", staffBody("Elif Şahin")).json.contains("temp_password"), false);
  }

  // Passive: its sessions end and its login no longer signs in; a save that makes it active
  // again (as every save of the form does) restores the sign-in with the same password.
  void passiveMemberCannotSignIn() {
    const StandInReply created = server_->post("/staff", staffBody(), demo_);
    const QString id = created.dumped("staff_id");
    const QString username = created.text("username");
    const QString password = created.text("temp_password");
    const QString token = login(username, password).text("token");
    // The token is proved good while the member is active, so that the 401 after the DELETE can
    // only be the effect of that DELETE.
    QCOMPARE(server_->get("/auth/me", token).status, 200);

    QCOMPARE(send("DELETE", "/staff/" + id).status, 200);
    QCOMPARE(server_->get("/auth/me", token).status, 401);
    const StandInReply refused = login(username, password);
    QVERIFY(refused.refused());
    // value() falls back to an empty text when the key is missing, so a refusal may leave the
    // token out or send it empty, but must not carry a real one.
    QVERIFY(refused.json.value("token", "").empty());
    // Comparing the whole column with one id also shows that the new member is the only passive
    // one.
    QCOMPARE(column(server_->get("/staff?active=0", demo_), "staff", "id"), id);

    // The body has is_active 1, and that is what brings the login back; the same user name and
    // password are then tried again without a new one being issued.
    QCOMPARE(send("PUT", "/staff/" + id, staffBody()).status, 200);
    const StandInReply again = login(username, password);
    QCOMPARE(again.status, 200);
    QCOMPARE(server_->get("/auth/me", again.text("token")).status, 200);
    // An old token stays revoked.
    QCOMPARE(server_->get("/auth/me", token).status, 401);
  }

  // Each row alters one member of an otherwise valid body, so the expected message can only be
  // caused by that member. A new row should keep to this, or an earlier check may answer first.
  void staffSavesAreRefusedWithAMessage_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    const ordered_json body = staffBody();
    QTest::newRow("blank name") << withMember(body, "full_name", "   ") << "Adı soyadı gerekli";
    QTest::newRow("null name") << withMember(body, "full_name", nullptr) << "Adı soyadı gerekli";
    QTest::newRow("empty phone") << withMember(body, "phone", "") << "Telefon numarası gerekli";
    QTest::newRow("unknown role") << withMember(body, "role", "admin") << "Personel tipi geçersiz.";
    QTest::newRow("unknown gender") << withMember(body, "gender", "x") << "Cinsiyet geçersiz.";
    QTest::newRow("day 8") << withMember(body, "work_days", {"1", "8"})
                           << "Çalışma günleri 1 (Pazartesi) ile 7 (Pazar) arasında olmalı.";
    QTest::newRow("no working day") << withMember(body, "work_days", ordered_json::array())
                                    << "En az bir çalışma günü seçin.";
    QTest::newRow("days as text") << withMember(body, "work_days", "1,2")
                                  << "Çalışma günleri 1 (Pazartesi) ile 7 (Pazar) arasında olmalı.";
    QTest::newRow("hour 25") << withMember(body, "work_start", "25:00:00")
                             << "Çalışma saati geçersiz, SS:dd:ss biçiminde olmalı.";
    // 08:00:00 is a valid hour by itself; it fails only against the base body's work_start of
    // 08:30:00. Moving that start to 08:00:00 or earlier would change what this row tests.
    QTest::newRow("end before start") << withMember(body, "work_end", "08:00:00")
                                      << "Bitiş saati başlangıç saatinden sonra olmalı.";
    QTest::newRow("negative salary") << withMember(body, "salary", -1) << "Maaş negatif olamaz.";
    QTest::newRow("salary as words") << withMember(body, "salary", "bin") << "Maaş geçersiz.";
    QTest::newRow("rate over 100") << withMember(body, "commission_product", 150)
                                   << "Prim oranı 0 ile 100 arasında olmalı.";
    // Service 10 belongs to the other business and is reported as not found, the same way foreign
    // members are treated.
    QTest::newRow("another business's service") << withMember(body, "service_ids", {10}) << "Hizmet bulunamadı.";
    QTest::newRow("no such birth date") << withMember(body, "birth_date", "1990-13-01")
                                        << "Doğum tarihi geçersiz, yyyy-MM-dd biçiminde geçmiş bir tarih olmalı.";
  }
  void staffSavesAreRefusedWithAMessage() {
    QFETCH(QString, text);
    QFETCH(QString, message);
    // COUNT(*) returns a row even for an empty table, which is why the result is dereferenced here
    // without a check.
    const auto users = [&] { return server_->server().db().first("SELECT COUNT(*) FROM users")->value(0).toInt(); };
    const int usersBefore = users();
    // The same body is tried as a creation and as a change of member 2. The helper answers with a
    // text of what went wrong, and an empty text means both were refused as expected.
    const QString faults = server_->refusedToCreateAndChange("/staff", "staff", "/staff/2", text, message, demo_);
    QVERIFY2(faults.isEmpty(), qPrintable(faults));
    // Creating a member also creates a login, so an unchanged user count shows that a refused save
    // did not leave a login behind without its member.
    QCOMPARE(users(), usersBefore);
  }

  // The staff form and the service editor write the one link between staff and services.
  void formAndEditorShareOneLink() {
    // A change may send service_ids alone: the required name and phone are checked when sent, but
    // their absence does not refuse a PUT.
    QCOMPARE(send("PUT", "/staff/4", {{"service_ids", {2, 1}}}).status, 200);
    // The index is a position in the service list, not an id. The empty filter asks for active and
    // passive services alike, so positions do not shift with a service's state.
    const auto staffOf = [&](int index) {
      return server_->get("/services?active=", demo_).member("services")[index]["staff_ids"];
    };
    // Member 4 joins the members already linked to each service, so saving one member's services
    // leaves the other members' links alone.
    QCOMPARE(jsonText(staffOf(0)), QString("[1,2,4]"));
    QCOMPARE(jsonText(staffOf(1)), QString("[3,4]"));
    // Sending only member 4 replaces the whole staff of service 1. Member 1 therefore goes from
    // [1,3,4,6,9] to [3,4,6,9], while member 4 keeps [1,2].
    QCOMPARE(send("PUT", "/services/1", {{"staff_ids", {4}}}).status, 200);
    QCOMPARE(jsonText(server_->get("/staff/1", demo_).member("staff")["service_ids"]), QString("[3,4,6,9]"));
    QCOMPARE(jsonText(server_->get("/staff/4", demo_).member("staff")["service_ids"]), QString("[1,2]"));
  }
};

// The class with Q_OBJECT is defined in a .cpp file, so its generated moc code has to be included
// after the class, at the end of this file.
TENVALO_TEST_GUILESS_MAIN(StaffTest)
#include "staff.moc"
