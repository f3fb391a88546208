// The frame of a page: the header buttons ("Geri Dön" first), then a card whose title row holds
// the title and the page's tools (filters, a search field, chips), and one content area under it.
#pragma once

#include "ui/buttons.h"  // ButtonTone

#include <QString>
#include <QWidget>

#include <functional>

class FlowLayout;
class QFrame;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

// A page of several cards: the page ground, "Geri Dön" at the left (calling onBack) and the column
// the cards go in under it.
QVBoxLayout* cardsPage(QWidget* page, std::function<void()> onBack);

class PageScaffold : public QWidget {
  Q_OBJECT
 public:
  explicit PageScaffold(const QString& title, QWidget* parent = nullptr);

  // "Geri Dön", the first header button; a press calls onBack when there is one.
  QPushButton* addBackButton(std::function<void()> onBack);
  // A further header button, tinted in its tone, after the ones before it.
  QPushButton* addHeaderButton(const QString& label, const QString& icon, ButtonTone tone);
  // Right after the title (a count).
  void addBesideTitle(QWidget* widget);
  // A strip between the header buttons and the card (a notice), in order.
  void addAboveCard(QWidget* strip);
  // At the end of the title row, in order.
  void addTool(QWidget* tool);
  // A thin line under the title row.
  void addDivider();
  // The one content area; it takes the card's spare height.
  void setContent(QWidget* content);

  QLabel* titleLabel() const { return title_; }
  QFrame* card() const { return card_; }

 private:
  QVBoxLayout* page_;
  FlowLayout* header_;
  QFrame* card_;
  QVBoxLayout* column_;
  QHBoxLayout* titleRow_;
  QLabel* title_;
  int besideTitle_ = 1;  // where the next widget beside the title goes in the title row
};
