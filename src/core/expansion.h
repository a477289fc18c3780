// Expansions: what plugs into the machine's expansion connector. The
// connector carries the address bus, so a device can answer in the cartridge
// area (0x4000-0x67FF, a ROM of its own and perhaps registers) and on I/O
// ports (a disk controller takes ports 0x10-0x13 and puts its 8 KB ROM at
// 0x4000-0x5FFF).
//
// A kind of expansion is a constant table, VzExpansionKind, that its module
// defines: the ports it answers, where its ROM goes, and its handlers. A
// fitted expansion is a slot of the machine record, VzExpansion: the kind,
// the device's own state as plain bytes, which the kind's handlers keep as
// a trivially copyable struct of their own (vz_expansion_state), and the
// media the host has put in it (a disk in each of a controller's drives), as
// bytes. A device's ROM
// image lies in the machine's address-space image, where the processor reads
// it like any ROM; the host hands images and media over as bytes and the
// core never opens a file. In a snapshot each fitted expansion has a chunk
// of its own, tagged with its kind's tag (snapshot.h).
#pragma once
#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

#include "machine.h"

struct VzMachine;
struct VzExpansion;

// Slots of the machine record, the bytes of state each device may keep, and
// the media it may hold at once (a disk controller's two drives).
constexpr size_t vz_expansion_slots = 4;
constexpr size_t vz_expansion_state_size = 256;
constexpr size_t vz_expansion_media = 2;

struct VzExpansionKind {
    const char* name; // for messages: "disk controller"
    char tag[4];      // the snapshot chunk's tag, unique among all chunks
    // The I/O ports it answers, first_port to last_port (none when `in` and
    // `out` are both null).
    uint8_t first_port, last_port;
    // Where its ROM lies in the cartridge area: `rom_size` bytes from
    // `rom_at` (0 for none). The image comes with the machine's configuration.
    uint16_t rom_at, rom_size;

    // Power-on (after the state has been zeroed) and the user's reset: the
    // device's reset line is the machine's.
    void (*reset)(VzExpansion& e);
    // Port handlers; a port read the device leaves alone reads 0xFF. They run
    // on the emulation path: no allocation, no host calls.
    uint8_t (*in)(VzMachine& m, VzExpansion& e, uint8_t port);
    void (*out)(VzMachine& m, VzExpansion& e, uint8_t port, uint8_t value);
    // Memory handlers for the whole cartridge area, for a device that keeps
    // registers there; null for one whose area is its ROM image alone (reads
    // come from the image, writes do nothing). At most one fitted device has
    // them.
    uint8_t (*read)(VzMachine& m, VzExpansion& e, uint16_t address);
    void (*write)(VzMachine& m, VzExpansion& e, uint16_t address, uint8_t value);

    // The device's snapshot chunk: `save` appends its state (and its
    // medium, when it has one) to `out`; `restore` reads them back into `e`,
    // returning false with a one-line `error` when the bytes cannot be the
    // device's (`e` is a copy the machine takes only on success). Null when
    // the device keeps nothing between instructions (its chunk is empty).
    void (*save)(const VzExpansion& e, std::vector<uint8_t>& out);
    bool (*restore)(VzExpansion& e, const uint8_t* data, size_t size, std::string& error);

    // A snapshot that lists no such device (one taken on a machine without
    // it, or before it existed) restores with this device as power-on leaves
    // it, reset and empty, instead of being refused: true for a device that
    // software finds only by looking for it, as a disk controller is found.
    bool optional_in_snapshots;
};

// One slot of the machine record.
struct VzExpansion {
    const VzExpansionKind* kind; // null: nothing fitted
    alignas(8) unsigned char state[vz_expansion_state_size];
    // The media in the device (a disk in each drive), each in the device's
    // own representation, put there by the host outside the emulation path;
    // the device reads and writes them in place and never resizes them.
    // Empty where there is none.
    std::vector<uint8_t> media[vz_expansion_media];
};

// The device's state as its kind keeps it. Power-on creates it (zeroed)
// before the kind's reset runs.
template <class State>
State& vz_expansion_state(VzExpansion& e)
{
    static_assert(std::is_trivially_copyable_v<State> && sizeof(State) <= vz_expansion_state_size &&
                  alignof(State) <= 8);
    return *std::launder(reinterpret_cast<State*>(e.state));
}
template <class State>
const State& vz_expansion_state(const VzExpansion& e)
{
    return vz_expansion_state<State>(const_cast<VzExpansion&>(e));
}

// Where a kind's ROM lies, [from, to), within the cartridge area (0x4000 to
// 0x6800): the part of it that lies outside is never placed. Empty for a kind
// without a ROM.
struct VzRomRange {
    size_t from = 0, to = 0;
    bool empty() const { return from >= to; }
};
inline VzRomRange vz_expansion_rom_range(const VzExpansionKind& k)
{
    constexpr size_t area_from = vz_cartridge_start, area_to = vz_cartridge_end;
    if (k.rom_size == 0) return {};
    const size_t at = k.rom_at, end = at + k.rom_size;
    return {at < area_from ? area_from : at, end > area_to ? area_to : end};
}

// An expansion as the machine's configuration fits it: its kind and the
// image of its ROM (`rom_size` bytes as the kind says; null when it has none).
struct VzFit {
    const VzExpansionKind* kind = nullptr;
    const uint8_t* rom = nullptr;
};

// Puts a medium into unit `unit` (a drive) of the fitted device of `kind`,
// taking over `bytes` (empty takes the medium out). False when no such
// device is fitted or it has no such unit. A device may offer calls of its
// own that check the medium and settle what it was doing with the old one
// (disk_controller.h); this one hands the bytes over as they are.
bool vz_insert_media(VzMachine& m, const VzExpansionKind& kind, std::vector<uint8_t> bytes, size_t unit = 0);
