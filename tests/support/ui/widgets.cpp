#include "support/ui/widgets.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace testenv {

void showAt(QWidget* view, QSize size) {
  view->resize(size);
  view->show();
  if (!QTest::qWaitForWindowExposed(view)) qFatal("view not shown");
}

bool wholeInView(const QWidget* widget) {
  if (!widget || !widget->isVisible()) return false;
  const QWidget* window = widget->window();
  const QRect area(widget->mapTo(window, QPoint(0, 0)), widget->size());
  for (const QWidget* holder = widget; holder != window;) {
    holder = holder->parentWidget();
    if (!QRect(holder->mapTo(window, QPoint(0, 0)), holder->size()).contains(area)) return false;
  }
  return true;
}

QPushButton* buttonWithText(const QWidget* root, const QString& text) {
  for (QPushButton* b : root->findChildren<QPushButton*>())
    if (b->text() == text && b->isVisible()) return b;
  return nullptr;
}

bool showsAllLines(const QLabel* label, int lines) {
  if (!label || !label->isVisible()) return false;
  QCoreApplication::sendPostedEvents();
  const int needed = label->heightForWidth(label->width());
  return label->height() >= qMax(needed, lines * label->fontMetrics().lineSpacing());
}

}  // namespace testenv
