// Whatever a server sends, reading it never throws and never crashes: random values of every shape
// go through each lenient reader and each record reader. The seed is printed with any failure.
#include "core/calendar/appointment_form.h"
#include "core/calendar/calendar_grid.h"
#include "core/calendar/calendar_state.h"
#include "core/calendar/day_appointments.h"
#include "core/calendar/time_slots.h"
#include "core/customers/customer_form.h"
#include "core/customers/customer_list.h"
#include "core/customers/form_items.h"
#include "core/json.h"
#include "core/list_page.h"
#include "core/session/account_forms.h"
#include "core/session/linked_accounts_state.h"
#include "core/shell/dashboard_state.h"
#include "core/shell/panel_page.h"
#include "core/shell/setup_checklist_state.h"
#include "core/stock/named_records.h"
#include "core/stock/supplier_form.h"
#include "services/auth_user.h"
#include "support/day_reading.h"
#include "support/runner/test_main.h"

#include <QRandomGenerator>

#include <array>
#include <cmath>
#include <stdexcept>

namespace {

// Keys the records read, so random objects hit the real members as well as unknown ones.
constexpr std::array kKeys{"id", "name", "full_name", "username", "role", "role_label", "firm_id", "firm", "user", "token", "starts_at", "ends_at", "staff_id", "staff_ids", "staff_name", "staff", "status", "customer_name", "customer_phone", "customer_id", "customers", "service_name", "service_color", "staff_color", "service_id", "services", "category_name", "price", "vat_rate", "duration_minutes", "session_count", "remaining", "package_id", "packages", "customer_packages", "billing_type", "notes", "phone", "email", "city", "title", "body", "label", "created_at", "is_active", "active", "accepts_appointments", "can_take_appointments", "work_days", "work_start", "work_end", "break_start", "break_end", "whatsapp_credit", "whatsapp_connected", "sms_credit", "business_name", "stats", "today_appointments", "today_revenue", "upcoming_appointments", "appointments", "checks", "completed", "panel", "contact", "customer", "form_schema", "is_heading", "answer_type", "heading", "required", "balance", "identity_no", "gender", "district", "tax_office", "tax_number", "address", "private_notes", "customer_code", "notify_sms", "notify_email", "notify_whatsapp", "notify_special_days", "x", "", "ş"};

// Builds random values from one seeded source, so a seed gives the same values again. Adding,
// dropping or reordering a draw changes what every seed stands for, and an old failing seed then
// no longer shows its failure.
class Generator {
 public:
  explicit Generator(quint32 seed) : random_(seed) {}

  Json value(int depth) {
    // The upper bound of bounded is exclusive. With depth left, 0 to 11 are drawn; at depth 0 only
    // 0 to 7, which are plain values, and this ends the recursion.
    switch (random_.bounded(depth > 0 ? 12 : 8)) {
      case 0: return nullptr;
      case 1: return random_.bounded(2) == 1;
      // The full 64 bits are reused as signed, so about half of these are negative.
      case 2: return static_cast<qint64>(random_.generate64());
      // Gives -3 to 2, small numbers that can match real ids.
      case 3: return static_cast<qint64>(random_.bounded(-3, 3));
      // Unsigned, so values above the signed 64-bit range occur as well.
      case 4: return static_cast<std::uint64_t>(random_.generate64());
      case 5: return number();
      case 6:
      case 7: return text();
      case 8:
      case 9: return object(depth - 1);
      // Draws 10 and 11. Objects, lists and texts thus each take two of the twelve draws.
      default: return array(depth - 1);
    }
  }

  Json object(int depth) {
    Json o = Json::object();
    const int n = random_.bounded(7);
    // Up to six draws, but a key drawn twice overwrites its value, so the object may be smaller.
    // The depth is passed on unchanged, since value lowers it before it calls here.
    for (int i = 0; i < n; ++i) o[kKeys[random_.bounded(int(kKeys.size()))]] = value(depth);
    return o;
  }

