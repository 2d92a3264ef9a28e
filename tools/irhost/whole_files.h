// Files read and written whole, as the commands read remote files and
// sources and write what they make.
#ifndef TARVEX_TOOLS_IRHOST_WHOLE_FILES_H_
#define TARVEX_TOOLS_IRHOST_WHOLE_FILES_H_

#include <string>

// Reads every byte of the file at `path` into *content. False when it
// cannot be opened or a read fails.
bool readWholeFile(const std::string& path, std::string* content);

// Writes `content` as the whole of the file at `path`, made or emptied
// first. False when it cannot be opened or not all of it is written.
bool writeWholeFile(const std::string& path, const std::string& content);

#endif  // TARVEX_TOOLS_IRHOST_WHOLE_FILES_H_
