// The .VZ program file: a 24-byte header (magic, 17-byte name, type, load
// address) followed by the program bytes exactly as they lie in memory.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "machine.h"

constexpr size_t vz_header_size = 24;
constexpr size_t vz_name_max = 17;
constexpr uint8_t vz_type_basic = 0xF0;
constexpr uint8_t vz_type_machine_code = 0xF1;

// The largest .VZ file a drop takes: the header and at most 65,512 bytes of
// program fit the machine's memory, so anything longer is not one of its
// programs.
constexpr size_t vz_file_max = 65536;

// A file image taken apart in place: `data` points into the image.
struct VzProgram {
    char name[vz_name_max + 1] = {}; // zero-terminated
    uint8_t type = 0;
    uint16_t start = 0;
    uint16_t len = 0;
    const uint8_t* data = nullptr;
};

// Checks a file image and takes it apart. False when the image is not a
// program this machine can hold.
bool vz_parse_program(const uint8_t* file, size_t size, VzProgram& out);

// The same, copying the program's bytes. Returns the data length, or 0 when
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
// its header named from the tape file-name buffer exactly as the machine has
// it. `file` needs room for vz_header_size + 65,536 bytes. Returns the image
// size, or 0 when there is no program.
int32_t vz_save(const VzContext& machine, uint8_t type, uint8_t* file);

// A file image of a program from elsewhere (a tape, a disk): `name` (its
// first 17 characters), the type byte, the load address and the bytes.
std::vector<uint8_t> vz_file(std::string_view name, uint8_t type, uint16_t start, const uint8_t* data, size_t size);
