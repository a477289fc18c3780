// Snapshots of the whole machine: taken at chosen moments of real sessions
// with Tallix BASIC (a program running, a tape loading, a paste being typed,
// a processor halted with interrupts off), restored into a machine that was
// doing something else, and compared bit for bit after more frames with the
// same session left to run on; every kind of bad file refused with one line
// and the machine untouched; a snapshot taken under one ROM refused under
// another.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "../common/quiet_host.h"
#include "../common/test_machine.h"
#include "checksum.h"
#include "display.h"
#include "host.h"
#include "rom_prompt.h"
#include "snapshot.h"
#include "snapshot_file.h"
#include "tallix_rom.h"
#include "tape_decode.h"
#include "temp_folder.h"
#include "vz.h"
#include "vz_machine.h"

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

namespace {

const SnapshotRom paced_rom = snapshot_rom(tallix_rom_2_1, true, "Tallix BASIC 2.1");

// Everything a run can change, for comparing two runs: the snapshot the
// machine would write (which holds every register, byte and timer), the
// whole address space with the ROM, and the picture.
struct MachineView {
    Bytes snapshot;
    Bytes memory;
    Bytes picture;
    bool operator==(const MachineView&) const = default;
};

MachineView view(const VzMachine& m)
{
    MachineView v;
    v.snapshot = snapshot_write(m, paced_rom, "T.VZ");
    v.memory.assign(m.board.memory, m.board.memory + sizeof m.board.memory);
    v.picture.resize(vz_frame_bytes);
    emu_drawscreen(m.board, v.picture.data());
    return v;
}

class SnapshotTest : public ::testing::Test {
protected:
    void SetUp() override { boot(tallix_rom_2_1); }

    void boot(const uint8_t* rom)
    {
        test_power_on(machine, rom, rom_command_prompt(rom));
        frames(100);
    }
    void frames(int n)
    {
        for (int i = 0; i < n; ++i) vz_run_frame(machine, host);
    }
    Bytes write(const SnapshotRom& rom, const std::string& tape_file) { return snapshot_write(machine, rom, tape_file); }
    // Restores a snapshot read into `s` under `rom`, as the window and the runner do.
    bool apply(const Snapshot& s, const uint8_t* rom)
    {
        std::string error;
        const bool ok = snapshot_apply(machine, s, rom, rom_command_prompt(rom), error);
        EXPECT_TRUE(ok) << error;
        return ok;
    }
    void type(const std::string& text)
    {
        ASSERT_TRUE(emu_vkey_type(machine, text.data(), text.size()));
        while (emu_vkey_busy(machine)) frames(1);
        frames(5);
    }
    std::string screen_text()
    {
        std::string s;
        for (int i = 0; i < 512; ++i) {
            const uint8_t c = board.video_ram[i] & 0x3F;
            s += static_cast<char>(c < 0x20 ? c + 0x40 : c);
        }
        return s;
    }

    // A BASIC program's file image, made by typing it and saving it as the
    // machine would.
    Bytes program_file(const std::string& lines)
    {
        type("NEW\n" + lines);
        Bytes file(vz_header_size + 65536);
        std::memcpy(board.memory + vzaddr::tape_name, "SHOW", 4);
        board.memory[vzaddr::tape_name_len] = 4;
        const int32_t n = vz_save(board, vz_type_basic, file.data());
        file.resize(static_cast<size_t>(n > 0 ? n : 0));
        return file;
    }

    QuietHost host;
    std::unique_ptr<VzMachine> owned = test_machine();
    VzMachine& machine = *owned;
    VzContext& board = machine.board;
};

// Sets a session up to the moment before the snapshot.
struct Scene {
    const char* what;
    std::function<void()> setup;
};

const char program_lines[] = "10 CLS:FORI=0TO511:POKE28672+I,IAND255:NEXT\n"
                             "20 FORJ=1TO30:A=RND(6):PRINT@J*8,A;:SOUND20+J,1:NEXT\n"
                             "30 IFI>0,GOTO10\n";

// Machine code at 0xA000, run by USR.
const char usr_prefix[] = "POKE30862,0:POKE30863,160:";

} // namespace

