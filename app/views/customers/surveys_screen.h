// The surveys page on the list frame: the notice about automatic sending, the summary as the
// title, the three counters, the state filter and the sort direction over the surveys in tiles; the
// editor opens on a survey fetched anew.
#pragma once

#include "core/customers/surveys.h"
#include "core/json.h"
#include "ui/list_page_frame.h"
#include "ui/page_context.h"

#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class QFrame;
class QLabel;
class QPushButton;
class QToolButton;

class SurveysScreen : public QWidget {
  Q_OBJECT
 public:
  explicit SurveysScreen(const PageContext& context, QWidget* parent = nullptr);

  // The list under the current filter, sorted by the direction in force when the reply arrives.
  QCoro::Task<void> load() { return frame_->load(); }
  // The editor for a new survey (none), or for this row's survey once it was fetched.
  QCoro::Task<void> openForm(std::optional<Json> row = std::nullopt);

  const SurveysScreenState& state() const { return state_; }
  ListPageFrame* frame() const { return frame_; }
  QPushButton* backButton() const { return frame_->backButton(); }
  QPushButton* newButton() const { return frame_->newButton(); }
  QFrame* notice() const { return notice_; }
  QToolButton* noticeClose() const { return noticeClose_; }
  QLabel* summaryLabel() const { return frame_->titleLabel(); }
  // The values of "TOPLAM ANKET", "AKTİF ANKET" and "TOPLAM SORU".
  QLabel* tileValue(int tile) const { return tiles_[tile]; }
  ActiveFilter* filter() const { return frame_->filter(); }
  QPushButton* sortButton() const { return sort_; }
  RecordListView* list() const { return frame_->list(); }
  ResultStack* content() const { return frame_->content(); }

 private:
  void refresh();

  AuthService& auth_;
  SurveysScreenState state_;
  bool formOpen_ = false;  // from the fetch until the editor closed

  QFrame* notice_;
  QToolButton* noticeClose_;
  QLabel* tiles_[3];
  QPushButton* sort_;
  ListPageFrame* frame_;
};
