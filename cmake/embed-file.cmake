# Writes a C++ header that holds a file's bytes, so the program carries the file with nothing to
# install. Run with cmake -DINPUT=file -DOUTPUT=header -DNAME=identifier -P embed-file.cmake.
file(READ ${INPUT} bytes HEX)
string(LENGTH "${bytes}" digits)
math(EXPR size "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${bytes}")
# Sixteen bytes a line, so the header reads as a table.
string(REGEX REPLACE "((0x..,){16})" "\\1\n  " bytes "${bytes}")
get_filename_component(source ${INPUT} NAME)
file(WRITE ${OUTPUT}.tmp
  "// The bytes of ${source}, as the build found them; made by cmake/embed-file.cmake.\n"
  "#pragma once\n\n"
  "#include <cstddef>\n\n"
  "namespace quillaven {\n\n"
  "inline constexpr std::size_t ${NAME}Size = ${size};\n"
  "inline constexpr unsigned char ${NAME}[${NAME}Size + 1] = {\n  ${bytes}0x00};\n\n"
  "}  // namespace quillaven\n")
# Put in place whole: a build stopped half-way never leaves half a header.
file(RENAME ${OUTPUT}.tmp ${OUTPUT})
