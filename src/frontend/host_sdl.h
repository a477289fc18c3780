// The host layer of the SDL program on Linux, in one place: keys as plain key
// events (no composed text), the clipboard's text, and the machine's host
// (pointer for the light pen, the printer's file, saved files). Dropped files are opened by the path given, through the session.
#pragma once
#include <SDL_video.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "session.h"

// Makes the program's character type UTF-8, as the window's title is: X's
// text conversions follow the locale, and under the C locale (the one a
// program starts in) the title's dashes cannot be converted, so window
// managers, which read _NET_WM_NAME, would see only "Tallix". The user's
// locale when it is UTF-8, else C.UTF-8. Numbers stay in the C locale.
void host_use_utf8_text();

// Switches composed text input (input methods) off, so every key reaches the
// event loop as a key event with its scancode. Cheap; called at start-up and
// on every window event, since focus changes may switch it back on.
void host_plain_keys();

enum class ClipboardResult { ok, unavailable, empty };

// The clipboard's text, UTF-8 as the host keeps it (the session turns it
// into the machine's characters); empty unless ok.
ClipboardResult host_clipboard_text(std::string& utf8);

// The name of the window program's printer file, in the current folder.
constexpr const char* printer_file_name = "PRINTER.TXT";

// The machine's host in the window program: the mouse over the window for
// the light pen, what the machine prints appended to PRINTER.TXT in the
// current folder, files from the session's host.
class SdlHost final : public SessionHost {
public:
    explicit SdlHost(SDL_Window* window);
    HostPointer pointer() override;

    // Where the picture lies in the window (window coordinates): the light
    // pen sees it there, and outside it sees nothing.
    void set_picture(int x, int y, int w, int h)
    {
        picture_x_ = x;
        picture_y_ = y;
        picture_w_ = w;
        picture_h_ = h;
    }

private:
    SDL_Window* window_;
    int picture_x_ = 0, picture_y_ = 0, picture_w_ = 0, picture_h_ = 0;
};
