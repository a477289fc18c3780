// The session the window and the runner share, in-process with our BASIC ROM:
// files loaded by what they hold whatever they are called, bad files
// refused with one outcome that changes nothing, snapshots saved and
// restored, the machine kept for a resume, the title while a tape loads and
// after, the machine's own CLOAD of a name finding its file, the text screen,
// text typed and a paste told apart, the disk drives fitted with the
// built-in DOS, the speaker's samples handed to the host's sink after every
// frame, and the cassette output recorded without a frame allocating.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "../tape/test_recording.h"
#include "disk_controller.h"
#include "disk_fs.h"
#include "resume_store.h"
#include "session.h"
#include "snapshot.h"
#include "speaker.h"
#include "tallix_rom.h"
#include "vz.h"
#include "vz_machine.h"

namespace fs = std::filesystem;
using tape_test::Bytes;

// Allocations counted while a test asks: a frame must make none.
namespace {
std::atomic<bool> counting_allocations{false};
std::atomic<size_t> allocations{0};
} // namespace

void* operator new(std::size_t n)
{
    if (counting_allocations) ++allocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

// Saved programs would go to the current folder, which is the test's own.
class TestHost final : public SessionHost {};

// Counts the samples it is handed.
class CountingSink final : public SoundSink {
public:
    int volume() const override { return 4; }
    void take(const int16_t*, size_t n) override { taken += n; }
    uint64_t taken = 0;
};

void write_file(const fs::path& p, const Bytes& b)
{
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// The machine's whole state as a snapshot holds it, to see that nothing changed.
std::vector<uint8_t> state_of(const Session& s)
{
    return snapshot_write(s.machine(), snapshot_rom(tallix_rom_2_1, true, "Tallix BASIC 2.1"), s.tape_file());
}

// The title once HELLO has loaded: its addresses.
std::string hello_loaded_title()
{
    const tape_test::Program p = tape_test::counting_program();
    char title[64];
    std::snprintf(title, sizeof title, "Tallix \u2014 HELLO (BASIC, 7AE9\u2013%04X)", unsigned(p.start + p.data.size()));
    return title;
}

class SessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("tallix-session-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        before = fs::current_path();
        fs::current_path(dir);
        session = std::make_unique<Session>();
    }
    void TearDown() override
    {
        fs::current_path(before);
        fs::remove_all(dir);
    }

    void frames(int n)
    {
        for (int i = 0; i < n; ++i) session->run_frame(host, nullptr);
    }
    // Runs until `done` holds, for at most `limit` frames.
    bool run_until(const std::function<bool()>& done, int limit = 5000)
    {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            session->run_frame(host, nullptr);
        }
        return done();
    }
    void boot() { ASSERT_TRUE(run_until([&] { return emu_at_command_prompt(session->machine()); })); }
    void type(const std::string& text)
    {
        ASSERT_TRUE(emu_vkey_type(session->machine(), text.data(), text.size()));
        ASSERT_TRUE(run_until([&] { return !session->hurrying(); }));
        frames(20);
    }
    std::string screen_line(int row) const
    {
        const std::string text = session->screen_text();
        std::string line = text.substr(static_cast<size_t>(33 * row), 32);
        line.erase(line.find_last_not_of(' ') + 1);
        return line;
    }
    bool has_line(const std::string& line) const
    {
        const std::string text = "\n" + session->screen_text();
        return text.find("\n" + line + std::string(32 - line.size(), ' ') + "\n") != std::string::npos;
    }
    // Loads `path` as a drop on the prompt does, and runs until its tape has played.
    Outcome load_and_play(const std::string& path)
    {
        Outcome o = session->load(path, LoadStart::reset_if_busy);
        if (!o.ok()) return o;
        EXPECT_TRUE(run_until([&] { return !emu_tape_in_play(session->machine()) && !session->hurrying(); })) << path;
        return o.then(session->follow_load());
    }

    fs::path dir, before;
    std::unique_ptr<Session> session;
    TestHost host;
};

