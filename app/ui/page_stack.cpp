#include "ui/page_stack.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace {

constexpr const char* kPushedProperty = "tenvaloPushedPage";
constexpr const char* kHostProperty = "tenvaloPageHost";

QWidget* hostOf(QWidget* widget) {
  for (QWidget* w = widget; w; w = w->parentWidget()) {
    if (w->property(kHostProperty).toBool()) return w;
    if (w->isWindow()) return w;
  }
  return nullptr;
}

QList<QWidget*> pushedPages(QWidget* host) {
  QList<QWidget*> pages;
  for (QObject* child : host->children()) {
    auto* w = qobject_cast<QWidget*>(child);
    if (w && w->property(kPushedProperty).toBool() && !w->isHidden()) pages.append(w);
  }
  return pages;  // in stacking order
}

// Keeps a pushed page over the whole window and gives the focus back when it goes.
class PageCover : public QObject {
 public:
  PageCover(QWidget* host, QWidget* page) : QObject(page), host_(host), page_(page), focus_(host->focusWidget()) {
    host->installEventFilter(this);
  }
  ~PageCover() override {
    if (host_) host_->removeEventFilter(this);
    // Not into a view that went away with the page (the lock).
    if (focus_ && focus_->isVisible()) focus_->setFocus(Qt::OtherFocusReason);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == host_ && event->type() == QEvent::Resize && page_) page_->setGeometry(host_->rect());
    return false;
  }

 private:
  QPointer<QWidget> host_;
  QPointer<QWidget> page_;
  QPointer<QWidget> focus_;
};

}  // namespace

namespace PageStack {

void setHost(QWidget* view) {
  if (view) view->setProperty(kHostProperty, true);
}

void push(QWidget* anyWidget, QWidget* page) {
  if (!anyWidget || !page) return;
  QWidget* host = hostOf(anyWidget);
  page->setParent(host);
  page->setProperty(kPushedProperty, true);
  page->setAttribute(Qt::WA_DeleteOnClose);
  // The view under the page must not show through.
  page->setAttribute(Qt::WA_StyledBackground);
  page->setAutoFillBackground(true);
  new PageCover(host, page);
  page->setGeometry(host->rect());
  page->show();
  page->raise();
  page->setFocus(Qt::OtherFocusReason);
}

void pop(QWidget* page) {
  if (page) page->close();
}

void popAll(QWidget* anyWidget) {
  if (!anyWidget) return;
  const QList<QWidget*> pages = pushedPages(hostOf(anyWidget));
  for (auto it = pages.crbegin(); it != pages.crend(); ++it) (*it)->close();
}

QWidget* top(QWidget* anyWidget) {
  if (!anyWidget) return nullptr;
  // Children are kept in stacking order: the last pushed page that still shows is on top.
  const QList<QWidget*> pages = pushedPages(hostOf(anyWidget));
  return pages.isEmpty() ? nullptr : pages.last();
}

}  // namespace PageStack
