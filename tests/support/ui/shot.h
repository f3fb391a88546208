// Screens rendered to PNG for a look by eye, written only when a shots folder is asked for
// (TENVALO_SHOTS_DIR, set by the build's TENVALO_SHOTS option); assertions never depend on it.
#pragma once

#include <QString>

class QWidget;

namespace testenv {

// Renders a widget into $TENVALO_SHOTS_DIR/<name>.png; nothing when unset.
void shot(QWidget* widget, const QString& name);

}  // namespace testenv
