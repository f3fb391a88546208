// The home page's decisions without widgets: what a load leaves, which appointments each tab and
// the search show, the texts of the rows and the figure cards, and where the cards stand.
#pragma once

#include "core/json.h"
#include "core/list_load.h"

#include <QDateTime>
#include <QList>
#include <QRect>
#include <QString>

#include <optional>

namespace Dashboard {

// The appointment box's tabs, in their order.
enum Tab : int {
  upcomingTab = 0,
  upcomingPaymentsTab,
  pastAppointmentsTab,
  pastPaymentsTab,
  cancelledTab,
  onlineTab,
};
inline constexpr int kTabCount = 6;

QString tabLabel(int tab);
// What an empty list says: its own text on the first tab, "<label> bulunamadı" on the others.
QString emptyText(int tab);
// "<n> kayıt"
QString countText(qsizetype count);

// A status as the row shows it; an unknown status shows as it is, none as "".
QString statusLabel(const QString& status);
// "HH:mm" for a start today, "dd.MM.yyyy\nHH:mm" for another day, "-" when it does not read.
QString timeText(const Json& appointment, const QDateTime& now);
// The customer's name, or "Müşteri yok".
QString rowTitle(const Json& appointment);
// "<service> · <staff>", "-" for either when absent.
QString rowSubtitle(const Json& appointment);

// "Hoş Geldin, " and the full name in capitals (language-independent: "i" becomes "I").
QString welcome(const std::optional<QString>& fullName);

// What money figures show while they are masked.
inline const QString kMask = QStringLiteral("••••");

// The three day figures, from the reply's "stats" (none: every default).
struct DayFigures {
  QString appointments;
  QString customers;
  QString revenue;
};
DayFigures dayFigures(const std::optional<Json>& stats, bool hideAmounts);
// "Aylık Ürün Satışı": a fixed amount, masked with the others.
QString monthlySalesText(bool hideAmounts);

// Cards are this high; rows and cards stand this far apart.
inline constexpr int kCardHeight = 110;
inline constexpr int kCardGap = 12;
// Wider rows than this put all four day cards side by side.
inline constexpr int kOneRowAbove = 1100;

// Where the day cards stand in a row of the given width: the three figure cards, then the payment
// card; and the height the row takes.
struct CardPlacement {
  QList<QRect> cards;
  int height = 0;
};
CardPlacement dayCardPlacement(int width);
// The three small cards side by side.
CardPlacement miniCardPlacement(int width, int cardHeight);

}  // namespace Dashboard

// The figures and lists of a good reply.
struct DashboardDay {
  std::optional<Json> stats;  // none when "stats" is no object: every figure takes its default
  Json upcoming = Json::array();
  Json today = Json::array();

  // An empty upcoming list shows today's instead.
  static DashboardDay read(const Json& reply);
};

// What the home page shows: the last good reply, the load's state, the mask, tab and search.
class DashboardScreenState {
 public:
  // While a load runs only the progress indicator shows; a failed load shows its message, and the
  // lists, figures and tab stay.
  ListLoad<DashboardDay>& load() { return load_; }

  // The records of the current tab that the search lets through, in order.
  Json visibleAppointments(const QDateTime& now) const;
  Json visibleAppointments() const;

  void setTab(int tab);
  void setQuery(const QString& query) { query_ = query; }
  void toggleHideAmounts() { hideAmounts_ = !hideAmounts_; }

  const std::optional<Json>& stats() const { return load_.records().stats; }
  const Json& upcoming() const { return load_.records().upcoming; }
  const Json& today() const { return load_.records().today; }
  const std::optional<QString>& error() const { return load_.error(); }
  bool loading() const { return load_.loading(); }
  bool hideAmounts() const { return hideAmounts_; }
  int tab() const { return tab_; }
  const QString& query() const { return query_; }

 private:
  ListLoad<DashboardDay> load_;
  bool hideAmounts_ = false;
  int tab_ = Dashboard::upcomingTab;
  QString query_;
};
