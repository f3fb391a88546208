#include "support/test_env.h"

#include "services/token_protection.h"

#include <QDir>
#include <QFile>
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

void shot(QWidget* widget, const QString& name) {
  const QString dir = qEnvironmentVariable("TENVALO_SHOTS_DIR");
  if (dir.isEmpty() || !widget) return;
  QDir().mkpath(dir);
  widget->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

}  // namespace testenv
