// The window code against the stand-in engine, driven in-process with real window messages.
#include <windows.h>

#include <chrono>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"
#include "stand_in_log.h"
#include "view_host_window.h"

namespace {

tenvalo::EngineProject Project() {
  return tenvalo::EngineProject(L"data\\assets", L"data\\icudtl.dat", L"data\\app.so");
}

// Runs the thread's messages until the condition holds or the time is up.
bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 10000) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done()) {
    // The time is looked at between rounds of messages, and the condition comes first, so a
    // condition that becomes true in the last round still counts.
    if (std::chrono::steady_clock::now() > deadline) return false;
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) {
        // PM_REMOVE has already taken the message out of the queue. Posting it again lets
        // QuitPosted find it.
        PostQuitMessage(static_cast<int>(message.wParam));  // left for the test to see
        return done();
      }
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    Sleep(5);
  }
  return true;
}

// The condition never holds, so this runs for the whole time unless a quit message ends it early.
void Pump(int ms) {
  PumpUntil([] { return false; }, ms);
}

bool ClassRegistered() {
  WNDCLASSW info;
  return GetClassInfoW(GetModuleHandleW(nullptr), Win32Window::kClassName, &info) != 0;
}

bool QuitPosted() {
  MSG message;
  // Takes the quit message out as well as finding it, so that it does not leak into the next case.
  return PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != 0;
}

