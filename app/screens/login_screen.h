#pragma once

#include <QWidget>

class AuthService;

// Placeholder until the sign-in screen is built.
class LoginScreen : public QWidget {
  Q_OBJECT
public:
  explicit LoginScreen(AuthService& auth, QWidget* parent = nullptr);
};
