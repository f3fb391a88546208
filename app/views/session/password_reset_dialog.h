// Asks the server for a reset link by e-mail; against a test server it also sets the new password.
#pragma once

#include <QDialog>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

class AuthService;
class QLabel;
class QPushButton;
class TextField;

class PasswordResetDialog : public QDialog {
  Q_OBJECT
 public:
  explicit PasswordResetDialog(AuthService& auth, QWidget* parent = nullptr);

  // Sends the request of the current form: the link request, or the new password with the test token.
  void submit();

  bool busy() const { return busy_; }
  const std::optional<QString>& message() const { return message_; }
  const std::optional<QString>& testToken() const { return testToken_; }

  TextField* emailField() const { return email_; }
  TextField* newPasswordField() const { return password_; }
  QWidget* testForm() const { return testForm_; }
  QLabel* messageLabel() const { return messageLabel_; }
  QPushButton* closeButton() const { return close_; }
  QPushButton* submitButton() const { return submit_; }

  // Only "Kapat" closes the dialog: Escape and the window's close do nothing.
  void reject() override {}

 private:
  QCoro::Task<void> send();
  void refresh();

  AuthService& auth_;
  TextField* email_;
  QWidget* testForm_;
  TextField* password_;
  QLabel* messageLabel_;
  QPushButton* close_;
  QPushButton* submit_;
  std::optional<QString> message_;
  std::optional<QString> testToken_;
  bool busy_ = false;
};
