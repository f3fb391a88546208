/*
 * Gives a test its own session store and lets it wait for work in the background. Constructing a
 * Sandbox installs the handler for unhandled coroutine failures and moves the token key file into
 * its folder. The sessions that auth makes are noted in one list shared by all sandboxes, which
 * requestsAnswered goes through. settle waits for coroutines and requestsAnswered for network
 * replies; both only warn when time runs out, so the test carries on.
 */
#include "support/test_env.h"

#include "core/async.h"
#include "services/api_exception.h"
#include "services/token_protection.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QNetworkReply>
#include <QPointer>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QTest>
#include <QTcpServer>

#include <vector>

namespace testenv {

bool writeTree(const QString& dir, const QList<QPair<QString, QByteArray>>& files) {
  for (const auto& [rel, bytes] : files) {
    // For "a/b.txt" this makes "a"; for a bare "b.txt" the path is ".", the folder itself. Files
    // written before a failure stay.
    if (!QDir(dir).mkpath(QFileInfo(rel).path())) return false;
    QFile out(QDir(dir).filePath(rel));
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()) return false;
  }
  return true;
}

quint16 closedPort() {
  QTcpServer probe;
  probe.listen(QHostAddress::LocalHost, 0);
  // Port 0 lets the system pick a free port. The probe stops listening when it is destroyed on
  // return, which is what leaves the port closed.
  return probe.serverPort();
}

void failOnSwallowedErrors() {
  setDetachedFailureHandler([](std::exception_ptr failure) {
    QByteArray what = "unknown";
    try {
      // An exception_ptr can only be looked into by throwing it again. Anything that is neither of
      // the two caught types is reported as "unknown".
      std::rethrow_exception(failure);
    } catch (const ApiException& e) {
      what = "ApiException: " + e.message.toUtf8();
    } catch (const std::exception& e) {
      what = e.what();
    } catch (...) {
    }
    qFatal("a detached coroutine ended with an error it did not handle: %s", what.constData());
  });
}

void settle(int timeoutMs) {
  // qWaitFor runs the event loop while it waits, so the coroutines can receive their replies and
  // finish.
  if (!QTest::qWaitFor([] { return runningDetached() == 0; }, timeoutMs))
    qWarning("%d detached coroutines still running", runningDetached());
}

Sandbox::Sandbox() {
  failOnSwallowedErrors();
  TokenProtection::setKeyFilePath(dir_.filePath(QStringLiteral("token.key")));
}

namespace {
// The tests own the sessions. A QPointer turns null when its session is destroyed, so old entries
// may stay in the list and are skipped.
std::vector<QPointer<AuthService>>& sessions() {
  static std::vector<QPointer<AuthService>> made;
  return made;
}
}  // namespace

void requestsAnswered() {
  QCoreApplication::processEvents();  // what the last action posted starts first
  const auto underWay = [] {
    for (const QPointer<AuthService>& auth : sessions()) {
      if (!auth) continue;
      // A reply is a child of the access manager that made it, so a recursive search from the
      // client finds it. Finished replies can linger there until deleted, hence the isRunning
      // check.
      for (const QNetworkReply* reply : auth->client().findChildren<QNetworkReply*>())
        if (reply->isRunning()) return true;
    }
    return false;
  };
  if (!QTest::qWaitFor([&] { return !underWay(); }, waitLimitMs)) qWarning("requests still under way");
}

std::unique_ptr<AuthService> Sandbox::auth(const QString& baseUrl, int timeoutMs) const {
  auto made = std::make_unique<AuthService>(preferences(), baseUrl, timeoutMs);
  sessions().emplace_back(made.get());
  return made;
}

QByteArray Sandbox::prefsFileBytes() const {
  QFile f(prefsPath());
  // A missing file and an empty one both give empty bytes.
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QProcessEnvironment launcherEnvironment(const QString& home) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("HOME", home);
  env.insert("XDG_DATA_HOME", home + "/data");
  env.insert("XDG_CONFIG_HOME", home + "/config");
  env.insert("TENVALO_EXIT_AFTER_FIRST_FRAME", "1");
  if (!env.contains("QT_QPA_PLATFORM")) env.insert("QT_QPA_PLATFORM", "offscreen");
  return env;
}

}  // namespace testenv
