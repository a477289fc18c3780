// Snapshot files: reading them whole (bounded), restoring them under the
// right ROM (with the disk drive they were taken with fitted), writing them
// safely, and finding them in the current folder.
#include "snapshot_file.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

#include "disk_controller.h"
#include "host_files.h"
#include "rom_prompt.h"
#include "speaker.h"
#include "tallix_rom.h"
#include "user_message.h"
#include "vz_machine.h"

namespace {

constexpr int most_numbered_snapshots = 9999;

// The test ignores case, so "GAME.VZS" matches. A name of exactly four characters, ".vzs" itself,
// also passes.
bool ends_with_vzs(const std::string& name)
{
    if (name.size() < 4) return false;
    std::string tail = name.substr(name.size() - 4);
    // tolower needs a value in the unsigned char range, and a plain char above 127 may be
    // negative.
    for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return tail == ".vzs";
}

} // namespace

RomShelf::RomShelf()
{
    // The built-in ROMs take slots 0 and 1, and add_user_rom relies on that when it treats slot 2
    // as the user's.
    roms_.push_back({tallix_rom_2_1, snapshot_rom(tallix_rom_2_1, true, "Tallix BASIC 2.1")});
    roms_.push_back({tallix_rom_2_1_fast, snapshot_rom(tallix_rom_2_1_fast, true, "Tallix BASIC 2.1 fast")});
}

// Holds at most one user ROM: a second call overwrites slot 2. Only the pointer is stored, so the
// image must outlive its entry here.
void RomShelf::add_user_rom(const uint8_t* image, const std::string& file_name)
{
    const Rom rom{image, snapshot_rom(image, false, base_name(file_name))};
    if (roms_.size() > 2) roms_[2] = rom;
    else roms_.push_back(rom);
}

void RomShelf::add_dos_rom(const uint8_t* image) { dos_rom_ = image; }

// Matches by address, not by contents. An image that is not on the shelf leaves the current choice
// unchanged.
void RomShelf::use(const uint8_t* image)
{
    for (size_t i = 0; i < roms_.size(); ++i)
        if (roms_[i].image == image) in_use_ = i;
}

bool file_is_snapshot(const char* path)
{
    // The name alone decides here, so a missing or damaged .vzs file still counts as a snapshot
    // and its error surfaces on restoring.
    if (ends_with_vzs(path)) return true;
    std::error_code ec;
    // On some systems fopen succeeds on a directory, so it is ruled out first.
    if (std::filesystem::is_directory(path, ec)) return false;
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    uint8_t mark[sizeof snapshot_mark] = {};
    const bool marked =
        std::fread(mark, 1, sizeof mark, f) == sizeof mark && std::memcmp(mark, snapshot_mark, sizeof mark) == 0;
    std::fclose(f);
    return marked;
}

bool save_snapshot(const VzMachine& m, const char* path, const RomShelf& roms, const SnapshotExtras& extras,
                   std::string& error)
{
    const std::vector<uint8_t> bytes = snapshot_write(m, roms.identity(), extras.tape_file, extras.chunks);
    return write_file_replacing(path, bytes.data(), bytes.size(), error);
}

bool save_snapshot(const VzMachine& m, const char* path, const RomShelf& roms, const std::string& tape_file,
                   std::string& error)
{
    SnapshotExtras extras;
    extras.tape_file = tape_file;
    return save_snapshot(m, path, roms, extras, error);
}

namespace {

// The digest of the disk controller's ROM area as a snapshot lists it.
Sha256Digest dos_area_digest(const uint8_t* area) { return sha256(area, disk_rom_size); }

bool has_disk_controller(const VzMachine& m)
{
    for (const VzExpansion& e : m.expansions)
        if (e.kind == &disk_controller) return true;
    return false;
}

// The first bytes of a digest, to name a ROM in a message.
std::string digest_start(const Sha256Digest& d)
{
    char text[16];
    std::snprintf(text, sizeof text, "%02x%02x%02x%02x%02x%02x", d[0], d[1], d[2], d[3], d[4], d[5]);
    return text;
}

} // namespace

bool restore_snapshot(VzMachine& m, const char* path, RomShelf& roms, std::string& tape_file, std::string& error)
{
    SnapshotExtras extras;
    if (!restore_snapshot(m, path, roms, extras, error)) return false;
    tape_file = extras.tape_file;
    return true;
}

