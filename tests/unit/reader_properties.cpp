// Whatever a server sends, reading it never throws and never crashes: random values of every shape
// go through each lenient reader and each record reader. The seed is printed with any failure.
#include "core/calendar/calendar_grid.h"
#include "core/calendar/calendar_state.h"
#include "core/json.h"
#include "core/shell/panel_page.h"
#include "services/auth_user.h"

#include <QRandomGenerator>
#include <QTest>

#include <array>
#include <cmath>
#include <stdexcept>

namespace {

// Keys the records read, so random objects hit the real members as well as unknown ones.
constexpr std::array kKeys{"id",         "name",          "full_name",   "username",    "role",
                           "firm_id",    "starts_at",     "ends_at",     "staff_id",    "status",
                           "customer_name", "service_name", "service_color", "staff_color", "price",
                           "notes",      "phone",         "accepts_appointments", "whatsapp_credit",
                           "sms_credit", "business_name", "x",           "",            "ş"};

class Generator {
 public:
  explicit Generator(quint32 seed) : random_(seed) {}

  Json value(int depth) {
    switch (random_.bounded(depth > 0 ? 12 : 8)) {
      case 0: return nullptr;
      case 1: return random_.bounded(2) == 1;
      case 2: return static_cast<qint64>(random_.generate64());
      case 3: return static_cast<qint64>(random_.bounded(-3, 3));
      case 4: return static_cast<std::uint64_t>(random_.generate64());
      case 5: return number();
      case 6:
      case 7: return text();
      case 8:
      case 9: return object(depth - 1);
      default: return array(depth - 1);
    }
  }

  Json object(int depth) {
    Json o = Json::object();
    const int n = random_.bounded(7);
    for (int i = 0; i < n; ++i) o[kKeys[random_.bounded(int(kKeys.size()))]] = value(depth);
    return o;
  }

  Json array(int depth) {
    Json a = Json::array();
    const int n = random_.bounded(6);
    for (int i = 0; i < n; ++i) a.push_back(random_.bounded(3) == 0 ? value(depth) : object(depth));
    return a;
  }

 private:
  double number() {
    static constexpr std::array special{0.0, -0.0, 1e308, -1e308, 5e-324, 0.1, 1e15, 12.5, 9007199254740993.0};
    if (random_.bounded(2) == 0) return special[random_.bounded(int(special.size()))];
    return (random_.generateDouble() - 0.5) * std::pow(10.0, random_.bounded(-10, 20));
  }

  std::string text() {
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
  json::text(v);
  json::integer(v);
  json::decimal(v);
  json::flag(v);
  json::flag(v, true);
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

void readRecords(const Json& v) {
  using namespace CalendarGrid;
  using namespace CalendarState;
  if (v.is_object()) AuthUser::fromJson(v);
  TopBarFigures::fromFirm(v);
  const Json staff = keptStaff(Json{{"staff", v}});
  const Json visible = visibleStaff(staff, allIds(staff));
  const auto columns = columnIds(visible);
  staffLabel(visible);
  staffButtonText(visible);
  const Json list = v.is_array() ? v : Json::array({v});
  const DayAppointments day = DayList::fromList(list);
  const auto matching = matchingAppointments(*day, QStringLiteral("a"));
  Scale scale;
  layoutBlocks(*day, columns, scale);
  if (matching) layoutBlocks(*day, columns, scale, &*matching);
  for (const DayAppointment& appointment : *day) tooltipText(appointment);
  for (const Json& appointment : list) {
    appointmentColor(appointment);
    appointmentStatusColor(json::text(appointment, "status"), appointment);
  }
}

}  // namespace

class ReaderProperties : public QObject {
  Q_OBJECT

 private slots:
  void randomValuesReadWithoutFailing() {
    const quint32 seed = qEnvironmentVariableIsSet("TENVALO_SEED") ? qEnvironmentVariableIntValue("TENVALO_SEED")
                                                                     : 20261216u;
    Generator generate(seed);
    for (int round = 0; round < 3000; ++round) {
      const Json v = generate.value(4);
      try {
        readAll(v);
        readRecords(v);
      } catch (const std::exception& e) {
        QFAIL(qPrintable(QStringLiteral("seed %1, round %2: %3 threw %4")
                             .arg(seed)
                             .arg(round)
                             .arg(QString::fromUtf8(json::dump(v)), QString::fromUtf8(e.what()))));
      }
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
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, AuthUser::fromJson(*json::parse(value)));
  }
};

QTEST_GUILESS_MAIN(ReaderProperties)
#include "reader_properties.moc"
