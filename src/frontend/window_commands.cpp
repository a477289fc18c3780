// The function keys and the paste: each command changes the window's state
// or asks the session, and tells the user in the band what it did.
#include "window_commands.h"

#include <string>
#include <vector>

#include "outcome.h"
#include "snapshot_file.h"
#include "user_message.h"
#include "window.h"
#include "window_files.h"

namespace {

constexpr int max_zoom = 4;

// The clipboard's text turned into the machine's characters.
char paste_buffer[vz_vkey_text_size];

void toggle_fullscreen(Window& w)
{
    w.state.fullscreen = !w.state.fullscreen;
    SDL_SetWindowFullscreen(w.screen.window(), w.state.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    w.screen.changed();
}

// Ctrl shrinks one step, then Shift enlarges one step; 256x192 to 1024x768.
void zoom_keys(Window& w, bool ctrl, bool shift)
{
    int& zoom = w.state.zoom;
    if (w.state.fullscreen) return;
    if (ctrl && zoom > 1) {
        --zoom;
        SDL_SetWindowSize(w.screen.window(), vz_screen_width * zoom, vz_screen_height * zoom);
    }
    if (shift && zoom < max_zoom) {
        ++zoom;
        SDL_SetWindowSize(w.screen.window(), vz_screen_width * zoom, vz_screen_height * zoom);
    }
}

void volume_keys(Window& w, bool ctrl, bool shift)
{
    // Without a device there is no sound to turn on or up.
    if (audioDevice == 0) {
        w.screen.show(no_sound_text);
        return;
    }
    const bool was_muted = muted;
    audio_volume_key(ctrl, shift);
    if (muted != was_muted) w.screen.show(muted ? "SOUND OFF" : "SOUND ON");
    else w.screen.show("VOLUME " + std::to_string(volume));
}

void reset(Window& w)
{
    // Natural typing's keys typed ahead go with the paste the reset stops. A
    // playing tape goes on, but the title no longer names a program: the
    // machine holds none.
    w.input.cancel(w.session.machine().board.key_matrix);
    w.session.reset();
    refresh_title(w);
    w.screen.show("RESET");
}

// F3: the snapshot F2 saved last in this run.
void restore_last_snapshot(Window& w)
{
    if (w.session.last_snapshot().empty()) {
        user_message("NO SNAPSHOT SAVED YET: F2 SAVES ONE", "F3: no snapshot saved yet (F2 saves one)");
        return;
    }
    restore(w, w.session.last_snapshot());
}

// Shift+F3: the snapshot written last in the current folder, by whatever.
void restore_newest_snapshot(Window& w)
{
    const std::string name = newest_snapshot_in_folder();
    if (name.empty()) {
        user_message("NO SNAPSHOT IN THIS FOLDER", "Shift+F3: no .vzs snapshot in " + current_folder());
        return;
    }
    restore(w, current_folder() + "/" + name);
}

} // namespace

void command_key(Window& w, const SDL_Keysym& k)
{
    // Ctrl and Shift are machine keys and the commands' modifiers at once.
    // The modifiers are those held when this key went down, as the event
    // records them: the state at the time the event is handled may already
    // be past a quick Ctrl+F12, whose Ctrl is released before the program
    // gets round to the F12 when it was busy.
    const bool ctrl = k.mod & KMOD_CTRL;
    const bool shift = k.mod & KMOD_SHIFT;
    const SDL_Keycode sym = k.sym;
    if (sym == SDLK_F1 || sym == SDLK_F2 || sym == SDLK_F3 || sym == SDLK_F4 || sym == SDLK_F7 || sym == SDLK_F8 ||
        sym == SDLK_F11 || sym == SDLK_F12)
        ++w.state.commands;
    switch (sym) {
    case SDLK_F1:
        open_help(w);
        break;
    case SDLK_F2:
        // The machine saved as the first free NAME-N.vzs in the current folder.
        tell(w.session.save_next_snapshot());
        break;
    case SDLK_F3:
        if (shift) restore_newest_snapshot(w);
        else restore_last_snapshot(w);
        break;
    case SDLK_F4:
        volume_keys(w, ctrl, shift);
        break;
    case SDLK_F7:
        if (!ctrl && !shift) toggle_fullscreen(w);
        else zoom_keys(w, ctrl, shift);
        break;
    case SDLK_F8:
        // The tape recorder on the cassette port: on into a new NAME.WAV in
        // the current folder, or off, writing it.
        if (w.host.tape.on()) tell(w.session.stop_tape_recording(w.host));
        else tell(w.session.record_tape_to_new_file(w.host));
        break;
    case SDLK_F11:
        if (w.state.paused) w.state.rebase();
        set_paused(w, !w.state.paused);
        break;
    case SDLK_F12:
        if (ctrl) reset(w);
        break;
    default:
        break;
    }
}

void set_paused(Window& w, bool on)
{
    w.state.paused = on;
    if (on) w.screen.hold("PAUSED");
    else w.screen.release();
}

void open_help(Window& w)
{
    w.state.help_open = true;
    w.screen.changed();
}

void close_help(Window& w)
{
    w.state.help_open = false;
    w.screen.changed();
    // No frames are made up for the time the page was open.
    if (!w.state.paused) w.state.rebase();
}

void paste_clipboard(Window& w)
{
    VzMachine& m = w.session.machine();
    // A click while a text is being typed, or a load waits to type its
    // CLOAD, is ignored.
    if (m.board.vkey_text_len != 0 || emu_load_waiting(m)) return;
    size_t length = 0;
    std::vector<DroppedChar> dropped;
    switch (host_clipboard_text(paste_buffer, sizeof paste_buffer, length, &dropped)) {
    case ClipboardResult::ok:
        emu_vkey_type(m, paste_buffer, length);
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
    for (const DroppedChar& d : dropped) report_line(dropped_char_line(d, "the paste"));
    if (!dropped.empty())
        w.screen.show(std::to_string(dropped.size()) + (dropped.size() == 1 ? " KIND" : " KINDS") +
                      " OF CHARACTER NOT TYPED: NO KEY FOR THEM");
}