RECT ChildRectInParent(HWND child) {
  RECT rect;
  GetWindowRect(child, &rect);
  MapWindowPoints(HWND_DESKTOP, GetParent(child), reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::string Show(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

// A failed creation is reported here, but the object is returned all the same, so the handles a
// test reads from it may be null.
std::unique_ptr<ViewHostWindow> CreatedWindow() {
  auto window = std::make_unique<ViewHostWindow>(Project());
  if (!window->CreateNativeWindow(L"Tenvalo", {10, 10}, {1280, 720})) harness::Fail(__FILE__, __LINE__, "not created");
  return window;
}

// The title bar attribute calls that ApplyTitleBarTheme makes, through the seam.
struct AttributeCall {
  HWND window;
  DWORD attribute;
  DWORD size;
  BOOL value;
};
std::vector<AttributeCall> attributeCalls;

HRESULT WINAPI RecordAttribute(HWND window, DWORD attribute, LPCVOID value, DWORD size) {
  // The value is read only when its size is that of a BOOL; otherwise -1 is stored, which matches
  // neither TRUE nor FALSE.
  attributeCalls.push_back({window, attribute, size, size == sizeof(BOOL) ? *static_cast<const BOOL*>(value) : -1});
  // The call also goes into the engine's log, which puts both in one sequence and lets a test
  // compare their order. Nothing is written while no Session is active.
  stand_in::AppendToLog("title_bar_themed", std::to_string(attribute));
  return S_OK;
}

// What the window procedures of this thread were sent, in order, with the frame's DPI scaling
// calls among them (through the seam) and the flags of each position change.
struct Event {
  HWND window;
  UINT message;  // 0: EnableNonClientDpiScaling
  UINT positionFlags;
};
std::vector<Event> events;

// Only records the call and claims success; no scaling is switched on.
BOOL WINAPI RecordEnableScaling(HWND window) {
  events.push_back({window, 0, 0});
  return TRUE;
}

FARPROC WINAPI RecordProcAddress(HMODULE module, LPCSTR name) {
  // Replaces this one function of user32.dll. Other lookups get the real address, so the rest of
  // the window code behaves as usual.
  if (module == GetModuleHandleW(L"user32.dll") && std::string(name) == "EnableNonClientDpiScaling")
    return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(&RecordEnableScaling));
  return GetProcAddress(module, name);
}

LRESULT CALLBACK RecordSent(int code, WPARAM wparam, LPARAM lparam) {
  if (code == HC_ACTION) {
    const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lparam);
    // lParam points to a WINDOWPOS for this message only, so for others it must not be followed.
    const UINT flags =
        sent->message == WM_WINDOWPOSCHANGING ? reinterpret_cast<const WINDOWPOS*>(sent->lParam)->flags : 0;
    // This kind of hook runs before the window procedure gets the message, so what the procedure
    // causes is recorded after the message itself.
    events.push_back({sent->hwnd, sent->message, flags});
  }
  return CallNextHookEx(nullptr, code, wparam, lparam);
}

// Records for as long as it exists. Where it is declared decides what is seen: before the window
// to include its creation, after it to leave the creation out.
class EventRecorder {
 public:
  EventRecorder() {
    events.clear();
    host_seams::procAddress = &RecordProcAddress;
    // Limited to the current thread, with the hook procedure in this process, which is why no
    // module is given.
    hook_ = SetWindowsHookExW(WH_CALLWNDPROC, &RecordSent, nullptr, GetCurrentThreadId());
  }
  ~EventRecorder() {
    UnhookWindowsHookEx(hook_);
    host_seams::procAddress = previous_;
  }
  EventRecorder(const EventRecorder&) = delete;
  EventRecorder& operator=(const EventRecorder&) = delete;

 private:
  // Initialised before the constructor's body runs, so it holds the pointer from before the
  // replacement.
  host_seams::ProcAddressFn previous_ = host_seams::procAddress;
  HHOOK hook_ = nullptr;
};

std::string Show(const std::vector<Event>& list) {
  std::ostringstream out;
  for (const Event& e : list) out << " " << std::hex << e.message;
  return out.str();
}

constexpr const wchar_t* kPersonalizeKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

enum class Theme { Absent, Dark, Light, OtherNumber, Text };

void SetTheme(Theme theme) {
  // The value is removed first, which is all that Absent needs and keeps one row's value or type
  // from reaching the next.
  RegDeleteKeyValueW(HKEY_CURRENT_USER, kPersonalizeKey, L"AppsUseLightTheme");
  DWORD number = theme == Theme::Dark ? 0 : theme == Theme::Light ? 1 : 2;
  if (theme == Theme::Dark || theme == Theme::Light || theme == Theme::OtherNumber) {
    RegSetKeyValueW(HKEY_CURRENT_USER, kPersonalizeKey, L"AppsUseLightTheme", REG_DWORD, &number, sizeof(number));
  } else if (theme == Theme::Text) {
    const wchar_t text[] = L"0";
    // The size counts the terminator, so the text takes 4 bytes, as many as a DWORD. Only the type
    // tells the two apart, which is what this row tests.
    RegSetKeyValueW(HKEY_CURRENT_USER, kPersonalizeKey, L"AppsUseLightTheme", REG_SZ, text, sizeof(text));
  }
}

struct ThemeRow {
  const char* what;
  Theme theme;
  std::optional<BOOL> dark;  // nothing: the title bar is left alone
};
// The value 2 stands for numbers other than 0 and 1: only 0 means dark. A missing value or one of
// the wrong type must cause no call at all, which is not the same as choosing light.
const ThemeRow kThemeRows[] = {
    {"value 0", Theme::Dark, TRUE},
    {"value 1", Theme::Light, FALSE},
    {"value 2", Theme::OtherNumber, FALSE},
    {"no value", Theme::Absent, std::nullopt},
    {"text value", Theme::Text, std::nullopt},
};

// Looks at whatever has gathered in attributeCalls, so the list has to be cleared just before the
// action being checked. More than one call counts as a failure, even if the calls are equal.
void CheckAttributeCalls(const ThemeRow& row, HWND window, const char* when) {
  const std::string where = std::string(when) + ", " + row.what + ": ";
  if (!row.dark) {
    if (!attributeCalls.empty()) harness::Fail(__FILE__, __LINE__, where + "the title bar was changed");
    return;
  }
  if (attributeCalls.size() != 1) {
    harness::Fail(__FILE__, __LINE__, where + std::to_string(attributeCalls.size()) + " attribute calls");
    return;
  }
  const AttributeCall& call = attributeCalls.front();
  if (call.window != window || call.attribute != 20 || call.size != 4 || call.value != *row.dark)
    harness::Fail(__FILE__, __LINE__,
                  where + "attribute " + std::to_string(call.attribute) + " size " + std::to_string(call.size) +
                      " value " + std::to_string(call.value));
}

// Declared before the window in the tests, and so destroyed after it: calls made while the window
// exists reach the recorder and not the system.
class ThemeSeam {
 public:
  ThemeSeam() { host_seams::setWindowAttribute = &RecordAttribute; }
  ~ThemeSeam() {
    host_seams::setWindowAttribute = previous_;
    SetTheme(Theme::Absent);
  }

 private:
  host_seams::SetWindowAttributeFn previous_ = host_seams::setWindowAttribute;
};

}  // namespace

