// The catalogue's list page: the page scaffold with "Geri Dön", the new button and the state
// filter of the page's spec (unless the page has none), over a result stack of the last load (progress, error, rows or the closable empty-result
// banner). It loads and deletes itself; a page adds its rows, its column header, its add/edit
// dialog and any widgets of its own (ListPageParts).
#pragma once

#include "core/list_page.h"
#include "ui/form_kit.h"
#include "ui/record_list.h"
#include "ui/result_stack.h"

#include <QFrame>
#include <QList>
#include <QPushButton>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class AuthService;
class QLabel;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

// The compact drop-down "Aktif" / "Pasif" / "Tümü", or a page's own entries.
class ActiveFilter : public ElidingComboBox {
  Q_OBJECT
 public:
  explicit ActiveFilter(QWidget* parent = nullptr);
  explicit ActiveFilter(const ListFilterSpec& spec, QWidget* parent = nullptr);
  QString value() const;
  void setValue(const QString& value);
  // Picks the entry with this label, as a click in the drop-down would.
  void choose(const QString& label);

 signals:
  void chosen(const QString& value);
};

// A page's own widgets, which the frame places while it builds itself: so Tab reaches them in
// the order they show, not after the list.
struct ListPageParts {
  QList<QWidget*> aboveCard;    // strips between the header buttons and the card (a notice)
  QList<QWidget*> aboveResult;  // in the card, over the row of tools and the result (counters)
  QList<QWidget*> resultTools;  // at the right end of the row of tools over the result
};

class ListPageFrame : public QWidget {
  Q_OBJECT
 public:
  ListPageFrame(AuthService& auth, ListPageSpec spec, std::function<void()> onBack, QWidget* parent = nullptr,
                ListPageParts parts = {});
  // How each record's row looks; slots with header labels add the grey column header row.
  void setRows(RowLayout rows);

  // Fetches the records for the current filter. Loads may overlap; only the newest one shows.
  QCoro::Task<void> load();
  // Asks (the page's own deletion question unless one is given), then sends DELETE to the
  // record's path and waits for a fresh load; a failure shows in a snack bar.
  QCoro::Task<void> remove(QString path, QString question = {});

  const ListPageSpec& spec() const { return spec_; }
  const ListPageState& state() const { return state_; }
  ListPageState& state() { return state_; }
  const Json& record(int row) const { return list_->recordModel()->record(row); }
  void chooseFilter(const QString& value);

  QPushButton* backButton() const { return back_; }
  QPushButton* newButton() const { return new_; }
  QLabel* titleLabel() const { return title_; }
  ActiveFilter* filter() const { return filter_; }  // none for a page without the filter
  ResultStack* content() const { return content_; }
  QWidget* progressView() const { return content_->progressView(); }
  QWidget* errorView() const { return content_->errorView(); }
  QLabel* errorLabel() const { return content_->errorLabel(); }
  QWidget* recordsView() const { return records_; }
  RecordListView* list() const { return list_; }
  ColumnHeader* columnHeader() const { return header_; }
  EmptyResultBanner* banner() const { return content_->banner(); }
  QWidget* nothingView() const { return content_->nothingView(); }
  // The view of the current result.
  QWidget* shownResult() const { return content_->shown(); }

 signals:
  void newRequested();
  void editRequested(int row);
  // A load began or ended: what the page shows beside the result (a title, counters) may follow it.
  void loadChanged();

 private:
  QWidget* body(const ListPageParts& parts);
  void refresh();
  void onRowAction(int row, RowAction action);
  std::optional<QString> deletePath(const Json& record) const;

  AuthService& auth_;
  ListPageSpec spec_;
  ListPageState state_;
  bool removing_ = false;  // one deletion at a time, from its question to its reload

  QPushButton* back_;
  QPushButton* new_;
  QLabel* title_;
  ActiveFilter* filter_ = nullptr;
  QWidget* records_;
  QVBoxLayout* recordsLayout_;
  ColumnHeader* header_ = nullptr;
  RecordListView* list_;
  ResultStack* content_;
};
