#include "support/test_env.h"

#include "services/token_protection.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QWidget>

namespace testenv {

Sandbox::Sandbox() { TokenProtection::setKeyFilePath(dir_.filePath(QStringLiteral("token.key"))); }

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

void shot(QWidget* widget, const QString& name) {
  const QString dir = qEnvironmentVariable("TENVALO_SHOTS_DIR");
  if (dir.isEmpty() || !widget) return;
  QDir().mkpath(dir);
  widget->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

}  // namespace testenv