// At random moments of each scene, a snapshot is taken; the session runs on
// for a random number of frames. Then the machine is booted with the other
// build of BASIC and made to do something else, the snapshot restored, and
// run for as many frames: every byte must match.
TEST_F(SnapshotTest, RestoredMachineRunsOnExactlyAsIfNeverStopped)
{
    const Scene scenes[] = {
        {"a BASIC program running", [this] {
             type(std::string("NEW\n") + program_lines + "RUN\n");
         }},
        {"a tape loading", [this] {
             const Bytes file = program_file(program_lines);
             ASSERT_FALSE(file.empty());
             type("NEW\n");
             ASSERT_EQ(DropResult::loaded, emu_drop(machine, file.data(), file.size()));
             frames(120);
             ASSERT_NE(0u, machine.tape.start_tick);
         }},
        {"a recording loading", [this] {
             const Bytes file = program_file(program_lines);
             ASSERT_FALSE(file.empty());
             type("NEW\n");
             const TapeProgram p{vz_type_basic, "SHOW", static_cast<uint16_t>(file[22] | file[23] << 8),
                                 file.data() + vz_header_size, static_cast<uint16_t>(file.size() - vz_header_size)};
             const std::vector<int16_t> wave = tape_render(&p, 1, 22050);
             TapeLevelDetector d;
             d.begin(22050, wave.size());
             d.samples(wave.data(), wave.size());
             const TapeScan scan = tape_scan(d.levels);
             ASSERT_EQ(1, scan.good_files());
             emu_drop_recording(machine, std::move(d.levels), scan);
             frames(250);
             ASSERT_NE(0u, machine.tape.start_tick);
         }},
        {"a load waiting for the prompt", [this] {
             const Bytes file = program_file(program_lines);
             type("10 GOTO10\nRUN\n");
             ASSERT_EQ(DropResult::loaded, emu_drop(machine, file.data(), file.size(), LoadStart::reset_if_busy));
             ASSERT_TRUE(emu_load_waiting(machine));
         }},
        {"a paste being typed", [this] {
             const std::string paste = std::string("NEW\n") + program_lines + "LIST\nRUN\n";
             ASSERT_TRUE(emu_vkey_type(machine, paste.data(), paste.size()));
         }},
        {"halted with interrupts off", [this] {
             // DI ; HALT
             type(std::string(usr_prefix) + "POKE40960,243:POKE40961,118:X=USR(0)\n");
             ASSERT_TRUE(board.cpu.status & Z80_STATUS_HALTED);
             ASSERT_EQ(0, board.cpu.iff1);
         }},
        {"machine code with interrupts off", [this] {
             // DI ; LD HL,7000h ; loop: INC (HL) ; INC HL ; LD A,H ; CP 72h ;
             // JR NZ,loop ; LD HL,7000h ; JR loop
             const int code[] = {0xF3, 0x21, 0x00, 0x70, 0x34, 0x23, 0x7C, 0xFE, 0x72,
                                 0x20, 0xF9, 0x21, 0x00, 0x70, 0x18, 0xF4};
             std::string pokes = "CLS:";
             for (size_t i = 0; i < std::size(code); ++i)
                 pokes += "POKE" + std::to_string(40960 + i) + "," + std::to_string(code[i]) + ":";
             type(std::string(usr_prefix) + "\n");
             type(pokes + "X=USR(0)\n");
             ASSERT_EQ(0, board.cpu.iff1);
         }},
    };
    std::mt19937 random(20261216);
    for (const Scene& scene : scenes) {
        for (int point = 0; point < 2; ++point) {
            SCOPED_TRACE(std::string(scene.what) + ", point " + std::to_string(point));
            boot(tallix_rom_2_1);
            scene.setup();
            if (HasFatalFailure()) return;
            frames(std::uniform_int_distribution<int>(0, 40)(random));
            const Bytes saved = write(paced_rom, "T.VZ");
            const int n = std::uniform_int_distribution<int>(50, 250)(random);
            frames(n);
            const MachineView uninterrupted = view(machine);

            // Something else entirely, on the other ROM.
            boot(tallix_rom_2_1_fast);
            type("10 PRINT\"ELSEWHERE\"\nRUN\n");
            auto s = std::make_unique<Snapshot>();
            std::string error;
            ASSERT_TRUE(snapshot_read(saved.data(), saved.size(), *s, error)) << error;
            ASSERT_TRUE(apply(*s, tallix_rom_2_1));
            ASSERT_EQ(saved, write(paced_rom, "T.VZ")) << "restoring is not the inverse of saving";
            frames(n);
            const MachineView restored = view(machine);
            EXPECT_TRUE(uninterrupted.snapshot == restored.snapshot) << "after " << n << " frames";
            EXPECT_TRUE(uninterrupted.memory == restored.memory);
            EXPECT_TRUE(uninterrupted.picture == restored.picture);
        }
    }
}

