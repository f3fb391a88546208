/*
 * Checks what the dashboard shows for a day's reply: the listed appointments, the row texts, the
 * figures and the card layout. DashboardDay::read turns a reply into a day, which a load hands to
 * DashboardScreenState; the state also holds the tab, the search and the hidden amounts, and
 * visibleAppointments applies tab and search at the moment passed in. The functions in Dashboard
 * turn records, figures and widths into texts and rectangles. A load must be begun before it is
 * finished or failed, as begin() gives the number the other two need.
 */
#include "core/shell/dashboard_state.h"

#include "support/runner/test_main.h"

namespace {

// The current time for the tests that need one, passed in as an argument so that results do not
// depend on the real clock.
const QDateTime kTenOClock(QDate(2025, 3, 14), QTime(10, 0));

Json appointment(const char* startsAt, const char* status, const char* customer = "Ayşe Kaya") {
  return {{"starts_at", startsAt},
          {"customer_name", customer},
          {"customer_phone", "0532 111 22 33"},
          {"service_name", "Fön"},
          {"staff_name", "Zeynep Arslan"},
          {"status", status}};
}

QStringList customers(const Json& list) {
  QStringList out;
  for (const Json& a : list) out << json::text(a, "customer_name");
  return out;
}

Json reply(const char* text) { return Json::parse(text); }

// A load of the page that ended with this reply.
void loaded(DashboardScreenState& state, const Json& reply) {
  // finish must get the number of the load that begin() has just started, so both are called in
  // one expression and no other load can come between.
  state.load().finish(state.load().begin(), DashboardDay::read(reply));
}

// Today's three records at 10:00: 09:00 pending, 09:30 cancelled, 11:00 confirmed.
DashboardScreenState dayAtTen() {
  DashboardScreenState state;
  Json today = Json::array({appointment("2025-03-14 09:00:00", "pending", "Dokuz"),
                            appointment("2025-03-14 09:30:00", "cancelled", "Dokuz Buçuk"),
                            appointment("2025-03-14 11:00:00", "confirmed", "On Bir")});
  // The upcoming list is empty on purpose: then tab 0 falls back to today's records, and tests
  // built on this day rely on that.
  loaded(state, {{"success", true}, {"upcoming_appointments", Json::array()}, {"today_appointments", today}});
  return state;
}

}  // namespace

class DashboardStateTest : public QObject {
  Q_OBJECT
 private slots:
  void anEmptyUpcomingListShowsTodays() {
    DashboardScreenState state = dayAtTen();
    QCOMPARE(state.tab(), 0);
    // The fallback takes the day as it is: the 09:00 record has begun and the 09:30 one is
    // cancelled, and both are still listed.
    QCOMPARE(customers(state.visibleAppointments(kTenOClock)), (QStringList{"Dokuz", "Dokuz Buçuk", "On Bir"}));
    QCOMPARE(Dashboard::countText(qsizetype(state.visibleAppointments(kTenOClock).size())), QString("3 kayıt"));
  }

  void upcomingRecordsWinOverTodays() {
    DashboardScreenState state;
    loaded(state, reply(R"({"upcoming_appointments":[{"customer_name":"Yarın"}],
                               "today_appointments":[{"customer_name":"Bugün"}]})"));
    // One upcoming record is enough to shut out today's list on tab 0. today() still gives it, as
    // it is kept apart.
    QCOMPARE(customers(state.visibleAppointments(kTenOClock)), QStringList{"Yarın"});
    QCOMPARE(customers(state.today()), QStringList{"Bugün"});
  }

