// A supplier's telephone: the country code taken off for the field and put back to send.
#include "core/stock/supplier_form.h"

#include "support/runner/test_main.h"

// Covers both directions of the telephone conversion and the save body that uses them. The two are
// not exact inverses: a stored +905321112233 shows as 5321112233 and goes back as "+90
// 5321112233", now with a space.
class SupplierPhoneTest : public QObject {
  Q_OBJECT
 private slots:
  void storedNumberInTheField_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("field");
    QTest::newRow("plus ninety") << "+905321112233"
                                 << "5321112233";
    QTest::newRow("plus ninety and a space") << "+90 532 111 22 33"
                                             << "532 111 22 33";
    // A bare 90 without the plus comes off when the text is longer than ten characters; this one
    // has twelve.
    QTest::newRow("ninety, longer than ten") << "905321112233"
                                             << "5321112233";
    // The length is taken with the spaces: this text has nine digits but eleven characters, so its
    // 90 comes off.
    QTest::newRow("ninety, spaces count") << "90 532 1112"
                                          << "532 1112";
    // Exactly ten characters is not longer than ten, so the leading 90 counts as part of the
    // number.
    QTest::newRow("ninety, ten long stays") << "9053211122"
                                            << "9053211122";
    // The two rules run one after the other: once "+90 " is gone, the rest still starts with 90
    // and is fifteen characters long, so that 90 goes as well.
    QTest::newRow("both prefixes") << "+90 90 532 111 2233"
                                   << "532 111 2233";
    QTest::newRow("national form stays") << "0532 111 22 33"
                                         << "0532 111 22 33";
    QTest::newRow("another country stays") << "+49 30 1234567"
                                           << "+49 30 1234567";
    QTest::newRow("empty") << ""
                           << "";
  }
  void storedNumberInTheField() {
    QFETCH(QString, stored);
    QFETCH(QString, field);
    QCOMPARE(phoneForField(stored), field);
  }

  void typedNumberAsSent_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("sent");  // JSON text
    // Outer blanks are dropped and each inner run, tab included, becomes one space before +90 is
    // put in front.
    QTest::newRow("groups of spaces") << " 532   111  22\t33 "
                                      << R"("+90 532 111 22 33")";
    QTest::newRow("own plus") << "+49  30 1234"
                              << R"("+49 30 1234")";
    // The national zero is kept behind the added country code, not replaced by it.
    QTest::newRow("national zero") << "0532 111 22 33"
                                   << R"("+90 0532 111 22 33")";
    QTest::newRow("empty") << ""
                           << "null";
    QTest::newRow("spaces only") << "   "
                                 << "null";
  }
  void typedNumberAsSent() {
    QFETCH(QString, typed);
    QFETCH(QString, sent);
    // Comparing the dumped text tells a JSON null from a string, which would carry quotes.
    QCOMPARE(QString::fromStdString(phoneForBody(typed).dump()), sent);
  }

  // The body's keys in their order, e-mail and telephone always present.
  void bodyOfASave() {
    SupplierFormDialogState state(Json{{"id", "12"}, {"name", "Ege"}, {"email", nullptr}, {"phone", "+905321112233"}});
    QVERIFY(state.isEdit());
    QCOMPARE(state.phone, QStringLiteral("5321112233"));
    state.name = "  Ege Ambalaj ";
    state.email = " ";
    const std::optional<Json> body = state.beginSave();
    QVERIFY(body);
    QVERIFY(state.saving());
    QCOMPARE(QString::fromStdString(body->dump()),
             QStringLiteral(R"({"name":"Ege Ambalaj","email":null,"phone":"+90 5321112233","is_active":1})"));
    QCOMPARE(state.savePath(), QStringLiteral("/suppliers/12"));
    QCOMPARE(SupplierFormDialogState().savePath(), QStringLiteral("/suppliers"));
  }
};

TENVALO_TEST_APPLESS_MAIN(SupplierPhoneTest)
#include "supplier_phone.moc"
