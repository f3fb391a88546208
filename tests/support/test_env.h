// What every app test shares: a QApplication prepared as the app prepares it, and a session store
// of its own in a fresh temporary folder.
#pragma once

#include "services/auth_service.h"
#include "support/wait_limit.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <memory>

namespace testenv {

// Writes each file (its path below dir, its bytes) into dir, making its folders; false when one failed.
bool writeTree(const QString& dir, const QList<QPair<QString, QByteArray>>& files);

// A loopback port that nothing listens on: a connection to it is refused at once.
quint16 closedPort();

// Makes a failure that reaches startDetached unhandled end the test at once (every Sandbox does this).
void failOnSwallowedErrors();

// Waits until every coroutine started through startDetached has ended: calls still under way have
// had their replies. A test does this before its session goes, so no call waits on a gone client.
void settle(int timeoutMs = waitLimitMs);

// Runs what the last action posted, then waits until no request of a session a Sandbox made is under
// way. A test does this before it checks that an action sent nothing: a request the action made has
// reached the server by then, however slow the machine, while a form left open waits on.
void requestsAnswered();

// Points the token key file into a fresh folder and returns a preferences store beside it.
class Sandbox {
 public:
  Sandbox();
  Preferences preferences() const { return Preferences(dir_.filePath(QStringLiteral("preferences.json"))); }
  QString prefsPath() const { return dir_.filePath(QStringLiteral("preferences.json")); }
  QString path() const { return dir_.path(); }
  // A session against a server at baseUrl, storing into this sandbox.
  // The client waits as long as the app's; a test that means a call to time out shortens it for that call.
  std::unique_ptr<AuthService> auth(const QString& baseUrl, int timeoutMs = ApiClient::kDefaultTimeoutMs) const;
  QByteArray prefsFileBytes() const;

 private:
  QTemporaryDir dir_;
};

// The environment of a launcher started as a new user whose home is `home`: empty store, headless
// unless a display was asked for, leaving after its first frame.
QProcessEnvironment launcherEnvironment(const QString& home);

}  // namespace testenv
