// Tenvalo.exe as the user starts it, with the stand-in engine beside it: what reaches the engine,
// how the window appears, the exit codes and the console.
#include <windows.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "harness.h"
#include "stand_in_log.h"

namespace {

std::wstring BinFolder() {
  wchar_t path[MAX_PATH];
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path);
  return folder.substr(0, folder.find_last_of(L"\\/"));
}

// For messages only: each unit outside ASCII becomes a question mark.
std::string Narrow(const std::wstring& text) {
  std::string out;
  for (wchar_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
  return out;
}

// In the debugger variant the test program itself acts as the child's debugger.
enum class Parent { WithConsole, WithoutConsole, DebuggerWithoutConsole };

struct Run {
  bool ended = false;  // by itself, before the time limit
  // Meaningful only when the run ended by itself, so tests check that flag along with the code.
  DWORD exitCode = 0;
  std::string standardError;
  stand_in::Log log;
};

// Under wine a program started without a terminal may hold a console that cannot be written;
// a real one replaces it.
void UseConsole(bool wanted) {
  if (wanted && stand_in::ConsoleWorks()) return;
  // A process can be attached to just one console, so the old one is let go before a new one is
  // made.
  FreeConsole();
  if (wanted) AllocConsole();
}

// Follows a debugged child to its end; gives its exit code, or nothing when the time ran out.
std::optional<DWORD> DebugUntilExit(HANDLE process, DWORD timeoutMs) {
  const ULONGLONG deadline = GetTickCount64() + timeoutMs;
  while (GetTickCount64() < deadline) {
    DEBUG_EVENT event;
    // Short waits bring the loop back to the deadline even when the child raises no events.
    if (!WaitForDebugEvent(&event, 100)) continue;
    DWORD status = DBG_CONTINUE;
    switch (event.dwDebugEventCode) {
      case CREATE_PROCESS_DEBUG_EVENT:
        // The debugger receives its own handle to the image file with this event, and with each
        // DLL load, and has to close it.
        if (event.u.CreateProcessInfo.hFile) CloseHandle(event.u.CreateProcessInfo.hFile);
        break;
      case LOAD_DLL_DEBUG_EVENT:
        if (event.u.LoadDll.hFile) CloseHandle(event.u.LoadDll.hFile);
        break;
      case EXCEPTION_DEBUG_EVENT:
        // Windows raises a breakpoint in a debugged process at startup, which is swallowed here.
        // Other exceptions go back to the program's own handlers, as they would without a
        // debugger.
        if (event.u.Exception.ExceptionRecord.ExceptionCode != EXCEPTION_BREAKPOINT) status = DBG_EXCEPTION_NOT_HANDLED;
        break;
      case EXIT_PROCESS_DEBUG_EVENT: {
        const DWORD code = event.u.ExitProcess.dwExitCode;
        // The process cannot finish until its exit event is continued, so this comes before the
        // wait.
        ContinueDebugEvent(event.dwProcessId, event.dwThreadId, DBG_CONTINUE);
        WaitForSingleObject(process, 5000);
        return code;
      }
    }
    // The child stands still after each event until it is continued with the chosen status.
    ContinueDebugEvent(event.dwProcessId, event.dwThreadId, status);
  }
  return std::nullopt;
}

// Starts a program of the build folder with the given command-line tail and waits for it to end by itself.
Run RunProgram(const wchar_t* program, stand_in::Session& session, const std::wstring& tail, Parent parent,
               DWORD timeoutMs = 30000) {
  Run run;
  const std::wstring folder = BinFolder();
  const std::wstring exe = folder + L"\\" + program;
  // The path is quoted because the folder may contain blanks. The string is not const, as
  // CreateProcessW may write into its buffer.
  std::wstring commandLine = L"\"" + exe + L"\"" + (tail.empty() ? L"" : L" " + tail);

  // Before the pipe exists: a console made now must not inherit its write end.
  UseConsole(parent == Parent::WithConsole);

  SECURITY_ATTRIBUTES inheritable{sizeof(inheritable), nullptr, TRUE};
  HANDLE errorRead = nullptr, errorWrite = nullptr;
  // Nothing is read until the child has ended, so the requested 65536 bytes have to hold all it
  // writes to standard error.
  CreatePipe(&errorRead, &errorWrite, &inheritable, 1 << 16);
  // Only the write end may pass to the child; handles are inheritable here by default through the
  // attributes above.
  SetHandleInformation(errorRead, HANDLE_FLAG_INHERIT, 0);
  HANDLE nul = CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                           OPEN_EXISTING, 0, nullptr);

  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nul;
  startup.hStdOutput = nul;
  startup.hStdError = errorWrite;
  PROCESS_INFORMATION process{};
  const DWORD flags = parent == Parent::DebuggerWithoutConsole ? DEBUG_ONLY_THIS_PROCESS : 0;
  // Handle inheritance is on so that the child gets the pipe and NUL, and it starts in the program
  // folder as its current directory.
  if (!CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, TRUE, flags, nullptr, folder.c_str(), &startup,
                      &process)) {
    harness::Fail(__FILE__, __LINE__, Narrow(program) + " did not start: error " + std::to_string(GetLastError()));
    return run;
  }
  // The child now has its own copy. Keeping this one open would stop the pipe from ever reporting
  // that its writers are gone.
  CloseHandle(errorWrite);
  CloseHandle(nul);

  if (parent == Parent::DebuggerWithoutConsole) {
    const auto code = DebugUntilExit(process.hProcess, timeoutMs);
    run.ended = code.has_value();
    run.exitCode = code.value_or(0);
  } else {
    run.ended = WaitForSingleObject(process.hProcess, timeoutMs) == WAIT_OBJECT_0;
    GetExitCodeProcess(process.hProcess, &run.exitCode);
  }
  if (!run.ended) {
    // A run that overstays is ended by force, but its record still says it did not end by itself.
    // The code 99 does not reach the record, because the exit code was read before this.
    TerminateProcess(process.hProcess, 99);
    WaitForSingleObject(process.hProcess, 5000);
  }

  // Never blocks: whatever the child wrote is in the pipe once it has ended.
  char buffer[4096];
  DWORD available = 0, got = 0;
  while (PeekNamedPipe(errorRead, nullptr, 0, nullptr, &available, nullptr) && available > 0 &&
         ReadFile(errorRead, buffer, sizeof buffer, &got, nullptr) && got > 0) {
    run.standardError.append(buffer, got);
  }
  CloseHandle(errorRead);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  // Read last, when the child is gone and can add no more entries.
  run.log = session.Read();
  return run;
}

