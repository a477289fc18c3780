// The converter's disk commands (see convert_disk.h): the .DSK file read
// through the core's image reader and the DOS's file system (dsk_image,
// disk_fs), its directory printed, its files written out as .VZ programs
// and text, and new disks built from .VZ programs. Every file is written as
// the converter writes its other outputs: to a temporary file renamed into
// place, never over a file already there unless --force is given.
#include "convert_disk.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "disk_fs.h"
#include "dsk_image.h"
#include "host_files.h"
#include "outcome.h"
#include "program_save.h"
#include "tape_decode.h"
#include "user_message.h"
#include "vz.h"

const char convert_disk_usage[] =
    "Disk images (.DSK files, laid out as the machine's DOS writes its disks):\n"
    "  tallix --convert DISK.dsk\n"
    "      lists the files (type, name, first track/sector, addresses, sectors)\n"
    "      and the free sectors\n"
    "  tallix --convert DISK.dsk FOLDER [--force]\n"
    "      extracts every file into FOLDER (made if missing): BASIC and machine\n"
    "      code as NAME.VZ, data files as NAME.TXT\n"
    "  tallix --convert --new DISK.dsk [FILE.vz ...] [--force]\n"
    "      builds a new disk holding the programs, each named after its .VZ\n"
    "      name (or its file name) as the DOS names files: 8 characters, capitals\n"
    "A file already there is not replaced unless --force is given.\n";

