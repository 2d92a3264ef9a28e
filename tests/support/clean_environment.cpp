// Every test program starts without the caller's own TARVEX_ settings: a
// developer who exported TARVEX_SIM_DEVICES (as the README shows) or
// TARVEX_TRACE must see the same results as CI. The one variable the test
// runner itself sets, TARVEX_SOURCE_DIR, stays. Linked into every test
// program as an object, so that it runs before any test.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
extern char** environ;
#endif

namespace {

constexpr char kPrefix[] = "TARVEX_";
constexpr char kKept[] = "TARVEX_SOURCE_DIR";

struct CleanEnvironment {
  CleanEnvironment() {
    std::vector<std::string> names;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
      const char* equals = std::strchr(*entry, '=');
      if (equals == nullptr || std::strncmp(*entry, kPrefix, sizeof kPrefix - 1) != 0) continue;
      std::string name(*entry, static_cast<size_t>(equals - *entry));
      if (name != kKept) names.push_back(name);
    }
    for (const std::string& name : names) {
#if defined(_WIN32)
      _putenv((name + "=").c_str());
      SetEnvironmentVariableA(name.c_str(), nullptr);
#else
      unsetenv(name.c_str());
#endif
    }
  }
} cleanEnvironment;

}  // namespace
