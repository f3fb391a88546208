// Started without a console: runs OpenDebugConsole, writes a marker through each output stream and
// logs which markers the console's screen shows. With --own-console it makes a console first.
#include <windows.h>

#include <cstdio>
#include <iostream>
#include <string>

#include "host_main.h"
#include "stand_in_protocol.h"

namespace {

std::wstring ConsoleText() {
  HANDLE screen = stand_in::OpenConsoleScreen();
  if (screen == INVALID_HANDLE_VALUE) return {};
  CONSOLE_SCREEN_BUFFER_INFO info;
  std::wstring text;
  if (GetConsoleScreenBufferInfo(screen, &info)) {
    const DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwCursorPosition.Y + 1);
    text.resize(cells);
    DWORD read = 0;
    ReadConsoleOutputCharacterW(screen, text.data(), cells, COORD{0, 0}, &read);
    text.resize(read);
  }
  CloseHandle(screen);
  return text;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, wchar_t* commandLine, int) {
  if (std::wstring(commandLine).find(L"--own-console") != std::wstring::npos) AllocConsole();
  OpenDebugConsole();

  std::printf("probe-stdout\n");
  std::fflush(stdout);
  std::fprintf(stderr, "probe-stderr\n");
  std::fflush(stderr);
  std::cout << "probe-cout" << std::endl;
  std::cerr << "probe-cerr" << std::endl;

  const std::wstring screen = ConsoleText();
  for (const char* marker : {"stdout", "stderr", "cout", "cerr"}) {
    const std::string text = std::string("probe-") + marker;
    if (screen.find(std::wstring(text.begin(), text.end())) != std::wstring::npos)
      stand_in::AppendToLog("on_console", marker);
  }
  return 0;
}
