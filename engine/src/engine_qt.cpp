// The engine over Qt: makes the application object, loads the app module and hosts its root view.
#include <tenvalo/engine.h>

#include <QApplication>
#include <QEvent>
#include <QLibrary>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

namespace {

QString pathText(const TvPathChar* p) {
  if (!p) return {};
#ifdef _WIN32
  return QString::fromWCharArray(p);
#else
  return QString::fromUtf8(p);
#endif
}

// The application object keeps pointers to argc and argv for its whole life.
struct ProcessArguments {
  int argc = 0;
  std::vector<std::string> storage;
  std::vector<char*> argv;
};

ProcessArguments& processArguments() {
  static ProcessArguments args;
  return args;
}

// Calls a callback once, after the next frame of a widget has been painted.
class FrameWatcher : public QObject {
 public:
  FrameWatcher(QWidget* view, TvNextFrameCallback callback, void* userData)
      : QObject(view), callback_(callback), userData_(userData) {
    view->installEventFilter(this);
    view->update();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && !fired_) {
      fired_ = true;
      watched->removeEventFilter(this);
      // Queued, so it runs once the paint has been delivered.
      QTimer::singleShot(0, this, [this] {
        callback_(userData_);
        deleteLater();
      });
    }
    return false;
  }

 private:
  TvNextFrameCallback callback_;
  void* userData_;
  bool fired_ = false;
};

}  // namespace

struct TvEngine_ {
  QLibrary* module = nullptr;
  QPointer<QWidget> root;
  QPointer<QWidget> view;
  TvNextFrameCallback pendingCallback = nullptr;
  void* pendingUserData = nullptr;
  bool ownsApplication = false;
};

struct TvView_ {
  QWidget* widget = nullptr;
};

struct TvViewController_ {
  TvEngine_* engine = nullptr;
  TvView_ view;
};

extern "C" {

TvEngineRef TvEngineCreate(const TvEngineProperties* properties) {
  if (!properties || properties->struct_size < sizeof(TvEngineProperties)) return nullptr;
  auto* engine = new TvEngine_;
  if (!QCoreApplication::instance()) {
    ProcessArguments& args = processArguments();
    args.storage.assign(1, "tenvalo");
    for (int i = 0; i < properties->argument_count; ++i)
      args.storage.emplace_back(properties->arguments && properties->arguments[i] ? properties->arguments[i] : "");
    args.argv.clear();
    for (auto& s : args.storage) args.argv.push_back(s.data());
    args.argv.push_back(nullptr);
    args.argc = static_cast<int>(args.storage.size());
    new QApplication(args.argc, args.argv.data());
    engine->ownsApplication = true;
  }

  engine->module = new QLibrary(pathText(properties->app_module_path));
  const QByteArray entryName = properties->entry_point && *properties->entry_point ? QByteArray(properties->entry_point)
                                                                                   : QByteArray(TV_APP_ENTRY_POINT);
  auto entry = reinterpret_cast<TvAppEntryPoint>(engine->module->resolve(entryName.constData()));
  QWidget* root = entry ? static_cast<QWidget*>(entry()) : nullptr;
  if (!root) {
    std::cerr << "Tenvalo: the app module could not be started: " << engine->module->errorString().toStdString()
              << std::endl;
    delete engine->module;
    delete engine;
    return nullptr;
  }
  engine->root = root;
  return engine;
}

bool TvEngineDestroy(TvEngineRef engine) {
  if (!engine) return false;
  delete engine->root.data();
  delete engine->view.data();
  // The module stays loaded: objects of its classes may still be queued for deletion.
  delete engine->module;
  const bool ownsApplication = engine->ownsApplication;
  delete engine;
  if (ownsApplication) delete QCoreApplication::instance();
  return true;
}

void TvEngineSetNextFrameCallback(TvEngineRef engine, TvNextFrameCallback callback, void* userData) {
  if (!engine || !callback) return;
  if (engine->view)
    new FrameWatcher(engine->view, callback, userData);
  else {
    engine->pendingCallback = callback;
    engine->pendingUserData = userData;
  }
}

void TvEngineReloadSystemFonts(TvEngineRef engine) {
  if (!engine || !engine->view) return;
  QApplication::setFont(QApplication::font());
  engine->view->update();
}

TvViewControllerRef TvViewControllerCreate(int width, int height, TvEngineRef engine) {
  if (!engine || !engine->root || width <= 0 || height <= 0) return nullptr;
  auto* controller = new TvViewController_;
  controller->engine = engine;
  auto* view = new QWidget;
  view->setObjectName(QStringLiteral("engineView"));
  auto* layout = new QVBoxLayout(view);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(engine->root);
  const qreal ratio = qApp->primaryScreen() ? qApp->primaryScreen()->devicePixelRatio() : 1.0;
  view->resize(qRound(width / ratio), qRound(height / ratio));
  engine->view = view;
  controller->view.widget = view;
  if (engine->pendingCallback) {
    new FrameWatcher(view, engine->pendingCallback, engine->pendingUserData);
    engine->pendingCallback = nullptr;
  }
  return controller;
}

void TvViewControllerDestroy(TvViewControllerRef controller) {
  if (!controller) return;
  TvEngineDestroy(controller->engine);
  delete controller;
}

TvEngineRef TvViewControllerGetEngine(TvViewControllerRef controller) {
  return controller ? controller->engine : nullptr;
}

TvViewRef TvViewControllerGetView(TvViewControllerRef controller) {
  return controller && controller->view.widget ? &controller->view : nullptr;
}

void TvViewControllerForceRedraw(TvViewControllerRef controller) {
  if (controller && controller->engine->view) controller->engine->view->update();
}

intptr_t TvViewGetNativeWindow(TvViewRef view) {
  if (!view || !view->widget) return 0;
#ifdef _WIN32
  return static_cast<intptr_t>(view->widget->winId());
#else
  return reinterpret_cast<intptr_t>(view->widget);
#endif
}

#ifdef _WIN32
bool TvViewControllerHandleTopLevelWindowProc(TvViewControllerRef, HWND, UINT, WPARAM, LPARAM, LRESULT*) {
  return false;
}
UINT TvGetDpiForMonitor(HMONITOR) {
#else
unsigned TvGetDpiForMonitor(intptr_t) {
#endif
  const QScreen* screen = qApp ? qApp->primaryScreen() : nullptr;
  return screen ? static_cast<unsigned>(qRound(screen->logicalDotsPerInch())) : 96u;
}

void TvResyncOutputStreams(void) {
  std::ios::sync_with_stdio(true);
  std::fflush(stdout);
  std::fflush(stderr);
}

}  // extern "C"
