// The window program: reads the command line, sets up SDL (window, renderer,
// a streaming texture for the picture and two for what is drawn over it,
// sound) and runs the frame loop. Each iteration is one 20 ms frame of host
// time on an absolute schedule: the machine runs one frame's cycles (up to
// ten while a tape plays or a paste is being typed, or with --turbo as many as
// fit in 15 ms), the events are handled, the loop sleeps until the frame is
// due, and the picture is drawn: 4:3 with black bars, with the message band
// and the help page over it when they are on.
#include "sdl_app.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>
#include <algorithm>

#include "audio.h"
#include "display.h"
#include "headless.h"
#include "help_text.h"
#include "host_sdl.h"
#include "key_map.h"
#include "machine.h"
#include "natural_keys.h"
#include "overlay.h"
#include "rom_prompt.h"
#include "memory_fill_option.h"
#include "snapshot_file.h"
#include "tallix_rom.h"
#include "tape_title.h"
#include "user_message.h"
#include "vz.h"
#include "vz_machine.h"
#include "wchar2char.h"

#ifndef TALLIX_VERSION
#define TALLIX_VERSION "unknown"
#endif

namespace {

constexpr int exit_ok = 0;
constexpr int exit_setup = 1; // SDL, the window or the renderer could not be set up
constexpr int exit_usage = 2; // bad command line, ROM or program file

constexpr uint64_t frame_ms = 20;        // one frame of the machine: 70,980 cycles
constexpr int max_slices = 10;           // frames run per host frame in fast-forward
// With --turbo, fast-forward runs machine frames for this long per host
// frame instead of ten of them: the rest of the 20 ms is left for events,
// the picture and the sound, so the window keeps answering.
constexpr uint64_t turbo_budget_us = 15000;
constexpr uint32_t title_interval = 50;  // host frames between load-status titles
constexpr uint32_t boot_frames = 100;    // frames the ROM gets to boot before a named program loads
// More than a second behind the schedule means the host stood still (suspended,
// stopped in a debugger); catching all of that up would race the machine for
// as long. The schedule starts afresh instead.
constexpr uint64_t max_lag_ms = 1000;
// The status file is written every frame, so a script that watches it sees
// the machine's clock within a frame (it times key presses by it).
constexpr uint32_t status_interval = 1;

constexpr int window_width = 2 * vz_screen_width;
constexpr int window_height = 2 * vz_screen_height;
constexpr int max_zoom = 4;

const char usage_text[] =
    "usage: tallix [--rom FILE | --basic-speed machine|fast] [--keys positional|natural]\n"
    "              [--turbo] [--stretch] [--ram-fill BYTE|random]\n"
    "              [FILE.VZ | FILE.wav | FILE.vzs]\n"
    "       tallix --headless [step...]   (see tallix --headless --help)\n"
    "       tallix --convert IN OUT       (see tallix --convert --help)\n"
    "Runs the VZ computer in a window. FILE.VZ (or the tape recording FILE.wav)\n"
    "is loaded through the cassette once the machine has started, as if dropped\n"
    "onto the window. A snapshot FILE.vzs (saved with F2) starts the machine\n"
    "where the snapshot left it.\n"
    "  --rom FILE   use this 16,384-byte BASIC ROM image instead of the built-in one\n"
    "               (snapshots taken with it restore only when it is given)\n"
    "  --basic-speed machine  (the default) the built-in BASIC runs programs as fast\n"
    "               as the machine's own BASIC did, as the programs expect\n"
    "  --basic-speed fast     the built-in BASIC without holding back: programs\n"
    "               run two to three times as fast (SQR and the like much faster)\n"
    "  --keys positional  (the default) host keys are the machine's keys by place\n"
    "  --keys natural     the characters your keyboard types are typed on the\n"
    "               machine's keys for them (\" gives \" whatever its place)\n"
    "  --turbo      while a tape loads or a paste is typed, run the machine as fast\n"
    "               as the host allows (about 15 ms of every 20) instead of ten\n"
    "               times its speed\n"
    "  --stretch    fill the window with the picture whatever its shape (by default\n"
    "               the picture keeps its 4:3 shape, with black bars)\n"
    "  --ram-fill BYTE|random  what RAM and video memory hold at power-on and reset\n"
    "               instead of zeros: a byte (0-255 or 0x00-0xFF), or random bytes\n"
    "               (random:SEED repeats a pattern), to test a program that may read\n"
    "               memory it never set\n"
    "  --help       show this text\n"
    "  --version    show the version\n"
    "Keys: F1 help (any key closes it), F2 save a snapshot (NAME-1.vzs, NAME-2.vzs,\n"
    "... in the current folder), F3 restore the last one saved (Shift+F3 the newest\n"
    ".vzs in the current folder), F4 sound on/off (Shift+F4 louder, Ctrl+F4\n"
    "softer), F7 full screen (Shift+F7 larger, Ctrl+F7 smaller), F11 pause,\n"
    "Ctrl+F12 reset. Dropping a .vzs file on the window restores it.\n"
    "Escape is BREAK; it also stops a paste being typed.\n"
    "Mouse: left button is the light pen, right button pastes the clipboard.\n"
    "Joystick 1: arrow keys, Tab to fire, \\ (or the key left of Return) the second\n"
    "button. Joystick 2: keypad 8 2 4 6, 0 to fire, its full stop the second button.\n"
    "Backspace and Delete rub out, Insert inserts a blank. The first game controller\n"
    "is joystick 1, the second joystick 2: stick or D-pad, south button to fire,\n"
    "east button the second button.\n"
    "What the machine prints is appended to PRINTER.TXT in the current folder.\n"
    "Environment: TALLIX_STATUS_FILE=FILE makes the program write the text screen\n"
    "and its state (frames, pause, zoom, sound, title, message) to FILE every frame.\n";

void report(const std::string& text) { report_line(text); }

// A file name as the band shows it: the machine has no lower case.
std::string capitals(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// The machine the window runs.
VzMachine machine;

void power_on(VzMachine& m, const uint8_t* rom, const MemoryFill& fill)
{
    VzConfig config;
    config.rom = rom;
    config.fill = fill;
    config.prompt = rom_command_prompt(rom);
    vz_power_on(m, config);
}

// What a loaded program is called: the name its tape's header gives, else
// its file's name without the extension.
std::string loaded_program_name(const std::string& file_name)
{
    const std::string name = tape_program_name(cas_status(machine.tape));
    if (!name.empty()) return name;
    std::string stem = base_name(file_name);
    const size_t dot = stem.find_last_of('.');
    if (dot != std::string::npos && dot > 0) stem.erase(dot);
    return stem;
}

struct SdlDeleter {
    void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
    void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
    void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
};
using WindowPtr = std::unique_ptr<SDL_Window, SdlDeleter>;
using RendererPtr = std::unique_ptr<SDL_Renderer, SdlDeleter>;
using TexturePtr = std::unique_ptr<SDL_Texture, SdlDeleter>;

// Images given on the command line, read before any window opens.
uint8_t rom_file_image[vz_rom_size];
uint8_t program_image[vz_file_max];
size_t program_size;
// Or a tape recording, read and decoded before any window opens.
RecordingFile program_recording;
bool program_is_recording;
// A dropped file is read here, so a failed read leaves nothing half-changed.
uint8_t drop_buffer[vz_file_max];
// The clipboard's text turned into the machine's characters.
char paste_buffer[vz_vkey_text_size];

struct Options {
    const uint8_t* rom = tallix_rom_2_1;
    std::string rom_path;     // the user's ROM file (--rom), empty when none
    std::string program_path; // empty when none
    bool snapshot = false;    // program_path is a snapshot to start from
    bool turbo = false;
    bool natural_keys = false; // --keys natural
    bool stretch = false;
    MemoryFill fill;           // --ram-fill
};

// Returns -1 when the program should go on, otherwise the exit status.
int parse_command_line(int argc, char** argv, Options& o)
{
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::fputs(usage_text, stdout);
            return exit_ok;
        }
        if (a == "--version") {
            std::printf("tallix %s\n", TALLIX_VERSION);
            return exit_ok;
        }
        if (a == "--rom") {
            if (i + 1 >= argc) {
                report("--rom needs a file name");
                return exit_usage;
            }
            std::string error;
            if (!read_rom_file(argv[++i], rom_file_image, vz_rom_size, error)) {
                report(error);
                return exit_usage;
            }
            o.rom = rom_file_image;
            o.rom_path = argv[i];
            continue;
        }
        if (a == "--basic-speed") {
            const std::string speed = i + 1 < argc ? argv[++i] : "";
            if (speed != "machine" && speed != "fast") {
                report("--basic-speed needs machine or fast");
                return exit_usage;
            }
            // A ROM of the user's own (--rom) stays whatever the order.
            if (o.rom == tallix_rom_2_1 || o.rom == tallix_rom_2_1_fast)
                o.rom = speed == "fast" ? tallix_rom_2_1_fast : tallix_rom_2_1;
            continue;
        }
        if (a == "--ram-fill") {
            if (i + 1 >= argc || !parse_memory_fill(argv[++i], o.fill)) {
                report(std::string("--ram-fill needs ") + memory_fill_forms);
                return exit_usage;
            }
            continue;
        }
        if (a == "--turbo") {
            o.turbo = true;
            continue;
        }
        if (a == "--stretch") {
            o.stretch = true;
            continue;
        }
        if (a == "--keys") {
            const std::string mode = i + 1 < argc ? argv[++i] : "";
            if (mode != "natural" && mode != "positional") {
                report("--keys needs natural or positional");
                return exit_usage;
            }
            o.natural_keys = mode == "natural";
            continue;
        }
        if (a.size() > 1 && a[0] == '-') {
            report("unknown option " + a + " (try tallix --help)");
            return exit_usage;
        }
        if (!o.program_path.empty()) {
            report("only one program file can be given");
            return exit_usage;
        }
        o.program_path = a;
    }
    if (!o.program_path.empty()) {
        const char* path = o.program_path.c_str();
        // A snapshot is checked and restored once the ROMs are known.
        if (file_is_snapshot(path)) {
            o.snapshot = true;
            return -1;
        }
        if (file_is_recording(path)) {
            std::string error;
            if (!read_recording_file(path, program_recording, error)) {
                report(error);
                return exit_usage;
            }
            if (!program_recording.scan.leader_found) {
                report(o.program_path + ": nothing loaded: " + recording_doubt(program_recording));
                return exit_usage;
            }
            if (const std::string note = recording_note(path, program_recording); !note.empty()) report(note);
            program_is_recording = true;
            return -1;
        }
        if (!host_read_file(path, program_image, sizeof program_image, program_size)) return exit_usage;
        // Checked now, so a mistyped name is found before the window opens;
        // the bytes are loaded once the machine has booted.
        VzProgram p;
        if (program_size == 0 || !vz_parse_program(program_image, program_size, p)) {
            report(o.program_path + ": " + emu_drop_message(DropResult::not_a_program));
            return exit_usage;
        }
        if (cas_stream_size(p.name, p.len) > cas_stream_max) {
            report(o.program_path + ": " + emu_drop_message(DropResult::tape_too_long));
            return exit_usage;
        }
    }
    return -1;
}

