/*
 * Pins what AccountForms and LinkedAccountsScreenState turn typed or stored values into: JSON
 * request bodies, the starting values of a form, and the texts of note, firm and linked account
 * rows. Each function takes its input as arguments and its result is compared straight away, so
 * the tests share no state, need no order and start no server. Where a test has a twin ending in
 * _data, Qt runs it once for each row that twin adds. Request bodies are compared as dumped text,
 * so member order counts as well as the values.
 */
#include "core/session/account_forms.h"
#include "core/session/linked_accounts_state.h"
#include "support/runner/test_main.h"

class AccountFormsTest : public QObject {
  Q_OBJECT
 private slots:
  void passwordChange_data() {
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("fresh");
    QTest::addColumn<QString>("repeat");
    QTest::addColumn<QString>("body");  // empty: nothing is sent
    // The repeated password is compared and then left out: the body carries just the current and
    // the new one. The letter ş stays as UTF-8 instead of becoming an escape.
    QTest::newRow("same") << "eski şifre" << "yeni-sifre-12" << "yeni-sifre-12"
                          << R"({"current_password":"eski şifre","new_password":"yeni-sifre-12"})";
    QTest::newRow("blanks kept") << " a " << " yeni " << " yeni "
                                 << R"({"current_password":" a ","new_password":" yeni "})";
    // Empty fields do not stop the send, because "" equals "" and equality of the new password and
    // its repeat is the condition these rows pin.
    QTest::newRow("all empty") << "" << "" << "" << R"({"current_password":"","new_password":""})";
    // "yeni" against "yeni " yields no body, so blanks must not be trimmed before the two are
    // compared.
    QTest::newRow("a trailing blank differs") << "a" << "yeni" << "yeni " << "";
    QTest::newRow("case differs") << "a" << "Yeni" << "yeni" << "";
  }
  void passwordChange() {
    QFETCH(QString, current);
    QFETCH(QString, fresh);
    QFETCH(QString, repeat);
    QFETCH(QString, body);
    const auto sent = AccountForms::passwordChange(current, fresh, repeat);
    // A refused change comes back without a value and is turned into QString(), which Qt treats as
    // equal to the "" in the rows. A dumped object has at least its braces, so the two cases
    // cannot be mixed up.
    QCOMPARE(sent ? QString::fromUtf8(json::dump(*sent)) : QString(), body);
  }

  void profileIsTrimmed() {
    // Outer blanks go and inner ones stay, as in the full name. Passwords above keep both.
    QCOMPARE(QString::fromUtf8(json::dump(AccountForms::profile("  Ayşe Yılmaz ", " a@b.co ", " 0532 "))),
             QString(R"({"full_name":"Ayşe Yılmaz","email":"a@b.co","phone":"0532"})"));
  }

  void profileStartsFromTheStoredUser() {
    const auto f = AccountForms::profileFields(
        Json::parse(R"({"id":1,"full_name":"Ayşe","email":"demo@tenvalo.local","phone":"0532 000 00 01"})"));
    QCOMPARE(f.fullName, QString("Ayşe"));
    QCOMPARE(f.email, QString("demo@tenvalo.local"));
    QCOMPARE(f.phone, QString("0532 000 00 01"));
    // With no stored user the form starts with empty fields instead of failing.
    const auto none = AccountForms::profileFields(std::nullopt);
    QVERIFY(none.email.isEmpty() && none.phone.isEmpty());
    // A JSON null has to read as empty, not as the word null, and the absent members must do no
    // harm either.
    const auto nulls = AccountForms::profileFields(Json::parse(R"({"email":null})"));
    QVERIFY(nulls.email.isEmpty());
  }

  void socialLinks() {
    QStringList notices;
    // Lists compare element by element, so the order of the links is pinned along with their
    // texts.
    for (const auto& link : AccountForms::socialLinks()) notices << link.notice();
    QCOMPARE(notices, (QStringList{"Instagram bağlantısı yakında eklenecek", "Facebook bağlantısı yakında eklenecek",
                                   "TikTok bağlantısı yakında eklenecek", "YouTube bağlantısı yakında eklenecek"}));
  }

