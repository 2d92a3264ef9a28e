// The one way to swap a call of the platform table: a guard that puts a
// replacement into one member of `osTable` for as long as it lives and puts
// back what was there before. Tests, fuzz targets and benchmarks build their
// fakes on it; the module itself never swaps a call.
#ifndef TARVEX_PLATFORM_SCOPED_OS_CALL_H_
#define TARVEX_PLATFORM_SCOPED_OS_CALL_H_

#include <type_traits>

#include "platform/platform.h"

// ScopedOsCall<&OsTable::fileWrite> write(myWrite) routes every fileWrite of
// the module to `myWrite` until `write` ends. Guards of one member nest: each
// restores what it found, so they must end in the reverse order of their
// start, as scopes do. A replacement that passes a call on calls previous().
template <auto Member>
class ScopedOsCall {
 public:
  // The member's function pointer type: a replacement of another type does
  // not compile.
  using Call = std::remove_reference_t<decltype(osTable.*Member)>;
  static_assert(std::is_pointer_v<Call> && std::is_function_v<std::remove_pointer_t<Call>>,
                "ScopedOsCall swaps a call of OsTable");

  explicit ScopedOsCall(Call replacement) : previous_(osTable.*Member) {
    osTable.*Member = replacement;
  }
  ~ScopedOsCall() { osTable.*Member = previous_; }
  ScopedOsCall(const ScopedOsCall&) = delete;
  ScopedOsCall& operator=(const ScopedOsCall&) = delete;

  // The call this guard replaced: the real one, or an outer guard's.
  Call previous() const { return previous_; }

 private:
  const Call previous_;
};

#endif  // TARVEX_PLATFORM_SCOPED_OS_CALL_H_
