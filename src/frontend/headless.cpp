// The headless runner, `tallix --headless`: runs the machine without a window
// and carries out its options in the order given, so users, tests and CI can
// script it: choose a ROM, run frames, type text, load a program, put disks
// in the drives and take them out, and dump the screen as a picture or as
// text, the speaker and the cassette output as WAV
// files, the printer's output as a text file and an instruction trace. Each step is a call to the
// session (session.h) the window runs too; what it tells and the status the
// runner ends with come from the step's outcome.
#include "headless.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "disk_controller.h"
#include "host_files.h"
#include "memory_fill_option.h"
#include "outcome.h"
#include "screenshot_file.h"
#include "session.h"
#include "sound_recording.h"
#include "vz_machine.h"
#include "z80_disasm.h"

namespace {

const char usage_text[] =
    "usage: tallix --headless [step...]\n"
    "steps, carried out in order:\n"
    "  --rom FILE            use this 16,384-byte ROM image (restarts the machine)\n"
    "  --basic-speed SPEED   the built-in BASIC at the machine's own speed (machine,\n"
    "                        the default) or without holding back (fast); restarts\n"
    "                        the machine\n"
    "  --ram-fill FILL       what RAM and video memory hold at power-on instead of\n"
    "                        zeros: a byte (0-255 or 0x00-0xFF), random or\n"
    "                        random:SEED; restarts the machine\n"
    "  --frames N            run N frames (50 a second)\n"
    "  --type TEXT           type TEXT (\\n is RETURN; letters as capitals) and run\n"
    "                        until it is typed and BASIC has carried out its last\n"
    "                        line (a CLOAD \"NAME\": until the NAME.VZ it found has\n"
    "                        loaded)\n"
    "  --press KEY           hold a host key for a moment: BREAK (Escape), RUBOUT\n"
    "                        (Backspace), the first joystick's UP, DOWN, LEFT,\n"
    "                        RIGHT, FIRE and BUTTON (its second button), the\n"
    "                        second's UP2, DOWN2, LEFT2, RIGHT2, FIRE2, BUTTON2\n"
    "  --load FILE           load a .VZ file, play a tape recording (.wav, .flac,\n"
    "                        .ogg, .mp3), restore a .vzs snapshot or put a .dsk\n"
    "                        disk image into drive 1 as a drop does, and run\n"
    "                        until it has loaded\n"
    "  --dos-rom FILE        fit the disk drive with this 8,192-byte DOS ROM image\n"
    "                        at 0x4000-0x5FFF (restarts the machine)\n"
    "  --disk N FILE         put the .DSK disk image FILE into drive N (1 or 2); a\n"
    "                        machine without the disk drive restarts with it. What\n"
    "                        the machine writes on the disk goes back to FILE a\n"
    "                        second after the drive stops writing, at --eject and\n"
    "                        at the end of the run; a read-only FILE goes in\n"
    "                        write-protected\n"
    "  --eject N             take the disk out of drive N, written back first\n"
    "  --screenshot FILE.png write the 256x192 picture\n"
    "  --screen-text FILE    write the text screen as 16 lines ('-' = standard output)\n"
    "  --sound FILE.wav      record the speaker from here on (96,000 samples a\n"
    "                        second, 16-bit mono)\n"
    "  --record-tape FILE.wav  record what the machine sends to the cassette (CSAVE)\n"
    "                        from here on, as a WAV file a real machine loads;\n"
    "                        written at --stop-tape-recording, at the next\n"
    "                        --record-tape or at the end of the run\n"
    "  --stop-tape-recording stop recording the cassette and write the file\n"
    "  --printer FILE        append what the machine prints to FILE from here on\n"
    "  --trace FILE          write every executed instruction from here on\n"
    "  --save-state FILE     save the whole machine as a snapshot (.vzs)\n"
    "  --load-state FILE     restore a snapshot: the machine goes on from there (its\n"
    "                        ROM must be the built-in one or one given with --rom)\n";

// A step's trouble, told in one line; its outcome decides the status.
Outcome trouble(Verdict verdict, const std::string& line)
{
    return verdict == Verdict::refused ? Outcome::refused("", line) : Outcome::failed("", line);
}

// --- trace ---------------------------------------------------------------

// Reads what the processor would fetch, without the bus's side effects: the
// selected video bank in the video window, the image elsewhere.
uint8_t trace_peek(uint16_t address, const void* context)
{
    const VzContext& b = static_cast<const VzMachine*>(context)->board;
    if (address >= 0x7000 && address < 0x7800)
        return b.video_ram[vz_video_bank_size * (b.video_bank & 3) + (address & 0x7FF)];
    return b.memory[address];
}

// The runner's host: files and the printer from the session's host, the
// printer's output appended to the file --printer names, and the trace.
class HeadlessHost final : public SessionHost {
public:
    bool tracing() override { return trace_file_ != nullptr; }
    void trace(const VzMachine& m, uint16_t pc) override
    {
        DecodedInstruction d{};
        const int length = IF_ID(d, pc, trace_peek, &m);
        char text[DISASM_TEXT_SIZE];
        DisassembleInstruction(d, text);
        char bytes[3 * 8 + 1];
        int used = 0;
        for (int i = 0; i < length && i < 8; ++i)
            used += std::snprintf(bytes + used, sizeof bytes - static_cast<size_t>(used), i ? " %02X" : "%02X",
                                  trace_peek(static_cast<uint16_t>(pc + i), &m));
        std::fprintf(trace_file_, "%04X  %-11s  %s\n", pc, bytes, text);
    }