  void oddListsCountAsEmpty_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("no lists") << QByteArray(R"({"success":true})");
    QTest::newRow("null lists") << QByteArray(R"({"upcoming_appointments":null,"today_appointments":null})");
    QTest::newRow("not lists") << QByteArray(R"({"upcoming_appointments":"x","today_appointments":{"a":1}})");
    QTest::newRow("entries not records") << QByteArray(R"({"upcoming_appointments":[1,"x",null]})");
  }
  void oddListsCountAsEmpty() {
    QFETCH(QByteArray, body);
    DashboardScreenState state;
    loaded(state, Json::parse(body.toStdString()));
    // An odd reply still ends the load, so the page does not stay in its loading state.
    QVERIFY(!state.loading());
    QVERIFY(state.visibleAppointments(kTenOClock).empty());
  }

  void tabsAtTen_data() {
    QTest::addColumn<int>("tab");
    QTest::addColumn<QStringList>("listed");
    QTest::newRow("0 upcoming (today's)") << 0 << QStringList{"Dokuz", "Dokuz Buçuk", "On Bir"};
    // Tabs 1, 3 and 5 stay empty although the day has three records; nothing is sorted into them
    // here.
    QTest::newRow("1 upcoming payments") << 1 << QStringList{};
    // The 09:00 record passes even though it is only pending, the 09:30 one is cancelled and the
    // 11:00 one has not begun at 10:00.
    QTest::newRow("2 past: started, not cancelled") << 2 << QStringList{"Dokuz"};
    QTest::newRow("3 past payments") << 3 << QStringList{};
    QTest::newRow("4 cancelled") << 4 << QStringList{"Dokuz Buçuk"};
    QTest::newRow("5 online") << 5 << QStringList{};
  }
  void tabsAtTen() {
    QFETCH(int, tab);
    QFETCH(QStringList, listed);
    DashboardScreenState state = dayAtTen();
    state.setTab(tab);
    QCOMPARE(customers(state.visibleAppointments(kTenOClock)), listed);
  }

  void pastTabNeedsAStartThatReads_data() {
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<bool>("listed");
    QTest::newRow("a minute before") << QByteArray(R"({"starts_at":"2025-03-14 09:59:00","status":"completed"})")
                                     << true;
    // The start must lie strictly before now, so an appointment at 10:00:00 is not past yet at
    // 10:00:00.
    QTest::newRow("exactly now") << QByteArray(R"({"starts_at":"2025-03-14 10:00:00","status":"completed"})")
                                 << false;
    QTest::newRow("T form, no seconds") << QByteArray(R"({"starts_at":"2025-03-14T08:15","status":"arrived"})")
                                        << true;
    QTest::newRow("no status") << QByteArray(R"({"starts_at":"2025-03-14 08:00:00"})") << true;
    QTest::newRow("empty start") << QByteArray(R"({"starts_at":"","status":"pending"})") << false;
    QTest::newRow("malformed start") << QByteArray(R"({"starts_at":"dün","status":"pending"})") << false;
    QTest::newRow("no start") << QByteArray(R"({"status":"pending"})") << false;
    // The status is compared by exact case, so Cancelled does not keep a record off this tab as
    // cancelled does.
    QTest::newRow("Cancelled in capitals is not cancelled")
        << QByteArray(R"({"starts_at":"2025-03-14 08:00:00","status":"Cancelled"})") << true;
  }
  void pastTabNeedsAStartThatReads() {
    QFETCH(QByteArray, record);
    QFETCH(bool, listed);
    DashboardScreenState state;
    loaded(state, {{"today_appointments", Json::array({Json::parse(record.toStdString())})}});
    state.setTab(Dashboard::pastAppointmentsTab);
    QCOMPARE(state.visibleAppointments(kTenOClock).size(), size_t(listed ? 1 : 0));
  }

  void searchOverCustomerServiceAndPhone_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("listed");
    QTest::newRow("capitals with blanks around") << "  AYŞE " << QStringList{"Ayşe Kaya"};
    QTest::newRow("phone digits") << "0532" << QStringList{"Ayşe Kaya"};
    QTest::newRow("service") << "boya" << QStringList{"Merve Işık"};
    QTest::newRow("staff is not searched") << "burak" << QStringList{};
    // Both sides are lower-cased without a locale: IŞIK becomes işik and Işık becomes işık. The
    // second vowels, i and ı, differ, so there is no match.
    QTest::newRow("IŞIK lower-cases to işik, not ışık") << "IŞIK" << QStringList{};
    // Matches inside işık, as the search looks for the text anywhere in the field and ı stays ı
    // when lower-cased.
    QTest::newRow("ı typed as it is written") << "şık" << QStringList{"Merve Işık"};
    QTest::newRow("cleared") << "   " << QStringList{"Ayşe Kaya", "Merve Işık"};
  }
  void searchOverCustomerServiceAndPhone() {
    QFETCH(QString, query);
    QFETCH(QStringList, listed);
    DashboardScreenState state;
    loaded(state, reply(R"({"upcoming_appointments":[
        {"customer_name":"Ayşe Kaya","customer_phone":"0532 111 22 33","service_name":"Fön","staff_name":"Zeynep"},
        {"customer_name":"Merve Işık","customer_phone":"0536 555","service_name":"Saç Boyama","staff_name":"Burak"}]})"));
    state.setQuery(query);
    QCOMPARE(customers(state.visibleAppointments(kTenOClock)), listed);
  }

  void theSearchStaysWhenTheTabChanges() {
    DashboardScreenState state = dayAtTen();
    // The query is set once and applies on each tab visited: one record among the cancelled, then
    // two of today's three, as On Bir does not match.
    state.setQuery("dokuz");
    state.setTab(Dashboard::cancelledTab);
    QCOMPARE(customers(state.visibleAppointments(kTenOClock)), QStringList{"Dokuz Buçuk"});
    state.setTab(Dashboard::upcomingTab);
    QCOMPARE(customers(state.visibleAppointments(kTenOClock)), (QStringList{"Dokuz", "Dokuz Buçuk"}));
  }

  void aFailedLoadKeepsWhatWasShown() {
    DashboardScreenState state = dayAtTen();
    state.setTab(Dashboard::cancelledTab);
    const int load = state.load().begin();
    QVERIFY(state.loading());
    state.load().fail(load, "Sunucu şu anda isteği işleyemiyor.");
    QVERIFY(!state.loading());
    QCOMPARE(*state.error(), QString("Sunucu şu anda isteği işleyemiyor."));
    QCOMPARE(state.tab(), int(Dashboard::cancelledTab));
    // fail() sets the error and ends loading but leaves the day alone, so the three records of the
    // earlier load are still there.
    QCOMPARE(state.today().size(), size_t(3));
    // The error goes when the next load begins, not when it ends.
    state.load().begin();
    QVERIFY(!state.error());
  }

  void timeText_data() {
    QTest::addColumn<QString>("startsAt");
    QTest::addColumn<QString>("shown");
    QTest::newRow("today") << "2025-03-14 09:00:00"
                           << "09:00";
    QTest::newRow("another day") << "2025-03-15 16:30:00"
                                 << "15.03.2025\n16:30";
    // Seconds are cut and not rounded, so 23:59:59 stays 23:59 of the 13th. The T between date and
    // time is accepted like a blank.
    QTest::newRow("the day before") << "2025-03-13T23:59:59"
                                    << "13.03.2025\n23:59";
    QTest::newRow("empty") << ""
                           << "-";
    QTest::newRow("malformed") << "14/03/2025 09:00"
                               << "-";
  }
  void timeText() {
    QFETCH(QString, startsAt);
    QFETCH(QString, shown);
    QCOMPARE(Dashboard::timeText({{"starts_at", json::str(startsAt)}}, kTenOClock), shown);
  }

  void statusLabels_data() {
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<QString>("label");
    QTest::newRow("confirmed") << QByteArray(R"({"status":"confirmed"})") << "Onaylı";
    QTest::newRow("pending") << QByteArray(R"({"status":"pending"})") << "Bekliyor";
    QTest::newRow("completed") << QByteArray(R"({"status":"completed"})") << "Tamamlandı";
    QTest::newRow("cancelled") << QByteArray(R"({"status":"cancelled"})") << "İptal";
    QTest::newRow("no_show") << QByteArray(R"({"status":"no_show"})") << "Gelmedi";
    // A status without a label is shown raw, so one the page does not know stays visible instead
    // of blank.
    QTest::newRow("arrived as it is") << QByteArray(R"({"status":"arrived"})") << "arrived";
    QTest::newRow("none") << QByteArray(R"({"status":null})") << "";
  }
  void statusLabels() {
    QFETCH(QByteArray, record);
    QFETCH(QString, label);
    QCOMPARE(Dashboard::statusLabel(json::text(Json::parse(record.toStdString()), "status")), label);
  }

  void rowTexts_data() {
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("subtitle");
    QTest::newRow("all there") << QByteArray(R"({"customer_name":"Ayşe","service_name":"Fön","staff_name":"Elif"})")
                               << "Ayşe"
                               << "Fön · Elif";
    QTest::newRow("nothing there") << QByteArray("{}") << "Müşteri yok"
                                   << "- · -";
    QTest::newRow("empty name, null staff")
        << QByteArray(R"({"customer_name":"","service_name":"Fön","staff_name":null})") << "Müşteri yok"
        << "Fön · -";
  }
  void rowTexts() {
    QFETCH(QByteArray, record);
    QFETCH(QString, title);
    QFETCH(QString, subtitle);
    const Json r = Json::parse(record.toStdString());
    QCOMPARE(Dashboard::rowTitle(r), title);
    QCOMPARE(Dashboard::rowSubtitle(r), subtitle);
  }

  void emptyTexts() {
    QCOMPARE(Dashboard::emptyText(0), QString("Yaklaşan Randevular Bulunamadı"));
    QCOMPARE(Dashboard::emptyText(1), QString("Yaklaşan Ödemeler bulunamadı"));
    QCOMPARE(Dashboard::emptyText(2), QString("Geçmiş Randevular bulunamadı"));
    QCOMPARE(Dashboard::emptyText(3), QString("Geçmiş Ödemeler bulunamadı"));
    QCOMPARE(Dashboard::emptyText(4), QString("İptal Edilen Randevular bulunamadı"));
    QCOMPARE(Dashboard::emptyText(5), QString("Online Randevular bulunamadı"));
  }

  void dayFigures_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("hidden");
    QTest::addColumn<QStringList>("shown");
    // The shown texts are appointments, customers, revenue and monthly sales. The last takes no
    // figure from the reply, only the hide flag, so it reads 0,00₺ in each row that is not masked.
    QTest::newRow("figures") << QByteArray(R"({"stats":{"today_revenue":1250.5,"today_appointments":9,"customers":2}})")
                             << false << QStringList{"9", "2", "₺1.250,50", "0,00₺"};
    QTest::newRow("masked") << QByteArray(R"({"stats":{"today_revenue":1250.5,"today_appointments":9,"customers":2}})")
                            << true << QStringList{"9", "2", "••••", "••••"};
    QTest::newRow("no stats") << QByteArray(R"({"success":true})") << false
                              << QStringList{"0", "0", "₺0,00", "0,00₺"};
    QTest::newRow("null figures")
        << QByteArray(R"({"stats":{"today_revenue":null,"today_appointments":null,"customers":null}})") << false
        << QStringList{"0", "0", "₺0,00", "0,00₺"};
    // Counts given as texts are shown as they come, even one that is no number.
    QTest::newRow("figures as texts") << QByteArray(R"({"stats":{"today_appointments":"12","customers":"yok"}})")
                                      << false << QStringList{"12", "yok", "₺0,00", "0,00₺"};
    QTest::newRow("stats not an object") << QByteArray(R"({"stats":[1,2]})") << false
                                         << QStringList{"0", "0", "₺0,00", "0,00₺"};
    QTest::newRow("a loss") << QByteArray(R"({"stats":{"today_revenue":-75}})") << false
                            << QStringList{"0", "0", "-₺75,00", "0,00₺"};
  }
  void dayFigures() {
    QFETCH(QByteArray, body);
    QFETCH(bool, hidden);
    QFETCH(QStringList, shown);
    DashboardScreenState state;
    loaded(state, Json::parse(body.toStdString()));
    if (hidden) state.toggleHideAmounts();
    const Dashboard::DayFigures f = Dashboard::dayFigures(state.stats(), state.hideAmounts());
    QCOMPARE((QStringList{f.appointments, f.customers, f.revenue, Dashboard::monthlySalesText(state.hideAmounts())}),
             shown);
  }

  void theMaskOutlivesLoads() {
    DashboardScreenState state;
    state.toggleHideAmounts();
    // The flag belongs to the screen state and not to the day, so a finished load must not reset
    // it and uncover the amounts.
    loaded(state, reply(R"({"stats":{"today_revenue":10}})"));
    QVERIFY(state.hideAmounts());
    state.toggleHideAmounts();
    QVERIFY(!state.hideAmounts());
  }

  void dayCardsByWidth_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<QList<QRect>>("cards");
    // For 1100 the cards are (1100 - 12) / 2 = 544 wide, the second starts at 544 + 12 = 556 and
    // the rows are 110 + 12 = 122 apart. Three rows give 3 * 110 + 2 * 12 = 354, with no gap below
    // the last. At 1101 the division (1101 - 36) / 4 = 266.25 is cut to 266, and one pixel stays
    // free at the right.
    QTest::addColumn<int>("height");
    // Two to a row up to 1100 pixels: (W - 12) / 2, the payment card alone and whole.
    QTest::newRow("1100") << 1100
                          << QList<QRect>{{0, 0, 544, 110}, {556, 0, 544, 110}, {0, 122, 544, 110}, {0, 244, 1100, 110}}
                          << 354;
    // One row above: (W - 36) / 4 each.
    QTest::newRow("1101") << 1101
                          << QList<QRect>{{0, 0, 266, 110}, {278, 0, 266, 110}, {556, 0, 266, 110}, {834, 0, 266, 110}}
                          << 110;
    // Here (1372 - 36) / 4 = 334 comes out even and the last card ends at 1038 + 334 = 1372, the
    // full width.
    QTest::newRow("1372") << 1372
                          << QList<QRect>{{0, 0, 334, 110}, {346, 0, 334, 110}, {692, 0, 334, 110}, {1038, 0, 334, 110}}
                          << 110;
  }
  void dayCardsByWidth() {
    QFETCH(int, width);
    QFETCH(QList<QRect>, cards);
    QFETCH(int, height);
    const Dashboard::CardPlacement p = Dashboard::dayCardPlacement(width);
    QCOMPARE(p.cards, cards);
    QCOMPARE(p.height, height);
  }

  void miniCardsShareTheRow() {
    // Three cards with two gaps of 12: (924 - 24) / 3 = 300, each starting 312 after the one
    // before. The second argument is the card height.
    const Dashboard::CardPlacement p = Dashboard::miniCardPlacement(924, 64);
    QCOMPARE(p.cards, (QList<QRect>{{0, 0, 300, 64}, {312, 0, 300, 64}, {624, 0, 300, 64}}));
  }

  void welcomeInCapitalsWithoutTheTurkishMapping_data() {
    QTest::addColumn<QString>("fullName");
    QTest::addColumn<QString>("shown");
    // Upper-casing without a locale turns i into plain I; the Turkish mapping would give İLKER
    // ŞAHİN.
    QTest::newRow("i becomes I") << "ilker şahin"
                                 << "Hoş Geldin, ILKER ŞAHIN";
    QTest::newRow("ı becomes I") << "Işık Ay"
                                 << "Hoş Geldin, IŞIK AY";
    QTest::newRow("no name") << ""
                             << "Hoş Geldin, ";
  }
  void welcomeInCapitalsWithoutTheTurkishMapping() {
    QFETCH(QString, fullName);
    QFETCH(QString, shown);
    QCOMPARE(Dashboard::welcome(fullName), shown);
    QCOMPARE(Dashboard::welcome(std::nullopt), QString("Hoş Geldin, "));
  }
};

TENVALO_TEST_MAIN(DashboardStateTest)
#include "dashboard_state.moc"
