// Finding and showing widgets in view tests.
#pragma once

#include "support/test_env.h"
#include "tenvalo_app.h"

#include <QSize>
#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;

namespace testenv {

// Shows a view as a window of the given size and waits until it is on screen.
void showAt(QWidget* view, QSize size = {1280, 720});

// The child of root with that object name and type, or null.
template <typename T>
T* named(const QWidget* root, const char* name) {
  return root->findChild<T*>(QString::fromLatin1(name));
}

// Shown, and no widget that holds it (a scroll area's viewport, its window) cuts any of it off.
bool wholeInView(const QWidget* widget);

// A visible push button under root whose text is exactly text, or null.
QPushButton* buttonWithText(const QWidget* root, const QString& text);

// A wrapped label is as high as its lines need at its width (no line cut off), and has `lines` of
// them at least.
bool showsAllLines(const QLabel* label, int lines = 1);

// A spinner on screen under view, or a button showing that its action runs.
bool progressShown(const QWidget* view);

// Turns the mouse wheel one notch (down unless `up`) with the pointer over the middle of `over`,
// delivered as the window system delivers it: a turn the widget leaves goes on to its parents.
void turnWheel(QWidget* over, bool up = false);

// The value fields under root that a wheel turn could change: drop-downs, spin boxes, date and
// time editors, the visible ones only.
QList<QWidget*> valueFields(const QWidget* root);

// What root's value fields, line edits and text boxes show, one entry each, in a fixed order.
QStringList fieldValues(const QWidget* root);

// The app as a test holds it: before its views and session go, the calls they started have ended.
class AppUnderTest : public TenvaloApp {
 public:
  using TenvaloApp::TenvaloApp;
  ~AppUnderTest() override { settle(); }
};

}  // namespace testenv