    // Every instruction from here on goes to `path`, after the earlier
    // trace file has been finished.
    Outcome start_trace(const std::string& path)
    {
        if (!stop_trace()) return trouble(Verdict::failed, "cannot finish the earlier trace file");
        trace_file_ = std::fopen(path.c_str(), "w");
        if (!trace_file_) return trouble(Verdict::failed, path + ": cannot write the trace: " + std::strerror(errno));
        return Outcome::done();
    }

    bool stop_trace()
    {
        if (!trace_file_) return true;
        const bool written = std::ferror(trace_file_) == 0;
        const bool ok = std::fclose(trace_file_) == 0 && written;
        trace_file_ = nullptr;
        return ok;
    }

    // Sends what is printed from here on to `path`, after what was printed
    // before has gone to the earlier file. The file is created now, so a
    // place that cannot be written is found at once.
    Outcome start_printer(const std::string& path)
    {
        printer.flush();
        std::FILE* f = std::fopen(path.c_str(), "ab");
        if (!f)
            return trouble(Verdict::failed,
                           "cannot write the printer's output to " + path + ": " + std::strerror(errno));
        std::fclose(f);
        printer.set_path(path, false);
        return Outcome::done();
    }

private:
    std::FILE* trace_file_ = nullptr;
};

// --- steps ---------------------------------------------------------------

struct Step {
    std::string option;
    std::string value;
    std::string file; // a step's second value: --disk N FILE
};

bool needs_value(const std::string& o)
{
    return o == "--rom" || o == "--basic-speed" || o == "--ram-fill" || o == "--frames" || o == "--type" ||
           o == "--press" || o == "--load" || o == "--screenshot" || o == "--screen-text" || o == "--sound" ||
           o == "--printer" || o == "--trace" || o == "--save-state" || o == "--load-state" || o == "--record-tape" ||
           o == "--dos-rom" || o == "--eject";
}

// Steps with a drive's number and a file.
bool needs_drive_and_file(const std::string& o) { return o == "--disk"; }

bool takes_no_value(const std::string& o) { return o == "--stop-tape-recording"; }

bool parse_count(const std::string& s, uint64_t& n)
{
    if (s.empty() || s.size() > 9) return false;
    n = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + static_cast<uint64_t>(c - '0');
    }
    return true;
}

// Frames the runner gives BASIC to carry out the line a --type text ends
// with, at the most: a second, not counting the frames the DOS spends at
// work with a drive's motor running (a SAVE takes seconds, an INIT
// minutes), up to ten minutes of the machine's time. A program of the
// user's own that keeps the disk turning runs outside the DOS's ROM, and
// gets the second.
constexpr int line_settle_frames = 50;
constexpr int disk_work_frames = 10 * 60 * 50;

