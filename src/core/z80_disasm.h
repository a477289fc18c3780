// Z80 disassembler: turns the bytes of one instruction into its length and a
// line of lower-case Zilog mnemonics ("ld a,(ix+05h)", "jp nz,(1234h)").
// It is table-driven and independent of the processor core: it shares no
// tables or state with it, and reads memory only through a caller-supplied
// function, so disassembling never touches the machine's bus (no keyboard,
// cassette, sound or video-bank side effects).
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

struct VzContext;

// Which operand bytes follow the last opcode byte, and so which conversions
// the row's text template holds (templates use the formatted-output notation).
enum : uint8_t {
    OPERAND_NONE = 0,     // no operand; the template is the whole text
    OPERAND_N = 1,        // n, one byte: "%02hhXh"
    OPERAND_NN = 2,       // nn, a word, low byte first: "%04hXh"
    OPERAND_D = 3,        // d, signed index displacement: "%c" sign, "%02Xh" magnitude
    OPERAND_E = 4,        // e, signed relative jump offset: "%c" sign, "%Xh" distance
    OPERAND_D_N = 5,      // d then n (LD (IX+d),n): sign, "%02Xh", "%02hhXh"
};

// One row of an opcode page.
struct InstructionInfo {
    uint8_t operand_type; // one of OPERAND_*
    const char* text;     // text template
};

// An opcode page: 256 rows indexed by the last opcode byte.
using InstructionTable = std::array<InstructionInfo, 256>;

extern const InstructionTable Unprefixed;     // b
extern const InstructionTable CB_Prefixed;    // CB b
extern const InstructionTable ED_Prefixed;    // ED b
extern const InstructionTable DD_Prefixed;    // DD b
extern const InstructionTable FD_Prefixed;    // FD b
extern const InstructionTable DDCB_Prefixed;  // DD CB d b
extern const InstructionTable FDCB_Prefixed;  // FD CB d b

// One decoded instruction, as IF_ID fills it.
struct DecodedInstruction {
    const InstructionInfo* info; // row of the instruction
    uint32_t operand;            // immediate byte or word; 0 when there is none
    uint32_t extra_cycles;       // 4 for every DD or FD prefix beyond the first
    uint32_t opcode_length;      // prefix and opcode bytes, operand bytes not counted
    int32_t displacement;        // sign-extended d or e; 0 when there is none
};

// Reads the byte at `address`; `user` is the pointer given to IF_ID.
using DisasmReadFn = uint8_t (*)(uint16_t address, const void* user);

// Size of the text buffer DisassembleInstruction and Z80_Disassemble write:
// at most 24 characters and a terminating zero.
constexpr std::size_t DISASM_TEXT_SIZE = 25;

// Decodes the instruction at `address`, reading every byte through `read`
// (addresses wrap modulo 65536). Returns its length in bytes, prefixes and
// operands included.
int IF_ID(DecodedInstruction& out, uint16_t address, DisasmReadFn read, const void* user);

// Formats a decoded instruction into `text` (at least DISASM_TEXT_SIZE bytes).
// Relative jumps are written as a distance from the instruction's own address.
void DisassembleInstruction(const DecodedInstruction& decoded, char* text);

// Reads a byte of a flat 64 KB memory image (`image` points at its first
// byte) without any side effect: the machine's `memory` member or a plain
// byte array. It sees the image, not the bus: in the video window
// 7000-77FF it returns the image's bytes, whatever video bank is selected.
uint8_t read_byte_NoAct(uint16_t address, const void* image);

// Disassembles the instruction at `address` of the machine's memory image.
// `text` may be null, in which case only the length is returned.
int Z80_Disassemble(uint16_t address, char* text, const VzContext& machine);

// The same over a plain 64 KB byte image.
int Z80_Disassemble(uint16_t address, char* text, const uint8_t* image);
