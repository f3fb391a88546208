// The signed-in user's own password and profile.
#include "support/runner/test_main.h"
#include "support/stand_in_test.h"

using nlohmann::ordered_json;

namespace {

// Nine characters, one short of the ten that the change route demands of a new password, so the
// user starts with a password that could not be chosen again.
const char* const demoPassword = "demo12345";

// The JSON object copies both texts, so a caller may pass pointers into temporaries that die at
// the end of its statement.
ordered_json passwords(const char* current, const char* fresh) {
  return {{"current_password", current}, {"new_password", fresh}};
}

}  // namespace

// Exercises the password and profile routes over HTTP as the user demo, whose session token is
// demo_. A second user, kuzey, serves as the control: changes to one account must not reach the
// other, and their e-mail addresses must not collide.
class AccountTest : public QObject, public StandInTest {
  Q_OBJECT

 private slots:
  // Qt Test runs this before each test function and again for each data row. Tests that change the
  // password or the name rely on it, since the others expect demo12345 and "Ayşe Yılmaz" to be
  // back.
  void init() { startServer(); }
  void cleanup() { stopServer(); }

  void aPasswordChangeIsRefused_data() {
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("fresh");
    QTest::addColumn<QString>("message");
    // Both fields break a rule here, and the message about the current password is the one that
    // must win.
    QTest::newRow("both empty") << ""
                                << ""
                                << "Mevcut şifrenizi girin.";
    QTest::newRow("wrong current") << "yanlis-sifre"
                                   << "yepyeni-sifre"
                                   << "Mevcut şifre hatalı.";
    // The right password plus one trailing blank. It must fail as wrong, which shows that the
    // server does not trim before it compares.
    QTest::newRow("current with a blank is another password") << "demo12345 "
                                                              << "yepyeni-sifre"
                                                              << "Mevcut şifre hatalı.";
    // Just under the limit: the current password is right, so nothing but the length can cause the
    // refusal.
    QTest::newRow("nine characters") << demoPassword << "123456789"
                                     << "Yeni şifre en az 10 karakter olmalıdır.";
    // Each of these letters is one code point but two UTF-16 units and four UTF-8 bytes. Nine of
    // them make 18 units or 36 bytes, so a length check that counts units or bytes would let this
    // password through.
    QTest::newRow("nine letters outside the basic plane") << demoPassword << "𝒜𝒜𝒜𝒜𝒜𝒜𝒜𝒜𝒜"
                                                          << "Yeni şifre en az 10 karakter olmalıdır.";
  }
  void aPasswordChangeIsRefused() {
    QFETCH(QString, current);
    QFETCH(QString, fresh);
    QFETCH(QString, message);
    // The toUtf8() temporaries live until the end of this statement. Keeping their constData()
    // pointers in variables would leave them dangling.
    const StandInReply reply =
        server_->post("/auth/change-password", passwords(current.toUtf8().constData(), fresh.toUtf8().constData()),
                      demo_);
    // A wrong current password gives 422 and not 401, because the session itself is valid and it
    // is the form that is refused.
    verifyRefused(reply, 422, message);
    // The password is still the old one.
    QCOMPARE(login("demo", demoPassword).status, 200);
  }

  // Three sessions are compared: the one that makes the change (demo_), another of the same user,
  // and one of a different user. After the change they must answer 200, 401 and 200.
  void aChangedPasswordSignsInAndEndsTheOtherSessions() {
    const QString other = server_->tokenFor("demo");
    const QString clinic = server_->tokenFor("kuzey");
    // Used once, so the server holds it in memory too.
    QCOMPARE(server_->get("/auth/me", other).status, 200);
    // Fifteen characters with the outer blanks and thirteen without. Both pass the minimum of ten,
    // so the sign-ins below differ by the blanks alone.
    const StandInReply reply = server_->post("/auth/change-password", passwords(demoPassword, " yeni şifre 10 "), demo_);
    QCOMPARE(reply.status, 200);
    QCOMPARE(reply.dumped("success"), QString("true"));
    // Exactly as sent, blanks included.
    QCOMPARE(login("demo", " yeni şifre 10 ").status, 200);
    QCOMPARE(login("demo", "yeni şifre 10").status, 401);
    QCOMPARE(login("demo", demoPassword).status, 401);
    QCOMPARE(server_->get("/auth/me", demo_).status, 200);
    QCOMPARE(server_->get("/auth/me", other).status, 401);
    QCOMPARE(server_->get("/auth/me", clinic).status, 200);
  }

