// The surveys page: the notice about automatic sending, the three counters, the state filter and
// the sort direction over the surveys in tiles; the editor opens on a survey fetched anew.
#pragma once

#include "core/customers/surveys.h"
#include "core/json.h"
#include "ui/form_kit.h"
#include "ui/page_context.h"
#include "ui/record_list.h"

#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class AuthService;
class QFrame;
class QLabel;
class QPushButton;
class QToolButton;
class ResultStack;

class SurveysScreen : public QWidget {
  Q_OBJECT
 public:
  explicit SurveysScreen(const PageContext& context, QWidget* parent = nullptr);

  // The list under the current filter, sorted by the direction in force when the reply arrives.
  QCoro::Task<void> load();
  // The editor for a new survey (none), or for this row's survey once it was fetched.
  QCoro::Task<void> openForm(std::optional<Json> row = std::nullopt);
  // Asks, then deletes the survey and reloads.
  QCoro::Task<void> remove(Json row);

  const SurveysScreenState& state() const { return state_; }
  QPushButton* backButton() const { return back_; }
  QPushButton* newButton() const { return new_; }
  QFrame* notice() const { return notice_; }
  QToolButton* noticeClose() const { return noticeClose_; }
  QLabel* summaryLabel() const { return summary_; }
  // The values of "TOPLAM ANKET", "AKTİF ANKET" and "TOPLAM SORU".
  QLabel* tileValue(int tile) const { return tiles_[tile]; }
  ElidingComboBox* filter() const { return filter_; }
  QPushButton* sortButton() const { return sort_; }
  RecordListView* list() const { return list_; }
  ResultStack* content() const { return content_; }

 private:
  void refresh();
  void onRowAction(int row, RowAction action);

  AuthService& auth_;
  SurveysScreenState state_;
  bool formOpen_ = false;  // from the fetch until the editor closed
  bool removing_ = false;  // from the question until the reload after it

  QPushButton* back_;
  QPushButton* new_;
  QFrame* notice_;
  QToolButton* noticeClose_;
  QLabel* summary_;
  QLabel* tiles_[3];
  ElidingComboBox* filter_;
  QPushButton* sort_;
  RecordListView* list_;
  ResultStack* content_;
};
