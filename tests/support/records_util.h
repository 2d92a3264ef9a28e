// Building and reading record lists in tests, with blocks of the module's heap.
#ifndef TARVEX_TESTS_SUPPORT_RECORDS_UTIL_H_
#define TARVEX_TESTS_SUPPORT_RECORDS_UTIL_H_

#include <initializer_list>
#include <string>
#include <vector>

#include "tarvex_irorvel.h"

// A command with copies of `name` and `codes`, built as a host would.
CommandRecord* newCommand(const std::string& name, std::initializer_list<std::string> codes);
CommandRecord* newCommand(const std::string& name, const std::vector<std::string>& codes);

// A remote made with CreateRemote (so its name enters the table with 0),
// holding `commands` in order.
RemoteRecord* newRemote(const std::string& name,
                        std::initializer_list<CommandRecord*> commands = {}, uint32_t number1 = 0,
                        uint32_t number2 = 0);

std::vector<std::string> remoteNames(const RemoteRecord* head);
std::vector<std::string> commandNames(const CommandRecord* head);
std::vector<std::string> codeTexts(const CodeRecord* head);

#endif  // TARVEX_TESTS_SUPPORT_RECORDS_UTIL_H_