// A program, a tape recording and a snapshot each load by what they hold,
// whatever their names say: the program reaches memory through the machine's
// own CLOAD, and the snapshot brings the machine back to where it was saved.
TEST_F(SessionTest, LoadsEachKindOfFileByItsContent)
{
    const tape_test::Program hello = tape_test::counting_program();
    write_file("hello.vz", tape_test::vz_bytes(hello));
    write_file("program.dat", tape_test::vz_bytes(hello));
    write_file("tape.vz", tape_test::record({hello}, tape_test::Recording{}));
    write_file("tape.wav", tape_test::record({hello}, tape_test::Recording{}));

    // A snapshot taken by another session, of a machine that printed 42.
    {
        Session other;
        TestHost other_host;
        for (int i = 0; i < 200 && !emu_at_command_prompt(other.machine()); ++i) other.run_frame(other_host, nullptr);
        const std::string line = "PRINT 6*7\n";
        ASSERT_TRUE(emu_vkey_type(other.machine(), line.data(), line.size()));
        for (int i = 0; i < 300; ++i) other.run_frame(other_host, nullptr);
        ASSERT_TRUE(other.save_snapshot("state.bin").ok());
        fs::copy_file("state.bin", "state.vzs");
    }

    struct Case {
        const char* file;
        FileKind kind;
    };
    const Case cases[] = {
        {"hello.vz", FileKind::program},     {"program.dat", FileKind::program}, {"tape.wav", FileKind::recording},
        {"tape.vz", FileKind::recording},    {"state.vzs", FileKind::snapshot},  {"state.bin", FileKind::snapshot},
    };
    for (const Case& c : cases) {
        session = std::make_unique<Session>();
        boot();
        HeldFile file;
        const Outcome read = Session::read(c.file, file);
        ASSERT_TRUE(read.ok()) << c.file << ": " << read.word.line;
        EXPECT_EQ(c.kind, file.kind) << c.file;
        const Outcome o = load_and_play(c.file);
        ASSERT_TRUE(o.ok()) << c.file << ": " << o.word.line;
        EXPECT_TRUE(o.notes.empty()) << c.file << ": " << o.notes.front().line;
        const VzContext& b = session->machine().board;
        if (c.kind == FileKind::snapshot) {
            EXPECT_EQ("RESTORED " + std::string(c.file), o.word.line);
            EXPECT_EQ(" 42", screen_line(4)) << session->screen_text();
            EXPECT_EQ("Tallix", session->title());
            continue;
        }
        EXPECT_EQ(0, std::memcmp(b.memory + hello.start, hello.data.data(), hello.data.size())) << c.file;
        EXPECT_EQ(hello_loaded_title(), session->title()) << c.file;
        EXPECT_EQ("HELLO", session->program_name()) << c.file;
        EXPECT_EQ(c.file, session->tape_file());
        type("RUN\n");
        EXPECT_TRUE(has_line(" 7") && has_line(" 14") && has_line(" 21")) << c.file << "\n" << session->screen_text();
    }
}