bool dos_at_work(const VzMachine& m)
{
    const uint16_t pc = m.board.cpu.pc;
    if (pc < disk_rom_at || pc >= disk_rom_at + disk_rom_size) return false;
    const DiskStatus d = disk_status(m);
    for (const DiskDriveStatus& drive : d.drive)
        if (d.fitted && drive.motor) return true;
    return false;
}

// Whether a file's name ends in .wav, in any case.
bool ends_with_wav(const std::string& name)
{
    if (name.size() < 5) return false;
    std::string tail = name.substr(name.size() - 4);
    for (char& c : tail) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return tail == ".wav";
}

// "\n" in a --type text is RETURN and "\\" a backslash; every other character
// is typed as it is.
std::string unescape_typed(const std::string& s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size() && (s[i + 1] == 'n' || s[i + 1] == '\\')) {
            out += s[i + 1] == 'n' ? '\n' : '\\';
            ++i;
        } else {
            out += s[i];
        }
    }
    return out;
}

// Host keys a script can press: the ones that stand for key pairs (BREAK is
// CTRL with minus, RUBOUT is CTRL with M) and the two joysticks' lines.
struct PressableKey {
    const char* name;
    int row; // of key_matrix
    uint8_t bit;
};
constexpr PressableKey pressable_keys[] = {
    {"BREAK", stick1_row, hostkey::escape}, {"RUBOUT", stick1_row, hostkey::backspace},
    {"UP", stick1_row, stick::up},          {"DOWN", stick1_row, stick::down},
    {"LEFT", stick1_row, stick::left},      {"RIGHT", stick1_row, stick::right},
    {"FIRE", stick1_row, stick::fire},      {"BUTTON", stick1_row, stick::second},
    {"UP2", stick2_row, stick::up},         {"DOWN2", stick2_row, stick::down},
    {"LEFT2", stick2_row, stick::left},     {"RIGHT2", stick2_row, stick::right},
    {"FIRE2", stick2_row, stick::fire},     {"BUTTON2", stick2_row, stick::second},
};

const PressableKey* find_pressable_key(const std::string& name)
{
    for (const PressableKey& k : pressable_keys)
        if (name == k.name) return &k;
    return nullptr;
}

// The runner: its session, host and recording, and the steps on them.
class Runner {
public:
    Outcome run(const Step& s);
    // Outputs started by the steps are finished whatever happened, so a
    // failed step loses nothing recorded before it.
    Outcome finish();

private:
    void frames(uint64_t n)
    {
        for (uint64_t i = 0; i < n; ++i) frame();
    }
    // A frame, then the file a CLOAD "NAME" asks for played when the loader
    // hunts for it; what was amiss with a file of that name is told.
    void frame()
    {
        session_.run_frame(host_, recording_.on() ? &recording_ : nullptr);
        tell_trouble(session_.answer_tape_loader());
        tell_trouble(session_.settle_disks());
    }
    Outcome type(const std::string& raw);
    void press(const PressableKey& key);
    Outcome load(const std::string& path);
    Outcome screen_text(const std::string& path);

    Session session_;
    HeadlessHost host_;
    SoundRecording recording_;
};

