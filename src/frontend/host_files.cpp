// The host's file services: bounded reads of dropped files, folder listings,
// saves written to a temporary file and renamed into place, messages on
// standard error, and the folder the user's state is kept in.
#include "host_files.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "sound_file.h"
#include "user_message.h"
#include "vz.h"

// Every failure leaves `size` at 0, but `dest` may by then hold part of the file, so callers must
// go by the result and not by the buffer. read_rom_file passes a scratch buffer for this reason.
ReadResult read_file_into(const char* path, uint8_t* dest, size_t capacity, size_t& size)
{
    size = 0;
    // fopen opens a directory for reading on POSIX hosts, and the read then
    // fails with an error that says little; name the reason instead.
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) return ReadResult::is_directory;
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return ReadResult::cannot_open;
    size_t got = 0;
    // A short fread does not end the loop. Only a count of 0 does, which means end of file or an
    // error, and ferror below tells the two apart.
    while (got < capacity) {
        const size_t n = std::fread(dest + got, 1, capacity - got, f);
        if (n == 0) break;
        got += n;
    }
    ReadResult r = ReadResult::ok;
    if (std::ferror(f)) {
        r = ReadResult::read_error;
    } else if (got == capacity) {
        // One byte more than fits tells a full buffer from a longer file.
        uint8_t extra;
        // With a capacity of 4, a 4-byte file fills the buffer and this read gets nothing, so the
        // result stays ok. A 5-byte file yields one more byte and becomes too_large, with its
        // first 4 bytes already in `dest`.
        if (std::fread(&extra, 1, 1, f) == 1) r = ReadResult::too_large;
        else if (std::ferror(f)) r = ReadResult::read_error;
    }
    std::fclose(f);
    if (r == ReadResult::ok) size = got;
    return r;
}

bool file_is_recording(const char* path)
{
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) return false;
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    uint8_t mark[sound_mark_size] = {};
    const size_t n = std::fread(mark, 1, sizeof mark, f);
    std::fclose(f);
    return sound_format_of(mark, n) != SoundFormat::none;
}

bool read_recording_file(const char* path, RecordingFile& rec, std::string& error)
{
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        error = read_failure_message(path, ReadResult::is_directory);
        return false;
    }
    const uintmax_t size = std::filesystem::file_size(path, ec);
    std::FILE* f = ec ? nullptr : std::fopen(path, "rb");
    if (!f) {
        error = read_failure_message(path, ReadResult::cannot_open);
        return false;
    }
    TapeLevelDetector detector;
    SoundRead read;
    const bool ok = read_sound_file(f, size, detector, read);
    std::fclose(f);
    if (read.io_failed) {
        error = read_failure_message(path, ReadResult::read_error);
        return false;
    }
    if (!ok) {
        error = std::string(path) + ": not loaded: " + read.problem;
        return false;
    }
    rec.levels = std::move(detector.levels);
    rec.scan = tape_scan(rec.levels);
    rec.cut_note = read.cut_note;
    return true;
}

// One good file anywhere on the tape is enough for no doubt. Otherwise the scan's own problem is
// given when no file was found, or else the problem of the first file only.
std::string recording_doubt(const RecordingFile& rec)
{
    if (rec.scan.first_good()) return {};
    if (rec.scan.files.empty()) return rec.scan.problem;
    const TapeFile& f = rec.scan.files.front();
    return "\"" + std::string(f.name) + "\": " + f.problem;
}

std::string read_failure_message(const char* path, ReadResult r)
{
    std::string m = std::string("cannot read ") + path + ": ";
    switch (r) {
    case ReadResult::ok: return std::string(path) + ": read";
    case ReadResult::cannot_open: return m + "cannot open it";
    case ReadResult::is_directory: return m + "it is a directory, not a file";
    case ReadResult::too_large: return m + "the file is too large";
    case ReadResult::read_error: return m + "read error";
    }
    return m;
}

bool read_rom_file(const char* path, uint8_t* rom, size_t rom_size, std::string& error)
{
    // Read into a buffer of its own, so a file that turns out too short or
    // too long leaves the image in use untouched.
    std::vector<uint8_t> image(rom_size);
    size_t size = 0;
    const ReadResult r = read_file_into(path, image.data(), image.size(), size);
    // too_large passes this test so that a long file gets the message about the exact size below.
    // For a `rom_size` of 16384, a file of 16385 bytes arrives as too_large and one of 16383 as ok
    // with a smaller `size`; both end there.
    if (r != ReadResult::ok && r != ReadResult::too_large) {
        error = read_failure_message(path, r);
        return false;
    }
    if (r == ReadResult::too_large || size != rom_size) {
        error = std::string(path) + ": not a ROM image: it must be exactly " + std::to_string(rom_size) +
                " bytes";
        return false;
    }
    std::memcpy(rom, image.data(), rom_size);
    return true;
}

