#include "core/calendar/appointment_form.h"
#include "core/money.h"
#include "support/json_text.h"
#include "support/runner/test_main.h"

#include <QRegularExpression>

namespace {

const QDate kMonday(2030, 1, 7);
const QDateTime kNow(QDate(2030, 1, 1), QTime(8, 0));

Json parsed(const QString& text) { return *json::parse(text.toUtf8()); }

const char* kStaff = R"([
  {"id":1,"full_name":"Ayşe Kaya","work_start":"09:00:00","work_end":"18:00:00"},
  {"id":"2","full_name":"Mehmet Demir","work_start":"09:00:00","work_end":"18:00:00"},
  {"id":"x","full_name":"Kimliksiz"},
  {"id":3,"full_name":"Zeynep","work_start":"09:00:00","work_end":"12:00:00","work_days":[6]}
])";

const char* kServices = R"([
  {"id":10,"name":"Saç Kesimi","category_name":" Kuaför ","duration_minutes":30,"price":149.9,"vat_rate":20},
  {"id":11,"name":"Manikür","duration_minutes":"45","price":"200","vat_rate":null,"staff_ids":[2,"3"]},
  {"id":12,"name":"Masaj","staff_ids":["a",null]},
  {"id":"?","name":"Bozuk"}
])";

// A dialog opened by the calendar on Monday 10:00, services loaded.
AppointmentCreateDialogState openedAt(std::optional<qint64> staffId, QTime at = QTime(10, 0),
                                      const char* appointments = "[]") {
  AppointmentCreateDialogState s(parsed(kStaff), DayList::fromList(parsed(appointments)), staffId,
                                 QDateTime(kMonday, at));
  s.services = parsed(kServices);
  return s;
}

// Loaded, Saç Kesimi with Ayşe at 10:00 for the registered customer 5, a note and a price typed:
// every check passes.
AppointmentCreateDialogState bookable() {
  AppointmentCreateDialogState s(parsed(kStaff), DayList::none(), 1, QDateTime(kMonday, QTime(10, 0)));
  s.takeCatalogue(Json{{"services", parsed(kServices)}}, Json{{"packages", Json::array()}}, kNow);
  s.customerId = 5;
  s.customerName = QStringLiteral("Ayşe Yılmaz");
  s.customerText = QStringLiteral("Ayşe Yılmaz");
  s.notesText = QStringLiteral(" İlk ziyaret ");
  s.editPrice(QStringLiteral("175"));
  return s;
}

// What the user typed and chose is all still there.
void checkInputKept(const AppointmentCreateDialogState& s) {
  QCOMPARE(s.customerId, std::optional<qint64>(5));
  QCOMPARE(s.customerText, QStringLiteral("Ayşe Yılmaz"));
  QCOMPARE(s.notesText, QStringLiteral(" İlk ziyaret "));
  QCOMPARE(s.serviceId, std::optional<qint64>(10));
  QCOMPARE(s.line->price.value, qint64(17500));
  QCOMPARE(s.starts, QDateTime(kMonday, QTime(10, 0)));
}

QString names(const Json& members) {
  QStringList out;
  for (const auto& m : members) out << json::text(m, "full_name");
  return out.join(QLatin1Char(','));
}
}  // namespace

class AppointmentFormTest : public QObject {
  Q_OBJECT
 private slots:
  void offeredStaff_data() {
    QTest::addColumn<qint64>("serviceId");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no service: every member with an id") << qint64(0) << "Ayşe Kaya,Mehmet Demir,Zeynep";
    QTest::newRow("no staff_ids") << qint64(10) << "Ayşe Kaya,Mehmet Demir,Zeynep";
    QTest::newRow("staff_ids as numbers and text, staff order kept") << qint64(11) << "Mehmet Demir,Zeynep";
    QTest::newRow("staff_ids all unreadable") << qint64(12) << "Ayşe Kaya,Mehmet Demir,Zeynep";
  }
  void offeredStaff() {
    QFETCH(qint64, serviceId);
    QFETCH(QString, expected);
    auto s = openedAt(1);
    if (serviceId) s.serviceId = serviceId;
    QCOMPARE(names(s.staffForService()), expected);
  }

  void presetMemberWhoDoesNotOfferTheServiceGivesWayToTheFirstWhoDoes() {
    auto s = openedAt(1);
    s.onServiceChanged(11);
    const auto settled = s.settle(kNow);
    QCOMPARE(settled.staffId, std::optional<qint64>(2));
    QCOMPARE(s.line->staffId, std::optional<qint64>(2));
    s.newCustomer = true;
    s.customerText = QStringLiteral("Ali");
    QCOMPARE(s.requestBody(settled)["staff_id"].get<qint64>(), 2);
  }

