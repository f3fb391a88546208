/*
 * Draws a 270-degree arc that turns while the widget is visible. The timer runs only between the
 * show and hide events, and each tick moves angle_, which paintEvent() reads at the next repaint.
 */
#include "ui/spinner.h"

#include "theme/app_theme.h"

#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

Spinner::Spinner(QWidget* parent, int size, QColor color)
    : QWidget(parent),
      size_(size),
      color_(color.isValid() ? color : AppTheme::light().primary),
      timer_(new QTimer(this)) {
  setFixedSize(size, size);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  timer_->setInterval(16);
  connect(timer_, &QTimer::timeout, this, [this] {
    // 8 degrees every 16 ms make a full turn in 45 ticks, about 0.72 seconds.
    angle_ = (angle_ + 8) % 360;
    update();
  });
}

void Spinner::setColor(const QColor& color) {
  color_ = color;
  update();
}

void Spinner::showEvent(QShowEvent*) { timer_->start(); }
void Spinner::hideEvent(QHideEvent*) { timer_->stop(); }

void Spinner::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const qreal stroke = qMax(2.0, size_ / 10.0);
  QPen pen(color_, stroke);
  pen.setCapStyle(Qt::RoundCap);
  p.setPen(pen);
  // The pen is centred on the path, so the arc is inset to keep its outer half inside the widget.
  const QRectF r = QRectF(rect()).adjusted(stroke, stroke, -stroke, -stroke);
  // drawArc() counts sixteenths of a degree anticlockwise; the minus sign turns the arc clockwise.
  p.drawArc(r, -angle_ * 16, 270 * 16);
}

QWidget* makeCentredSpinner(QWidget* parent, int size) {
  auto* page = new QWidget(parent);
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(new Spinner(page, size), 0, Qt::AlignCenter);
  return page;
}
