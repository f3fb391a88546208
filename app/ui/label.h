// Labels for texts the system or a user wrote: always plain text, never rich text.
#pragma once

#include <QString>

class QColor;
class QLabel;
class QWidget;

// A plain-text label; a role ("secondary", "error", ...) picks its look from the style sheet.
QLabel* plainLabel(const QString& text, QWidget* parent = nullptr, const QString& role = {});
// The title of a page or of a section on it, bold in the type scale's title step (named "pageTitle").
QLabel* headingLabel(const QString& text, QWidget* parent = nullptr);
// One icon of the icon font, drawn in a colour; presses go through it to what is under it.
QLabel* iconLabel(const QString& name, const QColor& color, int size, QWidget* parent = nullptr);
