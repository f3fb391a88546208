/*
 * Checks the rules behind the appointments page: which staff are listed and shown, what the search
 * finds, how server date texts read, and how replies that arrive out of order are settled. The
 * small functions take JSON or text and return values, so tables of cases suffice for them.
 * AppointmentsScreenState holds what the page remembers between loads: beginLoad() hands out a
 * ticket, which goes back through finishFirst(), finishDay() or fail(), and these return false for
 * a load that a newer one has replaced. Two tests change TZ for the whole process and put it back.
 */
#include "core/calendar/calendar_state.h"
#include "core/server_time.h"
#include "support/runner/test_main.h"

#include <algorithm>

using namespace CalendarState;

namespace {

// Ids count up from 1 in the order of the names. The entries carry no flags, so such a list suits
// functions that do not ask for them, unlike keptStaff.
Json members(const QStringList& names) {
  Json list = Json::array();
  qint64 id = 1;
  for (const QString& name : names) list.push_back({{"id", id++}, {"full_name", json::str(name)}});
  return list;
}

QList<qint64> ids(const Json& list) {
  QList<qint64> out;
  // An entry whose id does not read is listed as -1 instead of being skipped, so that it shows in
  // a comparison.
  for (const Json& r : list) out << json::id(r).value_or(-1);
  return out;
}

}  // namespace

class CalendarStateTest : public QObject {
  Q_OBJECT
 private slots:
  void keptStaff_data() {
    QTest::addColumn<QByteArray>("flags");
    QTest::addColumn<bool>("kept");
    // is_active has to be true or the number 1. can_take_appointments also passes when missing or
    // null, and otherwise has to be true or 1 as well. The text "1" fails for both.
    QTest::newRow("active true, takes 1") << QByteArray(R"({"is_active":true,"can_take_appointments":1})") << true;
    QTest::newRow("active 1, takes true") << QByteArray(R"({"is_active":1,"can_take_appointments":true})") << true;
    QTest::newRow("takes missing") << QByteArray(R"({"is_active":1})") << true;
    QTest::newRow("takes null") << QByteArray(R"({"is_active":1,"can_take_appointments":null})") << true;
    QTest::newRow("takes 0") << QByteArray(R"({"is_active":1,"can_take_appointments":0})") << false;
    QTest::newRow("takes false") << QByteArray(R"({"is_active":1,"can_take_appointments":false})") << false;
    QTest::newRow("takes text 1") << QByteArray(R"({"is_active":1,"can_take_appointments":"1"})") << false;
    QTest::newRow("active text 1") << QByteArray(R"({"is_active":"1"})") << false;
    QTest::newRow("active 0") << QByteArray(R"({"is_active":0})") << false;
    QTest::newRow("active missing") << QByteArray(R"({"can_take_appointments":1})") << false;
  }
  void keptStaff() {
    QFETCH(QByteArray, flags);
    QFETCH(bool, kept);
    Json member = Json::parse(flags.toStdString());
    // The id makes the row a complete member, so that the flags alone decide.
    member["id"] = 4;
    const Json reply = {{"success", true}, {"staff", Json::array({member})}};
    QCOMPARE(CalendarState::keptStaff(reply).size(), size_t(kept ? 1 : 0));
  }

  void keptStaffKeepsServerOrderAndSkipsOddEntries() {
    const Json reply =
        Json::parse(R"({"staff":[{"id":3,"is_active":1},"x",null,{"id":1,"is_active":0},{"id":2,"is_active":true}]})");
    // Members 3 and 2 stay in the order sent, not sorted by id. The text, the null and the
    // inactive member 1 are dropped.
    QCOMPARE(ids(CalendarState::keptStaff(reply)), (QList<qint64>{3, 2}));
    // A null list gives an empty result rather than a failure.
    QVERIFY(CalendarState::keptStaff(Json::parse(R"({"staff":null})")).empty());
  }

  void staffLabel_data() {
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("button");
    QTest::newRow("nobody") << QStringList() << "PERSONEL";
    QTest::newRow("one member") << QStringList{"Elif Kaya"} << "ELIF KAYA";
    // A lone member without a name falls back to the general word. With more members, as two rows
    // below, the empty name stays and leaves " +1".
    QTest::newRow("one member without a name") << QStringList{""} << "PERSONEL";
    // The number counts the members after the first, so three give +2.
    QTest::newRow("three members") << QStringList{"Elif Kaya", "Can", "Deniz"} << "ELIF KAYA +2";
    QTest::newRow("first without a name") << QStringList{"", "Can"} << " +1";
    // Upper-casing does not follow Turkish rules, under which i would become İ; here both i and ı
    // become I.
    QTest::newRow("dotted i is a plain capital I") << QStringList{"şirin ılgaz", "x"} << "ŞIRIN ILGAZ +1";
  }
  void staffLabel() {
    QFETCH(QStringList, names);
    QFETCH(QString, button);
    QCOMPARE(staffButtonText(members(names)), button);
  }

