// Resident memory through a front desk's tour of the shell, against the demo stand-in (a child
// process): signed in on the home page, after opening every page of the side panel in turn, and
// back on the home page. scripts/bench runs it offscreen and on an X display.
#include "kit/bench_kit.h"
#include "core/release.h"
#include "support/await.h"
#include "support/stand_in_server.h"
#include "support/test_env.h"
#include "tenvalo_app.h"
#include "views/shell/shell_screen.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTest>

#include <cstdio>

namespace {

// Lets a page load and paint what its loads bring.
void settlePage(QWidget& window) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < 400) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  window.repaint();
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  TenvaloApp::prepareApplication();
  bench::SeededServer served("page_tour");
  if (!served.ready()) return 1;
  AuthService* const auth = &served.auth();
  double home = 0, toured = 0;
  int pages = 0;
  {
    ShellScreen shell(*auth);
    shell.resize(1280, 720);
    shell.show();
    (void)QTest::qWaitForWindowExposed(&shell);
    settlePage(shell);
    home = bench::residentMegabytes();
    for (const PanelPage page : allPanelPages()) {
      if (page == PanelPage::home || page == PanelPage::lock) continue;
      shell.go(page);
      settlePage(shell);
      ++pages;
    }
    shell.go(PanelPage::home);
    settlePage(shell);
    release::waitForFreed();
    toured = bench::residentMegabytes();
  }
  std::printf("page_tour (%s): resident memory %.1f MB signed in on the home page, %.1f MB back home after "
              "opening %d pages (target <= 55 MB on X)\n",
              qPrintable(QGuiApplication::platformName()), home, toured, pages);
  testenv::settle();
  return 0;
}
