// The home page's appointment box: six tabs, the name search and the list of the chosen tab.
#pragma once

#include "core/json.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QFrame>
#include <QList>
#include <QString>

class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QStackedWidget;

// The rows of the box: one appointment each, with the texts the row shows.
class AppointmentListModel : public QAbstractListModel {
  Q_OBJECT
 public:
  enum Role { TitleRole = Qt::DisplayRole, SubtitleRole = Qt::UserRole + 1, TimeRole, StatusRole };
  using QAbstractListModel::QAbstractListModel;

  void setRecords(const Json& records, const QDateTime& now);
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  struct Row {
    QString title;
    QString subtitle;
    QString time;
    QString status;
  };
  QList<Row> rows_;
};

// Shows what the page gives it and reports the user's choices; it keeps no state of its own.
class AppointmentTabs : public QFrame {
  Q_OBJECT
 public:
  static constexpr int kHeight = 420;

  explicit AppointmentTabs(const QString& query, QWidget* parent = nullptr);

  // The selected tab and the records it lists.
  void setContent(int tab, const Json& records, const QDateTime& now);

  QPushButton* tabButton(int tab) const { return tabs_.value(tab); }
  QLineEdit* searchField() const { return search_; }
  QPushButton* filterButton() const { return filter_; }
  QLabel* countLabel() const { return count_; }
  QLabel* emptyLabel() const { return empty_; }
  QListView* list() const { return list_; }
  const AppointmentListModel& model() const { return model_; }
  // True while the empty text shows instead of the list.
  bool showsEmpty() const;

 signals:
  void tabChosen(int tab);
  void queryChanged(const QString& text);
  void filterRequested(const QString& text);

 private:
  QList<QPushButton*> tabs_;
  QLineEdit* search_;
  QPushButton* filter_;
  QLabel* count_;
  QStackedWidget* body_;
  QWidget* emptyView_;
  QLabel* empty_;
  QListView* list_;
  AppointmentListModel model_;
};
