/*
 * Turns a home page reply into the day's lists and figures, and works out which appointments,
 * texts and card rectangles the page shows. DashboardDay::read reduces the raw JSON to two lists
 * and an optional stats object; DashboardScreenState filters those lists by tab and then by search
 * text on each call, keeping no filtered copy. The functions in Dashboard hold no state: they get
 * a record, a flag, a number or a width and give back text or geometry.
 */
#include "core/shell/dashboard_state.h"
#include "text_fold.h"

#include "core/clock.h"
#include "core/money.h"
#include "core/server_time.h"

#include <array>

namespace Dashboard {

namespace {

const QString kCancelled = QStringLiteral("cancelled");

// A start that does not parse counts as not begun, so such a record stays out of the past tab. The
// comparison is strict: a start equal to now is not past yet.
bool startsBefore(const Json& appointment, const QDateTime& now) {
  const auto starts = parseServerDateTime(json::text(appointment, "starts_at"));
  return starts && *starts < now;
}

// The needle arrives trimmed and folded, done once by visibleAppointments. It has to be found
// within one field; text running from the name into the service matches nothing.
bool matches(const Json& appointment, const QString& needle) {
  for (const char* key : {"customer_name", "service_name", "customer_phone"})
    if (textfold::holds(json::text(appointment, key), needle)) return true;
  return false;
}

// A figure given as any value: its text form, "0" when absent or null.
QString countFigure(const Json& stats, const char* key) {
  return json::isPresent(stats, key) ? json::text(stats, key) : QStringLiteral("0");
}

}  // namespace

QString tabLabel(int tab) {
  // A label's position is its tab's number, so the order must follow Dashboard::Tab. Raising
  // kTabCount without adding a label leaves an empty string in the last slot.
  static const std::array<QString, kTabCount> labels{
      QStringLiteral("Yaklaşan Randevular"), QStringLiteral("Yaklaşan Ödemeler"),
      QStringLiteral("Geçmiş Randevular"),   QStringLiteral("Geçmiş Ödemeler"),
      QStringLiteral("İptal Edilen Randevular"), QStringLiteral("Online Randevular"),
  };
  return tab >= 0 && tab < kTabCount ? labels[static_cast<size_t>(tab)] : QString();
}

QString emptyText(int tab) {
  // The first tab's text has a capital B, so it cannot be put together from the label and the
  // shared ending.
  if (tab == upcomingTab) return QStringLiteral("Yaklaşan Randevular Bulunamadı");
  return tabLabel(tab) + QStringLiteral(" bulunamadı");
}

QString countText(qsizetype count) { return QString::number(count) + QStringLiteral(" kayıt"); }

QString statusLabel(const QString& status) {
  if (status == QLatin1String("confirmed")) return QStringLiteral("Onaylı");
  if (status == QLatin1String("pending")) return QStringLiteral("Bekliyor");
  if (status == QLatin1String("completed")) return QStringLiteral("Tamamlandı");
  if (status == kCancelled) return QStringLiteral("İptal");
  if (status == QLatin1String("no_show")) return QStringLiteral("Gelmedi");
  return status;
}

QString timeText(const Json& appointment, const QDateTime& now) {
  const auto starts = parseServerDateTime(json::text(appointment, "starts_at"));
  if (!starts) return QStringLiteral("-");
  // Calendar days are compared, not hours: at 00:10 a start at 23:50 the evening before shows with
  // its date.
  if (starts->date() == now.date()) return clockTime(*starts);
  return displayDate(starts->date()) + QLatin1Char('\n') + clockTime(*starts);
}

QString rowTitle(const Json& appointment) {
  const QString name = json::text(appointment, "customer_name");
  return name.isEmpty() ? QStringLiteral("Müşteri yok") : name;
}

QString rowSubtitle(const Json& appointment) {
  const auto part = [&](const char* key) {
    return json::isPresent(appointment, key) ? json::text(appointment, key) : QStringLiteral("-");
  };
  return part("service_name") + QStringLiteral(" · ") + part("staff_name");
}

QString welcome(const std::optional<QString>& fullName) {
  return QStringLiteral("Hoş Geldin, ") + fullName.value_or(QString()).toUpper();
}

DayFigures dayFigures(const std::optional<Json>& stats, bool hideAmounts) {
  // A null record stands in for missing stats, so the lookups below take their defaults without a
  // separate branch.
  static const Json none;
  const Json& s = stats ? *stats : none;
  DayFigures f;
  f.appointments = countFigure(s, "today_appointments");
  f.customers = countFigure(s, "customers");
  // Only the revenue is masked; the two counts stay readable.
  f.revenue = hideAmounts ? kMask : lira(kurusOf(json::decimalOr(s, "today_revenue", 0)));
  return f;
}

QString monthlySalesText(bool hideAmounts) { return hideAmounts ? kMask : QStringLiteral("0,00₺"); }

CardPlacement dayCardPlacement(int width) {
  CardPlacement p;
  if (width > kOneRowAbove) {
    // At width 1200 each card gets (1200 - 36) / 4 = 291 and they start at 0, 303, 606 and 909. A
    // width of exactly 1100 still takes the layout below.
    const int w = (width - 3 * kCardGap) / 4;
    for (int i = 0; i < 4; ++i) p.cards.append(QRect(i * (w + kCardGap), 0, w, kCardHeight));
    p.height = kCardHeight;
    return p;
  }
  // Two figure cards to a row; the payment card on a row of its own, the whole width.
  const int w = (width - kCardGap) / 2;
  for (int i = 0; i < 3; ++i)
    p.cards.append(QRect((i % 2) * (w + kCardGap), (i / 2) * (kCardHeight + kCardGap), w, kCardHeight));
  // Two rows of 110 with their gaps put this card at y = 244, and the height comes to 354. It
  // takes the full width directly, so rounding in w does not shorten it.
  p.cards.append(QRect(0, 2 * (kCardHeight + kCardGap), width, kCardHeight));
  p.height = 3 * kCardHeight + 2 * kCardGap;
  return p;
}

CardPlacement miniCardPlacement(int width, int cardHeight) {
  CardPlacement p;
  const int w = (width - 2 * kCardGap) / 3;
  for (int i = 0; i < 3; ++i) p.cards.append(QRect(i * (w + kCardGap), 0, w, cardHeight));
  p.height = cardHeight;
  return p;
}

}  // namespace Dashboard