Run RunHost(stand_in::Session& session, const std::wstring& tail, Parent parent = Parent::WithConsole) {
  return RunProgram(L"Tenvalo.exe", session, tail, parent);
}

std::string Describe(const Run& run) {
  return "ended " + harness::Show(run.ended) + ", exit " + std::to_string(run.exitCode) + ", stderr " +
         harness::Show(run.standardError) + ", log\n" + run.log.Text();
}

// Sets the system DPI that a new process of this prefix starts with, for one scope.
class SystemDpi {
 public:
  // Must be alive before the child starts, because a process takes its system DPI at startup.
  explicit SystemDpi(DWORD dpi) {
    RegSetKeyValueW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", L"LogPixels", REG_DWORD, &dpi, sizeof(dpi));
  }
  // Removes the value at the end of the scope, so the setting does not carry over to later cases.
  ~SystemDpi() { RegDeleteKeyValueW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", L"LogPixels"); }
};

}  // namespace

TEST_CASE(window_is_created_at_the_monitor_dpi_scale) {
  struct Row {
    DWORD dpi;
    const char* windowRect;
  };
  // The scale is DPI divided by 96, with fractions dropped. At 120 it is 1.25: the origin 10
  // becomes 12.5 and then 12, and 1280 by 720 becomes 1600 by 900. At 144 it is 1.5, giving 15 and
  // 1920 by 1080.
  for (const Row& row : {Row{96, "10,10,1280,720"}, Row{120, "12,12,1600,900"}, Row{144, "15,15,1920,1080"}}) {
    SystemDpi dpi(row.dpi);
    stand_in::Session session;
    // Makes the window close without a user; otherwise the run would last until the time limit.
    session.Set(stand_in::kCloseVariable, L"100");
    const Run run = RunHost(session, L"");
    const auto& log = run.log;
    const bool ok = run.ended && run.exitCode == 0 && log.Value("dpi_query") == std::to_string(row.dpi) &&
                    log.Value("window_rect") == row.windowRect &&
                    log.Value("controller_size") == log.Value("client_size") && log.Value("view_rect") == "0,0," + [&] {
                      // The log writes sizes with an x and rectangles with commas, so 800x600 is
                      // turned into 800,600 here. The view must start at 0,0 and fill the client
                      // area.
                      std::string size = log.Value("client_size");
                      return size.replace(size.find('x'), 1, ",");
                    }();
    if (!ok) harness::Fail(__FILE__, __LINE__, "at " + std::to_string(row.dpi) + " DPI: " + Describe(run));
  }
}