namespace {

// A snapshot file taken apart into its chunks, to be changed and put back
// together with a correct length and CRC.
struct Chunk {
    std::string tag;
    Bytes data;
};

std::vector<Chunk> chunks_of(const Bytes& file)
{
    std::vector<Chunk> out;
    for (size_t at = 16; at + 4 < file.size();) {
        const size_t n = file[at + 4] | file[at + 5] << 8 | file[at + 6] << 16 | size_t{file[at + 7]} << 24;
        out.push_back({std::string(file.begin() + at, file.begin() + at + 4),
                       Bytes(file.begin() + at + 8, file.begin() + at + 8 + n)});
        at += 8 + n;
    }
    return out;
}

void put32(Bytes& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Sets the length field and the CRC to match the bytes.
void seal(Bytes& f)
{
    put32(f, 12, static_cast<uint32_t>(f.size()));
    put32(f, f.size() - 4, crc32(f.data(), f.size() - 4));
}

Bytes file_of(const Bytes& header, const std::vector<Chunk>& chunks, uint16_t version = 1)
{
    Bytes f(header.begin(), header.begin() + 16);
    f[8] = static_cast<uint8_t>(version);
    f[9] = static_cast<uint8_t>(version >> 8);
    for (const Chunk& c : chunks) {
        f.insert(f.end(), c.tag.begin(), c.tag.end());
        Bytes n(4);
        put32(n, 0, static_cast<uint32_t>(c.data.size()));
        f.insert(f.end(), n.begin(), n.end());
        f.insert(f.end(), c.data.begin(), c.data.end());
    }
    f.resize(f.size() + 4);
    seal(f);
    return f;
}

std::vector<Chunk> changed(std::vector<Chunk> chunks, const std::string& tag, const std::function<void(Bytes&)>& change)
{
    for (Chunk& c : chunks)
        if (c.tag == tag) change(c.data);
    return chunks;
}

std::vector<Chunk> with(std::vector<Chunk> chunks, const Chunk& added)
{
    chunks.push_back(added);
    return chunks;
}

std::vector<Chunk> without(std::vector<Chunk> chunks, const std::string& tag)
{
    std::erase_if(chunks, [&](const Chunk& c) { return c.tag == tag; });
    return chunks;
}

} // namespace

// Every kind of damage, through the same restore the window and the runner
// use: one line naming the file and the problem, and the machine exactly as
// it was. A chunk this version does not know is skipped.
TEST_F(SnapshotTest, BadFilesAreRefusedAndChangeNothing)
{
    // A tape in play, so that its chunk has its tape, and CLOAD being typed.
    const Bytes prog = program_file(program_lines);
    ASSERT_EQ(DropResult::loaded, emu_drop(machine, prog.data(), prog.size()));
    frames(20);
    const Bytes good = write(paced_rom, "SHOW.VZ");
    const std::vector<Chunk> chunks = chunks_of(good);
    ASSERT_EQ(8u, chunks.size());
    ASSERT_EQ(good, file_of(good, chunks)) << "the test's chunk surgery is off";

    struct Case {
        const char* what;
        Bytes file;
        const char* message;
    };
    Bytes truncated(good.begin(), good.end() - 1000);
    Bytes bad_crc = good;
    bad_crc[20000] ^= 0x01;
    Bytes longer = good;
    longer.push_back(0);
    Bytes tiny(good.begin(), good.begin() + 6);
    Bytes magic = good;
    magic[1] = 'X';
    Bytes past_end = file_of(good, changed(chunks, "RAM ", [](Bytes&) {}));
    put32(past_end, 16 + 8 + chunks[0].data.size() + 8 + chunks[1].data.size() + 4, 1000000); // the RAM chunk's length
    seal(past_end);
    std::vector<Chunk> twice = chunks;
    twice.push_back(chunks[2]);
    Bytes five_expansions(1 + 5 * 36, 0);
    five_expansions[0] = 5;
    const Case cases[] = {
        {"empty", {}, "not a Tallix snapshot"},
        {"a few bytes of a snapshot", tiny, "cut short: 6 bytes"},
        {"truncated", truncated, "cut short"},
        {"wrong magic", magic, "not a Tallix snapshot"},
        {"a .VZ program", prog, "not a Tallix snapshot"},
        {"newer format", file_of(good, chunks, 2), "made by a newer Tallix (snapshot format 2; this one reads format 1)"},
        {"bad CRC", bad_crc, "damaged: its CRC-32 is"},
        {"bytes after the end", longer, "1 bytes longer than it says it is"},
        {"chunk running past the end", past_end, "the RAM chunk is 1,000,000 bytes, too long"},
        {"CPU chunk short", file_of(good, changed(chunks, "CPU ", [](Bytes& b) { b.pop_back(); })),
         "the CPU chunk is 29 bytes, too short (it should be 30)"},
        {"IO chunk long", file_of(good, changed(chunks, "IO  ", [](Bytes& b) { b.push_back(0); })),
         "the IO chunk is 23 bytes, too long (it should be 22)"},
        {"RAM chunk of 16 KB", file_of(good, changed(chunks, "RAM ", [](Bytes& b) { b.resize(16384); })),
         "the RAM chunk holds 16,384 bytes; the machine has 34,816 bytes of RAM"},
        {"video memory of 2 KB", file_of(good, changed(chunks, "VRAM", [](Bytes& b) { b.resize(2048); })),
         "the VRAM chunk holds 2,048 bytes"},
        {"no processor", file_of(good, without(chunks, "CPU ")), "it has no CPU chunk"},
        {"RAM twice", file_of(good, twice), "the RAM chunk appears twice"},
        {"interrupt mode 3", file_of(good, changed(chunks, "CPU ", [](Bytes& b) { b[26] = 3; })),
         "the CPU chunk holds impossible values"},
        {"typing text longer than the chunk", file_of(good, changed(chunks, "TYPE", [](Bytes& b) { b[19] += 1; })),
         "the TYPE chunk is"},
        {"typing past its text", file_of(good, changed(chunks, "TYPE", [](Bytes& b) { b[15] = 200; })),
         "the TYPE chunk holds impossible values"},
        {"a key read in more slices than it was held", file_of(good, changed(chunks, "TYPE", [](Bytes& b) {
                                                                 b[1] = 2, b[2] = b[3] = b[4] = 0;
                                                                 b[5] = 3, b[6] = b[7] = b[8] = 0;
                                                             })),
         "the TYPE chunk holds impossible values"},
        {"tape stream cut", file_of(good, changed(chunks, "TAPE", [](Bytes& b) { b.resize(b.size() - 10); })),
         "the TAPE chunk is too short"},
        {"tape playing but missing", file_of(good, changed(chunks, "TAPE", [](Bytes& b) {
                                                 b[9] &= 0xF7;
                                                 b.resize(11 + b[10]);
                                             })),
         "a tape is in play but the snapshot does not hold it"},
        {"tape from the future", file_of(good, changed(chunks, "TAPE", [](Bytes& b) { b[7] = 0x7F; })),
         "the tape started after the machine's clock"},
        {"unknown ROM kind", file_of(good, changed(chunks, "ROM ", [](Bytes& b) { b[0] = 7; })),
         "unknown kind of ROM"},
        {"light pen button neither up nor down", file_of(good, with(chunks, Chunk{"PEN ", {2}})),
         "the PEN chunk holds an impossible value"},
        {"light pen chunk long", file_of(good, with(chunks, Chunk{"PEN ", {1, 1}})),
         "the PEN chunk is 2 bytes, too long (it should be 1)"},
        {"more expansions than slots", file_of(good, with(chunks, Chunk{"EXP ", five_expansions})),
         "the EXP chunk lists more expansions than the machine has slots"},
    };

    const fs::path dir = temp_folder("bad");
    RomShelf shelf;
    const Bytes before = write(paced_rom, "SHOW.VZ");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path path = dir / "bad.vzs";
        write_bytes(path, c.file);
        std::string tape_file, error;
        EXPECT_FALSE(restore_snapshot(machine, path.c_str(), shelf, tape_file, error));
        EXPECT_NE(std::string::npos, error.find(path.string() + ": not restored: ")) << error;
        EXPECT_NE(std::string::npos, error.find(c.message)) << error;
        EXPECT_EQ(std::string::npos, error.find('\n')) << error;
        EXPECT_TRUE(before == write(paced_rom, "SHOW.VZ")) << "the machine changed";
        EXPECT_EQ(tallix_rom_2_1, shelf.in_use());
    }

