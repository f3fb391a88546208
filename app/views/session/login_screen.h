// What the window shows while nobody is signed in: the sign-in form and the way to a password reset.
#pragma once

#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

class AuthService;
class BusyButton;
class PasswordResetDialog;
class QPushButton;
class TextField;

namespace LoginTexts {
inline const QString failed = QStringLiteral("Giriş başarısız");
}

class LoginScreen : public QWidget {
  Q_OBJECT
 public:
  explicit LoginScreen(AuthService& auth, QWidget* parent = nullptr);

  // Above this window width the brand panel takes the left half.
  static constexpr int kWideAbove = 900;
  static bool isWide(int windowWidth) { return windowWidth > kWideAbove; }

  // One sign-in attempt with the fields as they are; ignored while one runs.
  void submit();

  bool busy() const { return busy_; }
  bool obscure() const;
  TextField* usernameField() const { return username_; }
  TextField* passwordField() const { return password_; }
  BusyButton* submitButton() const { return submit_; }
  QPushButton* forgotButton() const { return forgot_; }
  QWidget* brandPanel() const { return brand_; }
  PasswordResetDialog* resetDialog() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QCoro::Task<void> signIn();
  void setBusy(bool busy);
  void openReset();

  AuthService& auth_;
  QWidget* brand_;
  TextField* username_;
  TextField* password_;
  BusyButton* submit_;
  QPushButton* forgot_;
  QPointer<PasswordResetDialog> reset_;
  bool busy_ = false;
};
