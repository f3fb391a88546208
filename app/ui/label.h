// Labels for texts the system or a user wrote: always plain text, never rich text.
#pragma once

#include <QString>

class QLabel;
class QWidget;

// A plain-text label; a role ("secondary", "error", ...) picks its look from the style sheet.
QLabel* plainLabel(const QString& text, QWidget* parent = nullptr, const QString& role = {});
