# Turns an assembled ROM image (IN) into a C++ source (OUT) that defines the
# array NAME. Run with cmake -P at build time; fails unless the image is
# exactly SIZE bytes (16,384 by default, the BASIC ROM window 0x0000-0x3FFF;
# 8,192 for the disk controller's ROM at 0x4000-0x5FFF). HEADER is the
# header that declares the array (tallix_rom.h by default).
if(NOT DEFINED SIZE)
  set(SIZE 16384)
endif()
if(NOT DEFINED HEADER)
  set(HEADER tallix_rom.h)
endif()
file(READ "${IN}" hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
if(NOT size EQUAL SIZE)
  message(FATAL_ERROR "ROM image ${IN} is ${size} bytes, not ${SIZE}")
endif()
# 16 bytes a line: split the hex text, then turn each pair into a literal.
string(REGEX REPLACE "(................................)" "\\1\n" hex "${hex}")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
file(WRITE "${OUT}.tmp"
  "// Generated at build time from an assembled Tallix ROM; do not edit.\n"
  "#include \"${HEADER}\"\n\n"
  "const uint8_t ${NAME}[${SIZE}] = {\n${bytes}};\n")
file(RENAME "${OUT}.tmp" "${OUT}")