  void noteRows_data() {
    QTest::addColumn<QByteArray>("note");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("subtitle");
    // The stored date 2025-03-14 09:05:00 is shown day first and without seconds, on a line above
    // the body.
    QTest::newRow("all there") << QByteArray(R"({"title":"Tedarik","body":"Şampuan al","created_at":"2025-03-14 09:05:00"})")
                               << "Tedarik"
                               << "14.03.2025 09:05\nŞampuan al";
    // A date that cannot be read leaves its line empty but keeps the line break, so the body stays
    // on the second line. An empty title falls back to "Not", as an absent one does below.
    QTest::newRow("empty title, unreadable date")
        << QByteArray(R"({"title":"","body":"x","created_at":"dün"})") << "Not"
        << "\nx";
    QTest::newRow("nothing") << QByteArray("{}") << "Not"
                             << "\n";
  }
  void noteRows() {
    QFETCH(QByteArray, note);
    QFETCH(QString, title);
    QFETCH(QString, subtitle);
    const Json n = Json::parse(note.toStdString());
    QCOMPARE(AccountForms::noteTitle(n), title);
    QCOMPARE(AccountForms::noteSubtitle(n), subtitle);
  }

  void firmCard_data() {
    QTest::addColumn<QByteArray>("firm");  // empty: no business record
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("subtitle");
    QTest::newRow("with a city") << QByteArray(R"({"name":"Kuzey Klinik","city":"Ankara"})") << "Kuzey Klinik"
                                 << "Aktif işletme · Ankara";
    QTest::newRow("without a city") << QByteArray(R"({"name":"Salon"})") << "Salon"
                                    << "Aktif işletme";
    QTest::newRow("no record") << QByteArray() << "İşletme"
                               << "Aktif işletme";
  }
  void firmCard() {
    QFETCH(QByteArray, firm);
    QFETCH(QString, title);
    QFETCH(QString, subtitle);
    // Empty bytes are not valid JSON, so they are mapped to nullopt before anything is parsed.
    const std::optional<Json> record =
        firm.isEmpty() ? std::nullopt : std::optional<Json>(Json::parse(firm.toStdString()));
    QCOMPARE(AccountForms::firmTitle(record), title);
    QCOMPARE(AccountForms::firmSubtitle(record), subtitle);
  }

  void linkedAccountRows_data() {
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("action");
    QTest::newRow("the signed-in account") << QByteArray(R"({"id":7,"username":"ece","label":"Ece Kuaför"})")
                                           << "Ece Kuaför"
                                           << "Aktif";
    // The id "7" has to match the number 7, or the signed-in account would offer a switch to
    // itself.
    QTest::newRow("its id as text") << QByteArray(R"({"id":"7","username":"ece","label":"Ece Kuaför"})")
                                    << "Ece Kuaför"
                                    << "Aktif";
    QTest::newRow("another account") << QByteArray(R"({"id":2,"username":"kuzey","label":"Kuzey Klinik"})")
                                     << "Kuzey Klinik"
                                     << "Geçiş yap";
    // Without a label the username serves as the title.
    QTest::newRow("no label") << QByteArray(R"({"id":3,"username":"destek"})") << "destek"
                              << "Geçiş yap";
  }
  void linkedAccountRows() {
    QFETCH(QByteArray, entry);
    QFETCH(QString, title);
    QFETCH(QString, action);
    const Json e = Json::parse(entry.toStdString());
    QCOMPARE(LinkedAccountsScreenState::title(e), title);
    // Here 7 is the id of the signed-in account, which is why the rows with id 7 expect "Aktif".
    QCOMPARE(LinkedAccountsScreenState::actionText(e, 7), action);
    // When no signed-in id is known, even entry 7 offers the switch.
    QCOMPARE(LinkedAccountsScreenState::actionText(e, std::nullopt), QString("Geçiş yap"));
  }
};

TENVALO_TEST_MAIN(AccountFormsTest)
#include "account_forms.moc"
