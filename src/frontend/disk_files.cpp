// The drives' disks and their files (disk_files.h): reading and checking a
// .DSK file, putting it in and taking it out, writing it back once the drive
// is quiet or when the disk must go, the new file a disk goes to when its own
// cannot be written, and the host's snapshot chunk naming the files.
#include "disk_files.h"

#include <cctype>
#include <filesystem>
#include <memory>
#include <system_error>

#include "dsk_image.h"
#include "frame.h"
#include "host_files.h"
#include "user_message.h"
#include "vz_machine.h"

namespace {

// A written disk goes back to its file once its drive has been quiet this
// long, of the machine's time or the host's.
constexpr uint64_t quiet_cycles = vz_cycles_per_second;
constexpr auto quiet_host_time = std::chrono::seconds(1);

// The most numbered names tried for a disk's new file: NAME-2 to NAME-999.
constexpr int most_new_names = 999;

// The chunk's layout: its version (1), then for each drive its flags (1),
// the length of its file's path (2, little-endian), the path, and the
// digest of what the file held when the two last agreed (32).
constexpr uint8_t chunk_version = 1;
constexpr uint8_t chunk_disk_in = 1, chunk_has_file = 2, chunk_unsaved = 4;

// A file name as the band shows it: the machine has no lower case.
std::string capitals(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

std::string drive_words(int drive) { return "drive " + std::to_string(drive + 1); }
std::string drive_band(int drive) { return "DRIVE " + std::to_string(drive + 1); }

// The reason of a "cannot write NAME: reason" line, for the band.
std::string band_reason(const std::string& error)
{
    const size_t colon = error.rfind(": ");
    return capitals(error.rfind("cannot write ", 0) == 0 && colon != std::string::npos ? error.substr(colon + 2)
                                                                                         : error);
}

std::string absolute_path(const std::string& path)
{
    std::error_code ec;
    const std::filesystem::path p = std::filesystem::absolute(path, ec);
    return ec ? path : p.lexically_normal().string();
}

bool disk_in(const VzMachine& m, int drive) { return disk_status(m).drive[drive].present; }

// The file's bytes, read whole if it can be a disk image at all; false when
// it cannot be read or is larger than any. Only a plain file is read: a pipe
// or a device named as a disk's file would never end.
bool read_whole(const std::string& path, std::vector<uint8_t>& bytes, ReadResult& r)
{
    std::error_code ec;
    if (std::filesystem::exists(path, ec) && !std::filesystem::is_directory(path, ec) &&
        !std::filesystem::is_regular_file(path, ec)) {
        bytes.clear();
        r = ReadResult::cannot_open;
        return false;
    }
    bytes.assign(dsk_max_bytes + 1, 0);
    size_t size = 0;
    r = read_file_into(path.c_str(), bytes.data(), bytes.size(), size);
    bytes.resize(r == ReadResult::ok ? size : 0);
    return r == ReadResult::ok;
}

} // namespace

bool file_is_disk_image(const std::string& path)
{
    const std::string name = base_name(path);
    if (name.size() < 5) return false;
    std::string tail = name.substr(name.size() - 4);
    for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return tail == ".dsk";
}

Outcome read_disk_file(const std::string& path, std::vector<uint8_t>& bytes, bool& read_only)
{
    const std::string name = capitals(base_name(path));
    read_only = false;
    ReadResult r;
    if (!read_whole(path, bytes, r)) {
        // One more byte than the largest image was room enough to tell a
        // file slightly too large by its size; a larger one is told here.
        if (r == ReadResult::too_large)
            return Outcome::refused("NOT A DISK IMAGE: " + name,
                                    path + ": not inserted: too large for a disk image: more than 99,200 bytes");
        return Outcome::refused("CANNOT READ " + name, read_failure_message(path.c_str(), r));
    }
    std::vector<uint8_t> disk;
    std::string error;
    if (!dsk_read(bytes.data(), bytes.size(), false, disk, error)) {
        bytes.clear();
        return Outcome::refused("NOT A DISK IMAGE: " + name, path + ": not inserted: " + error);
    }
    read_only = file_is_read_only(path.c_str());
    return Outcome::done();
}

// --- in and out -----------------------------------------------------------------

Outcome DiskFiles::insert(VzMachine& m, int drive, const std::string& path, const std::vector<uint8_t>& file,
                          bool read_only)
{
    const std::string name = base_name(path);
    Outcome o = save(m, drive);
    if (!o.ok())
        return o.then(Outcome::failed("DISK " + capitals(name) + " NOT PUT IN",
                                      name + " not put in " + drive_words(drive) +
                                          ": the disk in it could not be saved"));
    std::string error;
    if (!disk_insert_image(m, drive, file.data(), file.size(), read_only, error))
        return o.then(Outcome::refused("NOT A DISK IMAGE: " + capitals(name), path + ": not inserted: " + error));
    Drive& r = drives_[drive];
    r = Drive{};
    r.in = true;
    r.path = absolute_path(path);
    r.name = name;
    r.digest = sha256(file.data(), file.size());
    const std::string band = "DISK " + capitals(name) + " IN " + drive_band(drive);
    const std::string line = "disk " + path + " in " + drive_words(drive);
    if (read_only)
        return o.then(Outcome::done(band + ", PROTECTED", line + ", write-protected: the file is read-only"));
    return o.then(Outcome::done(band, line));
}

Outcome DiskFiles::eject(VzMachine& m, int drive)
{
    Drive& r = drives_[drive];
    if (!disk_in(m, drive)) {
        r = Drive{};
        return Outcome::done("NO DISK IN " + drive_band(drive), "no disk in " + drive_words(drive));
    }
    Outcome o = save(m, drive);
    if (!o.ok())
        return o.then(Outcome::failed("DISK " + capitals(r.name) + " STAYS IN " + drive_band(drive),
                                      "the disk stays in " + drive_words(drive) + ": it could not be saved"));
    const std::string name = r.name;
    disk_eject(m, drive);
    r = Drive{};
    return o.then(Outcome::done("DISK " + capitals(name) + " OUT OF " + drive_band(drive),
                                "disk " + name + " out of " + drive_words(drive)));
}

// --- writing back ---------------------------------------------------------------

// The machine's writes since the last look: the disk taken as it stands,
// and its drive's quiet begins again.
void DiskFiles::take(VzMachine& m, int drive, HostClock::time_point now)
{
    Drive& r = drives_[drive];
    if (!r.in) {
        // A disk put in some other way than through here (none is): kept
        // apart from any file, named after its drive.
        r = Drive{};
        r.in = true;
        r.name = "DISK" + std::to_string(drive + 1) + ".DSK";
    }
    r.image = disk_take_image(m, drive);
    r.unsaved = true;
    r.due = true;
    r.quiet_cycle = m.clock.ticks;
    r.quiet_host = now;
}

bool DiskFiles::write_to_file(int drive, std::string& error)
{
    Drive& r = drives_[drive];
    if (!write_file_replacing(r.path.c_str(), r.image.data(), r.image.size(), error)) return false;
    r.digest = sha256(r.image.data(), r.image.size());
    r.unsaved = false;
    r.due = false;
    return true;
}

Outcome DiskFiles::settle(VzMachine& m, HostClock::time_point now)
{
    Outcome o;
    for (int d = 0; d < disk_drives; ++d) {
        Drive& r = drives_[d];
        if (!disk_in(m, d)) {
            r = Drive{};
            continue;
        }
        if (disk_changed(m, d)) {
            take(m, d, now);
            continue;
        }
        if (!r.due || disk_status(m).drive[d].writing) continue;
        const uint64_t ticks = m.clock.ticks;
        // A power-on starts the clock again: that counts as quiet.
        const bool quiet_machine = ticks < r.quiet_cycle || ticks - r.quiet_cycle >= quiet_cycles;
        if (!quiet_machine && now - r.quiet_host < quiet_host_time) continue;
        r.due = false;
        // A disk kept apart from its file goes to a new one.
        if (r.path.empty()) {
            o.then(save(m, d));
            continue;
        }
        std::string error;
        if (write_to_file(d, error)) {
            if (r.failure_told)
                o.then(Outcome::done("DISK " + capitals(r.name) + " WRITTEN",
                                     drive_words(d) + "'s disk written to " + r.path + " at last"));
            r.failure_told = false;
            continue;
        }
        // Told once; tried again whenever the machine writes the disk again.
        if (r.failure_told) continue;
        r.failure_told = true;
        o.then(Outcome::failed("CANNOT WRITE " + capitals(r.name) + ": " + band_reason(error),
                               error + "; " + drive_words(d) + "'s disk keeps the changes until it is ejected"));
    }
    return o;
}

// A disk that must go, or be saved now: to its file, and when that cannot be
// written, to a new file in the current folder named after it.
Outcome DiskFiles::save(VzMachine& m, int drive)
{
    Drive& r = drives_[drive];
    if (!disk_in(m, drive)) {
        r = Drive{};
        return Outcome::done();
    }
    if (disk_changed(m, drive)) take(m, drive, HostClock::now());
    if (!r.unsaved) return Outcome::done();
    if (r.image.empty()) r.image = disk_take_image(m, drive);
    std::string error;
    if (!r.path.empty() && write_to_file(drive, error)) {
        const bool told = r.failure_told;
        r.failure_told = false;
        if (told)
            return Outcome::done("DISK " + capitals(r.name) + " WRITTEN",
                                 drive_words(drive) + "'s disk written to " + r.path + " at last");
        return Outcome::done();
    }
    std::string stem = r.name, extension = ".DSK";
    if (const size_t dot = stem.find_last_of('.'); dot != std::string::npos && dot > 0) {
        extension = stem.substr(dot);
        stem.erase(dot);
    }
    std::string new_error, saved_as;
    for (int n = 2; n <= most_new_names && saved_as.empty(); ++n) {
        const std::string candidate = stem + "-" + std::to_string(n) + extension;
        bool taken = false;
        if (write_new_file(candidate.c_str(), r.image.data(), r.image.size(), taken, new_error)) saved_as = candidate;
        else if (!taken) break;
    }
    const std::string why = r.path.empty() ? drive_words(drive) + "'s disk is kept apart from " + r.name : error;
    if (saved_as.empty()) {
        if (new_error.empty())
            new_error = "cannot save it as a new file: " + stem + "-2" + extension + " to " + stem + "-" +
                        std::to_string(most_new_names) + extension + " are all taken in " + current_folder();
        return Outcome::failed("DISK " + std::to_string(drive + 1) + " NOT SAVED: " + band_reason(new_error),
                               why + "; " + new_error);
    }
    const std::string from = r.name;
    r.path = absolute_path(saved_as);
    r.name = saved_as;
    r.digest = sha256(r.image.data(), r.image.size());
    r.unsaved = false;
    r.due = false;
    r.failure_told = false;
    return Outcome::done().note("DISK " + capitals(from) + " SAVED AS " + capitals(saved_as),
                                why + ": saved " + drive_words(drive) + "'s disk as " + saved_as + " in " +
                                    current_folder() + " instead");
}

Outcome DiskFiles::save_all(VzMachine& m)
{
    Outcome o;
    for (int d = 0; d < disk_drives; ++d) o.then(save(m, d));
    return o;
}

bool DiskFiles::unsaved(const VzMachine& m, int drive) const
{
    return disk_in(m, drive) && (drives_[drive].unsaved || disk_changed(m, drive));
}

// --- snapshots ------------------------------------------------------------------

Snapshot::Chunk DiskFiles::snapshot_chunk(const VzMachine& m) const
{
    Snapshot::Chunk c;
    std::copy(std::begin(disk_files_tag), std::end(disk_files_tag), c.tag);
    c.bytes.push_back(chunk_version);
    for (int d = 0; d < disk_drives; ++d) {
        const Drive& r = drives_[d];
        const bool in = disk_in(m, d);
        const std::string path = in ? r.path : std::string();
        uint8_t flags = in ? chunk_disk_in : 0;
        if (!path.empty()) flags |= chunk_has_file;
        if (unsaved(m, d)) flags |= chunk_unsaved;
        c.bytes.push_back(flags);
        const size_t n = path.size() < 0xFFFF ? path.size() : 0; // no path that long is a path
        c.bytes.push_back(static_cast<uint8_t>(n));
        c.bytes.push_back(static_cast<uint8_t>(n >> 8));
        c.bytes.insert(c.bytes.end(), path.begin(), path.begin() + static_cast<std::ptrdiff_t>(n));
        c.bytes.insert(c.bytes.end(), r.digest.begin(), r.digest.end());
    }
    return c;
}

namespace {

struct SavedDrive {
    std::string path;
    Sha256Digest digest{};
    bool unsaved = false;
};

// The host's chunk from a snapshot, when it has a good one.
bool read_chunk(const std::vector<Snapshot::Chunk>& chunks, SavedDrive (&saved)[disk_drives])
{
    for (const Snapshot::Chunk& c : chunks) {
        if (!std::equal(std::begin(disk_files_tag), std::end(disk_files_tag), c.tag)) continue;
        const std::vector<uint8_t>& b = c.bytes;
        if (b.empty() || b[0] != chunk_version) return false;
        size_t at = 1;
        SavedDrive got[disk_drives];
        for (SavedDrive& s : got) {
            if (b.size() - at < 3) return false;
            const uint8_t flags = b[at];
            const size_t n = b[at + 1] | size_t{b[at + 2]} << 8;
            at += 3;
            if (b.size() - at < n + 32) return false;
            if (flags & chunk_has_file) s.path.assign(b.begin() + static_cast<std::ptrdiff_t>(at),
                                                      b.begin() + static_cast<std::ptrdiff_t>(at + n));
            at += n;
            std::copy(b.begin() + static_cast<std::ptrdiff_t>(at), b.begin() + static_cast<std::ptrdiff_t>(at + 32),
                      s.digest.begin());
            at += 32;
            s.unsaved = (flags & chunk_unsaved) != 0;
        }
        for (int d = 0; d < disk_drives; ++d) saved[d] = got[d];
        return true;
    }
    return false;
}

} // namespace

Outcome DiskFiles::restored(const VzMachine& m, const std::vector<Snapshot::Chunk>& chunks)
{
    SavedDrive saved[disk_drives];
    read_chunk(chunks, saved);
    Outcome o;
    for (int d = 0; d < disk_drives; ++d) {
        Drive& r = drives_[d];
        // A disk the snapshot's machine did not have in the drive is out
        // now (saved before the restore).
        const std::string before = r.in ? r.name : std::string();
        const std::string after = disk_in(m, d) ? base_name(saved[d].path) : std::string();
        if (!before.empty() && before != after)
            o.note("DISK " + capitals(before) + " OUT OF " + drive_band(d),
                   "disk " + before + " out of " + drive_words(d) + ": the snapshot's machine did not have it in");
        r = Drive{};
        if (!disk_in(m, d)) continue;
        const SavedDrive& s = saved[d];
        r.in = true;
        r.unsaved = s.unsaved || disk_changed(m, d);
        r.due = r.unsaved;
        r.quiet_cycle = m.clock.ticks;
        r.quiet_host = HostClock::now();
        if (s.path.empty()) {
            // A snapshot that names no file for it: the disk is saved as a
            // new file when the machine writes it.
            r.name = "DISK" + std::to_string(d + 1) + ".DSK";
            continue;
        }
        r.name = base_name(s.path);
        std::vector<uint8_t> now;
        ReadResult read;
        std::string why;
        if (!read_whole(s.path, now, read)) {
            why = read == ReadResult::too_large ? s.path + " is no disk image now"
                                                : read_failure_message(s.path.c_str(), read);
        } else if (sha256(now.data(), now.size()) != s.digest) {
            why = s.path + " has changed since the snapshot was taken";
        } else {
            r.path = s.path;
            r.digest = s.digest;
            continue;
        }
        o.note("DISK " + std::to_string(d + 1) + " KEPT APART FROM " + capitals(r.name),
               drive_words(d) + ": " + why + ": the snapshot's disk is kept apart from it, and what the machine " +
                   "writes on it is saved as a new file");
    }
    return o;
}