TEST_CASE(engine_gets_the_project_from_the_data_folder) {
  stand_in::Session session;
  session.Set(stand_in::kCloseVariable, L"100");
  const Run run = RunHost(session, L"");
  const auto& log = run.log;
  CHECK_EQ(log.Value("assets_path"), std::string("data\\assets"));
  CHECK_EQ(log.Value("icu_data_path"), std::string("data\\icudtl.dat"));
  CHECK_EQ(log.Value("app_module_path"), std::string("data\\app.so"));
  CHECK_EQ(log.Value("entry_point"), std::string(""));
  CHECK_EQ(log.Value("options"), std::string("0,0,0"));
  CHECK_EQ(log.Value("struct_size"), std::string("ok"));
  CHECK_EQ(log.Value("apartment"), std::string("sta"));
  CHECK_EQ(log.Value("title"), std::string("Tenvalo"));
  CHECK_EQ(log.Value("class_icon"), std::string("1"));
  // The value is 0x00cf0000 for the overlapped window plus 0x10000000 for visible and 0x04000000
  // for clipped siblings, which Windows adds to top-level windows.
  CHECK_EQ(log.Value("style"), std::string("0x14cf0000"));  // WS_OVERLAPPEDWINDOW, now visible
  CHECK(run.ended);
}

TEST_CASE(arguments_after_the_program_name_reach_the_engine_in_order_as_utf8) {
  struct Row {
    const char* what;
    std::wstring tail;
    std::vector<std::string> expected;
  };
  // The program name is never among the expected values. The plant sign is a surrogate pair in
  // UTF-16 and four bytes in UTF-8. An argument with a lone surrogate cannot be converted and
  // arrives empty, but it keeps its place so that later arguments do not shift.
  const Row rows[] = {
      {"none", L"", {}},
      {"plain, quoted and non-ASCII",
       L"--tema=koyu \"iki kelime\" \u0130stanbul \U0001F33F",
       {"--tema=koyu", "iki kelime", "\xC4\xB0stanbul", "\xF0\x9F\x8C\xBF"}},
      {"empty and escaped quote", L"\"\" \"a\\\"b\" son", {"", "a\"b", "son"}},
      {"unpaired surrogate", std::wstring(L"once ") + L'\xD800' + L"x sonra", {"once", "", "sonra"}},
  };
  for (const Row& row : rows) {
    stand_in::Session session;
    session.Set(stand_in::kCloseVariable, L"50");
    const Run run = RunHost(session, row.tail);
    const auto& log = run.log;
    // The count and the list pointer are checked too: without arguments the engine must get a null
    // list, not an empty one.
    const bool ok = run.ended && log.Values("argument") == row.expected &&
                    log.Value("argument_count") == std::to_string(row.expected.size()) &&
                    log.Value("arguments_list") == (row.expected.empty() ? "null" : "list");
    if (!ok) harness::Fail(__FILE__, __LINE__, std::string(row.what) + ": " + Describe(run));
  }
}

TEST_CASE(window_shows_only_after_the_first_frame) {
  stand_in::Session session;
  session.Set(stand_in::kCloseVariable, L"100");
  const Run run = RunHost(session, L"");
  const auto& log = run.log;
  // Presence is checked first, because the comparison of positions below says nothing about order
  // if the entry is absent.
  CHECK(log.Index("frame_callback_set") >= 0);
  CHECK(log.Index("frame_callback_set") < log.Index("frame_callback_before"));
  CHECK_EQ(log.Value("frame_callback_before"), std::string("hidden"));
  CHECK_EQ(log.Value("frame_callback_after"), std::string("visible"));
  CHECK_EQ(log.Value("closing"), std::string("visible"));
  CHECK_EQ(log.Value("focus_on_view"), std::string("1"));
}

TEST_CASE(window_without_a_frame_never_shows) {
  stand_in::Session session;
  session.Set(stand_in::kNoFrameVariable, L"1");
  // Longer than in the other cases, to give a window that shows itself wrongly the time to do so.
  session.Set(stand_in::kCloseVariable, L"600");
  const Run run = RunHost(session, L"");
  CHECK_EQ(run.log.Value("closing"), std::string("hidden"));
  CHECK(!run.log.Has("frame_callback_before"));
  CHECK(run.ended && run.exitCode == 0);
}

