// The calendar block's tooltip: a dark box with 8-pixel corners holding plain lines of 12-pixel
// text, 1.35 lines apart. Painted here, as the app-wide tooltip has other corners, size and spacing.
#pragma once

#include <QStringList>
#include <QWidget>

class QTimer;

class BlockTooltip : public QWidget {
  Q_OBJECT
 public:
  // Lives as long as its owner and follows it out of sight.
  explicit BlockTooltip(QWidget* owner);

  // Shows the lines (plain text, never markup) near a point of the screen for showMs.
  void showText(const QString& text, const QPoint& globalPos, int showMs);
  QString text() const { return text_; }

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  // The lines as drawn: each of the text's lines, wrapped at the box's widest.
  QStringList visualLines() const;

  QString text_;
  QTimer* hideTimer_;
};
