/*
 * Copies whole files to and from strings in binary mode, so line endings stay untouched.
 */
#include "whole_files.h"

#include <cstdio>
#include <fstream>
#include <iterator>

bool readWholeFile(const std::string& path, std::string* content) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  content->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

bool writeWholeFile(const std::string& path, const std::string& content) {
  FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) return false;
  bool written = std::fwrite(content.data(), 1, content.size(), out) == content.size();
  // Closing comes first so a short write still closes the file; buffered bytes may fail only here.
  return std::fclose(out) == 0 && written;
}
