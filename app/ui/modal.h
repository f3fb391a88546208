// Awaiting a dialog from a coroutine without a nested event loop.
#pragma once

#include <QRect>
#include <QSize>

#include <QCoro/QCoroTask>

#include <functional>

class QDialog;
class QWidget;

// Opens the dialog window-modal (open()) and resumes with its result when it finishes.
// A dialog destroyed before it finished counts as rejected. The caller guards its own view.
QCoro::Task<int> openModal(QDialog* dialog);
// The same for a dialog made for one showing: it is deleted once finished, and the result is
// whether it was accepted.
QCoro::Task<bool> openModalOnce(QDialog* dialog);

// Opens the dialog over a dimming cover on its parent's window; a press on the cover rejects the
// dialog, so a click outside closes it without an answer.
QCoro::Task<int> openDismissible(QDialog* dialog);

// How a large dialog sits over its window: at most maxWidth wide and heightShare of the window's
// height, kept `keep` from the window's sides (left, right) and from its top and bottom, never
// smaller than `least`, centred. Only as tall as its content unless fillHeight.
struct WindowFit {
  int maxWidth;
  double heightShare;
  QSize keep;
  bool fillHeight = false;
  QSize least = QSize(320, 240);
};

// The dialog's rectangle in the coordinates of a window of `area`. contentHeight gives the
// content's height at a width; without it the dialog fills its share.
QRect fittedRect(const WindowFit& fit, QSize area, const std::function<int(int)>& contentHeight = {});

// Sizes the dialog by fit to its parent's window and centres it there; without a parent the
// screen's free area stands in and the dialog stays where it is. Returns fittedRect's rectangle.
QRect fitToWindow(QDialog* dialog, const WindowFit& fit, const std::function<int(int)>& contentHeight = {});
// A long form: `width` wide and heightShare of the window's height, 40 from its sides and 24 from
// its top and bottom, at least 320 each way.
QRect fitToWindow(QDialog* dialog, int width, double heightShare);

// Resumes with the dialog's result once it finishes (or is destroyed: rejected); shows nothing.
QCoro::Task<int> dialogFinished(QDialog* dialog);

// A window drawn with rounded corners keeps that shape also on a desktop that does not compose
// translucent windows (there its corners would show black): what it covers follows its outline,
// at every size.
void keepRoundedShape(QWidget* window, int radius);
