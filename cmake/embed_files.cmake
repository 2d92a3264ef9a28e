# Writes a C++ source that holds files as byte arrays, for findPageFile
# (tools/irhost/serve/page_files.h). Run as a script:
#   cmake -DOUTPUT=page_files.cpp -DFOLDER=dir -DFILES=a,b -P embed_files.cmake
string(REPLACE "," ";" FILES "${FILES}")
set(arrays "")
set(table "")
set(n 0)
foreach(name ${FILES})
  file(READ ${FOLDER}/${name} hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(LENGTH "${hex}" digits)
  math(EXPR size "${digits} / 2")
  # A trailing zero keeps an empty file's array from being empty.
  string(APPEND arrays "const unsigned char kFile${n}[] = {${bytes}0};\n")
  string(APPEND table "    {\"${name}\", kFile${n}, ${size}},\n")
  math(EXPR n "${n} + 1")
endforeach()
file(WRITE ${OUTPUT}.new
  "// Made by cmake/embed_files.cmake from the page's files; do not edit.\n"
  "#include \"serve/page_files.h\"\n\nnamespace {\n\n${arrays}\n"
  "const PageFile kFiles[] = {\n${table}};\n\n}  // namespace\n\n"
  "const PageFile* findPageFile(const std::string& name) {\n"
  "  for (const PageFile& file : kFiles) {\n"
  "    if (name == file.name) return &file;\n"
  "  }\n"
  "  return nullptr;\n"
  "}\n")
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.new)
