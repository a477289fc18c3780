// The disks in the drives as files of the host. Each drive's disk came from
// a .DSK file, and whatever the machine writes on the disk goes back to that
// file: a second after the drive last wrote (of the machine's time or the
// host's, whichever passes first, so a paused window writes too), when the
// disk is ejected or another put in its place, and when the program ends.
// The file is always written whole, in the common 99,184-byte layout,
// through a temporary file renamed into place, so it is never left half
// written. A file the user keeps from being written (no write permission)
// goes in write-protected, as a disk with its notch covered.
//
// A file that cannot be written is told once, and the disk keeps the changes
// in memory; when the disk must go (ejected, replaced, the program ending),
// its file is tried once more, and then the disk is saved as a new file in
// the current folder (GAME-2.DSK, GAME-3.DSK, ..., never over a file there),
// told with where; the disk goes on to that file from then on. A disk that
// cannot be saved anywhere is not ejected.
//
// A snapshot holds the disks themselves (the controller's chunk); beside
// them the host keeps a chunk of its own naming each disk's file with a
// digest of what the file held when the two last agreed. Restored, a disk
// goes back to its file only while the file still holds that: a file
// written since is newer than the snapshot's disk, and is left alone; what
// the machine writes on such a disk goes to a new file.
#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "checksum.h"
#include "disk_controller.h"
#include "outcome.h"
#include "snapshot.h"

struct VzMachine;

// The tag of the host's snapshot chunk naming the disks' files.
constexpr char disk_files_tag[4] = {'D', 'S', 'K', 'F'};

// Whether a file's name marks it as a disk image: it ends in .dsk, in any
// case.
bool file_is_disk_image(const std::string& path);

// Reads the .DSK file at `path` into `bytes` and checks that it is a disk
// image, and whether the user keeps it from being written (`read_only`).
// Refused with one line naming the file and its fault otherwise, `bytes`
// then empty.
Outcome read_disk_file(const std::string& path, std::vector<uint8_t>& bytes, bool& read_only);

class DiskFiles {
public:
    using HostClock = std::chrono::steady_clock;

    // Puts the disk of the file at `path` (its bytes `file`, checked by
    // read_disk_file) into `drive` (0 or 1) of the fitted controller,
    // write-protected when `read_only`. The disk in the drive before is
    // saved first, as when it is ejected; one that cannot be saved anywhere
    // stays, and the new one does not go in.
    Outcome insert(VzMachine& m, int drive, const std::string& path, const std::vector<uint8_t>& file,
                   bool read_only);
    // Takes the disk out of the drive, saved first (above); one that cannot
    // be saved anywhere stays in. Told either way, or that the drive is
    // empty.
    Outcome eject(VzMachine& m, int drive);
    // Call after frames: the machine's writes are noted, and a disk written
    // goes back to its file once its drive has been quiet for a second.
    // Failed, with the reason, when a file cannot be written (told once
    // until it has been written again).
    Outcome settle(VzMachine& m, HostClock::time_point now = HostClock::now());
    // Every disk holding writes its file lacks is saved now (to its file, or
    // to a new one when that cannot be written), the disks staying in: as
    // the program ends, and before a snapshot is taken or restored.
    Outcome save_all(VzMachine& m);

    // The host's snapshot chunk: each drive's file, its digest, and whether
    // the disk holds writes the file lacks.
    Snapshot::Chunk snapshot_chunk(const VzMachine& m) const;
    // After a snapshot has been restored into `m`: the drives' disks are the
    // snapshot's, each going back to the file `chunks` name (the chunks the
    // snapshot reader did not know) while that file holds what it held when
    // the snapshot was taken, and kept apart from it otherwise (told).
    Outcome restored(const VzMachine& m, const std::vector<Snapshot::Chunk>& chunks);

    // The drives are gone (the machine powered on without them): nothing is
    // known of any disk.
    void forget()
    {
        for (Drive& r : drives_) r = Drive{};
    }

    // The name of the file the drive's disk came from (or goes to); empty
    // when the drive is empty.
    const std::string& name(int drive) const { return drives_[drive].name; }
    // The file the drive's disk goes back to, as an absolute path; empty
    // when none (a disk restored apart from its file, not yet saved).
    const std::string& path(int drive) const { return drives_[drive].path; }
    // The disk holds writes its file lacks.
    bool unsaved(const VzMachine& m, int drive) const;

private:
    struct Drive {
        bool in = false;         // a disk is in (as the machine's drive has it)
        std::string path;        // the file it goes back to; empty: none yet
        std::string name;        // the file's name, or the one it came from
        Sha256Digest digest{};   // what the file held when the two last agreed
        bool unsaved = false;    // the disk holds writes its file lacks
        bool due = false;        // written since: back to its file once quiet
        bool failure_told = false;
        std::vector<uint8_t> image; // the disk as last taken from the drive
        uint64_t quiet_cycle = 0;   // the machine's clock when it was last seen written
        HostClock::time_point quiet_host{};
    };

    void take(VzMachine& m, int drive, HostClock::time_point now);
    bool write_to_file(int drive, std::string& error);
    Outcome save(VzMachine& m, int drive);

    Drive drives_[disk_drives];
};
