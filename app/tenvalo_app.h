// The root view: owns the one session and shows what the gate decides.
#pragma once

#include "services/auth_service.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class QVBoxLayout;

// Fills the window with the loading view, the sign-in screen or the shell of the signed-in user.
class AuthGate : public QWidget {
  Q_OBJECT
 public:
  explicit AuthGate(AuthService& auth, QWidget* parent = nullptr);

  enum class View { Loading, SignIn, Shell };
  static View decide(bool loading, bool hasToken, bool hasUser);

  View view() const { return view_; }
  QWidget* current() const;

 private:
  void rebuild();

  AuthService& auth_;
  QVBoxLayout* layout_;
  View view_ = View::Loading;
  QPointer<QWidget> content_;
  std::optional<qint64> shellUserId_;
};

class TenvaloApp : public QWidget {
  Q_OBJECT
 public:
  // Takes the session it is given (tests inject one pointing at their own server), or makes the
  // app's own one. Starts the restore without waiting for it.
  explicit TenvaloApp(std::unique_ptr<AuthService> auth = nullptr, QWidget* parent = nullptr);
  ~TenvaloApp() override;

  AuthService& auth() { return *auth_; }
  AuthGate& gate() { return *gate_; }

  // Locale, Turkish toolkit texts, theme: once per process.
  static void prepareApplication();

 private:
  std::unique_ptr<AuthService> auth_;
  AuthGate* gate_;
};