// The colours of what is drawn over the picture: the display's buff on black,
// the band's black letting a little of the picture through.
constexpr uint32_t overlay_ink = 0xFFFFFFFFu;
constexpr uint32_t band_paper = 0xE0000000u;
constexpr uint32_t help_paper = 0xF0000000u;
constexpr int band_margin = 2; // picture pixels above and below the band's text
constexpr int band_height = message_max_lines * glyph_height + 2 * band_margin;
// The help page: 64 columns of 32 rows, twice the picture's cells across.
constexpr int help_columns = help_text_columns;
constexpr int help_rows = help_text_rows;

class App {
public:
    App(SDL_Window* window, SDL_Renderer* renderer, TexturePtr texture)
        : window_(window), renderer_(renderer), texture_(std::move(texture)), host_(window)
    {
        // The texture's format holds each pixel as one 32-bit value A,R,G,B.
        for (uint32_t& c : palette32_) c = 0xFF000000u;
        for (int i = 0; i < vz_palette_size; ++i) {
            const PaletteEntry& p = display_palette[i];
            palette32_[i] = 0xFF000000u | uint32_t{p.r} << 16 | uint32_t{p.g} << 8 | p.b;
        }
        const char* status = std::getenv("TALLIX_STATUS_FILE");
        if (status && *status) status_path_ = status;
        SDL_RendererInfo info;
        if (SDL_GetRendererInfo(renderer, &info) == 0 && info.name) renderer_name_ = info.name;
        make_overlay_textures();
        // Messages from anywhere in the program (saves, the printer) show in
        // the band as well as on standard error.
        set_band_sink([this](const std::string& text) { show(text); });
    }

