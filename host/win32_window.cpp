/*
 * Binds a C++ object to a native window and routes the window's messages to virtual methods.
 * CreateNativeWindow passes the object through the creation parameters, StaticWindowProc stores it
 * in the window's user data on WM_NCCREATE, and later messages go to HandleMessage. Subclasses
 * build their content in AfterCreate and release it in BeforeDestroy. The window class is shared,
 * and a count of live objects decides when it is unregistered.
 */
#include "win32_window.h"

#include <dwmapi.h>

#include <tenvalo/engine.h>

#include "resources/resource.h"

namespace host_seams {
SetWindowAttributeFn setWindowAttribute = &DwmSetWindowAttribute;
ProcAddressFn procAddress = &GetProcAddress;
}  // namespace host_seams

namespace {

constexpr DWORD kImmersiveDarkModeAttribute = 20;
constexpr const wchar_t* kPersonalizeKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

// Counts Win32Window objects, not native windows: an object whose window was closed still keeps
// the class registered.
int32_t liveWindowCount = 0;

// Registers the host's window class once; the last window unregisters it.
class WindowClassRegistry {
 public:
  static const wchar_t* Name() {
    if (!registered_) {
      WNDCLASSW windowClass{};
      windowClass.style = CS_HREDRAW | CS_VREDRAW;
      windowClass.lpfnWndProc = &Win32Window::StaticWindowProc;
      windowClass.cbClsExtra = 0;
      windowClass.cbWndExtra = 0;
      windowClass.hInstance = GetModuleHandleW(nullptr);
      windowClass.hIcon = LoadIconW(windowClass.hInstance, MAKEINTRESOURCEW(IDI_APP_ICON));
      windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
      // Without a background brush the system does not erase the client area, so whatever fills
      // the window has to paint all of it.
      windowClass.hbrBackground = nullptr;
      windowClass.lpszMenuName = nullptr;
      windowClass.lpszClassName = Win32Window::kClassName;
      RegisterClassW(&windowClass);
      registered_ = true;
    }
    return Win32Window::kClassName;
  }

  static void Unregister() {
    UnregisterClassW(Win32Window::kClassName, GetModuleHandleW(nullptr));
    registered_ = false;
  }

 private:
  static inline bool registered_ = false;
};

// The cast drops the fraction: 721 logical pixels at 144 DPI (scale 1.5) give 1081.5, so 1081.
int Scale(unsigned int logical, double scale) { return static_cast<int>(logical * scale); }

// The function is looked up at run time, so a system whose User32 does not export it merely goes
// without frame scaling. StaticWindowProc calls this during WM_NCCREATE, the point at which
// Windows expects the request.
void EnableFrameDpiScaling(HWND window) {
  HMODULE user32 = LoadLibraryA("User32.dll");
  if (!user32) return;
  using EnableFn = BOOL(WINAPI*)(HWND);
  if (auto enable = reinterpret_cast<EnableFn>(
          reinterpret_cast<void*>(host_seams::procAddress(user32, "EnableNonClientDpiScaling")))) {
    enable(window);
  }
  FreeLibrary(user32);
}

}  // namespace

void ApplyTitleBarTheme(HWND window) {
  DWORD light = 0;
  DWORD size = sizeof(light);
  if (RegGetValueW(HKEY_CURRENT_USER, kPersonalizeKey, L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &light,
                   &size) != ERROR_SUCCESS) {
    return;
  }
  BOOL dark = light == 0 ? TRUE : FALSE;
  host_seams::setWindowAttribute(window, kImmersiveDarkModeAttribute, &dark, sizeof(dark));
}

Win32Window::Win32Window() { ++liveWindowCount; }

// The count drops first so that the last object's teardown sees zero and unregisters the class.
Win32Window::~Win32Window() {
  --liveWindowCount;
  DestroyNativeWindow();
}

