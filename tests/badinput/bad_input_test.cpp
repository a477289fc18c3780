// Bad input end to end: the built tallix program, run headless in a temporary
// directory, is handed every kind of file a user can get wrong (empty, a
// directory, one byte too large, a cut header, a wrong magic, a program past
// the top of memory, unreadable, a ROM of the wrong size, broken WAV, FLAC,
// Ogg and MP3 recordings and files only named like them, damaged snapshots
// or one of another ROM) and saves that
// cannot be written (a read-only directory, a full disk, all numbered names
// taken). Each must give exactly one line on standard error, change no file
// that was there, and never crash or trip a sanitizer. Disk images that are
// not disk images, read from their files as the host reads them, go to the
// core's readers: one line each, and the disk in the drive stays in.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "checksum.h"
#include "disk_controller.h"
#include "disk_fs.h"
#include "tape_decode.h"
#include "vz_machine.h"

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

#ifdef TALLIX_PROGRAM

namespace {

Bytes rom_image(std::initializer_list<std::pair<uint16_t, Bytes>> parts)
{
    Bytes rom(16384, 0x76);
    for (const auto& [at, code] : parts) std::copy(code.begin(), code.end(), rom.begin() + at);
    return rom;
}

// Keeps reading the keyboard window, as a ROM waiting for a key does.
Bytes idle_rom() { return rom_image({{0x0000, {0xF3, 0x3A, 0x00, 0x68, 0x18, 0xFB}}}); }

// Sets up a three-byte BASIC program named `name` and enters the ROM's save
// routine, where the save trap writes it; then waits there.
Bytes save_rom(const std::string& name)
{
    Bytes code = {0x21, 0xE9, 0x7A, 0x22, 0xA4, 0x78,  // ld hl,7AE9h ; ld (78A4h),hl
                  0x21, 0xEC, 0x7A, 0x22, 0xF9, 0x78}; // ld hl,7AECh ; ld (78F9h),hl
    for (size_t i = 0; i < name.size(); ++i)
        code.insert(code.end(), {0x3E, uint8_t(name[i]), 0x32, uint8_t(0x9D + i), 0x7A});
    code.insert(code.end(), {0x3E, uint8_t(name.size()), 0x32, 0xD6, 0x7A}); // name length
    code.insert(code.end(), {0x0E, 0xF0, 0xC3, 0x75, 0x35});                 // ld c,0F0h ; jp 3575h
    return rom_image({{0x0000, code}, {0x3575, {0x00, 0x18, 0xFE}}});
}

Bytes vz_file(uint16_t start, size_t data_len, const char* magic = "VZF0")
{
    Bytes f(24 + data_len, 0x11);
    std::fill(f.begin() + 4, f.begin() + 21, 0);
    std::copy(magic, magic + 4, f.begin());
    std::copy_n("GAME", 4, f.begin() + 4);
    f[21] = 0xF0;
    f[22] = uint8_t(start);
    f[23] = uint8_t(start >> 8);
    return f;
}

// A PCM WAV file with the format fields given around `data`.
Bytes wav_file(uint16_t channels, uint32_t rate, uint16_t bits, const Bytes& data)
{
    Bytes f;
    auto tag = [&f](const char* t) {
        for (int i = 0; i < 4; ++i) f.push_back(uint8_t(t[i]));
    };
    auto le = [&f](uint32_t v, int n) {
        for (int i = 0; i < n; ++i) f.push_back(uint8_t(v >> (8 * i)));
    };
    tag("RIFF");
    le(uint32_t(36 + data.size()), 4);
    tag("WAVE");
    tag("fmt ");
    le(16, 4);
    le(1, 2);
    le(channels, 2);
    le(rate, 4);
    le(rate * channels * bits / 8, 4);
    le(channels * bits / 8u, 2);
    le(bits, 2);
    tag("data");
    le(uint32_t(data.size()), 4);
    f.insert(f.end(), data.begin(), data.end());
    return f;
}

// A short tape (a program of three bytes, as the converter renders it)
// written by libsndfile at `path` as `format`; its bytes.
Bytes sound_file(const fs::path& path, int format, uint32_t rate)
{
    const uint8_t data[3] = {1, 2, 3};
    const TapeProgram program{0xF0, "GAME", 0x7AE9, data, 3};
    const std::vector<int16_t> samples = tape_render(&program, 1, rate);
    SF_INFO info{};
    info.samplerate = static_cast<int>(rate);
    info.channels = 1;
    info.format = format;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f) return {};
    sf_writef_short(f, samples.data(), static_cast<sf_count_t>(samples.size()));
    sf_close(f);
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void put(const fs::path& p, const Bytes& bytes)
{
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                             static_cast<std::streamsize>(bytes.size()));
}

