// The window program's loop: sets up SDL (window, renderer, the picture's
// texture, sound), starts the session from the command line (or from the
// machine kept last, --resume) and the window from the settings kept, runs
// the frame loop, and keeps the machine for a resume once the window is
// closed. Each iteration is one 20 ms frame of host time on an absolute
// schedule: the machine runs one frame's cycles (up to ten while a tape
// plays, or with --turbo as many as fit in 15 ms; as many as fit while a
// paste is being typed), the events are routed to the input, the commands
// and the files, the loop sleeps until the frame is due, and the picture is
// drawn.
#include "sdl_app.h"

#include <SDL.h>

#include <memory>
#include <string>
#include <utility>

#include "disk_files.h"
#include "host_files.h"
#include "outcome.h"
#include "resume_store.h"
#include "user_message.h"
#include "window.h"
#include "window_commands.h"
#include "window_files.h"
#include "window_picker.h"
#include "window_settings.h"

namespace {

constexpr uint64_t frame_ms = 20; // one frame of the machine: 70,980 cycles
constexpr int max_slices = 10;    // frames run per host frame in fast-forward
// With --turbo, fast-forward runs machine frames for this long per host
// frame instead of ten of them: the rest of the 20 ms is left for events,
// the picture and the sound, so the window keeps answering.
constexpr uint64_t turbo_budget_us = 15000;
constexpr uint32_t boot_frames = 100; // frames the ROM gets to boot before a named program loads
// More than a second behind the schedule means the host stood still (suspended,
// stopped in a debugger); catching all of that up would race the machine for
// as long. The schedule starts afresh instead.
constexpr uint64_t max_lag_ms = 1000;

constexpr const char* resume_offer = "F9 RESUMES WHERE YOU LEFT OFF";

// Runs the machine's frames for one host frame. The help page and the file
// picker stand in front of a paused machine. Fast-forward: while a tape plays
// or the typing engine has text to type, up to ten frames of the machine per
// host frame, or with --turbo as many more as 15 ms of host time allow. A
// paste runs that way whether or not --turbo was given: nothing of it is
// worth watching at the machine's pace, and a listing would take minutes.
// The engine steps with every slice and the tape is timed in the machine's
// cycles, so the machine sees the same keystrokes and the same tape in its
// own time, and the user waits a fraction of it.
void run_slices(Window& w)
{
    WindowState& st = w.state;
    st.turbo_ran = false;
    if (st.paused || st.help_open || st.picker_open) return;
    const uint64_t start = SDL_GetPerformanceCounter();
    const uint64_t budget = SDL_GetPerformanceFrequency() * turbo_budget_us / 1000000;
    for (int slices = 1;; ++slices) {
        w.session.run_frame(w.host, &w.audio);
        w.input.after_slice(w.session.machine());
        if (!w.session.hurrying()) break;
        const bool full_speed = st.turbo || w.session.typing_paste();
        if (full_speed) st.turbo_ran = true;
        // Turbo never runs fewer than ten: on a host too slow for ten in
        // 15 ms it is plain fast-forward.
        if (slices >= max_slices && (!full_speed || SDL_GetPerformanceCounter() - start >= budget)) break;
    }
}

// The first key, click or drop ends the offer to resume: the user has
// chosen.
void end_resume_offer(Window& w)
{
    if (!w.state.resume_offered) return;
    w.state.resume_offered = false;
    w.screen.release();
}

void dispatch(Window& w, const SDL_Event& e)
{
    WindowState& st = w.state;
    VzMachine& m = w.session.machine();
    if (e.type == SDL_KEYDOWN || e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_DROPFILE) end_resume_offer(w);
    switch (e.type) {
    case SDL_QUIT:
        st.running = false;
        break;
    case SDL_WINDOWEVENT:
        w.input.input_mode();
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) w.input.focus_lost();
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) keep_window_size(w);
        // Shown, exposed, resized, full screen: the window's picture may be
        // gone or need a new scale, so the next frame is drawn in any case.
        w.screen.changed();
        break;
    case SDL_DROPFILE:
        if (e.drop.file) {
            if (st.help_open) close_help(w);
            if (st.picker_open) close_picker(w);
            // Shift held while dropping a disk image puts it in drive 2.
            drop_file(w, e.drop.file, (SDL_GetModState() & KMOD_SHIFT) ? 1 : 0);
            SDL_free(e.drop.file);
        }
        // Whether or not the file was accepted, a drop resumes the machine;
        // the schedule is not re-based.
        set_paused(w, false);
        break;
    case SDL_MOUSEBUTTONDOWN:
        // The picker takes its keys only; a click does nothing in front of it.
        if (st.picker_open) break;
        if (st.help_open) close_help(w);
        else if (e.button.button == SDL_BUTTON_RIGHT) paste_clipboard(w);
        else if (e.button.button == SDL_BUTTON_LEFT) m.light_pen_button = true;
        break;
    case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_LEFT) m.light_pen_button = false;
        break;
    case SDL_RENDER_TARGETS_RESET:
        w.screen.changed();
        break;
    case SDL_RENDER_DEVICE_RESET:
        w.screen.device_reset();
        break;
    case SDL_KEYDOWN:
        // Any key closes the help page, and does nothing else.
        if (st.help_open) {
            if (!e.key.repeat) close_help(w);
            break;
        }
        // The picker takes the keys while it is open; held, they repeat.
        if (st.picker_open) {
            picker_key(w, e.key.keysym, e.key.repeat != 0);
            break;
        }
        w.input.key_down(e.key, m);
        command_key(w, e.key.keysym);
        break;
    case SDL_TEXTINPUT:
        if (!st.help_open && !st.picker_open) w.input.text(e.text.text);
        break;
    case SDL_KEYUP:
        w.input.key_up(e.key, m);
        break;
    case SDL_CONTROLLERDEVICEADDED:
        w.input.pad_added(e.cdevice.which, m);
        break;
    case SDL_CONTROLLERDEVICEREMOVED:
        w.input.pad_removed(e.cdevice.which, m);
        break;
    case SDL_CONTROLLERAXISMOTION:
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        w.input.pad_moved(m);
        break;
    default:
        break;
    }
}

