#include "ui/label.h"

#include <QLabel>

QLabel* plainLabel(const QString& text, QWidget* parent, const QString& role) {
  auto* label = new QLabel(parent);
  label->setTextFormat(Qt::PlainText);
  label->setText(text);
  if (!role.isEmpty()) label->setProperty("role", role);
  return label;
}