TEST_CASE(window_stays_hidden_until_the_first_frame_then_shows) {
  // Declared before the window so that it goes last. The window's destructor makes the engine log,
  // and both the variable and the file have to exist until then.
  stand_in::Session session;
  auto window = CreatedWindow();
  HWND top = window->nativeHandle();
  // No messages have been dispatched since creation, so the frame timer cannot have fired yet.
  CHECK(!IsWindowVisible(top));
  const auto log = session.Read();
  CHECK(log.Index("frame_callback_set") < log.Index("force_redraw"));
  CHECK(!log.Has("frame_callback_before"));

  // The log is read from the file again on each round, as the entries appear while messages are
  // pumped.
  CHECK(PumpUntil([&] { return session.Read().Has("frame_callback_after"); }));
  CHECK(IsWindowVisible(top));
  CHECK(!IsIconic(top) && !IsZoomed(top));
  const auto after = session.Read();
  CHECK_EQ(after.Value("frame_callback_before"), std::string("hidden"));
  CHECK_EQ(after.Value("frame_callback_after"), std::string("visible"));
}

TEST_CASE(window_without_a_frame_is_never_shown) {
  stand_in::Session session;
  // Has to be set before the window is made, because the switch is read during creation.
  session.Set(stand_in::kNoFrameVariable, L"1");
  auto window = CreatedWindow();
  Pump(400);
  CHECK(!IsWindowVisible(window->nativeHandle()));
}

TEST_CASE(view_fills_the_client_area_and_has_the_focus) {
  stand_in::Session session;
  auto window = CreatedWindow();
  HWND top = window->nativeHandle();
  HWND child = window->childHandle();
  CHECK(child != nullptr);
  CHECK_EQ(GetParent(child), top);
  RECT client;
  GetClientRect(top, &client);
  // A client rectangle starts at 0,0, so it can be compared directly with the child's position
  // inside its parent.
  CHECK(SameRect(ChildRectInParent(child), client));
  CHECK_EQ(GetFocus(), child);
  // The controller was made at the client size in physical pixels.
  CHECK_EQ(session.Read().Value("controller_size"), std::to_string(client.right) + "x" + std::to_string(client.bottom));
}