std::string slurp(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

Bytes slurp_bytes(const fs::path& p)
{
    const std::string s = slurp(p);
    return Bytes(s.begin(), s.end());
}

// Every regular file under `root` with its contents (unreadable ones as a
// marker), to show that a failed step changed nothing.
std::map<std::string, std::string> snapshot(const fs::path& root)
{
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied)) {
        if (!e.is_regular_file()) continue;
        std::ifstream in(e.path(), std::ios::binary);
        files[e.path().string()] = in ? slurp(e.path()) : std::string("<unreadable>");
    }
    return files;
}

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find('\n', at);
        out.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return out;
}

class BadInputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/tallix-badinput-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        root = pattern;
        work = root / "work";
        fs::create_directory(work);
        put(root / "idle.rom", idle_rom());
    }
    void TearDown() override
    {
        for (const fs::path& m : mounts) std::system(("umount '" + m.string() + "' 2>/dev/null").c_str());
        std::error_code ec;
        fs::permissions(work, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(root, ec);
    }

    // Runs tallix --headless with `args` in directory `cwd`; standard output
    // and error are kept outside it, so a read-only or full directory still
    // gets them.
    int run(const fs::path& cwd, const std::vector<std::string>& args)
    {
        std::string cmd = "cd '" + cwd.string() + "' && '" TALLIX_PROGRAM "' --headless";
        for (const std::string& a : args) cmd += " '" + a + "'";
        cmd += " > '" + (root / "stdout.txt").string() + "' 2> '" + (root / "stderr.txt").string() + "'";
        const int status = std::system(cmd.c_str());
        out = slurp(root / "stdout.txt");
        err = slurp(root / "stderr.txt");
        fs::remove(root / "stdout.txt");
        fs::remove(root / "stderr.txt");
        if (WIFSIGNALED(status)) return -WTERMSIG(status);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1000;
    }

    // A small tmpfs at `dir` (needs root); false when it cannot be made.
    bool mount_tmpfs(const fs::path& dir, const std::string& options)
    {
        if (geteuid() != 0) return false;
        const std::string cmd = "mount -t tmpfs -o " + options + " tallix-test '" + dir.string() + "' 2>/dev/null";
        if (std::system(cmd.c_str()) != 0) return false;
        mounts.push_back(dir);
        return true;
    }

    // Fills the file system holding `dir` with one file until no byte more fits.
    static void fill_up(const fs::path& dir)
    {
        std::FILE* f = std::fopen((dir / "filler").c_str(), "wb");
        ASSERT_NE(nullptr, f);
        std::setvbuf(f, nullptr, _IONBF, 0);
        const std::vector<char> block(4096, 'x');
        while (std::fwrite(block.data(), 1, block.size(), f) == block.size()) {}
        while (std::fwrite(block.data(), 1, 1, f) == 1) {}
        std::fclose(f);
    }

    // One clear line on standard error, naming what went wrong, and no
    // sanitizer report.
    void expect_one_line(const std::string& fragment, const std::string& what)
    {
        const auto l = lines(err);
        EXPECT_EQ(1u, l.size()) << what << ":\n" << err;
        EXPECT_NE(std::string::npos, err.find(fragment)) << what << ":\n" << err;
        EXPECT_EQ(std::string::npos, err.find("Sanitizer")) << what;
        EXPECT_EQ(std::string::npos, err.find("runtime error")) << what;
    }

    fs::path root, work;
    std::vector<fs::path> mounts;
    std::string out, err;
};

