#include "ui/page_stack.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace {

constexpr const char* kPushedProperty = "tenvaloPushedPage";

// Keeps a pushed page over the whole window and gives the focus back when it goes.
class PageCover : public QObject {
 public:
  PageCover(QWidget* host, QWidget* page) : QObject(page), host_(host), page_(page), focus_(host->focusWidget()) {
    host->installEventFilter(this);
  }
  ~PageCover() override {
    if (host_) host_->removeEventFilter(this);
    if (focus_) focus_->setFocus(Qt::OtherFocusReason);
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

void push(QWidget* anyWidgetInWindow, QWidget* page) {
  if (!anyWidgetInWindow || !page) return;
  QWidget* host = anyWidgetInWindow->window();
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

QWidget* top(QWidget* anyWidgetInWindow) {
  if (!anyWidgetInWindow) return nullptr;
  const QWidget* host = anyWidgetInWindow->window();
  const QObjectList& children = host->children();
  // Children are kept in stacking order: the last pushed page that still shows is on top.
  for (auto it = children.crbegin(); it != children.crend(); ++it) {
    auto* w = qobject_cast<QWidget*>(*it);
    if (w && w->property(kPushedProperty).toBool() && !w->isHidden()) return w;
  }
  return nullptr;
}

}  // namespace PageStack