Outcome Runner::run(const Step& s)
{
    const std::string& v = s.value;
    VzMachine& m = session_.machine();
    if (s.option == "--rom") {
        Outcome o = session_.read_rom_file(v);
        if (o.ok()) session_.power_on(session_.user_rom());
        return o;
    }
    if (s.option == "--dos-rom") {
        Outcome o = session_.read_dos_rom_file(v);
        if (o.ok()) session_.power_on(session_.rom_in_use());
        return o;
    }
    if (s.option == "--disk") return session_.insert_disk(s.file, v == "2" ? 1 : 0);
    if (s.option == "--eject") return session_.eject_disk(v == "2" ? 1 : 0);
    if (s.option == "--basic-speed") {
        session_.power_on(Session::builtin_rom(v == "fast"));
    } else if (s.option == "--ram-fill") {
        MemoryFill fill;
        parse_memory_fill(v, fill);
        session_.set_memory_fill(fill);
        session_.power_on(session_.rom_in_use());
    } else if (s.option == "--frames") {
        uint64_t n = 0;
        parse_count(v, n);
        frames(n);
    } else if (s.option == "--type") {
        return type(v);
    } else if (s.option == "--press") {
        press(*find_pressable_key(v));
    } else if (s.option == "--load") {
        return load(v);
    } else if (s.option == "--screenshot") {
        return write_screenshot(m.board, v);
    } else if (s.option == "--screen-text") {
        return screen_text(v);
    } else if (s.option == "--sound") {
        return recording_.start(v, m.clock.ticks);
    } else if (s.option == "--record-tape") {
        return session_.record_tape(host_, v);
    } else if (s.option == "--stop-tape-recording") {
        return session_.stop_tape_recording(host_);
    } else if (s.option == "--printer") {
        return host_.start_printer(v);
    } else if (s.option == "--save-state") {
        return session_.save_snapshot(v);
    } else if (s.option == "--load-state") {
        return session_.restore_snapshot(v);
    } else if (s.option == "--trace") {
        return host_.start_trace(v);
    }
    return Outcome::done();
}

Outcome Runner::type(const std::string& raw)
{
    VzMachine& m = session_.machine();
    // A drop's CLOAD may still be in the engine; it finishes first.
    while (emu_vkey_busy(m)) frame();
    const std::string text = unescape_typed(raw);
    const Outcome typed = session_.type(text, TypedBy::runner);
    if (!typed.ok()) return typed;
    tell_trouble(typed);
    while (emu_vkey_busy(m)) frame();
    // The line the last RETURN entered is carried out before the next step:
    // until BASIC waits for a key again (READY, or an INPUT), or for a second
    // while it goes on running a program (the disk's work not counted). Of
    // another ROM nothing is known: it gets the time the engine holds a key
    // at the longest.
    if (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        const int most = m.prompt.known ? line_settle_frames : vkey_hold_limit_slices;
        for (int waited = 0, i = 0; waited < most && i < disk_work_frames && !emu_waiting_for_key(m.board, m.prompt);
             ++i) {
            frame();
            if (!dos_at_work(m)) ++waited;
        }
    }
    // A CLOAD "NAME" typed has found its file by now (the loader hunts as
    // soon as the line is entered): the step runs on until that tape has
    // played, and tells how it turned out, as --load does.
    if (!session_.following_load()) return Outcome::done();
    while (session_.hurrying()) frame();
    return session_.follow_load();
}

// Holds the key as long as the typing engine holds one at the least (as a
// person does), then lets go and gives the ROM the engine's longest hold to
// act on it.
void Runner::press(const PressableKey& key)
{
    uint8_t& row = session_.machine().board.key_matrix[key.row];
    row |= key.bit;
    frames(vkey_hold_slices);
    row &= static_cast<uint8_t>(~key.bit);
    frames(vkey_hold_limit_slices);
}

// Loads the file and runs until the tape has played and the load command is
// typed (the tape stops by itself once its last unit has passed, read or not).
Outcome Runner::load(const std::string& path)
{
    const Outcome started = session_.load(path, LoadStart::now);
    if (!started.ok()) return started;
    // What was amiss with the file is told before the tape plays.
    tell_trouble(started);
    while (session_.hurrying()) frame();
    return session_.follow_load();
}

Outcome Runner::screen_text(const std::string& path)
{
    const std::string text = session_.screen_text();
    if (path == "-") {
        std::fwrite(text.data(), 1, text.size(), stdout);
        if (std::fflush(stdout) != 0) return trouble(Verdict::failed, "cannot write the screen text to standard output");
        return Outcome::done();
    }
    std::string error;
    if (!write_file_replacing(path.c_str(), reinterpret_cast<const uint8_t*>(text.data()), text.size(), error))
        return trouble(Verdict::failed, error);
    return Outcome::done();
}

