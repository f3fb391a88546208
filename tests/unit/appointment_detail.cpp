/*
 * Checks the state behind an appointment dialog without any window or network. A state is built
 * from a calendar record and a staff list, then filled by applyDetail, which the loaded helper
 * does for most tests. The checks then follow the data out again: display texts, kuruş amounts,
 * typed edits, and the JSON body a save would send. The later tests drive the save life cycle in
 * order: beginSave or beginCancel hands out a body and raises the saving flag, and endSave or
 * failSave lowers it. Since the state only hands out paths and bodies, the tests play the server's
 * part themselves.
 */
#include "core/calendar/appointment_detail.h"

#include "support/json_text.h"
#include "support/runner/test_main.h"

namespace {

// The moment handed to applyDetail as the current one. It shows up in results only when a detail's
// start can't be read, as 07.01.2030 in unreadableStartBlocksSaving.
const QDateTime kDetailOpenedAt(QDate(2030, 1, 7), QTime(8, 30));

// Mixes the id forms the list may carry. The entry with id "x" is dropped, while the text "2"
// counts as the number 2, so ids 1 and 2 are offered at rows 0 and 1.
const char* kDetailStaff = R"([{"id":1,"full_name":"Ayşe Kaya"},{"id":"x","full_name":"Kimliksiz"},{"id":"2","full_name":"Mehmet"}])";

// Gives a state whose detail has arrived, so it is past loading. The record id is fixed at 42,
// which is why the save paths below end in it.
AppointmentConfirmDialogState loaded(const char* detail) {
  AppointmentConfirmDialogState s(parsed(R"({"id":"42"})"), parsed(kDetailStaff));
  s.applyDetail(parsed(detail), kDetailOpenedAt);
  return s;
}
}  // namespace

// Qt Test runs each private slot as a test and pairs it with the slot of the same name plus _data,
// running it once per row. A new row must therefore fill the columns in the order they were added.
class AppointmentDetailTest : public QObject {
  Q_OBJECT

 private slots:
  void idAndStaffComeFromTheCalendar() {
    const AppointmentConfirmDialogState s(parsed(R"({"id":"42"})"), parsed(kDetailStaff));
    QCOMPARE(s.path(), QString("/appointments/42"));
    QCOMPARE(s.offeredStaff.size(), size_t(2));
    // An id must be a number as a whole: "4x" gives 0, not the 4 it starts with.
    QCOMPARE(AppointmentConfirmDialogState(parsed(R"({"id":"4x"})"), Json()).appointmentId, qint64(0));
  }

  void confirmIsOfferedOnlyWhilePending_data() {
    QTest::addColumn<QByteArray>("detail");
    QTest::addColumn<bool>("offered");
    // A detail without a status counts as pending, so confirming is still offered.
    QTest::newRow("missing") << QByteArray("{}") << true;
    QTest::newRow("pending") << QByteArray(R"({"status":"pending"})") << true;
    for (const char* other : {"confirmed", "arrived", "completed", "cancelled", "no_show"})
      QTest::newRow(other) << QByteArray(R"({"status":")") + other + "\"}" << false;
  }
  void confirmIsOfferedOnlyWhilePending() {
    QFETCH(QByteArray, detail);
    QFETCH(bool, offered);
    QCOMPARE(loaded(detail.constData()).offersConfirm(), offered);
  }

