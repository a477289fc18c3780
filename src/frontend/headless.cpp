// The headless runner, `tallix --headless`: runs the machine without a window
// and carries out its options in the order given, so users, tests and CI can
// script it: choose a ROM, run frames, type text, load a program, and dump the
// screen as a picture or as text, the speaker as a WAV file, the printer's
// output as a text file and an instruction trace.
#include "headless.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "display.h"
#include "host_files.h"
#include "memory_fill_option.h"
#include "printer_file.h"
#include "rom_prompt.h"
#include "snapshot_file.h"
#include "speaker.h"
#include "tallix_rom.h"
#include "user_message.h"
#include "vz.h"
#include "vz_machine.h"
#include "z80_disasm.h"

namespace {

constexpr int exit_ok = 0;
constexpr int exit_failed = 1; // a step could not finish or an output could not be written
constexpr int exit_usage = 2;  // bad command line or bad input file

// The volume the SDL program starts with; the recording holds exactly the
// samples it would queue.
constexpr int speaker_volume = 4;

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
    "  --type TEXT           type TEXT (\\n is RETURN) and run until it is typed\n"
    "  --press KEY           hold a host key for a moment: BREAK (Escape), RUBOUT\n"
    "                        (Backspace), the first joystick's UP, DOWN, LEFT,\n"
    "                        RIGHT, FIRE and BUTTON (its second button), the\n"
    "                        second's UP2, DOWN2, LEFT2, RIGHT2, FIRE2, BUTTON2\n"
    "  --load FILE           load a .VZ file or play a .wav tape recording as a drop\n"
    "                        does, and run until it has loaded\n"
    "  --screenshot FILE.png write the 256x192 picture\n"
    "  --screen-text FILE    write the text screen as 16 lines ('-' = standard output)\n"
    "  --sound FILE.wav      record the speaker from here on (96,000 samples a\n"
    "                        second, 16-bit mono)\n"
    "  --printer FILE        append what the machine prints to FILE from here on\n"
    "  --trace FILE          write every executed instruction from here on\n"
    "  --save-state FILE     save the whole machine as a snapshot (.vzs)\n"
    "  --load-state FILE     restore a snapshot: the machine goes on from there (its\n"
    "                        ROM must be the built-in one or one given with --rom)\n";

void report(const std::string& text) { std::fprintf(stderr, "tallix: %s\n", text.c_str()); }

// The machine the runner drives.
VzMachine machine;

// --- trace ---------------------------------------------------------------

std::FILE* trace_file;

// Reads what the processor would fetch, without the bus's side effects: the
// selected video bank in the video window, the image elsewhere.
uint8_t trace_peek(uint16_t address, const void* context)
{
    const VzContext& b = static_cast<const VzMachine*>(context)->board;
    if (address >= 0x7000 && address < 0x7800)
        return b.video_ram[vz_video_bank_size * (b.video_bank & 3) + (address & 0x7FF)];
    return b.memory[address];
}

void trace_instruction(const VzMachine& m, uint16_t pc)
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
    std::fprintf(trace_file, "%04X  %-11s  %s\n", pc, bytes, text);
}

bool stop_trace()
{
    if (!trace_file) return true;
    const bool written = std::ferror(trace_file) == 0;
    const bool ok = std::fclose(trace_file) == 0 && written;
    trace_file = nullptr;
    return ok;
}

// The runner's host: files from FileHost, the speaker's samples (the same
// the SDL program queues) kept while a recording is on, the printer's
// output appended to the file --printer names, and the trace.
class HeadlessHost final : public FileHost {
public:
    bool tracing() override { return trace_file != nullptr; }
    void trace(const VzMachine& m, uint16_t pc) override { trace_instruction(m, pc); }

    void printer_byte(uint8_t code) override { printer.put(code); }

    // Sends what is printed from here on to `path`, after what was printed
    // before has gone to the earlier file. The file is created now, so a
    // place that cannot be written is found at once.
    bool start_printer(const char* path)
    {
        printer.flush();
        std::FILE* f = std::fopen(path, "ab");
        if (!f) {
            report(std::string("cannot write the printer's output to ") + path + ": " + std::strerror(errno));
            return false;
        }
        std::fclose(f);
        printer.set_path(path, false);
        return true;
    }

    PrinterFile printer;

    // Keeps the samples the speaker made in the frame that just ran.
    void take_sound()
    {
        if (!recording_) return;
        int16_t block[4096];
        while (const size_t n = speaker_render(machine.clock.ticks, block, std::size(block), speaker_volume)) {
            // A WAV file counts its bytes in 32 bits: six hours of sound.
            const size_t room = wav_max_samples - samples_.size();
            samples_.insert(samples_.end(), block, block + (n < room ? n : room));
            cut_ = cut_ || n > room;
        }
    }

