/*
 * Builds frameless scroll areas that own the content handed to them and resize it with the
 * viewport, centres a box in a column, and empties layouts down through their nested ones.
 */
#include "ui/containers.h"

#include "theme/app_theme.h"

#include <QBoxLayout>
#include <QLayout>
#include <QScrollArea>
#include <QWidget>

QScrollArea* verticalScroll(QWidget* content, QWidget* parent) {
  auto* scroll = new QScrollArea(parent);
  scroll->setWidget(content);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setFrameShape(QFrame::NoFrame);
  return scroll;
}

QScrollArea* sidewaysStrip(QWidget* content, QWidget* parent) {
  auto* scroll = new QScrollArea(parent);
  scroll->setProperty("role", QStringLiteral("strip"));
  scroll->setWidget(content);
  // On whatever ground it stands: the scroll area fills its content with the window's colour.
  content->setAutoFillBackground(false);
  scroll->viewport()->setAutoFillBackground(false);
  scroll->setWidgetResizable(true);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setFixedHeight(content->sizeHint().height() + AppTheme::Space::md);
  return scroll;
}

void addCentred(QBoxLayout* column, QWidget* box) {
  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  row->addStretch(1);
  // At 1000 to 1 the box takes nearly all the width until it reaches its maximum; the stretches
  // share the rest. In 1000 pixels a box limited to 600 leaves 200 on each side.
  row->addWidget(box, 1000);
  row->addStretch(1);
  column->addLayout(row);
}

void clearLayout(QLayout* layout) {
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      w->hide();
      w->deleteLater();
    } else if (QLayout* child = item->layout()) {
      clearLayout(child);
    }
    // A nested layout is its own item, so this frees it once emptied; a widget's item goes without
    // its widget.
    delete item;
  }
}
