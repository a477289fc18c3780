// The .VZ program file: a 24-byte header (magic, 17-byte name, type, load
// address) followed by the program bytes exactly as they lie in memory.
#pragma once
#include <cstddef>
#include <cstdint>

#include "machine.h"

constexpr size_t vz_header_size = 24;
constexpr size_t vz_name_max = 17;
constexpr uint8_t vz_type_basic = 0xF0;
constexpr uint8_t vz_type_machine_code = 0xF1;

// Buffers shared by the drop handler, the save trap and the cassette.
extern uint8_t vzbuf[65536]; // a whole file image
extern char vz_name[32];     // name taken out by vz_parse, zero-terminated
extern uint8_t vz_type;
extern uint16_t vz_start;
extern uint16_t vz_len;
extern uint8_t vz_dat[65536]; // program bytes taken out by vz_parse
extern char vzfn[48];         // file-name form of the saved program's name

// Checks a file image and takes it apart. Returns the data length, or 0 when
// the image is not a program this machine can hold. `name` needs 18 bytes,
// `data` room for the data length.
unsigned vz_parse(const uint8_t* file, size_t size, char* name, uint8_t& type, uint16_t& start,
                  uint16_t& len, uint8_t* data);

// Whether a BASIC program's chain of line links, followed from `start`, ends
// with its closing zero link inside the `len` bytes of `data`. A link that
// points outside them or backwards means the file was cut short or damaged:
// the machine's BASIC would walk on into whatever follows in memory.
bool vz_basic_lines_complete(uint16_t start, uint16_t len, const uint8_t* data);

// Places a parsed program straight into memory (BASIC pointers or the
// machine-code start). Returns 1 when placed, 0 when not.
int vz_load(VzContext& machine, uint8_t type, uint16_t start, uint16_t len, const uint8_t* data);

// Builds a file image of the BASIC program between the two program pointers,
// named from the tape file-name buffer. `name` (18 bytes) receives the name's
// file-name form. Returns the image size, or 0 when there is no program.
int32_t vz_save(const VzContext& machine, uint8_t type, char* name, uint8_t* file);
