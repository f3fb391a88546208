// A stand-in for the engine library, for the host's tests under wine. It implements the engine's C
// interface with a plain child window as the view and writes what the host gave it to a log.
//
// Environment:
//   TENVALO_STANDIN_LOG       file the log lines ("key=value") are appended to
//   TENVALO_STANDIN_FAIL      "engine", "controller" or "view": that step of the start fails
//   TENVALO_STANDIN_NO_FRAME  "1": no frame is ever produced
//   TENVALO_STANDIN_CLOSE_MS  after the first frame (or the controller, without frames), closes the
//                             top-level window after that many milliseconds
//   TENVALO_STANDIN_HANDLE    a message number the engine handles itself, with the result 0x7E57
//
// Besides what the host passed, the log notes each release of COM on the engine's thread after
// the engine was made ("com_released" with the initialisations left).
#include <tenvalo/engine.h>

#include <objbase.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "stand_in_protocol.h"

// Plays the engine's part for the host's tests and logs the calls and window states they check.
// The host makes an engine, then a controller whose view window waits in a hidden parking window,
// sets a frame callback and asks for a redraw. The redraw only starts a timer; when it fires in
// the message loop, a frame is painted, the pending callback runs and the window's state is
// logged. Environment variables can make a step fail, withhold frames, close the window or claim a
// message. Destroying the controller also destroys its engine.
struct TvEngine_ {
  TvNextFrameCallback callback = nullptr;
  void* callbackData = nullptr;
};

struct TvView_ {
  HWND window = nullptr;
};

struct TvViewController_ {
  // Owned from creation on: TvViewControllerDestroy deletes it together with the controller.
  TvEngine_* engine = nullptr;
  HWND parking = nullptr;  // parent of the view until the host embeds it
  // Held by value, so the reference that TvViewControllerGetView returns is good for as long as
  // the controller exists.
  TvView_ view;
  // Set by the first frame, so that later frames do not start the close timer again.
  bool framed = false;
  // Decided when the controller is made but seen only in TvViewControllerGetView. The host then
  // has a real controller to clean up although its start failed.
  bool failView = false;
  std::vector<UINT> offered;  // each message is logged the first time only
};