bool Win32Window::CreateNativeWindow(const std::wstring& title, const Point& origin, const Size& size) {
  // A second call replaces the current window. The class stays registered meanwhile, because this
  // object is still counted.
  DestroyNativeWindow();

  const wchar_t* className = WindowClassRegistry::Name();

  // The monitor is picked with the unscaled origin, and its DPI then scales both position and
  // size: at 144 DPI, origin 10 becomes 15 and width 800 becomes 1200.
  const POINT target{static_cast<LONG>(origin.x), static_cast<LONG>(origin.y)};
  HMONITOR monitor = MonitorFromPoint(target, MONITOR_DEFAULTTONEAREST);
  const double scale = TvGetDpiForMonitor(monitor) / 96.0;

  // The style lacks WS_VISIBLE, so the window stays hidden until ShowNormal. The last argument is
  // what StaticWindowProc receives as lpCreateParams; nativeHandle_ is already set from there when
  // this call returns.
  HWND window = CreateWindowExW(0, className, title.c_str(), WS_OVERLAPPEDWINDOW, Scale(origin.x, scale),
                                Scale(origin.y, scale), Scale(size.width, scale), Scale(size.height, scale), nullptr,
                                nullptr, GetModuleHandleW(nullptr), this);
  if (!window) return false;

  ApplyTitleBarTheme(window);
  return AfterCreate();
}

// DestroyWindow sends WM_DESTROY before it returns, and that handler calls this method again.
// BeforeDestroy can therefore run twice for one window, and also when there is no window, so
// overrides must tolerate repeated calls.
void Win32Window::DestroyNativeWindow() {
  BeforeDestroy();
  if (nativeHandle_) {
    DestroyWindow(nativeHandle_);
    nativeHandle_ = nullptr;
  }
  if (liveWindowCount == 0) WindowClassRegistry::Unregister();
}

RECT Win32Window::ClientRect() {
  RECT frame{};
  GetClientRect(nativeHandle_, &frame);
  return frame;
}

// The handle is kept so that later WM_SIZE and WM_ACTIVATE messages can resize and focus the
// child. The parent is set before the move because a child's position is relative to its parent's
// client area.
void Win32Window::EmbedChildView(HWND content) {
  childHandle_ = content;
  SetParent(content, nativeHandle_);
  const RECT frame = ClientRect();
  MoveWindow(content, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top, TRUE);
  SetFocus(content);
}

void Win32Window::SetExitOnClose(bool exitOnClose) { exitOnClose_ = exitOnClose; }

bool Win32Window::ShowNormal() { return ShowWindow(nativeHandle_, SW_SHOWNORMAL); }

LRESULT CALLBACK Win32Window::StaticWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    EnableFrameDpiScaling(window);
    // Set before CreateWindowExW returns, so handlers for messages sent during creation, such as
    // WM_SIZE, can already use the handle.
    static_cast<Win32Window*>(create->lpCreateParams)->nativeHandle_ = window;
    return DefWindowProcW(window, message, wparam, lparam);
  }
  // The user data is still null for messages that arrive ahead of WM_NCCREATE, such as
  // WM_GETMINMAXINFO; those get default handling.
  if (auto* that = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(window, GWLP_USERDATA))) {
    return that->HandleMessage(window, message, wparam, lparam);
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

LRESULT Win32Window::HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_DESTROY:
      // Cleared first so the teardown below does not destroy the window a second time.
      nativeHandle_ = nullptr;
      DestroyNativeWindow();
      // Ends the thread's message loop, so closing this window quits the application only when
      // SetExitOnClose asked for it.
      if (exitOnClose_) PostQuitMessage(0);
      return 0;
    case WM_SIZE:
      if (childHandle_) {
        const RECT frame = ClientRect();
        MoveWindow(childHandle_, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top, TRUE);
      }
      return 0;
    // Activation puts the keyboard focus on the top-level window, so it is handed on to the child,
    // which needs it to receive typing.
    case WM_ACTIVATE:
      if (childHandle_) SetFocus(childHandle_);
      return 0;
    // Windows supplies a rectangle already scaled for the new DPI. Applying it changes the
    // window's size, and the resulting WM_SIZE refits the child.
    case WM_DPICHANGED: {
      const auto* suggested = reinterpret_cast<const RECT*>(lparam);
      SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                   suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_DWMCOLORIZATIONCOLORCHANGED: ApplyTitleBarTheme(window); return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

bool Win32Window::AfterCreate() { return true; }

void Win32Window::BeforeDestroy() {}