  Json array(int depth) {
    Json a = Json::array();
    const int n = random_.bounded(6);
    // Two entries in three are objects, because the readers mostly look for lists of records. An
    // object in a list keeps the list's depth, so a value of depth 4 can nest eight deep: a list
    // and an object for each of the depths 3 to 0.
    for (int i = 0; i < n; ++i) a.push_back(random_.bounded(3) == 0 ? value(depth) : object(depth));
    return a;
  }

 private:
  double number() {
    static constexpr std::array special{0.0, -0.0, 1e308, -1e308, 5e-324, 0.1, 1e15, 12.5, 9007199254740993.0};
    if (random_.bounded(2) == 0) return special[random_.bounded(int(special.size()))];
    // Otherwise a number between -0.5 and 0.5, scaled by 10 to the power of -10 to 19. The
    // largest, near 5e19, lie beyond the 64-bit integers. Neither infinity nor NaN arises, as JSON
    // cannot write them.
    return (random_.generateDouble() - 0.5) * std::pow(10.0, random_.bounded(-10, 20));
  }

  std::string text() {
    // Texts that are nearly numbers, times or colours, next to some that are right: "25:99" has
    // the form of a time but no such hour, and "1e400" is too large for a double. The last is one
    // character of four UTF-8 bytes, which takes two units in a QString.
    static constexpr std::array samples{"",         " 42 ",  "1",       "0x1F",    "12,5",  "1.250,50",
                                        "9999999999999999999999", "-", "2026-12-16 10:00:00", "2026-12-16T10:00:00Z",
                                        "25:99",    "#2F6BFF", "#12",   "pending", "cancelled", "İrem",
                                        "1e400",    "nan",   "\xF0\x9F\x87\xB9"};
    return samples[random_.bounded(int(samples.size()))];
  }

