// The thin C++ client layer over the engine's C interface.
#pragma once

#include <tenvalo/engine.h>

#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace tenvalo {

using PathString = std::basic_string<TvPathChar>;

// The three paths, the entry point and the arguments an engine is made from.
class EngineProject {
 public:
  EngineProject(PathString assetsPath, PathString icuDataPath, PathString appModulePath)
      : assetsPath_(std::move(assetsPath)),
        icuDataPath_(std::move(icuDataPath)),
        appModulePath_(std::move(appModulePath)) {}

  const PathString& assetsPath() const { return assetsPath_; }
  const PathString& icuDataPath() const { return icuDataPath_; }
  const PathString& appModulePath() const { return appModulePath_; }
  // The class has no setter for it, so the text stays empty and Engine::Create hands over "",
  // which makes TvEngineCreate resolve TV_APP_ENTRY_POINT.
  const std::string& entryPoint() const { return entryPoint_; }
  const std::vector<std::string>& entryPointArguments() const { return arguments_; }
  void setEntryPointArguments(std::vector<std::string> arguments) { arguments_ = std::move(arguments); }

 private:
  PathString assetsPath_;
  PathString icuDataPath_;
  PathString appModulePath_;
  std::string entryPoint_;  // empty: the module's default entry point
  std::vector<std::string> arguments_;
};

// Sole owner of an engine handle, hence not copyable: two copies would destroy the same engine
// twice. Ownership ends either in the destructor or in RelinquishEngine.
class Engine {
 public:
  static std::unique_ptr<Engine> Create(const EngineProject& project) {
    // Holds pointers into the project's own strings, so the project must stay alive and unchanged
    // until TvEngineCreate returns. Arguments {"a", "b"} give a count of 2 and two pointers, with
    // no closing null.
    std::vector<const char*> argv;
    for (const auto& a : project.entryPointArguments()) argv.push_back(a.c_str());
    TvEngineProperties properties{};
    // TvEngineCreate refuses a struct_size below its own, so this must be set. The {} above has
    // already zeroed the reserved options.
    properties.struct_size = sizeof(properties);
    properties.assets_path = project.assetsPath().c_str();
    properties.icu_data_path = project.icuDataPath().c_str();
    properties.app_module_path = project.appModulePath().c_str();
    properties.entry_point = project.entryPoint().c_str();
    properties.argument_count = static_cast<int>(argv.size());
    properties.arguments = argv.empty() ? nullptr : argv.data();
    TvEngineRef engine = TvEngineCreate(&properties);
    if (!engine) return nullptr;
    return std::unique_ptr<Engine>(new Engine(engine));
  }

  ~Engine() {
    // Null once RelinquishEngine has run; the controller then destroys the engine.
    if (engine_) TvEngineDestroy(engine_);
  }
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  void SetNextFrameCallback(TvNextFrameCallback callback, void* userData) {
    TvEngineSetNextFrameCallback(engine_, callback, userData);
  }
  void ReloadSystemFonts() { TvEngineReloadSystemFonts(engine_); }
  TvEngineRef get() const { return engine_; }

  // Hands the engine to a view controller, which then owns it.
  TvEngineRef RelinquishEngine() {
    // Clearing the member is what keeps the destructor from destroying an engine that now belongs
    // to someone else.
    TvEngineRef e = engine_;
    engine_ = nullptr;
    return e;
  }

 private:
  explicit Engine(TvEngineRef engine) : engine_(engine) {}
  TvEngineRef engine_;
};

// Borrows the view handle and frees nothing. The handle points into the controller's own storage,
// so it is valid only as long as the controller is.
class EngineView {
 public:
  explicit EngineView(TvViewRef view) : view_(view) {}
  intptr_t NativeWindow() const { return TvViewGetNativeWindow(view_); }
#ifdef _WIN32
  HWND GetNativeWindow() const { return reinterpret_cast<HWND>(NativeWindow()); }
#endif

 private:
  TvViewRef view_;
};

// Builds the engine and its controller in one step and owns both through controller_. The
// constructor doesn't throw on a failed creation, so callers check engine() and view() before use.
class ViewController {
 public:
  ViewController(int width, int height, const EngineProject& project) {
    auto engine = Engine::Create(project);
    if (engine) {
      // The engine is only lent here. If the controller can't be made, for example with a width of
      // 0, the local unique_ptr still owns the engine and destroys it; only after success is it
      // relinquished.
      controller_ = TvViewControllerCreate(width, height, engine->get());
      if (controller_) {
        engine->RelinquishEngine();
        engineRef_ = TvViewControllerGetEngine(controller_);
        if (TvViewRef v = TvViewControllerGetView(controller_)) view_ = std::make_unique<EngineView>(v);
      }
    }
    if (!view_) std::cerr << "Failed to create view controller." << std::endl;
  }
  ~ViewController() {
    // Destroys the engine too, so engineRef_ needs no release of its own.
    if (controller_) TvViewControllerDestroy(controller_);
  }
  ViewController(const ViewController&) = delete;
  ViewController& operator=(const ViewController&) = delete;

  // Both are null when creation failed.
  TvEngineRef engine() const { return controller_ ? engineRef_ : nullptr; }
  EngineView* view() const { return view_.get(); }

  // Without an engine the request is dropped and the callback never runs.
  void SetNextFrameCallback(TvNextFrameCallback callback, void* userData) {
    if (engine()) TvEngineSetNextFrameCallback(engine(), callback, userData);
  }
  void ReloadSystemFonts() {
    if (engine()) TvEngineReloadSystemFonts(engine());
  }
  void ForceRedraw() {
    if (controller_) TvViewControllerForceRedraw(controller_);
  }
#ifdef _WIN32
  // Whether the engine handled the message; its result goes to *result.
  bool HandleTopLevelWindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) {
    // Without a controller this gives false and leaves *result untouched, so the caller must
    // handle the message itself.
    return controller_ && TvViewControllerHandleTopLevelWindowProc(controller_, hwnd, message, wparam, lparam, result);
  }
#endif

 private:
  TvViewControllerRef controller_ = nullptr;
  // Borrowed from controller_, never destroyed through this member.
  TvEngineRef engineRef_ = nullptr;
  std::unique_ptr<EngineView> view_;
};

}  // namespace tenvalo
