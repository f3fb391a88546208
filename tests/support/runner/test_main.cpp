/*
 * Keeps a map from test names to functions, filled during static initialization and read by main
 * to run one of them.
 */
#include "support/runner/test_main.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace testmain {
namespace {

// Local to the function so that the map exists at the first add, whichever file's initializer runs
// first.
std::map<std::string, Run>& registry() {
  static std::map<std::string, Run> tests;
  return tests;
}

}  // namespace

bool add(const char* file, Run run) {
  std::string name = file;
  if (const auto slash = name.find_last_of("/\\"); slash != std::string::npos) name.erase(0, slash + 1);
  if (const auto dot = name.find('.'); dot != std::string::npos) name.erase(dot);
  // A name already taken keeps its first function and gives false.
  return registry().emplace(name, run).second;
}

}  // namespace testmain

// `<executable> <test> [QTest options]`: the test's name stands where QTest expects the program's.
int main(int argc, char** argv) {
  const auto& tests = testmain::registry();
  const auto found = argc > 1 ? tests.find(argv[1]) : tests.end();
  if (found == tests.end()) {
    std::fprintf(stderr, "usage: %s <test> [QTest options]; the tests:\n", argv[0]);
    for (const auto& [name, run] : tests) std::fprintf(stderr, "  %s\n", name.c_str());
    return 2;
  }
  return found->second(argc - 1, argv + 1);
}