  QRandomGenerator random_;
};

// Every reader over one value and over each key of it.
void readAll(const Json& v) {
  // The results are dropped on purpose, as this test asks only that each call returns.
  json::text(v);
  json::integer(v);
  json::decimal(v);
  json::flag(v);
  json::flag(v, true);
  // The keys are tried whatever v is, so the keyed readers also meet numbers, texts, lists and
  // null.
  for (const char* key : kKeys) {
    json::text(v, key);
    json::integer(v, key);
    json::integerOr(v, key, 7);
    json::decimal(v, key);
    json::decimalOr(v, key, 1.5);
    json::flag(v, key, true);
    json::objects(v, key);
    json::member(v, key);
    json::isPresent(v, key);
  }
  json::id(v);
  json::dump(v);
}

// Fixed, so a failure comes back; TENVALO_SEED tries another.
quint32 chosenSeed() {
  // A variable that is set but holds no number gives seed 0, not the default.
  return qEnvironmentVariableIsSet("TENVALO_SEED") ? quint32(qEnvironmentVariableIntValue("TENVALO_SEED")) : 20261216u;
}

// A list of v's entries, or v as the one entry.
Json listOf(const Json& v) { return v.is_array() ? v : Json::array({v}); }

void readCalendar(const Json& v) {
  using namespace CalendarGrid;
  using namespace CalendarState;
  // The value is tried as the staff member of a reply and, on the next line, as the reply itself.
  // What is kept then feeds the visible staff, the columns and the layout, in the order the
  // calendar needs them.
  const Json staff = keptStaff(Json{{"staff", v}});
  keptStaff(v);
  const Json visible = visibleStaff(staff, allIds(staff));
  appliedFilter({1, 2}, staff);
  const auto columns = columnIds(visible);
  staffLabel(visible);
  staffButtonText(visible);
  const Json list = listOf(v);
  const DayAppointments day = DayList::fromList(list);
  DayList::fromReply(v);
  const auto matching = matchingAppointments(*day, QStringLiteral("a"));
  Scale scale;
  layoutBlocks(*day, columns, scale);
  // The layout runs a second time with the search result, if the search gave one.
  if (matching) layoutBlocks(*day, columns, scale, &*matching);
  for (const DayAppointment& appointment : *day) {
    tooltipText(appointment);
    appointmentBlock(appointment, columns, scale);
  }
  // The raw entries are used here, not the day read from them, so the helpers also meet entries
  // the day may have left out.
  for (const Json& entry : list) takesAppointments(entry);
  for (const Json& appointment : list) {
    appointmentColor(appointment);
    appointmentStatusColor(json::text(appointment, "status"), appointment);
  }
}

void readAppointmentForm(const Json& v) {
  // A fixed moment, so that a seed gives the same result at any time of day.
  const QDateTime start(QDate(2026, 12, 16), QTime(10, 0));
  const Json list = listOf(v);
  for (const Json& member : list) {
    TimeSlots::timeSlotsForStaff(member, start.date(), start);
    AppointmentCreateDialogState::serviceLabel(member);
    AppointmentCreateDialogState::firstName(member);
    AppointmentCreateDialogState::packageSubtitle(member);
  }
  const DayAppointments day = DayList::fromList(list);
  const TimeSlots::BusySpans busy = TimeSlots::busySpans(*day);
  TimeSlots::slotBusy(busy, 1, start, 30);
  // The same question without a staff member chosen.
  TimeSlots::slotBusy(busy, std::nullopt, start, 30);
  TimeSlots::slotLabel(busy, 1, start, 30);
  // One form gets the raw value for both staff and day, the other a proper list with a day already
  // read, so both ways in are covered.
  AppointmentCreateDialogState form(v, DayList::fromReply(v), json::id(v), start);
  AppointmentCreateDialogState listed(list, day, 1, start);
  for (AppointmentCreateDialogState* state : {&form, &listed}) {
    // Set directly, past any loading, so the choices below work on entries nobody has filtered.
    state->services = list;
    state->packages = list;
    state->serviceId = json::id(v).value_or(1);
    state->settle(start);
    state->onServiceChanged(state->serviceId);
    state->selectedService();
    state->staffForService();
    state->staffById(1);
    state->packagesForService();
    // The next day's appointments are handed over before that day is picked, so the pick finds a
    // list waiting.
    state->setDayAppointments(start.date().addDays(1), DayList::fromList(v));
    state->pickDate(start.date().addDays(1));
    // Settled again because the day has changed. The body is built whatever saveRefusal answers,
    // so it has to cope with incomplete choices too.
    const SettledChoice settled = state->settle(start);
    state->saveRefusal(settled);
    state->requestBody(settled);
  }
}

void readShell(const Json& v) {
  TopBarFigures::fromFirm(v);
  Dashboard::dayFigures(v, false);
  Dashboard::dayFigures(v, true);
  DashboardScreenState dashboard;
  dashboard.load().finish(dashboard.load().begin(), DashboardDay::read(v));
  // The same value once more, placed under the members the dashboard reads. A random value seldom
  // has all three, and a plain one has none.
  dashboard.load().finish(
      dashboard.load().begin(),
      DashboardDay::read(Json{{"stats", v}, {"upcoming_appointments", v}, {"today_appointments", v}}));
  for (const int tab : {int(Dashboard::upcomingTab), 1}) {
    dashboard.setTab(tab);
    dashboard.setQuery(QStringLiteral("a"));
    // The time is passed in rather than taken from the clock, here and in timeText.
    for (const Json& appointment : dashboard.visibleAppointments(QDateTime(QDate(2026, 12, 16), QTime(10, 0)))) {
      Dashboard::timeText(appointment, QDateTime(QDate(2026, 12, 16), QTime(10, 0)));
      Dashboard::rowTitle(appointment);
      Dashboard::rowSubtitle(appointment);
    }
  }
  SetupChecklistState checklist;
  checklist.load().finish(checklist.load().begin(), *SetupChecklistState::read(v));
  checklist.load().finish(checklist.load().begin(), *SetupChecklistState::read(Json{{"onboarding", v}, {"checks", v}}));
  checklist.completed();
  checklist.canComplete();
  for (const SetupStep& step : setupSteps()) checklist.stepDone(step.key);
}

void readListsAndForms(const Json& v) {
  // Forms are built and asked for their body at once, with nothing typed in between, so what goes
  // out comes from the record alone.
  for (const Json& record : listOf(v)) {
    ListRecord::name(record);
    ListRecord::isActive(record);
    ListRecord::stateText(record);
    ListRecord::deleteId(record);
    ListRecord::updatePath(QStringLiteral("/brands"), record);
    supplierSummary(record);
    NamedRecordForm::from(record).body();
    SupplierFormDialogState(record).beginSave();
    AccountForms::noteTitle(record);
    AccountForms::noteSubtitle(record);
    LinkedAccountsScreenState::isSignedIn(record, 1);
    LinkedAccountsScreenState::actionText(record, 1);
    LinkedAccountsScreenState::title(record);
    LinkedAccountsScreenState::subtitle(record);
  }
  // Random objects never hold "brands" or "suppliers", as those are not among the keys above; "x"
  // is, so it is the one that can reach a member.
  for (const char* key : {"brands", "suppliers", "x"}) {
    ListPageState list;
    // A refused list is not finished, and its state is then asked for a result without any load.
    if (auto records = readRecordList(v, key)) list.finish(list.beginLoad(), std::move(*records));
    list.result();
  }
}

void readCustomers(const Json& v) {
  for (const Json& record : listOf(v)) {
    CustomerRecord::row(record);
    CustomerRecord::balance(record);
    CustomerRecord::isActive(record);
    FormItem::fromJson(record).subtitle();
  }
  // Once as the whole reply and once as the list inside it.
  for (const Json& reply : {v, Json{{"customers", v}}}) {
    CustomersScreenState list;
    list.finish(list.beginLoad(), reply);
    list.result();
    list.countText();
  }
  // A schema is tried as a value and as JSON text inside a string, which the second form makes
  // from the same value. What can be read is written back.
  for (const Json& schema : {v, Json(json::dump(v).toStdString())}) {
    if (const auto items = readFormSchema(schema)) {
      writeFormSchema(*items);
      headingChoices(*items);
    }
  }
  // From the outside in: the value as the reply, as the customer, and as two members of a
  // customer. The last reaches the schema reader even when the value is a plain one.
  for (const Json& reply : {v, Json{{"customer", v}}, Json{{"customer", {{"form_schema", v}, {"name", v}}}}}) {
    CustomerFormState form(7);
    // The body is asked for only after a load that was accepted, but whether or not refusal
    // objects.
    if (form.load(reply)) {
      form.refusal();
      form.body();
    }
  }
}

// Every record reader of the app over one value; AuthUser alone may refuse what is no object.
void readRecords(const Json& v) {
  // Values that are no object are left to the last test, which expects them to be refused.
  if (v.is_object()) AuthUser::fromJson(v);
  readCalendar(v);
  readAppointmentForm(v);
  readShell(v);
  readListsAndForms(v);
  readCustomers(v);
}

}  // namespace

