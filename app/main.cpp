// The app module's entry point, called by the engine once its application object exists.
#include "tenvalo_app.h"

#include <QCoreApplication>

#ifdef _WIN32
#define TENVALO_EXPORT __declspec(dllexport)
#else
#define TENVALO_EXPORT __attribute__((visibility("default")))
#endif

extern "C" TENVALO_EXPORT void* tenvalo_app_main(void) {
  if (!QCoreApplication::instance()) return nullptr;
  TenvaloApp::prepareApplication();
  return new TenvaloApp();
}