    // A chunk from a later version is skipped; the rest restores.
    std::vector<Chunk> later = chunks;
    later.insert(later.begin() + 3, Chunk{"NEW!", Bytes(100, 0xAA)});
    boot(tallix_rom_2_1);
    auto s = std::make_unique<Snapshot>();
    std::string error;
    const Bytes with_later = file_of(good, later);
    ASSERT_TRUE(snapshot_read(with_later.data(), with_later.size(), *s, error)) << error;
    ASSERT_TRUE(apply(*s, tallix_rom_2_1));
    EXPECT_TRUE(good == write(paced_rom, "SHOW.VZ"));
    EXPECT_EQ("SHOW.VZ", s->tape_file);
    fs::remove_all(dir);
}

// The light pen's button is part of the machine: held, it travels in a
// chunk of its own, which a snapshot of a button let go has not.
TEST_F(SnapshotTest, TheLightPensButtonIsKept)
{
    machine.light_pen_button = true;
    const Bytes held = write(paced_rom, "");
    machine.light_pen_button = false;
    const Bytes up = write(paced_rom, "");
    const std::vector<Chunk> held_chunks = chunks_of(held);
    EXPECT_EQ(1, std::count_if(held_chunks.begin(), held_chunks.end(), [](const Chunk& c) { return c.tag == "PEN "; }));
    EXPECT_EQ(8u, chunks_of(up).size());
    for (const bool pressed : {true, false}) {
        const Bytes& file = pressed ? held : up;
        machine.light_pen_button = !pressed;
        auto s = std::make_unique<Snapshot>();
        std::string error;
        ASSERT_TRUE(snapshot_read(file.data(), file.size(), *s, error)) << error;
        ASSERT_TRUE(apply(*s, tallix_rom_2_1));
        EXPECT_EQ(pressed, machine.light_pen_button);
        EXPECT_TRUE(file == write(paced_rom, ""));
    }
}

