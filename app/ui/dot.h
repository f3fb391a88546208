// A small filled circle: the live mark of a chip, a legend's colour.
#pragma once

#include <QColor>
#include <QWidget>

class Dot : public QWidget {
  Q_OBJECT
 public:
  Dot(const QColor& color, int diameter, QWidget* parent = nullptr);
  QColor color() const { return color_; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QColor color_;
};
