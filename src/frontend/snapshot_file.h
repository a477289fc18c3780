// Snapshots as files on the host: the ROMs a snapshot can be restored under
// (BASIC ROMs, and the DOS ROMs a disk controller may hold), writing one
// safely, reading and restoring one (fitting the disk drive a snapshot was
// taken with), and the names the window gives them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "snapshot.h"

struct VzMachine;
struct SnapshotExtras;

// The ROMs this program has: the two built-in builds of Tallix BASIC and,
// when the user gave one (--rom), a ROM file; and which of them is in use.
// Beside them the DOS ROMs a disk controller may be fitted with: the user's
// (--dos-rom), and none at all.
class RomShelf {
public:
    RomShelf();
    // Adds the user's ROM (replacing an earlier one). The image must outlive
    // the shelf's use of it.
    void add_user_rom(const uint8_t* image, const std::string& file_name);
    // Adds the user's DOS ROM (8 KB; replacing an earlier one), on the same
    // terms.
    void add_dos_rom(const uint8_t* image);
    // Puts `image` in use: one of the shelf's images.
    void use(const uint8_t* image);
    const uint8_t* in_use() const { return roms_[in_use_].image; }
    const SnapshotRom& identity() const { return roms_[in_use_].id; }

private:
    friend bool restore_snapshot(VzMachine&, const char*, RomShelf&, SnapshotExtras&, std::string&);
    struct Rom {
        const uint8_t* image;
        SnapshotRom id;
    };
    std::vector<Rom> roms_;
    size_t in_use_ = 0;
    const uint8_t* dos_rom_ = nullptr;
};

// What a snapshot file holds for the host beside the machine: the file a
// tape in play came from (for the title), and chunks of the host's own (the
// files the disks came from). Restoring gives back every chunk the
// snapshot reader did not know.
struct SnapshotExtras {
    std::string tape_file;
    std::vector<Snapshot::Chunk> chunks;
};

// Whether a dropped or named file is to be restored as a snapshot: it ends
// in .vzs (in any case) or starts with a snapshot's mark.
bool file_is_snapshot(const char* path);

// Writes the machine as a snapshot to `path`, through a temporary file
// renamed into place, with the host's `extras`.
bool save_snapshot(const VzMachine& m, const char* path, const RomShelf& roms, const SnapshotExtras& extras,
                   std::string& error);
// The same with no extras but `tape_file`, the file a tape in play came from.
bool save_snapshot(const VzMachine& m, const char* path, const RomShelf& roms, const std::string& tape_file,
                   std::string& error);

// Reads a snapshot and restores it into `m` under the ROM it was taken with,
// which the shelf then has in use (the command prompt's addresses follow
// it). A snapshot of a machine with a disk controller that `m` lacks, or
// that holds another DOS ROM in it, is restored into a machine powered on
// afresh with the controller and the DOS ROM of the shelf the snapshot
// names (or none, as it was taken), which then takes the place of `m`. On
// failure the machine is exactly as it was and `error` is one line naming
// the file and what is wrong. `extras` receives what the snapshot holds for
// the host.
bool restore_snapshot(VzMachine& m, const char* path, RomShelf& roms, SnapshotExtras& extras, std::string& error);
// The same, giving back only the file a tape in play came from.
bool restore_snapshot(VzMachine& m, const char* path, RomShelf& roms, std::string& tape_file, std::string& error);

// The name of a program as snapshots of it are named: letters, digits, '-'
// and '_' kept, anything else '_'; "TALLIX" for no name.
std::string snapshot_stem(const std::string& program);

// The first of STEM-1.vzs, STEM-2.vzs, ... not in the current folder; empty
// when all of them up to STEM-9999.vzs are.
std::string next_snapshot_name(const std::string& stem);

// The most recently written .vzs file in the current folder; empty when
// there is none.
std::string newest_snapshot_in_folder();