namespace {

namespace fs = std::filesystem;

void report(const std::string& text) { report_line(text); }

bool named_dsk(const std::string& s)
{
    if (s.size() < 4) return false;
    std::string tail = s.substr(s.size() - 4);
    for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return tail == ".dsk";
}

bool is_option_with_value(const std::string& a) { return a == "--rate" || a == "--name"; }

// A name or type byte from a disk as the user reads it: the disk's own
// characters are printable ASCII; anything else (a damaged directory) is '?'.
char shown_char(uint8_t c) { return c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?'; }

std::string shown(const std::string& s)
{
    std::string out;
    for (char c : s) out += shown_char(static_cast<uint8_t>(c));
    return out;
}

bool known_type(uint8_t type)
{
    return type == disk_fs_type_basic || type == disk_fs_type_binary || type == disk_fs_type_data;
}

std::string hex2(unsigned v)
{
    char text[4];
    std::snprintf(text, sizeof text, "%02X", v & 0xFF);
    return text;
}

// A disk read from its .DSK file, with its directory.
struct DiskContents {
    std::vector<uint8_t> disk;
    DiskFsListing listing;
};

// Reads the image at `path` and its directory. False with one line said and
// `status` the exit status: refused for a file that is no disk image, failed
// for a disk whose directory cannot be read.
bool read_disk(const std::string& path, DiskContents& contents, int& status)
{
    std::vector<uint8_t> file(dsk_max_bytes + 1);
    size_t size = 0;
    const ReadResult r = read_file_into(path.c_str(), file.data(), file.size(), size);
    if (r == ReadResult::too_large) {
        report(path + ": too large for a disk image: more than 99,200 bytes");
        status = exit_refused;
        return false;
    }
    if (r != ReadResult::ok) {
        report(read_failure_message(path.c_str(), r));
        status = exit_refused;
        return false;
    }
    std::string error;
    if (!dsk_read(file.data(), size, false, contents.disk, error)) {
        report(path + ": " + error);
        status = exit_refused;
        return false;
    }
    if (!disk_fs_list(contents.disk, contents.listing, error)) {
        report(path + ": " + error);
        status = exit_failed;
        return false;
    }
    return true;
}

// Why a file cannot be taken off the disk (its type unknown, its chain
// broken, its addresses wrong), naming it; empty when it can, with its
// bytes in `out`.
std::string file_trouble(const std::vector<uint8_t>& disk, const DiskFsEntry& entry, DiskFsFile& out)
{
    if (!known_type(entry.type)) return shown(entry.name) + ": its type byte is " + hex2(entry.type) + ", not T, B or D";
    std::string error;
    if (!disk_fs_extract(disk, entry, out, error)) return shown(error);
    return {};
}

// The directory as a table, then the count of files and free sectors:
//   FILE        TRACK/SECTOR  START-END  SECTORS
//   T:HELLO     1/0           7AE9-7C15  3
//   D:NOTES     1/5                      1
//   2 files, 620 sectors free
// The end is the address after the last byte, as the directory keeps it.
void print_listing(const DiskFsListing& listing)
{
    const size_t n = listing.files.size();
    if (n) std::printf("%-12s%-14s%-11s%s\n", "FILE", "TRACK/SECTOR", "START-END", "SECTORS");
    for (const DiskFsEntry& e : listing.files) {
        const std::string file = std::string(1, shown_char(e.type)) + ":" + shown(e.name);
        const std::string place = std::to_string(e.track) + "/" + std::to_string(e.sector);
        char addresses[16] = "";
        if (e.type != disk_fs_type_data) std::snprintf(addresses, sizeof addresses, "%04X-%04X", e.start, e.end);
        std::printf("%-12s%-14s%-11s%d\n", file.c_str(), place.c_str(), addresses, e.sectors);
    }
    const std::string files = n == 0 ? "no files" : std::to_string(n) + (n == 1 ? " file" : " files");
    if (listing.free_sectors < 0) std::printf("%s, free sectors unknown\n", files.c_str());
    else std::printf("%s, %d sectors free\n", files.c_str(), listing.free_sectors);
}

int list_disk(const std::string& path)
{
    DiskContents contents;
    int status = exit_ok;
    if (!read_disk(path, contents, status)) return status;
    print_listing(contents.listing);
    for (const DiskFsEntry& e : contents.listing.files) {
        DiskFsFile file;
        const std::string trouble = file_trouble(contents.disk, e, file);
        if (trouble.empty()) continue;
        report(path + ": " + trouble);
        status = exit_failed;
    }
    if (contents.listing.free_sectors < 0) {
        report(path + ": the map cannot be read: " + contents.listing.map_damage);
        status = exit_failed;
    }
    return status;
}

// A .VZ image of a program taken off the disk: its disk name, the type byte
// for BASIC or machine code, its start address and its bytes.
std::vector<uint8_t> vz_image_of(const DiskFsFile& f)
{
    return vz_file(f.name, f.type == disk_fs_type_basic ? vz_type_basic : vz_type_machine_code, f.start,
                   f.bytes.data(), f.bytes.size());
}

// A data file as host text: its records end with CR, which becomes the
// host's newline; every other byte is kept as it is.
std::vector<uint8_t> text_of(const DiskFsFile& f)
{
    std::vector<uint8_t> text;
    text.reserve(f.bytes.size());
    for (uint8_t b : f.bytes) text.push_back(b == 0x0D ? static_cast<uint8_t>('\n') : b);
    return text;
}

// The file name a disk file gets: its name made safe as a saved program's
// is (program_save.h), NAME.VZ for programs and NAME.TXT for data; a name
// that leaves nothing takes the entry's number (007.VZ). A name this
// extraction has written already takes NAME-2, NAME-3, ...
std::string file_name_for(const DiskFsEntry& e, std::set<std::string>& taken)
{
    uint8_t header[vz_header_size] = {};
    for (size_t i = 0; i < e.name.size() && i < vz_name_max; ++i) header[4 + i] = static_cast<uint8_t>(e.name[i]);
    std::string stem = program_file_stem(header);
    if (stem.find_first_not_of(' ') == std::string::npos) {
        char number[16];
        std::snprintf(number, sizeof number, "%03d", e.index + 1);
        stem = number;
    }
    const std::string extension = e.type == disk_fs_type_data ? ".TXT" : ".VZ";
    std::string name = stem + extension;
    for (int n = 2; taken.count(name); ++n) name = stem + "-" + std::to_string(n) + extension;
    taken.insert(name);
    return name;
}

std::string describe(const DiskFsFile& f, size_t bytes)
{
    if (f.type == disk_fs_type_data) return "data file \"" + shown(f.name) + "\" (" + std::to_string(bytes) + " bytes)";
    char addresses[48];
    std::snprintf(addresses, sizeof addresses, " %04X-%04X (%zu bytes)", f.start,
                  static_cast<unsigned>(f.start + f.bytes.size()) & 0xFFFF, f.bytes.size());
    const uint8_t vz_type = f.type == disk_fs_type_basic ? vz_type_basic : vz_type_machine_code;
    return tape_type_name(vz_type) + " \"" + shown(f.name) + "\"" + addresses;
}

int extract_disk(const std::string& path, const std::string& folder, bool force)
{
    DiskContents contents;
    int status = exit_ok;
    if (!read_disk(path, contents, status)) return status;
    std::error_code ec;
    const fs::path dir(folder);
    if (fs::exists(dir, ec) && !fs::is_directory(dir, ec)) {
        report(folder + ": not a folder; nothing extracted");
        return exit_failed;
    }
    fs::create_directories(dir, ec);
    if (ec) {
        report("cannot make the folder " + folder + ": " + ec.message());
        return exit_failed;
    }
    if (contents.listing.files.empty()) std::printf("%s: no files on it\n", path.c_str());
    std::set<std::string> taken;
    for (const DiskFsEntry& e : contents.listing.files) {
        DiskFsFile file;
        const std::string trouble = file_trouble(contents.disk, e, file);
        if (!trouble.empty()) {
            report(path + ": " + trouble + "; not extracted");
            status = exit_failed;
            continue;
        }
        const std::vector<uint8_t> bytes = file.type == disk_fs_type_data ? text_of(file) : vz_image_of(file);
        const std::string out = (dir / file_name_for(e, taken)).string();
        if (!force && fs::symlink_status(out, ec).type() != fs::file_type::not_found) {
            report(out + ": already there, not replaced (--force replaces it)");
            status = exit_failed;
            continue;
        }
        std::string error;
        if (!write_file_replacing(out.c_str(), bytes.data(), bytes.size(), error)) {
            report(error);
            status = exit_failed;
            continue;
        }
        std::printf("%s: %s\n", out.c_str(), describe(file, bytes.size()).c_str());
    }
    return status;
}

// The disk name of a program: its .VZ name, or its file's name without the
// extension when the .VZ name is empty; the first 8 characters, as the DOS
// keeps of a quoted name, in capitals, without trailing spaces.
std::string disk_name_for(const char* vz_name, const std::string& path)
{
    std::string name = vz_name[0] ? std::string(vz_name) : fs::path(path).stem().string();
    if (name.size() > disk_fs_name_max) name.resize(disk_fs_name_max);
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return name;
}

// Reads a .VZ program for a new disk. False with one line said.
bool read_program(const std::string& path, DiskFsFile& out)
{
    std::vector<uint8_t> file(vz_file_max);
    size_t size = 0;
    const ReadResult r = read_file_into(path.c_str(), file.data(), file.size(), size);
    if (r != ReadResult::ok && r != ReadResult::too_large) {
        report(read_failure_message(path.c_str(), r));
        return false;
    }
    VzProgram p;
    if (r == ReadResult::too_large || !vz_parse_program(file.data(), size, p)) {
        report(path + ": not a .VZ program file");
        return false;
    }
    if (p.type != vz_type_basic && p.type != vz_type_machine_code) {
        report(path + ": a .VZ file of type " + hex2(p.type) +
               "; a disk holds BASIC programs (F0) and machine code (F1)");
        return false;
    }
    out.type = p.type == vz_type_basic ? disk_fs_type_basic : disk_fs_type_binary;
    out.name = disk_name_for(p.name, path);
    out.start = p.start;
    out.bytes.assign(p.data, p.data + p.len);
    if (const std::string problem = disk_fs_name_problem(out.name); !problem.empty()) {
        report(path + ": " + problem);
        return false;
    }
    return true;
}

int build_disk(const std::string& path, const std::vector<std::string>& inputs, bool force)
{
    if (!named_dsk(path)) {
        report("--new builds a disk image: name it FILE.dsk, not " + path);
        return exit_refused;
    }
    std::vector<DiskFsFile> files;
    for (size_t i = 0; i < inputs.size(); ++i) {
        DiskFsFile f;
        if (!read_program(inputs[i], f)) return exit_refused;
        for (size_t j = 0; j < files.size(); ++j)
            if (files[j].name == f.name) {
                report(inputs[j] + " and " + inputs[i] + " would both be " + f.name +
                       " on the disk; a disk's names are its files' first 8 characters");
                return exit_refused;
            }
        files.push_back(std::move(f));
    }
    std::vector<uint8_t> image;
    std::string error;
    if (!disk_fs_build(files, image, error)) {
        report(path + ": not built: " + error);
        return exit_refused;
    }
    std::error_code ec;
    if (!force && fs::symlink_status(path, ec).type() != fs::file_type::not_found) {
        report(path + ": already there, not replaced (--force replaces it)");
        return exit_failed;
    }
    if (!write_file_replacing(path.c_str(), image.data(), image.size(), error)) {
        report(error);
        return exit_failed;
    }
    // What the disk holds, read back from what was written.
    DiskContents contents;
    if (dsk_read(image.data(), image.size(), false, contents.disk, error) &&
        disk_fs_list(contents.disk, contents.listing, error)) {
        std::printf("%s:\n", path.c_str());
        print_listing(contents.listing);
    }
    return exit_ok;
}

} // namespace

bool convert_disk_wanted(int argc, char** argv)
{
    bool disk = false;
    for (int i = 0; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") return false;
        if (is_option_with_value(a)) {
            ++i;
            continue;
        }
        if (a == "--new" || (a[0] != '-' && named_dsk(a))) disk = true;
    }
    return disk;
}

int convert_disk_main(int argc, char** argv)
{
    bool force = false, make = false;
    std::vector<std::string> files;
    for (int i = 0; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--force") {
            force = true;
        } else if (a == "--new") {
            make = true;
        } else if (is_option_with_value(a)) {
            report(a + " is for tape recordings, not disk images");
            return exit_refused;
        } else if (a.size() > 1 && a[0] == '-') {
            report("unknown option " + a + " for --convert");
            std::fputs(convert_disk_usage, stderr);
            return exit_refused;
        } else {
            files.push_back(a);
        }
    }
    if (make) {
        if (files.empty()) {
            report("--new needs the disk to build: tallix --convert --new DISK.dsk [FILE.vz ...]");
            return exit_refused;
        }
        return build_disk(files[0], std::vector<std::string>(files.begin() + 1, files.end()), force);
    }
    if (files.empty() || !named_dsk(files[0])) {
        report("programs go onto a new disk with tallix --convert --new DISK.dsk FILE.vz ...");
        return exit_refused;
    }
    if (files.size() > 2) {
        report("a disk image is listed, or extracted into one folder: tallix --convert DISK.dsk [FOLDER]");
        return exit_refused;
    }
    return files.size() == 1 ? list_disk(files[0]) : extract_disk(files[0], files[1], force);
}