Outcome Runner::finish()
{
    Outcome o = recording_.finish();
    o.then(session_.stop_tape_recording(host_));
    // What the machine wrote on its disks goes back to their files.
    o.then(session_.save_disks());
    host_.printer.flush();
    if (host_.printer.ever_failed() && o.ok()) o.verdict = Verdict::failed;
    if (!host_.stop_trace()) o.then(trouble(Verdict::failed, "cannot finish the trace file"));
    return o;
}

// Reads the command line into steps, checking every value before any runs.
// `help` is set when --help comes first, `unknown` when an option the runner
// does not know does.
Outcome parse_steps(int argc, char** argv, std::vector<Step>& steps, bool& help, bool& unknown)
{
    for (int i = 0; i < argc; ++i) {
        const std::string o = argv[i];
        if (o == "--help" || o == "-h") {
            help = true;
            return Outcome::done();
        }
        if (takes_no_value(o)) {
            steps.push_back(Step{o, {}, {}});
            continue;
        }
        if (needs_drive_and_file(o)) {
            if (i + 2 >= argc) return trouble(Verdict::refused, o + " needs a drive (1 or 2) and a file");
            Step s{o, argv[i + 1], argv[i + 2]};
            i += 2;
            if (s.value != "1" && s.value != "2")
                return trouble(Verdict::refused, o + " needs drive 1 or 2, not '" + s.value + "'");
            steps.push_back(std::move(s));
            continue;
        }
        if (!needs_value(o)) {
            unknown = true;
            return trouble(Verdict::refused, "unknown option " + o);
        }
        if (i + 1 >= argc) return trouble(Verdict::refused, o + " needs a value");
        Step s{o, argv[++i], {}};
        uint64_t n = 0;
        if (o == "--frames" && !parse_count(s.value, n))
            return trouble(Verdict::refused, "--frames needs a whole number from 0 to 999999999, not '" + s.value + "'");
        if (o == "--basic-speed" && s.value != "machine" && s.value != "fast")
            return trouble(Verdict::refused, "--basic-speed needs machine or fast, not '" + s.value + "'");
        if (MemoryFill fill; o == "--ram-fill" && !parse_memory_fill(s.value, fill))
            return trouble(Verdict::refused,
                           "--ram-fill needs " + std::string(memory_fill_forms) + ", not '" + s.value + "'");
        if (o == "--record-tape" && !ends_with_wav(s.value))
            return trouble(Verdict::refused,
                           "--record-tape writes a WAV recording: name it FILE.wav, not '" + s.value + "'");
        if (o == "--eject" && s.value != "1" && s.value != "2")
            return trouble(Verdict::refused, "--eject needs drive 1 or 2, not '" + s.value + "'");
        if (o == "--press" && !find_pressable_key(s.value))
            return trouble(Verdict::refused, "--press needs BREAK, RUBOUT, UP, DOWN, LEFT, RIGHT, FIRE, BUTTON, UP2, "
                                             "DOWN2, LEFT2, RIGHT2, FIRE2 or BUTTON2, not '" + s.value + "'");
        steps.push_back(std::move(s));
    }
    return Outcome::done();
}

} // namespace

int headless_main(int argc, char** argv)
{
    std::vector<Step> steps;
    bool help = false, unknown = false;
    const Outcome parsed = parse_steps(argc, argv, steps, help, unknown);
    if (help) {
        std::fputs(usage_text, stdout);
        return exit_ok;
    }
    if (!parsed.ok()) {
        tell(parsed);
        // An option the runner does not know: what it does know follows.
        if (unknown) std::fputs(usage_text, stderr);
        return parsed.exit_status();
    }
    const auto runner = std::make_unique<Runner>();
    Outcome last;
    for (const Step& s : steps) {
        last = runner->run(s);
        tell_trouble(last);
        if (!last.ok()) break;
    }
    const Outcome end = runner->finish();
    tell_trouble(end);
    return last.ok() ? end.exit_status() : last.exit_status();
}