// A file that cannot be loaded gives one outcome, with the band's short text
// and the full line naming the file, and leaves the machine, the title and
// the program's name exactly as they were.
TEST_F(SessionTest, BadFileGivesOneOutcomeAndChangesNothing)
{
    write_file("empty.vz", {});
    write_file("notes.txt", {'b', 'r', 'e', 'a', 'd', '\n'});
    write_file("fake.wav", {'b', 'r', 'e', 'a', 'd', '\n'});
    write_file("huge.vz", Bytes(70000, 0));
    Bytes long_program = tape_test::vz_bytes(tape_test::counting_program());
    long_program[22] = 0x01; // start at 0x0001, and data up to the file's limit
    long_program[23] = 0x00;
    long_program.resize(vz_file_max, 0);
    write_file("long.vz", long_program);
    fs::create_directory("folder");
    write_file("cut.wav", {'R', 'I', 'F', 'F', 0x24, 0x10, 0, 0, 'W', 'A'});
    write_file("silence.wav", tape_test::wav_file(1, 22050, 8, Bytes(22050, 128)));
    write_file("junk.vzs", {'V', 'Z', 'S'});
    ASSERT_TRUE(session->save_snapshot("good.vzs").ok());
    Bytes damaged;
    {
        std::ifstream in("good.vzs", std::ios::binary);
        damaged.assign(std::istreambuf_iterator<char>(in), {});
    }
    damaged[damaged.size() / 2] ^= 0x01;
    write_file("damaged.vzs", damaged);

    struct Case {
        const char* file;
        Verdict verdict;
        const char* band;
        const char* line;
    };
    const Case cases[] = {
        {"empty.vz", Verdict::refused, "NOT A VZ PROGRAM: empty.vz", "empty.vz: not loaded: the file is empty"},
        {"notes.txt", Verdict::refused, "NOT A VZ PROGRAM: notes.txt", "notes.txt: not loaded: not a .VZ program file"},
        {"huge.vz", Verdict::refused, "NOT A VZ PROGRAM: huge.vz", "cannot read huge.vz: the file is too large"},
        {"long.vz", Verdict::refused, "long.vz IS TOO LONG FOR A TAPE", "long.vz: not loaded: the program is too long"},
        {"missing.vz", Verdict::refused, "CANNOT READ missing.vz", "cannot read missing.vz: cannot open it"},
        {"folder", Verdict::refused, "CANNOT READ folder", "cannot read folder: it is a directory"},
        {"fake.wav", Verdict::refused, "NOT A WAV RECORDING: fake.wav", "fake.wav: not loaded: not a WAV recording"},
        {"cut.wav", Verdict::refused, "NOT LOADED: cut.wav", "cut.wav: not loaded: the WAV file is cut short"},
        {"silence.wav", Verdict::failed, "NO TAPE SIGNAL IN silence.wav", "silence.wav: nothing loaded: no leader"},
        {"junk.vzs", Verdict::refused, "NOT RESTORED: JUNK.VZS - NOT A TALLIX SNAPSHOT", "junk.vzs: not restored: not a Tallix snapshot"},
        {"damaged.vzs", Verdict::refused, "NOT RESTORED: DAMAGED.VZS - DAMAGED", "damaged.vzs: not restored: damaged"},
        {"missing.vzs", Verdict::refused, "NOT RESTORED: MISSING.VZS - CANNOT OPEN IT", "cannot read missing.vzs: cannot open it"},
    };
    boot();
    type("PRINT 5\n");
    const std::vector<uint8_t> state = state_of(*session);
    const std::string title = session->title(), screen = session->screen_text();
    for (const Case& c : cases) {
        const Outcome o = session->load(c.file, LoadStart::reset_if_busy);
        EXPECT_EQ(c.verdict, o.verdict) << c.file;
        EXPECT_EQ(c.verdict == Verdict::refused ? exit_refused : exit_failed, o.exit_status()) << c.file;
        EXPECT_TRUE(o.notes.empty()) << c.file << ": " << o.notes.front().line;
        EXPECT_EQ(c.band, o.word.band) << c.file;
        EXPECT_EQ(0u, o.word.line.rfind(c.line, 0)) << c.file << ": " << o.word.line;
        EXPECT_EQ(state, state_of(*session)) << c.file;
        EXPECT_EQ(title, session->title()) << c.file;
        EXPECT_EQ("", session->program_name()) << c.file;
        EXPECT_FALSE(session->following_load()) << c.file;
    }
    EXPECT_EQ(screen, session->screen_text());
}

// A tape the machine never reads (a ROM that halts) plays to its end and
// fails then, as does a recording our decoder finds no good program on,
// each with one outcome naming the file; the title names no program.
TEST_F(SessionTest, TapeThatLoadsNothingFailsOnceItHasPlayed)
{
    Bytes halt(vz_rom_size, 0);
    halt[0] = 0xF3; // di
    halt[1] = 0x76; // halt
    write_file("halt.rom", halt);
    write_file("game.vz", tape_test::vz_bytes(tape_test::counting_program()));
    tape_test::Recording flipped;
    flipped.flip_byte = 20;
    write_file("bad.wav", tape_test::record({tape_test::counting_program()}, flipped));

    ASSERT_TRUE(session->read_rom_file("halt.rom").ok());
    session->power_on(session->user_rom());
    EXPECT_EQ(session->user_rom(), session->rom_in_use());
    Outcome o = session->load("game.vz", LoadStart::now);
    ASSERT_TRUE(o.ok()) << o.word.line;
    ASSERT_TRUE(run_until([&] { return !session->hurrying(); }));
    o = session->follow_load();
    EXPECT_EQ(Verdict::failed, o.verdict);
    EXPECT_EQ("NOTHING LOADED FROM game.vz", o.word.band);
    EXPECT_EQ("game.vz: the tape played to its end but the machine never read it: nothing loaded", o.word.line);
    EXPECT_EQ("Tallix", session->title());
    // Told once: the load is no longer followed.
    EXPECT_TRUE(session->follow_load().word.empty());

    session->power_on(Session::builtin_rom(false));
    boot();
    o = load_and_play("bad.wav");
    EXPECT_EQ(Verdict::failed, o.verdict);
    EXPECT_EQ("NOTHING LOADED FROM bad.wav", o.word.band);
    EXPECT_EQ(0u, o.word.line.rfind("bad.wav: nothing loaded: \"HELLO\": checksum wrong at byte ", 0)) << o.word.line;
    EXPECT_EQ("Tallix", session->title());

    // A file that is no ROM image leaves the shelf as it was.
    write_file("short.rom", Bytes(100, 0));
    o = session->read_rom_file("short.rom");
    EXPECT_EQ(Verdict::refused, o.verdict);
    EXPECT_EQ("short.rom: not a ROM image: it must be exactly 16384 bytes", o.word.line);
    EXPECT_EQ(halt[1], session->user_rom()[1]);
}