    // Starts a new recording, finishing any earlier one first. The speaker
    // starts at rest where it is: a level held from before is no click.
    bool start_recording(const char* path)
    {
        const bool ok = finish_recording();
        wav_path_ = path;
        samples_.clear();
        recording_ = true;
        speaker_start(machine.clock.ticks);
        return ok;
    }

    // Writes the recording, if one is on, as a 96 kHz mono 16-bit WAV file.
    bool finish_recording()
    {
        if (!recording_) return true;
        recording_ = false;
        speaker_stop();
        if (cut_) report(wav_path_ + ": the recording stops after six hours, as much as a WAV file holds");
        cut_ = false;
        std::vector<uint8_t> wav = make_wav(samples_);
        std::string error;
        if (!write_file_replacing(wav_path_.c_str(), wav.data(), wav.size(), error)) {
            report(error);
            return false;
        }
        return true;
    }

private:
    static void put32(std::vector<uint8_t>& out, uint32_t v)
    {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    static void put16(std::vector<uint8_t>& out, uint16_t v)
    {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    }

    static std::vector<uint8_t> make_wav(const std::vector<int16_t>& samples)
    {
        std::vector<uint8_t> out;
        out.reserve(44 + 2 * samples.size());
        const uint32_t data_size = static_cast<uint32_t>(2 * samples.size());
        out.insert(out.end(), {'R', 'I', 'F', 'F'});
        put32(out, 36 + data_size);
        out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
        put32(out, 16);
        put16(out, 1); // PCM
        put16(out, 1); // mono
        put32(out, speaker_sample_rate);     // the rate the speaker is made at
        put32(out, 2 * speaker_sample_rate); // bytes a second
        put16(out, 2);                       // bytes a frame
        put16(out, 16);                      // bits a sample
        out.insert(out.end(), {'d', 'a', 't', 'a'});
        put32(out, data_size);
        // 16-bit WAV samples are signed, little-endian.
        for (int16_t s : samples) put16(out, static_cast<uint16_t>(s));
        return out;
    }

    static constexpr size_t wav_max_samples = (0xFFFFFFFFu - 36) / 2;
    bool recording_ = false;
    bool cut_ = false;
    std::string wav_path_;
    std::vector<int16_t> samples_;
};

HeadlessHost host;

// --- machine -------------------------------------------------------------

uint8_t rom_image[vz_rom_size];
// The ROMs a snapshot can be restored under, and the one in use.
RomShelf& rom_shelf()
{
    static RomShelf shelf;
    return shelf;
}
// The file the last load came from: a snapshot taken while its tape plays
// keeps the name for the window's title.
std::string tape_file;
// What --ram-fill chose for every later power-on.
MemoryFill memory_fill;

void power_on(const uint8_t* rom)
{
    rom_shelf().use(rom);
    VzConfig config;
    config.rom = rom;
    config.fill = memory_fill;
    config.prompt = rom_command_prompt(rom);
    vz_power_on(machine, config);
}

// One frame as the window runs it; the speaker's samples are taken after
// it, and what it printed is written out.
void run_frame()
{
    vz_run_frame(machine, host);
    host.take_sound();
    host.printer.flush();
}

// --- screen output -------------------------------------------------------

uint8_t frame_pixels[vz_frame_bytes];

void png_append(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void png_flush_nothing(png_structp) {}

// Encodes the frame as an 8-bit palette PNG in the display palette.
bool encode_png(const uint8_t* pixels, std::vector<uint8_t>& out)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &out, png_append, png_flush_nothing);
    png_set_IHDR(png, info, vz_screen_width, vz_screen_height, 8, PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color palette[vz_palette_size];
    for (int i = 0; i < vz_palette_size; ++i)
        palette[i] = png_color{display_palette[i].r, display_palette[i].g, display_palette[i].b};
    png_set_PLTE(png, info, palette, vz_palette_size);
    png_write_info(png, info);
    for (int y = 0; y < vz_screen_height; ++y)
        png_write_row(png, const_cast<png_bytep>(pixels + vz_screen_width * y));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool write_screenshot(const char* path)
{
    emu_drawscreen(machine.board, frame_pixels);
    std::vector<uint8_t> png;
    if (!encode_png(frame_pixels, png)) {
        report(std::string("cannot write ") + path + ": PNG encoding failed");
        return false;
    }
    std::string error;
    if (!write_file_replacing(path, png.data(), png.size(), error)) {
        report(error);
        return false;
    }
    return true;
}

bool write_screen_text(const char* path)
{
    std::string text;
    for (int row = 0; row < 16; ++row) {
        for (int col = 0; col < 32; ++col)
            text += screen_text_char(machine.board.video_ram[32 * row + col]);
        text += '\n';
    }
    if (std::strcmp(path, "-") == 0) {
        std::fwrite(text.data(), 1, text.size(), stdout);
        if (std::fflush(stdout) != 0) {
            report("cannot write the screen text to standard output");
            return false;
        }
        return true;
    }
    std::string error;
    if (!write_file_replacing(path, reinterpret_cast<const uint8_t*>(text.data()), text.size(), error)) {
        report(error);
        return false;
    }
    return true;
}

// --- steps ---------------------------------------------------------------

struct Step {
    std::string option;
    std::string value;
};

bool needs_value(const std::string& o)
{
    return o == "--rom" || o == "--basic-speed" || o == "--ram-fill" || o == "--frames" || o == "--type" || o == "--press" || o == "--load" || o == "--screenshot" ||
           o == "--screen-text" || o == "--sound" || o == "--printer" || o == "--trace" || o == "--save-state" ||
           o == "--load-state";
}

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

bool step_rom(const std::string& path)
{
    std::string error;
    if (!read_rom_file(path.c_str(), rom_image, sizeof rom_image, error)) {
        report(error);
        return false;
    }
    rom_shelf().add_user_rom(rom_image, path);
    power_on(rom_image);
    return true;
}

void step_frames(uint64_t n)
{
    for (uint64_t i = 0; i < n; ++i) run_frame();
}

bool step_type(const std::string& raw)
{
    const std::string text = unescape_typed(raw);
    if (text.empty()) return true;
    if (text.size() >= vz_vkey_text_size) {
        report("--type: the text is too long (at most 32767 characters)");
        return false;
    }
    // A drop's CLOAD may still be in the engine; it finishes first.
    while (emu_vkey_busy(machine)) run_frame();
    emu_vkey_type(machine, text.data(), text.size());
    while (emu_vkey_busy(machine)) run_frame();
    return true;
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

// Holds the key as long as the typing engine holds a key, then lets go and
// gives the ROM as long again to act on it.
void step_press(const PressableKey& key)
{
    machine.board.key_matrix[key.row] |= key.bit;
    step_frames(vkey_hold_slices);
    machine.board.key_matrix[key.row] &= static_cast<uint8_t>(~key.bit);
    step_frames(vkey_hold_slices);
}

// Runs until the tape has played and the load command is typed. `doubt` is
// our decoder's reason why a recording holds no good program: the load then
// fails with it, once the tape has played for the ROM to try all the same.
int finish_load(const std::string& path, const std::string& doubt = {})
{
    // The tape stops by itself once its last unit has passed, read or not.
    while (machine.tape.start_tick != 0 || emu_vkey_busy(machine)) run_frame();
    if (!doubt.empty()) {
        report(path + ": nothing loaded: " + doubt);
        return exit_failed;
    }
    // A loader follows the tape to its checksum; when nothing read it that
    // far (a ROM that never reads the cassette), the program did not load.
    if (!machine.tape.heard_end) {
        report(path + ": the tape played to its end but the ROM never read it: nothing loaded");
        return exit_failed;
    }
    return exit_ok;
}

// A WAV recording plays as the tape, whatever our decoder thinks of it.
int load_recording(const std::string& path)
{
    RecordingFile rec;
    std::string error;
    if (!read_recording_file(path.c_str(), rec, error)) {
        report(error);
        return exit_usage;
    }
    if (!rec.cut_note.empty()) report(path + ": " + rec.cut_note + "; playing what is there");
    const std::string doubt = recording_doubt(rec);
    // Nothing on it sounds like a tape: not played.
    if (!rec.scan.leader_found) {
        report(path + ": nothing loaded: " + doubt);
        return exit_failed;
    }
    emu_drop_recording(machine, std::move(rec.levels), rec.scan);
    return finish_load(path, doubt);
}

int step_load(const std::string& path)
{
    tape_file = base_name(path);
    if (file_is_recording(path.c_str())) return load_recording(path);
    std::vector<uint8_t> file(vz_file_max);
    size_t size = 0;
    const ReadResult r = read_file_into(path.c_str(), file.data(), file.size(), size);
    if (r != ReadResult::ok) {
        report(read_failure_message(path.c_str(), r));
        return exit_usage;
    }
    const DropResult d = emu_drop(machine, file.data(), size);
    if (d != DropResult::loaded) {
        report(path + ": " + emu_drop_message(d));
        return exit_usage;
    }
    if (const std::string note = parsed_program_note(path.c_str(), file.data(), size); !note.empty()) report(note);
    return finish_load(path);
}

int run_steps(const std::vector<Step>& steps)
{
    for (const Step& s : steps) {
        const char* v = s.value.c_str();
        if (s.option == "--rom") {
            if (!step_rom(s.value)) return exit_usage;
        } else if (s.option == "--basic-speed") {
            power_on(s.value == "fast" ? tallix_rom_2_1_fast : tallix_rom_2_1);
        } else if (s.option == "--ram-fill") {
            parse_memory_fill(s.value, memory_fill);
            power_on(rom_shelf().in_use());
        } else if (s.option == "--frames") {
            uint64_t n = 0;
            parse_count(s.value, n);
            step_frames(n);
        } else if (s.option == "--type") {
            if (!step_type(s.value)) return exit_usage;
        } else if (s.option == "--press") {
            step_press(*find_pressable_key(s.value));
        } else if (s.option == "--load") {
            if (const int rc = step_load(s.value); rc != exit_ok) return rc;
        } else if (s.option == "--screenshot") {
            if (!write_screenshot(v)) return exit_failed;
        } else if (s.option == "--screen-text") {
            if (!write_screen_text(v)) return exit_failed;
        } else if (s.option == "--sound") {
            if (!host.start_recording(v)) return exit_failed;
        } else if (s.option == "--printer") {
            if (!host.start_printer(v)) return exit_failed;
        } else if (s.option == "--save-state") {
            std::string error;
            if (!save_snapshot(machine, v, rom_shelf(), tape_file, error)) {
                report(error);
                return exit_failed;
            }
        } else if (s.option == "--load-state") {
            std::string error, file;
            if (!restore_snapshot(machine, v, rom_shelf(), file, error)) {
                report(error);
                return exit_usage;
            }
            tape_file = file;
        } else if (s.option == "--trace") {
            if (!stop_trace()) {
                report("cannot finish the earlier trace file");
                return exit_failed;
            }
            trace_file = std::fopen(v, "w");
            if (!trace_file) {
                report(s.value + ": cannot write the trace: " + std::strerror(errno));
                return exit_failed;
            }
        }
    }
    return exit_ok;
}

} // namespace

char screen_text_char(uint8_t code)
{
    if (code & 0x80) return '#'; // semigraphics block
    // Bit 6 set is the machine's normal look (dark on green), clear the
    // inverse; inverse letters come out in lower case.
    const bool inverse = !(code & 0x40);
    const uint8_t c = code & 0x3F;
    char ch;
    if (c >= 0x20) ch = static_cast<char>(c); // space to '?'
    else if (c == 0x1E) ch = '^';             // up arrow
    else if (c == 0x1F) ch = '_';             // left arrow
    else ch = static_cast<char>(c + 0x40);    // '@', 'A'-'Z', '[', '\', ']'
    if (inverse && ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    return ch;
}

int headless_main(int argc, char** argv)
{
    std::vector<Step> steps;
    for (int i = 0; i < argc; ++i) {
        const std::string o = argv[i];
        if (o == "--help" || o == "-h") {
            std::fputs(usage_text, stdout);
            return exit_ok;
        }
        if (!needs_value(o)) {
            report("unknown option " + o);
            std::fputs(usage_text, stderr);
            return exit_usage;
        }
        if (i + 1 >= argc) {
            report(o + " needs a value");
            return exit_usage;
        }
        Step s{o, argv[++i]};
        uint64_t n = 0;
        if (o == "--frames" && !parse_count(s.value, n)) {
            report("--frames needs a whole number from 0 to 999999999, not '" + s.value + "'");
            return exit_usage;
        }
        if (o == "--basic-speed" && s.value != "machine" && s.value != "fast") {
            report("--basic-speed needs machine or fast, not '" + s.value + "'");
            return exit_usage;
        }
        if (MemoryFill fill; o == "--ram-fill" && !parse_memory_fill(s.value, fill)) {
            report("--ram-fill needs " + std::string(memory_fill_forms) + ", not '" + s.value + "'");
            return exit_usage;
        }
        if (o == "--press" && !find_pressable_key(s.value)) {
            report("--press needs BREAK, RUBOUT, UP, DOWN, LEFT, RIGHT, FIRE, BUTTON, UP2, DOWN2, LEFT2, RIGHT2, "
                   "FIRE2 or BUTTON2, not '" + s.value + "'");
            return exit_usage;
        }
        steps.push_back(std::move(s));
    }

    memory_fill = MemoryFill{};
    power_on(tallix_rom_2_1);
    int rc = run_steps(steps);
    // Outputs started by the steps are finished whatever happened, so a failed
    // step loses nothing recorded before it.
    if (!host.finish_recording() && rc == exit_ok) rc = exit_failed;
    host.printer.flush();
    if (host.printer.ever_failed() && rc == exit_ok) rc = exit_failed;
    if (!stop_trace() && rc == exit_ok) {
        report("cannot finish the trace file");
        rc = exit_failed;
    }
    return rc;
}
