// Writing the status file: the session's text screen, then one line per
// value of the window's state, written through a temporary file renamed
// into place.
#include "status_file.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host_files.h"
#include "user_message.h"
#include "window.h"

// Turns the window's and machine's current state into one block of text and replaces the status
// file with it. The constructor fixes the path once; each write builds the whole text in memory
// before touching the disk. A failed write sets failed_, so on() turns false and later calls
// return at once.
StatusFile::StatusFile()
{
    // Unset or empty, the variable leaves path_ empty, which keeps on() false.
    const char* status = std::getenv("TALLIX_STATUS_FILE");
    if (status && *status) path_ = status;
}

void StatusFile::write(const Window& w)
{
    if (!on()) return;
    const VzMachine& m = w.session.machine();
    const WindowState& st = w.state;
    std::string s = w.session.screen_text();
    const PictureRect r = w.screen.picture();
    // One buffer for all the fixed fields: snprintf cuts the text at 2399 characters, so new
    // fields and long paths or messages share that room.
    char line[2400];
    // The format ends in "keys" without a newline because the matrix bytes follow on that line.
    // Arguments must keep the format's order and types, hence the casts.
    std::snprintf(line, sizeof line,
                  "frames %u\nticks %llu\npaused %d\nhelp %d\nzoom %d\nfullscreen %d\nvolume %u\nmuted %d\n"
                  "typing %d\ntape %d\npen %d\ncommands %u\nnatural %d\nnatural_typed %u\nnatural_waiting %zu\n"
                  "natural_held %zu\ntitle %s\nmessage %s\nlast_message %s\npicture %d %d %d %d %d\nrenderer %s\n"
                  "audio_queued %u\nfull_speed %d\npicker %d\ntape_recording %s\n"
                  "keys",
                  st.frame_count, static_cast<unsigned long long>(m.clock.ticks), st.paused ? 1 : 0,
                  st.help_open ? 1 : 0, st.zoom, st.fullscreen ? 1 : 0, unsigned{volume}, muted ? 1 : 0,
                  emu_vkey_busy(m) ? 1 : 0, m.tape.start_tick != 0 ? 1 : 0, m.light_pen_button ? 1 : 0,
                  st.commands, w.input.natural() ? 1 : 0, w.input.natural_typed(), w.input.natural_waiting(), w.input.natural_held(),
                  w.screen.title(), w.screen.message().c_str(), w.screen.latest_message().c_str(), r.x, r.y, r.w,
                  r.h, r.whole ? 1 : 0, w.screen.renderer_name().c_str(), unsigned{audio_queued_samples()},
                  st.turbo_ran ? 1 : 0, st.picker_open ? 1 : 0, w.host.tape.on() ? w.host.tape.path().c_str() : "");
    s += line;
    for (uint8_t k : m.board.key_matrix) {
        // Reusing the buffer is fine, as its text is already in s; a byte of 0x0A adds " 0A".
        std::snprintf(line, sizeof line, " %02X", k);
        s += line;
    }
    s += '\n';
    // What the picker shows: its folder, the selected line's name, and its
    // page's lines as drawn.
    if (st.picker_open) {
        // These lines exist only while the picker is open, when the field above reads "picker 1".
        s += "picker_folder " + st.picker.folder() + "\npicker_selected " + st.picker.selected_name() + "\n";
        const std::vector<std::string> page = st.picker.page_lines();
        for (size_t i = 0; i < page.size(); ++i) s += "picker_line" + std::to_string(i) + " " + page[i] + "\n";
    }
    std::string error;
    if (!write_file_replacing(path_.c_str(), reinterpret_cast<const uint8_t*>(s.data()), s.size(), error)) {
        report_line(error + " (status file; not written again)");
        failed_ = true;
    }
}
