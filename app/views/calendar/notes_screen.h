// The notebook: a list of the business's notes with an optional search, and an editor for the
// selected one. Every change goes to the server at once and the list is fetched again.
#pragma once

#include "core/calendar/notes_state.h"
#include "ui/page_context.h"

#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

// Only pointers and references to these types appear below, so declaring them is enough and the
// widget headers stay in the source file.
class AuthService;
class BusyButton;
class QBoxLayout;
class QFrame;
class QLabel;
class QLineEdit;
class QListView;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;
class RecordListModel;

// The widgets are created once in the constructor and then only shown, hidden or filled from
// state_. The asynchronous methods can be awaited by a caller, while the buttons start them
// without waiting.
class NotesScreen : public QWidget {
  Q_OBJECT
 public:
  explicit NotesScreen(const PageContext& context, QWidget* parent = nullptr);

  // Read only from outside: changes go through the methods below, which also bring the widgets up
  // to date.
  const NotesScreenState& state() const { return state_; }
  bool sideBySide() const { return sideBySide_; }

  // Fetches the notes with the current search and replaces the list. keepSelected names the note
  // that should stay selected afterwards; none is passed for a new search and after a deletion.
  QCoro::Task<void> load(std::optional<qint64> keepSelected = std::nullopt);
  void select(qint64 id);
  QCoro::Task<void> create();
  QCoro::Task<void> save();
  // Asks for confirmation first, and does nothing when no note is selected or the answer is no.
  QCoro::Task<void> remove();

  // These accessors hand out widgets that the screen keeps owning, so callers must not delete
  // them.
  QPushButton* backButton() const { return back_; }
  QToolButton* refreshButton() const { return refresh_; }
  QToolButton* filterButton() const { return filter_; }
  QPushButton* newButton() const { return new_; }
  QLineEdit* searchField() const { return search_; }
  QToolButton* searchButton() const { return searchGo_; }
  QListView* list() const { return list_; }
  QLabel* listError() const { return listError_; }
  QWidget* emptyState() const { return empty_; }
  QPushButton* firstNoteButton() const { return firstNote_; }
  QWidget* placeholder() const { return placeholder_; }
  QLineEdit* titleEditor() const { return title_; }
  QPlainTextEdit* bodyEditor() const { return body_; }
  QLabel* dateLine() const { return date_; }
  BusyButton* saveButton() const { return save_; }
  QToolButton* deleteButton() const { return delete_; }
  // The texts of a list row as painted: title, body preview (lines joined by "\n"), date.
  QStringList rowTexts(int row) const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QWidget* buildListPanel();
  QWidget* buildEditorPanel();
  // The only place where the title and body fields are written.
  void applyFill(const EditorFill& fill);
  void arrange();
  void refresh();
  void submitSearch(const QString& text);

  // A reference, not owned: the service has to outlive the screen.
  AuthService& auth_;
  NotesScreenState state_;
  bool sideBySide_ = false;
  // False until arrange() has run once, as the starting value of sideBySide_ says nothing about
  // the layout before that.
  bool arranged_ = false;

  QPushButton* back_;
  QBoxLayout* panels_ = nullptr;
  QWidget* listPanel_ = nullptr;
  // The divider between the panels, 1 pixel wide or 1 pixel high depending on the arrangement.
  QFrame* rule_ = nullptr;
  QToolButton* refresh_ = nullptr;
  QToolButton* filter_ = nullptr;
  QPushButton* new_ = nullptr;
  QWidget* searchRow_ = nullptr;
  QLineEdit* search_ = nullptr;
  QToolButton* searchGo_ = nullptr;
  // Shows one of progress_, listError_, list_ and empty_.
  QStackedWidget* listBody_ = nullptr;
  QWidget* progress_ = nullptr;
  QLabel* listError_ = nullptr;
  QListView* list_ = nullptr;
  // Owned by list_, and also read by the row delegate.
  RecordListModel* model_ = nullptr;
  QWidget* empty_ = nullptr;
  QPushButton* firstNote_ = nullptr;
  // Shows placeholder_ or editor_, depending on whether a note is selected.
  QStackedWidget* editorBody_ = nullptr;
  QWidget* placeholder_ = nullptr;
  QWidget* editor_ = nullptr;
  QLineEdit* title_ = nullptr;
  BusyButton* save_ = nullptr;
  QToolButton* delete_ = nullptr;
  QLabel* date_ = nullptr;
  QPlainTextEdit* body_ = nullptr;
};
