/*
 * Windows entry point that passes its arguments to HostMain and returns its result.
 */
#include <windows.h>

#include "host_main.h"

int APIENTRY wWinMain(HINSTANCE instance, HINSTANCE previousInstance, wchar_t* commandLine, int showCommand) {
  return HostMain(instance, previousInstance, commandLine, showCommand);
}
