// "İşletmelerim": the business accounts stored on this machine, switching between them, removing
// one, and adding another by its user name and password.
#pragma once

#include "core/session/linked_accounts_state.h"
#include "ui/page_context.h"

#include <QList>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class AuthService;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class TextField;

class LinkedAccountsScreen : public QWidget {
  Q_OBJECT
 public:
  using Action = std::function<QCoro::Task<void>()>;

  explicit LinkedAccountsScreen(const PageContext& context, QWidget* parent = nullptr);

  // The stored accounts as the session lists them (the signed-in one last).
  void load();
  // Runs one action with the busy flag, then reloads the list; a failure shows its message.
  // Ignored while another action runs.
  QCoro::Task<void> act(Action action);

  // The row's button ("Aktif" or "Geçiş yap"), its unlink icon, and the add form's button.
  void switchTo(int row);
  void unlink(int row);
  void addAccount();

  const LinkedAccountsScreenState& state() const { return state_; }
  int rowCount() const { return static_cast<int>(rowButtons_.size()); }
  QString rowTitle(int row) const;
  QString rowSubtitle(int row) const;
  QPushButton* rowButton(int row) const { return rowButtons_.value(row); }
  // Null for the signed-in account, which has none.
  QToolButton* unlinkButton(int row) const { return unlinkButtons_.value(row); }
  QLabel* errorLabel() const { return error_; }
  TextField* usernameField() const { return username_; }
  TextField* passwordField() const { return password_; }
  QPushButton* addButton() const { return add_; }

 private:
  QCoro::Task<void> linkFromFields();
  std::optional<qint64> signedInId() const;
  void refresh();
  void rebuildRows();
  Json entryAt(int row) const;

  AuthService& auth_;
  LinkedAccountsScreenState state_;
  QLabel* error_;
  QVBoxLayout* rows_;
  QList<QLabel*> rowTitles_;
  QList<QLabel*> rowSubtitles_;
  QList<QPushButton*> rowButtons_;
  QList<QToolButton*> unlinkButtons_;
  TextField* username_;
  TextField* password_;
  QPushButton* add_;
};
