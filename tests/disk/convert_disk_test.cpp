// The converter's disk commands end to end through the built tallix
// program: a new disk built from .VZ programs checked record by record
// against the layout the machine's DOS leaves (IDs, interleave, gaps of
// formatted and rewritten sectors, sums, the directory, the map, the chains)
// and against the image written out by hand; programs the machine saved go
// onto a disk and come back byte for byte, and load and run; a small disk's
// listing; extraction of a disk written by hand with deleted entries, names
// a host file cannot hold and broken chains; and the bad inputs, each
// refused with one line, writing nothing.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "hand_disk.h"

namespace fs = std::filesystem;

#ifdef TALLIX_PROGRAM

namespace {

class ConvertDiskTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/tallix-disk-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }

    void put(const std::string& name, const Bytes& bytes)
    {
        std::ofstream(dir / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    Bytes get(const std::string& name)
    {
        std::ifstream in(dir / name, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    std::string text(const std::string& name)
    {
        const Bytes b = get(name);
        return std::string(b.begin(), b.end());
    }
    // Every file and folder under the temporary folder.
    std::set<std::string> contents()
    {
        std::set<std::string> names;
        for (const auto& e : fs::recursive_directory_iterator(dir)) names.insert(fs::relative(e.path(), dir).string());
        return names;
    }

    // Runs tallix with `args` in the temporary folder; its standard output
    // and error in `out` and `err`.
    int run(const std::vector<std::string>& args)
    {
        std::string cmd = "cd '" + dir.string() + "' && '" TALLIX_PROGRAM "'";
        for (const std::string& a : args) cmd += " '" + a + "'";
        cmd += " > ../" + dir.filename().string() + ".out 2> ../" + dir.filename().string() + ".err";
        const int status = std::system(cmd.c_str());
        const fs::path o = dir.parent_path() / (dir.filename().string() + ".out");
        const fs::path e = dir.parent_path() / (dir.filename().string() + ".err");
        std::ifstream so(o), se(e);
        out.assign(std::istreambuf_iterator<char>(so), {});
        err.assign(std::istreambuf_iterator<char>(se), {});
        fs::remove(o);
        fs::remove(e);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    fs::path dir;
    std::string out, err;
};

// The bytes of a .VZ file.
Bytes vz_file(uint8_t type, const std::string& name, uint16_t start, const Bytes& data)
{
    Bytes f = {'V', 'Z', 'F', '0'};
    for (size_t i = 0; i < 17; ++i) f.push_back(i < name.size() ? uint8_t(name[i]) : 0);
    f.push_back(type);
    f.push_back(uint8_t(start));
    f.push_back(uint8_t(start >> 8));
    f.insert(f.end(), data.begin(), data.end());
    return f;
}

// What a built image holds, read from its bytes by the layout alone: for
// every track and sector whether it was rewritten and its data.
struct RawDisk {
    bool written[40][16] = {};
    uint8_t data[40][16][128] = {};
};

// Checks every record of an image of stride 2,480 where the layout puts it:
// 80 x6 00, the IDAM, the ID (track, the sector 11 i mod 16 of slot i, their
// sum), then either INIT's shape (80 x5 00, the DAM, 128 data bytes and a
// sum, all 00) or WRITE's (80 x6 00, the DAM a byte later, the data and its
// sum, the sum's high byte over the next record's first 80 or the first
// filler byte); the filler 00; 99,184 bytes, or one more when track 39's
// last slot was rewritten.
::testing::AssertionResult read_raw(const Bytes& image, RawDisk& raw)
{
    const uint8_t idam[4] = {0xFE, 0xE7, 0x18, 0xC3}, dam[4] = {0xC3, 0x18, 0xE7, 0xFE};
    const auto fail = [](int t, int slot, const std::string& what) {
        return ::testing::AssertionFailure() << "track " << t << " slot " << slot << ": " << what;
    };
    if (image.size() != 99184 && image.size() != 99185)
        return ::testing::AssertionFailure() << image.size() << " bytes";
    for (int t = 0; t < 40; ++t) {
        bool previous_written = false;
        for (int slot = 0; slot < 16; ++slot) {
            const uint8_t* r = image.data() + t * 2480 + slot * 154;
            const int s = slot * 11 % 16;
            if (3 * s % 16 != slot) return fail(t, slot, "sector not in slot 3s mod 16");
            for (int i = previous_written ? 1 : 0; i < 6; ++i)
                if (r[i] != 0x80) return fail(t, slot, "lead-in byte " + std::to_string(i) + " not 80");
            if (r[6] != 0x00 || std::memcmp(r + 7, idam, 4) != 0) return fail(t, slot, "no 00 and IDAM");
            if (r[11] != t || r[12] != s || r[13] != uint8_t(t + s)) return fail(t, slot, "wrong ID or check byte");
            const bool formatted = r[19] == 0x00 && std::memcmp(r + 20, dam, 4) == 0;
            const bool rewritten = r[19] == 0x80 && r[20] == 0x00 && std::memcmp(r + 21, dam, 4) == 0;
            for (int i = 14; i < 19; ++i)
                if (r[i] != 0x80) return fail(t, slot, "gap byte " + std::to_string(i) + " not 80");
            if (formatted == rewritten) return fail(t, slot, "neither INIT's nor WRITE's shape before the DAM");
            const uint8_t* data = r + (rewritten ? 25 : 24);
            unsigned sum = 0;
            for (int i = 0; i < 128; ++i) sum += data[i];
            if (data[128] != uint8_t(sum) || data[129] != uint8_t(sum >> 8)) return fail(t, slot, "wrong data sum");
            if (formatted && sum != 0) return fail(t, slot, "a formatted sector's data not 00");
            raw.written[t][s] = rewritten;
            std::memcpy(raw.data[t][s], data, 128);
            previous_written = rewritten;
        }
        const size_t filler = t * 2480 + 2464 + (previous_written ? 1 : 0);
        const size_t filler_end = t < 39 ? (t + 1) * 2480 : 99184;
        for (size_t i = filler; i < filler_end; ++i)
            if (image[i] != 0x00) return ::testing::AssertionFailure() << "track " << t << " filler byte " << i;
        if (t == 39 && image.size() != (previous_written ? 99185u : 99184u))
            return ::testing::AssertionFailure() << "the image ends at " << image.size();
    }
    return ::testing::AssertionSuccess();
}

// Where the first byte differs, in the layout's terms.
std::string first_difference(const Bytes& a, const Bytes& b)
{
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        if (a[i] != b[i])
            return "track " + std::to_string(i / 2480) + " slot " + std::to_string(i % 2480 / 154) + " byte " +
                   std::to_string(i % 2480 % 154);
    return a.size() == b.size() ? "none" : "the sizes " + std::to_string(a.size()) + ", " + std::to_string(b.size());
}

// Programs as a user puts them on a disk: BASIC with a long name in lower
// case, machine code without a name (the file's name is used), a program
// that crosses from track 1 into track 2, and enough small ones to need a
// second directory sector.
TEST_F(ConvertDiskTest, ANewDiskIsLaidOutAsTheDosLaysItOut)
{
    const Bytes basic = program_bytes(300, 1), picture = program_bytes(2048, 2);
    put("story.vz", vz_file(0xF0, "hello world", 0x7AE9, basic));
    put("picture.vz", vz_file(0xF1, "", 0x7000, picture));
    std::vector<std::string> args = {"--convert", "--new", "games.dsk", "story.vz", "picture.vz"};
    std::vector<DiskFsFile> expected = {disk_file('T', "HELLO WO", 0x7AE9, basic),
                                        disk_file('B', "PICTURE", 0x7000, picture)};
    for (int i = 0; i < 7; ++i) {
        const Bytes code = program_bytes(size_t(1 + 60 * i), 10 + i);
        const std::string name = "CODE" + std::to_string(i);
        put(name + ".vz", vz_file(0xF1, name, uint16_t(0x8000 + i), code));
        args.push_back(name + ".vz");
        expected.push_back(disk_file('B', name, uint16_t(0x8000 + i), code));
    }
    ASSERT_EQ(0, run(args)) << err;
    EXPECT_EQ("", err);
    const Bytes image = get("games.dsk");

    RawDisk raw;
    ASSERT_TRUE(read_raw(image, raw));
    // The directory: nine entries over sectors 0 and 1, the end of the list
    // after them.
    uint8_t directory[256];
    std::memcpy(directory, raw.data[0][0], 128);
    std::memcpy(directory + 128, raw.data[0][1], 128);
    uint8_t map[128] = {};
    int next = 0; // where the next file starts: sectors in map order from track 1 sector 0
    for (size_t i = 0; i < expected.size(); ++i) {
        const DiskFsFile& f = expected[i];
        const uint8_t* e = directory + 16 * i;
        const unsigned end = f.start + unsigned(f.bytes.size());
        SCOPED_TRACE(f.name);
        EXPECT_EQ(f.type, e[0]);
        EXPECT_EQ(':', e[1]);
        EXPECT_EQ((f.name + std::string(8 - f.name.size(), ' ')), std::string(e + 2, e + 10));
        EXPECT_EQ(1 + next / 16, e[10]);
        EXPECT_EQ(next % 16, e[11]);
        EXPECT_EQ(f.start, e[12] | e[13] << 8);
        EXPECT_EQ(end, unsigned(e[14] | e[15] << 8)) << "the address after the last byte";
        // The chain: ceil((end - start) / 126) sectors one after the other,
        // 126 bytes and the next track and sector in each, the last linking
        // 00 00 with 00 after its bytes.
        const size_t sectors = (end - f.start + 125) / 126;
        Bytes bytes;
        int t = e[10], s = e[11];
        for (size_t k = 0; k < sectors; ++k) {
            ASSERT_TRUE(t >= 1 && t < 40 && s < 16) << "sector " << k;
            EXPECT_EQ(1 + next / 16, t);
            EXPECT_EQ(next % 16, s);
            ++next;
            map[2 * (t - 1) + (s >= 8)] |= uint8_t(1 << (s % 8));
            const uint8_t* d = raw.data[t][s];
            bytes.insert(bytes.end(), d, d + 126);
            t = d[126];
            s = d[127];
            if (k + 1 == sectors) {
                EXPECT_EQ(0, t);
                EXPECT_EQ(0, s) << "the last sector links 00 00";
            }
        }
        EXPECT_EQ(f.bytes, Bytes(bytes.begin(), bytes.begin() + long(f.bytes.size())));
        EXPECT_EQ(Bytes(bytes.size() - f.bytes.size(), 0), Bytes(bytes.begin() + long(f.bytes.size()), bytes.end()));
    }
    EXPECT_EQ(Bytes(256 - 16 * expected.size(), 0), Bytes(directory + 16 * expected.size(), directory + 256));
    EXPECT_EQ(Bytes(map, map + 128), Bytes(raw.data[0][15], raw.data[0][15] + 128)) << "the map";
    // What was written: the two directory sectors, the map and the files'
    // sectors; every other sector as INIT left it.
    for (int t = 0; t < 40; ++t)
        for (int s = 0; s < 16; ++s) {
            const bool used = t == 0 ? s < 2 || s == 15 : (map[2 * (t - 1) + (s >= 8)] >> (s % 8)) & 1;
            EXPECT_EQ(used, raw.written[t][s]) << "track " << t << " sector " << s;
        }

    const Bytes by_hand = hand_built(expected).image();
    EXPECT_EQ(by_hand, image) << "first difference: " << first_difference(by_hand, image);
    // It says what it built: the disk's own listing.
    const std::string built = out;
    ASSERT_EQ(0, run({"--convert", "games.dsk"})) << err;
    EXPECT_EQ("games.dsk:\n" + out, built);

    // With no programs: a disk as INIT leaves it, every sector formatted.
    ASSERT_EQ(0, run({"--convert", "--new", "blank.dsk"})) << err;
    EXPECT_EQ("blank.dsk:\nno files, 624 sectors free\n", out);
    RawDisk blank;
    ASSERT_TRUE(read_raw(get("blank.dsk"), blank));
    EXPECT_EQ(HandDisk().image(), get("blank.dsk"));
}

// Programs the machine saved go onto a disk and come off it byte for byte;
// the BASIC one loads and runs.
TEST_F(ConvertDiskTest, ProgramsComeOffADiskAsTheyWentOn)
{
    ASSERT_EQ(0, run({"--headless", "--frames", "100", "--type",
                      "10 CLS:FORI=0TO9:POKE28800+I,65+I:NEXT:PRINT\"DISK OK\"\\n"
                      "20 A$=INKEY$:A$=INKEY$\\nCSAVE\"GAME\"\\n",
                      "--frames", "200"}))
        << err;
    const Bytes game = get("GAME.VZ");
    ASSERT_GT(game.size(), 24u) << "the machine saved nothing";
    const Bytes code = vz_file(0xF1, "SCREEN", 0x7000, program_bytes(2048, 5));
    put("screen.vz", code);
    ASSERT_EQ(0, run({"--convert", "--new", "both.dsk", "GAME.VZ", "screen.vz"})) << err;
    fs::remove(dir / "GAME.VZ");
    ASSERT_EQ(0, run({"--convert", "both.dsk", "back"})) << err;
    EXPECT_EQ(game, get("back/GAME.VZ"));
    EXPECT_EQ(code, get("back/SCREEN.VZ"));
    EXPECT_EQ(std::set<std::string>({"back", "back/GAME.VZ", "back/SCREEN.VZ", "both.dsk", "screen.vz"}), contents());
    const unsigned length = unsigned(game.size() - 24);
    char game_line[96];
    std::snprintf(game_line, sizeof game_line, "back/GAME.VZ: BASIC program \"GAME\" 7AE9-%04X (%u bytes)\n",
                  0x7AE9 + length, length);
    EXPECT_EQ(game_line + std::string("back/SCREEN.VZ: machine-code program \"SCREEN\" 7000-7800 (2048 bytes)\n"), out);

    ASSERT_EQ(0, run({"--headless", "--frames", "100", "--load", "back/GAME.VZ", "--type", "RUN\\n", "--frames", "50",
                      "--screen-text", "-"}))
        << err;
    EXPECT_EQ(0u, out.find("DISK OK")) << out;
    EXPECT_NE(std::string::npos, out.find("\nABCDEFGHIJ ")) << out;
}

// A disk written by hand: a BASIC program, a deleted entry (its sectors
// freed), machine code and a data file; and an empty one.
HandDisk small_disk()
{
    HandDisk h;
    const Bytes hello = program_bytes(300, 1), music = program_bytes(252, 2);
    for (int k = 0; k < 3; ++k) h.rewrite(1, k, hand_file_sector(hello, size_t(k) * 126, k < 2 ? 1 : 0, k < 2 ? k + 1 : 0));
    h.rewrite(1, 3, hand_file_sector(program_bytes(100, 3), 0, 0, 0));
    for (int k = 0; k < 2; ++k) h.rewrite(1, 4 + k, hand_file_sector(music, size_t(k) * 126, k < 1 ? 1 : 0, k < 1 ? 5 : 0));
    const std::string scores = " 192 \r 7 \rJOHN,SMITH\r";
    h.rewrite(1, 6, hand_file_sector(Bytes(scores.begin(), scores.end()), 0, 0, 0));
    Bytes directory;
    for (const Bytes& e : {hand_entry('T', "HELLO", 1, 0, 0x7AE9, 0x7AE9 + 300), hand_entry('\x01', "OLD", 1, 3, 0x8000, 0x8064),
                           hand_entry('B', "MUSIC", 1, 4, 0xC000, 0xC000 + 252), hand_entry('D', "SCORES", 1, 6, 0, 0)})
        directory.insert(directory.end(), e.begin(), e.end());
    directory.resize(128, 0);
    h.rewrite(0, 0, directory);
    Bytes map(128, 0);
    map[0] = 0x77; // track 1 sectors 0-2 and 4-6
    h.rewrite(0, 15, map);
    return h;
}

TEST_F(ConvertDiskTest, ASmallDiskListsItsDirectoryAndFreeSectors)
{
    put("small.dsk", small_disk().image());
    ASSERT_EQ(0, run({"--convert", "small.dsk"})) << err;
    EXPECT_EQ("FILE        TRACK/SECTOR  START-END  SECTORS\n"
              "T:HELLO     1/0           7AE9-7C15  3\n"
              "B:MUSIC     1/4           C000-C0FC  2\n"
              "D:SCORES    1/6                      1\n"
              "3 files, 618 sectors free\n",
              out);
    EXPECT_EQ("", err);
    // A disk just formatted, in the layout without filler.
    put("EMPTY.DSK", HandDisk().short_image());
    ASSERT_EQ(0, run({"--convert", "EMPTY.DSK"})) << err;
    EXPECT_EQ("no files, 624 sectors free\n", out);
    ASSERT_EQ(0, run({"--convert", "EMPTY.DSK", "none"})) << err;
    EXPECT_EQ("EMPTY.DSK: no files on it\n", out);
    fs::remove(dir / "none");
    EXPECT_EQ(std::set<std::string>({"EMPTY.DSK", "small.dsk"}), contents()) << "a listing writes nothing";
}

// The small disk with more entries, as damaged disks have them: two names
// that give the same file name once made safe, chains that break off three
// ways, a type byte that is none of T, B and D, and a name of spaces.
HandDisk damaged_disk()
{
    HandDisk h = small_disk();
    const Bytes a = program_bytes(10, 4), b = program_bytes(10, 5);
    h.rewrite(2, 0, hand_file_sector(a, 0, 0, 0));
    h.rewrite(2, 1, hand_file_sector(b, 0, 0, 0));
    h.rewrite(2, 2, hand_file_sector(program_bytes(200, 6), 0, 45, 0)); // LINKED: a link off the disk
    h.rewrite(2, 3, hand_file_sector(program_bytes(200, 7), 0, 2, 4));  // LOOP: 2/3, 2/4, back to 2/3
    h.rewrite(2, 4, hand_file_sector(program_bytes(200, 7), 126, 2, 3));
    h.rewrite(2, 5, hand_file_sector(program_bytes(100, 8), 0, 0, 0)); // BADSUM: its sum spoilt below
    h.tracks[2][HandDisk::slot_of(5) * HandDisk::record + 25 + 7] ^= 0x40;
    h.rewrite(2, 6, hand_file_sector(program_bytes(100, 9), 0, 0, 0));
    h.rewrite(2, 7, hand_file_sector(program_bytes(5, 10), 0, 0, 0)); // a name of spaces
    Bytes directory(h.tracks[0].begin() + 25, h.tracks[0].begin() + 25 + 64);
    for (const Bytes& e : {hand_entry('T', "A*B", 2, 0, 0x7AE9, 0x7AE9 + 10), hand_entry('B', "A?B", 2, 1, 0x9000, 0x9000 + 10),
                           hand_entry('T', "LINKED", 2, 2, 0x7AE9, 0x7AE9 + 200), hand_entry('B', "LOOP", 2, 3, 0x8000, 0x8000 + 300),
                           hand_entry('T', "BADSUM", 2, 5, 0x7AE9, 0x7AE9 + 100), hand_entry('Q', "ODD", 2, 6, 0x8000, 0x8000 + 100),
                           hand_entry('B', "", 2, 7, 0x9100, 0x9100 + 5)})
        directory.insert(directory.end(), e.begin(), e.end());
    directory.resize(256, 0);
    h.rewrite(0, 0, Bytes(directory.begin(), directory.begin() + 128));
    h.rewrite(0, 1, Bytes(directory.begin() + 128, directory.end()));
    Bytes map(128, 0);
    map[0] = 0x77;
    map[2] = 0xFF;
    h.rewrite(0, 15, map);
    return h;
}

TEST_F(ConvertDiskTest, ExtractingWritesEveryFileThatCanBeReadAndNamesTheOthers)
{
    put("old.dsk", damaged_disk().image());
    const std::string trouble = "tallix: old.dsk: LINKED: its chain leads to track 45 sector 0, outside the file area\n"
                                "tallix: old.dsk: LOOP: its chain comes back to track 2 sector 3\n"
                                "tallix: old.dsk: BADSUM: track 2 sector 5 has a bad checksum\n"
                                "tallix: old.dsk: ODD: its type byte is 51, not T, B or D\n";
    EXPECT_EQ(1, run({"--convert", "old.dsk"}));
    EXPECT_EQ(trouble, err);
    EXPECT_NE(std::string::npos, out.find("\nT:LINKED    2/2           7AE9-7BB1  1\n")) << out;
    EXPECT_NE(std::string::npos, out.find("\nQ:ODD       2/6           8000-8064  1\n")) << out;

    EXPECT_EQ(1, run({"--convert", "old.dsk", "files/old"}));
    std::string not_extracted;
    for (size_t at = 0, nl; (nl = trouble.find('\n', at)) != std::string::npos; at = nl + 1)
        not_extracted += trouble.substr(at, nl - at) + "; not extracted\n";
    EXPECT_EQ(not_extracted, err);
    EXPECT_EQ("files/old/HELLO.VZ: BASIC program \"HELLO\" 7AE9-7C15 (300 bytes)\n"
              "files/old/MUSIC.VZ: machine-code program \"MUSIC\" C000-C0FC (252 bytes)\n"
              "files/old/SCORES.TXT: data file \"SCORES\" (21 bytes)\n"
              "files/old/A_B.VZ: BASIC program \"A*B\" 7AE9-7AF3 (10 bytes)\n"
              "files/old/A_B-2.VZ: machine-code program \"A?B\" 9000-900A (10 bytes)\n"
              "files/old/011.VZ: machine-code program \"\" 9100-9105 (5 bytes)\n",
              out);
    EXPECT_EQ(vz_file(0xF0, "HELLO", 0x7AE9, program_bytes(300, 1)), get("files/old/HELLO.VZ"));
    EXPECT_EQ(vz_file(0xF1, "MUSIC", 0xC000, program_bytes(252, 2)), get("files/old/MUSIC.VZ"));
    EXPECT_EQ(" 192 \n 7 \nJOHN,SMITH\n", text("files/old/SCORES.TXT")) << "CR is the host's newline";
    EXPECT_EQ(vz_file(0xF0, "A*B", 0x7AE9, program_bytes(10, 4)), get("files/old/A_B.VZ"));
    EXPECT_EQ(vz_file(0xF1, "A?B", 0x9000, program_bytes(10, 5)), get("files/old/A_B-2.VZ"));
    EXPECT_EQ(vz_file(0xF1, "", 0x9100, program_bytes(5, 10)), get("files/old/011.VZ")) << "named by its entry's place";
    const std::set<std::string> extracted = {"files", "files/old", "files/old/011.VZ", "files/old/A_B-2.VZ", "files/old/A_B.VZ",
                                             "files/old/HELLO.VZ", "files/old/MUSIC.VZ", "files/old/SCORES.TXT",
                                             "old.dsk"};
    EXPECT_EQ(extracted, contents()) << "nothing of the deleted entry or the broken files, no temporary file";

    // Again: every file is there already and kept, unless --force.
    put("files/old/HELLO.VZ", {1, 2, 3});
    EXPECT_EQ(1, run({"--convert", "old.dsk", "files/old"}));
    EXPECT_EQ("", out);
    EXPECT_NE(std::string::npos, err.find("tallix: files/old/HELLO.VZ: already there, not replaced (--force replaces it)\n"))
        << err;
    EXPECT_NE(std::string::npos, err.find("tallix: files/old/A_B-2.VZ: already there")) << err;
    EXPECT_EQ(Bytes({1, 2, 3}), get("files/old/HELLO.VZ"));
    EXPECT_EQ(1, run({"--convert", "old.dsk", "files/old", "--force"})) << "the broken files still fail";
    EXPECT_EQ(not_extracted, err);
    EXPECT_EQ(vz_file(0xF0, "HELLO", 0x7AE9, program_bytes(300, 1)), get("files/old/HELLO.VZ"));
    EXPECT_EQ(extracted, contents());
}

// Every bad input: one line saying what is wrong, and nothing written.
TEST_F(ConvertDiskTest, BadInputsAreRefusedWithOneLineAndWriteNothing)
{
    put("small.dsk", small_disk().image());
    put("game.vz", vz_file(0xF0, "GAME", 0x7AE9, program_bytes(50, 1)));
    put("other.vz", vz_file(0xF1, "game", 0x8000, program_bytes(50, 2)));
    put("sheet.vz", vz_file(0xF2, "SHEET", 0x8000, program_bytes(50, 3)));
    put("tilde.vz", vz_file(0xF1, "A~B", 0x8000, program_bytes(50, 3)));
    put("big.vz", vz_file(0xF1, "BIG", 0x0000, program_bytes(65000, 4)));
    put("big2.vz", vz_file(0xF1, "BIG2", 0x0000, program_bytes(14000, 5)));
    put("notes.txt", {'1', '0', ' ', 'R', 'E', 'M', '\n'});
    // A picture of a disk's size: no sector mark where one should be.
    Bytes picture = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    const Bytes pixels = program_bytes(30000, 9);
    picture.insert(picture.end(), pixels.begin(), pixels.end());
    put("pic.dsk", picture);
    put("empty.dsk", {});
    HandDisk damaged = small_disk();
    damaged.tracks[0][25 + 3] ^= 0x01; // the directory sector's sum no longer holds
    put("damaged.dsk", damaged.image());
    std::vector<std::string> many = {"--convert", "--new", "new.dsk"};
    for (int i = 0; i < 113; ++i) {
        put("f" + std::to_string(i) + ".vz", vz_file(0xF1, "F" + std::to_string(i), 0x8000, {uint8_t(i + 1)}));
        many.push_back("f" + std::to_string(i) + ".vz");
    }
    put("existing.dsk", {7, 7, 7});
    put("afile", {1});

    struct Case {
        std::vector<std::string> args;
        int status;
        std::string message;
    };
    const Case cases[] = {
        // Reading a disk.
        {{"--convert", "pic.dsk"}, 2, "pic.dsk: not a disk image: no sector mark where track 0 should start"},
        {{"--convert", "pic.dsk", "out"}, 2, "pic.dsk: not a disk image: no sector mark where track 0 should start"},
        {{"--convert", "empty.dsk", "out"}, 2, "empty.dsk: the file is empty"},
        {{"--convert", "missing.dsk"}, 2, "cannot read missing.dsk: cannot open it"},
        {{"--convert", "damaged.dsk"}, 1, "damaged.dsk: cannot read the directory: track 0 sector 0 has a bad checksum"},
        {{"--convert", "damaged.dsk", "out"}, 1,
         "damaged.dsk: cannot read the directory: track 0 sector 0 has a bad checksum"},
        {{"--convert", "small.dsk", "afile"}, 1, "afile: not a folder; nothing extracted"},
        // Building one.
        {{"--convert", "--new", "existing.dsk", "game.vz"}, 1, "existing.dsk: already there, not replaced (--force replaces it)"},
        {{"--convert", "--new", "new.dsk", "game.vz", "notes.txt"}, 2, "notes.txt: not a .VZ program file"},
        {{"--convert", "--new", "new.dsk", "small.dsk"}, 2, "small.dsk: not a .VZ program file"},
        {{"--convert", "--new", "new.dsk", "missing.vz"}, 2, "cannot read missing.vz: cannot open it"},
        {{"--convert", "--new", "new.dsk", "sheet.vz"}, 2,
         "sheet.vz: a .VZ file of type F2; a disk holds BASIC programs (F0) and machine code (F1)"},
        {{"--convert", "--new", "new.dsk", "tilde.vz"}, 2, "tilde.vz: the name A~B has a character a disk's name cannot hold"},
        {{"--convert", "--new", "new.dsk", "game.vz", "other.vz"}, 2,
         "game.vz and other.vz would both be GAME on the disk; a disk's names are its files' first 8 characters"},
        {many, 2, "new.dsk: not built: the directory is full: a disk holds 112 files, not 113"},
        {{"--convert", "--new", "new.dsk", "big.vz", "big2.vz"}, 2,
         "new.dsk: not built: the disk is full: the files need 628 sectors, a disk has 624"},
        {{"--convert", "--new", "new.img", "game.vz"}, 2, "--new builds a disk image: name it FILE.dsk, not new.img"},
        {{"--convert", "--new"}, 2, "--new needs the disk to build: tallix --convert --new DISK.dsk [FILE.vz ...]"},
        // The command line.
        {{"--convert", "game.vz", "new.dsk"}, 2, "programs go onto a new disk with tallix --convert --new DISK.dsk FILE.vz ..."},
        {{"--convert", "small.dsk", "out", "more"}, 2,
         "a disk image is listed, or extracted into one folder: tallix --convert DISK.dsk [FOLDER]"},
        {{"--convert", "small.dsk", "--rate", "8000"}, 2, "--rate is for tape recordings, not disk images"},
        {{"--convert", "small.dsk", "--loud"}, 2, "unknown option --loud for --convert"},
    };
    const std::set<std::string> before = contents();
    for (const Case& c : cases) {
        std::string command;
        for (const std::string& a : c.args) command += a.size() < 20 ? a + " " : "... ";
        EXPECT_EQ(c.status, run(c.args)) << command;
        EXPECT_EQ("tallix: " + c.message + "\n", err.substr(0, err.find('\n') + 1)) << command;
        EXPECT_EQ(std::string::npos, err.find("tallix: ", 1)) << command << ": more than one line";
        EXPECT_EQ("", out) << command;
        EXPECT_EQ(before, contents()) << command;
        EXPECT_EQ(Bytes({7, 7, 7}), get("existing.dsk")) << command;
    }
}

} // namespace

#endif