namespace {

constexpr UINT_PTR kFrameTimer = 1;
constexpr UINT_PTR kCloseTimer = 2;
// A delay, however short, makes the frame come out of the message loop after the host's redraw
// call has returned.
constexpr UINT kFrameDelayMs = 40;
constexpr const wchar_t* kViewClass = L"TenvaloStandInView";
constexpr const wchar_t* kParkingClass = L"TenvaloStandInParking";

std::wstring Env(const wchar_t* name) {
  wchar_t buffer[1024];
  const DWORD length = GetEnvironmentVariableW(name, buffer, 1024);
  // A value that does not fit makes the API return the size it needs, which is above 1023. Such a
  // value, an unset variable and an empty one all end up as the empty string.
  return length > 0 && length < 1024 ? std::wstring(buffer, length) : std::wstring();
}

std::string Utf8(const std::wstring& text) {
  // The conversion treats a length of zero as an error, so the empty text is answered before it.
  if (text.empty()) return {};
  // The first call measures and the second writes. Since the input length is given explicitly, no
  // terminator is counted or written. With no flags set, unpaired surrogates are replaced and do
  // not make the call fail.
  const int length =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(length, '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), length, nullptr, nullptr);
  return out;
}

void Record(const std::string& key, const std::string& value = "") { stand_in::AppendToLog(key, value); }

std::string Number(long long value) { return std::to_string(value); }

HWND TopLevel(HWND view) { return GetAncestor(view, GA_ROOT); }

void RecordWindow(HWND view) {
  HWND top = TopLevel(view);
  RECT outer{}, client{}, inner{};
  GetWindowRect(top, &outer);
  GetClientRect(top, &client);
  GetWindowRect(view, &inner);
  // Treats the rectangle as two points and moves them from screen to client coordinates of the
  // top-level window. A view that fills the client area is then logged as starting at 0,0.
  MapWindowPoints(HWND_DESKTOP, top, reinterpret_cast<POINT*>(&inner), 2);
  Record("window_rect", Number(outer.left) + "," + Number(outer.top) + "," + Number(outer.right - outer.left) + "," +
                            Number(outer.bottom - outer.top));
  Record("client_size", Number(client.right) + "x" + Number(client.bottom));
  Record("view_rect", Number(inner.left) + "," + Number(inner.top) + "," + Number(inner.right - inner.left) + "," +
                          Number(inner.bottom - inner.top));
  wchar_t title[256] = {};
  GetWindowTextW(top, title, 256);
  Record("title", Utf8(title));
  wchar_t className[256] = {};
  GetClassNameW(top, className, 256);
  Record("class", Utf8(className));
  Record("class_icon", GetClassLongPtrW(top, GCLP_HICON) ? "1" : "0");
  char style[32];
  std::snprintf(style, sizeof style, "0x%08lx", static_cast<unsigned long>(GetWindowLongW(top, GWL_STYLE)));
  Record("style", style);
  // GetFocus knows the focus of the calling thread only, so this relies on running on the thread
  // that owns the windows.
  Record("focus_on_view", GetFocus() == view ? "1" : "0");
}

// Reached from the frame timer, or from WM_PAINT while a callback is pending. Paints the view
// first, then runs the callback with the window's visibility logged on both sides, so a test can
// tell that it was the callback that showed the window.
void ProduceFrame(TvViewController_* controller) {
  HWND view = controller->view.window;
  if (HDC dc = GetDC(view)) {
    RECT area;
    GetClientRect(view, &area);
    HBRUSH brush = CreateSolidBrush(RGB(0x2e, 0x8b, 0x57));
    FillRect(dc, &area, brush);
    DeleteObject(brush);
    ReleaseDC(view, dc);
  }
  const bool first = !controller->framed;
  controller->framed = true;
  TvEngine_* engine = controller->engine;
  if (engine->callback) {
    // Run once, then dropped.
    TvNextFrameCallback callback = engine->callback;
    void* data = engine->callbackData;
    // Cleared before the call because the callback may show the window, and a WM_PAINT arriving
    // during that would find it still pending and run it again. It also keeps a callback that is
    // set from inside this one.
    engine->callback = nullptr;
    engine->callbackData = nullptr;
    Record("frame_callback_before", IsWindowVisible(TopLevel(view)) ? "visible" : "hidden");
    callback(data);
    Record("frame_callback_after", IsWindowVisible(TopLevel(view)) ? "visible" : "hidden");
    RecordWindow(view);
  }
  if (first) {
    const std::wstring closeMs = Env(stand_in::kCloseVariable);
    if (!closeMs.empty()) SetTimer(view, kCloseTimer, static_cast<UINT>(_wtoi(closeMs.c_str())), nullptr);
  }
}

LRESULT CALLBACK ViewProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  // Null while the window is being created, because the pointer is stored afterwards, and null
  // again once TvViewControllerDestroy has cleared it. The branches that use it check for that.
  auto* controller = reinterpret_cast<TvViewController_*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      // The pair marks the window as painted; without it the system would keep sending WM_PAINT.
      BeginPaint(window, &paint);
      EndPaint(window, &paint);
      if (controller && controller->engine->callback) ProduceFrame(controller);
      return 0;
    }
    case WM_TIMER:
      // Timers repeat until killed, and both of these are meant to fire once.
      KillTimer(window, wparam);
      if (!controller) return 0;
      if (wparam == kFrameTimer) {
        ProduceFrame(controller);
      } else if (wparam == kCloseTimer) {
        HWND top = TopLevel(window);
        Record("closing", IsWindowVisible(top) ? "visible" : "hidden");
        // Posted, not sent, so that this procedure has returned before the host begins to tear
        // down the view window it is running for.
        PostMessageW(top, WM_CLOSE, 0, 0);
      }
      return 0;
    case WM_SETFOCUS: Record("view_focused"); return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

void RegisterClasses() {
  static bool registered = false;
  // Several controllers may be made in one process, while the classes need registering once.
  if (registered) return;
  WNDCLASSW view{};
  view.lpfnWndProc = &ViewProc;
  view.hInstance = GetModuleHandleW(nullptr);
  view.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  view.lpszClassName = kViewClass;
  RegisterClassW(&view);
  WNDCLASSW parking{};
  parking.lpfnWndProc = &DefWindowProcW;
  parking.hInstance = GetModuleHandleW(nullptr);
  parking.lpszClassName = kParkingClass;
  RegisterClassW(&parking);
  registered = true;
}

// Keeps a null pointer apart from an empty path in the log.
std::string PathText(const TvPathChar* path) { return path ? Utf8(path) : std::string("(null)"); }

// Which COM apartment the calling thread is in, probed without changing it.
std::string Apartment() {
  const HRESULT result = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  // Asking for a single-threaded apartment tells the cases apart by result: a changed-mode error
  // means multithreaded, S_FALSE means already single-threaded, and S_OK means COM was not
  // initialised. Both successes add an initialisation, which is undone at once; the error adds
  // none.
  if (result == RPC_E_CHANGED_MODE) return "mta";
  CoUninitialize();
  return result == S_FALSE ? "sta" : "none";
}

// Notes each release of COM on the thread that made the engine, with the count of initialisations
// left, so a test sees when the host releases its apartment.
class UninitializeSpy : public IInitializeSpy {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** out) override {
    if (id == IID_IUnknown || id == IID_IInitializeSpy) {
      *out = this;
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }  // lives as long as the library
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE PreInitialize(DWORD, DWORD) override { return S_OK; }
  // What the spy returns becomes the result of CoInitializeEx, so the original is handed through
  // unchanged.
  HRESULT STDMETHODCALLTYPE PostInitialize(HRESULT result, DWORD, DWORD) override { return result; }
  HRESULT STDMETHODCALLTYPE PreUninitialize(DWORD) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE PostUninitialize(DWORD left) override {
    // The count is what remains after this release: 0 means that the thread has left its
    // apartment.
    Record("com_released", Number(left));
    return S_OK;
  }
};

void WatchComRelease() {
  static UninitializeSpy spy;
  static bool watching = false;
  ULARGE_INTEGER cookie;
  // The flag is set on success only, so a failed registration is tried again with the next engine.
  // The cookie is not kept because the spy is not revoked.
  if (!watching) watching = SUCCEEDED(CoRegisterInitializeSpy(&spy, &cookie));
}

}  // namespace

