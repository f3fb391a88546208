// What the stand-in engine and the host tests agree on: environment variables and the log's form.
#pragma once

#include <windows.h>

#include <cstdio>
#include <string>

namespace stand_in {

constexpr const wchar_t* kLogVariable = L"TENVALO_STANDIN_LOG";
constexpr const wchar_t* kFailVariable = L"TENVALO_STANDIN_FAIL";
constexpr const wchar_t* kNoFrameVariable = L"TENVALO_STANDIN_NO_FRAME";
constexpr const wchar_t* kCloseVariable = L"TENVALO_STANDIN_CLOSE_MS";
constexpr const wchar_t* kHandleVariable = L"TENVALO_STANDIN_HANDLE";
constexpr LRESULT kHandledResult = 0x7E57;

// One log line a value: control bytes and '%' as %XX, everything else (UTF-8) as it is.
inline std::string Escape(const std::string& value) {
  std::string out;
  for (unsigned char c : value) {
    if (c < 0x20 || c == '%') {
      char code[4];
      std::snprintf(code, sizeof code, "%%%02X", c);
      out += code;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// Appends "key=value" to the log that the environment names; nothing without one.
inline void AppendToLog(const std::string& key, const std::string& value) {
  wchar_t path[1024];
  const DWORD length = GetEnvironmentVariableW(kLogVariable, path, 1024);
  if (length == 0 || length >= 1024) return;
  if (FILE* file = _wfopen(path, L"ab")) {
    const std::string line = key + "=" + Escape(value) + "\n";
    std::fwrite(line.data(), 1, line.size(), file);
    std::fclose(file);
  }
}

// The console's screen buffer, or INVALID_HANDLE_VALUE when the process has no usable console.
inline HANDLE OpenConsoleScreen() {
  return CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                     OPEN_EXISTING, 0, nullptr);
}

inline bool ConsoleWorks() {
  HANDLE screen = OpenConsoleScreen();
  if (screen == INVALID_HANDLE_VALUE) return false;
  DWORD mode = 0;
  const bool works = GetConsoleMode(screen, &mode) != 0;
  CloseHandle(screen);
  return works;
}

inline std::string Unescape(const std::string& value) {
  std::string out;
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '%' && i + 2 < value.size()) {
      out += static_cast<char>(std::stoi(value.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += value[i];
    }
  }
  return out;
}

}  // namespace stand_in
