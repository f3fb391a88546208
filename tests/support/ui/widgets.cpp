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
