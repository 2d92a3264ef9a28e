/*
 * Loads the simulated driver, resets its settings and reaches its exports by name at each use;
 * set() and calls() need loaded() to be true, because entry() gives null without a module.
 */
#include "support/sim_driver.h"

#include <gtest/gtest.h>

SimDriver::SimDriver(const char* bareName) : module_(osDefaultTable().loadModule(bareName)) {
  if (module_ == nullptr) return;
  entry<void (*)(void)>("tarvexSimDefaults")();
  set("LOG", "off");
}

SimDriver::~SimDriver() {
  if (module_ != nullptr) osDefaultTable().freeModule(module_);
}

void SimDriver::set(const char* key, const char* value) {
  auto setKey = entry<int (*)(const char*, const char*)>("tarvexSimSet");
  EXPECT_EQ(setKey(key, value), 1) << key << "=" << (value != nullptr ? value : "(default)");
}

uint32_t SimDriver::calls(const char* entryPoint) const {
  return entry<uint32_t (*)(const char*)>("tarvexSimCalls")(entryPoint);
}