// Each random test starts its own generator from the seed, so it sees the same values whether it
// runs alone or after the others.
class ReaderProperties : public QObject {
  Q_OBJECT

 private slots:
  void randomValuesReadWithoutFailing() {
    const quint32 seed = chosenSeed();
    Generator generate(seed);
    for (int round = 0; round < 3000; ++round) {
      const Json v = generate.value(4);
      // Only an exception can be caught and reported here. A crash ends the program, and the seed
      // alone then has to bring it back.
      try {
        readAll(v);
        readRecords(v);
      } catch (const std::exception& e) {
        // The last two texts are filled in by a single arg call, so a percent sign with a digit in
        // the value is not taken for a place to fill.
        QFAIL(qPrintable(QStringLiteral("seed %1, round %2: %3 threw %4")
                             .arg(seed)
                             .arg(round)
                             .arg(QString::fromUtf8(json::dump(v)), QString::fromUtf8(e.what()))));
      }
    }
  }

  // Text cut short or spoilt anywhere parses to a value or to nothing, never to an exception.
  void spoiltTextParsesOrIsRefused() {
    const quint32 seed = chosenSeed();
    Generator generate(seed);
    // A second source with the same seed decides the damage, so changing how text is spoilt leaves
    // the generated values as they were.
    QRandomGenerator random(seed);
    for (int round = 0; round < 1000; ++round) {
      QByteArray text = json::dump(generate.value(4));
      // bounded needs a range above zero, which an empty text would not give.
      if (!text.isEmpty()) {
        const int at = random.bounded(int(text.size()));
        switch (random.bounded(3)) {
          // The position is at most the size less one, so at least one byte is cut off.
          case 0: text.truncate(at); break;
          // Any byte at all, so the text may stop being valid UTF-8, or by chance stay as it was.
          case 1: text[at] = char(random.bounded(256)); break;
          default: text.insert(at, "[{\"\\u00"); break;
        }
      }
      try {
        // No value is a good outcome too: the text was refused without an exception.
        if (const auto parsed = json::parse(text)) {
          readAll(*parsed);
          readRecords(*parsed);
        }
      } catch (const std::exception& e) {
        // The spoilt bytes may be no valid text, so they are printed as Base64, from which they
        // can be restored exactly.
        QFAIL(qPrintable(QStringLiteral("seed %1, round %2: %3 threw %4")
                             .arg(seed)
                             .arg(round)
                             .arg(QString::fromUtf8(text.toBase64()), QString::fromUtf8(e.what()))));
      }
    }
  }

