/*
 * Feeds staff records and appointments written as JSON to the slot functions and compares the
 * results as joined text, so a failure shows the whole day at once. A staff record, a day and a
 * clock time give the list of starts; that list and a chosen time give the start in force; the
 * appointments give busy spans, from which each start gets its label. The clock is passed in and
 * the dates are fixed, so no result hangs on when the tests run.
 */
#include "core/calendar/time_slots.h"

#include "support/json_text.h"
#include "support/runner/test_main.h"

#include <QStringList>

namespace {

// The weekdays matter: work_days counts Monday as 1, so this day is 1 and kSaturday is 6.
const QDate kMonday(2030, 1, 7);
const QDate kSaturday(2030, 1, 12);
// Six days ahead of kMonday, so no slot of the tested days is dropped as past unless a row gives
// its own clock.
const QDateTime kLongBefore(QDate(2030, 1, 1), QTime(8, 0));

// "HH:mm" of each slot; "+1" marks a slot that rolled over into the next day.
QString times(const QList<QDateTime>& list, QDate day) {
  QStringList out;
  for (const auto& t : list)
    out << t.toString(QStringLiteral("HH:mm")) + (t.date() == day ? QString() : QStringLiteral("+1"));
  // An empty list joins to an empty text, which is why rows that expect no slots expect "".
  return out.join(QLatin1Char(','));
}

// Nine hours in half-hour steps give eighteen starts. The closing time is not a start itself, so
// the list ends at 17:30.
const QString kWholeDefaultDay = QStringLiteral(
    "09:00,09:30,10:00,10:30,11:00,11:30,12:00,12:30,13:00,13:30,14:00,14:30,15:00,15:30,16:00,16:30,17:00,17:30");
}  // namespace

class TimeSlotsTest : public QObject {
  Q_OBJECT
 private slots:
  void slotsOfOneMember_data() {
    // QtTest runs slotsOfOneMember once for each row added here. Column names and types must agree
    // with its QFETCH lines, and the values of a row must follow the column order.
    QTest::addColumn<QString>("staff");
    QTest::addColumn<QDate>("day");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("expected");

    QTest::newRow("weekdays only, on a Saturday") << R"({"work_days":[1,2,3,4,5]})" << kSaturday << kLongBefore << "";
    QTest::newRow("day numbers as text") << R"({"work_days":["6"," 7"],"work_start":"09:00","work_end":"10:00"})"
                                         << kSaturday << kLongBefore << "09:00,09:30";
    // An entry that cannot be read still makes the list a limit, one that no day meets. An empty
    // list, two rows down, is no limit at all.
    QTest::newRow("unreadable day numbers limit every day") << R"({"work_days":["x"]})" << kMonday << kLongBefore << "";
    QTest::newRow("work_days missing") << R"({})" << kSaturday << kLongBefore << kWholeDefaultDay;
    QTest::newRow("work_days not a list") << R"({"work_days":"1,2"})" << kSaturday << kLongBefore << kWholeDefaultDay;
    QTest::newRow("work_days empty") << R"({"work_days":[]})" << kSaturday << kLongBefore << kWholeDefaultDay;
    QTest::newRow("null hours read as the defaults")
        << R"({"work_start":null,"work_end":null})" << kMonday << kLongBefore << kWholeDefaultDay;
    // Only the start is held against the end: 17:30 is before 17:45 and stays, though its half
    // hour would run to 18:00.
    QTest::newRow("end at a quarter: a slot running past it still counts")
        << R"({"work_start":"16:00:00","work_end":"17:45:00"})" << kMonday << kLongBefore << "16:00,16:30,17:00,17:30";
    QTest::newRow("end equal to start") << R"({"work_start":"10:00:00","work_end":"10:00:00"})" << kMonday
                                        << kLongBefore << "";
    QTest::newRow("end before start") << R"({"work_start":"12:00:00","work_end":"09:00:00"})" << kMonday << kLongBefore
                                      << "";
    QTest::newRow("steps counted from an odd start")
        << R"({"work_start":"09:15:00","work_end":"11:00:00"})" << kMonday << kLongBefore << "09:15,09:45,10:15,10:45";
    QTest::newRow("bare hour") << R"({"work_start":"9","work_end":"10"})" << kMonday << kLongBefore << "09:00,09:30";
    QTest::newRow("hour as a number") << R"({"work_start":9,"work_end":10})" << kMonday << kLongBefore << "09:00,09:30";
    // Hour and minute fall back separately: "ab:15" keeps its 15 and becomes 09:15, "10:xx" keeps
    // its 10 and becomes 10:00.
    QTest::newRow("unreadable hour is nine, unreadable minute zero")
        << R"({"work_start":"ab:15","work_end":"10:xx"})" << kMonday << kLongBefore << "09:15,09:45";
    // Hour 24 is counted on from the day's midnight, not refused: 24:30 is 00:30 of the next day,
    // so the 00:00 start still lies before the end.
    QTest::newRow("end past midnight rolls into the next day")
        << R"({"work_start":"23:00","work_end":"24:30"})" << kMonday << kLongBefore << "23:00,23:30,00:00+1";
    // Touching a break is not overlapping it: 11:30 ends just as the break begins and 13:00 starts
    // just as it ends, so both stay.
    QTest::newRow("break of an hour")
        << R"({"work_start":"11:00","work_end":"14:00","break_start":"12:00:00","break_end":"13:00:00"})" << kMonday
        << kLongBefore << "11:00,11:30,13:00,13:30";
    // A slot goes when it starts before the break's end and ends after its start. 12:00 to 12:30
    // and 12:30 to 13:00 both cross 12:15 to 12:45; 11:30 is over by 12:00.
    QTest::newRow("break inside a slot removes both slots it reaches")
        << R"({"work_start":"11:30","work_end":"13:30","break_start":"12:15","break_end":"12:45"})" << kMonday
        << kLongBefore << "11:30,13:00";
    QTest::newRow("break without an end removes nothing")
        << R"({"work_start":"11:30","work_end":"13:00","break_start":"12:00"})" << kMonday << kLongBefore
        << "11:30,12:00,12:30";
    QTest::newRow("break with an empty end removes nothing")
        << R"({"work_start":"11:30","work_end":"13:00","break_start":"12:00","break_end":""})" << kMonday << kLongBefore
        << "11:30,12:00,12:30";
    // The 14:00 slot would run until 14:30, but at 14:10 it has already begun, so it is left out.
    QTest::newRow("today: the past is left out") << R"({"work_start":"13:00","work_end":"16:00"})" << kMonday
                                                 << QDateTime(kMonday, QTime(14, 10)) << "14:30,15:00,15:30";
    QTest::newRow("today: a slot starting this very second is kept")
        << R"({"work_start":"13:00","work_end":"16:00"})" << kMonday << QDateTime(kMonday, QTime(14, 30))
        << "14:30,15:00,15:30";
    // The clock reads 15:00, later than both starts, but on the day before. Comparing times of day
    // without their dates would empty this list.
    QTest::newRow("tomorrow keeps hours that are past today")
        << R"({"work_start":"13:00","work_end":"14:00"})" << kMonday << QDateTime(kMonday.addDays(-1), QTime(15, 0))
        << "13:00,13:30";
    // A null record gives no slots, unlike the empty object above, which gives the whole default
    // day.
    QTest::newRow("no member") << "null" << kMonday << kLongBefore << "";
  }
  void slotsOfOneMember() {
    QFETCH(QString, staff);
    QFETCH(QDate, day);
    QFETCH(QDateTime, now);
    QFETCH(QString, expected);
    QCOMPARE(times(TimeSlots::timeSlotsForStaff(parsed(staff.toUtf8().constData()), day, now), day), expected);
  }

