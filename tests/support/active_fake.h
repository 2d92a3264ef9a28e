// The one live instance of a fake whose swapped platform calls are plain
// functions and find the fake through current(). As a base class it is set
// before the fake's guards swap any call and cleared only after they have
// put the calls back, so a swapped call never runs without its fake.
#ifndef TARVEX_TESTS_SUPPORT_ACTIVE_FAKE_H_
#define TARVEX_TESTS_SUPPORT_ACTIVE_FAKE_H_

#include <cassert>

template <typename Fake>
class ActiveFake {
 public:
  // The fake in use, or null.
  static Fake* current() { return active_; }

 protected:
  ActiveFake() {
    assert(active_ == nullptr && "one fake of a kind at a time");
    active_ = static_cast<Fake*>(this);
  }
  ~ActiveFake() { active_ = nullptr; }
  ActiveFake(const ActiveFake&) = delete;
  ActiveFake& operator=(const ActiveFake&) = delete;

 private:
  static inline Fake* active_ = nullptr;
};

#endif  // TARVEX_TESTS_SUPPORT_ACTIVE_FAKE_H_
