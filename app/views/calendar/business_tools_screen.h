// The business tools page pushed over the shell; in its "calendar" mode it closes spans of time
// for the whole business or one staff member, lists them and removes them.
#pragma once

#include "core/calendar/business_tools.h"
#include "core/json.h"
#include "core/outcome.h"
#include "ui/form_kit.h"
#include "ui/page_context.h"
#include "ui/record_list.h"

#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>

class AuthService;
class QLabel;
class QLineEdit;
class QPushButton;
class RecordListView;

class BusinessToolsScreen : public QWidget {
  Q_OBJECT
 public:
  // Built in its one mode, "calendar". The context's back closes the page; without one the back
  // control closes the pushed page itself.
  explicit BusinessToolsScreen(const PageContext& context, QWidget* parent = nullptr);

  QString mode() const { return mode_; }
  const BusinessToolsScreenState& state() const { return state_; }

  QCoro::Task<void> load();
  QCoro::Task<void> addBlock();
  QCoro::Task<void> removeBlock(Json block);
  // A date, then a time, into the field; the field keeps its text when either is dismissed.
  QCoro::Task<void> pick(QLineEdit* field);

  QPushButton* backButton() const { return back_; }
  QLabel* errorLabel() const { return error_; }
  QPushButton* retryButton() const { return retry_; }
  ElidingComboBox* staffCombo() const { return staffCombo_; }
  QLineEdit* startsField() const { return starts_; }
  QLineEdit* endsField() const { return ends_; }
  QLineEdit* reasonField() const { return reason_; }
  QLabel* counterLabel() const { return counter_; }
  QPushButton* closeButton() const { return close_; }
  RecordListView* list() const { return list_; }

 signals:
  // A load got its answer (or failed), whether it was still the newest one or not.
  void loadAnswered();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Runs one change with the busy flag; a success reloads the list.
  QCoro::Task<void> act(QCoro::Task<Outcome<Json>> action);
  void refresh();
  void fillStaff();
  RowLayout blockRows() const;

  AuthService& auth_;
  QString mode_;
  BusinessToolsScreenState state_;
  bool picking_ = false;

  QPushButton* back_;
  QLabel* error_;
  QPushButton* retry_;
  ElidingComboBox* staffCombo_;
  QLineEdit* starts_;
  QLineEdit* ends_;
  QLineEdit* reason_;
  QLabel* counter_;
  QPushButton* close_;
  RecordListView* list_;
};