    // Runs the machine until the window is closed, on the shelf's ROM in
    // use. `program_path` names a program to load once the ROM has booted
    // (empty for none); or, with `restored_tape`, the snapshot the machine
    // was restored from before the window opened, and the file its tape
    // came from.
    int run(RomShelf& roms, const MemoryFill& fill, const std::string& program_path, const std::string* restored_tape);

    // Fast-forward by host time (about 15 ms a frame) instead of ten slices.
    void set_turbo(bool on) { turbo_ = on; }
    // Type the host keyboard's characters instead of mapping keys by place.
    void set_natural_keys(bool on)
    {
        natural_mode_ = on;
        keyboard_input_mode();
    }
    // Fill the window with the picture instead of keeping its shape.
    void set_stretch(bool on) { stretch_ = on; }

    ~App()
    {
        set_band_sink(nullptr);
        for (SDL_GameController* pad : pads_)
            if (pad) SDL_GameControllerClose(pad);
    }

private:
    void iteration();
    static bool fast_forward() { return machine.tape.start_tick != 0 || emu_vkey_busy(machine); }
    void wait_for_frame();
    void rebase();
    void dispatch(const SDL_Event& e);
    void key_down(const SDL_Keysym& k);
    void key_up(const SDL_Keysym& k);
    void keyboard_input_mode();
    bool positional(SDL_Scancode s) const { return !natural_mode_ || !NaturalKeys::takes(s); }
    void keyboard_joystick(int stick, uint8_t now);
    void pad_added(int device);
    void pad_removed(SDL_JoystickID id);
    void pad_moved();
    void set_paused(bool on);
    void open_help();
    void close_help();
    void toggle_fullscreen();
    void zoom_keys(bool ctrl, bool shift);
    void volume_keys(bool ctrl, bool shift);
    void reset();
    void paste();
    void drop(const char* path);
    void load(const char* what, const uint8_t* bytes, size_t size, LoadStart start);
    void loading(const std::string& path, LoadStart start);
    void save_snapshot_key();
    void restore_last_snapshot();
    void restore_newest_snapshot();
    void restore(const std::string& path);
    void restored(const std::string& path, const std::string& tape_file);
    void update_title();
    void set_title(const std::string& text);
    void show(const std::string& text);
    void make_overlay_textures();
    void draw_band(const std::string& text);
    void render();
    void write_status();

    SDL_Window* window_;
    SDL_Renderer* renderer_;
    TexturePtr texture_;
    TexturePtr band_texture_;
    TexturePtr help_texture_;
    SdlHost host_;

    bool running_ = true;
    bool paused_ = false;
    bool help_open_ = false;
    bool turbo_ = false;
    bool turbo_ran_ = false; // this iteration ran fast-forward by host time
    bool fullscreen_ = false;
    bool stretch_ = false;
    int zoom_ = 2;
    uint64_t time_base_ = 0; // host milliseconds at the origin of the schedule
    uint64_t frame_no_ = 1;  // frame counted from time_base_
    uint32_t frame_count_ = 0;
    uint32_t commands_ = 0; // function-key presses handled, for the status file
    bool program_pending_ = false;
    std::string program_path_;

    // The ROMs snapshots can be restored under, and the one in use.
    RomShelf* roms_ = nullptr;
    // Snapshots are named after the program last loaded ("" for none), and
    // F3 brings back the last one saved (its full path; "" for none yet).
    std::string program_name_;
    std::string last_snapshot_;

    uint8_t frame_[vz_frame_bytes] = {};
    uint8_t shown_[vz_frame_bytes] = {}; // the frame on show
    bool window_changed_ = true;         // draw the next frame whatever it holds
    uint32_t palette32_[256];
    std::string status_path_;
    std::string renderer_name_ = "unknown";
    bool status_failed_ = false;

    // The title: "Tallix", or the program a tape is loading or has loaded.
    char title_[1024] = "Tallix";
    std::string load_file_;   // the file being loaded, by its name alone
    bool load_active_ = false; // a load is on its way: the title follows it

    // The message band and the text on show in it.
    MessageBand band_;
    std::string band_shown_;
    uint32_t band_pixels_[vz_screen_width * band_height] = {};

    // The game controllers in use, and the stick lines each source holds:
    // the keyboard's joystick keys and the controllers together make the two
    // sticks. Controllers in even slots (the first one plugged in, the third)
    // drive the first stick, those in odd slots the second.
    static constexpr int max_pads = 8;
    SDL_GameController* pads_[max_pads] = {};
    uint8_t keyboard_lines_[2] = {};
    uint8_t pad_lines_[2] = {};

    // --keys natural: text typed through a queue of its own.
    bool natural_mode_ = false;
    NaturalKeys natural_{report};
};

int App::run(RomShelf& roms, const MemoryFill& fill, const std::string& program_path, const std::string* restored_tape)
{
    roms_ = &roms;
    if (restored_tape) {
        // The machine already stands where the snapshot left it.
        restored(program_path, *restored_tape);
    } else {
        power_on(machine, roms.in_use(), fill);
        program_path_ = program_path;
        program_pending_ = !program_path.empty();
    }
    volume = audio_start_volume;
    time_base_ = SDL_GetTicks64();
    frame_no_ = 1;
    frame_count_ = 0;
    while (running_) iteration();
    write_status();
    return exit_ok;
}