// The machine's own CLOAD "NAME" finds NAME.VZ in the current folder, round
// trip: CSAVE writes the file, NEW forgets the program, CLOAD of the same
// name plays the file to the loader that hunts for it (nothing is typed) and
// the program comes back; a nameless CSAVE's 001.VZ comes back under the
// name asked for. A name with no file, or none asked for, keeps the machine
// waiting and tells nothing; a file of the name that holds another program,
// or no program, is told once and not played.
TEST_F(SessionTest, TheMachinesCloadOfANameFindsItsFileInTheFolder)
{
    boot();
    std::vector<Outcome> told;
    const auto answering = [&](int n) {
        for (int i = 0; i < n; ++i) {
            session->run_frame(host, nullptr);
            Outcome o = session->answer_tape_loader();
            if (!o.notes.empty() || !o.word.empty()) told.push_back(std::move(o));
        }
    };
    // Types `text` and runs until it is typed and a tape it found has played.
    const auto cload = [&](const std::string& text) {
        told.clear();
        ASSERT_TRUE(emu_vkey_type(session->machine(), text.data(), text.size()));
        for (int i = 0; i < 5000 && (session->hurrying() || i < 50); ++i) answering(1);
    };
    const auto escape = [&] {
        session->machine().board.key_matrix[8] = hostkey::escape;
        frames(5);
        session->machine().board.key_matrix[8] = 0;
        frames(5);
    };
    type("10 PRINT 6*7\n");
    type("CSAVE \"HELLO\"\n");
    ASSERT_TRUE(run_until([] { return fs::exists("HELLO.VZ"); }));
    frames(50);
    type("NEW\n");
    cload("CLOAD \"HELLO\"\n");
    ASSERT_EQ(told.size(), 1u) << session->screen_text();
    EXPECT_EQ("PLAYING HELLO.VZ", told[0].word.band);
    EXPECT_EQ("the machine asks for \"HELLO\": playing HELLO.VZ from " + fs::current_path().string(),
              told[0].word.line);
    EXPECT_TRUE(told[0].notes.empty());
    EXPECT_TRUE(has_line("FOUND HELLO")) << session->screen_text();
    EXPECT_EQ("HELLO", session->program_name());
    EXPECT_TRUE(session->follow_load().ok());
    type("RUN\n");
    EXPECT_TRUE(has_line(" 42")) << session->screen_text();

    type("CSAVE\n");
    ASSERT_TRUE(run_until([] { return fs::exists("001.VZ"); }));
    frames(50);
    type("NEW\n");
    cload("CLOAD \"001\"\n");
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ("PLAYING 001.VZ", told[0].word.band);
    EXPECT_TRUE(has_line("FOUND 001")) << session->screen_text();
    EXPECT_EQ("001", session->program_name());
    EXPECT_TRUE(session->follow_load().ok());
    type("RUN\n");
    EXPECT_TRUE(has_line(" 42")) << session->screen_text();

    // Nothing to play: the machine waits on, and nothing is said.
    for (const char* line : {"CLOAD \"NOPE\"\n", "CLOAD\n", "CRUN\n"}) {
        cload(line);
        answering(200);
        EXPECT_TRUE(told.empty()) << line << told.front().word.line;
        EXPECT_FALSE(session->following_load()) << line;
        char wanted[18];
        EXPECT_TRUE(emu_tape_wanted(session->machine(), wanted)) << line;
        escape();
    }

    // A file of the name holding another program, or none: told once each
    // time the hunt begins, not played.
    fs::copy_file("HELLO.VZ", "OTHER.VZ");
    write_file("BROKEN.VZ", {'V', 'Z', 'F', '0'});
    struct Case {
        const char* line;
        const char* band;
        const char* told;
    };
    const Case cases[] = {
        {"CLOAD \"OTHER\"\n", "OTHER.VZ HOLDS HELLO", "OTHER.VZ: holds the program \"HELLO\", not \"OTHER\": not played"},
        {"VERIFY \"BROKEN\"\n", "NOT A VZ PROGRAM: BROKEN.VZ", "BROKEN.VZ: not loaded: not a .VZ program file"},
    };
    for (const Case& c : cases) {
        cload(c.line);
        answering(200);
        ASSERT_EQ(told.size(), 1u) << c.line;
        EXPECT_TRUE(told[0].ok());
        ASSERT_EQ(told[0].notes.size(), 1u) << c.line;
        EXPECT_EQ(c.band, told[0].notes[0].band);
        EXPECT_EQ(0u, told[0].notes[0].line.rfind(c.told, 0)) << told[0].notes[0].line;
        EXPECT_FALSE(session->following_load());
        EXPECT_FALSE(session->machine().tape.start_tick != 0) << c.line;
        escape();
    }
}

