// A small test runner for the host's test programs (no test framework is built for mingw here).
// Each program runs all its cases, or those named on its command line, and ends non-zero on a failure.
#pragma once

#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace harness {

// Collects test cases while the program's static objects are built, then runs them from main and
// turns the result into an exit code. The case macro makes a static registrar that adds the
// function to a shared list, which the runner walks in order. Checks do not throw: a failed one
// prints its place, raises a shared counter and lets the case go on. The runner compares that
// counter before and after a case to decide whether it passed.
struct Case {
  const char* name;
  std::function<void()> body;
};

// The list lives inside the function so that it exists when the first registrar needs it, during
// static initialisation.
inline std::vector<Case>& Cases() {
  static std::vector<Case> cases;
  return cases;
}

inline int& Failures() {
  static int failures = 0;
  return failures;
}

struct Registrar {
  Registrar(const char* name, std::function<void()> body) { Cases().push_back({name, std::move(body)}); }
};

inline void Fail(const char* file, int line, const std::string& what) {
  ++Failures();
  std::printf("  %s:%d: %s\n", file, line, what.c_str());
  // Flushed at once so the message is not lost if the case crashes afterwards.
  std::fflush(stdout);
}

// Works for values that can be written to a stream; the overloads below take over for strings, C
// strings and bool.
template <typename T>
std::string Show(const T& value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

// Quotes make empty strings and trailing blanks visible in a failure message.
inline std::string Show(const std::string& value) { return "\"" + value + "\""; }
inline std::string Show(const char* value) { return value ? Show(std::string(value)) : "(null)"; }
inline std::string Show(bool value) { return value ? "true" : "false"; }

inline int RunAll(int argc, char** argv) {
  int passed = 0, failed = 0;
  for (const Case& c : Cases()) {
    bool selected = argc <= 1;
    // Names must match exactly, and several may be given.
    for (int i = 1; i < argc; ++i) selected = selected || std::string(argv[i]) == c.name;
    if (!selected) continue;
    const int before = Failures();
    std::printf("RUN  %s\n", c.name);
    std::fflush(stdout);
    c.body();
    const bool ok = Failures() == before;
    std::printf("%s %s\n", ok ? "PASS" : "FAIL", c.name);
    std::fflush(stdout);
    (ok ? passed : failed)++;
  }
  std::printf("%d passed, %d failed\n", passed, failed);
  // A run in which nothing passed also ends with 1, so a misspelt case name on the command line is
  // not taken for success.
  return failed == 0 && passed > 0 ? 0 : 1;
}

}  // namespace harness

// The extra step lets macro arguments expand before they are pasted together.
#define HARNESS_JOIN2(a, b) a##b
#define HARNESS_JOIN(a, b) HARNESS_JOIN2(a, b)
// Declares the function, registers it, then opens its definition, so the braces after the macro
// become the body.
#define TEST_CASE(name)                                                                        \
  static void HARNESS_JOIN(test_, name)();                                                     \
  static harness::Registrar HARNESS_JOIN(registrar_, name)(#name, &HARNESS_JOIN(test_, name)); \
  static void HARNESS_JOIN(test_, name)()

#define CHECK(condition)                                                          \
  do {                                                                            \
    if (!(condition)) harness::Fail(__FILE__, __LINE__, "CHECK(" #condition ")"); \
  } while (0)

// Binding to references evaluates each argument once, even though a failure uses the values again.
#define CHECK_EQ(actual, expected)                                                                         \
  do {                                                                                                     \
    const auto& harness_a = (actual);                                                                      \
    const auto& harness_e = (expected);                                                                    \
    if (!(harness_a == harness_e))                                                                         \
      harness::Fail(__FILE__, __LINE__,                                                                    \
                    #actual " is " + harness::Show(harness_a) + ", expected " + harness::Show(harness_e)); \
  } while (0)

#define HARNESS_MAIN() \
  int main(int argc, char** argv) { return harness::RunAll(argc, argv); }
