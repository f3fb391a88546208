/*
 * Lets coroutines open a dialog and wait for its result, and sizes, places and shapes dialog
 * windows. The open functions all wait through dialogFinished(), whose awaiter turns the dialog's
 * finished or destroyed signal into one int. They start that wait before showing the dialog. The
 * fitting functions compute a rectangle first and then apply it to the dialog.
 */
#include "ui/modal.h"

#include "theme/app_theme.h"

#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QRegion>
#include <QScreen>
#include <QWidget>

#include <coroutine>
#include <memory>

namespace {

// Resumes the awaiting coroutine once, from the event loop, so that the dialog's own
// done()/destructor has returned before the caller may delete it.
class DialogAwaiter {
 public:
  explicit DialogAwaiter(QDialog* dialog) : dialog_(dialog), state_(std::make_shared<State>()) {}

  // With a null dialog nothing suspends, and the result keeps its initial Rejected.
  bool await_ready() const noexcept { return !dialog_; }

  void await_suspend(std::coroutine_handle<> handle) {
    state_->handle = handle;
    auto finish = [state = state_](int result) {
      // A dialog that finishes is usually destroyed later, and resuming a coroutine twice is
      // undefined, so the first signal wins. After an accept the result stays Accepted whatever
      // happens to the dialog next.
      if (state->fired) return;
      state->fired = true;
      state->result = result;
      QObject::disconnect(state->onFinished);
      QObject::disconnect(state->onDestroyed);
      QMetaObject::invokeMethod(
          qApp, [h = state->handle] { h.resume(); }, Qt::QueuedConnection);
    };
    // qApp is the context of both connections and of the queued call, so the resume still arrives
    // when the dialog is already gone.
    state_->onFinished = QObject::connect(dialog_, &QDialog::finished, qApp, finish);
    state_->onDestroyed = QObject::connect(dialog_, &QObject::destroyed, qApp, [finish] { finish(QDialog::Rejected); });
  }

  int await_resume() const noexcept { return state_->result; }

 private:
  struct State {
    std::coroutine_handle<> handle;
    QMetaObject::Connection onFinished;
    QMetaObject::Connection onDestroyed;
    bool fired = false;
    int result = QDialog::Rejected;
  };

  QPointer<QDialog> dialog_;
  std::shared_ptr<State> state_;
};

// Dims the window under a dialog; a press on it dismisses the dialog.
// A window-modal dialog would swallow clicks outside it, so the dialog is non-modal and
// this cover keeps the page from being used meanwhile.
class Barrier : public QWidget {
 public:
  Barrier(QWidget* window, QDialog* dialog) : QWidget(window), dialog_(dialog) {
    setObjectName(QStringLiteral("dismissCover"));
    // The filter lets the cover follow the window's size; it returns false, so the window still
    // handles its own events.
    window->installEventFilter(this);
    setGeometry(window->rect());
    raise();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == parentWidget() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    return false;
  }
  void mousePressEvent(QMouseEvent* event) override {
    event->accept();
    // Only the dialog is closed here; the cover is deleted by openDismissible() once the wait has
    // ended.
    if (dialog_) dialog_->reject();
  }
  void paintEvent(QPaintEvent*) override {
    // Dark enough to mark the page as out of reach.
    QPainter(this).fillRect(rect(), AppTheme::light().scrim);
  }

 private:
  QPointer<QDialog> dialog_;
};

}  // namespace

QCoro::Task<int> dialogFinished(QDialog* dialog) { co_return co_await DialogAwaiter(dialog); }

QCoro::Task<int> openModal(QDialog* dialog) {
  if (!dialog) co_return QDialog::Rejected;
  // Tasks start eagerly: the awaiter is connected before the dialog can finish.
  auto finished = dialogFinished(dialog);
  // open() makes the dialog window-modal and returns at once, so no nested event loop runs.
  dialog->open();
  co_return co_await std::move(finished);
}

QCoro::Task<bool> openModalOnce(QDialog* dialog) {
  const QPointer<QDialog> held(dialog);
  const int result = co_await openModal(dialog);
  // The caller must not use the dialog after this; held is null if it was destroyed during the
  // wait.
  if (held) held->deleteLater();
  co_return result == QDialog::Accepted;
}

QCoro::Task<int> openDismissible(QDialog* dialog) {
  if (!dialog) co_return QDialog::Rejected;
  // The cover is a child of the window and may be destroyed with it during the wait; the pointer
  // is then null and the delete below does nothing.
  QPointer<Barrier> barrier;
  if (QWidget* parent = dialog->parentWidget()) {
    barrier = new Barrier(parent->window(), dialog);
    barrier->show();
  }
  auto finished = dialogFinished(dialog);
  dialog->setWindowModality(Qt::NonModal);
  dialog->show();
  dialog->raise();
  dialog->activateWindow();
  const int result = co_await std::move(finished);
  delete barrier.data();
  co_return result;
}

// The least size wins over every limit. With maxWidth 600, heightShare 0.5, keep 40 by 24, least
// 320 by 320 and fillHeight, an area of 1280 by 720 gives 600 by 360 at (340, 180). In an area 300
// wide the width is 320 and x is -10.
QRect fittedRect(const WindowFit& fit, QSize area, const std::function<int(int)>& contentHeight) {
  const int width = qMax(fit.least.width(), qMin(fit.maxWidth, area.width() - 2 * fit.keep.width()));
  const int most =
      qMax(fit.least.height(), qMin(int(area.height() * fit.heightShare), area.height() - 2 * fit.keep.height()));
  const int height = fit.fillHeight || !contentHeight ? most : qMin(most, contentHeight(width));
  return {(area.width() - width) / 2, (area.height() - height) / 2, width, height};
}

QRect fitToWindow(QDialog* dialog, const WindowFit& fit, const std::function<int(int)>& contentHeight) {
  const QWidget* window = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
  const QScreen* screen = dialog->screen();
  const QSize area = window ? window->size() : screen ? screen->availableSize() : QSize(1280, 720);
  const QRect placed = fittedRect(fit, area, contentHeight);
  dialog->resize(placed.size());
  // The rectangle is relative to the parent's window, while a dialog moves in screen coordinates.
  // Without a parent only the size is applied.
  if (window) dialog->move(window->mapToGlobal(placed.topLeft()));
  return placed;
}

QRect fitToWindow(QDialog* dialog, int width, double heightShare) {
  return fitToWindow(dialog, {.maxWidth = width, .heightShare = heightShare, .keep = {40, 24}, .fillHeight = true,
                              .least = {320, 320}});
}

namespace {

// Sets the window's mask to its rounded outline whenever its size changes.
class RoundedShape : public QObject {
 public:
  // The window owns this object, so it lives as long as the window. The first mask is set at once
  // because the filter sees only later resizes.
  RoundedShape(QWidget* window, int radius) : QObject(window), window_(window), radius_(radius) {
    window->installEventFilter(this);
    apply();
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == window_ && event->type() == QEvent::Resize) apply();
    return false;
  }

 private:
  void apply() {
    QPainterPath outline;
    outline.addRoundedRect(QRectF(window_->rect()), radius_, radius_);
    window_->setMask(QRegion(outline.toFillPolygon().toPolygon()));
  }
  QWidget* window_;
  int radius_;
};

}  // namespace

void keepRoundedShape(QWidget* window, int radius) { new RoundedShape(window, radius); }