  void withoutPresetTheFirstMemberIsChosen() {
    QCOMPARE(openedAt(std::nullopt).staffId, std::optional<qint64>(1));
    AppointmentCreateDialogState empty(Json::array(), DayList::none(), std::nullopt, QDateTime(kMonday, QTime(10, 0)));
    empty.services = parsed(kServices);
    empty.onServiceChanged(10);
    empty.newCustomer = true;
    empty.customerText = QStringLiteral("Ali");
    QCOMPARE(empty.saveRefusal(empty.settle(kNow)), std::optional<QString>("Personel seçin"));
  }

  void lineFollowsTheService() {
    auto s = openedAt(1);
    s.onServiceChanged(10);
    QVERIFY(s.line);
    QCOMPARE(s.line->label, QStringLiteral("Kuaför > Saç Kesimi"));
    QCOMPARE(s.line->minutes, 30);
    QCOMPARE(s.line->price.value, qint64(14990));
    QCOMPARE(s.line->vatRate, 20.0);
    s.onServiceChanged(11);
    QCOMPARE(s.line->label, QStringLiteral("Manikür"));
    QCOMPARE(s.line->minutes, 45);
    QCOMPARE(s.line->price.value, qint64(20000));
    QCOMPARE(s.line->vatRate, 0.0);
    s.onServiceChanged(12);
    QCOMPARE(s.line->minutes, 30);
    QCOMPARE(s.line->price.value, qint64(0));
    s.onServiceChanged(99);
    QVERIFY(!s.line);
  }

