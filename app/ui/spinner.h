// An indeterminate progress indicator: a turning arc.
#pragma once

#include <QColor>
#include <QWidget>

class QTimer;

class Spinner : public QWidget {
  Q_OBJECT
 public:
  explicit Spinner(QWidget* parent = nullptr, int size = 20, QColor color = QColor());
  QSize sizeHint() const override { return {size_, size_}; }
  void setColor(const QColor& color);

 protected:
  void paintEvent(QPaintEvent*) override;
  void showEvent(QShowEvent*) override;
  void hideEvent(QHideEvent*) override;

 private:
  int size_;
  QColor color_;
  int angle_ = 0;
  QTimer* timer_;
};

// A page-filling view with a spinner in its middle, for content that is still loading.
QWidget* makeCentredSpinner(QWidget* parent = nullptr, int size = 32);