// The ROM a snapshot was taken with: either built-in ROM restores (the shelf
// then has it in use); a user's ROM only when the same image is at hand, and
// the refusal names it; a built-in ROM of the same name whose bytes differ
// (another build of Tallix) is refused too.
TEST_F(SnapshotTest, RestoresOnlyUnderTheRomItWasTakenWith)
{
    static uint8_t user_rom[vz_rom_size];
    std::memcpy(user_rom, tallix_rom_2_1, sizeof user_rom);
    user_rom[0x3FFF] ^= 0xFF; // another image, which boots all the same
    const fs::path dir = temp_folder("rom");
    const std::string path = (dir / "mine.vzs").string();

    RomShelf with_user;
    with_user.add_user_rom(user_rom, "/somewhere/mine.rom");
    with_user.use(user_rom);
    boot(user_rom);
    type("10 PRINT\"MINE\"\nRUN\n");
    std::string error, tape_file;
    ASSERT_TRUE(save_snapshot(machine, path.c_str(), with_user, "", error)) << error;
    const Bytes taken = write(with_user.identity(), "");

    boot(tallix_rom_2_1);
    const Bytes before = write(paced_rom, "");
    RomShelf built_in_only;
    EXPECT_FALSE(restore_snapshot(machine, path.c_str(), built_in_only, tape_file, error));
    EXPECT_NE(std::string::npos, error.find("taken with the ROM file mine.rom (SHA-256 ")) << error;
    EXPECT_NE(std::string::npos, error.find("--rom")) << error;
    EXPECT_TRUE(before == write(paced_rom, ""));

    RomShelf later_run;
    later_run.add_user_rom(user_rom, "mine.rom");
    ASSERT_TRUE(restore_snapshot(machine, path.c_str(), later_run, tape_file, error)) << error;
    EXPECT_EQ(user_rom, later_run.in_use());
    EXPECT_EQ(0, std::memcmp(board.memory, user_rom, vz_rom_size));
    EXPECT_TRUE(taken == write(later_run.identity(), ""));

    // Taken with the fast build, restored in a program running the paced one.
    boot(tallix_rom_2_1_fast);
    RomShelf fast;
    fast.use(tallix_rom_2_1_fast);
    ASSERT_TRUE(save_snapshot(machine, path.c_str(), fast, "", error)) << error;
    boot(tallix_rom_2_1);
    RomShelf paced;
    ASSERT_TRUE(restore_snapshot(machine, path.c_str(), paced, tape_file, error)) << error;
    EXPECT_EQ(tallix_rom_2_1_fast, paced.in_use());
    EXPECT_EQ(0, std::memcmp(board.memory, tallix_rom_2_1_fast, vz_rom_size));

    // The same name, other bytes: a snapshot of another build of Tallix.
    Snapshot* s = new Snapshot;
    s->rom = snapshot_rom(user_rom, true, "Tallix BASIC 2.1");
    const SnapshotRom have[] = {paced_rom};
    EXPECT_EQ(-1, snapshot_choose_rom(*s, have, 1, error));
    EXPECT_EQ("taken with another build of Tallix BASIC 2.1, whose ROM differs from this program's", error);
    delete s;
    fs::remove_all(dir);
}