TEST_CASE(size_changes_move_the_view_to_the_client_area) {
  stand_in::Session session;
  auto window = CreatedWindow();
  HWND top = window->nativeHandle();
  for (const SIZE size : {SIZE{800, 600}, SIZE{1500, 400}, SIZE{300, 900}}) {
    // The call returns after the window has handled its size messages, so the view can be measured
    // without pumping. The sizes are those of the outer window; the client area is read back each
    // time.
    SetWindowPos(top, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    RECT client;
    GetClientRect(top, &client);
    const RECT child = ChildRectInParent(window->childHandle());
    if (!SameRect(child, client))
      harness::Fail(__FILE__, __LINE__, "view at " + Show(child) + ", client " + Show(client));
  }
}

TEST_CASE(activation_gives_the_view_the_focus) {
  stand_in::Session session;
  auto window = CreatedWindow();
  // The view already has the focus from creation. Taking it away first makes sure that the
  // activation is what brings it back.
  SetFocus(nullptr);
  CHECK(GetFocus() != window->childHandle());
  SendMessageW(window->nativeHandle(), WM_ACTIVATE, WA_ACTIVE, 0);
  CHECK_EQ(GetFocus(), window->childHandle());
}

TEST_CASE(dpi_change_moves_the_window_to_the_suggested_rectangle) {
  stand_in::Session session;
  auto window = CreatedWindow();
  HWND top = window->nativeHandle();
  for (const RECT suggested : {RECT{100, 80, 1700, 980}, RECT{15, 15, 1935, 1095}, RECT{-50, 200, 900, 800}}) {
    // The DPI stays at 144 while the rectangle changes, so the position must come from the
    // rectangle and not from scaling the old one. The send is synchronous, so the pointer to the
    // local stays good.
    SendMessageW(top, WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
    RECT now;
    GetWindowRect(top, &now);
    if (!SameRect(now, suggested))
      harness::Fail(__FILE__, __LINE__, "window at " + Show(now) + ", suggested " + Show(suggested));
  }
}

TEST_CASE(dpi_change_keeps_the_z_order_and_the_activation) {
  stand_in::Session session;
  auto window = CreatedWindow();
  HWND top = window->nativeHandle();
  const RECT suggested{100, 80, 1700, 980};
  // Started after the window exists, so the position changes of its creation are not counted.
  EventRecorder recorder;
  SendMessageW(top, WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
  std::vector<UINT> flags;
  for (const Event& e : events)
    if (e.window == top && e.message == WM_WINDOWPOSCHANGING) flags.push_back(e.positionFlags);
  // A single change is expected; a second would mean that the window is moved in steps. The flags
  // of what was recorded are checked next.
  CHECK_EQ(flags.size(), size_t{1});
  for (const UINT f : flags) CHECK_EQ(f & (SWP_NOZORDER | SWP_NOACTIVATE), UINT{SWP_NOZORDER | SWP_NOACTIVATE});
}

TEST_CASE(frame_dpi_scaling_is_enabled_while_the_window_is_being_made) {
  stand_in::Session session;
  // Started first, because the replaced lookup has to be in place when the window is created.
  EventRecorder recorder;
  auto window = CreatedWindow();
  HWND top = window->nativeHandle();
  std::vector<Event> own;
  // The view, the parking window and other windows of the thread are recorded too, so their
  // messages are dropped before neighbours are compared.
  for (const Event& e : events)
    if (e.window == top) own.push_back(e);
  // Once, on WM_NCCREATE: the one message that allows it, before the frame is calculated.
  size_t enabled = 0, at = 0;
  for (size_t i = 0; i < own.size(); ++i) {
    if (own[i].message != 0) continue;
    ++enabled;
    at = i;
  }
  // The hook records WM_NCCREATE before its handler runs, so a scaling call made in that handler
  // is the very next entry. The test for position 0 comes before the look at the previous entry.
  if (enabled != 1 || at == 0 || own[at - 1].message != WM_NCCREATE)
    harness::Fail(__FILE__, __LINE__, "messages and scaling calls (0):" + Show(own));
}

TEST_CASE(window_class_redraws_the_whole_window_on_resize_and_paints_no_background) {
  stand_in::Session session;
  auto window = CreatedWindow();
  // Read once through the live window and once through the registration below, so both have to
  // agree.
  CHECK_EQ(GetClassLongPtrW(window->nativeHandle(), GCL_STYLE), ULONG_PTR{CS_HREDRAW | CS_VREDRAW});
  WNDCLASSEXW info{};
  info.cbSize = sizeof(info);
  CHECK(GetClassInfoExW(GetModuleHandleW(nullptr), Win32Window::kClassName, &info));
  CHECK_EQ(info.style, UINT{CS_HREDRAW | CS_VREDRAW});
  CHECK_EQ(info.cbClsExtra, 0);
  CHECK_EQ(info.cbWndExtra, 0);
  // With no brush the system erases nothing before painting, leaving the client area to the view.
  CHECK(info.hbrBackground == nullptr);
  CHECK(info.lpszMenuName == nullptr);
  CHECK(info.hCursor == LoadCursorW(nullptr, IDC_ARROW));
  CHECK(info.lpfnWndProc == &Win32Window::StaticWindowProc);
}

TEST_CASE(engine_sees_each_top_level_message_first) {
  struct Row {
    const char* what;
    UINT message;
    bool engineHandles;
    LRESULT expected;
    bool fontsReloaded;
  };
  const Row rows[] = {
      {"unknown message left to the system", WM_USER + 7, false, 0, false},
      {"unknown message handled by the engine", WM_USER + 7, true, stand_in::kHandledResult, false},
      {"font change", WM_FONTCHANGE, false, 0, true},
      {"font change handled by the engine", WM_FONTCHANGE, true, stand_in::kHandledResult, false},
  };
  for (const Row& row : rows) {
    stand_in::Session session;
    auto window = CreatedWindow();
    // Set after creation, so that the messages of creation itself run their normal course. The
    // number goes out in decimal, 1031 for WM_USER + 7, which the engine's parser accepts.
    if (row.engineHandles) session.Set(stand_in::kHandleVariable, std::to_wstring(row.message));
    const LRESULT result = SendMessageW(window->nativeHandle(), row.message, 0, 0);
    const auto log = session.Read();
    char offered[16];
    // Has to match the engine's own format exactly: WM_USER + 7 is logged as "0x0407".
    std::snprintf(offered, sizeof offered, "0x%04x", row.message);
    // The font rows show both sides: the host asks for a reload when the engine leaves the
    // message, and must not when the engine has answered it.
    if (result != row.expected || log.Has("reload_fonts") != row.fontsReloaded || !log.Has("offered", offered))
      harness::Fail(__FILE__, __LINE__,
                    std::string(row.what) + ": result " + std::to_string(result) + ", log\n" + log.Text());
  }
}

TEST_CASE(size_handled_by_the_engine_leaves_the_view_alone) {
  stand_in::Session session;
  auto window = CreatedWindow();
  const RECT before = ChildRectInParent(window->childHandle());
  // The engine now claims WM_SIZE, so the window changes size but the host's own step of moving
  // the view must not run.
  session.Set(stand_in::kHandleVariable, std::to_wstring(WM_SIZE));
  SetWindowPos(window->nativeHandle(), nullptr, 0, 0, 700, 500, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  CHECK(SameRect(ChildRectInParent(window->childHandle()), before));
}

TEST_CASE(destroying_the_window_releases_the_engine_and_quits_only_when_asked) {
  // Covers the four combinations of the exit setting and the way the window ends. The release of
  // the engine must not depend on either; the quit message depends on the setting only.
  for (const bool exitOnClose : {false, true}) {
    for (const UINT how : {UINT{WM_CLOSE}, UINT{WM_DESTROY}}) {
      stand_in::Session session;
      auto window = CreatedWindow();
      window->SetExitOnClose(exitOnClose);
      HWND top = window->nativeHandle();
      if (how == WM_CLOSE)
        SendMessageW(top, WM_CLOSE, 0, 0);
      else
        DestroyWindow(top);
      const auto log = session.Read();
      const std::string where =
          std::string(how == WM_CLOSE ? "closed" : "destroyed") + (exitOnClose ? ", exit on close" : "") + ": ";
      if (IsWindow(top) || window->nativeHandle() != nullptr) harness::Fail(__FILE__, __LINE__, where + "window left");
      if (!log.Has("controller_destroyed") || !log.Has("engine_destroyed") || window->viewController() != nullptr)
        harness::Fail(__FILE__, __LINE__, where + "engine not released\n" + log.Text());
      // The class belongs to the lifetime of the window objects, not of the native windows, so it
      // has to outlast the destroyed window here.
      if (!ClassRegistered()) harness::Fail(__FILE__, __LINE__, where + "class gone while the object exists");
      // Asked in all four cases, which also removes a posted quit message before the next case
      // starts.
      if (QuitPosted() != exitOnClose) harness::Fail(__FILE__, __LINE__, where + "quit message wrong");
    }
  }
}

TEST_CASE(window_class_is_registered_once_and_removed_with_the_last_window) {
  stand_in::Session session;
  auto first = CreatedWindow();
  auto second = CreatedWindow();
  wchar_t firstClass[64], secondClass[64];
  GetClassNameW(first->nativeHandle(), firstClass, 64);
  GetClassNameW(second->nativeHandle(), secondClass, 64);
  CHECK(std::wstring(firstClass) == secondClass);
  first.reset();
  // One object is left, so the class must stay; it may go only with the last one.
  CHECK(ClassRegistered());
  CHECK(IsWindow(second->nativeHandle()));
  second.reset();
  CHECK(!ClassRegistered());
  // A later window registers it again.
  auto third = CreatedWindow();
  CHECK(ClassRegistered());
  third.reset();
  CHECK(!ClassRegistered());
}

TEST_CASE(creating_again_replaces_the_window_and_the_engine) {
  stand_in::Session session;
  auto window = CreatedWindow();
  HWND first = window->nativeHandle();
  CHECK(window->CreateNativeWindow(L"Tenvalo", {10, 10}, {1280, 720}));
  CHECK(!IsWindow(first));
  CHECK(IsWindow(window->nativeHandle()));
  const auto log = session.Read();
  // The second window is still alive, so just the first controller may have been destroyed at this
  // point.
  CHECK_EQ(log.Values("controller_destroyed").size(), size_t{1});
  const auto made = log.Indexes("engine_made");
  // The size is tested first because the indexes depend on it. The order wanted is first engine,
  // its release, second engine, so the two do not exist at the same time.
  CHECK(made.size() == 2 && made[0] < log.Index("controller_destroyed") && log.Index("controller_destroyed") < made[1]);
}

TEST_CASE(failed_engine_start_fails_creation_and_reports_on_standard_error) {
  struct Row {
    const wchar_t* failure;
    bool controllerMade;
  };
  // Only the "view" failure leaves a controller to destroy. After "controller" the engine alone
  // has to be released, and after "engine" there is nothing to release.
  for (const Row row : {Row{L"engine", false}, Row{L"controller", false}, Row{L"view", true}}) {
    stand_in::Session session;
    session.Set(stand_in::kFailVariable, row.failure);
    std::ostringstream captured;
    std::streambuf* previous = std::cerr.rdbuf(captured.rdbuf());
    auto window = std::make_unique<ViewHostWindow>(Project());
    const bool created = window->CreateNativeWindow(L"Tenvalo", {10, 10}, {1280, 720});
    // Put back straight after creation, since the captured buffer ends with this round of the loop
    // and later output must not go there.
    std::cerr.rdbuf(previous);
    HWND top = window->nativeHandle();
    const std::string where = "failing " + std::string(row.failure, row.failure + wcslen(row.failure)) + ": ";
    if (created) harness::Fail(__FILE__, __LINE__, where + "created");
    if (captured.str() != "Failed to create view controller.\n")
      harness::Fail(__FILE__, __LINE__, where + "standard error " + harness::Show(captured.str()));
    if (IsWindowVisible(top)) harness::Fail(__FILE__, __LINE__, where + "window shown");
    // Destroyed before the log is read, so that releases made in the destructor count too.
    window.reset();
    const auto log = session.Read();
    if (IsWindow(top) || ClassRegistered()) harness::Fail(__FILE__, __LINE__, where + "window or class left");
    // Engine made and engine destroyed must appear together or not at all, which covers the
    // refused engine as well as the two later failures.
    if (log.Has("controller_destroyed") != row.controllerMade || log.Has("engine_destroyed") != log.Has("engine_made"))
      harness::Fail(__FILE__, __LINE__, where + "not released\n" + log.Text());
    if (log.Has("frame_callback_set")) harness::Fail(__FILE__, __LINE__, where + "frame callback set");
  }
}

TEST_CASE(title_bar_theme_follows_the_user_setting) {
  ThemeSeam seam;
  stand_in::Session session;
  auto window = CreatedWindow();
  HWND top = window->nativeHandle();
  for (const ThemeRow& row : kThemeRows) {
    SetTheme(row.theme);
    attributeCalls.clear();
    ApplyTitleBarTheme(top);
    CheckAttributeCalls(row, top, "applied");

    // The same row is checked twice, first by calling the function directly and then through the
    // window message. Clearing in between keeps the two from being counted together.
    attributeCalls.clear();
    CHECK_EQ(SendMessageW(top, WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0), LRESULT{0});
    CheckAttributeCalls(row, top, "on colorization change");
  }
}

TEST_CASE(new_window_title_bar_is_themed_before_it_shows) {
  ThemeSeam seam;
  for (const ThemeRow& row : kThemeRows) {
    stand_in::Session session;
    SetTheme(row.theme);
    attributeCalls.clear();
    auto window = CreatedWindow();
    CheckAttributeCalls(row, window->nativeHandle(), "at creation");
    // Nothing has been pumped, so the first frame has not come and the theme calls just checked
    // were made while the window was hidden.
    CHECK(!IsWindowVisible(window->nativeHandle()));
  }
}

TEST_CASE(new_window_title_bar_is_themed_before_the_view_is_made) {
  ThemeSeam seam;
  stand_in::Session session;
  // The setting has to be present: without it no attribute call is made and there would be nothing
  // to place in the log.
  SetTheme(Theme::Dark);
  auto window = CreatedWindow();
  const auto log = session.Read();
  // A missing entry has index -1 and would pass the order test, so it is ruled out first.
  if (log.Index("title_bar_themed") < 0 || log.Index("title_bar_themed") > log.Index("engine_create"))
    harness::Fail(__FILE__, __LINE__, "log\n" + log.Text());
}

HARNESS_MAIN()