extern "C" {

TvEngineRef TvEngineCreate(const TvEngineProperties* properties) {
  Record("engine_create");
  // Differs when the caller was compiled against another layout of the structure.
  Record("struct_size", properties->struct_size == sizeof(TvEngineProperties) ? "ok" : "wrong");
  Record("assets_path", PathText(properties->assets_path));
  Record("icu_data_path", PathText(properties->icu_data_path));
  Record("app_module_path", PathText(properties->app_module_path));
  Record("entry_point", properties->entry_point ? properties->entry_point : "(null)");
  Record("argument_count", Number(properties->argument_count));
  Record("arguments_list", properties->arguments ? "list" : "null");
  // A count given with a null list logs no arguments; the count and "null" are already in the log
  // by then.
  for (int i = 0; i < properties->argument_count && properties->arguments; ++i)
    Record("argument", properties->arguments[i]);
  Record("options", Number(properties->option_gpu) + "," + Number(properties->option_trace) + "," +
                        Number(properties->option_reserved));
  Record("apartment", Apartment());
  // Comes after the apartment probe, so that on the first creation the probe's own CoUninitialize
  // is not logged as a release by the host.
  WatchComRelease();
  Record("console", stand_in::ConsoleWorks() ? "1" : "0");
  // Tested last, so that a refused start still leaves in the log everything the host passed.
  if (Env(stand_in::kFailVariable) == L"engine") {
    Record("engine_refused");
    return nullptr;
  }
  Record("engine_made");
  return new TvEngine_;
}

// Reached through TvViewControllerDestroy, or directly for an engine that never got a controller.
// Both ways log the same key.
bool TvEngineDestroy(TvEngineRef engine) {
  Record("engine_destroyed");
  delete engine;
  return true;
}

void TvEngineSetNextFrameCallback(TvEngineRef engine, TvNextFrameCallback callback, void* userData) {
  // There is one slot: setting a second callback before a frame has come replaces the first.
  engine->callback = callback;
  engine->callbackData = userData;
  Record("frame_callback_set");
}

void TvEngineReloadSystemFonts(TvEngineRef) { Record("reload_fonts"); }

TvViewControllerRef TvViewControllerCreate(int width, int height, TvEngineRef engine) {
  Record("controller_size", Number(width) + "x" + Number(height));
  const std::wstring fail = Env(stand_in::kFailVariable);
  // Nothing has been made yet and the engine has not been taken over, so the caller still has to
  // destroy it.
  if (fail == L"controller") return nullptr;
  RegisterClasses();
  auto controller = std::make_unique<TvViewController_>();
  controller->engine = engine;
  controller->failView = fail == L"view";
  // A child window needs a parent, and the host's window is not known here. The parking window is
  // never shown, so the view stays unseen despite WS_VISIBLE until the host moves it under its own
  // window.
  controller->parking = CreateWindowExW(0, kParkingClass, L"", WS_POPUP, 0, 0, width, height, nullptr, nullptr,
                                        GetModuleHandleW(nullptr), nullptr);
  controller->view.window = CreateWindowExW(0, kViewClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, width, height,
                                            controller->parking, nullptr, GetModuleHandleW(nullptr), nullptr);
  SetWindowLongPtrW(controller->view.window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(controller.get()));
  // The close timer is normally started by the first frame. Without frames that point is not
  // reached, so it starts here.
  if (Env(stand_in::kNoFrameVariable) == L"1") {
    const std::wstring closeMs = Env(stand_in::kCloseVariable);
    if (!closeMs.empty())
      SetTimer(controller->view.window, kCloseTimer, static_cast<UINT>(_wtoi(closeMs.c_str())), nullptr);
  }
  // Ownership passes to the caller across the C interface; TvViewControllerDestroy is the matching
  // release.
  return controller.release();
}

void TvViewControllerDestroy(TvViewControllerRef controller) {
  Record("controller_destroyed");
  // Destroying the window sends it messages, so the pointer is cleared first and ViewProc no
  // longer sees the controller.
  SetWindowLongPtrW(controller->view.window, GWLP_USERDATA, 0);
  // Destroyed on its own because, once the host has embedded it, it is no longer a child of the
  // parking window and would not go with it.
  DestroyWindow(controller->view.window);
  DestroyWindow(controller->parking);
  TvEngineDestroy(controller->engine);
  delete controller;
}

TvEngineRef TvViewControllerGetEngine(TvViewControllerRef controller) { return controller->engine; }

TvViewRef TvViewControllerGetView(TvViewControllerRef controller) {
  return controller->failView ? nullptr : &controller->view;
}

void TvViewControllerForceRedraw(TvViewControllerRef controller) {
  Record("force_redraw");
  // The timer has a fixed id, so a second request before it fires restarts the wait and does not
  // queue another frame.
  if (Env(stand_in::kNoFrameVariable) != L"1") SetTimer(controller->view.window, kFrameTimer, kFrameDelayMs, nullptr);
}

intptr_t TvViewGetNativeWindow(TvViewRef view) { return reinterpret_cast<intptr_t>(view->window); }

bool TvViewControllerHandleTopLevelWindowProc(TvViewControllerRef controller, HWND, UINT message, WPARAM, LPARAM,
                                              LRESULT* result) {
  bool first = true;
  // Stays true only if no logged message matches, which gives one "offered" line for each message
  // number and controller.
  for (UINT m : controller->offered) first = first && m != message;
  if (first) {
    controller->offered.push_back(message);
    char name[16];
    std::snprintf(name, sizeof name, "0x%04x", message);
    Record("offered", name);
  }
  // Read again for each message, so a test can create its window normally and switch the handling
  // on afterwards.
  const std::wstring handled = Env(stand_in::kHandleVariable);
  // Base 0 accepts decimal and hexadecimal: "1031" and "0x407" name the same message.
  if (!handled.empty() && std::wcstoul(handled.c_str(), nullptr, 0) == message) {
    *result = stand_in::kHandledResult;
    return true;
  }
  return false;
}

UINT TvGetDpiForMonitor(HMONITOR monitor) {
  UINT dpi = 0;
  // Looked up at run time, so the library still loads where shcore.dll or the function is absent.
  // Either case, or a failing call, leaves 0 and leads to the screen's own DPI below.
  if (HMODULE shcore = LoadLibraryW(L"shcore.dll")) {
    using GetDpiFn = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
    if (auto get = reinterpret_cast<GetDpiFn>(reinterpret_cast<void*>(GetProcAddress(shcore, "GetDpiForMonitor")))) {
      UINT y = 0;
      if (get(monitor, 0 /* effective DPI */, &dpi, &y) != S_OK) dpi = 0;
    }
    FreeLibrary(shcore);
  }
  if (dpi == 0) {
    HDC screen = GetDC(nullptr);
    dpi = static_cast<UINT>(GetDeviceCaps(screen, LOGPIXELSX));
    ReleaseDC(nullptr, screen);
  }
  Record("dpi_query", Number(dpi));
  return dpi;
}

void TvResyncOutputStreams(void) { Record("resync_output"); }

}  // extern "C"