  // A day's list read while its reply is parsed reads as the whole tree does, whatever the reply
  // holds, and so does a reply spoilt anywhere.
  void dayListsReadStreamedAsWhole() {
    const quint32 seed = chosenSeed();
    Generator generate(seed);
    QRandomGenerator random(seed);
    for (int round = 0; round < 1000; ++round) {
      Json reply = generate.object(3);
      // One reply in four lacks the success member, as the random keys do not include it.
      if (random.bounded(4) != 0) reply["success"] = true;
      // Replaces whatever the random object had under this key. One time in three it can be of any
      // kind, so both readings must also agree on what is no list.
      reply["appointments"] = random.bounded(3) == 0 ? generate.value(3) : generate.array(3);
      // A member behind the list, so the streamed reading has to carry on correctly after the list
      // has ended.
      if (random.bounded(2) == 0) reply["after"] = generate.value(2);
      QByteArray text = json::dump(reply);
      // The reply is an object and dumps to at least {}, so the range is never empty. A cut at 0
      // leaves no text at all.
      if (random.bounded(4) == 0) text.truncate(random.bounded(int(text.size())));
      const QString whole = dayreading::byTree(text);
      const QString streamed = dayreading::streamed(text);
      // Compared by hand, because the message has to carry the seed, the round and the text.
      if (streamed != whole)
        QFAIL(qPrintable(QStringLiteral("seed %1, round %2: %3 read as\n%4\nand streamed as\n%5")
                             .arg(seed)
                             .arg(round)
                             .arg(QString::fromUtf8(text), whole, streamed)));
    }
  }

  // A record reader may refuse what is no record at all, but only in the way it documents.
  void aUserOfAnotherShapeIsRefusedPlainly_data() {
    QTest::addColumn<QByteArray>("value");
    QTest::newRow("list") << QByteArray("[1,2]");
    QTest::newRow("text") << QByteArray("\"demo\"");
    QTest::newRow("null") << QByteArray("null");
  }
  void aUserOfAnotherShapeIsRefusedPlainly() {
    QFETCH(QByteArray, value);
    // The text "null" parses to a value that is null, not to nothing, so all three rows reach
    // fromJson. An exception not derived from std::runtime_error fails the test, as does none.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, AuthUser::fromJson(*json::parse(value)));
  }
};

TENVALO_TEST_GUILESS_MAIN(ReaderProperties)
#include "reader_properties.moc"
