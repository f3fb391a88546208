// Pages shown over a whole host view (the shell, or else the window), each until it closes itself.
#pragma once

class QWidget;

namespace PageStack {

// Makes view the host of the pages pushed from inside it: they are its children, so they go with
// it (the shell: a sign-out takes them along).
void setHost(QWidget* view);

// Shows page over all of the host of anyWidget (its nearest host, else its window), following the
// host's size. The host takes the page; closing it (pop or the page's own close()) deletes it, and
// the view under it shows again as it was, with its keyboard focus back.
void push(QWidget* anyWidget, QWidget* page);
void pop(QWidget* page);
// Closes every page pushed over the host of anyWidget (the lock hides what was open).
void popAll(QWidget* anyWidget);
// The page on top in that host, or null when none is pushed.
QWidget* top(QWidget* anyWidget);

}  // namespace PageStack