TEST_CASE(closing_the_window_ends_the_process_with_exit_code_0) {
  stand_in::Session session;
  session.Set(stand_in::kCloseVariable, L"100");
  const Run run = RunHost(session, L"");
  const auto& log = run.log;
  if (!run.ended || run.exitCode != 0) harness::Fail(__FILE__, __LINE__, Describe(run));
  // The close request went to the engine first; the engine shut down before the process ended.
  CHECK(log.Has("offered", "0x0010"));
  // The controller has to go before the engine, and both only after the close has begun.
  CHECK(log.Index("closing") < log.Index("controller_destroyed"));
  CHECK(log.Index("controller_destroyed") < log.Index("engine_destroyed"));
  CHECK(run.standardError.empty());
}

TEST_CASE(com_is_released_once_the_message_loop_has_ended) {
  stand_in::Session session;
  session.Set(stand_in::kCloseVariable, L"100");
  const Run run = RunHost(session, L"");
  const auto& log = run.log;
  // The close arrives through the loop and the loop ends with the window; only then is the
  // apartment released (the system may take and give back references of its own meanwhile).
  const std::vector<std::string> released = log.Values("com_released");
  const std::vector<int> at = log.Indexes("com_released");
  // The count must reach "0" exactly once and as the last entry, and even the first release must
  // follow the end of the controller. The emptiness test comes early so that the first position is
  // read only when there is one.
  const bool ok = run.ended && run.exitCode == 0 && !released.empty() && released.back() == "0" &&
                  std::count(released.begin(), released.end(), "0") == 1 && log.Index("closing") >= 0 &&
                  log.Index("closing") < log.Index("controller_destroyed") &&
                  log.Index("controller_destroyed") < at.front();
  if (!ok) harness::Fail(__FILE__, __LINE__, Describe(run));
}

TEST_CASE(failed_engine_start_ends_with_exit_code_1_and_never_shows) {
  // Each of the three stages that can fail must look the same from outside: the same message, exit
  // code 1 and no frame callback. No close time is set, since the process has to end by itself.
  for (const wchar_t* failure : {L"engine", L"controller", L"view"}) {
    stand_in::Session session;
    session.Set(stand_in::kFailVariable, failure);
    const Run run = RunHost(session, L"");
    const bool ok = run.ended && run.exitCode == 1 &&
                    run.standardError.find("Failed to create view controller.") != std::string::npos &&
                    !run.log.Has("frame_callback_set") && !run.log.Has("frame_callback_after");
    if (!ok) harness::Fail(__FILE__, __LINE__, "failing " + Narrow(failure) + ": " + Describe(run));
  }
}

TEST_CASE(console_of_the_parent_is_used_and_one_is_opened_only_under_a_debugger) {
  struct Row {
    const char* what;
    Parent parent;
    const char* console;
    bool opened;
  };
  // The resync entry tells an opened console from an inherited one: the first and last rows both
  // end up with a console, but only the last one opened it.
  const Row rows[] = {
      {"parent with a console", Parent::WithConsole, "1", false},
      {"no console, no debugger", Parent::WithoutConsole, "0", false},
      {"no console, under a debugger", Parent::DebuggerWithoutConsole, "1", true},
  };
  for (const Row& row : rows) {
    stand_in::Session session;
    session.Set(stand_in::kCloseVariable, L"50");
    const Run run = RunHost(session, L"", row.parent);
    const bool ok = run.ended && run.exitCode == 0 && run.log.Value("console") == row.console &&
                    run.log.Has("resync_output") == row.opened;
    if (!ok) harness::Fail(__FILE__, __LINE__, std::string(row.what) + ": " + Describe(run));
  }
}

TEST_CASE(debug_console_takes_both_output_streams) {
  struct Row {
    const char* what;
    const wchar_t* tail;
    bool opened;
  };
  const Row rows[] = {
      {"no console yet", L"", true},
      {"a console already", L"--own-console", false},
  };
  for (const Row& row : rows) {
    stand_in::Session session;
    // The probe has no window and ends by itself, so no close time is needed.
    const Run run = RunProgram(L"host_console_probe.exe", session, row.tail, Parent::WithoutConsole);
    const auto& log = run.log;
    bool ok = run.ended && run.exitCode == 0 && log.Has("resync_output") == row.opened;
    // The markers are looked for only where the program opened the console. With a console already
    // there, the row checks only that no resync took place.
    if (row.opened) {
      for (const char* marker : {"stdout", "stderr", "cout", "cerr"}) ok = ok && log.Has("on_console", marker);
    }
    if (!ok) harness::Fail(__FILE__, __LINE__, std::string(row.what) + ": " + Describe(run));
  }
}

HARNESS_MAIN()
