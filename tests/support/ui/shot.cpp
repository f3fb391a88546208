#include "support/ui/shot.h"

#include <QDir>
#include <QWidget>

namespace testenv {

void shot(QWidget* widget, const QString& name) {
  const QString dir = qEnvironmentVariable("TENVALO_SHOTS_DIR");
  if (dir.isEmpty() || !widget) return;
  QDir().mkpath(dir);
  widget->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

}  // namespace testenv
