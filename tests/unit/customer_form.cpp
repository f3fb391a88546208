// The customer form's decisions: the phone in and out, the notes merge, the checks before saving,
// how a stored customer fills the fields and the body that goes back.
#include "core/customers/customer_form.h"
#include "core/field_edit.h"

#include "support/json_text.h"
#include "support/runner/test_main.h"

namespace {
// Wraps a customer record the way CustomerFormState::load expects it, under the key "customer";
// unreadableLoads shows that a reply without that object is refused.
Json reply(const Json& customer) { return {{"success", true}, {"customer", customer}}; }
}  // namespace

// Qt Test runs private slots as tests, and a slot with a _data twin runs once for each row of the
// twin's table. The QFETCH names and types must match the addColumn calls, as a mismatch shows
// only when the test runs. No slot shares a state with another.
class CustomerFormTest : public QObject {
  Q_OBJECT
 private slots:
  void stripPhone_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("field");
    QTest::newRow("plus ninety, spaced") << "+90 532 111 22 33" << "5321112233";
    QTest::newRow("ninety and ten digits") << "905321112233" << "5321112233";
    QTest::newRow("trunk zero") << "05321112233" << "5321112233";
    // Ten digits are already a whole number, so this 90 belongs to it; cutting it would leave only
    // the eight digits 53211122.
    QTest::newRow("ten digits starting with ninety") << "9053211122" << "9053211122";
    QTest::newRow("brackets and hyphens stay") << "(532) 111-22-33" << "(532)111-22-33";
    QTest::newRow("another country") << "+49 151 2345678" << "+491512345678";
    QTest::newRow("empty") << "" << "";
  }
  void stripPhone() {
    QFETCH(QString, stored);
    QFETCH(QString, field);
    // The slot has the name of the free function and hides it inside the class, so the leading ::
    // is needed to reach the function under test.
    QCOMPARE(::stripPhone(stored), field);
  }

  void fullPhone_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("sent");
    QTest::newRow("digits") << "5321112233" << "+905321112233";
    QTest::newRow("brackets and hyphens") << "(532) 111-22-33" << "+905321112233";
    // A short number passes: three digits give +90532. Length is judged neither here nor in
    // refusal().
    QTest::newRow("length not tested") << "532" << "+90532";
    QTest::newRow("no digit") << "(-)" << "";
    // These are digits to Unicode and to QChar::isDigit, so a test by isDigit would let them
    // through; only 0 to 9 may count.
    QTest::newRow("arabic-indic digits are no ASCII digits") << "٥٣٢" << "";
    QTest::newRow("empty") << "" << "";
  }
  void fullPhone() {
    QFETCH(QString, field);
    QFETCH(QString, sent);
    QCOMPARE(::fullPhone(field), sent);
  }

  // What an edit of the phone or identity field keeps, typed or pasted, wherever it lands.
  void digitFieldEdits_data() {
    // before and after are the whole text of the field around one edit. kept is the text the field
    // must end with, and caret the index where the cursor then stands.
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<bool>("phone");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<int>("caret");
    // The paste holds twelve digits. The 90 must go before the cut at ten, or the field would keep
    // 9053212345 and lose the end of the number.
    QTest::newRow("pasted number with country code") << "" << "+90 532 123 45 67" << true << "5321234567" << 10;
    QTest::newRow("pasted number with trunk zero") << "" << "0532 123 45 67" << true << "5321234567" << 10;
    QTest::newRow("pasted with brackets") << "" << "(532) 123-45-67" << true << "5321234567" << 10;
    QTest::newRow("paste cut to the room left") << "53" << "5321234567999" << true << "5321234567" << 10;
    // The edit put " 21 2345 " between 53 and 67. Its six digits fill the room of 10 - 4, and the
    // caret stands behind them at 2 + 6 = 8, not at the end of the text.
    QTest::newRow("paste in the middle") << "5367" << "53 21 2345 67" << true << "5321234567" << 8;
    QTest::newRow("typed letter dropped") << "532" << "532a" << true << "532" << 3;
    QTest::newRow("typed digit past ten dropped") << "5321234567" << "53212345678" << true << "5321234567" << 10;
    // The limit counts digits, not characters: the loaded text has 12 characters but eight digits,
    // so a ninth fits. The typed part alone is filtered, which is why the brackets, blank and
    // hyphen stay, and the caret is at 13.
    QTest::newRow("a loaded text's own signs stay") << "(532) 111-22" << "(532) 111-223" << true << "(532) 111-223" << 13;
    QTest::newRow("deleting is left alone") << "5321" << "521" << true << "521" << 1;
    QTest::newRow("replaced selection") << "5321234567" << "53a67" << true << "5367" << 2;
    QTest::newRow("identity pasted spaced") << "" << "123 456 789 01" << false << "12345678901" << 11;
    QTest::newRow("identity keeps a leading zero") << "" << "01234567890" << false << "01234567890" << 11;
    QTest::newRow("identity cut at eleven") << "" << "TC: 1234567890123" << false << "12345678901" << 11;
  }
  void digitFieldEdits() {
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(bool, phone);
    QFETCH(QString, kept);
    QFETCH(int, caret);
    const int most = phone ? 10 : 11;
    // applyToInput finds the part the edit put in and hands it to the rule as input, with the
    // untouched rest as around. digitsOfInput needs that rest to know how many digits still fit.
    const FieldEdit edit = applyToInput(before, after, [&](const QString& input, const QString& around) {
      return digitsOfInput(input, around, most, phone);
    });
    QCOMPARE(edit.text, kept);
    QCOMPARE(edit.caret, caret);
  }

  // A note is cut at 1000 characters however the text comes in; a stored longer note keeps all.
  void noteEditsStopAtTheLimit_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<int>("caret");
    const QString full(1000, 'a');
    QTest::newRow("paste cut at the end") << QString(990, 'a') << QString(990, 'a') + QString(20, 'b')
                                          << QString(990, 'a') + QString(10, 'b') << 1000;
    // The 995 a lose one and keep 994, so the ten pasted characters have room for 1000 - 994 = 6:
    // x and five b. The caret stands behind them at 6.
    QTest::newRow("paste cut in the middle") << QString(995, 'a') << QString("x") + QString(9, 'b') + QString(994, 'a')
                                             << QString("x") + QString(5, 'b') + QString(994, 'a') << 6;
    QTest::newRow("typing at the limit") << full << full + "c" << full << 1000;
    QTest::newRow("under the limit") << "kısa" << "kısa not" << "kısa not" << 8;
    // A text already over the limit leaves no room, so the c is refused, but the 1200 stored
    // characters are not cut.
    QTest::newRow("stored longer note") << QString(1200, 'a') << QString(1200, 'a') + "c" << QString(1200, 'a') << 1200;
  }
  void noteEditsStopAtTheLimit() {
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(QString, kept);
    QFETCH(int, caret);
    const FieldEdit edit = limitInput(before, after, kCustomerNoteLimit);
    QCOMPARE(edit.text, kept);
    QCOMPARE(edit.caret, caret);
  }

  void notesMerge_data() {
    QTest::addColumn<QString>("note");
    QTest::addColumn<QString>("extra");
    QTest::addColumn<QString>("notes");
    QTest::newRow("note only, trimmed") << "  Alerji var " << "" << "Alerji var";
    QTest::newRow("extra only") << "" << " Sabah gelir " << "Sabah gelir";
    // The extra text goes under a [Diğer] heading after a blank line. The heading appears only
    // when both parts hold text after trimming; extra alone becomes the plain note.
    QTest::newRow("both") << "Alerji var" << "Sabah gelir" << "Alerji var\n\n[Diğer]\nSabah gelir";
    QTest::newRow("blank extra") << "Not" << "   " << "Not";
    QTest::newRow("neither") << " " << "" << "";
  }
  void notesMerge() {
    QFETCH(QString, note);
    QFETCH(QString, extra);
    QFETCH(QString, notes);
    QCOMPARE(mergedNotes(note, extra), notes);
  }

  // The name is checked before the phone; blanks count as empty.
  void refusalOrder_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("neither") << "" << "" << "Ad ve soyad gerekli";
    QTest::newRow("blank name, phone") << "   " << "5321112233" << "Ad ve soyad gerekli";
    QTest::newRow("no phone") << "Ece" << " " << "Telefon numarası gerekli";
    QTest::newRow("phone without digits passes") << "Ece" << "()" << "";
    QTest::newRow("both") << "Ece" << "532" << "";
  }
  void refusalOrder() {
    QFETCH(QString, name);
    QFETCH(QString, phone);
    QFETCH(QString, refusal);
    CustomerFormState state;
    state.fields.name = name;
    state.fields.phone = phone;
    QCOMPARE(state.refusal().value_or(QString()), refusal);
  }

  // What a click on save begins: a stored customer that did not load is never written over, a
  // refusal keeps what was typed and shows, and only a new customer's POST has a key.
  void saveBegins_data() {
    QTest::addColumn<int>("id");  // 0: a new customer
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("sends");
    QTest::addColumn<QString>("error");
    QTest::newRow("new") << 0 << false << "Ece" << true << "";
    QTest::newRow("new, no name") << 0 << false << " " << false << "Ad ve soyad gerekli";
    QTest::newRow("stored, loaded") << 5 << true << "Ece" << true << "";
    // This refusal is silent: beginSave returns nothing although the fields would pass the checks,
    // and error stays empty.
    QTest::newRow("stored, not loaded") << 5 << false << "Ece" << false << "";
    QTest::newRow("stored, name cleared") << 5 << true << "" << false << "Ad ve soyad gerekli";
  }
  void saveBegins() {
    QFETCH(int, id);
    QFETCH(bool, loaded);
    QFETCH(QString, name);
    QFETCH(bool, sends);
    QFETCH(QString, error);
    CustomerFormState state(id ? std::optional<qint64>(id) : std::nullopt);
    if (loaded) QVERIFY(state.load(reply({{"full_name", "Ece"}, {"phone", "5321112233"}})));
    // Set after the load, since load fills the fields and would overwrite what the row typed.
    state.fields.name = name;
    state.fields.phone = "5321112233";
    const std::optional<Json> body = state.beginSave();
    QCOMPARE(body.has_value(), sends);
    QCOMPARE(state.saving(), sends);
    QCOMPARE(state.error().value_or(QString()), error);
    QCOMPARE(state.fields.name, name);
    // A key exists only when a new customer is sent. For id 5 with a body the right side is true,
    // so the key must be empty.
    QCOMPARE(state.requestKey().isEmpty(), !sends || id != 0);
    // While a save is running a second click gets no body, so one form cannot send twice.
    if (sends) QCOMPARE(state.beginSave(), std::nullopt);
  }

  // A new customer's key stays for the retry while the customer may have been made.
  void createKeyAfterAFailure_data() {
    QTest::addColumn<int>("status");  // 0: no reply
    QTest::addColumn<bool>("sameKey");
    QTest::newRow("time-out") << 0 << true;
    QTest::newRow("still running") << 409 << true;
    // A 422 is a definite refusal, so the next try may count as a new request. After no reply or a
    // 409 the first request may still succeed, and a new key could make the customer twice.
    QTest::newRow("refused") << 422 << false;
  }
  void createKeyAfterAFailure() {
    QFETCH(int, status);
    QFETCH(bool, sameKey);
    CustomerFormState state;
    state.fields.name = "Ece";
    state.fields.phone = "5321112233";
    QVERIFY(state.beginSave());
    const QByteArray first = state.requestKey();
    state.failSave(QStringLiteral("Bağlantı kurulamadı"), status ? std::optional<int>(status) : std::nullopt);
    QVERIFY(!state.saving());
    QCOMPARE(state.fields.name, QStringLiteral("Ece"));
    QVERIFY(state.beginSave());
    QCOMPARE(state.requestKey() == first, sameKey);
    // Another body is another customer: a new key.
    state.failSave(QStringLiteral("Bağlantı kurulamadı"));
    // In the rows that kept the key it is still first at this point, so the changed name alone
    // must replace it.
    state.fields.name = "Ece Yılmaz";
    QVERIFY(state.beginSave());
    QVERIFY(state.requestKey() != first);
  }

  void newCustomerBody() {
    CustomerFormState state;
    QCOMPARE(state.path(), QStringLiteral("/customers"));
    QCOMPARE(state.title(), QStringLiteral("Yeni Müşteri Ekle"));
    QCOMPARE(state.saveLabel(), QStringLiteral("Kaydet"));
    state.fields.name = " Ece Demir ";
    state.fields.phone = "532 111 22 33";
    // Compared as text, so the order of the keys and null against an empty text count too. An
    // unset city or district goes as null, other empty fields as "", an unset gender as
    // unspecified.
    QCOMPARE(dumped(state.body()),
             QStringLiteral(R"({"full_name":"Ece Demir","phone":"+905321112233","identity_no":"","customer_code":"",)"
                            R"("email":"","gender":"unspecified","city":null,"district":null,"tax_office":"",)"
                            R"("tax_number":"","address":"","notes":"","private_notes":"","notify_sms":true,)"
                            R"("notify_whatsapp":true,"notify_email":true,"notify_special_days":false,)"
                            R"("is_active":true,"form_schema":[]})"));
  }

  // A loaded customer goes back with what was stored, in the same 19 keys; "Ek Bilgi" starts empty.
  void editedCustomerBody() {
    CustomerFormState state(42);
    QCOMPARE(state.path(), QStringLiteral("/customers/42"));
    QCOMPARE(state.saveLabel(), QStringLiteral("Güncelle"));
    // The record mixes the types a stored customer may have: a number for identity_no, 1, "1" and
    // true for flags, and form_schema as JSON inside a text. The body must turn them into text,
    // booleans and a real list; balance is no form field and must not go back.
    QVERIFY(state.load(reply({{"id", 42},
                              {"full_name", "İrem Aksoy"},
                              {"phone", "+90 532 111 22 33"},
                              {"identity_no", 12345678901LL},
                              {"customer_code", "K-7"},
                              {"email", "irem@example.com"},
                              {"gender", "female"},
                              {"city", "İzmir"},
                              {"district", "Konak"},
                              {"tax_office", "Konak"},
                              {"tax_number", "987"},
                              {"address", "Alsancak"},
                              {"notes", "Alerji var\n\n[Diğer]\nSabah"},
                              {"private_notes", "Özel"},
                              {"notify_sms", 1},
                              {"notify_whatsapp", false},
                              {"notify_email", "1"},
                              {"notify_special_days", true},
                              {"is_active", "1"},
                              {"form_schema", json::dump(Json::array({{{"is_heading", true}, {"title", "Saç"}}})).toStdString()},
                              {"balance", 250}})));
    QCOMPARE(state.fields.phone, QStringLiteral("5321112233"));
    QCOMPARE(state.fields.extra, QString());
    // The stored note already has a [Diğer] part, which load leaves inside notes and does not move
    // to extra. Text in extra is therefore added under a second heading.
    state.fields.extra = "Yeni";
    QCOMPARE(dumped(state.body()),
             QStringLiteral(R"({"full_name":"İrem Aksoy","phone":"+905321112233","identity_no":"12345678901",)"
                            R"("customer_code":"K-7","email":"irem@example.com","gender":"female","city":"İzmir",)"
                            R"("district":"Konak","tax_office":"Konak","tax_number":"987","address":"Alsancak",)"
                            R"("notes":"Alerji var\n\n[Diğer]\nSabah\n\n[Diğer]\nYeni","private_notes":"Özel",)"
                            R"("notify_sms":true,"notify_whatsapp":false,"notify_email":true,)"
                            R"("notify_special_days":true,"is_active":true,)"
                            R"("form_schema":[{"is_heading":true,"title":"Saç","required":false}]})"));
  }

  // The form reads flags as the list does (true, 1, "1"); a missing is_active is active, missing
  // notify keys are off.
  void flagsAreReadLeniently_data() {
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<QString>("flags");  // active, sms, whatsapp, email, special days
    // Active is on by default but the notify flags are off, unlike in a new customer, which starts
    // with SMS, WhatsApp and e-mail on.
    QTest::newRow("nothing stored") << QByteArray(R"({})") << "10000";
    QTest::newRow("null active") << QByteArray(R"({"is_active":null})") << "10000";
    QTest::newRow("texts one") << QByteArray(R"({"is_active":"1","notify_sms":"1","notify_special_days":"1"})")
                               << "11001";
    QTest::newRow("numbers") << QByteArray(R"({"is_active":0,"notify_whatsapp":1,"notify_email":2})") << "00100";
    QTest::newRow("booleans") << QByteArray(R"({"is_active":false,"notify_email":true})") << "00010";
    QTest::newRow("text zero") << QByteArray(R"({"is_active":"0","notify_sms":"true"})") << "00000";
  }
  void flagsAreReadLeniently() {
    QFETCH(QByteArray, record);
    QFETCH(QString, flags);
    CustomerFormState state(1);
    QVERIFY(state.load(reply(*json::parse(record))));
    const CustomerFields& f = state.fields;
    QString read;
    for (bool flag : {f.active, f.notifySms, f.notifyWhatsapp, f.notifyEmail, f.notifySpecialDays})
      read += flag ? '1' : '0';
    QCOMPARE(read, flags);
  }

  // A stored number that is no Turkish number goes back as stored unless the field was edited.
  void storedPhoneSentBack_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("typed");  // empty: left as loaded
    QTest::addColumn<QString>("sent");
    QTest::newRow("foreign, untouched") << "+49 151 2345678" << "" << "+49 151 2345678";
    QTest::newRow("foreign, edited") << "+49 151 2345678" << "5321112233" << "+905321112233";
    QTest::newRow("national, untouched") << "0532 111 22 33" << "" << "+905321112233";
    QTest::newRow("brackets, untouched") << "(532) 111-22-33" << "" << "+905321112233";
    // Without its zero this number has six digits and not ten, so the stored text goes back with
    // its zero and blank. The row with 0532 111 22 33 has ten and is sent in the +90 form.
    QTest::newRow("short, untouched") << "0212 555" << "" << "0212 555";
  }
  void storedPhoneSentBack() {
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    QFETCH(QString, sent);
    CustomerFormState state(5);
    QVERIFY(state.load(reply({{"full_name", "Ece"}, {"phone", json::str(stored)}})));
    if (!typed.isEmpty()) state.fields.phone = typed;
    QCOMPARE(json::qstr(state.body()["phone"].get<std::string>()), sent);
  }

  // Cities and districts not in the tables are kept and sent back; a long note is not cut.
  void storedValuesKept() {
    CustomerFormState state(5);
    // 1500 is above kCustomerNoteLimit: the limit applies to edits through limitInput, not to load
    // or body.
    const std::string longNote(1500, 'a');
    QVERIFY(state.load(reply({{"full_name", "Ece"},
                              {"phone", "5321112233"},
                              {"city", "Trabzon"},
                              {"district", "Ortahisar"},
                              {"gender", "unspecified"},
                              {"notes", longNote}})));
    // The stored unspecified is read as no choice and written back as unspecified, so the field is
    // empty while the body stays the same.
    QVERIFY(!state.fields.gender);
    QVERIFY(districtsOf(state.fields.city).isEmpty());
    const Json body = state.body();
    QCOMPARE(dumped(body["city"]), QStringLiteral(R"("Trabzon")"));
    QCOMPARE(dumped(body["district"]), QStringLiteral(R"("Ortahisar")"));
    QCOMPARE(dumped(body["gender"]), QStringLiteral(R"("unspecified")"));
    QCOMPARE(body["notes"].get<std::string>().size(), size_t(1500));
  }

  // A reply that cannot be read leaves the fields as they were and the form not loaded.
  void unreadableLoads_data() {
    QTest::addColumn<QByteArray>("reply");
    QTest::newRow("no customer") << QByteArray(R"({"success":true})");
    QTest::newRow("customer a list") << QByteArray(R"({"success":true,"customer":[]})");
    QTest::newRow("schema text no JSON") << QByteArray(R"({"success":true,"customer":{"form_schema":"nope"}})");
    QTest::newRow("schema entry no object") << QByteArray(R"({"success":true,"customer":{"form_schema":[1]}})");
  }
  void unreadableLoads() {
    // This local hides the helper reply(), as the rows hold the whole envelope and not just a
    // customer.
    QFETCH(QByteArray, reply);
    CustomerFormState state(5);
    // Set before the load, so that a load that fills fields before it finds the bad schema would
    // be noticed.
    state.fields.name = "önce";
    QVERIFY(!state.load(*json::parse(reply)));
    QVERIFY(!state.loaded());
    QCOMPARE(state.fields.name, QStringLiteral("önce"));
  }

  void cityTables() {
    QCOMPARE(cityList().size(), 10);
    QCOMPARE(cityList().first(), QStringLiteral("İstanbul"));
    QCOMPARE(districtsOf(QStringLiteral("Ankara")),
             (QStringList{"Çankaya", "Keçiören", "Yenimahalle", "Etimesgut"}));
    QVERIFY(districtsOf(QStringLiteral("Konya")).isEmpty());
    QVERIFY(districtsOf(std::nullopt).isEmpty());
  }
};

// The class stands in a .cpp file, so the .moc file has to be included after it for the Q_OBJECT
// code to be built.
TENVALO_TEST_GUILESS_MAIN(CustomerFormTest)
#include "customer_form.moc"
