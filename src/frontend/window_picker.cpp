// The picker's keys over its model: the folder read through the host's file
// layer each time it is shown, and a file chosen handed to the drop's path.
#include "window_picker.h"

#include <string>

#include "host_files.h"
#include "window.h"
#include "window_commands.h"
#include "window_files.h"

namespace {

// Shows `folder` as it is now, with the line named `select` selected.
void show_folder(Window& w, const std::string& folder, const std::string& select)
{
    w.state.picker.show(folder, read_folder(folder), select);
    w.screen.changed();
}

void open_choice(Window& w)
{
    const PickerChoice c = w.state.picker.choose();
    switch (c.kind) {
    case PickerChoice::Kind::nothing:
        break;
    case PickerChoice::Kind::folder:
        show_folder(w, c.path, c.select);
        break;
    case PickerChoice::Kind::file:
        // As a drop: whatever becomes of the file, the machine goes on, and
        // no frames are made up for the time the picker was open.
        close_picker(w);
        drop_file(w, c.path.c_str());
        w.state.rebase();
        set_paused(w, false);
        break;
    }
}

} // namespace

void open_picker(Window& w)
{
    // The folder is read afresh each time: files come and go meanwhile (a
    // CSAVE, a snapshot); the line selected last stays selected.
    const FilePicker& p = w.state.picker;
    show_folder(w, p.folder().empty() ? current_folder() : p.folder(), p.selected_name());
    w.state.picker_open = true;
}

void close_picker(Window& w)
{
    w.state.picker_open = false;
    w.screen.changed();
    if (!w.state.paused) w.state.rebase();
}

void picker_key(Window& w, const SDL_Keysym& k, bool repeat)
{
    FilePicker& p = w.state.picker;
    const bool once = k.sym == SDLK_RETURN || k.sym == SDLK_KP_ENTER || k.sym == SDLK_ESCAPE || k.sym == SDLK_F5;
    if (repeat && once) return;
    switch (k.sym) {
    case SDLK_UP: p.move(-1); break;
    case SDLK_DOWN: p.move(1); break;
    case SDLK_PAGEUP: p.page(-1); break;
    case SDLK_PAGEDOWN: p.page(1); break;
    case SDLK_HOME: p.home(); break;
    case SDLK_END: p.end(); break;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: open_choice(w); break;
    case SDLK_ESCAPE:
    case SDLK_F5: close_picker(w); break;
    default: return; // other keys do nothing here
    }
    ++w.state.commands;
    w.screen.changed();
}