void App::iteration()
{
    turbo_ran_ = false;
    // The help page stands in front of a paused machine.
    if (!paused_ && !help_open_) {
        // Fast-forward: while a tape plays or the typing engine has text to
        // type, up to ten frames of the machine per host frame, or with
        // --turbo as many more as 15 ms of host time allow. The engine steps
        // with every slice and the tape is timed in the machine's cycles, so
        // the machine sees the same keystrokes and the same tape in its own
        // time, and the user waits a fraction of it.
        const uint64_t start = SDL_GetPerformanceCounter();
        const uint64_t budget = SDL_GetPerformanceFrequency() * turbo_budget_us / 1000000;
        for (int slices = 1;; ++slices) {
            vz_run_frame(machine, host_);
            playSound(machine.clock.ticks);
            if (natural_mode_) natural_.step(machine.board.key_matrix, emu_vkey_busy(machine));
            if (!fast_forward()) break;
            if (turbo_) turbo_ran_ = true;
            // Turbo never runs fewer than ten: on a host too slow for ten in
            // 15 ms it is plain fast-forward.
            if (slices >= max_slices && (!turbo_ || SDL_GetPerformanceCounter() - start >= budget)) break;
        }
    }
    // What the machine printed goes to its file between frames.
    host_.flush_printer();
    wait_for_frame();
    // Closing the window closes it now, without drawing another frame.
    if (!running_) return;
    ++frame_no_;
    ++frame_count_;
    if (program_pending_ && frame_count_ >= boot_frames) {
        program_pending_ = false;
        if (program_is_recording) {
            emu_drop_recording(machine, std::move(program_recording.levels), program_recording.scan,
                               LoadStart::when_ready);
            loading(program_path_, LoadStart::when_ready);
        } else {
            load(program_path_.c_str(), program_image, program_size, LoadStart::when_ready);
        }
    }
    update_title();
    render();
    if (!status_path_.empty() && frame_count_ % status_interval == 0) write_status();
}

// Handles events until the frame is due, sleeping in between. The schedule is
// absolute (frame n ends once more than 20 n ms have passed since time_base_),
// so a late frame is followed by frames back to back until the schedule is
// met again, and no frame is ever skipped. Sleeping in the event wait, instead
// of polling, keeps an idle emulator from holding a host core, and an event
// still wakes it at once. A quit ends the wait at once: the window closes
// without waiting for the frame's turn.
void App::wait_for_frame()
{
    SDL_Event e;
    for (;;) {
        while (running_ && SDL_PollEvent(&e)) dispatch(e);
        if (!running_) return;
        const uint64_t now = SDL_GetTicks64();
        const uint64_t elapsed = now - time_base_;
        const uint64_t due = frame_ms * frame_no_;
        if (elapsed > due) {
            // A turbo frame takes most of its 20 ms and may overrun them;
            // the time it ran over is not made up afterwards at the machine's
            // speed, so the schedule starts afresh.
            if (elapsed - due > max_lag_ms || turbo_ran_) {
                // Count this frame as just due and go on from here.
                time_base_ = now - frame_ms;
                frame_no_ = 1;
            }
            return;
        }
        // Waking once the millisecond clock has passed `due` is exactly the
        // moment the frame is due; SDL wakes no earlier than asked.
        const uint64_t wait = due + 1 - elapsed;
        if (SDL_WaitEventTimeout(&e, static_cast<int>(wait))) dispatch(e);
    }
}

void App::rebase()
{
    time_base_ = SDL_GetTicks64();
    frame_no_ = 1;
}

void App::dispatch(const SDL_Event& e)
{
    switch (e.type) {
    case SDL_QUIT:
        running_ = false;
        break;
    case SDL_WINDOWEVENT:
        keyboard_input_mode();
        // Keys let go of while another window has the keyboard never report
        // their release here.
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) natural_.all_keys_up();
        // Shown, exposed, resized, full screen: the window's picture may be
        // gone or need a new scale, so the next frame is drawn in any case.
        window_changed_ = true;
        break;
    case SDL_DROPFILE:
        if (e.drop.file) {
            if (help_open_) close_help();
            drop(e.drop.file);
            SDL_free(e.drop.file);
        }
        // Whether or not the file was accepted, a drop resumes the machine;
        // the schedule is not re-based.
        set_paused(false);
        break;
    case SDL_MOUSEBUTTONDOWN:
        if (help_open_) close_help();
        else if (e.button.button == SDL_BUTTON_RIGHT) paste();
        else if (e.button.button == SDL_BUTTON_LEFT) machine.light_pen_button = true;
        break;
    case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_LEFT) machine.light_pen_button = false;
        break;
    case SDL_RENDER_TARGETS_RESET:
        window_changed_ = true;
        break;
    case SDL_RENDER_DEVICE_RESET:
        // The renderer lost its textures (a graphics driver reset): new ones.
        texture_.reset(SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                         vz_screen_width, vz_screen_height));
        if (!texture_) report(std::string("cannot draw into the window: ") + SDL_GetError());
        make_overlay_textures();
        window_changed_ = true;
        break;
    case SDL_KEYDOWN:
        // Any key closes the help page, and does nothing else.
        if (help_open_) {
            if (!e.key.repeat) close_help();
            break;
        }
        if (natural_mode_) natural_.key_down(e.key.keysym, e.key.repeat != 0);
        key_down(e.key.keysym);
        break;
    case SDL_TEXTINPUT:
        if (natural_mode_ && !help_open_) natural_.text(e.text.text);
        break;
    case SDL_KEYUP:
        key_up(e.key.keysym);
        break;
    // Controllers come and go while the program runs; those present at start
    // arrive as added devices too.
    case SDL_CONTROLLERDEVICEADDED:
        pad_added(e.cdevice.which);
        break;
    case SDL_CONTROLLERDEVICEREMOVED:
        pad_removed(e.cdevice.which);
        break;
    case SDL_CONTROLLERAXISMOTION:
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        pad_moved();
        break;
    default:
        break;
    }
}

void App::key_down(const SDL_Keysym& k)
{
    int row, col;
    if (positional(k.scancode) && key_map(k, row, col)) {
        const auto bit = static_cast<uint8_t>(1u << col);
        if (row == stick1_row) keyboard_joystick(0, keyboard_lines_[0] | bit);
        else if (row == stick2_row) keyboard_joystick(1, keyboard_lines_[1] | bit);
        else machine.board.key_matrix[row] |= bit;
    }
    // Escape is the machine's BREAK. It reaches the machine as ever, and it
    // stops a paste being typed: the text not yet typed is dropped.
    if (k.scancode == SDL_SCANCODE_ESCAPE) {
        emu_vkey_cancel(machine);
        natural_.cancel(machine.board.key_matrix);
    }
    // Ctrl and Shift are machine keys and the commands' modifiers at once.
    // The modifiers are those held when this key went down, as the event
    // records them: the state at the time the event is handled may already
    // be past a quick Ctrl+F12, whose Ctrl is released before the program
    // gets round to the F12 when it was busy.
    const bool ctrl = k.mod & KMOD_CTRL;
    const bool shift = k.mod & KMOD_SHIFT;
    const SDL_Keycode sym = k.sym;
    if (sym == SDLK_F1 || sym == SDLK_F2 || sym == SDLK_F3 || sym == SDLK_F4 || sym == SDLK_F7 || sym == SDLK_F11 ||
        sym == SDLK_F12)
        ++commands_;
    switch (sym) {
    case SDLK_F1:
        open_help();
        break;
    case SDLK_F2:
        save_snapshot_key();
        break;
    case SDLK_F3:
        if (shift) restore_newest_snapshot();
        else restore_last_snapshot();
        break;
    case SDLK_F4:
        volume_keys(ctrl, shift);
        break;
    case SDLK_F7:
        if (!ctrl && !shift) toggle_fullscreen();
        else zoom_keys(ctrl, shift);
        break;
    case SDLK_F11:
        if (paused_) rebase();
        set_paused(!paused_);
        break;
    case SDLK_F12:
        if (ctrl) reset();
        break;
    default:
        break;
    }
}

