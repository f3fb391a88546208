#pragma once
// The tests of one folder share one executable (unit_tests, ui_tests, ...): each file registers its
// test class under its own file name, and the executable runs the one named first on its command line.
// One link and one moc pass per folder instead of one per file; ctest still runs each file's test in a
// process of its own.
#include <QTest>

#include "support/wait_limit.h"

namespace testmain {

using Run = int (*)(int argc, char** argv);

// Registers `run` under the name of `file` without folder and extension (appointments_screen).
bool add(const char* file, Run run);

}  // namespace testmain

#if defined(QT_WIDGETS_LIB)
#include <QApplication>
#define TENVALO_TEST_APP QApplication
#elif defined(QT_GUI_LIB)
#include <QGuiApplication>
#define TENVALO_TEST_APP QGuiApplication
#else
#define TENVALO_TEST_APP QCoreApplication
#endif

// What QTEST_MAIN and its kin do in main(), as the body of a registered function.
#define TENVALO_TEST_WRAPPER(TestObject, ...)                                                    \
  namespace {                                                                                     \
  int tenvalo_run_##TestObject(int argc, char** argv) {                                           \
    QTest::Internal::callInitMain<TestObject>();                                                  \
    __VA_ARGS__                                                                                   \
    TestObject tc;                                                                                \
    QTEST_SET_MAIN_SOURCE_PATH                                                                    \
    return QTest::qExec(&tc, argc, argv);                                                         \
  }                                                                                               \
  [[maybe_unused]] const bool tenvalo_registered_##TestObject =                                   \
      testmain::add(__FILE__, tenvalo_run_##TestObject);                                          \
  }

#define TENVALO_TEST_APP_SETUP(App) \
  App app(argc, argv);              \
  app.setAttribute(Qt::AA_Use96Dpi, true);

// Like QTEST_MAIN: the widest application the executable links (QApplication for ui tests).
#define TENVALO_TEST_MAIN(TestObject) TENVALO_TEST_WRAPPER(TestObject, TENVALO_TEST_APP_SETUP(TENVALO_TEST_APP))
// Like QTEST_GUILESS_MAIN.
#define TENVALO_TEST_GUILESS_MAIN(TestObject) \
  TENVALO_TEST_WRAPPER(TestObject, TENVALO_TEST_APP_SETUP(QCoreApplication))
// Like QTEST_APPLESS_MAIN.
#define TENVALO_TEST_APPLESS_MAIN(TestObject) TENVALO_TEST_WRAPPER(TestObject)
