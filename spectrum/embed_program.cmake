# Turns an assembled Spectrum program and its PUBLIC labels into C++ (run by
# dazov_spectrum_program at build time).
file(READ ${BINARY} hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")

file(STRINGS ${SYMBOLS} lines)
set(constants "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([A-Za-z_][A-Za-z0-9_]*)[ \t]+EQU[ \t]+0*([0-9A-Fa-f]+)H$")
    set(label ${CMAKE_MATCH_1})
    string(SUBSTRING "${label}" 0 1 first)
    string(TOUPPER "${first}" first)
    string(SUBSTRING "${label}" 1 -1 rest)
    string(APPEND constants "inline constexpr std::uint16_t k${first}${rest} = 0x${CMAKE_MATCH_2};\n")
  endif()
endforeach()

file(WRITE ${HEADER} "// Made at build time from spectrum/${FOLDER}/${NAME}.asm: do not edit.
#pragma once
#include <array>
#include <cstdint>

namespace spectrum::${NAME} {
extern const std::array<std::uint8_t, ${size}> kCode;
${constants}}
")
file(WRITE ${CODE} "// Made at build time from spectrum/${FOLDER}/${NAME}.asm: do not edit.
#include \"spectrum/${NAME}.h\"

namespace spectrum::${NAME} {
const std::array<std::uint8_t, ${size}> kCode = {${bytes}};
}
")