// F2's snapshots: TALLIX-1.vzs before any program is loaded, then named
// after the program; restoring the last one brings back its screen, and one
// taken while a tape plays follows the tape again, title and all.
TEST_F(SessionTest, SnapshotsSaveAndRestoreRoundTrip)
{
    boot();
    type("PRINT 3\n");
    Outcome o = session->save_next_snapshot();
    ASSERT_TRUE(o.ok()) << o.word.line;
    EXPECT_EQ("SNAPSHOT TALLIX-1.VZS SAVED", o.word.band);
    EXPECT_EQ("SNAPSHOT TALLIX-1.vzs SAVED in " + fs::current_path().string(), o.word.line);
    EXPECT_EQ((fs::current_path() / "TALLIX-1.vzs").string(), session->last_snapshot());
    const std::string saved_screen = session->screen_text();
    const std::vector<uint8_t> saved_state = state_of(*session);
    EXPECT_EQ("SNAPSHOT TALLIX-2.VZS SAVED", session->save_next_snapshot().word.band);

    type("PRINT 4\n");
    ASSERT_NE(saved_screen, session->screen_text());
    o = session->restore_snapshot((fs::current_path() / "TALLIX-1.vzs").string());
    ASSERT_TRUE(o.ok()) << o.word.line;
    EXPECT_EQ("RESTORED TALLIX-1.VZS", o.word.band);
    EXPECT_EQ(saved_screen, session->screen_text());
    EXPECT_EQ(saved_state, state_of(*session));
    // It runs on from there.
    type("PRINT 8\n");
    EXPECT_EQ(" 8", screen_line(7)) << session->screen_text();

    // Saved while HELLO's tape plays: named after it, and restored into a
    // machine reset meanwhile, the tape is followed again.
    write_file("hello.vz", tape_test::vz_bytes(tape_test::counting_program()));
    ASSERT_TRUE(session->load("hello.vz", LoadStart::reset_if_busy).ok());
    ASSERT_TRUE(run_until([&] { return session->machine().tape.progress >= 20; }));
    o = session->save_next_snapshot();
    EXPECT_EQ("SNAPSHOT HELLO-1.VZS SAVED", o.word.band);
    session->reset();
    EXPECT_FALSE(session->following_load());
    EXPECT_EQ("Tallix", session->title());
    o = session->restore_snapshot(session->last_snapshot());
    ASSERT_TRUE(o.ok()) << o.word.line;
    EXPECT_TRUE(session->following_load());
    EXPECT_EQ("HELLO", session->program_name());
    EXPECT_EQ(0u, session->title().rfind("Tallix \u2014 HELLO (BASIC) loading ", 0)) << session->title();
    ASSERT_TRUE(run_until([&] { return !emu_tape_in_play(session->machine()) && !session->hurrying(); }));
    EXPECT_TRUE(session->follow_load().ok());
    EXPECT_EQ(hello_loaded_title(), session->title());

    // Every name taken: nothing saved, and the band says why.
    for (int i = 1; i <= 9999; ++i) write_file("HELLO-" + std::to_string(i) + ".vzs", {});
    o = session->save_next_snapshot();
    EXPECT_EQ(Verdict::failed, o.verdict);
    EXPECT_EQ("NO SNAPSHOT SAVED: NO FREE NAME", o.word.band);
    EXPECT_EQ("no snapshot saved: HELLO-1.vzs to HELLO-9999.vzs are all taken in " + fs::current_path().string(),
              o.word.line);
}

