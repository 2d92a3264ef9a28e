// Stands in for irhost.exe in a copy of the Windows package, so that a test
// sees how Remote manager.cmd runs it: each argument on a line of its own,
// then the simulator's settings the script may set.
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) std::printf("argument: %s\n", argv[i]);
  for (const char* name : {"TARVEX_SIM_DEVICES", "TARVEX_SIM_LEARN_QUEUE"}) {
    const char* value = std::getenv(name);
    std::printf("%s=%s\n", name, value == nullptr ? "" : value);
  }
  return 0;
}
