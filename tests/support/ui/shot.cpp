#include "support/ui/shot.h"

#include <QCoreApplication>
#include <QDir>
#include <QWidget>

namespace testenv {

void shot(QWidget* widget, const QString& name) {
  const QString dir = qEnvironmentVariable("TENVALO_SHOTS_DIR");
  if (dir.isEmpty() || !widget) return;
  // Pending layouts and repositions first, so the picture shows the settled screen.
  QCoreApplication::sendPostedEvents();
  QDir().mkpath(dir);
  widget->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

}  // namespace testenv
