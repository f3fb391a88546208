// The desktop launcher for Linux: a window, the engine with the app module, the Qt event loop.
#include <tenvalo/engine.hpp>

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <dlfcn.h>
#include <fontconfig/fontconfig.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
const Clock::time_point processStart = Clock::now();

std::string executableDir(const char* argv0) {
  const std::string exe = QFileInfo(QString::fromLocal8Bit(argv0)).absolutePath().toStdString();
  return exe.empty() ? std::string(".") : exe;
}

// The app module beside the launcher ("data/app.so"), or where the build tree puts it.
std::string appModulePath(const std::string& dir) {
  if (const char* env = std::getenv("TENVALO_APP_MODULE"); env && *env) return env;
  const std::string installed = dir + "/data/app.so";
  if (QFileInfo::exists(QString::fromStdString(installed))) return installed;
  return dir + "/../app/app.so";
}

double residentMegabytes() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return resident * (static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0));
}

void onFirstFrame(void*) {
  // For start-up measurements and smoke tests: report the first frame and leave.
  if (std::getenv("TENVALO_EXIT_AFTER_FIRST_FRAME")) {
    const auto now = Clock::now();
    const auto ms = std::chrono::duration<double, std::milli>(now - processStart).count();
    // The monotonic clock is the system's, so a parent that started this process can time the
    // dynamic loading before main as well.
    const auto at = std::chrono::duration_cast<std::chrono::nanoseconds>(now.time_since_epoch()).count();
    std::printf("first-frame-ms %.1f rss-mb %.1f clock-ns %lld\n", ms, residentMegabytes(), static_cast<long long>(at));
    std::fflush(stdout);
    QApplication::exit(0);
  }
}

// Work the first frame waits for that needs no application object: fontconfig reads its
// configuration and caches, and the loader maps the app module and its libraries (the network
// stack, libsodium). Each on a thread of its own while the application object is made, which is
// spent mostly on the display connection. The engine's own load of the module then finds it loaded.
std::thread loadModule(const std::string& modulePath) {
  return std::thread([modulePath] { dlopen(modulePath.c_str(), RTLD_LAZY | RTLD_LOCAL); });
}

}  // namespace

int main(int argc, char** argv) {
  const std::string dir = executableDir(argv[0]);
  const std::string modulePath = appModulePath(dir);
  std::thread fonts(FcInit);
  std::thread module = loadModule(modulePath);
  tenvalo::EngineProject project(dir + "/data/assets", dir + "/data/icudtl.dat", modulePath);
  std::vector<std::string> arguments(argv + 1, argv + argc);
  project.setEntryPointArguments(std::move(arguments));

  // Made here rather than by the engine, so that the app's first font waits for fontconfig's
  // set-up: a font asked for while it is still under way loads the whole configuration again.
  QApplication application(argc, argv);
  fonts.join();
  tenvalo::ViewController controller(1280, 720, project);
  module.join();
  if (!controller.engine() || !controller.view()) return 1;

  auto* window = reinterpret_cast<QWidget*>(controller.view()->NativeWindow());
  window->setWindowTitle(QStringLiteral("Tenvalo"));
  window->resize(1280, 720);
  controller.SetNextFrameCallback(onFirstFrame, nullptr);
  window->show();
  return QApplication::exec();
}