void App::key_up(const SDL_Keysym& k)
{
    if (natural_mode_) natural_.key_up(k.scancode);
    int row, col;
    if (positional(k.scancode) && key_map(k, row, col)) {
        const auto bit = static_cast<uint8_t>(1u << col);
        if (row == stick1_row) keyboard_joystick(0, keyboard_lines_[0] & ~bit);
        else if (row == stick2_row) keyboard_joystick(1, keyboard_lines_[1] & ~bit);
        else machine.board.key_matrix[row] &= static_cast<uint8_t>(~bit);
    }
}

// Positional keys arrive as key events only: text input stays off, and an
// input method never sees them. Natural typing needs the text.
void App::keyboard_input_mode()
{
    if (natural_mode_) natural_text_input_on();
    else host_plain_keys();
}

// Rows 8 and 9 hold the two sticks' lines (and row 8 ESCAPE and BACKSPACE).
// The keyboard and the controllers share the lines: letting go on one leaves
// a line the other still holds.
void App::keyboard_joystick(int stick, uint8_t now)
{
    uint8_t& row = machine.board.key_matrix[stick == 0 ? stick1_row : stick2_row];
    row = joystick_row_after(row, keyboard_lines_[stick], now, pad_lines_[stick]);
    keyboard_lines_[stick] = now;
}

void App::pad_added(int device)
{
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(device);
    for (SDL_GameController* pad : pads_)
        if (pad && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)) == id) return;
    for (SDL_GameController*& slot : pads_) {
        if (slot) continue;
        slot = SDL_GameControllerOpen(device);
        if (!slot) report(std::string("cannot use the game controller: ") + SDL_GetError());
        break;
    }
    pad_moved();
}

void App::pad_removed(SDL_JoystickID id)
{
    for (SDL_GameController*& pad : pads_) {
        if (pad && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)) == id) {
            SDL_GameControllerClose(pad);
            pad = nullptr;
        }
    }
    pad_moved();
}

// The lines the controllers of each stick hold together, read afresh on
// every change.
void App::pad_moved()
{
    uint8_t lines[2] = {};
    for (int i = 0; i < max_pads; ++i) {
        SDL_GameController* pad = pads_[i];
        if (!pad) continue;
        PadState s;
        s.stick_x = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX);
        s.stick_y = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY);
        s.up = SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_UP);
        s.down = SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
        s.left = SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT);
        s.right = SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
        s.south = SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_A);
        s.east = SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_B);
        lines[i % 2] |= pad_joystick_lines(s);
    }
    for (int stick = 0; stick < 2; ++stick) {
        uint8_t& row = machine.board.key_matrix[stick == 0 ? stick1_row : stick2_row];
        row = joystick_row_after(row, pad_lines_[stick], lines[stick], keyboard_lines_[stick]);
        pad_lines_[stick] = lines[stick];
    }
}

void App::set_paused(bool on)
{
    paused_ = on;
    if (on) band_.hold("PAUSED");
    else band_.release();
    window_changed_ = true;
}

// F1: the help page over the picture, the machine standing still behind it
// until any key (or a click) closes it.
void App::open_help()
{
    help_open_ = true;
    window_changed_ = true;
}

void App::close_help()
{
    help_open_ = false;
    window_changed_ = true;
    // No frames are made up for the time the page was open.
    if (!paused_) rebase();
}

void App::toggle_fullscreen()
{
    if (fullscreen_) {
        SDL_SetWindowFullscreen(window_, 0);
        fullscreen_ = false;
    } else {
        SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
        fullscreen_ = true;
    }
    window_changed_ = true;
}

// Ctrl shrinks one step, then Shift enlarges one step; 256x192 to 1024x768.
void App::zoom_keys(bool ctrl, bool shift)
{
    if (fullscreen_) return;
    if (ctrl && zoom_ > 1) {
        --zoom_;
        SDL_SetWindowSize(window_, vz_screen_width * zoom_, vz_screen_height * zoom_);
    }
    if (shift && zoom_ < max_zoom) {
        ++zoom_;
        SDL_SetWindowSize(window_, vz_screen_width * zoom_, vz_screen_height * zoom_);
    }
}

void App::volume_keys(bool ctrl, bool shift)
{
    const bool was_muted = muted;
    audio_volume_key(ctrl, shift);
    if (muted != was_muted) show(muted ? "SOUND OFF" : "SOUND ON");
    else show("VOLUME " + std::to_string(volume));
}

void App::reset()
{
    // Natural typing's keys typed ahead go with the paste the reset stops. A
    // playing tape goes on, but the title no longer names a program: the
    // machine holds none.
    natural_.cancel(machine.board.key_matrix);
    vz_reset(machine);
    load_active_ = false;
    set_title("Tallix");
    show("RESET");
}

void App::paste()
{
    // A click while a text is being typed, or a load waits to type its
    // CLOAD, is ignored.
    if (machine.board.vkey_text_len != 0 || emu_load_waiting(machine)) return;
    size_t length = 0;
    std::vector<DroppedChar> dropped;
    switch (host_clipboard_text(paste_buffer, sizeof paste_buffer, length, &dropped)) {
    case ClipboardResult::ok:
        emu_vkey_type(machine, paste_buffer, length);
        break;
    case ClipboardResult::too_long:
        user_message("PASTE REFUSED: OVER 32767 CHARACTERS",
                     "paste refused: the clipboard text is longer than 32767 characters");
        break;
    case ClipboardResult::unavailable:
    case ClipboardResult::empty:
        break;
    }
    // Characters the machine has no key for, one line for each kind.
    for (const DroppedChar& d : dropped) report(dropped_char_line(d, "the paste"));
    if (!dropped.empty())
        show(std::to_string(dropped.size()) + (dropped.size() == 1 ? " KIND" : " KINDS") +
             " OF CHARACTER NOT TYPED: NO KEY FOR THEM");
}