  // However far apart the hours read, the list ends after one day of 30-minute steps.
  void slotsStayWithinOneDay_data() {
    QTest::addColumn<QString>("staff");
    QTest::addColumn<QString>("first");  // empty: not checked (old dates carry the zone's historic offsets)
    QTest::newRow("end a century later") << R"({"work_start":"09:00","work_end":"999999"})"
                                         << "2030-01-07 09:00";
    // The hour may be negative: this start lies over a thousand years before kMonday, and the list
    // is still cut at 48 slots.
    QTest::newRow("start a millennium before") << R"({"work_start":"-9999999:00","work_end":"18:00"})"
                                               << "";
    // This end in minutes is far beyond 32 bits, so the sum needs a wider type. The start "0" is
    // midnight and does not fall back to nine.
    QTest::newRow("largest hours") << R"({"work_start":"0","work_end":"2147483647:2147483647"})"
                                   << "2030-01-07 00:00";
  }
  void slotsStayWithinOneDay() {
    QFETCH(QString, staff);
    QFETCH(QString, first);
    const auto offered = TimeSlots::timeSlotsForStaff(parsed(staff.toUtf8().constData()), kMonday, kLongBefore);
    // A day holds 48 half hours. A wrong size ends the test here, so first() and last() below are
    // not called on an empty list.
    QCOMPARE(offered.size(), 48);
    if (!first.isEmpty()) QCOMPARE(offered.first().toString(QStringLiteral("yyyy-MM-dd HH:mm")), first);
    // 48 starts have 47 gaps between them, 84600 seconds or 23 and a half hours.
    QCOMPARE(offered.first().secsTo(offered.last()), qint64(47 * 30 * 60));
  }

