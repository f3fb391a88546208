// A generic top-level window bound to a native window, with an embedded child view.
#pragma once

#include <windows.h>

#include <string>

// Dark title bar exactly when the user's "AppsUseLightTheme" value is 0; unchanged when unreadable.
void ApplyTitleBarTheme(HWND window);

namespace host_seams {
// Let tests observe the title bar attribute and the frame's DPI scaling where the system only
// stubs them.
using SetWindowAttributeFn = HRESULT(WINAPI*)(HWND, DWORD, LPCVOID, DWORD);
extern SetWindowAttributeFn setWindowAttribute;
using ProcAddressFn = FARPROC(WINAPI*)(HMODULE, LPCSTR);
extern ProcAddressFn procAddress;
}  // namespace host_seams

class Win32Window {
 public:
  struct Point {
    unsigned int x;
    unsigned int y;
  };
  struct Size {
    unsigned int width;
    unsigned int height;
  };

  // The one window class name of the process.
  static constexpr const wchar_t* kClassName = L"TENVALO_HOST_WINDOW";

  Win32Window();
  virtual ~Win32Window();
  Win32Window(const Win32Window&) = delete;
  Win32Window& operator=(const Win32Window&) = delete;

  // Title, origin and size in logical pixels; true when the window exists and AfterCreate succeeded.
  bool CreateNativeWindow(const std::wstring& title, const Point& origin, const Size& size);
  void DestroyNativeWindow();
  RECT ClientRect();
  void EmbedChildView(HWND content);
  void SetExitOnClose(bool exitOnClose);
  // True when the window was visible before.
  bool ShowNormal();

  HWND nativeHandle() const { return nativeHandle_; }
  HWND childHandle() const { return childHandle_; }

  static LRESULT CALLBACK StaticWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

 protected:
  virtual LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  virtual bool AfterCreate();
  virtual void BeforeDestroy();

 private:
  bool exitOnClose_ = false;
  HWND nativeHandle_ = nullptr;
  HWND childHandle_ = nullptr;
};
