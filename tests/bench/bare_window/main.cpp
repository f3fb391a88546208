// The reference for start-up: a bare Qt Widgets window of the launcher's size, leaving after its
// first frame the way the launcher does, and printing the same line.
#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cstdio>

#include <unistd.h>

namespace {

const auto processStart = std::chrono::steady_clock::now();

double residentMegabytes() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return resident * (static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0));
}

class Window : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override {
    if (painted_) return;
    painted_ = true;
    QTimer::singleShot(0, this, [] {
      const auto now = std::chrono::steady_clock::now();
      const auto ms = std::chrono::duration<double, std::milli>(now - processStart).count();
      const auto at = std::chrono::duration_cast<std::chrono::nanoseconds>(now.time_since_epoch()).count();
      std::printf("first-frame-ms %.1f rss-mb %.1f clock-ns %lld\n", ms, residentMegabytes(),
                  static_cast<long long>(at));
      std::fflush(stdout);
      QApplication::exit(0);
    });
  }

 private:
  bool painted_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  Window window;
  window.setWindowTitle(QStringLiteral("Tenvalo"));
  window.resize(1280, 720);
  window.show();
  return QApplication::exec();
}
