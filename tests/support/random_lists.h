// Random remote lists within the file format's rules and a little beyond,
// for the round-trip tests and the comparison of the native and the Windows
// build: names are one token of any bytes but blanks, CR, LF, NUL and 0x1A
// (command names never begin with a keyword); code texts are non-empty, of
// the same bytes and blanks anywhere, some longer than 2 000 characters;
// device numbers from -1 to 9; every class of repeat count.
#ifndef TARVEX_TESTS_SUPPORT_RANDOM_LISTS_H_
#define TARVEX_TESTS_SUPPORT_RANDOM_LISTS_H_

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "tarvex_irorvel.h"

struct ListCommand {
  std::string name;
  std::vector<std::string> codes;
};
struct ListRemote {
  std::string name;  // unique in its list
  uint32_t number1;
  uint32_t number2;
  int32_t device;
  std::vector<ListCommand> commands;
};
struct RandomList {
  std::vector<ListRemote> remotes;
  uint32_t repeatCount;
};

// Makes lists from a start value: the same start, the same lists.
class RandomLists {
 public:
  explicit RandomLists(uint32_t start) : random_(start) {}
  RandomList next();

 private:
  uint32_t below(uint32_t n) { return static_cast<uint32_t>(random_() % n); }
  char anyByteBut(const char* excluded);
  std::string token();
  std::string text();

  std::mt19937 random_;
};

// The remotes as records of the module's heap, built as a host builds them,
// each remote's device number set in the table.
RemoteRecord* buildList(const std::vector<ListRemote>& remotes);

// The remotes as a save and a load give them back: device numbers outside
// 1 to 8 become 0.
std::vector<ListRemote> keptByASave(std::vector<ListRemote> remotes);

#endif  // TARVEX_TESTS_SUPPORT_RANDOM_LISTS_H_