// Given a folder (the window's), the session keeps the machine there before
// a reset, the user's or a drop's on a busy machine, and when asked, once
// something has reached it since power-on, a reset or a restore; restored,
// it runs on from there. The runner's session, given none, keeps nothing; a
// folder that cannot be made leaves the reset done and says why.
TEST_F(SessionTest, KeepsTheMachineForAResumeOnceSomethingReachedIt)
{
    boot();
    type("10 PRINT 7\n");
    Outcome o = session->reset();
    EXPECT_TRUE(o.ok());
    EXPECT_EQ("RESET", o.word.band);
    EXPECT_TRUE(fs::is_empty(dir));

    const std::string folder = (dir / "state" / "tallix").string();
    session->keep_for_resume_in(folder);
    boot();
    // SHIFT and CTRL held alone, for a command key, are no use of the machine.
    VzContext& board = session->machine().board;
    board.key_matrix[1] = board.key_matrix[2] = 0x04;
    frames(5);
    board.key_matrix[1] = board.key_matrix[2] = 0;
    EXPECT_FALSE(session->worth_keeping());
    EXPECT_TRUE(session->keep_for_resume().word.empty());
    EXPECT_EQ("RESET", session->reset().word.band);
    EXPECT_FALSE(fs::exists(folder));

    boot();
    type("10 PRINT 7\n");
    EXPECT_TRUE(session->worth_keeping());
    o = session->reset();
    EXPECT_TRUE(o.ok()) << o.word.line;
    EXPECT_EQ("RESET - F9 UNDOES IT", o.word.band);
    EXPECT_EQ("", o.word.line);
    ASSERT_EQ(1u, kept_resume_snapshots(folder).size());
    EXPECT_FALSE(session->worth_keeping());

    boot();
    o = session->restore_snapshot(newest_resume_snapshot(folder));
    ASSERT_TRUE(o.ok()) << o.word.line;
    EXPECT_FALSE(session->worth_keeping()) << "the machine is as its snapshot holds it";
    EXPECT_TRUE(session->keep_for_resume().word.empty());
    type("RUN\n");
    EXPECT_EQ(" 7", screen_line(5)) << session->screen_text();

    // A drop on a running program resets the machine: kept first. One at
    // the prompt resets nothing and keeps nothing.
    write_file("hello.vz", tape_test::vz_bytes(tape_test::counting_program()));
    type("10 GOTO 10\nRUN\n");
    ASSERT_FALSE(emu_at_command_prompt(session->machine()));
    const std::string running = session->screen_text();
    o = load_and_play("hello.vz");
    ASSERT_TRUE(o.ok()) << o.word.line;
    ASSERT_EQ(2u, kept_resume_snapshots(folder).size());
    ASSERT_TRUE(session->load("hello.vz", LoadStart::reset_if_busy).ok());
    EXPECT_EQ(2u, kept_resume_snapshots(folder).size());
    o = session->restore_snapshot(newest_resume_snapshot(folder));
    ASSERT_TRUE(o.ok()) << o.word.line;
    EXPECT_EQ(running, session->screen_text());
    frames(10);
    EXPECT_FALSE(emu_at_command_prompt(session->machine())) << "GOTO 10 runs on";

    // Asked again and again: the last five stay.
    for (int i = 0; i < 6; ++i) {
        type("PRINT " + std::to_string(i) + "\n");
        o = session->keep_for_resume();
        EXPECT_TRUE(o.ok()) << o.word.line;
        EXPECT_EQ("kept the machine as " + newest_resume_snapshot(folder), o.word.line);
    }
    EXPECT_EQ(5u, kept_resume_snapshots(folder).size());

    write_file("file", {});
    session->keep_for_resume_in((dir / "file" / "tallix").string());
    type("PRINT 1\n");
    o = session->reset();
    EXPECT_TRUE(o.ok());
    EXPECT_EQ("RESET - NOT KEPT FOR F9", o.word.band);
    EXPECT_EQ(0u, o.word.line.rfind("reset; the machine was not kept for F9 and --resume: cannot make the folder ", 0))
        << o.word.line;
    boot();
    EXPECT_EQ("", screen_line(3)) << "reset all the same";
}

