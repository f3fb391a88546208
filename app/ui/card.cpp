/*
 * Builds the frames whose look the style sheet picks by their role property.
 */
#include "ui/card.h"

#include <QFrame>

QFrame* makeCard(QWidget* parent) {
  auto* card = new QFrame(parent);
  card->setProperty("role", QStringLiteral("card"));
  card->setAttribute(Qt::WA_StyledBackground);
  return card;
}

QFrame* makeDivider(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setProperty("role", QStringLiteral("divider"));
  // Only the width follows the layout.
  line->setFixedHeight(1);
  return line;
}
