/*
 * Judges widgets by what a user would see: visible, not cut off, busy, and with which text. The
 * finders walk all descendants of a root, and most go by isVisible(), so the view has to be shown
 * first, as showAt() does.
 */
#include "support/ui/widgets.h"

#include "ui/buttons.h"
#include "ui/spinner.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCoreApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpontaneKeyEvent>
#include <QTest>
#include <QTextEdit>
#include <QWheelEvent>

namespace testenv {

void showAt(QWidget* view, QSize size) {
  view->resize(size);
  view->show();
  if (!QTest::qWaitForWindowExposed(view)) qFatal("view not shown");
}

bool wholeInView(const QWidget* widget) {
  if (!widget || !widget->isVisible()) return false;
  const QWidget* window = widget->window();
  // Everything is compared in window coordinates. A widget 100 high at y 680 ends at 780 and so
  // fails in a window 720 high. A widget that is its own window skips the loop and passes.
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
  // Pending layout requests are carried out first, or the height read would be an old one. With
  // lines = 2 and a line spacing of 16, at least 32 is asked for even if the text fits on one
  // line.
  QCoreApplication::sendPostedEvents();
  const int needed = label->heightForWidth(label->width());
  return label->height() >= qMax(needed, lines * label->fontMetrics().lineSpacing());
}

bool progressShown(const QWidget* view) {
  for (const Spinner* spinner : view->findChildren<Spinner*>())
    if (spinner->isVisible()) return true;
  for (const BusyButton* button : view->findChildren<BusyButton*>())
    if (button->isVisible() && button->isBusy()) return true;
  return false;
}

void turnWheel(QWidget* over, bool up) {
  const QPointF local = QRectF(over->rect()).center();
  // Qt counts wheel turns in eighths of a degree, so a notch of 15 degrees is 120, positive when
  // turned up.
  QWheelEvent turn(local, over->mapToGlobal(local), QPoint(), QPoint(0, up ? 120 : -120), Qt::NoButton,
                   Qt::NoModifier, Qt::NoScrollPhase, false);
  // Only a turn from the window system goes on to the parents of a widget that leaves it; sendEvent
  // would mark it the program's own.
  QSpontaneKeyEvent::setSpontaneous(&turn);
  QApplication::instance()->notify(over, &turn);
}

// Date and time editors need no case of their own, as they derive from QAbstractSpinBox.
QList<QWidget*> valueFields(const QWidget* root) {
  QList<QWidget*> fields;
  for (QWidget* child : root->findChildren<QWidget*>()) {
    if (!child->isVisible()) continue;
    // A spin box's own line edit is part of it.
    if (qobject_cast<QComboBox*>(child) || qobject_cast<QAbstractSpinBox*>(child)) fields << child;
  }
  return fields;
}

// Hidden fields are listed too, unlike in valueFields(). A drop-down named city at index 2 gives
// "city=2:Ankara"; a spin box's inner line edit is a descendant and adds its own entry.
QStringList fieldValues(const QWidget* root) {
  QStringList values;
  for (QWidget* child : root->findChildren<QWidget*>()) {
    const QString name = child->objectName() + QLatin1Char('=');
    if (auto* combo = qobject_cast<QComboBox*>(child))
      values << name + QString::number(combo->currentIndex()) + QLatin1Char(':') + combo->currentText();
    else if (auto* spin = qobject_cast<QAbstractSpinBox*>(child))
      values << name + spin->text();
    else if (auto* line = qobject_cast<QLineEdit*>(child))
      values << name + line->text();
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(child))
      values << name + plain->toPlainText();
    else if (auto* rich = qobject_cast<QTextEdit*>(child))
      values << name + rich->toPlainText();
  }
  return values;
}

}  // namespace testenv