// Handles events until the frame is due, sleeping in between. The schedule is
// absolute (frame n ends once more than 20 n ms have passed since the time
// base), so a late frame is followed by frames back to back until the
// schedule is met again, and no frame is ever skipped. Sleeping in the event
// wait, instead of polling, keeps an idle emulator from holding a host core,
// and an event still wakes it at once. A quit ends the wait at once: the
// window closes without waiting for the frame's turn.
void wait_for_frame(Window& w)
{
    WindowState& st = w.state;
    SDL_Event e;
    for (;;) {
        while (st.running && SDL_PollEvent(&e)) dispatch(w, e);
        if (!st.running) return;
        const uint64_t now = SDL_GetTicks64();
        const uint64_t elapsed = now - st.time_base;
        const uint64_t due = frame_ms * st.frame_no;
        if (elapsed > due) {
            // A turbo frame takes most of its 20 ms and may overrun them;
            // the time it ran over is not made up afterwards at the machine's
            // speed, so the schedule starts afresh.
            if (elapsed - due > max_lag_ms || st.turbo_ran) {
                // Count this frame as just due and go on from here.
                st.time_base = now - frame_ms;
                st.frame_no = 1;
            }
            return;
        }
        // Waking once the millisecond clock has passed `due` is exactly the
        // moment the frame is due; SDL wakes no earlier than asked.
        const uint64_t wait = due + 1 - elapsed;
        if (SDL_WaitEventTimeout(&e, static_cast<int>(wait))) dispatch(w, e);
    }
}

void iteration(Window& w)
{
    WindowState& st = w.state;
    run_slices(w);
    wait_for_frame(w);
    // Closing the window closes it now, without drawing another frame.
    if (!st.running) return;
    ++st.frame_no;
    ++st.frame_count;
    if (st.program_pending && st.frame_count >= boot_frames) load_pending(w);
    answer_tape_loader(w);
    follow_load(w);
    follow_disks(w);
    w.settings.tick(SDL_GetTicks64());
    w.screen.render(w.session.machine().board, st.help_open, st.picker_open ? &st.picker : nullptr, w.host);
    w.status.write(w);
}

// Runs the window until it is closed. `start` is what became of the file
// named on the command line (a snapshot restored before the window opened).
// Started without one, the band offers the machine kept last, if any; once
// the window is closed, the machine is kept for the next start.
int run_window(SDL_Window* window, SDL_Renderer* renderer, TexturePtr picture, Session& session,
               const WindowOptions& options, HeldFile& program, const Outcome& start, const WindowStart& kept,
               SettingsStore& settings)
{
    const bool sound = audio_open(session.machine().clock.ticks);
    const auto w =
        std::make_unique<Window>(window, renderer, std::move(picture), session, options, kept.natural_keys, settings);
    w->state.zoom = kept.zoom;
    w->state.fullscreen = kept.fullscreen;
    refresh_title(*w);
    // The first hints, then what the user must know now: standard error has
    // the reason, the band tells the user at once why nothing will be heard.
    if (kept.first_start) w->screen.show(first_start_text);
    if (kept.fullscreen) w->screen.show(fullscreen_text);
    if (!sound) w->screen.show(no_sound_text);
    tell(start);
    if (options.keep_resume && options.program_path.empty() && !newest_resume_snapshot(host_state_folder()).empty()) {
        w->screen.hold(resume_offer);
        w->state.resume_offered = true;
    }
    if (program.kind == FileKind::program || program.kind == FileKind::recording) {
        w->state.pending = std::move(program);
        w->state.program_pending = true;
    }
    w->state.rebase();
    while (w->state.running) iteration(*w);
    // A tape being recorded is written as the window closes, and what the
    // machine wrote on its disks goes back to their files before the
    // machine is kept.
    tell(session.stop_tape_recording(w->host));
    tell(session.save_disks());
    tell_trouble(session.keep_for_resume());
    settings.flush();
    w->status.write(*w);
    return exit_ok;
}

} // namespace

