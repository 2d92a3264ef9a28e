// The random remote lists.
#include "support/random_lists.h"

#include <cstring>

#include "records/dev_table.h"
#include "remotefile/format.h"
#include "support/records_util.h"

// All choices come from the one generator in a fixed order, so adding, removing or moving a draw
// changes everything after it for the same start value. A list has 0 to 5 remotes.
RandomList RandomLists::next() {
  RandomList list;
  list.remotes.resize(below(6));
  for (size_t i = 0; i < list.remotes.size(); ++i) {
    ListRemote& r = list.remotes[i];
    r.name = token() + "#" + std::to_string(i);  // one table entry per remote
    r.number1 = static_cast<uint32_t>(random_());
    // Zero is forced about one time in four, because a random 32-bit number would hardly ever be
    // 0.
    r.number2 = below(4) == 0 ? 0u : static_cast<uint32_t>(random_());
    const int32_t devices[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, -1};
    r.device = devices[below(11)];
    r.commands.resize(below(8));
    for (ListCommand& c : r.commands) {
      do {
        c.name = token();
      } while (settingOf(c.name.data(), c.name.size()) != kNoSetting);
      // About one command in five has no codes; the others have 1 to 3.
      c.codes.resize(below(5) == 0 ? 0 : 1 + below(3));
      for (std::string& code : c.codes) code = text();
    }
  }
  const uint32_t counts[] = {0, 1, 2, 17, 63, 64, 100, 0xFFFFFFFFu};
  list.repeatCount = counts[below(8)];
  return list;
}

char RandomLists::anyByteBut(const char* excluded) {
  for (;;) {
    char c = static_cast<char>(below(256));
    if (c != '\0' && c != '\x1A' && c != '\r' && c != '\n' && !strchr(excluded, c)) return c;
  }
}

std::string RandomLists::token() {
  std::string t(1 + below(12), ' ');
  // '!' plus 0 to 93 covers '!' to '~', the printable ASCII characters without the blank. About a
  // quarter of the characters come from the wider byte range instead.
  for (char& c : t) c = below(4) == 0 ? anyByteBut(" \t") : static_cast<char>('!' + below(94));
  return t;
}

std::string RandomLists::text() {
  // About one text in twenty has 2000 to 5999 characters, the rest 1 to 80.
  size_t length = below(20) == 0 ? 2000 + below(4000) : 1 + below(80);
  std::string t(length, ' ');
  for (char& c : t) {
    uint32_t kind = below(8);
    c = kind == 0   ? ' '
        : kind == 1 ? '\t'
        : kind == 2 ? anyByteBut("")
                    : "0123456789ABCDEF"[below(16)];
  }
  return t;
}

RemoteRecord* buildList(const std::vector<ListRemote>& remotes) {
  RemoteRecord* head = nullptr;
  for (const ListRemote& r : remotes) {
    RemoteRecord* remote = newRemote(r.name, {}, r.number1, r.number2);
    for (const ListCommand& c : r.commands) {
      AddCommand(newCommand(c.name, c.codes), &remote->commands);
    }
    AddRemote(remote, &head);
    // The number is set after newRemote, which enters the name in the table with 0.
    SetDevNo(remote, r.device);
  }
  return head;
}

std::vector<ListRemote> keptByASave(std::vector<ListRemote> remotes) {
  for (ListRemote& r : remotes) {
    if (!isWrittenDeviceNumber(r.device)) r.device = 0;
  }
  return remotes;
}
