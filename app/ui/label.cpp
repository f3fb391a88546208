/*
 * Builds text and icon labels; a heading is a plain label with a name and font added, so it treats
 * its text the same way.
 */
#include "ui/label.h"

#include "theme/app_theme.h"

#include <QLabel>

QLabel* plainLabel(const QString& text, QWidget* parent, const QString& role) {
  auto* label = new QLabel(parent);
  // By default QLabel guesses the format, and a text holding tags would be rendered instead of
  // shown as typed.
  label->setTextFormat(Qt::PlainText);
  label->setText(text);
  if (!role.isEmpty()) label->setProperty("role", role);
  return label;
}

QLabel* headingLabel(const QString& text, QWidget* parent) {
  QLabel* label = plainLabel(text, parent);
  label->setObjectName(QStringLiteral("pageTitle"));
  label->setFont(AppTheme::font(AppTheme::Type::title, QFont::Bold));
  return label;
}

QLabel* iconLabel(const QString& name, const QColor& color, int size, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setPixmap(AppTheme::iconPixmap(name, color, size, 2.0));
  label->setFixedSize(size, size);
  label->setAttribute(Qt::WA_TransparentForMouseEvents);
  return label;
}
