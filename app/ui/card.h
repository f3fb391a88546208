// The white, bordered card that forms and lists sit on.
#pragma once

class QFrame;
class QWidget;

// White, 12 px corners, 1 px line border (style sheet role "card").
QFrame* makeCard(QWidget* parent = nullptr);
// A thin line between rows or parts of a card.
QFrame* makeDivider(QWidget* parent = nullptr);
