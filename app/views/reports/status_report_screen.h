// The status report: the invoices of a date range by their status, the days taken by invoice,
// payment or appointment date, with a card per status.
#pragma once

#include "ui/page_context.h"
#include "views/reports/report_parts.h"

#include <QWidget>

class QFrame;

class StatusReportScreen : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kResultHeight = 480;
  static constexpr int kCardWidth = 180;

  explicit StatusReportScreen(const PageContext& context, QWidget* parent = nullptr);

  QCoro::Task<void> generate() { return report_->generate(); }
  QString dateType() const { return dateType_->value(); }
  const QList<StatusReport::StatusCard>& cards() const { return cards_; }

  TableReport* report() const { return report_; }
  ReportDates* dates() const { return dates_; }
  ReportFilter* dateTypeFilter() const { return dateType_; }
  // The amber hint before the first run, unless closed.
  EmptyResultBanner* hint() const { return hint_; }
  QFrame* resultCard() const { return resultCard_; }
  QWidget* cardsView() const { return cardsView_; }
  QPushButton* backButton() const { return back_; }

 private:
  void refresh();
  void showCards();

  TableReport* report_;
  ReportDates* dates_;
  ReportFilter* dateType_;
  EmptyResultBanner* hint_;
  bool hintClosed_ = false;
  QList<StatusReport::StatusCard> cards_;
  QFrame* resultCard_;
  QWidget* cardsView_;
  FlowLayout* cardsFlow_;
  QPushButton* back_;
};
