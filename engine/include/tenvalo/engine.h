/* The UI engine's C embedding interface. A host (the Windows executable, the Linux launcher) makes
 * an engine from a project, wraps it in a view controller of a given size, embeds the controller's
 * view and pumps its own message loop. On Windows the text type of paths is wchar_t, elsewhere
 * UTF-8 char. */
#ifndef TENVALO_ENGINE_H
#define TENVALO_ENGINE_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#ifdef _WIN32
#include <windows.h>
typedef wchar_t TvPathChar;
#ifdef TENVALO_ENGINE_BUILD
#define TV_ENGINE_API __declspec(dllexport)
#else
#define TV_ENGINE_API __declspec(dllimport)
#endif
#else
typedef char TvPathChar;
#define TV_ENGINE_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef struct TvEngine_* TvEngineRef;
typedef struct TvViewController_* TvViewControllerRef;
typedef struct TvView_* TvViewRef;

/* What the engine is made from. Paths are handed over as given (relative ones are resolved
 * against the working folder). */
typedef struct {
  size_t struct_size;                /* sizeof(TvEngineProperties) */
  const TvPathChar* assets_path;     /* the toolkit's asset folder */
  const TvPathChar* icu_data_path;   /* the ICU data file */
  const TvPathChar* app_module_path; /* the app module (shared library) */
  const char* entry_point;           /* NULL or "" for the module's default entry point */
  int argument_count;
  const char** arguments; /* UTF-8, after the program name; NULL when there are none */
  int32_t option_gpu;     /* three options, reserved; hosts pass 0 */
  int32_t option_trace;
  int32_t option_reserved;
} TvEngineProperties;

/* The app module's default entry point: no arguments, returns the root view (a QWidget* on Qt). */
#define TV_APP_ENTRY_POINT "tenvalo_app_main"
typedef void* (*TvAppEntryPoint)(void);

typedef void (*TvNextFrameCallback)(void* user_data);

TV_ENGINE_API TvEngineRef TvEngineCreate(const TvEngineProperties* properties);
TV_ENGINE_API bool TvEngineDestroy(TvEngineRef engine);
/* Runs the callback once, after the engine's next frame, then drops it. */
TV_ENGINE_API void TvEngineSetNextFrameCallback(TvEngineRef engine, TvNextFrameCallback callback, void* user_data);
TV_ENGINE_API void TvEngineReloadSystemFonts(TvEngineRef engine);

/* Takes ownership of the engine. Width and height are physical pixels. NULL on failure. */
TV_ENGINE_API TvViewControllerRef TvViewControllerCreate(int width, int height, TvEngineRef engine);
TV_ENGINE_API void TvViewControllerDestroy(TvViewControllerRef controller);
TV_ENGINE_API TvEngineRef TvViewControllerGetEngine(TvViewControllerRef controller);
TV_ENGINE_API TvViewRef TvViewControllerGetView(TvViewControllerRef controller);
TV_ENGINE_API void TvViewControllerForceRedraw(TvViewControllerRef controller);

/* The native window of the view: an HWND on Windows, the view widget (QWidget*) elsewhere. */
TV_ENGINE_API intptr_t TvViewGetNativeWindow(TvViewRef view);

#ifdef _WIN32
/* Offers a top-level window message to the engine first; true when it handled it. */
TV_ENGINE_API bool TvViewControllerHandleTopLevelWindowProc(TvViewControllerRef controller, HWND hwnd, UINT message,
                                                            WPARAM wparam, LPARAM lparam, LRESULT* result);
TV_ENGINE_API UINT TvGetDpiForMonitor(HMONITOR monitor);
#else
TV_ENGINE_API unsigned TvGetDpiForMonitor(intptr_t monitor);
#endif

/* Makes the engine's standard output and error follow a console attached after start. */
TV_ENGINE_API void TvResyncOutputStreams(void);

#ifdef __cplusplus
}
#endif

#endif