// While a tape loads the title names the program, its type and how far it
// has got, never going back; once it has loaded, its addresses; after a
// reset, nothing.
TEST_F(SessionTest, TitleFollowsATapeWhileItLoads)
{
    EXPECT_EQ("Tallix", session->title());
    write_file("hello.vz", tape_test::vz_bytes(tape_test::counting_program()));
    boot();
    ASSERT_TRUE(session->load("hello.vz", LoadStart::reset_if_busy).ok());
    // The progress of each frame's title while the load is followed.
    const std::string loading = "Tallix \u2014 HELLO (BASIC) loading ";
    std::vector<int> seen;
    for (int i = 0; i < 10000 && session->following_load(); ++i) {
        const std::string title = session->title();
        if (title.rfind(loading, 0) == 0) {
            const int progress = std::stoi(title.substr(loading.size()));
            if (seen.empty() || progress != seen.back()) seen.push_back(progress);
        }
        session->run_frame(host, nullptr);
        EXPECT_TRUE(session->follow_load().ok());
    }
    ASSERT_GE(seen.size(), 5u);
    std::string all;
    for (int p : seen) all += std::to_string(p) + " ";
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end())) << all;
    EXPECT_LT(seen.back(), 100);
    EXPECT_FALSE(session->following_load()) << session->title();
    EXPECT_EQ(hello_loaded_title(), session->title());
    session->reset();
    EXPECT_EQ("Tallix", session->title());
}

// The text screen: 16 lines of 32 characters, as the runner writes it and
// the status file shows it; inverse letters in lower case, blocks as '#'.
TEST_F(SessionTest, ScreenTextIsTheSixteenRowsOfTheScreen)
{
    boot();
    type("PRINT 12-5\n");
    const std::string text = session->screen_text();
    ASSERT_EQ(16u * 33u, text.size());
    for (int row = 0; row < 16; ++row) EXPECT_EQ('\n', text[static_cast<size_t>(33 * row + 32)]) << row;
    EXPECT_EQ("PRINT 12-5", screen_line(3));
    EXPECT_EQ(" 7", screen_line(4));
    EXPECT_EQ("READY", screen_line(5));

    struct Code {
        uint8_t code;
        char shown;
    };
    const Code codes[] = {{0x48, 'H'}, {0x08, 'h'}, {0x41, 'A'}, {0x71, '1'}, {0x31, '1'}, {0x8F, '#'},
                          {0xFF, '#'}, {0x5E, '^'}, {0x5F, '_'}, {0x40, '@'}, {0x60, ' '}, {0x1E, '^'}};
    for (const Code& c : codes) EXPECT_EQ(c.shown, screen_text_char(c.code)) << int(c.code);
}

// With the disk drives fitted the machine powers on with the controller and
// the built-in DOS, whose commands reach a disk put in through the
// controller's own call; a snapshot keeps it all; without them BASIC starts
// alone again.
TEST_F(SessionTest, DiskDrivesComeWithTheBuiltInDos)
{
    EXPECT_FALSE(session->disk_drives_fitted());
    session->fit_disk_drives(true);
    session->power_on(Session::builtin_rom(false));
    boot();
    EXPECT_EQ("TALLIX DOS 1.0", screen_line(2));
    DiskFsFile file;
    file.type = 'T';
    file.name = "HELLO";
    file.start = 0x7AE9;
    file.bytes.assign(300, 0);
    std::vector<uint8_t> image;
    std::string error;
    ASSERT_TRUE(disk_fs_build({file}, image, error)) << error;
    ASSERT_TRUE(disk_insert_image(session->machine(), 0, image.data(), image.size(), false, error)) << error;
    type("DIR\n");
    EXPECT_TRUE(run_until([&] { return has_line("T:HELLO"); })) << session->screen_text();
    ASSERT_TRUE(session->save_snapshot((dir / "dos.vzs").string()).ok());
    type("CLS\n");
    ASSERT_TRUE(session->restore_snapshot((dir / "dos.vzs").string()).ok());
    EXPECT_TRUE(has_line("T:HELLO"));
    type("STATUS\n");
    EXPECT_TRUE(run_until([&] { return has_line("621 SECTORS FREE"); })) << session->screen_text();

    session->fit_disk_drives(false);
    session->power_on(Session::builtin_rom(true));
    boot();
    EXPECT_EQ("READY", screen_line(2));
    EXPECT_FALSE(disk_status(session->machine()).fitted);
}

