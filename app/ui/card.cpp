#include "ui/card.h"

#include <QFrame>

QFrame* makeCard(QWidget* parent) {
  auto* card = new QFrame(parent);
  card->setProperty("role", QStringLiteral("card"));
  card->setAttribute(Qt::WA_StyledBackground);
  return card;
}