  void visibleStaffFollowsTheFilter_data() {
    QTest::addColumn<QList<qint64>>("filter");
    QTest::addColumn<QList<qint64>>("visible");
    QTest::newRow("chosen, in staff order") << QList<qint64>{3, 1} << QList<qint64>{1, 3};
    QTest::newRow("empty filter shows all") << QList<qint64>{} << QList<qint64>{1, 2, 3};
    // A filter that matches nobody acts like an empty one; otherwise the grid would be left
    // without columns.
    QTest::newRow("no chosen member is on staff") << QList<qint64>{9} << QList<qint64>{1, 2, 3};
  }
  void visibleStaffFollowsTheFilter() {
    QFETCH(QList<qint64>, filter);
    QFETCH(QList<qint64>, visible);
    const Json staff = members({"A", "B", "C"});
    // The set sorts the ids, so the order of choosing is lost and the result follows the staff
    // list.
    QCOMPARE(ids(visibleStaff(staff, std::set<qint64>(filter.begin(), filter.end()))), visible);
  }

  void applyingNothingChosesEveryone() {
    Json staff = members({"A", "B"});
    staff.push_back({{"id", "x"}, {"full_name", "No id"}});
    // An empty choice becomes the ids of all members. The one with id "x" has no number to put in
    // the set and is left out.
    QCOMPARE(appliedFilter({}, staff), (std::set<qint64>{1, 2}));
    QCOMPARE(appliedFilter({2}, staff), (std::set<qint64>{2}));
  }