// A text typed through the session goes in as the machine's capitals. A
// paste is told apart while it is typed (the window runs it at full speed)
// and not once it is done; a text while another is being typed is ignored,
// and a load types its CLOAD in place of a paste, at the tape's pace.
TEST_F(SessionTest, TypedTextGoesInAndAPasteIsToldApart)
{
    boot();
    ASSERT_TRUE(session->type("print 12-5\n", TypedBy::paste).ok());
    EXPECT_TRUE(session->typing_paste());
    const Outcome ignored = session->type("print 1\n", TypedBy::paste);
    EXPECT_TRUE(ignored.ok() && ignored.notes.empty() && ignored.word.empty());
    ASSERT_TRUE(run_until([&] { return !session->hurrying(); }));
    EXPECT_FALSE(session->typing_paste());
    frames(20);
    EXPECT_EQ("PRINT 12-5", screen_line(3));
    EXPECT_EQ(" 7", screen_line(4));

    ASSERT_TRUE(session->type("print 2\n", TypedBy::runner).ok());
    EXPECT_FALSE(session->typing_paste()) << "the runner's text is no paste";
    ASSERT_TRUE(run_until([&] { return !session->hurrying(); }));

    write_file("hello.vz", tape_test::vz_bytes(tape_test::counting_program()));
    ASSERT_TRUE(session->type("print 3\n", TypedBy::paste).ok());
    ASSERT_TRUE(session->load("hello.vz", LoadStart::now).ok());
    EXPECT_TRUE(emu_vkey_busy(session->machine()));
    EXPECT_FALSE(session->typing_paste()) << "CLOAD is no paste";
}

// A frame hands the speaker's samples to the sink, every one of them up to
// the machine's clock.
TEST_F(SessionTest, FrameHandsTheSpeakersSamplesToTheSink)
{
    boot();
    const uint64_t from = session->machine().clock.ticks;
    speaker_start(from);
    CountingSink sink;
    for (int i = 0; i < 10; ++i) session->run_frame(host, &sink);
    const uint64_t to = session->machine().clock.ticks;
    EXPECT_EQ(speaker_samples_before(to) - speaker_samples_before(from), sink.taken);
    speaker_stop();
}

// A frame allocates nothing, with everything the machine does in a frame
// going on: a recording playing as the tape, CLOAD being typed, the speaker
// sounding and its samples taken.
TEST_F(SessionTest, FrameAllocatesNothing)
{
    write_file("tape.wav", tape_test::record({tape_test::counting_program()}, tape_test::Recording{}));
    boot();
    ASSERT_TRUE(session->load("tape.wav", LoadStart::now).ok());
    speaker_start(session->machine().clock.ticks);
    CountingSink sink;
    counting_allocations = true;
    for (int i = 0; i < 100; ++i) session->run_frame(host, &sink);
    counting_allocations = false;
    speaker_stop();
    EXPECT_EQ(0u, allocations.load());
    EXPECT_GT(sink.taken, 0u);
    EXPECT_TRUE(session->hurrying());
}

// The tape recorder fills room it made when the recording started: a frame
// allocates nothing however often the cassette output changes (here through
// the leader a CSAVE sends). The recording, named after no program, holds
// the program the save wrote.
TEST_F(SessionTest, RecordingTheTapeAllocatesNothingInAFrame)
{
    boot();
    type("10 PRINT 1\n");
    const Outcome started = session->record_tape_to_new_file(host);
    ASSERT_TRUE(started.ok());
    EXPECT_EQ("RECORDING TAPE TO 001.WAV", started.word.band);
    const char csave[] = "CSAVE\"X\"\n";
    ASSERT_TRUE(emu_vkey_type(session->machine(), csave, sizeof csave - 1));
    ASSERT_TRUE(run_until([&] { return !session->hurrying(); }));
    counting_allocations = true;
    for (int i = 0; i < 40; ++i) session->run_frame(host, nullptr);
    counting_allocations = false;
    EXPECT_EQ(0u, allocations.load());
    ASSERT_TRUE(run_until([&] { return fs::exists("X.VZ") && emu_at_command_prompt(session->machine()); }));
    const Outcome stopped = session->stop_tape_recording(host);
    EXPECT_TRUE(stopped.ok());
    EXPECT_EQ("TAPE RECORDED: 001.WAV", stopped.word.band);
    RecordingFile rec;
    std::string error;
    ASSERT_TRUE(read_recording_file("001.WAV", rec, error)) << error;
    ASSERT_NE(nullptr, rec.scan.first_good()) << rec.scan.problem;
    EXPECT_STREQ("X", rec.scan.first_good()->name);
}

} // namespace
