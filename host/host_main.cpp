/*
 * Runs the Windows host from start to exit. HostMain settles the console, starts COM, describes
 * the engine project with paths and UTF-8 arguments, and opens the window that is given that
 * project. It then pumps messages on the same thread until the loop ends. The project must have
 * its arguments before the window is constructed from it.
 */
#include "host_main.h"

#include <fcntl.h>
#include <io.h>
#include <objbase.h>
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <iostream>
#include <memory>

#include <tenvalo/engine.hpp>

#include "view_host_window.h"

namespace {

constexpr const wchar_t* kDataFolder = L"data";
constexpr const wchar_t* kAssetsFolderName = L"assets";
constexpr const wchar_t* kWindowTitle = L"Tenvalo";
constexpr size_t kMaxWideUnits = 32767;

// The folder passed in is the relative "data", so the three paths depend on the working folder,
// not on where the executable lies.
tenvalo::EngineProject ProjectFromDataFolder(const std::wstring& data) {
  return tenvalo::EngineProject(data + L"\\" + kAssetsFolderName, data + L"\\icudtl.dat", data + L"\\app.so");
}

}  // namespace

void OpenDebugConsole() {
  // Fails when the process already has a console; the streams are then left as they are.
  if (!AllocConsole()) return;
  FILE* stream = nullptr;
  if (freopen_s(&stream, "CONOUT$", "w", stdout) != 0) _dup2(_fileno(stdout), 1);
  // Error output follows standard output when the console cannot take it directly.
  if (freopen_s(&stream, "CONOUT$", "w", stderr) != 0) _dup2(_fileno(stdout), 2);
  std::ios::sync_with_stdio(true);
  TvResyncOutputStreams();
}

std::vector<std::string> CollectCommandLineArgs() {
  int count = 0;
  // The array and its strings are one allocation, released by a single LocalFree after the texts
  // have been converted. Entry 0 is the program name, so copying starts at 1.
  wchar_t** entries = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!entries) return {};
  std::vector<std::string> arguments;
  for (int i = 1; i < count; ++i) arguments.push_back(WideToUtf8(entries[i]));
  LocalFree(entries);
  return arguments;
}

std::string WideToUtf8(const wchar_t* text) {
  if (!text) return {};
  // Passing a counted length instead of -1 keeps the terminator out of the result. Text beyond
  // kMaxWideUnits is cut off.
  const int units = static_cast<int>(wcsnlen(text, kMaxWideUnits));
  // The first call only measures: "é" is one unit but needs 2 bytes. Empty text also gives 0 here
  // and so returns empty.
  const int length = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, units, nullptr, 0, nullptr, nullptr);
  if (length == 0) return {};
  std::string utf8(static_cast<size_t>(length), '\0');
  if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, units, utf8.data(), length, nullptr, nullptr) == 0) {
    return {};
  }
  return utf8;
}

int HostMain(HINSTANCE, HINSTANCE, wchar_t*, int) {
  // A parent's console is preferred; a new one is opened only when there is none and a debugger is
  // present.
  if (!AttachConsole(ATTACH_PARENT_PROCESS) && IsDebuggerPresent()) OpenDebugConsole();

  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

  tenvalo::EngineProject project = ProjectFromDataFolder(kDataFolder);
  project.setEntryPointArguments(CollectCommandLineArgs());

  auto window = std::make_unique<ViewHostWindow>(project);
  if (!window->CreateNativeWindow(kWindowTitle, {10, 10}, {1280, 720})) {
    window.reset();
    return EXIT_FAILURE;
  }
  window->SetExitOnClose(true);

  MSG message;
  // Also stops on -1 (an error) instead of spinning.
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }

  CoUninitialize();
  window.reset();
  return EXIT_SUCCESS;
}