void App::drop(const char* path)
{
    const std::string name = base_name(path);
    if (file_is_snapshot(path)) {
        restore(path);
        return;
    }
    if (file_is_recording(path)) {
        RecordingFile rec;
        std::string error;
        if (!read_recording_file(path, rec, error)) {
            user_message("NOT LOADED: " + name, error);
            return;
        }
        if (!rec.scan.leader_found) {
            // Nothing on it sounds like a tape: the tape is not started.
            user_message("NO TAPE SIGNAL IN " + name, std::string(path) + ": nothing loaded: " + recording_doubt(rec));
            return;
        }
        if (const std::string note = recording_note(path, rec); !note.empty()) report(note);
        emu_drop_recording(machine, std::move(rec.levels), rec.scan, LoadStart::reset_if_busy);
        loading(path, LoadStart::reset_if_busy);
        return;
    }
    size_t size = 0;
    const ReadResult r = read_file_into(path, drop_buffer, sizeof drop_buffer, size);
    if (r != ReadResult::ok) {
        user_message((r == ReadResult::too_large ? "NOT A VZ PROGRAM: " : "CANNOT READ ") + name,
                     read_failure_message(path, r));
        return;
    }
    load(path, drop_buffer, size, LoadStart::reset_if_busy);
}

void App::load(const char* what, const uint8_t* bytes, size_t size, LoadStart start)
{
    const std::string name = base_name(what);
    const DropResult r = emu_drop(machine, bytes, size, start);
    switch (r) {
    case DropResult::loaded:
        break;
    case DropResult::tape_too_long:
        user_message(name + " IS TOO LONG FOR A TAPE", std::string(what) + ": " + emu_drop_message(r));
        return;
    default:
        user_message("NOT A VZ PROGRAM: " + name, std::string(what) + ": " + emu_drop_message(r));
        return;
    }
    if (const std::string note = parsed_program_note(what, bytes, size); !note.empty())
        user_message("WARNING: " + name + " IS CUT SHORT", note);
    loading(what, start);
}

// A load has begun (or waits for the machine): the title follows it.
void App::loading(const std::string& path, LoadStart start)
{
    load_file_ = base_name(path);
    load_active_ = true;
    program_name_ = loaded_program_name(load_file_);
    if (start == LoadStart::reset_if_busy && emu_load_reset_machine(machine))
        user_message("RESET TO LOAD " + load_file_,
                     path + ": the machine was not waiting for a command: reset it to type CLOAD");
    set_title(tape_title(cas_status(machine.tape), load_file_));
}

// F2: the machine saved as the first free NAME-N.vzs in the current folder.
void App::save_snapshot_key()
{
    const std::string folder = current_folder();
    const std::string stem = snapshot_stem(program_name_);
    const std::string name = next_snapshot_name(stem);
    if (name.empty()) {
        user_message("NO SNAPSHOT SAVED: NO FREE NAME", "no snapshot saved: " + stem + "-1.vzs to " + stem +
                                                            "-9999.vzs are all taken in " + folder);
        return;
    }
    std::string error;
    if (!save_snapshot(machine, name.c_str(), *roms_, load_file_, error)) {
        // The reason follows "cannot write NAME: ".
        const std::string prefix = "cannot write " + name + ": ";
        const std::string reason = error.rfind(prefix, 0) == 0 ? error.substr(prefix.size()) : error;
        user_message("CANNOT SAVE " + capitals(name) + ": " + reason, error);
        return;
    }
    last_snapshot_ = folder + "/" + name;
    user_message("SNAPSHOT " + capitals(name) + " SAVED", "SNAPSHOT " + name + " SAVED in " + folder);
}

// F3: the snapshot F2 saved last in this run.
void App::restore_last_snapshot()
{
    if (last_snapshot_.empty()) {
        user_message("NO SNAPSHOT SAVED YET: F2 SAVES ONE", "F3: no snapshot saved yet (F2 saves one)");
        return;
    }
    restore(last_snapshot_);
}

// Shift+F3: the snapshot written last in the current folder, by whatever.
void App::restore_newest_snapshot()
{
    const std::string name = newest_snapshot_in_folder();
    if (name.empty()) {
        user_message("NO SNAPSHOT IN THIS FOLDER", "Shift+F3: no .vzs snapshot in " + current_folder());
        return;
    }
    restore(current_folder() + "/" + name);
}

// A snapshot that cannot be restored (unreadable, damaged, taken with a ROM
// this program does not have) changes nothing but the message.
void App::restore(const std::string& path)
{
    uint8_t held[vz_key_rows];
    std::memcpy(held, machine.board.key_matrix, sizeof held);
    const bool pen_held = machine.light_pen_button;
    std::string tape_file, error;
    if (!restore_snapshot(machine, path.c_str(), *roms_, tape_file, error)) {
        user_message("NOT RESTORED: " + capitals(base_name(path)), error);
        return;
    }
    // The machine sees the keys, sticks and light pen button the host holds
    // now: one held when the snapshot was taken would otherwise stay down with
    // nobody holding it. Natural typing's keys typed ahead belong to the
    // machine as it was: they are dropped, and the key it held is let go.
    natural_.cancel(held);
    std::memcpy(machine.board.key_matrix, held, sizeof held);
    machine.light_pen_button = pen_held;
    // A program named on the command line waiting for the boot is not
    // loaded into the restored machine.
    program_pending_ = false;
    set_paused(false);
    restored(path, tape_file);
}

// The window follows a restored machine: the title names a tape still in
// play, and snapshots saved from here on are named after its program.
void App::restored(const std::string& path, const std::string& tape_file)
{
    load_file_ = tape_file;
    load_active_ = emu_tape_in_play(machine);
    set_title(load_active_ ? tape_title(cas_status(machine.tape), load_file_) : "Tallix");
    program_name_ = tape_file.empty() ? std::string() : loaded_program_name(tape_file);
    user_message("RESTORED " + capitals(base_name(path)), "RESTORED " + path);
}

