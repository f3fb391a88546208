// Awaiting a dialog from a coroutine without a nested event loop.
#pragma once

#include <QCoro/QCoroTask>

class QDialog;

// Opens the dialog window-modal (open()) and resumes with its result when it finishes.
// A dialog destroyed before it finished counts as rejected. The caller guards its own view.
QCoro::Task<int> openModal(QDialog* dialog);
// The same for a dialog made for one showing: it is deleted once finished, and the result is
// whether it was accepted.
QCoro::Task<bool> openModalOnce(QDialog* dialog);

// Opens the dialog over a dimming cover on its parent's window; a press on the cover rejects the
// dialog, so a click outside closes it without an answer.
QCoro::Task<int> openDismissible(QDialog* dialog);

// Sizes a large dialog to its window: `width` wide and `heightShare` of the window's height, less a
// margin on a small window, centred over it.
void fitToWindow(QDialog* dialog, int width, double heightShare);

// Resumes with the dialog's result once it finishes (or is destroyed: rejected); shows nothing.
QCoro::Task<int> dialogFinished(QDialog* dialog);
