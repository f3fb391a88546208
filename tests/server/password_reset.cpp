// Asking for a reset link and setting a new password with its token.
#include "support/runner/test_main.h"
#include "support/stand_in_test.h"

#include <store/security.h>

using nlohmann::ordered_json;
using namespace tenvalo::server;

namespace {

// One text for every accepted request, whether or not the address belongs to a user, so the tests
// compare against this single constant.
const QString sentMessage = QStringLiteral("E-posta adresi kayıtlıysa şifre yenileme bağlantısı gönderildi.");
// Well over the ten characters that passwordLengthIsCountedInCharacters() asks for, so a refusal
// in the other tests can't be blamed on its length.
const QString newPassword = QStringLiteral("yeni-sifre-2024");

ordered_json email(const char* address) { return {{"email", address}}; }

// toStdString() gives UTF-8, which the JSON text needs for the rows with Turkish letters.
ordered_json completion(const QString& token, const QString& password) {
  return {{"token", token.toStdString()}, {"password", password.toStdString()}};
}

}  // namespace

class PasswordResetTest : public QObject, public StandInTest {
  Q_OBJECT

 private slots:
  // No session is opened beforehand, since requesting and completing a reset work without one. A
  // test that needs a session asks for it itself.
  void init() { startServer(SignIn::none); }
  void cleanup() { stopServer(); }

  void requestTellsNothingAboutTheAddress() {
    // A second server runs beside the fixture's because server_ is in test mode and hands the
    // token back, which would make the two replies differ.
    StandInServer live(StandInServer::Options{.testMode = false});

    const StandInReply known = live.post("/password-reset/request", email("demo@tenvalo.local"));
    const StandInReply unknown = live.post("/password-reset/request", email("kimse@ornek.com"));

    QCOMPARE(known.status, 200);
    QCOMPARE(known.text("message"), sentMessage);
    // The raw bodies are compared, so any difference in wording, members or their order between a
    // known and an unknown address fails here.
    QCOMPARE(known.body, unknown.body);
    QCOMPARE(known.status, unknown.status);
    QVERIFY(known.member("test_token").is_null());  // outside test mode the token only goes by e-mail
    // The replies can't show whether a token was issued, so the table is counted: one row for the
    // two requests, as only the known address gets one.
    auto issued = live.server().db().first("SELECT COUNT(*) FROM password_resets");
    QCOMPARE(issued->value(0).toInt(), 1);
  }

