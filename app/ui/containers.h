// Containers pages share: scroll areas over a column or a sideways strip, and emptying a layout.
#pragma once

class QBoxLayout;
class QLayout;
class QScrollArea;
class QWidget;

// A frameless scroll area that keeps its content as wide as itself and scrolls it up and down.
QScrollArea* verticalScroll(QWidget* content, QWidget* parent = nullptr);
// A frameless strip that scrolls its content sideways when it is too narrow for it; as high as the
// content and room for the scroll bar below it.
QScrollArea* sidewaysStrip(QWidget* content, QWidget* parent = nullptr);

// Adds a box of limited width centred across a column. A wrapped text in it gets the lines it needs
// at the box's own width (an item added with a centring alignment is measured at the column's).
void addCentred(QBoxLayout* column, QWidget* box);

// Takes every item out of the layout; its widgets are hidden and deleted later (a press that led
// here may have come from one of them).
void clearLayout(QLayout* layout);