  void labels_data() {
    QTest::addColumn<QString>("appointments");
    // Rows must write qint64(1), not 1: QtTest checks that a value has exactly its column's type.
    QTest::addColumn<qint64>("staffId");
    QTest::addColumn<int>("minutes");
    QTest::addColumn<QString>("expected");  // labels of 08:00 .. 11:00

    // The id is a text, and the two times are written differently, one with a space and one with a
    // T; both forms have to be read.
    const QString booked =
        R"([{"staff_id":"1","status":"pending","starts_at":"2030-01-07 10:00:00","ends_at":"2030-01-07T11:00:00"}])";
    QTest::newRow("30 minutes")
        << booked << qint64(1) << 30
        << "08:00 - Boş|08:30 - Boş|09:00 - Boş|09:30 - Boş|10:00 - Dolu|10:30 - Dolu|11:00 - Boş";
    // An appointment of 90 minutes from 08:30 ends at 10:00 and only touches the booking, so it is
    // free; from 09:00 it would run to 10:30 and overlap.
    QTest::newRow("90 minutes reach the booking from 09:00")
        << booked << qint64(1) << 90
        << "08:00 - Boş|08:30 - Boş|09:00 - Dolu|09:30 - Dolu|10:00 - Dolu|10:30 - Dolu|11:00 - Boş";
    QTest::newRow("another member")
        << booked << qint64(2) << 30
        << "08:00 - Boş|08:30 - Boş|09:00 - Boş|09:30 - Boş|10:00 - Boş|10:30 - Boş|11:00 - Boş";
    for (const char* status : {"cancelled", "no_show"}) {
      QString list = booked;
      list.replace(QStringLiteral("pending"), QLatin1String(status));
      QTest::newRow(status) << list << qint64(1) << 30
                            << "08:00 - Boş|08:30 - Boş|09:00 - Boş|09:30 - Boş|10:00 - Boş|10:30 - Boş|11:00 - Boş";
    }
    QTest::newRow("confirmed and arrived take time")
        << R"([{"staff_id":1,"status":"confirmed","starts_at":"2030-01-07 08:00:00","ends_at":"2030-01-07 08:30:00"},
              {"staff_id":1,"status":"arrived","starts_at":"2030-01-07 11:00:00","ends_at":"2030-01-07 11:30:00"}])"
        << qint64(1) << 30 << "08:00 - Dolu|08:30 - Boş|09:00 - Boş|09:30 - Boş|10:00 - Boş|10:30 - Boş|11:00 - Dolu";
    // A booking needs both its times: the first has a start that is no date, the second has no
    // end, and neither blocks a slot.
    QTest::newRow("unreadable times take no time")
        << R"([{"staff_id":1,"status":"pending","starts_at":"yarın","ends_at":"2030-01-07 11:00:00"},
              {"staff_id":1,"status":"pending","starts_at":"2030-01-07 08:00:00"}])"
        << qint64(1) << 30 << "08:00 - Boş|08:30 - Boş|09:00 - Boş|09:30 - Boş|10:00 - Boş|10:30 - Boş|11:00 - Boş";
  }
  void labels() {
    QFETCH(QString, appointments);
    QFETCH(qint64, staffId);
    QFETCH(int, minutes);
    QFETCH(QString, expected);
    const TimeSlots::BusySpans busy =
        TimeSlots::busySpans(*DayList::fromList(parsed(appointments.toUtf8().constData())));
    QStringList labels;
    // The upper bound is included, so there are seven labels, and the last shows whether a booking
    // ending at 11:00 leaves 11:00 free.
    for (QDateTime t(kMonday, QTime(8, 0)); t <= QDateTime(kMonday, QTime(11, 0)); t = t.addSecs(1800))
      labels << TimeSlots::slotLabel(busy, staffId, t, minutes);
    QCOMPARE(labels.join(QLatin1Char('|')), expected);
  }

  // The slot asked for is the very one member 1 has booked; without a member id no booking applies
  // to it.
  void noMemberInForceReadsFree() {
    const Json list = parsed(
        R"([{"staff_id":1,"status":"pending","starts_at":"2030-01-07 10:00:00","ends_at":"2030-01-07 11:00:00"}])");
    QCOMPARE(TimeSlots::slotLabel(TimeSlots::busySpans(*DayList::fromList(list)), std::nullopt,
                                  QDateTime(kMonday, QTime(10, 0)), 30),
             QStringLiteral("10:00 - Boş"));
  }

  void startInForce_data() {
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("expected");
    QTest::newRow("chosen slot is offered") << "10:30"
                                            << "10:30";
    QTest::newRow("before the working day: the first slot") << "08:00"
                                                            << "09:00";
    // Only an exact match keeps the choice. 10:15 goes back to the first slot of the day, not to
    // its neighbours 10:00 or 10:30.
    QTest::newRow("between slots: the first slot") << "10:15"
                                                   << "09:00";
  }
  void startInForce() {
    QFETCH(QString, chosen);
    QFETCH(QString, expected);
    const auto list =
        TimeSlots::timeSlotsForStaff(parsed(R"({"work_start":"09:00","work_end":"12:00"})"), kMonday, kLongBefore);
    const auto start =
        TimeSlots::startInForce(list, QDateTime(kMonday, QTime::fromString(chosen, QStringLiteral("HH:mm"))));
    QVERIFY(start);
    QCOMPARE(start->toString(QStringLiteral("HH:mm")), expected);
    // With no slots there is no first one to fall back to, so the result is empty and callers must
    // check before reading it.
    QVERIFY(!TimeSlots::startInForce({}, QDateTime(kMonday, QTime(9, 0))));
  }
};

TENVALO_TEST_GUILESS_MAIN(TimeSlotsTest)
#include "time_slots.moc"
