// The machine's printer interface and what its printed codes look like as
// text. Programs send a character by writing it to the data port and may
// read the busy line first; the machine's character codes (carriage return,
// graphics blocks, inverse letters) become UTF-8 text for a file on the host.
#pragma once
#include <cstddef>
#include <cstdint>

// Writing a byte to this port prints it. The interface makes the strobe out
// of the write itself, so one write is one character; writes to the ports
// around it (where some interfaces take a separate strobe) print nothing.
constexpr uint8_t printer_data_port = 0x0E;
// Bit 0 of this port is the printer's busy line. Our printer never falls
// behind, so the bit always reads 0 (ready).
constexpr uint8_t printer_status_port = 0x00;
constexpr uint8_t printer_busy = 0x01;

// What the conversion remembers between codes: a line feed straight after a
// carriage return ends no second line.
struct PrinterText {
    bool after_return = false;
};

// The most bytes one code turns into (a three-byte UTF-8 block element).
constexpr size_t printer_text_max = 3;

// The UTF-8 text for one printed code, written to `out` (room for
// printer_text_max bytes, not terminated); returns its length, 0 for codes
// that print nothing:
//   0x0D, and 0x0A unless it follows 0x0D   a new line ("\n")
//   0x20-0x7E                               the ASCII character
//   0x80-0xBF graphics blocks               the block element with the same
//                                           four quarters lit (colour dropped)
//   0xC0-0xFF inverse characters            the plain character
//   other control codes and 0x7F            nothing
size_t printer_text(PrinterText& state, uint8_t code, char* out);
