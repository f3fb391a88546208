/*
 * Checks the screen state behind the calendar blocks page: the texts it shows and sends, the date
 * range of its picker, and the order in which overlapping loads may take effect. The text and path
 * helpers are static and take plain values or parsed JSON, so most tests need no state object. In
 * the load test, begin() gives a load number, read() turns the two replies into a result, and
 * finish() stores it under that number.
 */
#include "core/calendar/business_tools.h"

#include "support/json_text.h"
#include "support/runner/test_main.h"

// Qt Test runs each private slot as a test; one named like another plus _data fills that test's
// rows instead. The .moc include at the end is needed because the class is declared in a source
// file.
class BusinessToolsTest : public QObject {
  Q_OBJECT

 private slots:
  void pickedMomentIsWrittenWithZeroSeconds_data() {
    QTest::addColumn<QDate>("day");
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QString>("text");
    QTest::newRow("padded") << QDate(2027, 3, 3) << QTime(9, 5) << "2027-03-03 09:05:00";
    QTest::newRow("seconds dropped") << QDate(2027, 12, 31) << QTime(23, 59, 30) << "2027-12-31 23:59:00";
  }
  void pickedMomentIsWrittenWithZeroSeconds() {
    QFETCH(QDate, day);
    QFETCH(QTime, time);
    QFETCH(QString, text);
    QCOMPARE(BusinessToolsScreenState::pickedText(day, time), text);
  }

  void pickerOffersYesterdayTo730DaysAhead() {
    const auto [first, last] = BusinessToolsScreenState::pickerRange(QDateTime(QDate(2030, 1, 7), QTime(8, 0)));
    QCOMPARE(first, QDate(2030, 1, 6));
    // 2030 and 2031 are not leap years, so 365 + 365 = 730 days from 2030-01-07 end on 2032-01-07.
    QCOMPARE(last, QDate(2032, 1, 7));
    QCOMPARE(BusinessToolsScreenState::pickerStartTime(), QTime(9, 0));
  }

  void rowTexts_data() {
    QTest::addColumn<QByteArray>("block");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("subtitle");
    QTest::newRow("member") << QByteArray(R"({"reason":"İzin","staff_name":"Ayşe","starts_at":"2030-01-07 09:00:00",)"
                                          R"("ends_at":"2030-01-07 12:00:00"})")
                            << "İzin · Ayşe" << "2030-01-07 09:00:00 → 2030-01-07 12:00:00";
    QTest::newRow("null staff") << QByteArray(R"({"reason":"Bayram","staff_name":null,"starts_at":"a","ends_at":"b"})")
                                << "Bayram · Tüm işletme" << "a → b";
    QTest::newRow("nothing") << QByteArray("{}") << " · Tüm işletme" << " → ";
  }
  void rowTexts() {
    QFETCH(QByteArray, block);
    QFETCH(QString, title);
    QFETCH(QString, subtitle);
    const Json b = parsed(block.constData());
    QCOMPARE(BusinessToolsScreenState::rowTitle(b), title);
    QCOMPARE(BusinessToolsScreenState::rowSubtitle(b), subtitle);
  }

  void addBodySendsNullForTheWholeBusiness() {
    BusinessToolsScreenState s;
    QCOMPARE(dumped(s.addBody({}, {}, {})), QString(R"({"staff_id":null,"starts_at":"","ends_at":"","reason":""})"));
    s.blockStaffId = 4;
    QCOMPARE(dumped(s.addBody("2030-01-07 09:00:00", "2030-01-07 10:00:00", " izin ")),
             QString(R"({"staff_id":4,"starts_at":"2030-01-07 09:00:00","ends_at":"2030-01-07 10:00:00","reason":" izin "})"));
  }

  void loadsTakeListsAndOnlyTheNewestCounts() {
    BusinessToolsScreenState s;
    const auto take = [&s](int load, const char* blocks, const char* staff) {
      return s.load().finish(load, *BusinessToolsScreenState::read({parsed(blocks), parsed(staff)}));
    };
    QCOMPARE(s.blocks().size(), size_t(0));
    const int first = s.load().begin();
    const int second = s.load().begin();
    QVERIFY(!s.load().isNewest(first));
    QVERIFY(s.load().isNewest(second));
    // The failure is put there so that the next finish has an error to clear.
    s.load().showFailure(QStringLiteral("eski hata"));
    // The entry 5 is no object and is dropped from the blocks. Of the staff, "3" reads as an id
    // and "b" does not, so two of three are offered.
    QVERIFY(take(second, R"({"success":true,"blocks":[{"id":1},5]})",
                 R"({"staff":[{"id":1,"full_name":"A"},{"id":"b","full_name":"B"},{"id":"3","full_name":"C"}]})"));
    QCOMPARE(s.blocks().size(), size_t(1));
    QCOMPARE(s.error(), std::nullopt);
    QCOMPARE(s.offeredStaff().size(), size_t(2));
    // A reply without blocks and a null staff list both count as empty lists, not as a failure.
    QVERIFY(take(s.load().begin(), R"({"success":true})", R"({"staff":null})"));
    QVERIFY(s.blocksReply());
    QCOMPARE(s.blocks().size(), size_t(0));
    QCOMPARE(s.staff().size(), size_t(0));
  }

  void removalPathAndCounter() {
    QCOMPARE(BusinessToolsScreenState::removePath(parsed(R"({"id":12})")), std::optional<QString>("/calendar-blocks/12"));
    QCOMPARE(BusinessToolsScreenState::removePath(parsed("{}")), std::nullopt);
    // The 11 counts characters; in UTF-8 the text takes 13 bytes, as each ı takes two.
    QCOMPARE(BusinessToolsScreenState::counterText(QStringLiteral("Yıllık izin")), QString("11/200"));
  }
};

TENVALO_TEST_GUILESS_MAIN(BusinessToolsTest)
#include "business_tools.moc"