// While a tape loads, the title names the program and how much has been
// read (updated every 50 frames); once it has played, the program's addresses
// when the machine read it to its end, else nothing is claimed.
void App::update_title()
{
    if (!load_active_) return;
    if (emu_tape_in_play(machine)) {
        if (frame_count_ % title_interval != 0) return;
        set_title(tape_title(cas_status(machine.tape), load_file_));
        return;
    }
    load_active_ = false;
    if (!machine.tape.heard_end) {
        set_title("Tallix");
        user_message("NOTHING LOADED FROM " + load_file_,
                     load_file_ + ": the tape played to its end but the machine never read it: nothing loaded");
        return;
    }
    // The machine read the tape to its end: the title shows what it loaded.
    TapeStatus played = cas_status(machine.tape);
    played.progress = 100;
    set_title(tape_title(played, load_file_));
}

void App::set_title(const std::string& text)
{
    if (text == title_) return;
    std::snprintf(title_, sizeof title_, "%s", text.c_str());
    SDL_SetWindowTitle(window_, title_);
}

void App::show(const std::string& text)
{
    band_.show(text, SDL_GetTicks64());
    window_changed_ = true;
}

void App::make_overlay_textures()
{
    band_texture_.reset(SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                          vz_screen_width, band_height));
    help_texture_.reset(SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                          help_columns * glyph_width, help_rows * glyph_height));
    band_shown_.clear();
    if (band_texture_) SDL_SetTextureBlendMode(band_texture_.get(), SDL_BLENDMODE_BLEND);
    if (help_texture_) {
        SDL_SetTextureBlendMode(help_texture_.get(), SDL_BLENDMODE_BLEND);
        // The help page never changes: drawn once, from the display's own
        // character generator, lines as the help text lays them out.
        std::vector<std::string> lines;
        std::string line;
        for (const char* p = help_text; *p; ++p) {
            if (*p == '\n') {
                lines.push_back(line);
                line.clear();
            } else {
                line += *p;
            }
        }
        if (!line.empty()) lines.push_back(line);
        constexpr int w = help_columns * glyph_width, h = help_rows * glyph_height;
        std::vector<uint32_t> pixels(static_cast<size_t>(w) * h, help_paper);
        draw_text(lines, fontrom.data(), pixels.data(), w, w, h, 0, 0, overlay_ink, help_paper);
        SDL_UpdateTexture(help_texture_.get(), nullptr, pixels.data(), w * 4);
    }
}

// The band's text, centred line by line on the band's black, in picture pixels.
void App::draw_band(const std::string& text)
{
    if (!band_texture_) return;
    const std::vector<std::string> lines = wrap_text(text, picture_columns, message_max_lines);
    std::fill(std::begin(band_pixels_), std::end(band_pixels_), 0u);
    const int top = band_height - band_margin - static_cast<int>(lines.size()) * glyph_height;
    for (int y = top - band_margin; y < band_height; ++y)
        for (int x = 0; x < vz_screen_width; ++x) band_pixels_[y * vz_screen_width + x] = band_paper;
    for (size_t i = 0; i < lines.size(); ++i) {
        const int left = (vz_screen_width - static_cast<int>(lines[i].size()) * glyph_width) / 2;
        draw_text({lines[i]}, fontrom.data(), band_pixels_, vz_screen_width, vz_screen_width, band_height, left,
                  top + static_cast<int>(i) * glyph_height, overlay_ink, band_paper);
    }
    SDL_UpdateTexture(band_texture_.get(), nullptr, band_pixels_, vz_screen_width * 4);
}

