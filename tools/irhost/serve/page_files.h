// The page's files (HTML, CSS, JavaScript), built into irhost from
// tools/irhost/page/ so that the page works offline and needs nothing
// beside the program.
#ifndef TARVEX_TOOLS_IRHOST_SERVE_PAGE_FILES_H_
#define TARVEX_TOOLS_IRHOST_SERVE_PAGE_FILES_H_

#include <cstddef>
#include <string>

struct PageFile {
  const char* name;  // "index.html"
  const unsigned char* data;
  size_t size;
};

// The page file called `name`; null for none.
const PageFile* findPageFile(const std::string& name);

#endif  // TARVEX_TOOLS_IRHOST_SERVE_PAGE_FILES_H_