  // The first change is needed because demo12345 is itself too short: sent as both old and new, it
  // could be refused for its length. The twelve characters of "uzun-sifre-1" leave sameness as the
  // sole reason.
  void theSamePasswordAgainIsRefused() {
    QCOMPARE(server_->post("/auth/change-password", passwords(demoPassword, "uzun-sifre-1"), demo_).status, 200);
    const StandInReply again = server_->post("/auth/change-password", passwords("uzun-sifre-1", "uzun-sifre-1"), demo_);
    QCOMPARE(again.status, 422);
    QCOMPARE(again.text("message"), QString("Yeni şifre mevcut şifreden farklı olmalıdır."));
  }

  void theAccountRoutesNeedASession() {
    // The right current password in the body does not stand in for a session.
    QCOMPARE(server_->post("/auth/change-password", passwords(demoPassword, "yepyeni-sifre")).status, 401);
    // Sent without put(), which acts as demo when it gets no token.
    QCOMPARE(StandInServer::exchange("PUT", server_->url("/auth/profile"), R"({"full_name":"X"})").status, 401);
  }

  // Outer blanks are cut from all three fields, while those inside the phone number stay. The
  // members that the request does not name, such as role and firm_id, come back unchanged.
  void theProfileRepliesWithTheWholeUser() {
    const StandInReply reply = put(R"({"full_name":"  Ayşe Demir ","email":" ayse@ornek.com ","phone":" 0532 123 45 67"})");
    QCOMPARE(reply.status, 200);
    // The comparison is on the serialized text, so the order of the members counts as well as
    // their values.
    QCOMPARE(reply.dumped("user"),
             QString(R"({"id":1,"username":"demo","full_name":"Ayşe Demir","role":"owner","role_label":"İşletme )"
                     R"(Sahibi","firm_id":1,"email":"ayse@ornek.com","phone":"0532 123 45 67"})"));
    // Reading the user back shows that the change was stored and not just echoed.
    QCOMPARE(server_->get("/auth/me", demo_).dumped("user"), reply.dumped("user"));
  }

  // A member that is absent keeps its stored value. That differs from an empty one, which clears
  // the e-mail.
  void membersLeftOutKeepTheirValues() {
    const StandInReply reply = put(R"({"full_name":"Ayşe Y."})");
    QCOMPARE(reply.status, 200);
    QCOMPARE(jsonText(picked(reply.member("user"), {"full_name", "email", "phone"})),
             QString(R"({"full_name":"Ayşe Y.","email":"demo@tenvalo.local","phone":"0532 000 00 01"})"));
  }

  // Two users in turn give up their e-mail. Were the empty text stored as an address, the second
  // would be refused as already taken by the first, so it has to become null.
  void anEmptyEmailIsNoEmailForAnyone() {
    QCOMPARE(put(R"({"full_name":"Ayşe","email":"","phone":""})").dumped("user").contains(R"("email":null)"), true);
    const QString clinic = server_->tokenFor("kuzey");
    // Two blanks instead of an empty text: trimming has to come before the test for emptiness.
    const StandInReply second = put(R"({"full_name":"Mehmet","email":"  ","phone":""})", clinic);
    QCOMPARE(second.status, 200);
    QCOMPARE(second.member("user")["email"].is_null(), true);
  }

  void aProfileIsRefused_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty name") << QByteArray(R"({"full_name":"   ","email":"","phone":""})")
                                << "Ad soyad boş olamaz.";
    QTest::newRow("e-mail of another user") << QByteArray(R"({"full_name":"A","email":"KUZEY@tenvalo.local"})")
                                            << "Bu e-posta adresi başka bir hesapta kayıtlı.";
    QTest::newRow("no e-mail shape") << QByteArray(R"({"full_name":"A","email":"ayse"})")
                                     << "Geçerli bir e-posta adresi girin.";
    QTest::newRow("letters in the phone") << QByteArray(R"({"full_name":"A","phone":"0532 abc"})")
                                          << "Geçerli bir telefon numarası girin.";
    // A value of the wrong JSON type gets its own message, distinct from the one for an empty
    // name.
    QTest::newRow("name not text") << QByteArray(R"({"full_name":5})") << "Ad soyad geçersiz.";
  }
  void aProfileIsRefused() {
    QFETCH(QByteArray, body);
    QFETCH(QString, message);
    const StandInReply reply = put(body);
    QCOMPARE(reply.status, 422);
    QCOMPARE(reply.text("message"), message);
    // Several rows carry an acceptable name "A" beside a bad second field. The old name must still
    // be there, so a refused request may not be saved in part.
    QCOMPARE(jsonText(picked(server_->get("/auth/me", demo_).member("user"), {"full_name", "email"})),
             QString(R"({"full_name":"Ayşe Yılmaz","email":"demo@tenvalo.local"})"));
  }

 private:
  StandInReply put(const QByteArray& body, const QString& token = {}) {
    return call("PUT", "/auth/profile", body, token);
  }
};

TENVALO_TEST_MAIN(AccountTest)
#include "account.moc"
