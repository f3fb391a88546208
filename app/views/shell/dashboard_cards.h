// The home page's figure cards and quick-action tiles, and the rows that place them by their width.
#pragma once

#include "core/shell/dashboard_state.h"

#include <QAbstractButton>
#include <QColor>
#include <QFrame>
#include <QList>
#include <QWidget>

#include <functional>

class QLabel;
class QToolButton;

// A day figure on a ground that runs from the accent (top left) to the accent at 82 % (bottom
// right): title at the top left, icon at the top right (a button when it has an action), value below.
class GradientStat : public QWidget {
  Q_OBJECT
 public:
  GradientStat(const QString& title, const QString& icon, const QColor& accent, std::function<void()> onIcon = {},
               QWidget* parent = nullptr);

  void setValue(const QString& value);
  void setIcon(const QString& icon);
  QString title() const;
  QString value() const;
  // The icon's button; null for a card without an action.
  QToolButton* iconButton() const { return iconButton_; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QColor accent_;
  QLabel* title_;
  QLabel* value_;
  QLabel* icon_ = nullptr;
  QToolButton* iconButton_ = nullptr;
};

// The white card of the coming online payment; it does nothing.
class PaytrCard : public QFrame {
  Q_OBJECT
 public:
  explicit PaytrCard(QWidget* parent = nullptr);
};

// A small white figure card: the icon in a light-blue circle, the title in grey, the value below.
class MiniStat : public QFrame {
  Q_OBJECT
 public:
  MiniStat(const QString& title, const QString& icon, QWidget* parent = nullptr);
  void setValue(const QString& value);
  QString title() const;
  QString value() const;

 private:
  QLabel* title_;
  QLabel* value_;
};

// A 92-pixel tile: the icon in a circle tinted with the accent, the two-line label centred under it.
class QuickAction : public QAbstractButton {
  Q_OBJECT
 public:
  static constexpr int kWidth = 92;
  QuickAction(const QString& icon, const QString& label, const QColor& accent, QWidget* parent = nullptr);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QString icon_;
  QColor accent_;
};

// Places its cards at the rectangles `place` gives for its width; its height follows the width.
class CardRow : public QWidget {
  Q_OBJECT
 public:
  // Rectangles for every card, and the height they take, for a width.
  using Placement = std::function<Dashboard::CardPlacement(int width)>;
  CardRow(Placement place, QWidget* parent = nullptr);
  void addCard(QWidget* card);
  const QList<QWidget*>& cards() const { return cards_; }

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void place();
  Placement placement_;
  QList<QWidget*> cards_;
};
