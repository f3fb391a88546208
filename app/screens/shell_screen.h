#pragma once

#include <QWidget>

class AuthService;

// Placeholder until the signed-in shell is built.
class ShellScreen : public QWidget {
  Q_OBJECT
public:
  explicit ShellScreen(AuthService& auth, QWidget* parent = nullptr);
};
