# Writes the header of the addresses by which the window program and the
# runner tell that Tallix BASIC waits for a command or at its tape loader for
# a tape (OUT, names starting with PREFIX), taken from the assembler's symbol table of the ROM (IN) each time
# the ROM is assembled, so
# moving the routines about never leaves a stale address behind. Run with
# cmake -P at build time. A symbol that is gone leaves the header saying the
# addresses are unknown: the program then treats the machine as busy, and the
# tests that check the command prompt fail with the missing name.
file(STRINGS "${IN}" lines)
set(names getkey getkey_got CMDSP CURLINE rx_pulse rx_bit tape_load_hunted)
set(found TRUE)
set(body "")
set(missing "")
foreach(name IN LISTS names)
  set(value "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^${name}[ \t]+EQU[ \t]+0*([0-9A-Fa-f]+)H$")
      set(value "${CMAKE_MATCH_1}")
      break()
    endif()
  endforeach()
  if(value STREQUAL "")
    set(found FALSE)
    string(APPEND missing " ${name}")
    set(value "0")
  endif()
  string(TOLOWER "${name}" lower)
  string(APPEND body "constexpr uint16_t ${PREFIX}_${lower} = 0x${value};\n")
endforeach()
if(found)
  set(found_text "true")
else()
  set(found_text "false")
endif()
file(WRITE "${OUT}.tmp"
  "// Generated at build time from the Tallix BASIC ROM's symbol table; do not edit.\n"
  "#pragma once\n#include <cstdint>\n\n"
  "constexpr bool ${PREFIX}_prompt_found = ${found_text};\n"
  "constexpr const char* ${PREFIX}_missing = \"${missing}\";\n"
  "${body}")
file(RENAME "${OUT}.tmp" "${OUT}")
