// The floppy disk controller and its two drives, as a device of the machine
// record (expansion.h), and what the host does with their disks.
//
// The controller is little more than a latch and a shift register: the
// processor itself records and reads FM, timing every cell.
//   0x10 write: the latch. Bits 0-3 the stepper's phases (1 = on), bit 4
//        drive 1's select, bit 5 WRITE DATA, bit 6 WRITE REQUEST (0 =
//        write), bit 7 drive 2's select. Selecting a drive runs its motor.
//   0x11 read: the shift register. Each read shifts in one bit, the
//        complement of the read toggle, and clears the toggle; the byte
//        read is the last eight bits.
//   0x12 read: bit 7 the read toggle, which flips on every flux pulse (a
//        clock opens every cell, a data pulse 46 cycles later makes it a 1).
//   0x13 read: bit 7 set when the selected drive's disk is write-protected.
// It decodes 0x10-0x1F, the four ports repeating; bits that nothing drives
// read 1. Its 8 KB ROM (the DOS) lies at 0x4000-0x5FFF.
//
// The drives turn at 85 rpm under the processor's clock: the cell under the
// head at any cycle follows from the cycle itself (disk_format.h), and each
// access of a port is timed at the cycle within its instruction where the
// processor drives or samples the bus. A 0-to-1 edge of WRITE DATA while
// WRITE REQUEST is low and a selected drive holds a writable disk is a
// pulse: one 78 cycles or more after the last clock opens a new cell, one
// sooner makes the open cell a 1. The cells are packed MSB first into bytes
// laid one after another from the ring byte nearest the first clock, so a
// track formatted or a sector rewritten lies on the ring as the processor
// timed it. A write ends when WRITE REQUEST goes high or the selects or
// phases change.
//
// The stepper: a drive's head stands at one of 80 half-track positions; with
// the drive selected, energising the phase one above its position (mod 4)
// moves it in half a track, the one below moves it out, never past 0 or 79.
// The head reads and writes track position / 2.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "expansion.h"

struct VzMachine;

extern const VzExpansionKind disk_controller;

constexpr int disk_drives = 2;
constexpr uint16_t disk_rom_at = 0x4000;
constexpr uint16_t disk_rom_size = 0x2000;
constexpr int disk_head_positions = 80;

// The latch's bits.
namespace disk_latch {
constexpr uint8_t phases = 0x0F;
constexpr uint8_t drive1 = 0x10;
constexpr uint8_t write_data = 0x20;
constexpr uint8_t write_off = 0x40; // WRITE REQUEST is active low
constexpr uint8_t drive2 = 0x80;
} // namespace disk_latch

// Puts `disk` (a disk as disk_format.h describes it: from dsk_read, or built
// by disk_fs_build_disk) into drive 0 or 1, in place of what was there; an
// empty vector takes the disk out. What the controller was doing with the old
// disk is settled first: the pulses it gave are counted up to now, and a
// write in progress on it ends there. False, with nothing changed, when no
// controller is fitted, there is no such drive, or `disk` is not a disk.
// Disks go in and out through these calls rather than vz_insert_media,
// which knows nothing of what the controller was doing.
bool disk_insert(VzMachine& m, int drive, std::vector<uint8_t> disk);
// Reads a .DSK file's bytes and puts the disk into the drive; false with a
// one-line `error` (the image's fault, or no controller) and nothing changed.
bool disk_insert_image(VzMachine& m, int drive, const uint8_t* file, size_t size, bool write_protected,
                       std::string& error);
void disk_eject(VzMachine& m, int drive);

// Whether the disk in the drive has been written since it was inserted or
// last taken: the host's cue to write its file back.
bool disk_changed(const VzMachine& m, int drive);
// The disk in the drive as a .DSK file (dsk_write), its changed mark cleared;
// empty when there is none. A write still in progress goes on, and marks the
// disk changed again when its next byte lands.
std::vector<uint8_t> disk_take_image(VzMachine& m, int drive);

// What the host shows: the drives, their motors and heads.
struct DiskDriveStatus {
    bool present = false;         // a disk is in
    bool write_protected = false; // its notch is covered
    bool changed = false;         // written since last taken
    bool motor = false;           // selected, turning
    bool writing = false;         // a write is recording on it
    int track = 0;                // the track under the head, 0-39
    int head = 0;                 // the head's half-track position, 0-79
};
struct DiskStatus {
    bool fitted = false;
    DiskDriveStatus drive[disk_drives];
};
DiskStatus disk_status(const VzMachine& m);
