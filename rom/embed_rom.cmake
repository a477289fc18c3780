# Turns the assembled ROM image (IN) into a C++ source (OUT) that defines the
# array NAME. Run with cmake -P at build time; fails unless the image is
# exactly 16,384 bytes, the size of the ROM window 0x0000-0x3FFF.
file(READ "${IN}" hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
if(NOT size EQUAL 16384)
  message(FATAL_ERROR "ROM image ${IN} is ${size} bytes, not 16384")
endif()
# 16 bytes a line: split the hex text, then turn each pair into a literal.
string(REGEX REPLACE "(................................)" "\\1\n" hex "${hex}")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
file(WRITE "${OUT}.tmp"
  "// Generated at build time from the assembled Tallix BASIC ROM; do not edit.\n"
  "#include \"tallix_rom.h\"\n\n"
  "const uint8_t ${NAME}[16384] = {\n${bytes}};\n")
file(RENAME "${OUT}.tmp" "${OUT}")
