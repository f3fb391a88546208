#include "support/test_env.h"

#include "core/async.h"
#include "services/api_exception.h"
#include "services/token_protection.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QTest>
#include <QTcpServer>

namespace testenv {

quint16 closedPort() {
  QTcpServer probe;
  probe.listen(QHostAddress::LocalHost, 0);
  return probe.serverPort();
}

void failOnSwallowedErrors() {
  setDetachedFailureHandler([](std::exception_ptr failure) {
    QByteArray what = "unknown";
    try {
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
  if (!QTest::qWaitFor([] { return runningDetached() == 0; }, timeoutMs))
    qWarning("%d detached coroutines still running", runningDetached());
}

Sandbox::Sandbox() {
  failOnSwallowedErrors();
  TokenProtection::setKeyFilePath(dir_.filePath(QStringLiteral("token.key")));
}

std::unique_ptr<AuthService> Sandbox::auth(const QString& baseUrl, int timeoutMs) const {
  return std::make_unique<AuthService>(preferences(), baseUrl, timeoutMs);
}

QByteArray Sandbox::prefsFileBytes() const {
  QFile f(prefsPath());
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
