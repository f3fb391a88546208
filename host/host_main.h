// Start-up of the Windows host: console, command line, text conversion and the main loop.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

int HostMain(HINSTANCE instance, HINSTANCE previousInstance, wchar_t* commandLine, int showCommand);

// A console of its own for the output streams (used under a debugger without a parent console).
void OpenDebugConsole();

// The arguments after the program name, as UTF-8, in order.
std::vector<std::string> CollectCommandLineArgs();

// Null and invalid UTF-16 (such as an unpaired surrogate) give the empty text.
std::string WideToUtf8(const wchar_t* text);
