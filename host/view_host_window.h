// The main window: hosts the engine's view and shows itself once the first frame is drawn.
#pragma once

#include <memory>

#include <tenvalo/engine.hpp>

#include "win32_window.h"

class ViewHostWindow : public Win32Window {
 public:
  explicit ViewHostWindow(const tenvalo::EngineProject& project);
  ~ViewHostWindow() override;

  tenvalo::ViewController* viewController() const { return viewController_.get(); }

 protected:
  LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) override;
  bool AfterCreate() override;
  void BeforeDestroy() override;

 private:
  tenvalo::EngineProject project_;
  std::unique_ptr<tenvalo::ViewController> viewController_;
};
