// The function keys and the paste: each command changes the window's state
// or asks the session, and tells the user in the band what it did.
#include "window_commands.h"

#include <string>

#include "host_files.h"
#include "outcome.h"
#include "resume_store.h"
#include "snapshot_file.h"
#include "user_message.h"
#include "window.h"
#include "window_files.h"
#include "window_picker.h"
#include "window_place.h"
#include "window_settings.h"

namespace {


void toggle_fullscreen(Window& w)
{
    w.state.fullscreen = !w.state.fullscreen;
    SDL_SetWindowFullscreen(w.screen.window(), w.state.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    w.screen.changed();
    // Nothing on a full screen says how to get out of it but the band.
    if (w.state.fullscreen) w.screen.show(fullscreen_text);
    w.settings.set_fullscreen(w.state.fullscreen);
}

// Ctrl shrinks one step, then Shift enlarges one step; 256x192 to 1024x768,
// as far as the desktop's usable area holds the window: a step it does not
// hold is not taken, and a window that would run past the area's bottom or
// right moves back onto it.
void zoom_keys(Window& w, bool ctrl, bool shift)
{
    int& zoom = w.state.zoom;
    if (w.state.fullscreen) return;
    int next = zoom;
    if (ctrl && next > settings_min_zoom) --next;
    if (shift && next < settings_max_zoom) {
        if (resize_on_screen(w.screen.window(), vz_screen_width * (next + 1), vz_screen_height * (next + 1))) {
            zoom = next + 1;
        } else {
            w.screen.show("NO LARGER WINDOW FITS THE SCREEN");
            if (next != zoom) resize_on_screen(w.screen.window(), vz_screen_width * next, vz_screen_height * next);
            zoom = next;
        }
    } else if (next != zoom) {
        zoom = next;
        resize_on_screen(w.screen.window(), vz_screen_width * zoom, vz_screen_height * zoom);
    }
    w.settings.set_zoom(zoom);
}

// F6: keys by place (for games, which read keys by where they are) or the
// characters the keyboard types (for typing BASIC), at once.
void toggle_keys(Window& w)
{
    const bool natural = !w.input.natural();
    w.input.set_natural(natural, w.session.machine());
    w.screen.show(natural ? natural_keys_text : positional_keys_text);
    w.screen.help_keys(natural);
    w.settings.set_natural_keys(natural);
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
    w.settings.set_sound(volume, muted);
}

void reset(Window& w)
{
    // Natural typing's keys typed ahead go with the paste the reset stops. A
    // playing tape goes on, but the title no longer names a program: the
    // machine holds none.
    w.input.cancel(w.session.machine().board.key_matrix);
    const Outcome o = w.session.reset();
    refresh_title(w);
    tell(o);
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

// F9: the machine kept last, when the window closed or before a reset.
void resume_kept(Window& w)
{
    const std::string folder = host_state_folder();
    const std::string path = newest_resume_snapshot(folder);
    if (path.empty()) {
        user_message("NOTHING KEPT TO RESUME", "F9: " + nothing_to_resume_reason(folder));
        return;
    }
    restore(w, path);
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
    if (sym == SDLK_F1 || sym == SDLK_F2 || sym == SDLK_F3 || sym == SDLK_F4 || sym == SDLK_F5 || sym == SDLK_F6 ||
        sym == SDLK_F7 || sym == SDLK_F8 || sym == SDLK_F9 || sym == SDLK_F11 || sym == SDLK_F12)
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
    case SDLK_F5:
        open_picker(w);
        break;
    case SDLK_F6:
        toggle_keys(w);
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
    case SDLK_F9:
        resume_kept(w);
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
    std::string utf8;
    if (host_clipboard_text(utf8) != ClipboardResult::ok) return;
    // While a text is being typed, or a load waits to type its CLOAD, the
    // session ignores the paste.
    tell(w.session.type(utf8, TypedBy::paste));
}
