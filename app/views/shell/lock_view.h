// The screen lock: a card on the brand colour that asks for the password again. It shows what the
// shell holds (user name, error, progress) and reports the user's actions; the shell decides.
#pragma once

#include <QWidget>

class BusyButton;
class QLabel;
class QPushButton;
class TextField;

class LockView : public QWidget {
  Q_OBJECT
 public:
  explicit LockView(QWidget* parent = nullptr);

  QString password() const;
  void clearPassword();
  void focusPassword();
  void setUserName(const QString& fullName);
  // The password field's error line; empty hides it.
  void setError(const QString& error);
  // While a test runs the button reads "Kontrol…" and is disabled.
  void setChecking(bool checking);

  TextField* passwordField() const { return password_; }
  BusyButton* unlockButton() const { return unlock_; }
  QPushButton* signOutButton() const { return signOut_; }

 signals:
  void unlockRequested();
  void signOutRequested();

 private:
  TextField* password_;
  BusyButton* unlock_;
  QPushButton* signOut_;
  QLabel* name_;
};