  void testModeHandsBackTheTokenForKnownAddressesOnly_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("known");
    QTest::newRow("known") << "demo@tenvalo.local" << true;
    // The address is trimmed and matched regardless of case before the user is looked up.
    QTest::newRow("known, other case and spaces") << "  Demo@Tenvalo.Local " << true;
    QTest::newRow("unknown") << "kimse@ornek.com" << false;
  }

  void testModeHandsBackTheTokenForKnownAddressesOnly() {
    QFETCH(QString, address);
    QFETCH(bool, known);

    // The temporary from toUtf8() lives until the end of this statement, long enough for email()
    // to copy the characters into its JSON value.
    const StandInReply reply = server_->post("/password-reset/request", email(address.toUtf8().constData()));

    QCOMPARE(reply.dumped("success"), QString("true"));
    QCOMPARE(reply.text("message"), sentMessage);
    // In test mode the token is the only sign of a match; the message and success are the same for
    // both.
    QCOMPARE(!reply.text("test_token").isEmpty(), known);
  }

  void requestRefusesSomethingThatIsNoAddress_data() {
    QTest::addColumn<QString>("address");
    QTest::newRow("empty") << "";
    QTest::newRow("blank") << "   ";
    QTest::newRow("no at sign") << "demo";
  }

  void requestRefusesSomethingThatIsNoAddress() {
    QFETCH(QString, address);
    const StandInReply reply = server_->post("/password-reset/request", email(address.toUtf8().constData()));
    QCOMPARE(reply.status, 422);
    QVERIFY2(reply.refused(), reply.body.constData());
  }

  void onlyTheTokensHashIsStored() {
    const QString token = server_->post("/password-reset/request", email("demo@tenvalo.local")).text("test_token");

    auto stored = server_->server().db().first("SELECT token_hash FROM password_resets");

    // The first check alone would also pass if tokenHash() returned its input, so the next one
    // makes sure that the stored text isn't the token itself.
    QCOMPARE(stored->value(0).toString(), tokenHash(token));
    QVERIFY(stored->value(0).toString() != token);
  }

  void completionSetsTheNewPasswordAndEndsSessions() {
    // The session has to be opened before the reset: the 401 below shows that completing the reset
    // ends sessions that were already running.
    const QString session = server_->tokenFor("demo");
    const QString token = server_->post("/password-reset/request", email("demo@tenvalo.local")).text("test_token");

    const StandInReply reply = server_->post("/password-reset/complete", completion(token, newPassword));

    QCOMPARE(reply.dumped("success"), QString("true"));
    QVERIFY(!reply.text("message").isEmpty());
    QVERIFY(reply.member("test_token").is_null());
    // The old password must fail before the new one is tried, which shows that it was replaced and
    // doesn't work beside the new one.
    QCOMPARE(login("demo", "demo12345").text("message"), QString("Kullanıcı adı veya şifre hatalı"));
    QCOMPARE(login("demo", newPassword).dumped("success"), QString("true"));
    QCOMPARE(server_->get("/auth/me", session).status, 401);
    // Only the user's own password changed.
    QCOMPARE(login("kuzey", "demo12345").dumped("success"),
             QString("true"));
  }

  void passwordLengthIsCountedInCharacters_data() {
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("nine letters") << "kisa12345" << false;
    QTest::newRow("ten letters") << "uzun123456" << true;
    // Nine of these letters take 18 bytes in UTF-8, so a limit counted in bytes would let them
    // through. Only a count of characters refuses nine and accepts ten.
    QTest::newRow("nine Turkish letters") << "şğüıöçŞĞÜ" << false;
    QTest::newRow("ten Turkish letters") << "şğüıöçŞĞÜİ" << true;
    QTest::newRow("empty") << "" << false;
  }

  void passwordLengthIsCountedInCharacters() {
    QFETCH(QString, password);
    QFETCH(bool, accepted);
    const QString token = server_->post("/password-reset/request", email("demo@tenvalo.local")).text("test_token");

    const StandInReply reply = server_->post("/password-reset/complete", completion(token, password));

    QCOMPARE(reply.dumped("success"), QString(accepted ? "true" : "false"));
    // Logging in with the very same text shows that an accepted password was stored unaltered and
    // that a refused one didn't take effect.
    QCOMPARE(login("demo", password).dumped("success"), QString(accepted ? "true" : "false"));
    if (!accepted) {
      QCOMPARE(reply.status, 422);
      // The message has to name the limit, so the user learns how long the password must be.
      QVERIFY(reply.text("message").contains("10"));
      // The refused try does not use the token up.
      QCOMPARE(server_->post("/password-reset/complete", completion(token, newPassword)).dumped("success"),
               QString("true"));
    }
  }

  void tokenWorksOnce() {
    const QString token = server_->post("/password-reset/request", email("demo@tenvalo.local")).text("test_token");
    QCOMPARE(server_->post("/password-reset/complete", completion(token, newPassword)).dumped("success"),
             QString("true"));

    // The second try sends another password, long enough to be valid, so only the used token can
    // cause the refusal and the logins below can tell which of the two took effect.
    const StandInReply again = server_->post("/password-reset/complete", completion(token, "baska-sifre-99"));

    QCOMPARE(again.dumped("success"), QString("false"));
    QCOMPARE(again.status, 422);
    QCOMPARE(login("demo", "baska-sifre-99").dumped("success"), QString("false"));
    QCOMPARE(login("demo", newPassword).dumped("success"), QString("true"));
  }

  // Two links are open for one user. Using the newer one must also end the older one, which was
  // never used itself.
  void completionEndsTheUsersOtherLinks() {
    const QString first = server_->post("/password-reset/request", email("demo@tenvalo.local")).text("test_token");
    const QString second = server_->post("/password-reset/request", email("demo@tenvalo.local")).text("test_token");
    QCOMPARE(server_->post("/password-reset/complete", completion(second, newPassword)).dumped("success"),
             QString("true"));

    QCOMPARE(server_->post("/password-reset/complete", completion(first, "baska-sifre-99")).dumped("success"),
             QString("false"));
  }

  // The rows sit a minute either side of the hour, so the lifetime is pinned without relying on
  // what happens at exactly 60 minutes.
  void tokenExpiresAfterAnHour_data() {
    QTest::addColumn<int>("minutesLater");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("after 59 minutes") << 59 << true;
    QTest::newRow("after 61 minutes") << 61 << false;
    QTest::newRow("next day") << 24 * 60 << false;
  }

  void tokenExpiresAfterAnHour() {
    QFETCH(int, minutesLater);
    QFETCH(bool, accepted);
    const QString token = server_->post("/password-reset/request", email("demo@tenvalo.local")).text("test_token");
    // shiftClock() takes seconds: 59 minutes are 3540, just under an hour's 3600. The shift must
    // follow the request, or the token would be issued at the later time and not have aged.
    server_->server().shiftClock(minutesLater * 60);

    const StandInReply reply = server_->post("/password-reset/complete", completion(token, newPassword));

    QCOMPARE(reply.dumped("success"), QString(accepted ? "true" : "false"));
    QCOMPARE(login("demo", newPassword).dumped("success"), QString(accepted ? "true" : "false"));
  }

  void unknownTokenIsRefused_data() {
    QTest::addColumn<QString>("token");
    // newToken() gives a token that was never handed to the server, so the refusal comes from the
    // lookup.
    QTest::newRow("made up") << newToken();
    // A null QString turns into an empty std::string, so the body carries "" and not a JSON null.
    QTest::newRow("empty") << QString();
  }

  void unknownTokenIsRefused() {
    QFETCH(QString, token);
    // A real token is issued first. Without it the table would be empty, and the test couldn't
    // tell a failed match from there being nothing to match.
    server_->post("/password-reset/request", email("demo@tenvalo.local"));

    const StandInReply reply = server_->post("/password-reset/complete", completion(token, newPassword));

    QCOMPARE(reply.status, 422);
    QVERIFY2(reply.refused(), reply.body.constData());
  }
};

TENVALO_TEST_GUILESS_MAIN(PasswordResetTest)
#include "password_reset.moc"