// Files the runner must refuse, with --load and with --rom. The runner stops
// at a bad input file with status 2, after one line naming the file and the
// reason; nothing on disk changes.
TEST_F(BadInputTest, BadFilesAreRefusedWithOneLine)
{
    put(work / "empty", {});
    fs::create_directory(work / "folder");
    put(work / "oversized.vz", vz_file(0x7AE9, 65537 - 24));
    Bytes truncated = vz_file(0x7AE9, 3);
    truncated.resize(20);
    put(work / "truncated.vz", truncated);
    put(work / "magic.vz", vz_file(0x7AE9, 3, "VZF1"));
    put(work / "past-end.vz", vz_file(0xFF00, 256));
    // Tape recordings: a header cut short, a format of no channels, and a
    // chunk that claims more bytes than any disk holds.
    put(work / "cut.wav", {'R', 'I', 'F', 'F', 0x24, 0x10, 0, 0, 'W', 'A'});
    put(work / "silent.wav", wav_file(0, 22050, 16, Bytes(64, 0)));
    Bytes huge = wav_file(1, 22050, 16, Bytes(64, 0));
    std::fill(huge.begin() + 16, huge.begin() + 20, 0xFF); // the format chunk's length
    put(work / "huge.wav", huge);
    // Recordings in the other formats, damaged: cut in their header, spoilt
    // past it, of a rate no tape has; and text files named like recordings.
    const Bytes flac = sound_file(root / "made.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 22050);
    const Bytes ogg = sound_file(root / "made.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 22050);
    const Bytes mp3 = sound_file(root / "made.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 22050);
    ASSERT_TRUE(flac.size() > 1000 && ogg.size() > 1000 && mp3.size() > 1000);
    put(work / "cut.flac", Bytes(flac.begin(), flac.begin() + 30));
    Bytes spoilt = flac;
    for (size_t i = 42; i < spoilt.size(); i += 7) spoilt[i] ^= 0x5A;
    put(work / "spoilt.flac", spoilt);
    put(work / "slow.flac", sound_file(root / "slow.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 4000));
    put(work / "cut.ogg", Bytes(ogg.begin(), ogg.begin() + 40));
    put(work / "cut.mp3", Bytes(mp3.begin(), mp3.begin() + 20));
    for (const char* name : {"fake.wav", "notes.flac", "notes.ogg", "song.mp3"})
        put(work / name, {'t', 'e', 'x', 't', '\n'});
    put(work / "unreadable.vz", vz_file(0x7AE9, 3));
    put(work / "short.rom", Bytes(16383, 0x76));
    put(work / "long.rom", Bytes(16385, 0x76));
    put(work / "tiny.rom", Bytes(100, 0x76));
    put(work / "unreadable.rom", Bytes(16384, 0x76));
    fs::permissions(work / "unreadable.vz", fs::perms::none);
    fs::permissions(work / "unreadable.rom", fs::perms::none);
    // Root reads a file whatever its permissions say (CI runs as root).
    const bool unreadable_works = !std::ifstream(work / "unreadable.vz");
    if (!unreadable_works)
        std::cout << "[ SKIPPED  ] unreadable files: running as root, where chmod 000 does not stop reading\n";

    const std::string rom = (root / "idle.rom").string();
    // Snapshots: a good one taken here, then cut, damaged, from a newer
    // version, and one taken with another ROM.
    ASSERT_EQ(0, run(work, {"--rom", rom, "--frames", "2", "--save-state", "good.vzs"})) << err;
    const Bytes good = slurp_bytes(work / "good.vzs");
    fs::remove(work / "good.vzs");
    ASSERT_GT(good.size(), 40000u);
    put(work / "cut.vzs", Bytes(good.begin(), good.begin() + 30000));
    Bytes damaged = good;
    damaged[30000] ^= 0x40;
    put(work / "damaged.vzs", damaged);
    Bytes newer = good;
    newer[8] = 2;
    const uint32_t crc = crc32(newer.data(), newer.size() - 4);
    for (int i = 0; i < 4; ++i) newer[newer.size() - 4 + i] = uint8_t(crc >> (8 * i));
    put(work / "newer.vzs", newer);
    put(work / "program.vzs", vz_file(0x7AE9, 3));
    put(work / "other-rom.vzs", good);
    struct Case {
        const char* what;
        std::vector<std::string> args;
        const char* message;
        bool needs_unreadable;
    };
    const Case cases[] = {
        {"empty program file", {"--rom", rom, "--load", "empty"}, "empty: not loaded: the file is empty", false},
        {"directory as program", {"--rom", rom, "--load", "folder"}, "folder: it is a directory", false},
        {"one byte too large", {"--rom", rom, "--load", "oversized.vz"}, "oversized.vz: the file is too large", false},
        {"truncated header", {"--rom", rom, "--load", "truncated.vz"}, "truncated.vz: not loaded: not a .VZ", false},
        {"wrong magic", {"--rom", rom, "--load", "magic.vz"}, "magic.vz: not loaded: not a .VZ", false},
        {"program past FFFF", {"--rom", rom, "--load", "past-end.vz"}, "past-end.vz: not loaded: not a .VZ", false},
        {"WAV header cut short", {"--rom", rom, "--load", "cut.wav"},
         "cut.wav: not loaded: the WAV file is cut short: it ends inside its header", false},
        {"WAV of 0 channels", {"--rom", rom, "--load", "silent.wav"},
         "silent.wav: not loaded: the WAV file declares 0 channels", false},
        {"WAV chunk of 4 GB", {"--rom", rom, "--load", "huge.wav"},
         "huge.wav: not loaded: the WAV file is cut short: its 'fmt ' chunk claims 4294967295 bytes", false},
        {"FLAC header cut short", {"--rom", rom, "--load", "cut.flac"},
         "cut.flac: not loaded: the FLAC file cannot be decoded: it is damaged or cut short", false},
        {"FLAC spoilt past its header", {"--rom", rom, "--load", "spoilt.flac"},
         "spoilt.flac: not loaded: the FLAC file cannot be decoded (flac decoder lost sync)", false},
        {"FLAC at 4,000 Hz", {"--rom", rom, "--load", "slow.flac"},
         "slow.flac: not loaded: the FLAC sample rate is 4000 Hz; from 8000 to 96000 Hz are read", false},
        {"Ogg header cut short", {"--rom", rom, "--load", "cut.ogg"},
         "cut.ogg: not loaded: the Ogg file cannot be decoded: it is damaged or cut short", false},
        {"MP3 cut in its first frame", {"--rom", rom, "--load", "cut.mp3"},
         "cut.mp3: not loaded: the MP3 file cannot be decoded: it is damaged or cut short", false},
        {"text named .wav", {"--rom", rom, "--load", "fake.wav"},
         "fake.wav: not loaded: not a WAV recording (no RIFF header)", false},
        {"text named .flac", {"--rom", rom, "--load", "notes.flac"},
         "notes.flac: not loaded: not a FLAC recording (no fLaC mark)", false},
        {"text named .ogg", {"--rom", rom, "--load", "notes.ogg"},
         "notes.ogg: not loaded: not an Ogg recording (no OggS page)", false},
        {"text named .mp3", {"--rom", rom, "--load", "song.mp3"},
         "song.mp3: not loaded: not an MP3 recording (no MPEG audio frame or ID3 tag at its start)", false},
        {"missing program", {"--rom", rom, "--load", "nothing.vz"}, "nothing.vz: cannot open it", false},
        {"unreadable program", {"--rom", rom, "--load", "unreadable.vz"}, "unreadable.vz: cannot open it", true},
        {"empty ROM", {"--rom", "empty"}, "empty: not a ROM image: it must be exactly 16384 bytes", false},
        {"ROM one byte short", {"--rom", "short.rom"}, "short.rom: not a ROM image", false},
        {"ROM one byte long", {"--rom", "long.rom"}, "long.rom: not a ROM image", false},
        {"tiny ROM", {"--rom", "tiny.rom"}, "tiny.rom: not a ROM image", false},
        {"directory as ROM", {"--rom", "folder"}, "folder: it is a directory", false},
        {"missing ROM", {"--rom", "nothing.rom"}, "nothing.rom: cannot open it", false},
        {"unreadable ROM", {"--rom", "unreadable.rom"}, "unreadable.rom: cannot open it", true},
        {"snapshot cut short", {"--load-state", "cut.vzs"}, "cut.vzs: not restored: cut short: 30,000 of its", false},
        {"damaged snapshot", {"--load-state", "damaged.vzs"}, "damaged.vzs: not restored: damaged: its CRC-32 is",
         false},
        {"snapshot from a newer version", {"--load-state", "newer.vzs"},
         "newer.vzs: not restored: made by a newer Tallix (snapshot format 2", false},
        {"program as snapshot", {"--load-state", "program.vzs"},
         "program.vzs: not restored: not a Tallix snapshot", false},
        {"empty snapshot", {"--load-state", "empty"}, "empty: not restored: not a Tallix snapshot", false},
        {"directory as snapshot", {"--load-state", "folder"}, "folder: it is a directory", false},
        {"missing snapshot", {"--load-state", "nothing.vzs"}, "nothing.vzs: cannot open it", false},
        {"snapshot of another ROM", {"--load-state", "other-rom.vzs"},
         "other-rom.vzs: not restored: taken with the ROM file idle.rom (SHA-256 ", false},
    };
    const auto before = snapshot(root);
    for (const Case& c : cases) {
        if (c.needs_unreadable && !unreadable_works) continue;
        EXPECT_EQ(2, run(work, c.args)) << c.what << ":\n" << err;
        expect_one_line(c.message, c.what);
        EXPECT_EQ(before, snapshot(root)) << c.what;
    }
}

// Disk images a user can get wrong, each read from its file and handed to
// the controller's drive as the host hands it: one line naming the fault,
// the disk already in the drive still in and unchanged, the file untouched.
TEST_F(BadInputTest, BadDiskImagesAreRefusedWithOneLine)
{
    Bytes good;
    std::string error;
    DiskFsFile game;
    game.name = "GAME";
    game.start = 0x7AE9;
    game.bytes.assign(2000, 0x42);
    ASSERT_TRUE(disk_fs_build({game}, good, error)) << error;
    put(work / "empty.dsk", {});
    put(work / "tiny.dsk", Bytes(good.begin(), good.begin() + 2000));
    Bytes large = good;
    large.resize(99201, 0);
    put(work / "large.dsk", large);
    Bytes foreign(27799);
    for (size_t i = 0; i < foreign.size(); ++i) foreign[i] = uint8_t(i * 131 + (i >> 8));
    put(work / "demo.dsk", foreign);
    Bytes no_track1 = good;
    std::fill(no_track1.begin() + 2480, no_track1.begin() + 2500, 0x80);
    put(work / "torn.dsk", no_track1);
    put(work / "program.dsk", vz_file(0x7AE9, 3000));
    struct Case {
        const char* file;
        const char* message;
    };
    const Case cases[] = {
        {"empty.dsk", "the file is empty"},
        {"tiny.dsk", "too small for a disk image: 2,000 bytes, less than two tracks"},
        {"large.dsk", "too large for a disk image: 99,201 bytes, more than 99,200"},
        {"demo.dsk", "not a disk image: no sector mark where track 0 should start"},
        {"torn.dsk", "not a disk image: no sector mark where track 1 should start (byte 2,487 or 2,471)"},
        {"program.dsk", "not a disk image: no sector mark where track 0 should start"},
    };
    auto machine = std::make_unique<VzMachine>();
    const Bytes rom(16384, 0x76);
    VzConfig config;
    config.rom = rom.data();
    config.expansions[0] = {&disk_controller, nullptr};
    vz_power_on(*machine, config);
    ASSERT_TRUE(disk_insert_image(*machine, 0, good.data(), good.size(), false, error)) << error;
    const auto before = snapshot(root);
    for (const Case& c : cases) {
        const Bytes file = slurp_bytes(work / c.file);
        error.clear();
        EXPECT_FALSE(disk_insert_image(*machine, 0, file.data(), file.size(), false, error)) << c.file;
        EXPECT_EQ(c.message, error) << c.file;
        EXPECT_EQ(std::string::npos, error.find('\n')) << c.file;
        EXPECT_EQ(good, disk_take_image(*machine, 0)) << c.file << ": the disk in the drive changed";
        EXPECT_EQ(before, snapshot(root)) << c.file;
    }
}

// A save the host cannot write: the save trap reports it in one line, no
// earlier file is touched and nothing half-written is left behind, and the
// machine goes on running (the screen is still dumped afterwards; status 0,
// since the run itself finished).
TEST_F(BadInputTest, SavesThatCannotBeWrittenLoseNothing)
{
    put(root / "named.rom", save_rom("HI"));
    put(root / "nameless.rom", save_rom(""));
    const std::string named = (root / "named.rom").string();
    const std::string nameless = (root / "nameless.rom").string();
    const std::vector<std::string> tail = {"--frames", "3", "--screen-text", "-"};

    struct Case {
        const char* what;
        const char* rom_name;
        const char* message;
    };
    auto check = [&](const fs::path& dir, const Case& c) {
        const auto before = snapshot(root);
        std::vector<std::string> args = {"--rom", c.rom_name[0] ? named : nameless};
        args.insert(args.end(), tail.begin(), tail.end());
        EXPECT_EQ(0, run(dir, args)) << c.what << ":\n" << err;
        expect_one_line(c.message, c.what);
        EXPECT_EQ(16u, lines(out).size()) << c.what << ": the machine stopped";
        EXPECT_EQ(before, snapshot(root)) << c.what;
    };

    // Read-only directory: a permission for a user, a read-only mount for
    // root (who writes through permissions).
    const fs::path ro = root / "readonly";
    fs::create_directory(ro);
    bool have_ro = false;
    if (geteuid() == 0) {
        have_ro = mount_tmpfs(ro, "size=64k,ro");
    } else {
        fs::permissions(ro, fs::perms::owner_read | fs::perms::owner_exec);
        have_ro = true;
    }
    if (have_ro) {
        check(ro, {"save into a read-only directory", "HI", "cannot write HI.VZ"});
        check(ro, {"numbered save into a read-only directory", "", "cannot write 001.VZ"});
    } else {
        std::cout << "[ SKIPPED  ] read-only directory: cannot mount a read-only tmpfs here\n";
    }

    // Full disk, with an earlier save of the same name that must survive.
    const fs::path full = root / "full";
    fs::create_directory(full);
    if (mount_tmpfs(full, "size=64k")) {
        put(full / "HI.VZ", {'o', 'l', 'd'});
        put(full / "S.vzs", {'o', 'l', 'd'});
        fill_up(full);
        check(full, {"save onto a full disk", "HI", "cannot write HI.VZ: No space left on device"});
        EXPECT_EQ("old", slurp(full / "HI.VZ"));
        // A snapshot onto the full disk, over an earlier one: refused, the
        // earlier one intact, status 1.
        const auto before = snapshot(root);
        EXPECT_EQ(1, run(full, {"--rom", (root / "idle.rom").string(), "--frames", "3", "--save-state", "S.vzs"}));
        expect_one_line("cannot write S.vzs", "snapshot onto a full disk");
        EXPECT_EQ(before, snapshot(root));
        EXPECT_EQ("old", slurp(full / "S.vzs"));
    } else {
        std::cout << "[ SKIPPED  ] full disk: mounting a small tmpfs needs root\n";
    }

    // Every numbered name taken: nothing is overwritten.
    const fs::path taken = root / "taken";
    fs::create_directory(taken);
    for (int i = 1; i <= 999; ++i) {
        char n[16];
        std::snprintf(n, sizeof n, "%03d.VZ", i);
        put(taken / n, {uint8_t(i)});
    }
    check(taken, {"all 999 numbered names taken", "", "001.VZ to 999.VZ all exist"});
}

} // namespace

#endif