Window::Window(SDL_Window* window, SDL_Renderer* renderer, TexturePtr picture, Session& s,
               const WindowOptions& options, bool natural_keys, SettingsStore& kept)
    : session(s), host(window), screen(window, renderer, std::move(picture), options.stretch),
      input(natural_keys), settings(kept)
{
    screen.help_keys(natural_keys);
    state.turbo = options.turbo;
    state.no_disk = options.no_disk;
    // Messages from anywhere in the program (saves, the printer) show in the
    // band as well as on standard error.
    set_band_sink([this](const std::string& text) { screen.show(text); });
}

Window::~Window() { set_band_sink(nullptr); }

int sdl_main(int argc, char** argv)
{
    const auto session = std::make_unique<Session>();
    WindowOptions options;
    if (const int rc = parse_window_options(argc, argv, *session, options); rc >= 0) return rc;
    // --resume starts from the newest machine kept, as a snapshot named on
    // the command line; with none kept, the program says so and ends.
    const std::string state_folder = host_state_folder();
    if (options.resume) {
        options.program_path = newest_resume_snapshot(state_folder);
        if (options.program_path.empty()) {
            report_line("--resume: " + nothing_to_resume_reason(state_folder));
            return exit_refused;
        }
    }
    if (options.keep_resume) session->keep_for_resume_in(state_folder);
    session->set_memory_fill(options.fill);
    // The settings kept from the last run, with the command line's options
    // over them: read before the machine is powered on, as the drive fitted
    // last time is fitted again (unless --no-disk).
    SettingsStore settings(
        [](const std::string& band, const std::string& line) { user_message(band, line); });
    const SettingsFound found = open_settings(settings, options);
    // A disk given on the command line has the machine start with the drive.
    const bool drive_given = options.dos_rom || !options.disk_paths[0].empty() || !options.disk_paths[1].empty() ||
                             file_is_disk_image(options.program_path);
    if (!options.disk_paths[0].empty() || !options.disk_paths[1].empty() ||
        (settings.kept().disk_drive && !options.no_disk))
        session->fit_disk_drives(true);
    session->power_on(options.user_rom ? session->user_rom() : Session::builtin_rom(options.fast_basic));
    // The file named on the command line is read and checked before any
    // window opens, so a mistyped name is found at once: a program or a
    // recording is loaded once the machine has booted; a snapshot is
    // restored now (one that cannot run here, damaged or taken with a ROM
    // this program was not given, is refused like a bad program file); a
    // disk image goes into its drive now, and so do --disk and --disk2.
    HeldFile program;
    Outcome start;
    if (!options.program_path.empty()) {
        start = Session::read(options.program_path, program);
        if (start.ok() && (program.kind == FileKind::snapshot || program.kind == FileKind::disk))
            start.then(session->load(program, LoadStart::now));
        if (!start.ok()) {
            tell(start);
            return exit_refused;
        }
    }
    for (int drive = 0; drive < 2; ++drive) {
        if (options.disk_paths[drive].empty()) continue;
        start.then(session->insert_disk(options.disk_paths[drive], drive));
        if (!start.ok()) {
            tell(start);
            return exit_refused;
        }
    }

    host_use_utf8_text();
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        report_line(std::string("failed to initialize SDL2: ") + SDL_GetError());
        return exit_failed;
    }
    // Game controllers are a bonus: without them (or without the subsystem)
    // the program runs as ever and says nothing about it.
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
    // The window's start from the settings, once SDL can tell the desktop's
    // size; the drive kept for the next start once this one has fitted it,
    // and forgotten with --no-disk.
    const WindowStart kept = start_settings(settings, options, found);
    if (options.no_disk) settings.set_disk_drive(false);
    else if (drive_given) settings.set_disk_drive(true);
    int rc = exit_failed;
    {
        const Uint32 flags = SDL_WINDOW_RESIZABLE | (kept.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        WindowPtr window(SDL_CreateWindow("Tallix", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kept.width,
                                          kept.height, flags));
        if (!window) {
            report_line(std::string("cannot open the window: ") + SDL_GetError());
            SDL_Quit();
            return exit_failed;
        }
        host_plain_keys();
        // The first accelerated renderer; without one, SDL's software renderer
        // draws the same picture.
        RendererPtr renderer(SDL_CreateRenderer(window.get(), -1, SDL_RENDERER_ACCELERATED));
        if (!renderer) renderer.reset(SDL_CreateRenderer(window.get(), -1, SDL_RENDERER_SOFTWARE));
        TexturePtr picture;
        if (renderer) picture = make_picture_texture(renderer.get());
        if (!renderer || !picture) {
            report_line(std::string("cannot draw into the window: ") + SDL_GetError());
        } else {
            SDL_EventState(SDL_DROPFILE, SDL_ENABLE);
            SDL_SetWindowMinimumSize(window.get(), vz_screen_width, vz_screen_height);
            rc = run_window(window.get(), renderer.get(), std::move(picture), *session, options, program, start,
                            kept, settings);
        }
    }
    audio_close();
    SDL_Quit();
    return rc;
}
