// Snapshots: the whole machine saved to a .vzs file and brought back, so
// that running on from a restored snapshot does exactly what the machine
// would have done had it never stopped.
//
// A snapshot holds everything of the machine record (VzMachine) that decides
// what the machine does next: the processor's registers, interrupt state and
// HALT; all RAM and the 8 KB of video memory; the output latch and the
// bank/mode port; the keys and sticks the machine sees; the clock and the
// cassette-save window; the tape (the synthesised stream or the recording,
// and how far it has played); the typing engine's text and timers; the
// expansions fitted and each one's state; the light pen's button; and the
// ROM in use by name and SHA-256. ROMs themselves are never stored: a
// snapshot restores only under the same images. What the host makes of the
// machine (sound already made, the printer's file, the window) is not part
// of it.
//
// File format (all numbers little-endian):
//   0   8  mark 89 56 5A 53 0D 0A 1A 0A ("\x89VZS\r\n\x1A\n": the high byte
//          and the line ends show a file damaged by a text-mode transfer)
//   8   2  format version (1)
//   10  2  0 (reserved)
//   12  4  length of the whole file, CRC included
//   16  .. chunks: a 4-byte tag, a 4-byte length, that many bytes
//   end 4  CRC-32 of every byte before it
// Readers skip chunks whose tags they do not know, so later versions can add
// chunks; the version changes only when an old reader must not read a file.
// The chunks of version 1 (each once):
//   "ROM "  kind (0 built-in, 1 a ROM file of the user's), the image's
//           SHA-256 (32 bytes), name length, name
//   "CPU "  BC DE HL AF IX IY SP, BC' DE' HL' AF', PC (words), I, R, IFF1,
//           IFF2, IM, HALT (bytes): 30 bytes
//   "RAM "  0x7800-0xFFFF: 34,816 bytes
//   "VRAM"  the four 2 KB banks of video memory: 8,192 bytes
//   "IO  "  latch, bank/mode port, 10 key rows held by the host, 10 held by
//           the typing engine: 22 bytes
//   "CLK "  cycles since start-up (8), cycles into the frame (4), cassette-
//           save window open (1), cycles run in it (8): 21 bytes
//   "TYPE"  key held (1), slices it has been held (4), slices of those in
//           which the machine read it (4), a load waiting for the prompt
//           (1), frames it has waited (4), the load reset the machine (1),
//           character being typed (4), text length (4), the text
//   "TAPE"  the clock when the tape started, 0 for none (8), progress (1),
//           flags (1: the loader heard its end, 2: a recording, 4: the
//           program header is known, 8: the tape itself follows), the name
//           of the file it came from (length byte, bytes); with flag 8: the
//           name field's length (1), data length + 2 (4), the synthesised
//           stream up to its closing zero (or nothing when no header is
//           known); for a recording then its rate (4), samples (8), the
//           sample from which the loader has heard it to its end (8) and the
//           levels, one bit a sample
// Chunks written only when they hold something (a file without one is of a
// machine without it):
//   "PEN "  the light pen's button is held: 1 (1 byte)
//   "EXP "  the expansions in slot order: their number (1), then for each
//           its kind's tag (4) and the SHA-256 of its ROM as it lies in the
//           cartridge area (32 bytes, zeros when it has none)
//   TAG     for each expansion, a chunk under its kind's tag: the device's
//           state as the device writes it
// Then any chunks the host adds of its own (what it knows of the machine's
// media, such as the files the disks came from), under tags no machine chunk
// uses; a reader finds them among the chunks it does not know.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "checksum.h"
#include "command_prompt.h"
#include "frame.h"
#include "machine.h"
#include "tape_decode.h"
#include "typing.h"

struct VzMachine;

constexpr uint16_t snapshot_format_version = 1;
constexpr uint8_t snapshot_mark[8] = {0x89, 'V', 'Z', 'S', '\r', '\n', 0x1A, '\n'};
constexpr size_t snapshot_ram_start = 0x7800;
constexpr size_t snapshot_ram_size = 0x10000 - snapshot_ram_start;
// The largest snapshot: the machine, a full typing text, a full tape stream
// and the longest recording (30 minutes at 96,000 samples a second).
constexpr size_t snapshot_max_size = 24u << 20;

// A ROM as snapshots name it.
struct SnapshotRom {
    bool built_in = false;
    std::string name; // "Tallix BASIC 2.1", or the ROM file's name
    Sha256Digest sha256{};
};

SnapshotRom snapshot_rom(const uint8_t* image, bool built_in, const std::string& name);

// A snapshot file read and checked, not yet put into the machine.
struct Snapshot {
    SnapshotRom rom;
    Z80State cpu{};
    uint8_t ram[snapshot_ram_size];
    uint8_t video_ram[vz_video_ram_size];
    uint8_t output_latch = 0;
    uint8_t video_bank = 0;
    uint8_t key_matrix[vz_key_rows];
    uint8_t vkey_matrix[vz_key_rows];
    VzClock clock{};
    TypingState typing{};
    int32_t vkey_text_pos = 0;
    std::string vkey_text;
    // The tape.
    uint64_t tape_start_tick = 0;
    int32_t tape_progress = 0;
    bool tape_heard_end = false;
    bool tape_recorded = false;
    bool tape_header_known = false;
    bool tape_present = false;
    std::string tape_file;
    int32_t tape_name_len = 0;
    int32_t tape_data_len = 0;
    std::vector<uint8_t> tape_stream;
    TapeLevels recording;
    uint64_t tape_heard_from = 0;
    // The expansions fitted, with their chunks.
    struct Expansion {
        char tag[4];
        Sha256Digest rom{};
        std::vector<uint8_t> state;
    };
    std::vector<Expansion> expansions;
    bool light_pen_button = false;
    // Chunks this version does not know; a fitted expansion's chunk is
    // found among them once the EXP chunk has been read.
    struct Chunk {
        char tag[4];
        std::vector<uint8_t> bytes;
    };
    std::vector<Chunk> unknown;
};

// The machine as it stands, as a snapshot file. `rom` names the ROM in use;
// `tape_file` is the file a tape in play came from (for the window's title);
// `host_chunks` are written after the machine's, as they are.
std::vector<uint8_t> snapshot_write(const VzMachine& m, const SnapshotRom& rom, const std::string& tape_file,
                                    const std::vector<Snapshot::Chunk>& host_chunks = {});

// Reads and checks a snapshot file. On failure `error` is one line saying
// what is wrong, and nothing outside `out` has changed.
bool snapshot_read(const uint8_t* data, size_t size, Snapshot& out, std::string& error);

// Which of the ROMs at hand the snapshot was taken with: its index in
// `have`, or -1 with `error` naming the ROM it needs.
int snapshot_choose_rom(const Snapshot& s, const SnapshotRom* have, size_t count, std::string& error);

// Puts the machine into the snapshot's state, with `rom_image` (the image
// the snapshot names) as its ROM and `prompt` where that ROM waits for a
// command. The machine keeps its font, memory fill and expansions; the
// snapshot must have been taken with the same expansions (and their ROMs),
// or `error` says what differs and nothing changes. A device whose kind is
// optional in snapshots (a disk controller) may be missing from the
// snapshot: it is then reset and left empty, as on the machine the snapshot
// was taken on. A speaker making sound goes on from the restored clock.
bool snapshot_apply(VzMachine& m, const Snapshot& s, const uint8_t* rom_image, const CommandPrompt& prompt,
                    std::string& error);
