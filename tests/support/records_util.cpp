/*
 * Builds command and remote records from strings, and flattens record lists into vectors that a
 * test can compare. Codes are chained here directly, while commands are linked by AddCommand, and
 * names are passed on as duplicates. The readers follow next until null, so an empty list gives an
 * empty vector.
 */
#include "support/records_util.h"

#include "common/heap.h"
#include "records/records.h"

CommandRecord* newCommand(const std::string& name, const std::vector<std::string>& codes) {
  CodeRecord* first = nullptr;
  CodeRecord* last = nullptr;
  for (const std::string& text : codes) {
    // last is null only for the first code, which becomes the head; without codes, first stays
    // null.
    CodeRecord* code = newCodeRecord(text.c_str(), text.size());
    (last ? last->next : first) = code;
    last = code;
  }
  return CreateCommand(dupString(name.c_str()), first);
}

CommandRecord* newCommand(const std::string& name, std::initializer_list<std::string> codes) {
  // The explicit vector picks the other overload; passing codes itself would call this one again
  // without end.
  return newCommand(name, std::vector<std::string>(codes));
}

RemoteRecord* newRemote(const std::string& name, std::initializer_list<CommandRecord*> commands,
                        uint32_t number1, uint32_t number2) {
  CommandRecord* head = nullptr;
  for (CommandRecord* c : commands) AddCommand(c, &head);
  return CreateRemote(dupString(name.c_str()), number1, number2, head);
}

std::vector<std::string> remoteNames(const RemoteRecord* head) {
  std::vector<std::string> names;
  for (; head != nullptr; head = head->next) names.emplace_back(head->name);
  return names;
}

std::vector<std::string> commandNames(const CommandRecord* head) {
  std::vector<std::string> names;
  for (; head != nullptr; head = head->next) names.emplace_back(head->name);
  return names;
}

std::vector<std::string> codeTexts(const CodeRecord* head) {
  std::vector<std::string> texts;
  for (; head != nullptr; head = head->next) texts.emplace_back(head->text);
  return texts;
}
