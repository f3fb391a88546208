// Short notices at the bottom centre of the window.
#pragma once

#include <QString>

class QWidget;

namespace SnackBar {

inline constexpr int kDurationMs = 4000;

// Shows text over the window of anyWidgetInWindow for durationMs; a new one replaces the old.
void show(QWidget* anyWidgetInWindow, const QString& text, int durationMs = kDurationMs);
// The text of the snack bar showing in that window, or "" when none shows.
QString currentText(QWidget* anyWidgetInWindow);

}  // namespace SnackBar
