// Pages shown over the whole window content (above the shell), each until it closes itself.
#pragma once

class QWidget;

namespace PageStack {

// Shows page over everything in the window of anyWidgetInWindow, following the window's size.
// The window takes the page; closing it (pop or the page's own close()) deletes it, and the view
// under it shows again as it was, with its keyboard focus back.
void push(QWidget* anyWidgetInWindow, QWidget* page);
void pop(QWidget* page);
// The page on top in that window, or null when none is pushed.
QWidget* top(QWidget* anyWidgetInWindow);

}  // namespace PageStack
