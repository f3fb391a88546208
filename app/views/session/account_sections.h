// The sections of the account page: the password change, the social links, the own profile, the
// personal notes and the active business.
#pragma once

#include "core/json.h"
#include "core/session/account_forms.h"

#include <QList>
#include <QWidget>

#include <QCoro/QCoroTask>

class AuthService;
class ClampedLabel;
class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class TextField;

// "Şifre Değiştir": current, new and repeated password, sent exactly as typed.
class ChangePasswordForm : public QWidget {
  Q_OBJECT
 public:
  explicit ChangePasswordForm(AuthService& auth, QWidget* parent = nullptr);
  // "Güncelle": ignored while a change is under way.
  QCoro::Task<void> save();

  bool busy() const { return busy_; }
  TextField* currentField() const { return current_; }
  TextField* newField() const { return new_; }
  TextField* repeatField() const { return repeat_; }
  QPushButton* saveButton() const { return save_; }

 private:
  void setBusy(bool busy);

  AuthService& auth_;
  TextField* current_;
  TextField* new_;
  TextField* repeat_;
  QPushButton* save_;
  bool busy_ = false;
};

// "Sosyal Medya": four links announced for later; a tap says so.
class SocialInfo : public QWidget {
  Q_OBJECT
 public:
  explicit SocialInfo(QWidget* parent = nullptr);
  const QList<QPushButton*>& rows() const { return rows_; }

 private:
  QList<QPushButton*> rows_;
};

// "Hesabım": the user's name, e-mail and phone.
class AccountForm : public QWidget {
  Q_OBJECT
 public:
  explicit AccountForm(AuthService& auth, QWidget* parent = nullptr);
  QCoro::Task<void> save();

  bool busy() const { return busy_; }
  QLabel* usernameLine() const { return username_; }
  QLabel* roleLine() const { return role_; }
  TextField* nameField() const { return name_; }
  TextField* emailField() const { return email_; }
  TextField* phoneField() const { return phone_; }
  QPushButton* saveButton() const { return save_; }

 private:
  void refreshSession();
  void setBusy(bool busy);

  AuthService& auth_;
  QLabel* username_;
  QLabel* role_;
  TextField* name_;
  TextField* email_;
  TextField* phone_;
  QPushButton* save_;
  bool busy_ = false;
};

// "Notlarım": the user's notes, a new one through a dialog, removal with the bin.
class NotesPanel : public QWidget {
  Q_OBJECT
 public:
  explicit NotesPanel(AuthService& auth, QWidget* parent = nullptr);
  QCoro::Task<void> load();
  // "Not Ekle": the dialog, then the note is sent and the list loaded again.
  QCoro::Task<void> add();
  QCoro::Task<void> remove(Json note);

  const Json& notes() const { return state_.notes; }
  bool loading() const { return state_.loading; }
  QPushButton* addButton() const { return add_; }
  int rowCount() const { return static_cast<int>(rowTitles_.size()); }
  QString rowTitle(int row) const;
  QString rowSubtitle(int row) const;
  QToolButton* removeButton(int row) const { return removeButtons_.value(row); }
  QLabel* emptyLabel() const { return empty_; }

 private:
  void refresh();

  AuthService& auth_;
  AccountNotesState state_;
  QPushButton* add_;
  QStackedWidget* body_;
  QWidget* progress_;
  QLabel* empty_;
  QWidget* listView_;
  QVBoxLayout* list_;
  QList<QLabel*> rowTitles_;
  QList<ClampedLabel*> rowSubtitles_;
  QList<QToolButton*> removeButtons_;
};

// "İşletme Değiştir": the active business, with no action.
class ChangeFirm : public QWidget {
  Q_OBJECT
 public:
  explicit ChangeFirm(AuthService& auth, QWidget* parent = nullptr);
  QLabel* nameLabel() const { return name_; }
  QLabel* subtitleLabel() const { return subtitle_; }

 private:
  QLabel* name_;
  QLabel* subtitle_;
};