  void amountInputsStartRounded_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("149.9") << 149.9 << "150";
    QTest::newRow("half goes up") << 150.5 << "151";
    QTest::newRow("149.4") << 149.4 << "149";
    QTest::newRow("small negative is zero") << -0.4 << "0";
  }
  void amountInputsStartRounded() {
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(AppointmentCreateDialogState::amountInputText(value), expected);
  }

  void typedAmounts_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<double>("value");  // the line's value afterwards
    QTest::addColumn<bool>("refused");  // the save refuses the form
    QTest::newRow("price with a comma") << "price"
                                        << "150,5" << true << 150.5 << false;
    QTest::newRow("price in display form") << "price"
                                           << "1.250,50" << true << 1250.5 << false;
    QTest::newRow("price with dots only reads by the plain rule") << "price"
                                                                  << "15.000" << true << 15.0 << false;
    QTest::newRow("price read to the kuruş, half away from zero") << "price"
                                                                   << "12,345" << true << 12.35 << false;
    QTest::newRow("price blank keeps the price") << "price"
                                                 << "  " << false << 149.9 << false;
    QTest::newRow("price unreadable") << "price"
                                      << "12a" << false << 149.9 << true;
    QTest::newRow("minutes") << "minutes"
                             << "90" << true << 90.0 << false;
    QTest::newRow("minutes zero ignored") << "minutes"
                                          << "0" << false << 30.0 << false;
    QTest::newRow("minutes negative ignored") << "minutes"
                                              << "-15" << false << 30.0 << false;
    QTest::newRow("minutes unreadable") << "minutes"
                                        << "yarım" << false << 30.0 << true;
    QTest::newRow("vat with comma") << "vat"
                                    << "8,5" << true << 8.5 << false;
    QTest::newRow("vat unreadable") << "vat"
                                    << "%20" << false << 20.0 << true;
  }
  void typedAmounts() {
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    QFETCH(double, value);
    QFETCH(bool, refused);
    auto s = openedAt(1);
    s.onServiceChanged(10);
    s.customerId = 5;
    bool changed = false;
    double after = 0;
    if (field == QLatin1String("price")) {
      changed = s.editPrice(typed);
      after = s.line->price.lira();
    } else if (field == QLatin1String("minutes")) {
      changed = s.editMinutes(typed);
      after = s.line->minutes;
    } else {
      changed = s.editVatRate(typed);
      after = s.line->vatRate;
    }
    QCOMPARE(changed, accepted);
    QCOMPARE(after, value);
    const auto refusal = s.saveRefusal(s.settle(kNow));
    QCOMPARE(refusal == std::optional<QString>("Geçerli bir sayı girin."), refused);
    if (!refused) QVERIFY(!refusal);
  }

  void aCorrectedAmountClearsTheRefusal() {
    auto s = openedAt(1);
    s.onServiceChanged(10);
    s.customerId = 5;
    s.editPrice(QStringLiteral("abc"));
    QCOMPARE(s.saveRefusal(s.settle(kNow)), std::optional<QString>("Geçerli bir sayı girin."));
    s.editPrice(QStringLiteral("120"));
    QVERIFY(!s.saveRefusal(s.settle(kNow)));
  }

  void totals_data() {
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("vat");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("vatAmount");
    QTest::addColumn<QString>("total");
    QTest::newRow("20 percent of 100") << "100"
                                       << "20"
                                       << "₺100,00"
                                       << "₺20,00"
                                       << "₺120,00";
    QTest::newRow("no VAT") << "100"
                            << "0"
                            << "₺100,00"
                            << "₺0,00"
                            << "₺100,00";
    QTest::newRow("negative VAT counts as none") << "100"
                                                 << "-5"
                                                 << "₺100,00"
                                                 << "₺0,00"
                                                 << "₺100,00";
    QTest::newRow("thousands") << "1.250,50"
                               << "10"
                               << "₺1.250,50"
                               << "₺125,05"
                               << "₺1.375,55";
    // Each amount is rounded to the kuruş once, so the total is the sum of what is shown.
    QTest::newRow("total adds the shown amounts") << "0,125"
                                                  << "100"
                                                  << "₺0,13"
                                                  << "₺0,13"
                                                  << "₺0,26";
  }
  void totals() {
    QFETCH(QString, price);
    QFETCH(QString, vat);
    QFETCH(QString, unit);
    QFETCH(QString, vatAmount);
    QFETCH(QString, total);
    auto s = openedAt(1);
    s.onServiceChanged(10);
    s.editPrice(price);
    s.editVatRate(vat);
    QCOMPARE(lira(s.unitPrice()), unit);
    QCOMPARE(lira(s.vatAmount()), vatAmount);
    QCOMPARE(lira(s.grandTotal()), total);
  }

  void removedLineLeavesZeroTotalsAndNoService() {
    auto s = openedAt(1);
    s.onServiceChanged(10);
    s.removeLine();
    QCOMPARE(s.grandTotal().value, qint64(0));
    QCOMPARE(s.vatAmount().value, qint64(0));
    s.customerId = 5;
    QCOMPARE(s.saveRefusal(s.settle(kNow)), std::optional<QString>("Hizmet seçin"));
  }

  void checksInOrder_data() {
    QTest::addColumn<int>("steps");  // how many of the inputs below are filled in, in order
    QTest::addColumn<QString>("expected");
    QTest::newRow("nothing") << 0 << QString("Hizmet seçin");
    QTest::newRow("service") << 1 << QString("Müşteri seçin veya yeni müşteri ekleyin");
    QTest::newRow("new customer without a name") << 2 << QString("Yeni müşteri adı gerekli");
    QTest::newRow("named, package mode without a package") << 3 << QString("Satılacak paketi seçin");
    QTest::newRow("package, but an unreadable price") << 4 << QString("Geçerli bir sayı girin.");
    QTest::newRow("a price, but on a day off") << 5 << QString("Seçilen gün için uygun saat yok");
    QTest::newRow("a working day, but the slot is booked") << 6 << QString("Seçilen saat dolu, başka bir saat seçin");
    QTest::newRow("everything") << 7 << QString();
  }
  void checksInOrder() {
    QFETCH(int, steps);
    QFETCH(QString, expected);
    // Zeynep works on Saturdays only and has 10:00 booked that day.
    AppointmentCreateDialogState s(
        parsed(kStaff),
        DayList::fromList(parsed(
            R"([{"staff_id":3,"status":"pending","starts_at":"2030-01-12 10:00:00","ends_at":"2030-01-12 10:30:00"}])")),
        3, QDateTime(kMonday, QTime(10, 0)));
    s.services = parsed(kServices);
    s.billingType = QString("sell_package");
    if (steps >= 1) s.onServiceChanged(11);
    if (steps >= 2) s.newCustomer = true;
    if (steps >= 3) s.customerText = QStringLiteral("  Ali Veli ");
    if (steps >= 4) {
      s.choosePackage(7);
      s.editPrice(QStringLiteral("on beş"));
    }
    if (steps >= 5) s.editPrice(QStringLiteral("180"));
    if (steps >= 6) {
      s.pickDate(QDate(2030, 1, 12));
      s.setDayAppointments(QDate(2030, 1, 12), s.appointments);
    }
    if (steps >= 7) s.chooseStart(QDateTime(QDate(2030, 1, 12), QTime(10, 30)));
    QCOMPARE(s.saveRefusal(s.settle(kNow)).value_or(QString()), expected);
  }

  void busyStartOnlyForTheSameMember() {
    const char* booked =
        R"([{"staff_id":1,"status":"confirmed","starts_at":"2030-01-07 10:00:00","ends_at":"2030-01-07 10:30:00"}])";
    auto s = openedAt(1, QTime(10, 0), booked);
    s.onServiceChanged(10);
    s.customerId = 5;
    QCOMPARE(s.saveRefusal(s.settle(kNow)), std::optional<QString>("Seçilen saat dolu, başka bir saat seçin"));
    s.chooseStaff(2);
    const auto settled = s.settle(kNow);
    QVERIFY(!s.saveRefusal(settled));
    QCOMPARE(json::text(s.requestBody(settled), "starts_at"), QStringLiteral("2030-01-07 10:00:00"));
  }

  void longerDurationRunsIntoTheNextBooking() {
    const char* booked =
        R"([{"staff_id":1,"status":"pending","starts_at":"2030-01-07 11:00:00","ends_at":"2030-01-07 11:30:00"}])";
    auto s = openedAt(1, QTime(10, 0), booked);
    s.onServiceChanged(10);
    s.customerId = 5;
    QVERIFY(!s.saveRefusal(s.settle(kNow)));
    QVERIFY(s.editMinutes(QStringLiteral("90")));
    QCOMPARE(s.saveRefusal(s.settle(kNow)), std::optional<QString>("Seçilen saat dolu, başka bir saat seçin"));
  }

  void anotherDayIsCheckedAgainstItsOwnBookings() {
    auto s = openedAt(1, QTime(10, 0));
    s.onServiceChanged(10);
    s.customerId = 5;
    QVERIFY(s.busySpans());
    s.pickDate(kMonday.addDays(1));
    QVERIFY(s.needsDayAppointments());
    s.setDayAppointments(kMonday.addDays(1), DayList::fromList(parsed(R"([{"staff_id":1,"status":"pending",
        "starts_at":"2030-01-08 10:00:00","ends_at":"2030-01-08 11:00:00"}])")));
    QCOMPARE(s.saveRefusal(s.settle(kNow)), std::optional<QString>("Seçilen saat dolu, başka bir saat seçin"));
    // Back on the calendar's day the handed-in list counts again.
    s.pickDate(kMonday);
    QVERIFY(!s.saveRefusal(s.settle(kNow)));
    // A list loaded for one day never stands for another.
    s.pickDate(kMonday.addDays(2));
    QVERIFY(s.needsDayAppointments());
  }

  void calendarStartBeforeTheWorkingDayMovesToTheFirstSlot() {
    auto s = openedAt(1, QTime(8, 0));
    s.onServiceChanged(10);
    s.customerId = 5;
    const auto settled = s.settle(kNow);
    QCOMPARE(settled.start->toString(QStringLiteral("HH:mm")), QStringLiteral("09:00"));
    QCOMPARE(s.line->time, *settled.start);
    QCOMPARE(json::text(s.requestBody(settled), "starts_at"), QStringLiteral("2030-01-07 09:00:00"));
  }

  void pickDateKeepsHourAndMinute() {
    auto s = openedAt(1, QTime(14, 30));
    s.onServiceChanged(10);
    s.pickDate(QDate(2030, 2, 1));
    QCOMPARE(s.starts, QDateTime(QDate(2030, 2, 1), QTime(14, 30)));
    QCOMPARE(s.line->time, s.starts);
  }

  void bodies_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("expected");
    QTest::newRow("registered customer")
        << "registered"
        << R"({"service_id":10,"staff_id":1,"starts_at":"2030-01-07 10:00:00","notes":null,"source":"panel","billing_type":"single","status":"pending","customer_id":5})";
    QTest::newRow("new customer without phone")
        << "new"
        << R"({"service_id":10,"staff_id":1,"starts_at":"2030-01-07 10:00:00","notes":"İlk ziyaret","source":"panel","billing_type":"single","status":"pending","new_customer":{"full_name":"Ali Veli","phone":"05000000000"}})";
    QTest::newRow("new customer with phone")
        << "new phone"
        << R"({"service_id":10,"staff_id":1,"starts_at":"2030-01-07 10:00:00","notes":"İlk ziyaret","source":"panel","billing_type":"single","status":"pending","new_customer":{"full_name":"Ali Veli","phone":"0555 111 22 33"}})";
    QTest::newRow("package sale")
        << "package"
        << R"({"service_id":10,"staff_id":1,"starts_at":"2030-01-07 10:00:00","notes":null,"source":"panel","billing_type":"sell_package","status":"pending","customer_id":5,"package_id":7})";
    QTest::newRow("edited price and duration")
        << "edited"
        << R"({"service_id":10,"staff_id":1,"starts_at":"2030-01-07 10:00:00","notes":null,"source":"panel","billing_type":"single","price":150.5,"duration_minutes":60,"status":"pending","customer_id":5})";
    QTest::newRow("price typed equal to the service's")
        << "same price"
        << R"({"service_id":10,"staff_id":1,"starts_at":"2030-01-07 10:00:00","notes":null,"source":"panel","billing_type":"single","status":"pending","customer_id":5})";
  }
  void bodies() {
    QFETCH(QString, kind);
    QFETCH(QString, expected);
    auto s = openedAt(1);
    s.onServiceChanged(10);
    s.notesText = QStringLiteral("   ");
    if (kind.startsWith(QLatin1String("new"))) {
      s.newCustomer = true;
      s.customerText = QStringLiteral("  Ali Veli ");
      s.notesText = QStringLiteral(" İlk ziyaret \n");
      if (kind == QLatin1String("new phone")) s.phoneText = QStringLiteral("  0555 111 22 33 ");
    } else {
      s.customerId = 5;
    }
    if (kind == QLatin1String("package")) s.choosePackage(7);
    if (kind == QLatin1String("edited")) {
      s.editPrice(QStringLiteral("150,5"));
      s.editMinutes(QStringLiteral("60"));
    }
    if (kind == QLatin1String("same price")) {
      s.editPrice(QStringLiteral("150"));
      s.editPrice(QStringLiteral("149,9"));
    }
    const auto settled = s.settle(kNow);
    QVERIFY(!s.saveRefusal(settled));
    QCOMPARE(dumped(s.requestBody(settled)), expected);
  }

  void servicePriceSentAsTextNeverEquals() {
    auto s = openedAt(2);
    s.onServiceChanged(11);  // its price is the text "200"
    s.customerId = 5;
    const Json body = s.requestBody(s.settle(kNow));
    QCOMPARE(dumped(body["price"]), QStringLiteral("200.0"));
    QVERIFY(!body.contains("duration_minutes"));
  }

  void packagesForService_data() {
    QTest::addColumn<qint64>("serviceId");
    QTest::addColumn<QString>("expected");  // package ids
    QTest::newRow("no service: all") << qint64(0) << "1,2,3,4,5";
    QTest::newRow("by service_id, services list or no list") << qint64(10) << "1,2,4,5";
    QTest::newRow("services entry with id when service_id is null") << qint64(11) << "3,4";
    QTest::newRow("nothing of its own but the listless package") << qint64(12) << "4";
  }
  void packagesForService() {
    QFETCH(qint64, serviceId);
    QFETCH(QString, expected);
    auto s = openedAt(1);
    s.packages = parsed(R"([
      {"id":1,"service_id":"10","services":[]},
      {"id":2,"service_id":99,"services":[{"service_id":10}]},
      {"id":3,"services":[{"service_id":null,"id":11},{"service_id":5,"id":10}]},
      {"id":4,"name":"Her hizmet"},
      {"id":5,"services":["10",{"id":"10"}]}
    ])");
    if (serviceId) s.serviceId = serviceId;
    QStringList ids;
    for (const auto& p : s.packagesForService()) ids << json::text(p, "id");
    QCOMPARE(ids.join(QLatin1Char(',')), expected);
  }

  void packageSubtitles_data() {
    QTest::addColumn<QString>("package");
    QTest::addColumn<QString>("expected");
    QTest::newRow("as sent") << R"({"session_count":10,"price":1500})"
                             << "10 seans · 1500 ₺";
    QTest::newRow("decimal price as sent") << R"({"session_count":"5","price":"749.5"})"
                                           << "5 seans · 749.5 ₺";
    QTest::newRow("missing values") << R"({})"
                                    << "1 seans · 0 ₺";
  }
  void packageSubtitles() {
    QFETCH(QString, package);
    QFETCH(QString, expected);
    QCOMPARE(AppointmentCreateDialogState::packageSubtitle(parsed(package)), expected);
  }

  void changingServiceDropsThePackageButNotTheMode() {
    auto s = openedAt(1);
    s.onServiceChanged(10);
    s.customerId = 5;
    s.choosePackage(7);
    QVERIFY(!s.saveRefusal(s.settle(kNow)));
    s.onServiceChanged(12);
    QCOMPARE(s.billingType, QString("sell_package"));
    QVERIFY(!s.packageId);
    QCOMPARE(s.saveRefusal(s.settle(kNow)), std::optional<QString>("Satılacak paketi seçin"));
  }

  // The offer to create the typed name as a customer shows once its search has answered, for two
  // letters or more, unless a result bears exactly that name.
  void newCustomerOffer_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("found");  // the names in the reply; empty: still searching
    QTest::addColumn<bool>("offered");
    QTest::newRow("nobody with that name") << "  Ali " << "Ali Veli,Alican" << true;
    QTest::newRow("exact name, case aside") << "ali veli" << "ALI VELI" << false;
    QTest::newRow("one letter") << "A" << "-" << false;
    QTest::newRow("still searching") << "Ali" << "" << false;
  }
  void newCustomerOffer() {
    QFETCH(QString, typed);
    QFETCH(QString, found);
    QFETCH(bool, offered);
    auto s = openedAt(1);
    const std::optional<QString> query = s.editCustomerText(typed);
    QCOMPARE(query.has_value(), typed.trimmed().size() >= 2);
    if (query && !found.isEmpty()) {
      Json customers = Json::array();
      for (const QString& name : found.split(',')) customers.push_back({{"full_name", json::str(name)}});
      QVERIFY(s.stillAsking(*query));
      QVERIFY(!s.takeResults(*query, Json{{"customers", customers}}));
    }
    QCOMPARE(s.offersNewCustomer(), offered);
    QCOMPARE(s.newCustomerOfferText(), "“" + typed.trimmed() + "” — Yeni müşteri oluştur");
  }

  // A search that finds nobody turns the typed name into a new customer; a reply for a text no longer
  // in the field, or after a customer was settled, is not taken.
  void customerSearchAnswers() {
    auto s = openedAt(1);
    const QString asked = *s.editCustomerText("Ayş");
    s.editCustomerText("Ayşe");
    QVERIFY(!s.stillAsking(asked));
    QVERIFY(s.stillAsking("Ayşe"));
    QVERIFY(s.takeResults("Ayşe", Json{{"customers", Json::array()}}));
    QVERIFY(!s.startNewCustomer());
    QVERIFY(s.newCustomer);
    QCOMPARE(s.customerName, std::optional<QString>("Ayşe"));
    QVERIFY(!s.stillAsking("Ayşe"));

    s.clearCustomer();
    QVERIFY(!s.newCustomer && !s.customerName && s.customerText.isEmpty());
    QCOMPARE(s.startNewCustomer(), std::optional<QString>("Yeni müşteri için isim yazın"));
    QVERIFY(!s.newCustomer);

    s.editCustomerText("Meh");
    s.phoneText = "0555";
    QVERIFY(!s.takeResults("Meh", parsed(R"({"customers":[{"id":7,"full_name":"Mehmet"},"x"]})")));
    QCOMPARE(s.results.size(), size_t(1));
    QVERIFY(!s.pickCustomer(1));
    QVERIFY(s.pickCustomer(0));
    QCOMPARE(s.customerId, std::optional<qint64>(7));
    QCOMPARE(s.customerText, QString("Mehmet"));
    QVERIFY(s.results.empty() && s.phoneText.isEmpty());
    QVERIFY(!s.stillAsking("Meh"));
  }

  // The dialog opens on the first service unless one was chosen; the services member that is no
  // list counts as none.
  void defaultService_data() {
    QTest::addColumn<QString>("services");
    QTest::addColumn<qint64>("chosenBefore");  // 0: none
    QTest::addColumn<qint64>("chosen");        // 0: none
    QTest::newRow("first service") << kServices << qint64(0) << qint64(10);
    QTest::newRow("chosen kept") << kServices << qint64(11) << qint64(11);
    QTest::newRow("no services") << "[]" << qint64(0) << qint64(0);
    QTest::newRow("services not a list") << R"({"id":10})" << qint64(0) << qint64(0);
  }
  void defaultService() {
    QFETCH(QString, services);
    QFETCH(qint64, chosenBefore);
    QFETCH(qint64, chosen);
    AppointmentCreateDialogState s(parsed(kStaff), DayList::none(), 1, QDateTime(kMonday, QTime(10, 0)));
    if (chosenBefore) s.serviceId = chosenBefore;
    const Json reply = {{"services", parsed(services)}};
    s.takeCatalogue(reply, parsed(R"({"packages":[{"id":4},"x"]})"), kNow);
    QCOMPARE(s.serviceId.value_or(0), chosen);
    QCOMPARE(s.packages.size(), size_t(1));
    QCOMPARE(s.line.has_value(), chosen != 0);
    if (chosen == 10) QCOMPARE(s.line->label, QString("Kuaför > Saç Kesimi"));
  }

  // A save's flags and key through each end of its POST: a failure shows and lets the form save
  // again, keeping the key only while the server may have made the booking (no reply, or the first
  // request still running); an answered refusal or a creation makes the next save a new action.
  void saveEnds_data() {
    QTest::addColumn<int>("status");  // the reply's; 0: none came, 201: the booking was made
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("sameKey");  // the next save sends the same key
    QTest::newRow("created") << 201 << QString() << false;
    QTest::newRow("refused by the server") << 422 << QString("Bu saat kapalı") << false;
    QTest::newRow("first still running")
        << 409 << QString("Bu işlem hâlâ sürüyor; bitmesini bekleyip yeniden deneyin.") << true;
    QTest::newRow("timed out")
        << 0
        << QString("Sunucu zamanında yanıt vermedi. İşlemin kaydedilip kaydedilmediğini kontrol ederek tekrar deneyin.")
        << true;
  }
  void saveEnds() {
    QFETCH(int, status);
    QFETCH(QString, message);
    QFETCH(bool, sameKey);
    auto s = bookable();
    QVERIFY(s.startSubmit());
    QVERIFY(s.submitting() && !s.saving());
    const std::optional<Json> body = s.beginSave(s.settle(kNow));
    QVERIFY(body);
    QVERIFY(s.submitting() && s.saving());
    QVERIFY(!s.error());
    QCOMPARE(s.savePath(), QStringLiteral("/appointments"));
    QCOMPARE((*body)["customer_id"].get<qint64>(), 5);
    QCOMPARE(json::text(*body, "notes"), QStringLiteral("İlk ziyaret"));
    const QByteArray key = s.requestKey();
    QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(QString::fromLatin1(key)).hasMatch());

    // A second click while it runs starts nothing and sends nothing.
    QVERIFY(!s.startSubmit());
    QVERIFY(!s.beginSave(s.settle(kNow)));
    QCOMPARE(s.requestKey(), key);

    if (status == 201)
      s.saved();
    else
      s.failSave(message, status ? std::optional<int>(status) : std::nullopt);
    QVERIFY(!s.saving() && !s.submitting());
    QCOMPARE(s.error().value_or(QString()), message);
    checkInputKept(s);

    QVERIFY(s.startSubmit());
    const std::optional<Json> again = s.beginSave(s.settle(kNow));
    QVERIFY(again);
    QCOMPARE(dumped(*again), dumped(*body));
    QVERIFY(!s.error());
    QCOMPARE(s.requestKey() == key, sameKey);
  }

  // A check that refuses: its text shows, nothing is sent and no save runs; an amount that does not
  // read takes the text that names its field, but only when it is the first check to fail.
  void refusedSave_data() {
    QTest::addColumn<bool>("customer");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("named");  // what names the field; "": it names nothing
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("namings");
    QTest::newRow("no customer") << false << "175" << "Fiyat: Geçerli bir sayı girin."
                                 << "Müşteri seçin veya yeni müşteri ekleyin" << 0;
    QTest::newRow("no customer before an unreadable price")
        << false << "on beş" << "Fiyat: Geçerli bir sayı girin." << "Müşteri seçin veya yeni müşteri ekleyin" << 0;
    QTest::newRow("unreadable price, field named")
        << true << "on beş" << "Fiyat: Geçerli bir sayı girin." << "Fiyat: Geçerli bir sayı girin." << 1;
    QTest::newRow("unreadable price, no field to name")
        << true << "on beş" << "" << "Geçerli bir sayı girin." << 1;
  }
  void refusedSave() {
    QFETCH(bool, customer);
    QFETCH(QString, price);
    QFETCH(QString, named);
    QFETCH(QString, expected);
    QFETCH(int, namings);
    auto s = bookable();
    if (!customer) s.customerId.reset();
    s.editPrice(price);
    int asked = 0;
    const auto nameField = [&]() -> std::optional<QString> {
      ++asked;
      return named.isEmpty() ? std::nullopt : std::optional<QString>(named);
    };
    QVERIFY(s.startSubmit());
    QVERIFY(!s.waitsForDay(s.settle(kNow)));  // the calendar's own day: its bookings are in
    QVERIFY(!s.beginSave(s.settle(kNow), nameField));
    QCOMPARE(s.error(), std::optional<QString>(expected));
    QCOMPARE(asked, namings);
    QVERIFY(!s.saving() && !s.submitting());
    QVERIFY(s.requestKey().isEmpty());
    QCOMPARE(s.customerText, QStringLiteral("Ayşe Yılmaz"));
    QCOMPARE(s.notesText, QStringLiteral(" İlk ziyaret "));

    // Mended, the next click saves.
    s.customerId = 5;
    s.editPrice(QStringLiteral("175"));
    QVERIFY(s.startSubmit());
    QVERIFY(s.beginSave(s.settle(kNow), nameField));
    QVERIFY(!s.error());
    QCOMPARE(asked, namings);
  }

  // Nothing saves while the lists load, nor while a save checks or sends; on another day the
  // checks wait for its bookings, and a save whose bookings did not come ends unsent.
  void oneSaveAtATime() {
    AppointmentCreateDialogState s(parsed(kStaff), DayList::none(), 1, QDateTime(kMonday, QTime(10, 0)));
    QVERIFY(s.loading());
    QVERIFY(!s.startSubmit());
    QVERIFY(!s.submitting());
    s.takeCatalogue(Json{{"services", parsed(kServices)}}, Json{{"packages", Json::array()}}, kNow);
    QVERIFY(!s.loading());
    s.customerId = 5;

    s.pickDate(kMonday.addDays(1));
    QVERIFY(s.startSubmit());
    QVERIFY(s.submitting() && !s.saving());
    QVERIFY(s.waitsForDay(s.settle(kNow)));
    QVERIFY(!s.startSubmit());  // clicked again while the day's bookings load
    s.setError(QStringLiteral("Randevular alınamadı"));
    s.dropSubmit();
    QVERIFY(!s.submitting());
    QCOMPARE(s.error(), std::optional<QString>("Randevular alınamadı"));
    QVERIFY(s.requestKey().isEmpty());

    QVERIFY(s.startSubmit());
    s.setDayAppointments(kMonday.addDays(1), DayList::fromList(parsed("[]")));
    QVERIFY(!s.waitsForDay(s.settle(kNow)));
    QVERIFY(s.beginSave(s.settle(kNow)));
    QVERIFY(!s.error());
    QVERIFY(!s.startSubmit());

    // A check that refuses does not wait for the day.
    s.failSave(QStringLiteral("Bu saat kapalı"), 422);
    s.customerId.reset();
    s.pickDate(kMonday.addDays(2));
    QVERIFY(s.startSubmit());
    QVERIFY(!s.waitsForDay(s.settle(kNow)));
  }

  // A failed load's message shows in the place of the save's, and the steps that settle a customer
  // take it away.
  void loadFailuresShowInTheSavesPlace() {
    AppointmentCreateDialogState s(parsed(kStaff), DayList::none(), 1, QDateTime(kMonday, QTime(10, 0)));
    s.catalogueFailed(QStringLiteral("Hizmetler alınamadı"));
    QVERIFY(!s.loading());
    QCOMPARE(s.error(), std::optional<QString>("Hizmetler alınamadı"));

    auto b = bookable();
    b.customerId.reset();
    QVERIFY(b.startSubmit());
    QVERIFY(!b.beginSave(b.settle(kNow)));
    QCOMPARE(b.error(), std::optional<QString>("Müşteri seçin veya yeni müşteri ekleyin"));
    b.editCustomerText(QStringLiteral("Meh"));
    b.searchFailed(QStringLiteral("Bağlantı kurulamadı"));
    QVERIFY(!b.searching);
    QCOMPARE(b.error(), std::optional<QString>("Bağlantı kurulamadı"));
    QCOMPARE(b.customerText, QStringLiteral("Meh"));
    QVERIFY(!b.takeResults("Meh", parsed(R"({"customers":[{"id":7,"full_name":"Mehmet"}]})")));
    QVERIFY(b.pickCustomer(0));
    QVERIFY(!b.error());

    b.clearCustomer();
    QCOMPARE(b.startNewCustomer(), std::optional<QString>("Yeni müşteri için isim yazın"));
    QCOMPARE(b.error(), std::optional<QString>("Yeni müşteri için isim yazın"));
    b.editCustomerText(QStringLiteral("Can Öz"));
    QVERIFY(!b.startNewCustomer());
    QVERIFY(!b.error());
  }

  // The customer's packages are asked for the registered customer and the chosen service; only
  // those with sessions left are kept, and only while that customer and service are still chosen.
  void usablePackages() {
    auto s = openedAt(1);
    QVERIFY(!s.customerPackagesAsk());  // no registered customer
    s.customerId = 7;
    s.serviceId = 10;
    const auto ask = *s.customerPackagesAsk();
    QCOMPARE(ask.query, (Query{{"customer_id", "7"}, {"status", "active"}, {"service_id", "10"}}));
    const Json reply = parsed(R"({"customer_packages":[{"id":1,"remaining":2},{"id":2,"remaining":0},
                                  {"id":3,"remaining":"1"},{"id":4},"x"]})");
    QVERIFY(s.takeCustomerPackages(ask, reply));
    QCOMPARE(s.customerPackages.size(), size_t(2));
    QCOMPARE(json::id(s.customerPackages[1]), std::optional<qint64>(3));
    QVERIFY(s.takeCustomerPackages(ask, std::nullopt));  // a failed fetch: none, nothing said
    QVERIFY(s.customerPackages.empty());

    QVERIFY(s.takeCustomerPackages(ask, reply));
    s.serviceId.reset();
    QCOMPARE(s.customerPackagesAsk()->query, (Query{{"customer_id", "7"}, {"status", "active"}}));
    QVERIFY(!s.takeCustomerPackages(ask, Json{{"customer_packages", Json::array()}}));  // another service now
    QCOMPARE(s.customerPackages.size(), size_t(2));
  }
};

TENVALO_TEST_GUILESS_MAIN(AppointmentFormTest)
#include "appointment_form.moc"