  void cellsReadTheDetail_data() {
    QTest::addColumn<QByteArray>("detail");
    QTest::addColumn<QStringList>("cells");  // name, phone, gender, day, time, online, service
    // The category goes in front of the service with " > " between them, and the seconds of the
    // start are dropped from the time.
    QTest::newRow("full") << QByteArray(R"({"customer_name":"Ayşe","customer_phone":"0532","customer_gender":"female",)"
                                        R"("starts_at":"2030-03-03T09:05:00","source":"online","service_name":"Kesim",)"
                                        R"("category_name":"Kuaför"})")
                          << QStringList{"Ayşe", "0532", "Kadın", "03.03.2030", "09:05", "Evet", "Kuaför > Kesim"};
    // The clock time is shown as written, whatever the offset: 23:59:59+03:00 stays 23:59 on the
    // same day. A missing phone becomes "-" but a missing name stays empty, and an empty category
    // leaves no stray " > ".
    QTest::newRow("sparse") << QByteArray(R"({"customer_gender":"x","starts_at":"2030-03-03 23:59:59+03:00",)"
                                          R"("source":"panel","service_name":"Kesim","category_name":""})")
                            << QStringList{"", "-", "Bilinmiyor", "03.03.2030", "23:59", "Hayır", "Kesim"};
    // A missing source reads the same as one that isn't "online", and a missing service gives an
    // empty label.
    QTest::newRow("male, other, none") << QByteArray(R"({"customer_gender":"male","starts_at":"2030-03-03 10:00:00"})")
                                       << QStringList{"", "-", "Erkek", "03.03.2030", "10:00", "Hayır", ""};
  }
  void cellsReadTheDetail() {
    QFETCH(QByteArray, detail);
    QFETCH(QStringList, cells);
    const AppointmentConfirmDialogState s = loaded(detail.constData());
    // The inner parentheses are needed: the preprocessor doesn't treat braces as grouping, so the
    // commas of the list would otherwise split it into extra macro arguments.
    QCOMPARE((QStringList{s.customerName(), s.customerPhone(), s.gender(), s.dayText(), s.timeText(), s.onlineText(),
                          s.serviceLabel()}),
             cells);
    QCOMPARE(genderLabel("other"), QString("Diğer"));
    QCOMPARE(genderLabel(""), QString("Bilinmiyor"));
    QCOMPARE(loaded(R"({"customer_gender":null})").gender(), QString("Bilinmiyor"));
  }

  void amountsAndTotals_data() {
    QTest::addColumn<QByteArray>("detail");
    QTest::addColumn<qint64>("price");  // kuruş
    QTest::addColumn<qint64>("vat");
    QTest::addColumn<qint64>("total");
    // A price may come as text. 150.75 lira is 15075 kuruş, 20 percent of that is 3015, and the
    // total is 18090.
    QTest::newRow("price and rate") << QByteArray(R"({"price":"150.75","service_vat_rate":20})") << qint64(15075)
                                    << qint64(3015) << qint64(18090);
    // Without a price of its own the appointment takes the service's, and the rate may be text as
    // well.
    QTest::newRow("service price") << QByteArray(R"({"service_price":200,"service_vat_rate":"10"})") << qint64(20000)
                                   << qint64(2000) << qint64(22000);
    QTest::newRow("neither") << QByteArray(R"({})") << qint64(0) << qint64(0) << qint64(0);
    // The fallback is for a missing price only. One that is present but unreadable gives 0 and
    // doesn't pick up the service's 90.
    QTest::newRow("unreadable price") << QByteArray(R"({"price":"abc","service_price":90})") << qint64(0) << qint64(0)
                                      << qint64(0);
    // A rate below zero adds no VAT, so it can't act as a discount on the total.
    QTest::newRow("negative rate") << QByteArray(R"({"price":100,"service_vat_rate":-5})") << qint64(10000)
                                   << qint64(0) << qint64(10000);
    // 0.125 lira is 12.5 kuruş, and binary floating point holds it exactly, so this is a true
    // half. It rounds to 13, and 100 percent VAT is taken from the rounded 13, giving 26.
    QTest::newRow("halves of a kuruş away from zero")
        << QByteArray(R"({"price":0.125,"service_vat_rate":100})") << qint64(13) << qint64(13) << qint64(26);
  }
  void amountsAndTotals() {
    QFETCH(QByteArray, detail);
    QFETCH(qint64, price);
    QFETCH(qint64, vat);
    QFETCH(qint64, total);
    const AppointmentConfirmDialogState s = loaded(detail.constData());
    QCOMPARE(s.price.value, price);
    QCOMPARE(s.vatAmount().value, vat);
    QCOMPARE(s.total().value, total);
  }

