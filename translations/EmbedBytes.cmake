# Writes a file's bytes as a C++ array: cmake -DQM=in -DOUT=out.cpp -DNAME=identifier -P EmbedBytes.cmake
file(READ ${QM} hex HEX)
string(LENGTH "${hex}" length)
math(EXPR size "${length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){24})" "\\1\n    " bytes "${bytes}")
file(WRITE ${OUT}.new
  "// Made by EmbedBytes.cmake from ${QM}; not to be edited.\n"
  "#include <cstddef>\n#include <cstdint>\n\n"
  "namespace tarvelo {\n"
  "extern const uint8_t ${NAME}[${size}];\n"
  "extern const size_t ${NAME}Size;\n"
  "const uint8_t ${NAME}[${size}] = {\n    ${bytes}};\n"
  "const size_t ${NAME}Size = ${size};\n"
  "}  // namespace tarvelo\n")
file(COPY_FILE ${OUT}.new ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.new)