bool restore_snapshot(VzMachine& m, const char* path, RomShelf& roms, SnapshotExtras& extras, std::string& error)
{
    const std::string prefix = std::string(path) + ": not restored: ";
    // Room for the largest snapshot, left unfilled: only what the file
    // holds is ever touched.
    const std::unique_ptr<uint8_t[]> bytes(new uint8_t[snapshot_max_size]);
    size_t size = 0;
    const ReadResult r = read_file_into(path, bytes.get(), snapshot_max_size, size);
    if (r == ReadResult::too_large) {
        error = prefix + "larger than any snapshot";
        return false;
    }
    if (r != ReadResult::ok) {
        error = read_failure_message(path, r);
        return false;
    }
    auto s = std::make_unique<Snapshot>();
    std::string why;
    if (!snapshot_read(bytes.get(), size, *s, why)) {
        error = prefix + why;
        return false;
    }
    std::vector<SnapshotRom> have;
    for (const RomShelf::Rom& rom : roms.roms_) have.push_back(rom.id);
    const int pick = snapshot_choose_rom(*s, have.data(), have.size(), why);
    if (pick < 0) {
        error = prefix + why;
        return false;
    }
    const uint8_t* image = roms.roms_[static_cast<size_t>(pick)].image;

    // A snapshot taken with the disk drive restores into a machine that has
    // it, holding the same DOS ROM: when this one lacks it, or holds
    // another, a machine powered on afresh with the right one takes the
    // snapshot, and takes this one's place once it has.
    const Snapshot::Expansion* disk = nullptr;
    for (const Snapshot::Expansion& e : s->expansions)
        if (std::memcmp(e.tag, disk_controller.tag, 4) == 0) disk = &e;
    std::unique_ptr<VzMachine> fitted;
    if (disk && !(has_disk_controller(m) && dos_area_digest(m.board.memory + disk_rom_at) == disk->rom)) {
        uint8_t unused[disk_rom_size];
        std::memset(unused, vz_unused_fill, sizeof unused);
        // A controller fitted without a ROM leaves the area unused.
        const uint8_t* dos = nullptr;
        bool found = dos_area_digest(unused) == disk->rom;
        if (!found && roms.dos_rom_ && dos_area_digest(roms.dos_rom_) == disk->rom) {
            dos = roms.dos_rom_;
            found = true;
        }
        if (!found) {
            error = prefix + "taken with a DOS ROM in the disk controller (SHA-256 " + digest_start(disk->rom) +
                    "...) that this program was not given: start Tallix with it (--dos-rom FILE)";
            return false;
        }
        fitted = std::make_unique<VzMachine>();
        VzConfig config;
        config.rom = image;
        config.font = m.board.font;
        config.fill = m.fill;
        config.prompt = rom_command_prompt(image);
        config.expansions[0] = {&disk_controller, dos};
        vz_power_on(*fitted, config);
    }
    VzMachine& target = fitted ? *fitted : m;
    if (!snapshot_apply(target, *s, image, rom_command_prompt(image), why)) {
        // The sound goes on from the machine's own clock, as it was.
        if (fitted && speaker_running()) speaker_start(m.clock.ticks);
        error = prefix + why;
        return false;
    }
    if (fitted) m = std::move(*fitted);
    roms.use(image);
    extras.tape_file = s->tape_file;
    extras.chunks = std::move(s->unknown);
    return true;
}

std::string snapshot_stem(const std::string& program)
{
    std::string stem;
    for (char c : program) {
        const auto u = static_cast<unsigned char>(c);
        stem += std::isalnum(u) || c == '-' || c == '_' ? c : '_';
    }
    // What stood in for spaces and symbols at the ends is padding, not name.
    const size_t first = stem.find_first_not_of('_');
    if (first == std::string::npos) return "TALLIX";
    return stem.substr(first, stem.find_last_not_of('_') - first + 1);
}

// Takes the lowest free number, so gaps are filled: with -1 and -3 present, the result ends in
// -2.vzs. Returns an empty string when no number can be had.
std::string next_snapshot_name(const std::string& stem)
{
    std::error_code ec;
    for (int i = 1; i <= most_numbered_snapshots; ++i) {
        std::string name = stem + "-" + std::to_string(i) + ".vzs";
        if (!std::filesystem::exists(name, ec) && !ec) return name;
    }
    return {};
}

std::string newest_snapshot_in_folder()
{
    std::error_code ec;
    std::string newest;
    std::filesystem::file_time_type newest_time{};
    // increment resets ec, so an error on one file skips that file without ending the loop.
    for (std::filesystem::directory_iterator it(".", ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!ends_with_vzs(name) || !it->is_regular_file(ec)) continue;
        const auto t = it->last_write_time(ec);
        if (ec) continue;
        // Two written in the same instant: the later name in order.
        if (newest.empty() || t > newest_time || (t == newest_time && name > newest)) {
            newest = name;
            newest_time = t;
        }
    }
    return newest;
}