  void typedInputs_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<double>("value");
    QTest::newRow("vat comma") << "vat" << "12,5" << true << 12.5;
    QTest::newRow("vat letter") << "vat" << "a" << false << 20.0;
    // Emptying the field is refused like a letter, not read as a rate of 0, so the loaded 20
    // stays.
    QTest::newRow("vat empty") << "vat" << "" << false << 20.0;
    // The dot groups thousands and the comma marks decimals, so this is 1250.5 and not 1.25.
    QTest::newRow("price display form") << "price" << "1.250,50" << true << 1250.5;
    QTest::newRow("price letter") << "price" << "x1" << false << 150.75;
    QTest::newRow("quantity 3") << "quantity" << "3" << true << 3.0;
    QTest::newRow("quantity 0") << "quantity" << "0" << false << 1.0;
    QTest::newRow("quantity -2") << "quantity" << "-2" << false << 1.0;
    // A fraction is refused outright instead of being cut down to 1; the false in the changed
    // column tells the two apart.
    QTest::newRow("quantity 1.5") << "quantity" << "1.5" << false << 1.0;
  }
  void typedInputs() {
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(bool, changed);
    QFETCH(double, value);
    // Each row starts from this fresh state, so a refused input must leave 150.75, 20 or the
    // starting quantity of 1 in place.
    AppointmentConfirmDialogState s = loaded(R"({"price":150.75,"service_vat_rate":20})");
    if (field == "vat") {
      QCOMPARE(s.editVatRate(typed), changed);
      QCOMPARE(s.vatRate, value);
    } else if (field == "price") {
      QCOMPARE(s.editPrice(typed), changed);
      QCOMPARE(s.price.lira(), value);
    } else {
      QCOMPARE(s.editQuantity(typed), changed);
      QCOMPARE(double(s.quantity), value);
    }
    // Neither the rate nor the quantity goes out; the total is for one unit.
    QCOMPARE(dumped(s.updateBody()).contains("vat"), false);
    // With quantity 3 the total is still 15075 + 3015 = 18090. The guard on the rate mirrors the
    // rule that only a positive rate adds VAT.
    QCOMPARE(s.total().value, s.price.value + (s.vatRate > 0 ? percentOf(s.price, s.vatRate).value : 0));
  }

  // The exact stored price goes back when only the note changed; a staff member outside the
  // calendar's list keeps its id.
  void updateBodyKeepsWhatWasNotTouched() {
    AppointmentConfirmDialogState s = loaded(R"({"service_id":"7","staff_id":9,"starts_at":"2030-03-03T09:05:00Z",)"
                                             R"("price":150.75,"notes":"eski"})");
    // Staff 9 isn't among the offered ids, so no row is selected, yet the body below still carries
    // 9.
    QCOMPARE(s.staffRow(), -1);
    s.notesText = QStringLiteral("  yeni not ");
    // The comparison is on the dumped text, so key order and number form count too. The service id
    // stays text as it came, the start loses its T and Z without a shift in time, and the note is
    // trimmed.
    QCOMPARE(dumped(s.updateBody()),
             QString(R"({"service_id":"7","staff_id":9,"starts_at":"2030-03-03 09:05:00","notes":"yeni not","price":150.75})"));
    s.notesText = QStringLiteral("   ");
    // The argument is a staff id, not a row: id 2 sits at row 1. The blank note set just before
    // goes out as null.
    s.chooseStaff(2);
    QCOMPARE(s.staffRow(), 1);
    QCOMPARE(dumped(s.updateBody()),
             QString(R"({"service_id":"7","staff_id":2,"starts_at":"2030-03-03 09:05:00","notes":null,"price":150.75})"));
    // A start without seconds is accepted and gets ":00". The unreadable staff id goes out as
    // null, and the missing price as 0.0.
    const AppointmentConfirmDialogState bare = loaded(R"({"staff_id":"x","starts_at":"2030-03-03 09:05"})");
    QCOMPARE(dumped(bare.updateBody()),
             QString(R"({"service_id":null,"staff_id":null,"starts_at":"2030-03-03 09:05:00","notes":null,"price":0.0})"));
  }

  // An unreadable start shows the current moment but may never be saved as it.
  void unreadableStartBlocksSaving() {
    const AppointmentConfirmDialogState s = loaded(R"({"starts_at":"dün"})");
    QCOMPARE(s.dayText(), QString("07.01.2030"));
    QVERIFY(!s.canSave());
    QVERIFY(loaded(R"({"starts_at":"2030-01-07 10:00:00"})").canSave());
    QVERIFY(!AppointmentConfirmDialogState(parsed(R"({"id":1})"), Json()).canSave());
    // The shown detail says why; before any detail there is nothing to explain.
    QCOMPARE(s.saveBlocked(),
             std::optional<QString>("Randevunun başlangıç zamanı okunamadı; randevu güncellenemez ve onaylanamaz."));
    QCOMPARE(loaded(R"({"starts_at":"2030-01-07 10:00:00"})").saveBlocked(), std::nullopt);
    QCOMPARE(AppointmentConfirmDialogState(parsed(R"({"id":1})"), Json()).saveBlocked(), std::nullopt);
  }

  void unreadablePriceIsRefusedUntilMended() {
    AppointmentConfirmDialogState s = loaded(R"({"price":100})");
    // The refused text leaves a mark that blocks saving until a readable price is typed; otherwise
    // the old 100 could be saved while the field shows "12a".
    s.editPrice(QStringLiteral("12a"));
    QCOMPARE(s.saveRefusal(), std::optional<QString>(QStringLiteral("Geçerli bir sayı girin.")));
    s.editPrice(QStringLiteral("120"));
    QCOMPARE(s.saveRefusal(), std::nullopt);
    QCOMPARE(s.price.value, qint64(12000));
  }

  // A save from the click to its end: the PUT goes to the record without a key, a second click
  // while it runs sends nothing, and a failure shows with what was typed kept for the next try.
  void saveEnds_data() {
    QTest::addColumn<int>("status");  // the reply's; 0: none came, 200: the server took it
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("updateTaken");  // the update went through before the end
    QTest::newRow("updated") << 200 << QString() << true;
    QTest::newRow("refused by the server") << 422 << QString("Bu saat kapalı") << false;
    QTest::newRow("timed out")
        << 0
        << QString("Sunucu zamanında yanıt vermedi. İşlemin kaydedilip kaydedilmediğini kontrol ederek tekrar deneyin.")
        << false;
    // Here the update succeeds and the confirmation after it fails, so changed() must be true even
    // though the save ends with an error.
    QTest::newRow("confirmation refused after the update") << 422 << QString("Onay reddedildi") << true;
  }
  void saveEnds() {
    QFETCH(int, status);
    QFETCH(QString, message);
    QFETCH(bool, updateTaken);
    AppointmentConfirmDialogState s = loaded(R"({"starts_at":"2030-03-03 09:05:00","price":100,"notes":"eski"})");
    QVERIFY(s.editPrice(QStringLiteral("120")));
    s.notesText = QStringLiteral(" yeni not ");
    const std::optional<Json> body = s.beginSave();
    QVERIFY(body);
    QVERIFY(s.saving());
    QVERIFY(!s.error());
    QCOMPARE(s.savePath(), QStringLiteral("/appointments/42"));
    QVERIFY(s.requestKey().isEmpty());
    QCOMPARE(dumped(*body), dumped(s.updateBody()));
    QVERIFY(dumped(*body).contains(R"("notes":"yeni not","price":120.0)"));

    // A second click, on either button, while it runs.
    QVERIFY(!s.beginSave());
    QVERIFY(!s.beginCancel());
    QVERIFY(s.saving());

    // Must come before the save is ended. It alone decides what changed() reports below, whether
    // the end is a success or a failure.
    if (updateTaken) s.updateTaken();
    if (status == 200)
      s.endSave();
    else
      s.failSave(message, status ? std::optional<int>(status) : std::nullopt);
    QVERIFY(!s.saving());
    QCOMPARE(s.error().value_or(QString()), message);
    QCOMPARE(s.changed(), updateTaken);
    QCOMPARE(s.notesText, QStringLiteral(" yeni not "));
    QCOMPARE(s.price.value, qint64(12000));

    // Both ends leave the state ready for another try. The body equals the first one because the
    // edits were kept, and starting again clears the old error.
    const std::optional<Json> again = s.beginSave();
    QVERIFY(again);
    QCOMPARE(dumped(*again), dumped(*body));
    QVERIFY(!s.error());
    QVERIFY(s.requestKey().isEmpty());
  }

  // A check that refuses sends nothing and runs no save; what was typed stays for the mend.
  void refusedSave_data() {
    QTest::addColumn<QByteArray>("start");
    QTest::addColumn<QString>("named");     // what names the field; "": it names nothing
    QTest::addColumn<QString>("expected");  // the error shown; "": none, the blocked reason speaks
    QTest::addColumn<int>("namings");
    QTest::addColumn<bool>("mendable");  // a readable price then saves
    QTest::newRow("unreadable price, field named")
        << QByteArray("2030-03-03 09:05:00") << "Fiyat: Geçerli bir sayı girin."
        << "Fiyat: Geçerli bir sayı girin." << 1 << true;
    QTest::newRow("unreadable price, no field to name") << QByteArray("2030-03-03 09:05:00") << ""
                                                        << "Geçerli bir sayı girin." << 1 << true;
    // The start is checked before the price, so the naming callback is never asked and no error is
    // set, even though the price is unreadable too.
    QTest::newRow("unreadable start") << QByteArray("dün") << "Fiyat: Geçerli bir sayı girin."
                                      << "" << 0 << false;
  }
  void refusedSave() {
    QFETCH(QByteArray, start);
    QFETCH(QString, named);
    QFETCH(QString, expected);
    QFETCH(int, namings);
    QFETCH(bool, mendable);
    Json detail = parsed(R"({"price":100,"notes":"eski"})");
    detail["starts_at"] = start.toStdString();
    AppointmentConfirmDialogState s = loaded(dumped(detail).toUtf8().constData());
    s.editPrice(QStringLiteral("12a"));
    s.notesText = QStringLiteral("yazılan");
    int asked = 0;
    // Counts its calls so the test can tell when beginSave asks for a field name. An empty
    // optional makes beginSave show the plain refusal text instead.
    const auto nameField = [&]() -> std::optional<QString> {
      ++asked;
      return named.isEmpty() ? std::nullopt : std::optional<QString>(named);
    };
    QVERIFY(!s.beginSave(nameField));
    QCOMPARE(s.error().value_or(QString()), expected);
    QCOMPARE(asked, namings);
    QVERIFY(!s.saving());
    QVERIFY(s.savePath().isEmpty());
    QCOMPARE(s.notesText, QStringLiteral("yazılan"));
    QVERIFY(s.priceUnreadable);

    // Mending the price is enough only when the start is readable. In the "dün" row the second try
    // is refused as well.
    s.editPrice(QStringLiteral("120"));
    const std::optional<Json> body = s.beginSave(nameField);
    QCOMPARE(body.has_value(), mendable);
    QCOMPARE(s.saving(), mendable);
    if (mendable) {
      QVERIFY(!s.error());
      QVERIFY(dumped(*body).contains(R"("notes":"yazılan","price":120.0)"));
    }
    // The count hasn't moved: a readable price leaves nothing to name, and an unreadable start
    // stops the save before the question.
    QCOMPARE(asked, namings);
  }

  // The cancellation shares the save's flag: neither starts while the other runs, and the last
  // message stays up until the cancellation answers.
  void oneSaveAtATime() {
    AppointmentConfirmDialogState s = loaded(R"({"starts_at":"2030-03-03 09:05:00"})");
    QVERIFY(s.beginSave());
    s.failSave(QStringLiteral("Bu saat kapalı"), 422);

    const std::optional<Json> cancelling = s.beginCancel();
    QVERIFY(cancelling);
    QCOMPARE(dumped(*cancelling), QString(R"({"status":"cancelled"})"));
    // The path follows the action that is running: the status path for a cancellation, and the
    // record itself once a save starts again below.
    QCOMPARE(s.savePath(), QStringLiteral("/appointments/42/status"));
    QVERIFY(s.requestKey().isEmpty());
    QVERIFY(s.saving());
    QCOMPARE(s.error(), std::optional<QString>("Bu saat kapalı"));
    QVERIFY(!s.beginSave());
    QVERIFY(!s.beginCancel());

    // failSave ends a cancellation as well, replacing the earlier message and freeing the flag for
    // the next save.
    s.failSave(QStringLiteral("İptal edilemez"), 422);
    QVERIFY(!s.saving());
    QCOMPARE(s.error(), std::optional<QString>("İptal edilemez"));
    QVERIFY(!s.changed());
    QVERIFY(s.beginSave());
    QCOMPARE(s.savePath(), QStringLiteral("/appointments/42"));
    QCOMPARE(s.confirmPath(), QStringLiteral("/appointments/42/confirm"));
  }

  // A failed load's message shows in the place of the save's, and nothing saves without the detail.
  void loadFailuresShowInTheSavesPlace() {
    AppointmentConfirmDialogState s(parsed(R"({"id":"42"})"), parsed(kDetailStaff));
    // Loading holds from construction until applyDetail or detailFailed is called.
    QVERIFY(s.loading());
    QVERIFY(!s.beginSave());
    s.detailFailed(QStringLiteral("Randevu bulunamadı"));
    QVERIFY(!s.loading());
    QCOMPARE(s.error(), std::optional<QString>("Randevu bulunamadı"));
    QVERIFY(!s.beginSave());
    QVERIFY(!s.saving());
    // The refused beginSave leaves the load's message standing, unlike one that starts, which
    // clears the error.
    QCOMPARE(s.error(), std::optional<QString>("Randevu bulunamadı"));

    const AppointmentConfirmDialogState shown = loaded(R"({"starts_at":"2030-03-03 09:05:00"})");
    QVERIFY(!shown.loading());
    QVERIFY(!shown.error());
  }
};

// The moc output has to be included after this, because the Q_OBJECT class is defined in a source
// file and not in a header.
TENVALO_TEST_GUILESS_MAIN(AppointmentDetailTest)
#include "appointment_detail.moc"