  void search_data() {
    QTest::addColumn<QString>("search");
    QTest::addColumn<QList<qint64>>("found");
    QTest::newRow("empty passes all") << "" << QList<qint64>{1, 2, 3};
    QTest::newRow("blank passes all") << "   " << QList<qint64>{1, 2, 3};
    QTest::newRow("customer, case-insensitive") << "AYŞE" << QList<qint64>{1};
    QTest::newRow("trimmed") << "  ayşe " << QList<qint64>{1};
    // The fields are searched as one text with a blank between them, so a match may begin in the
    // customer's name and end in the service.
    QTest::newRow("across customer and service") << "yılmaz saç" << QList<qint64>{1};
    QTest::newRow("staff name") << "elif" << QList<qint64>{1, 2};
    QTest::newRow("notes") << "boya" << QList<qint64>{2};
    QTest::newRow("phone is not searched") << "0532" << QList<qint64>{};
    QTest::newRow("phone found where notes hold it") << "0555" << QList<qint64>{3};
    QTest::newRow("capital I lower-cases to i, not ı") << "işil" << QList<qint64>{3};
    QTest::newRow("so dotless ı does not find it") << "ışıl" << QList<qint64>{};
    // The typed İ has to end up as a plain i. Lower-casing that keeps its dot as a separate
    // combining mark would not match "Kesimi".
    QTest::newRow("dotted capital İ typed finds i") << "KESİMİ" << QList<qint64>{1};
    // Appointment 3 has a null service_name, which must add nothing to the searched text.
    QTest::newRow("null field is not the text null") << "null" << QList<qint64>{};
    QTest::newRow("nothing matches") << "manikür" << QList<qint64>{};
  }
  void search() {
    QFETCH(QString, search);
    QFETCH(QList<qint64>, found);
    const Json list = Json::parse(R"([
      {"id":1,"customer_name":"Ayşe Yılmaz","service_name":"Saç Kesimi","staff_name":"Elif","customer_phone":"0532 111 22 33"},
      {"id":2,"customer_name":"Mert","service_name":"Sakal","staff_name":"Elif","notes":"Boya sonra","customer_phone":"0532"},
      {"id":3,"customer_name":"IŞIL","service_name":null,"staff_name":"Can","notes":"Yedek: 0555"}
    ])");
    const DayAppointments day = DayList::fromList(list);
    const auto matching = matchingAppointments(*day, search);
    QList<qint64> passed;
    // No list means that nothing is filtered and everything passes, while an empty list means that
    // nothing matched. The entries are places in the day's list, not appointment ids.
    for (size_t i = 0; i < day->size(); ++i)
      if (!matching || std::count(matching->begin(), matching->end(), int(i))) passed << (*day)[i].id.value_or(-1);
    QCOMPARE(passed, found);
  }

  void dayQueryAndStarts() {
    const Query q = dayQuery(QDate(2024, 2, 29));
    // A single day is asked for by giving it as both ends of the range.
    QCOMPARE(q.size(), size_t(2));
    QCOMPARE(q[0], (std::pair<QString, QString>{"from", "2024-02-29"}));
    QCOMPARE(q[1], (std::pair<QString, QString>{"to", "2024-02-29"}));
    QCOMPARE(defaultCreateStart(QDate(2020, 5, 4)), QDateTime(QDate(2020, 5, 4), QTime(10, 0)));
  }

  void dayLabels_data() {
    QTest::addColumn<QDate>("day");
    QTest::addColumn<QString>("label");
    // 2024-01-01 is a Monday, so the seven rows go once through the weekday names.
    QTest::newRow("monday") << QDate(2024, 1, 1) << "01.01.2024 Pazartesi";
    QTest::newRow("tuesday") << QDate(2024, 1, 2) << "02.01.2024 Salı";
    QTest::newRow("wednesday") << QDate(2024, 1, 3) << "03.01.2024 Çarşamba";
    QTest::newRow("thursday") << QDate(2024, 1, 4) << "04.01.2024 Perşembe";
    QTest::newRow("friday") << QDate(2024, 1, 5) << "05.01.2024 Cuma";
    QTest::newRow("saturday") << QDate(2024, 1, 6) << "06.01.2024 Cumartesi";
    QTest::newRow("sunday") << QDate(2024, 1, 7) << "07.01.2024 Pazar";
  }
  void dayLabels() {
    QFETCH(QDate, day);
    QFETCH(QString, label);
    QCOMPARE(dayLabel(day), label);
  }

  void serverDateTimes_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("parsed");  // invalid: does not read
    // Every text below that reads stands for this one moment, which lets the test compare the text
    // written back with a fixed one.
    const QDateTime at(QDate(2024, 3, 12), QTime(9, 30));
    QTest::newRow("blank between") << "2024-03-12 09:30:00" << at;
    QTest::newRow("T between") << "2024-03-12T09:30:00" << at;
    QTest::newRow("without seconds") << "2024-03-12 09:30" << at;
    QTest::newRow("surrounding blanks") << " 2024-03-12 09:30:00 " << at;
    QTest::newRow("not a date") << "12.03.2024 09:30" << QDateTime();
    QTest::newRow("empty") << "" << QDateTime();
    QTest::newRow("no such day") << "2024-02-30 09:30:00" << QDateTime();
  }
  void serverDateTimes() {
    QFETCH(QString, text);
    QFETCH(QDateTime, parsed);
    const auto read = parseServerDateTime(text);
    QCOMPARE(read.has_value(), parsed.isValid());
    if (read) {
      QCOMPARE(*read, parsed);
      QCOMPARE(read->timeSpec(), Qt::LocalTime);
      // Writing gives one form whatever came in: a blank for the T, and the seconds added where
      // they were missing.
      QCOMPARE(serverDateTime(*read), QString("2024-03-12 09:30:00"));
    }
  }

  // The zone is set to three hours east of UTC, so a conversion of "Z" would show too.
  void offsetsReadAsWrittenNeverConverted_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("Z") << "2026-12-16T10:00:00Z";
    QTest::newRow("offset") << "2026-12-16T10:00:00+03:00";
    // A conversion would show here: 10:00 at -05:00 is 15:00 UTC, or 18:00 three hours east. The
    // +03:00 row would come out as 10:00 either way.
    QTest::newRow("negative offset") << "2026-12-16T10:00:00-05:00";
    QTest::newRow("no offset") << "2026-12-16 10:00:00";
  }
  void offsetsReadAsWrittenNeverConverted() {
    QFETCH(QString, text);
    // A null array means that TZ was not set at all, which is not the same as being set to an
    // empty text; the restoring line keeps the two apart.
    const QByteArray zone = qgetenv("TZ");
    // POSIX counts this offset westwards, so -3 lies east of UTC.
    qputenv("TZ", "<+03>-3");
    const auto read = parseServerDateTime(text);
    // The zone goes back before the checks, since a failing QVERIFY returns at once and would
    // leave the changed zone to the tests that follow.
    zone.isNull() ? qunsetenv("TZ") : qputenv("TZ", zone);
    QVERIFY(read);
    QCOMPARE(read->timeSpec(), Qt::LocalTime);
    QCOMPARE(read->date(), QDate(2026, 12, 16));
    QCOMPARE(read->time(), QTime(10, 0));
  }

  // The calendar's minute reader: the wall clock of the text, whatever the machine's zone.
  void wallClockMinutes_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("minute");  // -1: does not read
    QTest::addColumn<QString>("clock");
    QTest::addColumn<QDate>("date");
    const QDate day(2026, 12, 16);
    QTest::newRow("blank between") << "2026-12-16 10:00:00" << 600 << "10:00" << day;
    QTest::newRow("T between") << "2026-12-16T10:00:00" << 600 << "10:00" << day;
    QTest::newRow("Z") << "2026-12-16T10:00:00Z" << 600 << "10:00" << day;
    QTest::newRow("offset") << "2026-12-16T10:00:00+03:00" << 600 << "10:00" << day;
    // 23 × 60 + 45 = 1425. The date stays as written too; converted to the test's zone, this
    // moment would fall on the 17th.
    QTest::newRow("negative offset") << "2026-12-16 23:45:00-05:00" << 1425 << "23:45" << day;
    QTest::newRow("seconds missing") << "2026-12-16 09:05" << 545 << "09:05" << day;
    // Seconds and fraction are cut off, not rounded: this is still 9 × 60 + 5 = 545.
    QTest::newRow("seconds and a fraction") << "2026-12-16 09:05:59.250" << 545 << "09:05" << day;
    QTest::newRow("surrounding blanks") << "  2026-12-16 18:30:00 " << 1110 << "18:30" << day;
    // Midnight is minute 0, a valid answer, which is why a text that does not read is marked with
    // -1.
    QTest::newRow("midnight") << "2026-12-16 00:00:00" << 0 << "00:00" << day;
    QTest::newRow("junk") << "yarın öğlen" << -1 << "" << QDate();
    QTest::newRow("empty") << "" << -1 << "" << QDate();
    QTest::newRow("day first") << "16.12.2026 10:00" << -1 << "" << QDate();
    QTest::newRow("no such day") << "2026-02-30 10:00:00" << -1 << "" << QDate();
    QTest::newRow("no such hour") << "2026-12-16 25:00:00" << -1 << "" << QDate();
    // An hour alone reads as the full hour. Once a colon follows, minutes have to follow too, so
    // the next row does not read.
    QTest::newRow("the hour alone") << "2026-12-16 10" << 600 << "10:00" << day;
    QTest::newRow("hour and a stray colon") << "2026-12-16 10:" << -1 << "" << QDate();
    QTest::newRow("words after the time") << "2026-12-16 10:00:00 öğlen" << -1 << "" << QDate();
  }
  void wallClockMinutes() {
    QFETCH(QString, text);
    QFETCH(int, minute);
    QFETCH(QString, clock);
    QFETCH(QDate, date);
    const QByteArray zone = qgetenv("TZ");
    qputenv("TZ", "<+03>-3");
    const auto read = readWallClock(text);
    const auto parsed = parseServerDateTime(text);
    // Both readers have run under the shifted zone by now, and it is undone before the first check
    // can return.
    zone.isNull() ? qunsetenv("TZ") : qputenv("TZ", zone);
    QCOMPARE(read.has_value(), minute >= 0);
    // The same texts read as the full date-time reader reads them.
    QCOMPARE(parsed.has_value(), read.has_value());
    // A text that does not read has no minute, clock or date to compare.
    if (!read) return;
    QCOMPARE(read->minute(), minute);
    QCOMPARE(read->clockText(), clock);
    QCOMPARE(read->date, date);
    QCOMPARE(parsed->date(), date);
    QCOMPARE(parsed->time().hour() * 60 + parsed->time().minute(), minute);
  }

  void serverTimes_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QTime>("parsed");
    QTest::newRow("with seconds") << "18:30:00" << QTime(18, 30);
    QTest::newRow("without seconds") << "18:30" << QTime(18, 30);
    QTest::newRow("not a time") << "akşam" << QTime();
    QTest::newRow("out of range") << "25:00" << QTime();
  }
  void serverTimes() {
    QFETCH(QString, text);
    QFETCH(QTime, parsed);
    // A text that does not read becomes the invalid QTime(), which is what the table holds for it.
    // It differs from midnight, which is a valid time.
    QCOMPARE(parseServerTime(text).value_or(QTime()), parsed);
  }

  // The page's loads, in the orders they can answer: the first load (staff and the day), day loads
  // that overlap, failures of the same day and of another one.
  void pageLoads() {
    const QDateTime now(QDate(2025, 3, 10), QTime(9, 0));
    const Json staff = Json::parse(R"({"staff":[{"id":1,"is_active":1},{"id":2,"is_active":1},{"id":3,"is_active":0}]})");
    // The id of the single appointment marks which reply the state has taken.
    const auto day = [](qint64 id) { return DayList::fromList(Json::array({{{"id", id}}})); };
    const auto firstId = [](const AppointmentsScreenState& s) { return (*s.appointments()).at(0).id; };

    AppointmentsScreenState state(now);
    QCOMPARE(state.selectedDay, QDate(2025, 3, 10));
    QCOMPARE(state.view(), DayView::progress);  // the page opens loading
    QVERIFY(state.needsFirstLoad());

    const auto first = state.beginLoad();
    // fail() returns true because this is still the newest load. No day has loaded yet, so the
    // error takes the place of the grid.
    QVERIFY(state.fail(first, "Bağlantı yok"));
    QCOMPARE(state.view(), DayView::message);
    QCOMPARE(state.message(), QString("Bağlantı yok"));
    QVERIFY(state.needsFirstLoad());  // the next load is a first one again

    const auto again = state.beginLoad();
    QCOMPARE(state.view(), DayView::progress);
    QVERIFY(state.finishFirst(again, staff, day(10)));
    QVERIFY(!state.needsFirstLoad());
    // Member 3 is not active and is left out before the filter is filled.
    QCOMPARE(state.staffFilter(), (std::set<qint64>{1, 2}));  // every kept member shown
    QCOMPARE(state.view(), DayView::grid);
    QCOMPARE(firstId(state), std::optional<qint64>(10));

    // Two days asked one after the other: the reply of the first, arriving last, is dropped.
    state.selectedDay = QDate(2025, 3, 11);
    const auto tuesday = state.beginLoad();
    state.selectedDay = QDate(2025, 3, 12);
    const auto wednesday = state.beginLoad();
    // The ticket carries the day that was selected when its load began.
    QCOMPARE(wednesday.day, QDate(2025, 3, 12));
    QCOMPARE(state.view(), DayView::grid);  // the grid stays up, marked busy
    QVERIFY(state.finishDay(wednesday, day(12)));
    QVERIFY(!state.finishDay(tuesday, day(11)));
    // A late failure is refused like a late reply, so no error appears over the good list of the
    // 12th.
    QVERIFY(!state.fail(tuesday, "Eski"));
    QCOMPARE(firstId(state), std::optional<qint64>(12));
    QVERIFY(!state.error());

    // The same day fails: its list stays. Another day fails: that day shows empty.
    QVERIFY(state.fail(state.beginLoad(), "Zaman aşımı"));
    // The 12th is both the selected day and the one already loaded, so its list is still right and
    // stays beside the error.
    QCOMPARE(firstId(state), std::optional<qint64>(12));
    QCOMPARE(state.error(), std::optional<QString>("Zaman aşımı"));
    state.selectedDay = QDate(2025, 3, 13);
    QVERIFY(state.fail(state.beginLoad(), "Zaman aşımı"));
    // Keeping the old list would show appointments of the 12th under the 13th. The list is there
    // but empty, and the error does not replace the grid.
    QVERIFY(state.appointments()->empty());
    QVERIFY(!state.loading());
    QCOMPARE(state.view(), DayView::grid);
  }

  // A member list without anyone who takes appointments says so, once it has answered.
  void firstLoadWithoutStaff() {
    AppointmentsScreenState nobody(QDateTime(QDate(2025, 3, 10), QTime(9, 0)));
    // This load succeeds, so the message comes from the empty member list and not from an error.
    QVERIFY(nobody.finishFirst(nobody.beginLoad(), Json::parse(R"({"staff":[]})"), DayList::none()));
    QCOMPARE(nobody.view(), DayView::message);
    QCOMPARE(nobody.message(), QString("Randevu alabilen personel bulunamadı"));
  }
};

TENVALO_TEST_GUILESS_MAIN(CalendarStateTest)
#include "calendar_state.moc"