namespace {

// Writes `data` to `temp`, whole or not at all; the error names `name`.
bool write_temporary(const std::string& temp, const char* name, const uint8_t* data, size_t size,
                     std::string& error)
{
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) {
        error = std::string("cannot write ") + name + ": " + std::strerror(errno);
        return false;
    }
    bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
    ok = (std::fflush(f) == 0) && ok;
    const int saved_errno = errno;
    ok = (std::fclose(f) == 0) && ok;
    if (!ok) {
        error = std::string("cannot write ") + name + ": " + std::strerror(saved_errno);
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

// Whether anything at all is at `name` (unknown counts as something).
bool name_in_use(const char* name)
{
    std::error_code ec;
    const auto st = std::filesystem::symlink_status(name, ec);
    if (ec) return ec != std::errc::no_such_file_or_directory;
    return st.type() != std::filesystem::file_type::not_found;
}

} // namespace

bool write_file_replacing(const char* name, const uint8_t* data, size_t size, std::string& error)
{
    const std::string temp = std::string(name) + ".tmp";
    if (!write_temporary(temp, name, data, size, error)) return false;
    // std::filesystem::rename replaces an existing file on every host.
    std::error_code ec;
    std::filesystem::rename(temp, name, ec);
    if (ec) {
        error = std::string("cannot write ") + name + ": " + ec.message();
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

bool write_new_file(const char* name, const uint8_t* data, size_t size, bool& taken, std::string& error)
{
    taken = false;
    if (name_in_use(name)) {
        taken = true;
        return false;
    }
    const std::string temp = std::string(name) + ".tmp";
    if (!write_temporary(temp, name, data, size, error)) return false;
    // A link is made only where no name is: nothing written in between is
    // lost. File systems without links (a memory stick's) get the file
    // renamed into place after one more look.
    std::error_code ec;
    std::filesystem::create_hard_link(temp, name, ec);
    if (ec == std::errc::operation_not_permitted || ec == std::errc::operation_not_supported ||
        ec == std::errc::function_not_supported) {
        if (name_in_use(name)) ec = std::make_error_code(std::errc::file_exists);
        else std::filesystem::rename(temp, name, ec);
    }
    std::remove(temp.c_str());
    if (ec == std::errc::file_exists) {
        taken = true;
        return false;
    }
    if (ec) {
        error = std::string("cannot write ") + name + ": " + ec.message();
        return false;
    }
    return true;
}

bool FileHost::file_exists(const char* name)
{
    // Any directory entry counts, readable or not (a dangling link too): a
    // name is free only when nothing is there. When the answer is unknown the
    // name is taken as used, so nothing is overwritten.
    return name_in_use(name);
}

// A return of 0 stands alike for a directory, a file that cannot be opened and an empty one. A
// file longer than `capacity` is cut to it without a sign, unlike in read_file_into.
size_t FileHost::read_file(const char* name, uint8_t* dest, size_t capacity)
{
    std::error_code ec;
    if (std::filesystem::is_directory(name, ec)) return 0;
    std::FILE* f = std::fopen(name, "rb");
    if (!f) return 0;
    const size_t n = std::fread(dest, 1, capacity, f);
    std::fclose(f);
    return n;
}

bool FileHost::write_file(const char* name, const uint8_t* data, size_t size)
{
    std::string error;
    if (write_file_replacing(name, data, size, error)) {
        user_message(std::string("SAVED ") + name, std::string("SAVED ") + name + " in " + current_folder());
        return true;
    }
    // The reason follows "cannot write NAME: ".
    const std::string prefix = std::string("cannot write ") + name + ": ";
    // rfind with position 0 matches only at the start, so this asks whether `error` begins with
    // the prefix. "cannot write A.VZ: disk full" gives "disk full", and the message reads "CANNOT
    // SAVE A.VZ: disk full".
    const std::string reason = error.rfind(prefix, 0) == 0 ? error.substr(prefix.size()) : error;
    user_message(std::string("CANNOT SAVE ") + name + ": " + reason, error);
    return false;
}

void FileHost::message(const char* text) { user_message(text); }

std::string parsed_program_note(const char* path, const uint8_t* file, size_t size)
{
    VzProgram p;
    if (!vz_parse_program(file, size, p) || p.type != vz_type_basic || vz_basic_lines_complete(p.start, p.len, p.data))
        return {};
    return std::string(path) + ": the BASIC program's lines run past the end of the file (cut short?); "
                               "loading it all the same";
}

FolderListing read_folder(const std::string& path)
{
    namespace fs = std::filesystem;
    FolderListing listing;
    std::error_code ec;
    fs::directory_iterator it(path, ec);
    if (ec) {
        listing.problem = ec.message();
        return listing;
    }
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) break;
        FolderEntry e;
        e.name = it->path().filename().string();
        // An entry whose kind cannot be told (a dangling link) is no folder.
        std::error_code kind;
        e.folder = it->is_directory(kind);
        listing.entries.push_back(std::move(e));
    }
    if (ec) {
        // Half a listing would look like the whole folder.
        listing.entries.clear();
        listing.problem = ec.message();
        return listing;
    }
    listing.readable = true;
    return listing;
}

std::string current_folder()
{
    std::error_code ec;
    // The error_code form does not throw when the folder cannot be found out, for instance because
    // it was deleted, so a save message can still be composed.
    const std::filesystem::path p = std::filesystem::current_path(ec);
    return ec ? std::string(".") : p.string();
}

// "tallix" in the folder an XDG base directory variable names, else in the
// home folder's default for it. A relative or empty value is not to be used
// (the base directory rules): it would name a different folder from every
// working folder. Empty when neither gives an absolute folder.
static std::string xdg_folder(const char* variable, const char* home_default)
{
    const char* base = std::getenv(variable);
    if (base && base[0] == '/') return std::string(base) + "/tallix";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + (home[1] ? "/" : "") + home_default + "/tallix";
    return {};
}

std::string host_state_folder() { return xdg_folder("XDG_STATE_HOME", ".local/state"); }

std::string host_config_folder() { return xdg_folder("XDG_CONFIG_HOME", ".config"); }