// The frame goes into the streaming texture, drawn 4:3 in the middle of the
// window with black bars, whole multiples of the picture when they fill
// nearly all of it and smoothly scaled otherwise (or over the whole window
// with --stretch). The band and the help page are drawn over it, never into
// the machine's frame. A frame identical to the one on show is not drawn
// again (the machine often shows the same picture for many frames, a prompt
// waiting for a key), unless the window or what lies over the picture changed.
void App::render()
{
    emu_drawscreen(machine.board, frame_);
    const std::string& message = band_.text(SDL_GetTicks64());
    if (message != band_shown_) {
        band_shown_ = message;
        if (!message.empty()) draw_band(message);
        window_changed_ = true;
    }
    if (!window_changed_ && std::memcmp(frame_, shown_, sizeof frame_) == 0) return;
    window_changed_ = false;
    std::memcpy(shown_, frame_, sizeof frame_);
    void* pixels = nullptr;
    int pitch = 0;
    if (!texture_) return;
    if (SDL_LockTexture(texture_.get(), nullptr, &pixels, &pitch) == 0) {
        for (int y = 0; y < vz_screen_height; ++y) {
            auto* out = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + static_cast<ptrdiff_t>(y) * pitch);
            const uint8_t* in = frame_ + y * vz_screen_width;
            for (int x = 0; x < vz_screen_width; ++x) out[x] = palette32_[in[x]];
        }
        SDL_UnlockTexture(texture_.get());
    }
    int out_w = 0, out_h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &out_w, &out_h) != 0) SDL_GetWindowSize(window_, &out_w, &out_h);
    const PictureRect r = picture_rect(out_w, out_h, stretch_);
    SDL_SetTextureScaleMode(texture_.get(), r.whole ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    const SDL_Rect picture{r.x, r.y, r.w, r.h};
    SDL_RenderCopy(renderer_, texture_.get(), nullptr, &picture);
    // The light pen sees the picture where it is, in window coordinates.
    int win_w = 0, win_h = 0;
    SDL_GetWindowSize(window_, &win_w, &win_h);
    if (out_w > 0 && out_h > 0)
        host_.set_picture(r.x * win_w / out_w, r.y * win_h / out_h, r.w * win_w / out_w, r.h * win_h / out_h);
    if (!band_shown_.empty() && band_texture_) {
        // The band covers the bottom of the picture, scaled as the picture is.
        const int lines = static_cast<int>(wrap_text(band_shown_, picture_columns, message_max_lines).size());
        const int rows = lines * glyph_height + 2 * band_margin;
        SDL_SetTextureScaleMode(band_texture_.get(), r.whole ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
        const SDL_Rect from{0, band_height - rows, vz_screen_width, rows};
        const int h = rows * r.h / vz_screen_height;
        const SDL_Rect to{r.x, r.y + r.h - h, r.w, h};
        SDL_RenderCopy(renderer_, band_texture_.get(), &from, &to);
    }
    if (help_open_ && help_texture_) {
        // The page at a whole multiple of its size when the window holds it,
        // else shrunk to fit; centred over the picture.
        constexpr int w = help_columns * glyph_width, h = help_rows * glyph_height;
        const int k = std::min(out_w / w, out_h / h);
        SDL_Rect to;
        if (k >= 1) {
            to = {(out_w - w * k) / 2, (out_h - h * k) / 2, w * k, h * k};
            SDL_SetTextureScaleMode(help_texture_.get(), SDL_ScaleModeNearest);
        } else {
            const PictureRect fit = picture_rect(out_w, out_h, false);
            to = {fit.x, fit.y, fit.w, fit.h};
            SDL_SetTextureScaleMode(help_texture_.get(), SDL_ScaleModeLinear);
        }
        SDL_RenderCopy(renderer_, help_texture_.get(), nullptr, &to);
    }
    SDL_RenderPresent(renderer_);
}

// For scripts and tests: when TALLIX_STATUS_FILE names a file, the text
// screen and the loop's state are written there every frame and at the
// end, replaced whole each time so a reader never sees half of it.
void App::write_status()
{
    if (status_path_.empty() || status_failed_) return;
    std::string s;
    for (int row = 0; row < 16; ++row) {
        for (int col = 0; col < 32; ++col) s += screen_text_char(machine.board.video_ram[32 * row + col]);
        s += '\n';
    }
    int win_w = 0, win_h = 0, out_w = 0, out_h = 0;
    SDL_GetWindowSize(window_, &win_w, &win_h);
    if (SDL_GetRendererOutputSize(renderer_, &out_w, &out_h) != 0) out_w = win_w, out_h = win_h;
    const PictureRect r = picture_rect(out_w, out_h, stretch_);
    char line[2400];
    std::snprintf(line, sizeof line,
                  "frames %u\nticks %llu\npaused %d\nhelp %d\nzoom %d\nfullscreen %d\nvolume %u\nmuted %d\n"
                  "typing %d\ntape %d\npen %d\ncommands %u\nnatural_typed %u\nnatural_waiting %zu\n"
                  "natural_held %zu\ntitle %s\nmessage %s\nlast_message %s\npicture %d %d %d %d %d\nrenderer %s\n"
                  "audio_queued %u\n"
                  "keys",
                  frame_count_, static_cast<unsigned long long>(machine.clock.ticks), paused_ ? 1 : 0,
                  help_open_ ? 1 : 0, zoom_, fullscreen_ ? 1 : 0, unsigned{volume}, muted ? 1 : 0,
                  emu_vkey_busy(machine) ? 1 : 0, machine.tape.start_tick != 0 ? 1 : 0,
                  machine.light_pen_button ? 1 : 0, commands_, natural_.accepted(),
                  natural_.waiting(), natural_.host_keys_down(), title_, band_.text(SDL_GetTicks64()).c_str(),
                  band_.latest().c_str(),
                  r.x, r.y, r.w, r.h, r.whole ? 1 : 0, renderer_name_.c_str(), unsigned{audio_queued_samples()});
    s += line;
    for (uint8_t k : machine.board.key_matrix) {
        std::snprintf(line, sizeof line, " %02X", k);
        s += line;
    }
    s += '\n';
    std::string error;
    if (!write_file_replacing(status_path_.c_str(), reinterpret_cast<const uint8_t*>(s.data()), s.size(),
                              error)) {
        report(error + " (status file; not written again)");
        status_failed_ = true;
    }
}

} // namespace

int sdl_main(int argc, char** argv)
{
    Options options;
    if (const int rc = parse_command_line(argc, argv, options); rc >= 0) return rc;
    RomShelf roms;
    if (!options.rom_path.empty()) roms.add_user_rom(rom_file_image, options.rom_path);
    roms.use(options.rom);
    // A snapshot on the command line is restored before any window opens:
    // one that cannot run here (damaged, or taken with a ROM this program
    // was not given) is refused like a bad program file.
    std::string restored_tape;
    if (options.snapshot) {
        power_on(machine, options.rom, options.fill);
        std::string error;
        if (!restore_snapshot(machine, options.program_path.c_str(), roms, restored_tape, error)) {
            report(error);
            return exit_usage;
        }
    }

    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        report(std::string("failed to initialize SDL2: ") + SDL_GetError());
        return exit_setup;
    }
    // Game controllers are a bonus: without them (or without the subsystem)
    // the program runs as ever and says nothing about it.
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
    int rc = exit_setup;
    {
        WindowPtr window(SDL_CreateWindow("Tallix", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          window_width, window_height, SDL_WINDOW_RESIZABLE));
        if (!window) {
            report(std::string("cannot open the window: ") + SDL_GetError());
            SDL_Quit();
            return exit_setup;
        }
        host_plain_keys();
        // The first accelerated renderer; without one, SDL's software renderer
        // draws the same picture.
        RendererPtr renderer(SDL_CreateRenderer(window.get(), -1, SDL_RENDERER_ACCELERATED));
        if (!renderer) renderer.reset(SDL_CreateRenderer(window.get(), -1, SDL_RENDERER_SOFTWARE));
        TexturePtr texture;
        if (renderer)
            texture.reset(SDL_CreateTexture(renderer.get(), SDL_PIXELFORMAT_ARGB8888,
                                            SDL_TEXTUREACCESS_STREAMING, vz_screen_width, vz_screen_height));
        if (!renderer || !texture) {
            report(std::string("cannot draw into the window: ") + SDL_GetError());
        } else {
            SDL_EventState(SDL_DROPFILE, SDL_ENABLE);
            SDL_SetWindowMinimumSize(window.get(), vz_screen_width, vz_screen_height);
            audio_open(machine.clock.ticks);
            auto app = std::make_unique<App>(window.get(), renderer.get(), std::move(texture));
            app->set_turbo(options.turbo);
            app->set_natural_keys(options.natural_keys);
            app->set_stretch(options.stretch);
            rc = app->run(roms, options.fill, options.program_path, options.snapshot ? &restored_tape : nullptr);
        }
    }
    audio_close();
    SDL_Quit();
    return rc;
}