DashboardDay DashboardDay::read(const Json& reply) {
  DashboardDay day;
  Json upcoming = json::objects(reply, "upcoming_appointments");
  // Kept as its own list even when it also fills upcoming: the past and cancelled tabs read it,
  // which is why the fallback copies it.
  day.today = json::objects(reply, "today_appointments");
  const Json& stats = json::member(reply, "stats");
  if (stats.is_object()) day.stats = stats;
  // Nothing upcoming: the box shows today's appointments under its first tab.
  day.upcoming = upcoming.empty() && !day.today.empty() ? day.today : std::move(upcoming);
  return day;
}

void DashboardScreenState::setTab(int tab) {
  if (tab >= 0 && tab < Dashboard::kTabCount) tab_ = tab;
}

Json DashboardScreenState::visibleAppointments(const QDateTime& now) const {
  using namespace Dashboard;
  Json picked = Json::array();
  switch (tab_) {
    // Taken as it is, without a test of time or status.
    case upcomingTab: picked = upcoming(); break;
    // Past and cancelled both draw on today's list and share no record: a cancelled appointment
    // that has begun shows under cancelled alone.
    case pastAppointmentsTab:
      for (const Json& a : today())
        if (startsBefore(a, now) && json::text(a, "status") != kCancelled) picked.push_back(a);
      break;
    case cancelledTab:
      for (const Json& a : today())
        if (json::text(a, "status") == kCancelled) picked.push_back(a);
      break;
    default: break;  // the payment and online tabs have no records yet
  }
  const QString needle = textfold::folded(query_.trimmed());
  if (needle.isEmpty()) return picked;
  Json found = Json::array();
  for (const Json& a : picked)
    if (matches(a, needle)) found.push_back(a);
  return found;
}

Json DashboardScreenState::visibleAppointments() const { return visibleAppointments(Clock::now()); }
