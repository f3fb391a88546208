/*
 * Ties the engine's controller to the life of the native window. AfterCreate builds the controller
 * at the client size and embeds its view, leaving the window hidden until the first-frame callback
 * shows it. HandleMessage then offers each message to the engine before the base class.
 */
#include "view_host_window.h"

namespace {

void ShowOnFirstFrame(void* userData) { static_cast<ViewHostWindow*>(userData)->ShowNormal(); }

}  // namespace

ViewHostWindow::ViewHostWindow(const tenvalo::EngineProject& project) : project_(project) {}

// The base destructor also tears the window down, but by then virtual calls no longer reach this
// class's BeforeDestroy, so the controller is released here.
ViewHostWindow::~ViewHostWindow() {
  // The controller goes before the project it was made from.
  viewController_.reset();
}

LRESULT ViewHostWindow::HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (viewController_) {
    LRESULT result = 0;
    // A message the engine claims ends here with the engine's result, so the base class's sizing
    // and focus handling is skipped for it.
    if (viewController_->HandleTopLevelWindowProc(window, message, wparam, lparam, &result)) return result;
  }
  if (message == WM_FONTCHANGE && viewController_) viewController_->ReloadSystemFonts();
  return Win32Window::HandleMessage(window, message, wparam, lparam);
}

bool ViewHostWindow::AfterCreate() {
  if (!Win32Window::AfterCreate()) return false;

  const RECT frame = ClientRect();
  viewController_ =
      std::make_unique<tenvalo::ViewController>(frame.right - frame.left, frame.bottom - frame.top, project_);
  if (!viewController_->engine() || !viewController_->view()) return false;

  EmbedChildView(viewController_->view()->GetNativeWindow());
  // Registered before the redraw is requested, so the requested frame cannot be drawn before the
  // callback is in place.
  viewController_->SetNextFrameCallback(&ShowOnFirstFrame, this);
  viewController_->ForceRedraw();
  return true;
}

void ViewHostWindow::BeforeDestroy() {
  if (viewController_) {
    // Cleared before the release, so messages sent while the engine shuts down find no controller.
    auto released = std::move(viewController_);
    released.reset();
  }
  Win32Window::BeforeDestroy();
}
