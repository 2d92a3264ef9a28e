// The simulated transceiver driver as tests see it: a module loaded beside
// the test with the platform's real loader, its driver entry points looked
// up by name, and its tarvexSim* exports for scripting and counting.
#ifndef TARVEX_TESTS_TRANSCEIVER_SIM_DRIVER_H_
#define TARVEX_TESTS_TRANSCEIVER_SIM_DRIVER_H_

#include <stdint.h>

#include <string>

#include "platform/platform.h"

class SimDriver {
 public:
  // Loads the module by bare name ("tarvexdrv" or a variant) and puts every
  // setting at its default with the transmit log off, whatever the
  // environment says. A module that is not there leaves loaded() false.
  explicit SimDriver(const char* bareName = "tarvexdrv");
  ~SimDriver();
  SimDriver(const SimDriver&) = delete;
  SimDriver& operator=(const SimDriver&) = delete;

  bool loaded() const { return module_ != nullptr; }

  // Sets one key (tarvexSimSet); the test fails when it is not taken.
  void set(const char* key, const char* value);
  // Calls of one entry point by name; null: of all of them.
  uint32_t calls(const char* entryPoint = nullptr) const;

  // An entry point or export of the module, null when missing.
  template <typename Fn>
  Fn entry(const char* name) const {
    if (module_ == nullptr) return nullptr;
    return reinterpret_cast<Fn>(osDefaultTable().findEntry(module_, name));
  }
  // Calls one of the tarvexSim* exports that take no argument.
  template <typename R>
  R query(const char* name) const {
    return entry<R (*)(void)>(name)();
  }
  std::string text(const char* name) const { return query<const char*>(name); }

 private:
  void* module_;
};

#endif  // TARVEX_TESTS_TRANSCEIVER_SIM_DRIVER_H_
